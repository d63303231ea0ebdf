// Exploring the picture in the view with the mouse and the view's own keys, walked with key
// scripts through the built program: the corners of the saved values, and the pictures.
#include "shell/view/PictureExplorer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TempDirectory.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/MpfrReal.h"
#include "files/PngPicture.h"
#include "graphics/ZoomBox.h"
#include "shell/ProgramRunner.h"
#include "shell/view/PictureWindow.h"
#include "shell/view/ViewHistory.h"
#include "shell/view/ViewZoom.h"

namespace {

using programrun::ReadFile;
using programrun::RunKeys;
using programrun::SnapHolds;
using programrun::ValuesOf;

// The default MANDEL at 320 x 200 drawn from the menu, leaving the program in the view.
const std::string kDraw =
    "F D Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter ";

struct Corners {
  long double xMin, xMax, yMin, yMax;
};

void ExpectCorners(const std::string& fileName, const Corners& want) {
  SCOPED_TRACE(fileName);
  const engine::FractalParams values = ValuesOf(fileName);
  EXPECT_EQ(values.xMin, want.xMin);
  EXPECT_EQ(values.xMax, want.xMax);
  EXPECT_EQ(values.yMin, want.yMin);
  EXPECT_EQ(values.yMax, want.yMax);
}

constexpr Corners kStart{-2.0L, 1.0L, -1.5L, 1.5L};

TEST(PictureExplorer, WheelZoomsAboutThePointerAndBackspaceGoesBackExactly) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "S mouse:160,100 wheel:up S Backspace S wheel:down S M Q");
  ExpectCorners("ZELVA002.FRA", {-1.25L, 0.25L, -0.75L, 0.75L});
  ExpectCorners("ZELVA003.FRA", kStart);
  ExpectCorners("ZELVA004.FRA", {-3.5L, 2.5L, -3.0L, 3.0L});
  // Each new view is drawn at once; the view it went back to is drawn as it was.
  EXPECT_NE(ReadFile("ZELVA002.PCX"), ReadFile("ZELVA001.PCX"));
  EXPECT_EQ(ReadFile("ZELVA003.PCX"), ReadFile("ZELVA001.PCX"));
  EXPECT_NE(ReadFile("ZELVA004.PCX"), ReadFile("ZELVA001.PCX"));
}

TEST(PictureExplorer, TheWheelKeepsThePointUnderAnOffCentrePointer) {
  testsupport::TempDirectory temp;
  // Pixel (80, 50) shows (-1.25, 0.75); zooming in keeps it there.
  RunKeys(kDraw + "mouse:80,50 wheel:up S M Q");
  ExpectCorners("ZELVA001.FRA", {-1.625L, -0.125L, -0.375L, 1.125L});
}

TEST(PictureExplorer, ALeftDragZoomsIntoItsBoxAndAClickDoesNothing) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "mouse:40,25 press:left mouse:200,125 release S " +
          "Backspace mouse:40,25 press:left release S " +
          "mouse:100,100 press:left mouse:103,97 release S M Q");
  // The corners ZoomToBox gives for the box, within a few units of the last place of the
  // decimal values.
  engine::InitFractalParams();
  engine::SetCorners(kStart.xMin, kStart.yMin, kStart.xMax, kStart.yMax);
  shell::ZoomToBox(graphics::ScreenBox{40, 25, 200, 125}, 320, 200);
  const engine::FractalParams boxed = engine::fractalParams;
  engine::DoneFractalParams();
  ExpectCorners("ZELVA001.FRA", {boxed.xMin, boxed.xMax, boxed.yMin, boxed.yMax});
  EXPECT_NEAR(static_cast<double>(boxed.xMin), -1.625, 1e-17);
  EXPECT_NEAR(static_cast<double>(boxed.xMax), -0.125, 1e-17);
  EXPECT_NEAR(static_cast<double>(boxed.yMin), -0.375, 1e-17);
  EXPECT_NEAR(static_cast<double>(boxed.yMax), 1.125, 1e-17);
  // A press and release without moving, or a move of less than 4 pixels, zooms nowhere.
  ExpectCorners("ZELVA002.FRA", kStart);
  ExpectCorners("ZELVA003.FRA", kStart);
  EXPECT_EQ(ReadFile("ZELVA003.PCX"), ReadFile("ZELVA002.PCX"));
}

