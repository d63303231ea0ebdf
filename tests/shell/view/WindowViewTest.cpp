// The window view (F11), walked with key scripts through the built program at a window size set
// by resize:, its frames compared with the PNG drawings of their values.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TempDirectory.h"
#include "engine/core/FractalParams.h"
#include "files/PngPicture.h"
#include "shell/ProgramRunner.h"
#include "shell/view/WindowView.h"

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

namespace {

// The help card's layout: the large font where it fits, then a tighter spacing, a smaller font,
// and pages of what fits on windows too small for the whole card.
TEST(WindowViewHelp, TheCardIsLaidOutToFitTheWindow) {
  const std::vector<std::string> lines = shell::WindowViewHelpLines();
  ASSERT_EQ(lines.size(), 25u);
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  ASSERT_EQ(longest, 38u);  // a column is 38 x 8 + 4 pixels wide at scale 1
  struct Case {
    int width, height;
    shell::HelpCardLayout want;
  };
  const Case cases[] = {
      {1280, 800, {2, 10, 25, 1, 1}},  // as large windows always had it
      {640, 200, {1, 10, 19, 2, 1}},   // two columns just fit
      {600, 250, {1, 9, 25, 1, 1}},    // one column at a tighter spacing
      {500, 600, {1, 10, 25, 1, 1}},   // too narrow for the double font
      {500, 200, {1, 8, 24, 1, 2}},    // 23 lines and "more", then 2
      {320, 100, {1, 8, 11, 1, 3}},    // 10 and 10, then 5
      {100, 10, {1, 8, 1, 1, 25}},     // a line a page, cut at the edge
      {1, 1, {1, 8, 1, 1, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const shell::HelpCardLayout got =
        shell::LayOutHelpCard(c.width, c.height, 25, static_cast<int>(longest));
    EXPECT_EQ(got.scale, c.want.scale);
    EXPECT_EQ(got.pitch, c.want.pitch);
    EXPECT_EQ(got.rows, c.want.rows);
    EXPECT_EQ(got.columns, c.want.columns);
    EXPECT_EQ(got.pages, c.want.pages);
  }
}

// The card's dark box and the columns of its white text in a shot: the box's width and height
// from its top left corner, and the rightmost and lowest text pixel (-1 without text).
struct CardExtent {
  int boxWidth = 0, boxHeight = 0, textRight = -1, textBottom = -1;
};

CardExtent CardIn(const Pixels& shot) {
  const auto at = [&](unsigned x, unsigned y) {
    const std::size_t i = (std::size_t{y} * shot.width + x) * 3;
    return std::array<unsigned char, 3>{shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]};
  };
  const std::array<unsigned char, 3> box{0x10, 0x18, 0x30};
  const std::array<unsigned char, 3> white{0xFF, 0xFF, 0xFF};
  CardExtent extent;
  while (std::cmp_less(extent.boxWidth, shot.width) &&
         at(static_cast<unsigned>(extent.boxWidth), 1) == box) {
    ++extent.boxWidth;
  }
  while (std::cmp_less(extent.boxHeight, shot.height) &&
         at(1, static_cast<unsigned>(extent.boxHeight)) == box) {
    ++extent.boxHeight;
  }
  for (int y = 0; y < extent.boxHeight; ++y) {
    for (int x = 0; x < extent.boxWidth; ++x) {
      if (at(static_cast<unsigned>(x), static_cast<unsigned>(y)) != white) continue;
      extent.textRight = std::max(extent.textRight, x);
      extent.textBottom = std::max(extent.textBottom, y);
    }
  }
  return extent;
}

// On narrow windows the card keeps its text inside the box and the box inside the window; where
// the whole card does not fit, a key shows the next page, and the last page's key closes it.
TEST(WindowViewHelp, TheCardFitsNarrowWindowsOnPagesWhereItMust) {
  struct Case {
    int width, height;
    int pages;
  };
  for (const Case& c : {Case{500, 600, 1}, Case{500, 200, 2}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    testsupport::TempDirectory temp;
    std::string keys = kDraw + "resize:" + std::to_string(c.width) + "," +
                       std::to_string(c.height) + " F11 shot:FRAME F1";
    for (int page = 1; page <= c.pages; ++page) keys += " shot:PAGE" + std::to_string(page) + " x";
    RunKeys(keys + " shot:AFTER F11 M Q");
    std::vector<unsigned char> previous;
    for (int page = 1; page <= c.pages; ++page) {
      SCOPED_TRACE(page);
      const Pixels shot = ReadPixels("PAGE" + std::to_string(page) + ".png");
      ASSERT_EQ(shot.width, static_cast<unsigned>(c.width));
      const CardExtent card = CardIn(shot);
      EXPECT_GT(card.boxWidth, 300);
      EXPECT_LT(card.boxWidth, c.width);
      EXPECT_LE(card.boxHeight, c.height);
      ASSERT_GE(card.textRight, 0);
      // The margin of 4 pixels is kept on the right and below.
      EXPECT_LT(card.textRight, card.boxWidth - 4);
      EXPECT_LT(card.textBottom, card.boxHeight - 4);
      EXPECT_NE(shot.rgb, previous);
      previous = shot.rgb;
    }
    EXPECT_EQ(ReadPixels("AFTER.png").rgb, ReadPixels("FRAME.png").rgb);
  }
}

}  // namespace

namespace {

// A left drag zooms into its box kept to the window's shape: centred on the dragged rectangle
// and covering it, so a box wider than the window's shape keeps its width.
TEST(WindowView, ALeftDragZoomsIntoItsBoxAtTheWindowsShape) {
  testsupport::TempDirectory temp;
  RunKeys(kDraw + "resize:640,360 F11 S mouse:100,100 press:left mouse:300,200 release S F11 M Q");
  const engine::FractalParams start = ValuesOf("ZELVA001.FRA");
  const engine::FractalParams boxed = ValuesOf("ZELVA002.FRA");
  const double width = static_cast<double>(start.xMax - start.xMin);
  const double height = static_cast<double>(start.yMax - start.yMin);
  const double pixel = width / 640;
  EXPECT_NEAR(static_cast<double>(boxed.xMax - boxed.xMin), width * 200 / 640, 2 * pixel);
  EXPECT_NEAR(static_cast<double>((boxed.xMax - boxed.xMin) / (boxed.yMax - boxed.yMin)),
              640.0 / 360.0, 1e-2);
  EXPECT_NEAR(static_cast<double>(boxed.xMin + boxed.xMax) / 2,
              static_cast<double>(start.xMin) + width * 200 / 640, 2 * pixel);
  EXPECT_NEAR(static_cast<double>(boxed.yMin + boxed.yMax) / 2,
              static_cast<double>(start.yMax) - height * 150 / 360, 2 * pixel);
}

}  // namespace
