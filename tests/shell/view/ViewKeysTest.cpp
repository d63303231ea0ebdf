// The picture view's keys for iterations and going forward again, the drag box's shape, files
// dropped on the window and the title's word on a save, walked with key scripts through the
// built program where a user would see them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TempDirectory.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/DeepParameter.h"
#include "shell/ProgramRunner.h"
#include "shell/view/ViewHistory.h"
#include "shell/view/ViewIterations.h"
#include "shell/view/ViewZoom.h"

namespace {

using programrun::ReadFile;
using programrun::RunKeys;
using programrun::ValuesOf;

// The default MANDEL at 320 x 200 drawn from the menu, leaving the program in the view.
const std::string kDraw =
    "F D Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter ";

TEST(ViewIterations, DoublingHalvingAndTheAutomaticRuleKeepToTheField) {
  struct Case {
    std::uint32_t value;
    std::uint32_t doubled;
    std::uint32_t halved;
  };
  // The keys go past the 16-bit field, up to 2^31 - 1.
  for (const Case& c :
       {Case{50, 100, 25}, Case{1, 2, 1}, Case{3, 6, 1}, Case{40000, 80000, 20000},
        Case{65535, 131070, 32767}, Case{1073741823, 2147483646, 536870911},
        Case{1073741824, 2147483647, 536870912}, Case{2147483647, 2147483647, 1073741823}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(shell::DoubledMaxIter(c.value), c.doubled);
    EXPECT_EQ(shell::HalvedMaxIter(c.value), c.halved);
  }
  struct Zoom {
    std::uint32_t user;
    long double zoom;
    std::uint32_t want;
  };
  for (const Zoom& z : {Zoom{50, 1.0L, 50}, Zoom{50, 0.25L, 50}, Zoom{50, 4.0L, 150},
                        Zoom{50, 1024.0L, 550}, Zoom{1000, 0x1p100L, 6000},
                        Zoom{50, 0x1p2000L, 100050}, Zoom{2147480000, 0x1p16000L, 2147483647},
                        Zoom{50, __builtin_nanl(""), 50}, Zoom{50, __builtin_infl(), 50}}) {
    SCOPED_TRACE(static_cast<double>(z.zoom));
    EXPECT_EQ(shell::AutoMaxIter(z.user, z.zoom), z.want);
  }
}

// The zoom of a deep view past the 80-bit range, as the window view's title shows it: MANDEL's
// start window is 3 wide, a view 2/MAG high and 4/3 of that wide is 1.125 MAG times smaller.
TEST(ViewIterations, AWideViewsZoomIsItsMagnificationTimesTheStartWindow) {
  engine::SetFractalType(1);
  struct Case {
    const char* magnification;
    std::int64_t tens;
  };
  for (const Case& c : {Case{"1e10000", 10000}, Case{"1e100000", 100000}, Case{"4e5000", 5000}}) {
    SCOPED_TRACE(c.magnification);
    shell::PlaneView view;
    view.deep = true;
    view.place.centreX = "0";
    view.place.centreY = "1";
    ASSERT_TRUE(engine::ParseDeepMagnification(c.magnification, view.place.magnification));
    long double mantissa = 0.0L;
    std::int64_t tens = 0;
    engine::DecimalParts(shell::ViewWideZoomOf(view), mantissa, tens);
    EXPECT_EQ(tens, c.tens);
    EXPECT_NEAR(static_cast<double>(mantissa), c.tens == 5000 ? 4.5 : 1.125, 1e-9);
  }
  // Within the 80-bit range the zoom is the one it always was.
  shell::PlaneView shallow;
  shallow.xMin = -1.0L;
  shallow.xMax = 1.0L;
  EXPECT_EQ(shell::ViewWideZoomOf(shallow).Nearest(), 1.5L);
}

TEST(ViewHistory, ForwardGoesBackOverWhatBackLeftAndANewViewForgetsIt) {
  shell::ViewHistory history;
  const auto view = [](long double x) {
    return shell::PlaneView{x, 0.0L, x + 1, 1.0L, 50, false, {}};
  };
  history.Push(view(1));
  history.Push(view(2));
  shell::PlaneView got;
  EXPECT_FALSE(history.Forward(view(3), got));
  ASSERT_TRUE(history.Back(view(3), got));
  EXPECT_EQ(got.xMin, 2.0L);
  ASSERT_TRUE(history.Back(view(2), got));
  EXPECT_EQ(got.xMin, 1.0L);
  ASSERT_TRUE(history.Forward(view(1), got));
  EXPECT_EQ(got.xMin, 2.0L);
  ASSERT_TRUE(history.Forward(view(2), got));
  EXPECT_EQ(got.xMin, 3.0L);
  EXPECT_FALSE(history.Forward(view(3), got));
  ASSERT_TRUE(history.Back(view(3), got));
  history.Push(view(2));
  EXPECT_EQ(history.ForwardSize(), 0u);
  EXPECT_FALSE(history.Forward(view(9), got));
}

TEST(ViewHistory, ATypedViewBringsBackItsTypeParametersAndDeepParameter) {
  const engine::FractalParams savedValues = engine::fractalParams;
  const engine::DeepParameter savedParameter = engine::deepParameter;
  // A JULIA view whose parameter has digits beyond 80 bits, recorded with its type.
  engine::fractalParams.fractalType = 5;
  ASSERT_TRUE(
      engine::MakeDeepParameter("0.25000000000000000000000000001", "0.5", engine::deepParameter));
  engine::fractalParams.params = {engine::deepParameter.re80, engine::deepParameter.im80, 0.0L,
                                  0.0L};
  const shell::PlaneView julia = shell::WithCurrentType(shell::CurrentPlaneView());
  // Elsewhere: another type and another deep parameter.
  engine::fractalParams.fractalType = 1;
  engine::fractalParams.params = {};
  ASSERT_TRUE(
      engine::MakeDeepParameter("0.1", "0.10000000000000000000000000003", engine::deepParameter));
  shell::ApplyPlaneView(julia);
  EXPECT_EQ(engine::fractalParams.fractalType, 5);
  EXPECT_EQ(engine::deepParameter.re, "0.25000000000000000000000000001");
  EXPECT_TRUE(engine::DeepParameterHeldNow());
  // A view recorded without its type leaves type and parameters as they are.
  shell::PlaneView plain = julia;
  plain.typed = false;
  engine::fractalParams.fractalType = 1;
  shell::ApplyPlaneView(plain);
  EXPECT_EQ(engine::fractalParams.fractalType, 1);
  // A typed view of no deep parameter leaves none in force.
  engine::deepParameter = engine::DeepParameter{};
  const shell::PlaneView mandel = shell::WithCurrentType(shell::CurrentPlaneView());
  shell::ApplyPlaneView(julia);
  shell::ApplyPlaneView(mandel);
  EXPECT_FALSE(engine::deepParameter.active);
  engine::fractalParams = savedValues;
  engine::deepParameter = savedParameter;
}

TEST(ViewZoom, ShapedBoxTakesThePicturesShapeAboutTheDraggedBoxAndCoversIt) {
  struct Case {
    shell::PixelBox dragged;
    shell::PixelBox want;
  };
  // A 320 x 200 picture: 8 : 5.
  for (const Case& c : {
           Case{{100, 50, 260, 150}, {100, 50, 260, 150}},  // already the shape
           Case{{100, 50, 120, 150}, {30, 50, 190, 150}},   // thin: widened to 160 about x 110
           Case{{0, 90, 160, 100}, {0, 45, 160, 145}},      // flat: heightened to 100
           Case{{10, 10, 11, 12}, {9, 10, 13, 12}},         // rounded outwards: 2 * 8 / 5 is 4
           Case{{10, 10, 10, 40}, {10, 10, 10, 40}},        // no width: as it was
       }) {
    const shell::PixelBox got = shell::ShapedBox(c.dragged, 320, 200);
    EXPECT_EQ(got.x1, c.want.x1);
    EXPECT_EQ(got.y1, c.want.y1);
    EXPECT_EQ(got.x2, c.want.x2);
    EXPECT_EQ(got.y2, c.want.y2);
  }
}

TEST(ViewKeys, BracketsDoubleAndHalveMaxIterationAndRedrawAtOnce) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "S ] ] S [ S M Q");
  EXPECT_EQ(ValuesOf("ZELVA001.FRA").maxIter, 50);
  EXPECT_EQ(ValuesOf("ZELVA002.FRA").maxIter, 200);
  EXPECT_EQ(ValuesOf("ZELVA003.FRA").maxIter, 100);
  EXPECT_NE(ReadFile("ZELVA002.PCX"), ReadFile("ZELVA001.PCX"));
  // The corners stay; Backspace would come back to 100, then 50.
  EXPECT_EQ(ValuesOf("ZELVA002.FRA").xMin, ValuesOf("ZELVA001.FRA").xMin);
}