TEST(PictureExplorer, ARightDragMovesThePlaneWithThePointer) {
  testsupport::TempDirectory temp;
  // 32 pixels right and 20 up: the window moves 0.3 left and 0.3 down.
  RunKeys(kDraw + "mouse:100,100 press:right mouse:120,90 mouse:132,80 release S M Q");
  const engine::FractalParams values = ValuesOf("ZELVA001.FRA");
  EXPECT_NEAR(static_cast<double>(values.xMin), -2.3, 1e-15);
  EXPECT_NEAR(static_cast<double>(values.xMax), 0.7, 1e-15);
  EXPECT_NEAR(static_cast<double>(values.yMin), -1.8, 1e-15);
  EXPECT_NEAR(static_cast<double>(values.yMax), 1.2, 1e-15);
}

TEST(PictureExplorer, AKeyDuringADragEndsItAndPutsThePictureBack) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "snap:before mouse:100,100 press:right mouse:150,120 snap:moved Esc " +
          "snap:restored release mouse:40,25 press:left mouse:200,125 snap:boxed x " +
          "snap:unboxed release S M Q");
  EXPECT_NE(ReadFile("moved.png"), ReadFile("before.png"));
  EXPECT_EQ(ReadFile("restored.png"), ReadFile("before.png"));
  EXPECT_NE(ReadFile("boxed.png"), ReadFile("before.png"));
  EXPECT_EQ(ReadFile("unboxed.png"), ReadFile("before.png"));
  // Esc ended only the drag: the view went on, and S saved the picture as it was.
  ExpectCorners("ZELVA001.FRA", kStart);
}

TEST(PictureExplorer, PageKeysZoomAboutTheCentre) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "PgUp S PgDn PgDn S M Q");
  ExpectCorners("ZELVA001.FRA", {-1.25L, 0.25L, -0.75L, 0.75L});
  ExpectCorners("ZELVA002.FRA", {-3.5L, 2.5L, -3.0L, 3.0L});
}

TEST(PictureExplorer, AnInterruptedRedrawIsFinishedByDrawToEnd) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "mouse:160,100 wheel:up S M Q");
  std::filesystem::rename("ZELVA001.PCX", "WHOLE.PCX");
  std::filesystem::remove("ZELVA001.FRA");
  RunKeys(kDraw + "mouse:160,100 wheel:up Esc! S M F E S M Q");
  const engine::FractalParams stopped = ValuesOf("ZELVA001.FRA");
  EXPECT_EQ(stopped.interrupted, 1);
  EXPECT_NE(ReadFile("ZELVA001.PCX"), ReadFile("WHOLE.PCX"));
  EXPECT_EQ(ReadFile("ZELVA002.PCX"), ReadFile("WHOLE.PCX"));
  ExpectCorners("ZELVA002.FRA", {-1.25L, 0.25L, -0.75L, 0.75L});
  EXPECT_EQ(ValuesOf("ZELVA002.FRA").interrupted, 0);
}

TEST(PictureExplorer, PZAndLastFractalWorkOnTheNewPicture) {
  testsupport::TempDirectory temp;
  // The zoom box's start box (5, 5, 314, 194) on the zoomed window.
  RunKeys(kDraw + "P PgUp P snap:zoomed M F L snap:again Z Enter snap:menu Q");
  EXPECT_EQ(ReadFile("again.png"), ReadFile("zoomed.png"));
  // P saves the new picture, not the one the view began with.
  EXPECT_FALSE(ReadFile("ZELVA002.PNG").empty());
  EXPECT_NE(ReadFile("ZELVA002.PNG"), ReadFile("ZELVA001.PNG"));
  EXPECT_TRUE(SnapHolds("menu", "xmin : -1.226562500000000000"));
}

TEST(PictureExplorer, TheHelpCardIsLaidOverThePictureAndNeverSavedWithIt) {
  testsupport::TempDirectory temp;
  // The first S only takes the card away; the second saves.
  RunKeys(kDraw + "snap:before F1 snap:help S snap:after F1 mouse:10,10 press:left release " +
          "snap:clicked S M Q");
  EXPECT_NE(ReadFile("help.png"), ReadFile("before.png"));
  EXPECT_EQ(ReadFile("after.png"), ReadFile("before.png"));
  EXPECT_EQ(ReadFile("clicked.png"), ReadFile("before.png"));
  EXPECT_TRUE(std::filesystem::exists("ZELVA001.PCX"));
  EXPECT_FALSE(std::filesystem::exists("ZELVA002.PCX"));
  ExpectCorners("ZELVA001.FRA", kStart);
}

