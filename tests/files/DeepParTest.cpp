// Deep views in parameter files: `center-mag` with any number of digits, and written back
// with the digits the zoom needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FileBytes.h"
#include "TempDirectory.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/DeepParameter.h"
#include "engine/deep/DeepView.h"
#include "files/ParFile.h"

namespace files {
namespace {

using engine::deepView;
using engine::fractalParams;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// 330 decimals each: a centre far beyond what a 255-character line holds.
std::string LongCoordinate(const char* head) {
  std::string text(head);
  for (int i = 0; i < 33; ++i) text += "1234567890";
  return text;
}

class DeepParTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::InitEngine();
    engine::InitFractalParams();
    engine::ClearDeepView();
    ResetParFile();
    engine::SetWindow(0, 0, 640, 480);
  }
  void TearDown() override {
    ResetParFile();
    engine::ClearDeepView();
  }
  testsupport::TempDirectory dir;
};

TEST_F(DeepParTest, CenterMagKeepsEveryDigitOfALongCentre) {
  const std::string x = LongCoordinate("-1.7"), y = LongCoordinate("0.0");
  WriteBytes("D.PAR", "deep {\r\n type=mandel center-mag=" + x + "/" + y +
                          "/1e300 maxiter=900\r\n maxiter=700 }\r\n");
  ReadParEntry("D.PAR", 1);
  ASSERT_TRUE(engine::DeepViewHeld());
  EXPECT_EQ(deepView.centreX, x);
  EXPECT_EQ(deepView.centreY, y);
  EXPECT_EQ(deepView.magnification, 1e300L);
  EXPECT_TRUE(engine::DeepViewIsDeep(640, 480));
  // The 80-bit corners as center-mag has always set them.
  EXPECT_EQ(fractalParams.xMin, -1.71234567890123456789L - 4.0L / 3.0L * 1e-300L);
  // The rest of the line beyond the kept 255 characters is dropped, as for every line.
  EXPECT_EQ(fractalParams.maxIter, 700);
}

TEST_F(DeepParTest, DeepViewIsWrittenAsCentreAndMagnificationAndReadBack) {
  const std::string x = LongCoordinate("-1.7"), y = LongCoordinate("0.0");
  ASSERT_TRUE(engine::SetDeepView(x, y, 2.5e100L));
  WriteParEntry("W.PAR", "DEEP", "deep");
  const std::string text = ReadBytes("W.PAR");
  const std::string expected = "center-mag=" + engine::FormatDeepCoordinate(x, 108) + "/" +
                               engine::FormatDeepCoordinate(y, 108) + "/2.5e+100\r\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  EXPECT_EQ(text.find("corners="), std::string::npos);

  engine::InitFractalParams();
  engine::ClearDeepView();
  engine::SetWindow(0, 0, 640, 480);
  ReadParEntry("W.PAR", 1);
  ASSERT_TRUE(engine::DeepViewIsDeep(640, 480));
  EXPECT_EQ(engine::FormatDeepCoordinate(deepView.centreX, 108),
            engine::FormatDeepCoordinate(x, 108));
  EXPECT_EQ(deepView.magnification, 2.5e100L);
}