TEST(ViewKeys, AutomaticIterationsRiseWithTheZoomAndGiveTheUsersValueBack) {
  testsupport::TempDirectory temp;
  // On at the start view nothing changes; two zooms by 2 give 50 + 50 * 2; "]" doubles the
  // user's value (100 + 100); off gives the user's value back.
  RunKeys(kDraw + "A S PgUp PgUp S ] S A S PgDn PgDn S M Q");
  EXPECT_EQ(ValuesOf("ZELVA001.FRA").maxIter, 50);
  EXPECT_EQ(ValuesOf("ZELVA002.FRA").maxIter, 150);
  EXPECT_EQ(ValuesOf("ZELVA003.FRA").maxIter, 200);
  EXPECT_EQ(ValuesOf("ZELVA004.FRA").maxIter, 100);
  EXPECT_EQ(ValuesOf("ZELVA005.FRA").maxIter, 100);
  EXPECT_EQ(ValuesOf("ZELVA004.FRA").xMin, ValuesOf("ZELVA002.FRA").xMin);
}

TEST(ViewKeys, ShiftBackspaceUndoesABackspaceUntilANewViewIsShown) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "PgUp S Backspace S Shift+Backspace S Shift+Backspace Backspace PgDn " +
          "Shift+Backspace S M Q");
  EXPECT_EQ(ValuesOf("ZELVA002.FRA").xMin, -2.0L);
  EXPECT_EQ(ValuesOf("ZELVA003.FRA").xMin, ValuesOf("ZELVA001.FRA").xMin);
  EXPECT_EQ(ReadFile("ZELVA003.PCX"), ReadFile("ZELVA001.PCX"));
  // After PgDn there is nothing to go forward to: the view stays zoomed out.
  EXPECT_EQ(ValuesOf("ZELVA004.FRA").xMin, -3.5L);
}

