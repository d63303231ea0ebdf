// PNG pictures from the picture view ("P") and from batch runs (/PNG, /SIZE=, /AA=, a PNG drawn
// again from its values), and the options' errors.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/AutoSave.h"
#include "files/PngPicture.h"
#include "platform/PngStream.h"
#include "shell/PictureViewFixture.h"
#include "shell/ProgramRunner.h"
#include "shell/batch/BatchPictures.h"
#include "shell/batch/CommandLine.h"
#include "shell/view/PictureView.h"

namespace shell {
namespace {

using pictureview_test::PictureViewTest;
using pictureview_test::ReadAll;
using pictureview_test::WriteText;

constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kLowerP = 0x1970;
constexpr std::uint16_t kUpperP = 0x1950;

struct Picture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

Picture Decode(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = ReadAll(path);
  Picture picture;
  EXPECT_TRUE(platform::DecodePngRgb(bytes.data(), bytes.size(), picture.width, picture.height,
                                     picture.rgb))
      << path;
  return picture;
}

files::PngPictureInfo Chunks(const std::string& name) {
  files::PngPictureInfo info;
  EXPECT_EQ(files::ReadPngPicture(name, info), files::PngReadStatus::Ok) << name;
  return info;
}

// "P" writes the screen with its values under the automatic number and moves it on; "S" and "P"
// share the count.
TEST_F(PictureViewTest, PKeySavesTheScreenAsPngWithItsValues) {
  for (const std::uint16_t row : {std::uint16_t{1}, std::uint16_t{16}}) {
    SCOPED_TRACE("mode row " + std::to_string(row));
    testsupport::TempDirectory directory;
    WriteText(directory.path / "ZELVA001.FRA", "kept");
    ResetShellState();
    shellState.autoSaveNumber = files::FindNextAutoSaveNumber();
    ShowPicture(row);
    if (row == 1) {
      graphics::Palette palette;
      for (int i = 0; i < 256; ++i) {
        palette.entries[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i % 64),
                                                        static_cast<std::uint8_t>((i * 5) % 64),
                                                        static_cast<std::uint8_t>((i * 11) % 64)};
      }
      graphics::vesaScreen.WriteDacBlock(palette);
    }
    // The view ends in text mode with its own DAC; the picture was saved with this one.
    const std::vector<std::uint8_t> dac(platform::DacRegisters(), platform::DacRegisters() + 768);
    const std::uint32_t bells = platform::BellCount();
    Keys({kLowerP, kUpperP, kEsc});
    ViewPicture();
    EXPECT_EQ(platform::BellCount(), bells + 2);
    EXPECT_EQ(shellState.autoSaveNumber, 4);
    EXPECT_EQ(shellState.pendingError, 0);
    EXPECT_FALSE(std::filesystem::exists("ZELVA002.PCX"));
    const graphics::VideoMode& mode = graphics::VideoModeRow(row);
    const Picture picture = Decode(directory.path / "ZELVA002.PNG");
    ASSERT_EQ(picture.width, static_cast<std::uint32_t>(mode.width));
    ASSERT_EQ(picture.height, static_cast<std::uint32_t>(mode.height));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{mode.width - 1, 7}, std::pair{5, 199}}) {
      const graphics::Colour3 drawn = pictureview_test::Pattern(x, y);
      for (std::size_t k = 0; k < 3; ++k) {
        // At 8 bits the pattern's red byte is the palette index.
        const int expected = mode.bitsPerPixel <= 8 ? dac[drawn[0] * 3u + k] * 4 : drawn[k];
        EXPECT_EQ(picture.rgb[static_cast<std::size_t>(y * mode.width + x) * 3 + k], expected)
            << "(" << x << ", " << y << ") channel " << k;
      }
    }
    const files::PngPictureInfo info = Chunks("ZELVA003.PNG");
    EXPECT_EQ(info.values.origin, files::PictureOrigin::Screen);
    EXPECT_EQ(info.values.width, static_cast<std::uint32_t>(mode.width));
    EXPECT_EQ(info.entryText.substr(0, 10), "ZELVA003 {");
    EXPECT_EQ(ReadAll(directory.path / "ZELVA001.FRA").size(), 4u);
  }
}