TEST(PictureExplorer, ASpherePictureIsNotExplored) {
  testsupport::TempDirectory temp;
  // S answers the style question; the two rotations, inversion, name and "draw now" follow.
  RunKeys(
      "F D Enter Enter Enter Enter Enter Enter Enter Enter S Enter Enter Enter Enter Enter "
      "mouse:160,100 wheel:up PgUp S M Q");
  const engine::FractalParams values = ValuesOf("ZELVA001.FRA");
  EXPECT_EQ(values.drawStyle, 2);
  EXPECT_EQ(values.xMin, kStart.xMin);
  EXPECT_EQ(values.xMax, kStart.xMax);
}

std::string Repeated(const std::string& token, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += token + " ";
  return keys;
}

// The plane point under pixel (80, 50) of a 320 x 200 picture of the deep view a PNG carries:
// a quarter of the view left of its centre and a quarter above it.
struct DeepPoint {
  std::string text;
  engine::MpfrReal x{600}, y{600};
};

void PointerPoint(const std::string& name, DeepPoint& point) {
  files::PngPictureInfo info;
  ASSERT_EQ(files::ReadPngPicture(name, info), files::PngReadStatus::Ok) << name;
  point.text = info.values.deepCentre;
  const std::size_t first = point.text.find('/');
  const std::size_t second = point.text.find('/', first + 1);
  ASSERT_NE(second, std::string::npos) << name << " holds no deep view";
  ASSERT_EQ(mpfr_set_str(point.x, point.text.substr(0, first).c_str(), 10, MPFR_RNDN), 0);
  ASSERT_EQ(mpfr_set_str(point.y, point.text.substr(first + 1, second - first - 1).c_str(), 10,
                         MPFR_RNDN),
            0);
  // The default window is 3 x 3, so the view keeps its width factor 4/3 and its half width
  // equals its half height 1 / MAG.
  const std::string rest = point.text.substr(second + 1);
  const std::size_t third = rest.find('/');
  ASSERT_NE(third, std::string::npos) << point.text;
  EXPECT_EQ(std::strtold(rest.c_str() + third + 1, nullptr), 4.0L / 3.0L);
  const long double magnification = std::strtold(rest.substr(0, third).c_str(), nullptr);
  engine::MpfrReal quarter(600);
  mpfr_set_ld(quarter, 1.0L / magnification, MPFR_RNDN);
  mpfr_div_2ui(quarter, quarter, 1, MPFR_RNDN);
  mpfr_sub(point.x, point.x, quarter, MPFR_RNDN);
  mpfr_add(point.y, point.y, quarter, MPFR_RNDN);
}

double Gap(const engine::MpfrReal& a, const engine::MpfrReal& b) {
  engine::MpfrReal d(600);
  mpfr_sub(d, a, b, MPFR_RNDN);
  return std::abs(mpfr_get_d(d, MPFR_RNDN));
}

TEST(PictureExplorer, TheWheelZoomsPastThe80BitCornersTo1e50AndBackspaceComesBack) {
  testsupport::TempDirectory temp;
  // 167 notches and one more at pixel (80, 50), down to 8e-51 high, then all the way back.
  RunKeys(kDraw + "S mouse:80,50 " + Repeated("wheel:up", 167) + "P wheel:up P " +
          Repeated("Backspace", 168) + "S M Q");
  DeepPoint before, after;
  PointerPoint("ZELVA002.PNG", before);
  PointerPoint("ZELVA003.PNG", after);
  const std::size_t slash = after.text.find('/', after.text.find('/') + 1);
  const long double magnification = std::strtold(after.text.c_str() + slash + 1, nullptr);
  EXPECT_NEAR(static_cast<double>(magnification / std::ldexp(2.0L / 3.0L, 168)), 1.0, 1e-15);
  // The last notch keeps the point under the pointer to far below a pixel of the view (4e-53):
  // the centre was placed in MPFR. An 80-bit centre would be off by 1e-19.
  EXPECT_LT(Gap(before.x, after.x), 1e-57) << before.text << "\n" << after.text;
  EXPECT_LT(Gap(before.y, after.y), 1e-57) << before.text << "\n" << after.text;
  // That point is the one the default view showed there, (-1.25, 0.75), as far as the 80-bit
  // zooms before the view turned deep kept it.
  engine::MpfrReal shown(600);
  mpfr_set_d(shown, -1.25, MPFR_RNDN);
  EXPECT_LT(Gap(after.x, shown), 1e-16);
  mpfr_set_d(shown, 0.75, MPFR_RNDN);
  EXPECT_LT(Gap(after.y, shown), 1e-16);
  // Backspace went back through every view to the default corners, drawn as before.
  ExpectCorners("ZELVA004.FRA", kStart);
  EXPECT_EQ(ReadFile("ZELVA004.PCX"), ReadFile("ZELVA001.PCX"));
}

