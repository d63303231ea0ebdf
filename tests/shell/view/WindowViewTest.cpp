// The window view (F11), walked with key scripts through the built program at a window size set
// by resize:, its frames compared with the PNG drawings of their values.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDirectory.h"
#include "engine/core/FractalParams.h"
#include "files/PngPicture.h"
#include "shell/ProgramRunner.h"

namespace {

using programrun::RunKeys;
using programrun::RunZelvarin;
using programrun::ValuesOf;

// The default MANDEL at 320 x 200 drawn from the menu, leaving the program in the view.
const std::string kDraw =
    "F D Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter ";

struct Pixels {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<unsigned char> rgb;
};

Pixels ReadPixels(const std::string& name) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Pixels pixels;
  if (png_image_begin_read_from_file(&image, name.c_str()) == 0) {
    ADD_FAILURE() << name << ": " << image.message;
    return pixels;
  }
  image.format = PNG_FORMAT_RGB;
  pixels.width = image.width;
  pixels.height = image.height;
  pixels.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << name << ": " << image.message;
    pixels.rgb.clear();
  }
  return pixels;
}

engine::FractalParams PngValues(const std::string& name) {
  files::PngPictureInfo info;
  EXPECT_EQ(files::ReadPngPicture(name, info), files::PngReadStatus::Ok) << name;
  engine::FractalParams params;
  engine::DecodePersistentBlock(info.values.block, params);
  return params;
}

TEST(WindowView, AFrameIsThePngOfItsValuesWithSquarePixelsCoveringTheOldView) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "S resize:1280,720 F11 shot:FRAME P F11 S M Q");
  const engine::FractalParams old = ValuesOf("ZELVA001.FRA");
  const engine::FractalParams saved = PngValues("ZELVA002.PNG");
  const Pixels png = ReadPixels("ZELVA002.PNG");
  EXPECT_EQ(png.width, 1280u);
  EXPECT_EQ(png.height, 720u);
  EXPECT_NEAR(static_cast<double>((saved.xMax - saved.xMin) / (saved.yMax - saved.yMin)),
              1280.0 / 720.0, 1e-12);
  EXPECT_LE(saved.xMin, old.xMin);
  EXPECT_GE(saved.xMax, old.xMax);
  EXPECT_LE(saved.yMin, old.yMin);
  EXPECT_GE(saved.yMax, old.yMax);
  // What the window showed is the PNG, and the PNG redrawn from its values is itself.
  const Pixels frame = ReadPixels("FRAME.png");
  EXPECT_EQ(frame.width, 1280u);
  EXPECT_TRUE(frame.rgb == png.rgb);
  std::filesystem::copy_file("ZELVA002.PNG", "REDRAW.PNG");
  ASSERT_EQ(RunZelvarin("none", std::nullopt, "REDRAW.PNG /SIZE=1280x720").exitCode, 0);
  EXPECT_TRUE(ReadPixels("REDRAW.PNG").rgb == png.rgb);
  // Back in the picture view the window's corners are the current values.
  const engine::FractalParams after = ValuesOf("ZELVA003.FRA");
  EXPECT_EQ(after.xMin, saved.xMin);
  EXPECT_EQ(after.yMax, saved.yMax);
}

TEST(WindowView, TheViewsMovesGiveNewViewsAtTheWindowsShape) {
  testsupport::TempDirectory temp;
  // PgUp halves the window; "]" doubles Max Iteration; a wheel notch at the left edge's middle
  // keeps that point; Backspace goes back over the notch; a resize keeps square pixels.
  RunKeys(kDraw + "resize:800,400 F11 S PgUp S ] S mouse:0,200 wheel:up S Backspace S " +
          "resize:400,400 S F11 M Q");
  const engine::FractalParams start = ValuesOf("ZELVA001.FRA");
  const engine::FractalParams zoomed = ValuesOf("ZELVA002.FRA");
  EXPECT_NEAR(static_cast<double>(zoomed.xMax - zoomed.xMin),
              static_cast<double>(start.xMax - start.xMin) / 2, 1e-15);
  EXPECT_EQ(ValuesOf("ZELVA003.FRA").maxIter, 2 * start.maxIter);
  const engine::FractalParams notched = ValuesOf("ZELVA004.FRA");
  EXPECT_EQ(notched.xMin, zoomed.xMin);
  EXPECT_NEAR(static_cast<double>(notched.xMax - notched.xMin),
              static_cast<double>(zoomed.xMax - zoomed.xMin) / 2, 1e-15);
  EXPECT_EQ(ValuesOf("ZELVA005.FRA").xMax, zoomed.xMax);
  const engine::FractalParams square = ValuesOf("ZELVA006.FRA");
  EXPECT_NEAR(static_cast<double>((square.xMax - square.xMin) / (square.yMax - square.yMin)), 1.0,
              1e-12);
}