struct OptionCase {
  const char* parameter;
  const char* problem;  // the start of the error line, or "" for a good value
};

TEST(PictureOptions, GoodValuesAreTakenAndBadOnesNamed) {
  const OptionCase cases[] = {
      {"/PNG", ""},
      {"/png", ""},
      {"/SIZE=7x3", ""},
      {"/size=65535X1", ""},
      {"/AA=8", ""},
      {"/aa=1", ""},
      {"/SIZE=0x5", "/SIZE=0x5: /SIZE= takes WxH"},
      {"/SIZE=big", "/SIZE=big: /SIZE= takes WxH"},
      {"/SIZE=65536x2", "/SIZE=65536x2: /SIZE= takes WxH"},
      {"/SIZE=5x", "/SIZE=5x: /SIZE= takes WxH"},
      {"/SIZE=-5x5", "/SIZE=-5x5: /SIZE= takes WxH"},
      {"/SIZE=5x5x5", "/SIZE=5x5x5: /SIZE= takes WxH"},
      {"/SIZE=", "/SIZE=: /SIZE= takes WxH"},
      {"/AA=9", "/AA=9: /AA= takes a whole number 1 to 8"},
      {"/AA=0", "/AA=0: /AA= takes a whole number 1 to 8"},
      {"/AA=2.5", "/AA=2.5: /AA= takes a whole number 1 to 8"},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.parameter);
    EXPECT_TRUE(IsOption(c.parameter));
    const BatchOptions options = ParseBatchOptions({"X.FRA", c.parameter});
    EXPECT_EQ(options.badOption.substr(0, std::strlen(c.problem)), c.problem);
    EXPECT_EQ(options.badOption.empty(), *c.problem == '\0');
  }
  const BatchOptions both = ParseBatchOptions({"/size=40x30", "X", "/AA=3"});
  EXPECT_TRUE(both.pictures.Offscreen());
  EXPECT_TRUE(both.pictures.Png());
  EXPECT_EQ(both.pictures.width, 40);
  EXPECT_EQ(both.pictures.height, 30);
  EXPECT_EQ(both.pictures.supersampling, 3);
  EXPECT_FALSE(ParseBatchOptions({"/PNG"}).pictures.Offscreen());
  EXPECT_FALSE(ParseBatchOptions({"X.FRA"}).pictures.Png());
}

TEST(PictureOptions, TheProgressLineTellsPercentElapsedAndRemaining) {
  EXPECT_EQ(FormatProgressLine("X.PNG", 25, 100, 10.0), "X.PNG   25%  0:10 elapsed  0:30 left");
  EXPECT_EQ(FormatProgressLine("X.PNG", 0, 100, 0.5), "X.PNG    0%  0:00 elapsed");
  EXPECT_EQ(FormatProgressLine("X.PNG", 1, 2, 3700.0),
            "X.PNG   50%  1:01:40 elapsed  1:01:40 left");
}

class BatchPngTest : public PictureViewTest {
 protected:
  // A value file of a small Mandelbrot picture.
  static void WriteValues(const std::string& name, std::uint8_t depth) {
    engine::InitFractalParams();
    engine::SetMaxIter(40);
    engine::SetWindow(0, 0, 320, 200);
    engine::SetVideoMode(depth <= 8 ? 1 : 16, depth);
    engine::SetOutsideRed("ITER*5");
    engine::SetOutsideGreen("X*90");
    engine::SetOutsideBlue("Y*90");
    ASSERT_EQ(engine::SaveValues(name), 0);
  }
};

TEST_F(BatchPngTest, SizeAndSupersamplingDrawOffScreenWithTheValuesInside) {
  WriteValues("X.FRA", 24);
  EXPECT_EQ(RunCommandLine({"X.FRA", "/size=40x30", "/AA=2"}), 0);
  EXPECT_FALSE(std::filesystem::exists("X.PCX"));
  const Picture picture = Decode(temp.path / "X.PNG");
  EXPECT_EQ(picture.width, 40u);
  EXPECT_EQ(picture.height, 30u);
  const files::PngPictureInfo info = Chunks("X.PNG");
  EXPECT_EQ(info.values.supersampling, 2);
  EXPECT_EQ(info.values.origin, files::PictureOrigin::Offscreen);
  // The value file is written back as before: its window is still the values' own.
  ASSERT_EQ(engine::LoadValues("X.FRA"), 0);
  EXPECT_EQ(engine::fractalParams.windowX1, 320);
  EXPECT_EQ(engine::fractalParams.interrupted, 0);
}