// The magnification of the deep view a PNG carries; 0 when it has none.
long double DeepMagnification(const std::string& name) {
  files::PngPictureInfo info;
  EXPECT_EQ(files::ReadPngPicture(name, info), files::PngReadStatus::Ok) << name;
  const std::string& text = info.values.deepCentre;
  const std::size_t second = text.find('/', text.find('/') + 1);
  return second == std::string::npos ? 0.0L : std::strtold(text.c_str() + second + 1, nullptr);
}

TEST(PictureExplorer, TheZKeysBoxOnADeepViewKeepsItDeep) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "mouse:80,50 " + Repeated("wheel:up", 70) + "P Z PgUp PgUp Enter " + kDraw +
          "P M Q");
  const long double before = DeepMagnification("ZELVA001.PNG");
  EXPECT_NEAR(static_cast<double>(before / std::ldexp(2.0L / 3.0L, 70)), 1.0, 1e-15);
  EXPECT_GT(DeepMagnification("ZELVA002.PNG"), before);
}

TEST(ViewHistory, KeepsTheNewestThousandViewsNewestFirst) {
  shell::ViewHistory history;
  for (int i = 0; i < 1005; ++i)
    history.Push(
        {static_cast<long double>(i), 0.0L, 1.0L, 1.0L, static_cast<std::uint16_t>(i), false, {}});
  EXPECT_EQ(history.Size(), shell::ViewHistory::kCapacity);
  shell::PlaneView view;
  ASSERT_TRUE(history.Pop(view));
  EXPECT_EQ(view.maxIter, 1004);
  while (history.Size() > 1) history.Pop(view);
  ASSERT_TRUE(history.Pop(view));
  EXPECT_EQ(view.xMin, 5.0L);
  EXPECT_FALSE(history.Pop(view));
}

TEST(ViewZoom, ZoomsKeepTheirPointAndDragsMoveAgainstThePointer) {
  const shell::PlaneView start{-2.0L, -1.5L, 1.0L, 1.5L, 77, false, {}};
  // Out about the top-left pixel keeps (xMin, yMax) where it is.
  const shell::PlaneView out = shell::ZoomedAboutPixel(start, 0, 0, 320, 200, 2.0L);
  EXPECT_EQ(out.xMin, -2.0L);
  EXPECT_EQ(out.yMax, 1.5L);
  EXPECT_EQ(out.xMax, 4.0L);
  EXPECT_EQ(out.yMin, -4.5L);
  EXPECT_EQ(out.maxIter, 77);
  // An empty picture has no pixels to zoom about.
  EXPECT_EQ(shell::ZoomedAboutPixel(start, 5, 5, 0, 200, 2.0L), start);
  const shell::PlaneView dragged = shell::Dragged(start, -160, 100, 320, 200);
  EXPECT_EQ(dragged.xMin, -0.5L);
  EXPECT_EQ(dragged.xMax, 2.5L);
  EXPECT_EQ(dragged.yMin, 0.0L);
  EXPECT_EQ(dragged.yMax, 3.0L);
}

}  // namespace

