#include "engine/Perturbation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FreshProgram.h"
#include "engine/ComplexMath.h"
#include "engine/DeepView.h"
#include "engine/DeepViews.h"
#include "engine/DrawFractal.h"
#include "engine/DrawWorkers.h"
#include "engine/EngineState.h"
#include "engine/FractalParams.h"
#include "engine/MpfrReal.h"
#include "graphics/VesaScreen.h"
#include "platform/FrontEnd.h"
#include "platform/Machine.h"

namespace {

using engine::fractalParams;
using platform::Extended;

class DeepZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FreshMachine();
    testsupport::FreshEngine();
    engine::ClearDeepView();
    graphics::vesaScreen.Init();
    ASSERT_EQ(graphics::vesaScreen.SetModeByIndex(1), 0);  // 320 x 200 x 8
  }
  void TearDown() override {
    engine::SetDrawingThreadCount(0);
    engine::ClearDeepView();
    graphics::vesaScreen.Done();
  }

  // The case's fractal on a width x height window at the screen's top left.
  static void Prepare(const deepviews::DeepCase& view, std::uint16_t type, std::int32_t width,
                      std::int32_t height) {
    engine::SetFractalType(type);
    if (type >= 5) engine::SetParams(deepviews::kJuliaRe, deepviews::kJuliaIm, 2.0L, 0.0L);
    if (type == 3 || type == 4) engine::SetParams(2.0L, 0.0L, 0.0L, 0.0L);
    engine::SetMaxIter(view.maxIter);
    engine::SetWindow(0, 0, width, height);
    engine::SetVideoMode(1, 8);
    engine::SetCalcPosition(0, 0);
    ASSERT_TRUE(engine::SetDeepView(view.centreX, view.centreY, view.magnification));
  }

  static std::vector<graphics::Colour3> Screen(std::int32_t width, std::int32_t height) {
    std::vector<graphics::Colour3> pixels;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixels.push_back(graphics::vesaScreen.GetPixel(x, y));
    }
    return pixels;
  }
};

// Each deep view, drawn small, against a full MPFR iteration of every pixel: at least 99.5 %
// of the counts equal, none off by more than one.
TEST_F(DeepZoomTest, CountsMatchAFullPrecisionIteration) {
  for (const deepviews::DeepCase& view : deepviews::DeepCases()) {
    if (view.testWidth == 0) continue;
    SCOPED_TRACE(view.name);
    const std::int32_t kWidth = view.testWidth, kHeight = view.testWidth * 3 / 4;
    Prepare(view, view.type, kWidth, kHeight);
    engine::DrawFractal();
    ASSERT_TRUE(engine::deepDrawing.main.values.size() > 1);
    const deepviews::Comparison c = deepviews::ComparePixels(kWidth, kHeight, 4);
    EXPECT_EQ(c.worse, 0u);
    EXPECT_GE(c.equal * 1000, c.pixels * 995) << c.equal << " of " << c.pixels;
    // The view is not flat: the picture holds several counts.
    std::vector<std::uint16_t> counts = c.exact;
    std::sort(counts.begin(), counts.end());
    EXPECT_GT(std::unique(counts.begin(), counts.end()) - counts.begin(), 3);
  }
}

// The variants that run the power routines: the bailout test, the count from the first
// iterate c and the biomorph result.
TEST_F(DeepZoomTest, PowerRoutineVariantsMatchAFullPrecisionIteration) {
  struct Variant {
    std::size_t view;
    std::uint16_t type;
    const char* test;
    Extended power;
  };
  const Variant variants[] = {
      {0, 2, "", 2.0L},      // MANDEL-BIO
      {0, 3, "", 3.0L},      // MANDEL-POWER, power 3 (off its own set: exterior counts)
      {0, 1, "REAL", 2.0L},  // MANDEL with another test: the power routine
      {6, 7, "", 2.0L},      // JULIA-POWER
      {6, 5, "MANH", 2.0L},  // JULIA with another test
      {6, 8, "", 2.0L},      // JULIA-BIO-POWER
  };
  constexpr std::int32_t kWidth = 16, kHeight = 12;
  for (const Variant& variant : variants) {
    const deepviews::DeepCase& view = deepviews::DeepCases()[variant.view];
    SCOPED_TRACE(std::string(view.name) + " type " + std::to_string(variant.type) + " " +
                 variant.test);
    Prepare(view, variant.type, kWidth, kHeight);
    if (variant.type == 3) engine::SetParams(variant.power, 0.0L, 0.0L, 0.0L);
    if (*variant.test != 0) engine::SetBailoutTest(variant.test);
    engine::DrawFractal();
    ASSERT_TRUE(engine::deepDrawing.main.values.size() > 1);
    const deepviews::Comparison c = deepviews::ComparePixels(kWidth, kHeight, 4);
    EXPECT_EQ(c.worse, 0u);
    EXPECT_GE(c.equal * 1000, c.pixels * 995) << c.equal << " of " << c.pixels;
  }
}

