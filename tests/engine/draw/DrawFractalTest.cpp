#include "engine/draw/DrawFractal.h"

#include <gtest/gtest.h>

#include "FreshProgram.h"
#include "engine/EscapeAtPump.h"

#include <array>
#include <cmath>
#include <fstream>
#include <vector>

#include "TempDirectory.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/SphereMap.h"
#include "engine/iterate/ComplexMath.h"
#include "graphics/VesaScreen.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"

namespace {

using engine::engineState;
using engine::fractalParams;

using testsupport::EscapeAtPump;

class DrawFractalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FreshMachine();
    testsupport::FreshEngine();
    testsupport::FreshScreen();
  }
  void TearDown() override {
    platform::AttachFrontEnd(nullptr);
    graphics::vesaScreen.Done();
  }

  // Sets the mode of the row and gives the fractal that window, starting at the top.
  void Prepare(std::uint16_t row, std::uint8_t style) {
    ASSERT_EQ(graphics::vesaScreen.SetModeByIndex(row), 0);
    const std::int32_t width = graphics::vesaScreen.maxX + 1;
    const std::int32_t height = graphics::vesaScreen.maxY + 1;
    engine::SetWindow(0, 0, width, height);
    engine::SetVideoMode(static_cast<std::uint8_t>(row), graphics::vesaScreen.depth);
    engine::SetCalcPosition(0, 0);
    engine::SetDrawStyle(style);
  }

  static std::vector<graphics::Colour3> Screen() {
    std::vector<graphics::Colour3> pixels;
    for (int y = 0; y <= graphics::vesaScreen.maxY; ++y) {
      for (int x = 0; x <= graphics::vesaScreen.maxX; ++x) {
        pixels.push_back(graphics::vesaScreen.GetPixel(x, y));
      }
    }
    return pixels;
  }

  static void FillScreen(graphics::Colour3 colour) {
    for (int y = 0; y <= graphics::vesaScreen.maxY; ++y) {
      for (int x = 0; x <= graphics::vesaScreen.maxX; ++x)
        graphics::vesaScreen.PutPixel(x, y, colour);
    }
  }
};

TEST_F(DrawFractalTest, CompleteNormalDrawingStopsBelowTheLastRow) {
  Prepare(2, 0);
  engine::SetMaxIter(30);
  engine::DrawFractal();
  EXPECT_EQ(fractalParams.calcPosX, 0);
  EXPECT_EQ(fractalParams.calcPosY, 480);
  EXPECT_EQ(fractalParams.interrupted, 0);
}

TEST_F(DrawFractalTest, EscapeDuringARowFinishesItAndDrawToEndContinuesExactly) {
  Prepare(1, 0);
  engine::SetMaxIter(40);
  engine::DrawFractal();
  const std::vector<graphics::Colour3> whole = Screen();

  FillScreen({0, 0, 0});
  engine::SetCalcPosition(0, 0);
  EscapeAtPump frontEnd(101);  // the key arrives while row 100 is drawn
  platform::AttachFrontEnd(&frontEnd);
  engine::DrawFractal();
  platform::AttachFrontEnd(nullptr);
  EXPECT_EQ(fractalParams.interrupted, 1);
  EXPECT_EQ(fractalParams.calcPosY, 101);
  EXPECT_EQ(fractalParams.calcPosX, 0);
  EXPECT_EQ(graphics::vesaScreen.GetPixel(0, 101)[0], 0);

  engine::DrawFractal();  // Draw to End: no position reset
  EXPECT_EQ(fractalParams.interrupted, 0);
  EXPECT_EQ(Screen(), whole);
}

TEST_F(DrawFractalTest, EveryStyleCoversTheWholeScreen) {
  // Index 200 never comes out of ITER with maxIter 50 and an inside colour of 0.
  const graphics::Colour3 sentinel{200, 0, 0};
  for (const std::uint8_t style : std::to_array<std::uint8_t>({0, 1, 3})) {
    SCOPED_TRACE(style);
    Prepare(1, style);
    FillScreen(sentinel);
    engine::DrawFractal();
    for (const graphics::Colour3& pixel : Screen()) ASSERT_NE(pixel, sentinel);
  }
}

TEST_F(DrawFractalTest, FastStyleMatchesNormalOnItsSamplesAndBorders) {
  Prepare(1, 0);
  engine::DrawFractal();
  const std::vector<graphics::Colour3> normal = Screen();
  Prepare(1, 1);
  engine::DrawFractal();
  const std::vector<graphics::Colour3> fast = Screen();
  // The top row and the left column are computed pixel by pixel in both styles.
  for (std::size_t x = 0; x < 320; ++x) EXPECT_EQ(fast[x], normal[x]) << x;
  for (std::size_t y = 0; y < 200; ++y) EXPECT_EQ(fast[y * 320], normal[y * 320]) << y;
}

TEST_F(DrawFractalTest, FastBlockPixelsLieWhereTheirSampleRowLies) {
  // Row 100 is a sample row a hair below the real axis (y about -1.2e-19); its computed pixels
  // near x = -2 escape slowly there, while on the axis itself they would all be inside.
  Prepare(1, 1);
  engine::SetMaxIter(200);
  engine::SetOutsideRed("ITER");
  engine::SetInsideRed("0");
  engine::DrawFractal();
  for (int x = 1; x <= 9; ++x) {
    const int count = graphics::vesaScreen.GetPixel(x, 100)[0];
    EXPECT_GE(count, 60) << "column " << x;
    EXPECT_LE(count, 80) << "column " << x;
  }
}

