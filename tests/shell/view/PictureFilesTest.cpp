// The zoom from a screen box to new corners, and the menu entries that load pictures and values
// and save values.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/PictureViewFixture.h"
#include "shell/view/PictureView.h"
#include "shell/view/PictureViewState.h"
#include "shell/view/PictureWindow.h"

namespace shell {
namespace {

using pictureview_test::Pattern;
using pictureview_test::PictureViewTest;
using pictureview_test::ReadAll;
using pictureview_test::WriteText;

// In each key code the low byte is the ASCII character: 0x1B for Esc, 0x0D for Enter, 0x7A for a
// small z.
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kLowerZ = 0x2C7A;
constexpr std::uint8_t kNormal = 0;
constexpr std::uint8_t kSphere = 2;

// The fields stand in the order in which SetCorners takes its arguments, both minima before both
// maxima.
struct Corners {
  long double xMin, yMin, xMax, yMax;
};

// Reads the global engine::fractalParams, so the call under test must come first. Both sides are
// narrowed to double before they are compared, and a tolerance of 0 asks for equal doubles.
void ExpectCorners(const Corners& expected, long double tolerance) {
  const engine::FractalParams& params = engine::fractalParams;
  const auto within = static_cast<double>(tolerance);
  EXPECT_NEAR(static_cast<double>(params.xMin), static_cast<double>(expected.xMin), within);
  EXPECT_NEAR(static_cast<double>(params.yMin), static_cast<double>(expected.yMin), within);
  EXPECT_NEAR(static_cast<double>(params.xMax), static_cast<double>(expected.xMax), within);
  EXPECT_NEAR(static_cast<double>(params.yMax), static_cast<double>(expected.yMax), within);
}

TEST_F(PictureViewTest, ZoomToBoxScalesTheBoxIntoTheOldCorners) {
  struct Case {
    const char* name;
    Corners corners;
    std::uint16_t width, height;
    graphics::ScreenBox box;
    Corners expected;
  };
  // Columns count from xMin, rows from yMax. In the middle half a column is 4 / 320 wide, so
  // column 80 gives -2 + 1 = -1, and a row is 3 / 200 high, so row 150 gives 1.5 - 2.25 = -0.75.
  const Case cases[] = {
      {"the middle half",
       {-2.0L, -1.5L, 2.0L, 1.5L},
       320,
       200,
       {80, 50, 240, 150},
       {-1.0L, -0.75L, 1.0L, 0.75L}},
      {"the whole window leaves the corners",
       {-2.0L, -1.5L, 2.0L, 1.5L},
       320,
       200,
       {0, 0, 320, 200},
       {-2.0L, -1.5L, 2.0L, 1.5L}},
      // Rows grow downwards: the box's bottom row gives the new yMin.
      {"an off-centre box",
       {-0.75L, 0.1L, -0.74L, 0.11L},
       640,
       480,
       {10, 20, 330, 260},
       {-0.74984375L, 0.11L - 0.01L / 480 * 260, -0.74484375L, 0.11L - 0.01L / 480 * 20}},
      {"a window of no width keeps the corners",
       {-2.0L, -1.5L, 2.0L, 1.5L},
       0,
       200,
       {10, 10, 100, 100},
       {-2.0L, -1.5L, 2.0L, 1.5L}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ZoomToBox replaces the global corners, so each case has to set its own first or it would
    // zoom into the result of the case before.
    engine::SetCorners(c.corners.xMin, c.corners.yMin, c.corners.xMax, c.corners.yMax);
    ZoomToBox(c.box, c.width, c.height);
    // A few units in the last place of the extended result, far below any pixel's size.
    ExpectCorners(c.expected, 1e-15L);
  }
}

// Its tests first write a picture and its values to disk, then wipe the state in memory, so that
// what they find after a load must have come from the files.
class PictureFilesTest : public PictureViewTest {
 protected:
  // Both coordinates differ from the (0, 0) that WritePictureFiles leaves behind, so finding them
  // in engineState shows that the position was loaded.
  static constexpr std::int32_t kStopX = 17;
  static constexpr std::int32_t kStopY = 42;

  // NAME.FRA for a 320 x 200 x 256 window, stopped at (17, 42), and NAME.PCX of the pattern.
  // Afterwards the screen shows another mode, and the current values are fresh.
  void WritePictureFiles(const std::string& name, std::uint8_t style, bool withPicture = true) {
    engine::InitFractalParams();
    engine::SetMaxIter(77);
    engine::SetCorners(-2.0L, -1.5L, 2.0L, 1.5L);
    engine::SetDrawStyle(style);
    engine::fractalParams.interrupted = 1;
    engine::fractalParams.calcPosX = kStopX;
    engine::fractalParams.calcPosY = kStopY;
    ShowPicture(1);
    ASSERT_EQ(engine::SaveValues(name + ".FRA"), 0);
    if (withPicture) {
      // The corner pixels are inclusive: 0 to 319 and 0 to 199 make 320 x 200.
      ASSERT_EQ(files::pcxFile.SavePicture(0, 0, 319, 199, name + ".PCX", 8), 0);
    }
    // The files belong to mode 1. Leaving mode 2 on makes ScreenShowsThePicture fail until a load
    // has switched the mode back.
    ASSERT_EQ(graphics::vesaScreen.SetModeByIndex(2), 0);
    // Must follow SaveValues, or the file would hold the fresh values. The tests count on a fresh
    // maxIter other than 77 to tell loaded values from these.
    engine::InitFractalParams();
    engine::SetCalcPosition(0, 0);
  }

  // Compares the first byte of every pixel with the pattern, which covers the whole pixel in a
  // 256-colour mode, and gives up at the first difference. A wrong mode fails before any pixel is
  // read.
  static bool ScreenShowsThePicture() {
    if (graphics::vesaScreen.modeIndex != 1) return false;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        if (graphics::vesaScreen.GetPixel(x, y)[0] != Pattern(x, y)[0]) return false;
      }
    }
    return true;
  }
};

TEST_F(PictureFilesTest, ZoomingInFileOfASpherePictureLoadsItsValuesAndShowsNothing) {
  WritePictureFiles("BALL", kSphere);
  // Set beforehand so that the false expected below shows the call cleared it: the new values do
  // not describe the picture shown before.
  shellState.pictureValid = true;
  ZoomInPictureFile("BALL");
  EXPECT_EQ(engine::fractalParams.maxIter, 77);
  EXPECT_EQ(engine::fractalParams.drawStyle, kSphere);
  EXPECT_EQ(graphics::vesaScreen.modeIndex, 2);
  EXPECT_FALSE(shellState.pictureValid);
  EXPECT_EQ(shellState.pendingError, 0);
}

TEST_F(PictureFilesTest, ZoomingInFileZoomsIntoTheLoadedPicture) {
  struct Case {
    const char* name;
    std::uint16_t boxKey;
    bool zoomed;
  };
  const Case cases[] = {{"box confirmed", kEnter, true}, {"box cancelled", kEsc, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePictureFiles("MOON", kNormal);
    // The key is queued before the call because the zoom box reads it while ZoomInPictureFile
    // runs; the empty queue afterwards shows that it was taken.
    Keys({c.boxKey});
    ZoomInPictureFile("MOON");
    EXPECT_EQ(platform::KeyboardPending(), 0u);
    EXPECT_EQ(engine::fractalParams.maxIter, 77);
    EXPECT_EQ(engine::engineState.posX, kStopX);
    EXPECT_EQ(engine::engineState.posY, kStopY);
    EXPECT_EQ(shellState.pictureValid, !c.zoomed);
    if (c.zoomed) {
      // Enter alone accepts the box where it starts, columns 5 to 314 and rows 5 to 194. With
      // 0.0125 a column and 0.015 a row that gives x from -1.9375 to 1.925 and y from -1.41 to
      // 1.425.
      ExpectCorners({-2.0L + 4.0L / 320 * 5, 1.5L - 3.0L / 200 * 194, -2.0L + 4.0L / 320 * 314,
                     1.5L - 3.0L / 200 * 5},
                    1e-15L);
    } else {
      ExpectCorners({-2.0L, -1.5L, 2.0L, 1.5L}, 0.0L);
      BackToThePicture();
      EXPECT_TRUE(ScreenShowsThePicture()) << "the cancelled box left dots";
    }
  }
}

TEST_F(PictureFilesTest, ZoomingInFileEndsQuietlyOnMissingFiles) {
  struct Case {
    const char* name;
    bool withPicture;
    const char* fileName;
    bool valuesLoaded;
  };
  // The first case asks for a name that was never written, so the old values and the valid picture
  // stay. The second finds values but no picture: the values are taken and the picture on the
  // screen stops being valid.
  const Case cases[] = {{"no value file", true, "NONE", false},
                        {"no picture", false, "HALF", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePictureFiles("HALF", kNormal, c.withPicture);
    shellState.pictureValid = true;
    ZoomInPictureFile(c.fileName);
    EXPECT_EQ(shellState.pendingError, 0);
    EXPECT_EQ(engine::fractalParams.maxIter == 77, c.valuesLoaded);
    EXPECT_EQ(shellState.pictureValid, !c.valuesLoaded);
    // Without this the picture from the first round would still be there for the second, which
    // needs it missing.
    std::filesystem::remove(temp.path / "HALF.FRA");
    std::filesystem::remove(temp.path / "HALF.PCX");
  }
}

TEST_F(PictureFilesTest, LoadPcxFileShowsThePictureAndDrawsOnFromItsStopPosition) {
  WritePictureFiles("STAR", kNormal);
  Keys({kEsc});  // ends the view
  LoadPictureFile("STAR");
  EXPECT_EQ(shellState.pendingError, 0);
  EXPECT_TRUE(shellState.pictureValid);
  BackToThePicture();
  EXPECT_TRUE(ScreenShowsThePicture());
  EXPECT_EQ(engine::fractalParams.maxIter, 77);
  EXPECT_EQ(engine::engineState.posX, kStopX);
  EXPECT_EQ(engine::engineState.posY, kStopY);
}

TEST_F(PictureFilesTest, LoadPcxFileReportsWhatFailed) {
  struct Case {
    const char* name;
    const char* valuesText;   // null: the values are written properly
    const char* pictureText;  // null: the picture is written properly
    bool removePicture;
    ErrorCode error;
  };
  const Case cases[] = {
      {"no value file", "", nullptr, false, error::kDiskRead},
      {"a value file of the wrong size", "short", nullptr, false, error::kNotValueFile},
      {"no picture", nullptr, nullptr, true, error::kDiskRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePictureFiles("PART", kNormal);
    if (c.valuesText != nullptr) {
      // An empty text stands for no file at all, while any other text replaces the good value file
      // with one of the wrong size.
      if (*c.valuesText == '\0') {
        std::filesystem::remove(temp.path / "PART.FRA");
      } else {
        WriteText(temp.path / "PART.FRA", c.valuesText);
      }
    }
    if (c.removePicture) std::filesystem::remove(temp.path / "PART.PCX");
    shellState.pictureValid = true;
    // No key is queued here, unlike in the successful load, where Esc ends the view: a failed load
    // has to return without one.
    LoadPictureFile("PART");
    EXPECT_EQ(shellState.pendingError, c.error);
    // Values that were loaded no longer belong to the picture shown before.
    EXPECT_EQ(shellState.pictureValid, !c.removePicture);
    EXPECT_EQ(platform::KeyboardPending(), 0u);
  }
}

TEST_F(PictureFilesTest, LoadFraValuesTakesTheValuesAndForbidsZoomingThePicture) {
  WritePictureFiles("ONLY", kNormal);
  ShowPicture(1);
  engine::InitFractalParams();
  shellState.pictureValid = true;
  LoadValuesFile("ONLY");
  EXPECT_EQ(shellState.pendingError, 0);
  EXPECT_FALSE(shellState.pictureValid);
  EXPECT_EQ(engine::fractalParams.maxIter, 77);

  PictureViewState view;
  view.Start();
  // Enter is bait: a zoom box would take it. HandleKey still returns true for z, but the key stays
  // in the queue and zoomed stays false.
  Keys({kEnter});
  EXPECT_TRUE(view.HandleKey(kLowerZ));
  EXPECT_FALSE(view.zoomed);
  EXPECT_EQ(platform::KeyboardPending(), 1u) << "no zoom box was shown";
}

TEST_F(PictureFilesTest, LoadFraValuesReportsBadFilesAndKeepsTheValues) {
  struct Case {
    const char* name;
    bool present;
    std::string text;
    ErrorCode error;
  };
  // A value file is 2000 bytes long, so 2001 is too long by a single byte.
  const Case cases[] = {{"missing", false, "", error::kDiskRead},
                        {"too short", true, "12345", error::kNotValueFile},
                        {"too long", true, std::string(2001, 'x'), error::kNotValueFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(temp.path / "BAD.FRA");
    if (c.present) WriteText(temp.path / "BAD.FRA", c.text);
    engine::InitFractalParams();
    // 123 and the valid flag must both outlast the failed load, so a bad file has to be refused
    // before any current value is replaced.
    engine::SetMaxIter(123);
    shellState.pictureValid = true;
    LoadValuesFile("BAD");
    EXPECT_EQ(shellState.pendingError, c.error);
    EXPECT_TRUE(shellState.pictureValid);
    EXPECT_EQ(engine::fractalParams.maxIter, 123);
  }
}

TEST_F(PictureFilesTest, SaveFraValuesWritesTheValueBlock) {
  engine::SetMaxIter(99);
  SaveValuesFile("KEEP");
  EXPECT_EQ(shellState.pendingError, 0);
  const std::vector<std::uint8_t> bytes = ReadAll(temp.path / "KEEP.FRA");
  ASSERT_EQ(bytes.size(), 2000u);
  engine::PersistentBlock block{};
  engine::EncodePersistentBlock(engine::fractalParams, block);
  // Only the encoded block is compared, at the start of the file; the size check above keeps the
  // comparison from running on a short read.
  EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.begin()));

  // The directory does not exist, so the file cannot be created.
  SaveValuesFile("NODIR/KEEP");
  EXPECT_EQ(shellState.pendingError, error::kDiskWrite);
}

// A Max Iteration past the file's 16-bit word is saved as 65535, and the menu is told.
TEST_F(PictureFilesTest, SaveFraValuesOfAWideMaxIterationTellsThatTheFileKeeps65535) {
  engine::SetMaxIter(200000);
  SaveValuesFile("WIDE");
  EXPECT_EQ(shellState.pendingError, 0);
  EXPECT_EQ(shellState.wideIterationsNotice, 200000u);
  const std::vector<std::uint8_t> bytes = ReadAll(temp.path / "WIDE.FRA");
  ASSERT_EQ(bytes.size(), 2000u);
  // The word is stored low byte first at offsets 2 and 3. Merely cutting 200000 to 16 bits would
  // give 3392 instead of 65535.
  EXPECT_EQ(bytes[2] | bytes[3] << 8, 65535);
  EXPECT_EQ(engine::fractalParams.maxIter, 200000u);
  // Cleared by hand so that the 0 expected at the end belongs to the second save. 65535 is the
  // largest count the word holds, so it brings no notice.
  shellState.wideIterationsNotice = 0;
  engine::SetMaxIter(65535);
  SaveValuesFile("FITS");
  EXPECT_EQ(shellState.wideIterationsNotice, 0u);
}

}  // namespace
}  // namespace shell