// Magnifications beyond the 80-bit range are read, drawn wide, and written back, in the entry
// and in a picture's deep field alike.
TEST_F(DeepParTest, AMagnificationBeyondTheExtendedRangeIsReadAndWrittenBack) {
  WriteBytes("X.PAR", "x {\r\n type=mandel center-mag=-1.25/0.5/1e100000/2 }\r\n");
  ReadParEntry("X.PAR", 1);
  ASSERT_TRUE(engine::DeepViewHeld());
  EXPECT_EQ(engine::FormatDeepMagnification(deepView.magnification), "1e+100000");
  EXPECT_EQ(deepView.xMagFactor, 2.0L);
  EXPECT_TRUE(engine::DeepViewIsWide(640, 480));
  EXPECT_FALSE(engine::DeepViewIsWide(640, 480) && deepView.magnification < 1e4000L);
  const std::string field = engine::DeepViewText();
  EXPECT_EQ(field, "-1.25/0.5/1e+100000/2");

  WriteParEntry("W.PAR", "WIDE", "wide");
  const std::string text = ReadBytes("W.PAR");
  EXPECT_NE(text.find("/1e+100000/2\r\n"), std::string::npos) << text.substr(0, 200);
  engine::InitFractalParams();
  engine::ClearDeepView();
  engine::SetWindow(0, 0, 640, 480);
  ReadParEntry("W.PAR", 1);
  ASSERT_TRUE(engine::DeepViewHeld());
  EXPECT_EQ(engine::DeepViewText().substr(engine::DeepViewText().find("/1e")), "/1e+100000/2");

  engine::ClearDeepView();
  ASSERT_TRUE(engine::RecordDeepViewText(field));
  EXPECT_EQ(engine::DeepViewText(), field);
  // The deepest view drawn, written with its half a million decimals, still fits a line.
  engine::WideReal deepest;
  ASSERT_TRUE(engine::ParseDeepMagnification("9.9e499999", deepest));
  ASSERT_TRUE(engine::SetDeepView("-0.75", "0.1", deepest));
  WriteParEntry("D.PAR", "DEEPEST", "deepest");
  engine::ClearDeepView();
  ReadParEntry("D.PAR", 1);
  EXPECT_TRUE(parFile.entryFault.empty()) << parFile.entryFault;
  ASSERT_TRUE(engine::DeepViewHeld());
  EXPECT_TRUE(deepView.magnification == deepest);
  // Beyond the bound no view is recorded.
  engine::ClearDeepView();
  EXPECT_FALSE(engine::RecordDeepViewText("0/1/1e500001"));
  EXPECT_FALSE(deepView.active);
}

TEST_F(DeepParTest, AWidthFactorIsWrittenAsAFourthNumberAndReadBackToTheSameCorners) {
  // A square window turned deep keeps its shape: the width factor 4/3.
  ASSERT_TRUE(engine::SetDeepView("-1.25", "0.75", 2.5e40L, 4.0L / 3.0L));
  const engine::FractalParams written = fractalParams;
  EXPECT_EQ(written.xMax - written.xMin, written.yMax - written.yMin);
  WriteParEntry("W.PAR", "SQUARE", "square");
  const std::string text = ReadBytes("W.PAR");
  EXPECT_NE(text.find("/2.5e+40/1.33333333333333333"), std::string::npos) << text;

  engine::InitFractalParams();
  engine::ClearDeepView();
  engine::SetWindow(0, 0, 640, 480);
  ReadParEntry("W.PAR", 1);
  ASSERT_TRUE(engine::DeepViewIsDeep(640, 480));
  EXPECT_EQ(deepView.xMagFactor, 4.0L / 3.0L);
  EXPECT_EQ(fractalParams.xMin, written.xMin);
  EXPECT_EQ(fractalParams.xMax, written.xMax);
  EXPECT_EQ(fractalParams.yMin, written.yMin);
  EXPECT_EQ(fractalParams.yMax, written.yMax);
}

TEST_F(DeepParTest, ShallowCenterMagIsWrittenAsCorners) {
  WriteBytes("S.PAR", "s { center-mag=0/0/1 }\r\n");
  ReadParEntry("S.PAR", 1);
  EXPECT_FALSE(engine::DeepViewIsDeep(640, 480));
  WriteParEntry("O.PAR", "S", "s");
  const std::string text = ReadBytes("O.PAR");
  EXPECT_NE(text.find("corners=-1.33333333333333/1.33333333333333/-1.00000000000000/"
                      "1.00000000000000\r\n"),
            std::string::npos)
      << text;
}