// /PNG alone draws on the screen as before and saves the screen as a PNG instead of a PCX.
TEST_F(BatchPngTest, PngAloneSavesTheScreensPicture) {
  WriteValues("X.FRA", 24);
  EXPECT_EQ(RunCommandLine({"X.FRA", "/PNG"}), 0);
  EXPECT_FALSE(std::filesystem::exists("X.PCX"));
  const Picture picture = Decode(temp.path / "X.PNG");
  ASSERT_EQ(picture.width, 320u);
  ASSERT_EQ(picture.height, 200u);
  for (std::uint32_t y = 0; y < 200; y += 37) {
    for (std::uint32_t x = 0; x < 320; x += 23) {
      const graphics::Colour3 shown =
          graphics::vesaScreen.GetPixel(static_cast<int>(x), static_cast<int>(y));
      for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(picture.rgb[(y * 320 + x) * 3 + k], shown[k]) << x << ", " << y;
      }
    }
  }
  EXPECT_EQ(Chunks("X.PNG").values.origin, files::PictureOrigin::Screen);
  // Drawn again, it is drawn on the screen in its mode, to the same pixels.
  engine::InitFractalParams();
  EXPECT_EQ(RunCommandLine({"X.PNG"}), 0);
  EXPECT_EQ(Decode(temp.path / "X.PNG").rgb, picture.rgb);
}

// Drawn again from its chunk, a picture gives the same pixels, here or in another directory
// without its colour map; the picture that was the input is replaced by the new one.
TEST_F(BatchPngTest, APngDrawnAgainGivesTheSamePixels) {
  WriteText(temp.path / "RED.MAP", [] {
    std::string map;
    for (int i = 0; i < 256; ++i)
      map += std::to_string(i) + " " + std::to_string(255 - i) + " 40\n";
    return map;
  }());
  for (const std::uint8_t depth : {std::uint8_t{8}, std::uint8_t{24}}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    WriteValues("X.FRA", depth);
    engine::SetMapFile("RED.MAP");
    engine::SetOutsideRed("POT");
    ASSERT_EQ(engine::SaveValues("X.FRA"), 0);
    // A setting value files leave out; the picture keeps it.
    engine::specialValues.potentialSlope = 300;
    ASSERT_EQ(RunCommandLine({"X.FRA", "/SIZE=33x21", "/AA=2"}), 0);
    const Picture first = Decode(temp.path / "X.PNG");

    // In the same directory: X.PNG is the input and is replaced.
    engine::InitEngine();
    engine::InitFractalParams();
    ASSERT_EQ(RunCommandLine({"x.png"}), 0);
    const Picture again = Decode(temp.path / "X.PNG");
    EXPECT_EQ(again.rgb, first.rgb);
    for (const auto& item : std::filesystem::directory_iterator(temp.path)) {
      EXPECT_NE(item.path().filename().string()[0], '.') << "a temporary file stayed";
    }

    // Elsewhere, without RED.MAP, and at another size.
    testsupport::TempDirectory other;
    engine::InitEngine();
    ASSERT_EQ(RunCommandLine({(temp.path / "X.PNG").string()}), 0);
    EXPECT_EQ(Decode(other.path / "X.PNG").rgb, first.rgb);
    ASSERT_EQ(RunCommandLine({(temp.path / "X.PNG").string(), "/SIZE=5x4", "/AA=1"}), 0);
    const Picture small = Decode(other.path / "X.PNG");
    EXPECT_EQ(small.width, 5u);
    EXPECT_EQ(Chunks("X.PNG").values.supersampling, 1);
    std::filesystem::current_path(temp.path);
  }
}

TEST_F(BatchPngTest, PngsWithoutValuesAreSkippedAndTheRunSaysSo) {
  WriteText(temp.path / "PLAIN.PNG", "not a picture at all");
  EXPECT_EQ(RunCommandLine({"PLAIN.PNG"}), 1);
  EXPECT_EQ(ReadAll(temp.path / "PLAIN.PNG").size(), 20u);
}