namespace {

TEST(ViewZoom, SettledTurnsDeepOnlyPastThe80BitCornersAndBackWhenZoomedOut) {
  // A view 1e-10 across keeps its corners, whatever the formula; one 1e-17 across turns deep
  // when the formula draws deep, centred on its corners' midpoint.
  const shell::PlaneView shallow{-0.75L, 0.1L, -0.75L + 1e-10L, 0.1L + 1e-10L, 50, false, {}};
  EXPECT_EQ(shell::Settled(shallow, 320, 200, true), shallow);
  const shell::PlaneView tiny{-0.75L, 0.1L, -0.75L + 1e-17L, 0.1L + 1e-17L, 50, false, {}};
  EXPECT_EQ(shell::Settled(tiny, 320, 200, false), tiny);
  const shell::PlaneView deep = shell::Settled(tiny, 320, 200, true);
  ASSERT_TRUE(deep.deep);
  EXPECT_EQ(deep.place.magnification, 2.0L / (tiny.yMax - tiny.yMin));
  EXPECT_EQ(deep.maxIter, 50);
  // Zoomed out by 2^40 it is shallow again, with the corners its place gives.
  const shell::PlaneView out =
      shell::Settled(shell::ZoomedAboutCentre(deep, 0x1p40L), 320, 200, true);
  EXPECT_FALSE(out.deep);
  EXPECT_NEAR(static_cast<double>((out.xMax - out.xMin) / (deep.xMax - deep.xMin)), 0x1p40, 1e3);
  EXPECT_NEAR(static_cast<double>(out.xMin + out.xMax) / 2, -0.75, 1e-15);
}

// Width and height of the window a value file holds.
std::pair<long double, long double> WindowSize(const std::string& fileName) {
  const engine::FractalParams values = ValuesOf(fileName);
  return {values.xMax - values.xMin, values.yMax - values.yMin};
}

TEST(PictureExplorer, ZoomsThatWouldLeaveNoWindowAreRefusedAndZoomingOutLeavesOne) {
  testsupport::TempDirectory temp;
  // LAMBDA draws from its 80-bit corners at any depth: 80 notches would shrink its window to
  // nothing. Its two parameters take two more Enter presses in the dialog.
  RunKeys("F C Down Down Down Down Down Enter " + kDraw + "Enter Enter mouse:133,93 " +
          Repeated("wheel:up", 80) + "S " + Repeated("wheel:down", 80) + "S M Q");
  const auto [deepestWidth, deepestHeight] = WindowSize("ZELVA001.FRA");
  EXPECT_GT(deepestWidth, 0.0L);
  EXPECT_GT(deepestHeight, 0.0L);
  EXPECT_GT(WindowSize("ZELVA002.FRA").first, 1.0L);

  // A value file whose window has no width and no height, loaded with its picture: the page
  // key and the wheel zoom out of it.
  engine::InitFractalParams();
  ASSERT_EQ(engine::LoadValues("ZELVA002.FRA"), 0);
  engine::SetCorners(-0.75L, 0.1L, -0.75L, 0.1L);
  ASSERT_EQ(engine::SaveValues("FLAT.FRA"), 0);
  engine::DoneFractalParams();
  std::filesystem::copy_file("ZELVA002.PCX", "FLAT.PCX");
  // The file dialog lists ".", "..", FLAT.PCX, ZELVA001.PCX, ZELVA002.PCX.
  RunKeys("W P Right Right Enter PgDn S mouse:160,100 wheel:down S M Q");
  const auto [pagedWidth, pagedHeight] = WindowSize("ZELVA003.FRA");
  EXPECT_GT(pagedWidth, 0.0L);
  EXPECT_GT(pagedHeight, 0.0L);
  EXPECT_GT(WindowSize("ZELVA004.FRA").first, pagedWidth);
  EXPECT_GT(WindowSize("ZELVA004.FRA").second, pagedHeight);
}

TEST(PictureExplorer, DrawFractalWithEveryDefaultKeepsADeepView) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "mouse:133,93 " + Repeated("wheel:up", 70) + "P M " + kDraw + "P M Q");
  files::PngPictureInfo zoomed, redrawn;
  ASSERT_EQ(files::ReadPngPicture("ZELVA001.PNG", zoomed), files::PngReadStatus::Ok);
  ASSERT_EQ(files::ReadPngPicture("ZELVA002.PNG", redrawn), files::PngReadStatus::Ok);
  EXPECT_FALSE(zoomed.values.deepCentre.empty());
  EXPECT_EQ(redrawn.values.deepCentre, zoomed.values.deepCentre);
}

}  // namespace

namespace {

// A zoom held for a while (a button at the pointer, or Ctrl+PgUp / Ctrl+PgDn about the
// centre), its values after the release, and the point of the plane that stayed put.
struct HeldZoom {
  const char* keys;
  bool inward;
  int fixedX, fixedY;  // the pixel whose plane point the zoom keeps
};

}  // namespace