TEST(WindowView, AHeldButtonZoomsTowardThePointerAndSettlesOnTheDrawingOfItsValues) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "resize:640,360 F11 S mouse:100,100 press:left wait:1500 release shot:HOLD P " +
          "S F11 M Q");
  const engine::FractalParams start = ValuesOf("ZELVA001.FRA");
  const engine::FractalParams held = PngValues("ZELVA002.PNG");
  // About 2x a second for a second and more after the hold's start.
  const long double zoom = (start.xMax - start.xMin) / (held.xMax - held.xMin);
  EXPECT_GT(zoom, 1.5L);
  EXPECT_LT(zoom, 8.0L);
  // The plane point under the pointer stays there, within a pixel of the start view.
  const auto pointX = [](const engine::FractalParams& p) {
    return p.xMin + (p.xMax - p.xMin) * 100 / 640;
  };
  const auto pointY = [](const engine::FractalParams& p) {
    return p.yMax - (p.yMax - p.yMin) * 100 / 360;
  };
  const long double pixel = (start.xMax - start.xMin) / 640;
  EXPECT_NEAR(static_cast<double>(pointX(held)), static_cast<double>(pointX(start)),
              static_cast<double>(pixel));
  EXPECT_NEAR(static_cast<double>(pointY(held)), static_cast<double>(pointY(start)),
              static_cast<double>(pixel));
  EXPECT_EQ(ValuesOf("ZELVA003.FRA").xMin, held.xMin);
  EXPECT_TRUE(ReadPixels("HOLD.png").rgb == ReadPixels("ZELVA002.PNG").rgb);
}

TEST(WindowView, CtrlPageKeysHeldZoomAboutTheCentreAndSettleOnTheDrawingOfTheirValues) {
  struct Case {
    const char* key;
    bool inward;
  };
  for (const Case& hold : {Case{"Ctrl+PgUp", true}, Case{"Ctrl+PgDn", false}}) {
    SCOPED_TRACE(hold.key);
    testsupport::TempDirectory temp;
    RunKeys(kDraw + "resize:640,360 F11 S mouse:100,100 press:" + hold.key +
            " wait:1000 release shot:HOLD P F11 M Q");
    const engine::FractalParams start = ValuesOf("ZELVA001.FRA");
    const engine::FractalParams held = PngValues("ZELVA002.PNG");
    const long double zoom = (start.xMax - start.xMin) / (held.xMax - held.xMin);
    EXPECT_GT(hold.inward ? zoom : 1.0L / zoom, 1.3L);
    EXPECT_LT(hold.inward ? zoom : 1.0L / zoom, 8.0L);
    const long double pixel = (start.xMax - start.xMin) / 640;
    EXPECT_NEAR(static_cast<double>((held.xMin + held.xMax) / 2),
                static_cast<double>((start.xMin + start.xMax) / 2), static_cast<double>(pixel));
    EXPECT_NEAR(static_cast<double>((held.yMin + held.yMax) / 2),
                static_cast<double>((start.yMin + start.yMax) / 2), static_cast<double>(pixel));
    EXPECT_TRUE(ReadPixels("HOLD.png").rgb == ReadPixels("ZELVA002.PNG").rgb);
  }
}

TEST(WindowView, ADragThatCameBackNearItsPressStaysADrag) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "resize:640,360 F11 S mouse:100,100 press:right mouse:130,100 wait:100 " +
          "mouse:101,100 wait:600 release S F11 M Q");
  const engine::FractalParams start = ValuesOf("ZELVA001.FRA");
  const engine::FractalParams moved = ValuesOf("ZELVA002.FRA");
  EXPECT_NEAR(static_cast<double>(moved.xMax - moved.xMin),
              static_cast<double>(start.xMax - start.xMin), 1e-15);
  EXPECT_LT(moved.xMin, start.xMin);
}

TEST(WindowView, TheJuliaKeyAdoptsTheJuliaSetOfThePointUnderThePointer) {
  testsupport::TempDirectory temp;
  // J follows the pointer; the resting frame is the whole drawing of the adopted values.
  RunKeys(kDraw + "resize:640,360 F11 S mouse:200,120 J mouse:210,110 wait:400 shot:JULIA " +
          "Enter S shot:ADOPTED J S F11 M Q");
  const engine::FractalParams mandel = ValuesOf("ZELVA001.FRA");
  const engine::FractalParams julia = ValuesOf("ZELVA002.FRA");
  EXPECT_EQ(julia.fractalType, 5);
  const long double x = mandel.xMin + (mandel.xMax - mandel.xMin) * 210 / 640;
  const long double y = mandel.yMax - (mandel.yMax - mandel.yMin) * 110 / 360;
  EXPECT_EQ(julia.params[0], x);
  EXPECT_EQ(julia.params[1], y);
  EXPECT_EQ(julia.maxIter, mandel.maxIter);
  EXPECT_NEAR(static_cast<double>((julia.xMax - julia.xMin) / (julia.yMax - julia.yMin)),
              640.0 / 360.0, 1e-12);
  EXPECT_TRUE(ReadPixels("JULIA.png").rgb == ReadPixels("ADOPTED.png").rgb);
  // J on a JULIA picture has no Julia set to show: the bell, and the values stay.
  EXPECT_EQ(ValuesOf("ZELVA003.FRA").params[0], x);
}

}  // namespace