TEST_F(DrawFractalTest, PreviewStaysInsideASmallerWindow) {
  Prepare(4, 3);
  engine::SetWindow(0, 0, 1022, 766);
  FillScreen({77, 0, 0});
  engine::DrawFractal();
  for (int y = 0; y < 768; ++y) {
    for (int x = 1022; x < 1024; ++x) ASSERT_EQ(graphics::vesaScreen.GetPixel(x, y)[0], 77);
  }
  for (int x = 0; x < 1024; ++x) ASSERT_EQ(graphics::vesaScreen.GetPixel(x, 767)[0], 77);
  EXPECT_NE(graphics::vesaScreen.GetPixel(1021, 765)[0], 77);
}

TEST_F(DrawFractalTest, LowIterationLimitIsRaisedAndZeroRotationNudged) {
  Prepare(1, 0);
  engine::SetMaxIter(0);
  fractalParams.rotateX = 0.0L;
  fractalParams.rotateY = 0.0L;
  engine::DrawFractal();
  EXPECT_EQ(fractalParams.maxIter, 2);
  EXPECT_EQ(fractalParams.rotateX, 0.01L);
  EXPECT_EQ(fractalParams.rotateY, 0.01L);
}

TEST_F(DrawFractalTest, SphereDrawsOnlyTheDisc) {
  Prepare(2, 2);
  const graphics::Colour3 sentinel{201, 0, 0};
  FillScreen(sentinel);
  engine::DrawFractal();
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const long dx = x - 320, dy = y - 240;
      // The row loop stops before column 560 and row 480, the disc's right and bottom points.
      const bool onSphere = dx * dx + dy * dy <= 240L * 240L && x < 560;
      ASSERT_EQ(graphics::vesaScreen.GetPixel(x, y) != sentinel, onSphere) << x << "," << y;
    }
  }
  EXPECT_EQ(fractalParams.calcPosY, 480);
  EXPECT_EQ(fractalParams.calcPosX, 80);
}

TEST_F(DrawFractalTest, SphereCentreShowsTheWindowCentre) {
  engine::SphereGeometry sphere;
  sphere.halfWidth = 320;
  sphere.halfHeight = 240;
  sphere.radius = 240;
  sphere.centreX = -0.5L;
  sphere.centreY = 0.25L;
  sphere.scale = 1.0L;
  sphere.rx = engine::RotationX(0.01L);
  sphere.ry = engine::RotationY(0.01L);
  platform::Extended x = 0, y = 0;
  ASSERT_TRUE(engine::SphereMap(sphere, 320, 240, x, y));
  EXPECT_LT(std::fabs(x - sphere.centreX), 0.0002L * sphere.scale);
  EXPECT_LT(std::fabs(y - sphere.centreY), 0.0002L * sphere.scale);
  // A pixel above the centre shows a larger y, the plane the right way up.
  ASSERT_TRUE(engine::SphereMap(sphere, 320, 100, x, y));
  EXPECT_GT(y, sphere.centreY);
  EXPECT_FALSE(engine::SphereMap(sphere, 80 - 1, 240, x, y));
}

TEST_F(DrawFractalTest, EscapeDuringPreviewFirstSkipsTheMainPass) {
  Prepare(1, 0);
  engine::SetPreviewFirst(1);
  EscapeAtPump frontEnd(3);
  platform::AttachFrontEnd(&frontEnd);
  engine::DrawFractal();
  platform::AttachFrontEnd(nullptr);
  EXPECT_EQ(fractalParams.interrupted, 1);
  EXPECT_EQ(fractalParams.calcPosX, 0);
  EXPECT_EQ(fractalParams.calcPosY, 0);
}

TEST_F(DrawFractalTest, WindowLargerThanTheScreenDrawsOnlyTheScreen) {
  // A malformed value file may name any window; nothing outside the mode is written.
  Prepare(1, 3);
  engine::SetWindow(0, 0, 700, 260);
  engine::DrawFractal();
  EXPECT_EQ(fractalParams.interrupted, 0);
  EXPECT_EQ(fractalParams.calcPosY, 259);
}

}  // namespace

namespace {

TEST_F(DrawFractalTest, TheValuesColourMapIsLoadedBeforeDrawing) {
  testsupport::TempDirectory temp;
  {
    std::ofstream map("RED.MAP", std::ios::binary);
    for (int i = 0; i < 256; ++i) map << 252 << "  " << 0 << "  " << 4 << "  \r\n";
  }
  Prepare(1, 0);
  engine::SetMaxIter(10);
  engine::SetMapFile("RED.MAP");
  engine::DrawFractal();
  EXPECT_EQ(graphics::vesaScreen.palette.entries[5].red, 63);
  EXPECT_EQ(graphics::vesaScreen.palette.entries[5].blue, 1);
  std::uint8_t r = 0, g = 0, b = 0;
  graphics::vesaScreen.GetDacColour(5, r, g, b);
  EXPECT_EQ(r, 63);

  // A map that does not exist is skipped and the palette stays.
  engine::SetMapFile("NONE.MAP");
  engine::DrawFractal();
  EXPECT_EQ(graphics::vesaScreen.palette.entries[5].red, 63);
}

}  // namespace