TEST_F(DeepParTest, CenterMagThatIsNoNumberLeavesNoDeepView) {
  WriteBytes("B.PAR", "b { center-mag=1.5/abc/1e40 }\r\n");
  ReadParEntry("B.PAR", 1);
  EXPECT_FALSE(deepView.active);
  WriteBytes("C.PAR", "c { center-mag=0.25/0.5/0 }\r\n");
  ReadParEntry("C.PAR", 1);
  EXPECT_FALSE(deepView.active);
}

// A center-mag that names no view this program draws is refused with its reason, and the
// window stays as it was (no field shifts into the place of one that is not a number).
TEST_F(DeepParTest, CenterMagThatNamesNoDrawableViewIsRefusedWithAReason) {
  struct Case {
    const char* value;
    const char* reason;  // a part of the fault
  };
  const Case cases[] = {
      {"-0.75/0.1x/1e30", "not a number"},
      {"-0.75/0.1/2.5/1/7", "X/Y/MAG or X/Y/MAG/XMAG"},
      {"-0.75/0.1", "X/Y/MAG or X/Y/MAG/XMAG"},
      {"-0.75/0.1/9e499999/1e20", "width factor"},
      {"-0.75/0.1/1e500000", "deeper than this program draws"},
      {"-0.75/0.1/1e5000000", "deeper than this program draws"},
      {"1e300000000/0/1e20", "beyond 1e4900"},
      {"-0.75/0.1/0", "not a positive number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    engine::SetCorners(-2.0L, -1.5L, 1.0L, 1.5L);
    WriteBytes("F.PAR", std::string("f { type=mandel center-mag=") + c.value + " }\r\n");
    ReadParEntry("F.PAR", 1);
    EXPECT_NE(parFile.entryFault.find(c.reason), std::string::npos) << parFile.entryFault;
    EXPECT_FALSE(deepView.active);
    EXPECT_EQ(fractalParams.xMin, -2.0L);
    EXPECT_EQ(fractalParams.yMax, 1.5L);
  }
  // The next entry read starts without the fault.
  WriteBytes("G.PAR", "g { type=mandel center-mag=-0.75/0.1/1e30 }\r\n");
  ReadParEntry("G.PAR", 1);
  EXPECT_EQ(parFile.entryFault, "");
  EXPECT_TRUE(deepView.active);
}

// Any number of digits: a centre of 200,000 characters is the view's centre.
TEST_F(DeepParTest, CenterMagTakesACentreOfAnyLength) {
  std::string x = "-0.75";
  x.append(200000, '1');
  WriteBytes("L.PAR", "l { type=mandel center-mag=" + x + "/0.1/1e40 }\r\n");
  ReadParEntry("L.PAR", 1);
  EXPECT_EQ(parFile.entryFault, "");
  ASSERT_TRUE(deepView.active);
  EXPECT_EQ(deepView.centreX, x);
}

}  // namespace
}  // namespace files

namespace files {
namespace {

// The entries of examples/DEEP.PAR lie deep at every screen size; the third and the sixth past
// the 80-bit exponent; the fourth, a Julia set, with a parameter of more digits than 80 bits.
TEST_F(DeepParTest, ExampleEntriesLieDeep) {
  const std::string file = (std::filesystem::path(ZELVARIN_EXAMPLES_DIR) / "DEEP.PAR").string();
  for (int entry : {1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE(entry);
    engine::ClearDeepView();
    engine::deepParameter = engine::DeepParameter{};
    ReadParEntry(file, entry);
    EXPECT_TRUE(engine::DeepViewIsDeep(320, 200));
    EXPECT_TRUE(engine::DeepViewIsDeep(1280, 1024));
    EXPECT_EQ(engine::DeepViewIsWide(320, 200), entry == 3 || entry == 6);
    EXPECT_EQ(engine::DeepParameterHeldNow(), entry == 4);
  }
  engine::deepParameter = engine::DeepParameter{};
}

}  // namespace
}  // namespace files