TEST(ViewKeys, AThinDragBoxZoomsToThePicturesShape) {
  testsupport::TempDirectory temp;
  // 20 x 100 pixels about x 110: the box becomes 160 x 100 from x 30, as ZoomToBox takes it.
  RunKeys(kDraw + "mouse:100,50 press:left mouse:120,150 release S M Q");
  const engine::FractalParams values = ValuesOf("ZELVA001.FRA");
  const long double width = values.xMax - values.xMin;
  const long double height = values.yMax - values.yMin;
  // The start view is 3 x 3 on 320 x 200 pixels: the box keeps that view's pixel shape.
  EXPECT_NEAR(static_cast<double>(width / height), 1.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(width), 1.5, 1e-12);
}

TEST(ViewKeys, DroppedFilesDrawInTheMenuAndInTheView) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "] S P M Q");
  ASSERT_TRUE(std::filesystem::exists("ZELVA002.PNG"));
  std::filesystem::create_directory("in");
  std::filesystem::rename("ZELVA001.FRA", "in/FIRST.FRA");
  std::filesystem::rename("ZELVA001.PCX", "FIRST.PCX");
  std::filesystem::rename("ZELVA002.PNG", "in/SECOND.PNG");
  // Dropped on the menu, the value file draws and shows; dropped on that view, the PNG draws.
  RunKeys("drop:in/FIRST.FRA S drop:in/SECOND.PNG S M Q");
  EXPECT_EQ(ReadFile("ZELVA001.PCX"), ReadFile("FIRST.PCX"));
  EXPECT_EQ(ValuesOf("ZELVA001.FRA").maxIter, 100);
  EXPECT_EQ(ReadFile("ZELVA002.PCX"), ReadFile("FIRST.PCX"));
  // A file of no kind the program opens shows the error box and leaves the menu as it was.
  RunKeys("drop:in/NOTHING.TXT Enter S M Q");
}