// The drawing's pixels are the perturbed counts (outside ITER, inside 0, 8 bits), in every
// style that walks pixels, alone and with workers.
TEST_F(DeepZoomTest, DrawingShowsThePerturbedCounts) {
  constexpr std::int32_t kWidth = 20, kHeight = 15;
  const deepviews::DeepCase& view = deepviews::DeepCases()[3];
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    engine::SetDrawingThreadCount(threads);
    Prepare(view, 1, kWidth, kHeight);
    engine::DrawFractal();
    std::vector<Extended> xs, ys;
    deepviews::PixelDeltas(kWidth, kHeight, xs, ys);
    const std::vector<graphics::Colour3> screen = Screen(kWidth, kHeight);
    for (std::size_t i = 0; i < xs.size(); ++i) {
      engine::PixelState pixel;
      const std::uint16_t count = engine::PerturbedRoutine(xs[i], ys[i], pixel);
      const std::uint8_t index = count >= view.maxIter ? 0 : static_cast<std::uint8_t>(count);
      ASSERT_EQ(screen[i][0], index) << "pixel " << i;
    }
  }
}

// A held view whose picture is not deep draws from its corners exactly as without it.
TEST_F(DeepZoomTest, ShallowViewDrawsAsItsCorners) {
  constexpr std::int32_t kWidth = 40, kHeight = 30;
  const deepviews::DeepCase shallow{"shallow", 1, "-0.7436438870371587", "0.1318259042053", 1e5L,
                                    300,       40};
  Prepare(shallow, 1, kWidth, kHeight);
  EXPECT_TRUE(engine::DeepViewHeld());
  EXPECT_FALSE(engine::DeepViewIsDeep(kWidth, kHeight));
  engine::DrawFractal();
  const std::vector<graphics::Colour3> withView = Screen(kWidth, kHeight);

  const Extended xMin = fractalParams.xMin, yMin = fractalParams.yMin;
  const Extended xMax = fractalParams.xMax, yMax = fractalParams.yMax;
  engine::ClearDeepView();
  graphics::vesaScreen.SetModeByIndex(1);
  engine::SetCorners(xMin, yMin, xMax, yMax);
  engine::SetCalcPosition(0, 0);
  engine::DrawFractal();
  EXPECT_EQ(Screen(kWidth, kHeight), withView);
}

TEST_F(DeepZoomTest, MovedCornersLeaveTheDeepViewBehind) {
  const deepviews::DeepCase& view = deepviews::DeepCases()[0];
  Prepare(view, 1, 16, 12);
  EXPECT_TRUE(engine::DeepViewIsDeep(16, 12));
  engine::SetCorners(-2.0L, -1.5L, 1.0L, 1.5L);
  EXPECT_FALSE(engine::DeepViewHeld());
  EXPECT_FALSE(engine::DeepViewIsDeep(16, 12));
}

TEST_F(DeepZoomTest, DeepViewTakesOnlyNumbers) {
  struct Case {
    const char* x;
    const char* y;
    Extended magnification;
    bool valid;
  };
  const Case cases[] = {
      {"-1.5", "0", 1e40L, true},  {"1E-3", "+2.5e1", 1e500L, true}, {"nan", "0", 1e40L, false},
      {"inf", "0", 1e40L, false},  {"1.2.3", "0", 1e40L, false},     {"", "0", 1e40L, false},
      {"0x10", "0", 1e40L, false}, {"1", "2", 0.0L, false},          {"1", "2", -5.0L, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " / " + c.y);
    engine::ClearDeepView();
    EXPECT_EQ(engine::SetDeepView(c.x, c.y, c.magnification), c.valid);
    EXPECT_EQ(engine::deepView.active, c.valid);
  }
}

TEST_F(DeepZoomTest, WrittenCentreKeepsTheDigitsTheZoomNeeds) {
  EXPECT_EQ(engine::FormatDeepCoordinate("-0.5", 14), "-0.50000000000000");
  EXPECT_EQ(engine::FormatDeepCoordinate("-0.0", 3), "0.000");
  EXPECT_EQ(engine::FormatDeepCoordinate("1.23456789", 4), "1.2346");
  ASSERT_TRUE(engine::SetDeepView("0.1", "0.2", 1e300L));
  EXPECT_EQ(engine::DeepDecimals(), 307);
  ASSERT_TRUE(engine::SetDeepView("0.1", "0.2", 10.0L));
  EXPECT_EQ(engine::DeepDecimals(), 14);
}

}  // namespace

namespace {

// Views past the 80-bit exponent against a full MPFR iteration of every pixel: every pixel
// whose exact count is determined (the same under a shift of 1e-15 pixel) is drawn with that
// count.
TEST_F(DeepZoomTest, WideViewsMatchAFullPrecisionIterationInEveryDeterminedPixel) {
  for (const deepviews::WideCase& c : deepviews::WideCases()) {
    if (c.testWidth == 0) continue;
    SCOPED_TRACE(c.name);
    const std::int32_t width = c.testWidth, height = c.testWidth * 3 / 4;
    ASSERT_TRUE(deepviews::SetWideCase(c, width, height, 1));
    ASSERT_TRUE(engine::DeepViewIsWide(width, height));
    engine::DrawFractal();
    ASSERT_TRUE(engine::deepDrawing.wide);
    const deepviews::Determined d = deepviews::CompareDetermined(width, height, 8);
    EXPECT_EQ(d.wrong, 0u);
    EXPECT_GT(d.counts, 2u);
  }
}

}  // namespace