TEST_F(BatchPngTest, ParameterFileEntriesBecomePngsAndExistingOnesAreKept) {
  WriteText(temp.path / "SET.PAR",
            "ONE { type=mandel maxiter=30 }\nTWO { type=julia maxiter=30 }\n");
  WriteText(temp.path / "TWO.PNG", "kept");
  EXPECT_EQ(RunCommandLine({"SET.PAR", "/SIZE=24x16"}), 0);
  EXPECT_EQ(Decode(temp.path / "ONE.PNG").width, 24u);
  EXPECT_EQ(ReadAll(temp.path / "TWO.PNG").size(), 4u);
  EXPECT_TRUE(std::filesystem::exists("ONE.FRA"));
  EXPECT_TRUE(std::filesystem::exists("TWO.FRA"));
  EXPECT_FALSE(std::filesystem::exists("ONE.PCX"));
}

// The program itself: a bad value ends the run with one line and status 2 before anything is
// drawn or logged; the help lists the new options after its own lines.
TEST(PicturePrograms, BadValuesStopTheRunWithStatusTwo) {
  testsupport::TempDirectory temp;
  std::ofstream("X.FRA") << std::string(2000, '\0');
  for (const char* option : {"/SIZE=0x5", "/SIZE=big", "/AA=9"}) {
    const programrun::Outcome outcome =
        programrun::RunZelvarin("none", std::nullopt, std::string("X.FRA /LOG ") + option);
    EXPECT_EQ(outcome.exitCode, 2) << option;
    const std::string start = "zelvarin: " + std::string(option) + ": ";
    EXPECT_EQ(outcome.err.substr(0, start.size()), start);
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }
  EXPECT_FALSE(std::filesystem::exists("ZELVARIN.LOG") || std::filesystem::exists("zelvarin.log"));
  EXPECT_FALSE(std::filesystem::exists("X.PNG") || std::filesystem::exists("X.PCX"));

  const programrun::Outcome help = programrun::RunZelvarin("none", std::nullopt, "/H");
  std::string expected;
  for (const std::string& line : HelpScreenLines()) expected += line + "\n";
  EXPECT_EQ(help.out.substr(0, expected.size()), expected);
  EXPECT_NE(help.out.find("/SIZE=WxH", expected.size()), std::string::npos);
  EXPECT_NE(help.out.find("ZELVARIN GALLERY.PAR /SIZE=3840x2160 /AA=3"), std::string::npos);

  std::ofstream("PLAIN.PNG") << "no picture";
  const programrun::Outcome skipped = programrun::RunZelvarin("none", std::nullopt, "PLAIN.PNG");
  EXPECT_EQ(skipped.exitCode, 1);
  EXPECT_EQ(skipped.err, "zelvarin: PLAIN.PNG: not a sound PNG file, skipped\n");
}

// Ctrl+C while a picture is drawn: that picture leaves no file behind and the one saved before
// stays. The second picture's values ask for a picture far too large to finish.
TEST(PicturePrograms, CtrlCStopsCleanlyKeepingWhatWasSaved) {
  testsupport::TempDirectory temp;
  {
    engine::InitFractalParams();
    engine::SetMaxIter(200);
    engine::SetWindow(0, 0, 16, 16);
    engine::SetVideoMode(16, 24);
    ASSERT_EQ(engine::SaveValues("A.FRA"), 0);
    engine::SetWindow(0, 0, 30000, 30000);
    ASSERT_EQ(engine::SaveValues("B.FRA"), 0);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("ZELVARIN_DISPLAY", "none", 1);
    std::freopen("/dev/null", "w", stderr);
    ::execl(ZELVARIN_PROGRAM, ZELVARIN_PROGRAM, "A.FRA", "B.FRA", "/AA=1", nullptr);
    std::_Exit(127);
  }
  // Once A's picture is there, B's drawing runs.
  for (int i = 0; i < 400 && !std::filesystem::exists("A.PNG"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(std::filesystem::exists("A.PNG"));
  EXPECT_FALSE(std::filesystem::exists("B.PNG"));
  for (const auto& item : std::filesystem::directory_iterator(temp.path)) {
    EXPECT_NE(item.path().filename().string()[0], '.') << "a temporary file stayed";
  }
}

}  // namespace
}  // namespace shell