TEST(ViewKeys, ADroppedPictureIsShownWithItsValuesOrRefusedWithoutThem) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "] S M Q");
  std::filesystem::create_directory("in");
  std::filesystem::rename("ZELVA001.PCX", "in/PIC.PCX");
  std::filesystem::rename("ZELVA001.FRA", "in/PIC.FRA");
  RunKeys("drop:in/PIC.PCX S M Q");
  EXPECT_EQ(ReadFile("ZELVA001.PCX"), ReadFile("in/PIC.PCX"));
  EXPECT_EQ(ReadFile("ZELVA001.FRA"), ReadFile("in/PIC.FRA"));
  // Without its values the picture is not opened: the error box, nothing saved.
  std::filesystem::remove("ZELVA001.PCX");
  std::filesystem::remove("in/PIC.FRA");
  RunKeys("drop:in/PIC.PCX Enter S M Q");
  EXPECT_FALSE(std::filesystem::exists("ZELVA001.PCX"));
}

TEST(ViewKeys, ADroppedParameterFileDrawsItsEntryOrOpensTheBrowserForSeveral) {
  testsupport::TempDirectory temp;
  {
    std::ofstream("ONE.PAR", std::ios::binary) << "A { type=mandel maxiter=30 }\r\n";
    std::ofstream("TWO.PAR", std::ios::binary)
        << "B { type=mandel maxiter=20 }\r\nC { type=mandel maxiter=25 }\r\n";
  }
  // One entry draws at once; of two, Down and Enter in the browser pick the second.
  RunKeys("drop:ONE.PAR S M drop:TWO.PAR Down Enter S M Q");
  EXPECT_EQ(ValuesOf("ZELVA001.FRA").maxIter, 30);
  EXPECT_EQ(ValuesOf("ZELVA002.FRA").maxIter, 25);
}

}  // namespace

namespace {

TEST(ViewKeys, JuliaKeyShowsAndAdoptsTheJuliaSetOfThePointerAsANewView) {
  testsupport::TempDirectory temp;
  // J then Esc puts the picture back as it was; J then Enter adopts the Julia set of the point
  // under the pointer; Backspace goes back to the Mandelbrot view, Shift+Backspace forward.
  RunKeys(kDraw + "S mouse:200,120 J wait:300 Esc S J Enter S Backspace S Shift+Backspace S M Q");
  EXPECT_EQ(ReadFile("ZELVA002.PCX"), ReadFile("ZELVA001.PCX"));
  const engine::FractalParams mandel = ValuesOf("ZELVA001.FRA");
  const engine::FractalParams julia = ValuesOf("ZELVA003.FRA");
  EXPECT_EQ(julia.fractalType, 5);
  EXPECT_EQ(julia.params[0], mandel.xMin + (mandel.xMax - mandel.xMin) * 200 / 320);
  EXPECT_EQ(julia.params[1], mandel.yMax - (mandel.yMax - mandel.yMin) * 120 / 200);
  EXPECT_EQ(julia.maxIter, mandel.maxIter);
  EXPECT_NE(ReadFile("ZELVA003.PCX"), ReadFile("ZELVA001.PCX"));
  EXPECT_EQ(ReadFile("ZELVA004.FRA"), ReadFile("ZELVA001.FRA"));
  EXPECT_EQ(ReadFile("ZELVA004.PCX"), ReadFile("ZELVA001.PCX"));
  EXPECT_EQ(ReadFile("ZELVA005.FRA"), ReadFile("ZELVA003.FRA"));
  EXPECT_EQ(ReadFile("ZELVA005.PCX"), ReadFile("ZELVA003.PCX"));
}

}  // namespace