namespace {

TEST(WindowView, AnAdoptedJuliaSetIsANewViewThatBackspaceLeavesWithItsType) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "resize:640,360 F11 PgUp S mouse:200,120 J Enter S Backspace S " +
          "Shift+Backspace S Backspace Backspace S F11 M Q");
  const engine::FractalParams zoomed = ValuesOf("ZELVA001.FRA");
  const engine::FractalParams julia = ValuesOf("ZELVA002.FRA");
  const engine::FractalParams back = ValuesOf("ZELVA003.FRA");
  const engine::FractalParams forward = ValuesOf("ZELVA004.FRA");
  const engine::FractalParams start = ValuesOf("ZELVA005.FRA");
  ASSERT_EQ(julia.fractalType, 5);
  // Back: the Mandelbrot view the Julia set came from, type, parameters and corners.
  EXPECT_EQ(back.fractalType, 1);
  EXPECT_EQ(back.params, zoomed.params);
  EXPECT_EQ(back.xMin, zoomed.xMin);
  EXPECT_EQ(back.yMax, zoomed.yMax);
  EXPECT_EQ(back.maxIter, zoomed.maxIter);
  // Forward: the Julia set again.
  EXPECT_EQ(forward.fractalType, 5);
  EXPECT_EQ(forward.params, julia.params);
  EXPECT_EQ(forward.xMin, julia.xMin);
  EXPECT_EQ(forward.yMax, julia.yMax);
  // Two steps back: the view before PgUp, still a Mandelbrot view.
  EXPECT_EQ(start.fractalType, 1);
  EXPECT_NEAR(static_cast<double>(start.xMax - start.xMin),
              2.0 * static_cast<double>(zoomed.xMax - zoomed.xMin), 1e-15);
}

TEST(WindowView, ColourKeysRecolourTheFrameAndPSavesItAsShown) {
  testsupport::TempDirectory temp;
  // I inverts colours 1 to 255 (moving them on by one place, as the picture view's tables
  // reach the palette), Home gives the drawing's colours back, Del greys them; P after I saves
  // the frame as it is shown.
  RunKeys(kDraw + "resize:320,200 F11 shot:PLAIN I shot:INVERTED P Home shot:HOME " +
          "Space Space Del shot:GREY F11 M Q");
  const Pixels plain = ReadPixels("PLAIN.png");
  const Pixels inverted = ReadPixels("INVERTED.png");
  ASSERT_EQ(plain.rgb.size(), inverted.rgb.size());
  ASSERT_FALSE(plain.rgb.empty());
  std::size_t changed = 0;
  for (std::size_t i = 0; i < plain.rgb.size(); ++i) {
    if (plain.rgb[i] != inverted.rgb[i]) ++changed;
    // Every level the renderer gives is a multiple of 4, inverted or not.
    EXPECT_EQ(inverted.rgb[i] % 4, 0);
  }
  EXPECT_GT(changed, plain.rgb.size() / 2);
  EXPECT_TRUE(ReadPixels("ZELVA001.PNG").rgb == inverted.rgb);
  EXPECT_TRUE(ReadPixels("HOME.png").rgb == plain.rgb);
  const Pixels grey = ReadPixels("GREY.png");
  for (std::size_t i = 0; i < grey.rgb.size(); i += 3) {
    EXPECT_EQ(grey.rgb[i], grey.rgb[i + 1]);
    EXPECT_EQ(grey.rgb[i], grey.rgb[i + 2]);
  }
}

TEST(WindowView, ZoomBoxAndMinibrotKeysGiveNewViews) {
  testsupport::TempDirectory temp;
  // Z Enter: the starting box is half the window about its centre; Z moved right by one step
  // and Esc: no zoom. N at the period-3 minibrot's pixel on the real axis frames it.
  RunKeys(kDraw + "resize:640,360 F11 S Z Enter S Z Right Esc S Backspace " +
          "mouse:169,180 N S F11 M Q");
  const engine::FractalParams start = ValuesOf("ZELVA001.FRA");
  const engine::FractalParams boxed = ValuesOf("ZELVA002.FRA");
  EXPECT_NEAR(static_cast<double>((boxed.xMax - boxed.xMin) / (start.xMax - start.xMin)), 0.5,
              0.01);
  EXPECT_NEAR(static_cast<double>(boxed.xMin + boxed.xMax),
              static_cast<double>(start.xMin + start.xMax),
              static_cast<double>(start.xMax - start.xMin) / 320);
  EXPECT_EQ(ValuesOf("ZELVA003.FRA").xMin, boxed.xMin);
  const engine::FractalParams minibrot = ValuesOf("ZELVA004.FRA");
  const long double centreX = (minibrot.xMin + minibrot.xMax) / 2;
  EXPECT_NEAR(static_cast<double>(centreX), -1.7549, 0.001);
  EXPECT_LT(minibrot.xMax - minibrot.xMin, (start.xMax - start.xMin) / 20);
  EXPECT_GT(minibrot.maxIter, start.maxIter);
}

}  // namespace