TEST(PictureExplorer, AHeldZoomKeepsItsPointAndSettlesOnTheDrawingOfTheViewReached) {
  const HeldZoom cases[] = {
      {"mouse:100,60 press:left wait:1000 release", true, 100, 60},
      {"mouse:100,60 press:right wait:1000 release", false, 100, 60},
      {"mouse:30,30 press:Ctrl+PgUp wait:1000 release", true, 160, 100},
      {"press:Ctrl+PgDn wait:1000 release", false, 160, 100},
  };
  for (const HeldZoom& hold : cases) {
    SCOPED_TRACE(hold.keys);
    testsupport::TempDirectory temp;
    // Back and forward again draws the view reached as any view is drawn.
    RunKeys(kDraw + hold.keys + " S Backspace Shift+Backspace S M Q");
    const engine::FractalParams held = ValuesOf("ZELVA001.FRA");
    const long double zoom = (kStart.xMax - kStart.xMin) / (held.xMax - held.xMin);
    if (hold.inward) {
      EXPECT_GT(zoom, 1.3L);
      EXPECT_LT(zoom, 8.0L);
    } else {
      EXPECT_LT(zoom, 1.0L / 1.3L);
      EXPECT_GT(zoom, 1.0L / 8.0L);
    }
    const long double pixel = (kStart.xMax - kStart.xMin) / 320;
    const auto pointX = [&](long double xMin, long double xMax) {
      return xMin + (xMax - xMin) * hold.fixedX / 320;
    };
    const auto pointY = [&](long double yMin, long double yMax) {
      return yMax - (yMax - yMin) * hold.fixedY / 200;
    };
    EXPECT_NEAR(static_cast<double>(pointX(held.xMin, held.xMax)),
                static_cast<double>(pointX(kStart.xMin, kStart.xMax)), static_cast<double>(pixel));
    EXPECT_NEAR(static_cast<double>(pointY(held.yMin, held.yMax)),
                static_cast<double>(pointY(kStart.yMin, kStart.yMax)), static_cast<double>(pixel));
    ExpectCorners("ZELVA002.FRA", {held.xMin, held.xMax, held.yMin, held.yMax});
    EXPECT_EQ(ReadFile("ZELVA001.PCX"), ReadFile("ZELVA002.PCX"));
  }
}

// The colours of a snapshot's picture, each as 0xRRGGBB.
std::set<unsigned> ColoursOf(const std::string& name) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::set<unsigned> colours;
  if (png_image_begin_read_from_file(&image, name.c_str()) == 0) {
    ADD_FAILURE() << name << ": " << image.message;
    return colours;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << name << ": " << image.message;
    return colours;
  }
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    colours.insert((unsigned{rgb[i]} << 16) | (unsigned{rgb[i + 1]} << 8) | rgb[i + 2]);
  return colours;
}

TEST(PictureExplorer, AHeldZoomShowsThePictureMovingInItsOwnColours) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "mouse:133,100 snap:before press:left wait:800 snap:moving release M Q");
  const std::set<unsigned> before = ColoursOf("before.png");
  const std::set<unsigned> moving = ColoursOf("moving.png");
  EXPECT_NE(ReadFile("moving.png"), ReadFile("before.png"));
  // The frames go back to the screen's colour indices: no colour the drawing has not.
  EXPECT_GT(moving.size(), 8u);
  for (const unsigned colour : moving) EXPECT_TRUE(before.count(colour) == 1) << std::hex << colour;
}

TEST(PictureExplorer, PlusAndMinusDuringAHoldChangeItsRateAndLeaveTheColoursAlone) {
  testsupport::TempDirectory temp;
  // Faster three times (2x a second becomes 3.4 doublings a second), then back for the next.
  RunKeys(kDraw + "press:Ctrl+PgUp + + + wait:1000 release S press:Ctrl+PgUp - - - wait:1000 " +
          "release S M Q");
  const engine::FractalParams fast = ValuesOf("ZELVA001.FRA");
  const engine::FractalParams slow = ValuesOf("ZELVA002.FRA");
  const long double fastZoom = (kStart.xMax - kStart.xMin) / (fast.xMax - fast.xMin);
  const long double slowZoom = (fast.xMax - fast.xMin) / (slow.xMax - slow.xMin);
  EXPECT_GT(fastZoom, 6.0L);
  EXPECT_LT(slowZoom, 3.0L);
  EXPECT_GT(slowZoom, 1.3L);
}

TEST(PictureExplorer, ADragThatCameBackNearItsPressStaysADrag) {
  testsupport::TempDirectory temp;
  // Out 30 pixels and back to 1 pixel from the press, held there past the hold's delay: the
  // plane moves by that pixel and nothing zooms.
  RunKeys(kDraw + "mouse:100,100 press:right mouse:130,100 wait:100 mouse:101,100 wait:600 " +
          "release S M Q");
  const engine::FractalParams values = ValuesOf("ZELVA001.FRA");
  EXPECT_EQ(values.xMax - values.xMin, kStart.xMax - kStart.xMin);
  EXPECT_NEAR(static_cast<double>(values.xMin), -2.0 - 3.0 / 320, 1e-15);
}