namespace {

// At 15, 16 and 24 bits J draws the Julia set of the point in the mode's colours: once the
// pointer rests, the picture in the window is the one the adopted Julia set draws there, and
// Esc puts the Mandelbrot picture back as it was. The wait is long enough for the coarse and
// then the fine picture on a loaded machine (the wait counts from J, not from the coarse one).
TEST(ViewKeys, JuliaKeyShowsTheJuliaSetInTheColoursOfAHighColourMode) {
  struct Case {
    const char* colours;  // the menu's key for the depth
    int depth;
  };
  for (const Case& c : {Case{"3", 15}, Case{"6", 16}, Case{"1", 24}}) {
    SCOPED_TRACE(c.depth);
    testsupport::TempDirectory temp;
    RunKeys(std::string("c ") + c.colours +
            " f d Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter "
            "n n n n Enter snap:before mouse:200,120 J wait:1500 snap:julia Esc snap:back "
            "J Enter snap:adopted S M Q");
    const std::string before = ReadFile("before.png");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(ReadFile("back.png"), before);
    EXPECT_NE(ReadFile("julia.png"), before);
    EXPECT_EQ(ReadFile("julia.png"), ReadFile("adopted.png"));
    const engine::FractalParams julia = ValuesOf("ZELVA001.FRA");
    EXPECT_EQ(julia.fractalType, 5);
    EXPECT_EQ(julia.bitsPerPixel, c.depth);
  }
}

}  // namespace

namespace {

// A value file keeps only the 80-bit rounding of a Julia parameter with more digits: each road
// that saves one from the views or the menu says so in a box back in the menu, as for a deep
// view; a parameter of 80 bits saves without one.
TEST(ViewKeys, SavingADeepJuliaParameterAsAValueFileIsToldInABox) {
  const std::string deep =
      "J { type=julia maxiter=40 params=-0.74543000000000000000000123/0.11301000000000000000000456 "
      "}\r\n";
  const std::string plain = "J { type=julia maxiter=40 params=-0.74543/0.11301 }\r\n";
  struct Case {
    const char* road;
    const std::string* entry;
    const char* keys;
    const char* saved;
    bool told;
  };
  const Case cases[] = {
      {"the view's S", &deep, "drop:J.PAR S M snap:box Enter Q", "ZELVA001.FRA", true},
      {"the window view's S", &deep, "drop:J.PAR F11 S F11 M snap:box Enter Q", "ZELVA001.FRA",
       true},
      {"the menu's save", &deep, "drop:J.PAR M w s \"KEEP\" Enter snap:box Enter Q", "KEEP.FRA",
       true},
      {"an 80-bit parameter", &plain, "drop:J.PAR S M snap:box Q", "ZELVA001.FRA", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    testsupport::TempDirectory temp;
    std::ofstream("J.PAR", std::ios::binary) << *c.entry;
    RunKeys(c.keys);
    EXPECT_EQ(programrun::SnapHolds("box", "This is a Deep Julia Parameter !"), c.told);
    EXPECT_EQ(programrun::SnapHolds("box", "The .FRA keeps only its 80-bit parameter"), c.told);
    const engine::FractalParams saved = ValuesOf(c.saved);
    EXPECT_EQ(saved.fractalType, 5);
    EXPECT_EQ(saved.params[0], -0.74543L);
  }
}

}  // namespace
