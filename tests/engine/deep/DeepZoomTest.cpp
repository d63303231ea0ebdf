#include "engine/deep/Perturbation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "FreshProgram.h"
#include "NucleusNewton.h"
#include "engine/DeepViews.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/deep/BilinearApprox.h"
#include "engine/deep/DeepView.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/iterate/ComplexMath.h"
#include "graphics/VesaScreen.h"
#include "platform/FrontEnd.h"
#include "platform/Machine.h"
#include "platform/WindowCaption.h"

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
    std::vector<std::uint32_t> counts = c.exact;
    std::sort(counts.begin(), counts.end());
    EXPECT_GT(std::unique(counts.begin(), counts.end()) - counts.begin(), 3);
  }
}

// A million iterations at the 1e-30 minibrot, drawn tiny: every pixel's count as MPFR's, the
// minibrot's own pixels at the whole limit (a 16-bit count would have wrapped to 16960).
TEST_F(DeepZoomTest, AMillionIterationsAtADeepMinibrotMatchAFullPrecisionIteration) {
  deepviews::DeepCase view = deepviews::DeepCases()[0];
  view.maxIter = 1000000;
  constexpr std::int32_t kWidth = 8, kHeight = 6;
  Prepare(view, view.type, kWidth, kHeight);
  engine::DrawFractal();
  const deepviews::Comparison c = deepviews::ComparePixels(kWidth, kHeight, 8);
  EXPECT_EQ(c.equal, c.pixels);
  EXPECT_EQ(*std::max_element(c.exact.begin(), c.exact.end()), 1000000u);
  EXPECT_EQ(*std::max_element(c.perturbed.begin(), c.perturbed.end()), 1000000u);
  EXPECT_LT(*std::min_element(c.exact.begin(), c.exact.end()), 1000000u);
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
      const std::uint32_t count = engine::PerturbedRoutine(xs[i], ys[i], pixel);
      const std::uint8_t index = count >= view.maxIter ? 0 : static_cast<std::uint8_t>(count);
      ASSERT_EQ(screen[i][0], index) << "pixel " << i;
    }
  }
}

// Skipped runs change no pixel against plain perturbation wherever plain perturbation holds it
// (its count that of MPFR and its last value within 1e-13): the same count, the same biomorph
// result, the last value (which ZMAG and DECOM colour from) within 1e-12.
TEST_F(DeepZoomTest, SkippedRunsChangeNoPixelAgainstPlainPerturbation) {
  struct Case {
    std::size_t view;
    std::uint16_t type;
  };
  const Case cases[] = {{0, 1}, {0, 2}, {3, 2}, {6, 5}, {6, 6}};
  constexpr std::int32_t kWidth = 32, kHeight = 24;
  const auto relative = [](const engine::Complex& a, const engine::Complex& b) {
    return std::hypot(a.re - b.re, a.im - b.im) / std::hypot(b.re, b.im);
  };
  for (const Case& c : cases) {
    const deepviews::DeepCase& view = deepviews::DeepCases()[c.view];
    SCOPED_TRACE(std::string(view.name) + " type " + std::to_string(c.type));
    Prepare(view, c.type, kWidth, kHeight);
    engine::DrawFractal();
    ASSERT_GT(engine::deepDrawing.main.table.Levels(), 0u);
    std::vector<Extended> xs, ys;
    deepviews::PixelDeltas(kWidth, kHeight, xs, ys);
    std::vector<engine::PixelState> skipped(xs.size()), plain(xs.size());
    engine::PerturbedPairs(xs.size(), xs.data(), ys.data(), skipped.data());
    engine::deepDrawing.main.table = engine::BilinearTable{};
    engine::deepDrawing.base.table = engine::BilinearTable{};
    engine::PerturbedPairs(xs.size(), xs.data(), ys.data(), plain.data());
    std::size_t held = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      engine::PixelState exact;
      engine::ExactDeepPixel(xs[i], ys[i], exact);
      if (exact.iterCount != plain[i].iterCount || relative(plain[i].lastZ, exact.lastZ) > 1e-13L) {
        continue;
      }
      ++held;
      EXPECT_EQ(skipped[i].iterCount, plain[i].iterCount) << "pixel " << i;
      EXPECT_EQ(skipped[i].pixelIter, plain[i].pixelIter) << "pixel " << i;
      EXPECT_LE(relative(skipped[i].lastZ, plain[i].lastZ), 1e-12L) << "pixel " << i;
    }
    EXPECT_GT(held * 10, xs.size() * 8);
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
      {"-1.5", "0", 1e40L, true},
      {"1E-3", "+2.5e1", 1e500L, true},
      {"nan", "0", 1e40L, false},
      {"inf", "0", 1e40L, false},
      {"1.2.3", "0", 1e40L, false},
      {"", "0", 1e40L, false},
      {"0x10", "0", 1e40L, false},
      {"1", "2", 0.0L, false},
      {"1", "2", -5.0L, false},
      // The bounds: magnifications below 1e500000 (past the 80-bit range too, below),
      // centres up to 1e4900.
      {"-0.75", "0.1", 1e4900L, true},
      {"-0.75", "0.1", 1e4920L, true},
      {"1e4900", "0", 1e20L, true},
      {"1e300000000", "0", 1e20L, false},
      {"1", "2", 1e-4920L, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " / " + c.y);
    engine::ClearDeepView();
    EXPECT_EQ(engine::SetDeepView(c.x, c.y, c.magnification), c.valid);
    EXPECT_EQ(engine::deepView.active, c.valid);
  }
  const std::pair<const char*, bool> wide[] = {
      {"1e100000", true}, {"9.99e499999", true}, {"1e500000", false}, {"1e5000000", false}};
  for (const auto& [text, valid] : wide) {
    SCOPED_TRACE(text);
    engine::ClearDeepView();
    engine::WideReal magnification;
    ASSERT_TRUE(engine::ParseDeepMagnification(text, magnification));
    EXPECT_EQ(engine::SetDeepView("-0.75", "0.1", magnification), valid);
    EXPECT_EQ(engine::DeepViewFault("-0.75", "0.1", magnification, 1.0L).empty(), valid);
  }
}

// A width factor that takes the width past the bounds is refused; a view at the bounds needs
// a precision within the reference orbits' limit (no overflow on the way).
TEST_F(DeepZoomTest, ViewsAreBoundedAndTheirPrecisionWithThem) {
  engine::WideReal deepest;
  ASSERT_TRUE(engine::ParseDeepMagnification("9e499999", deepest));
  EXPECT_FALSE(engine::SetDeepView("-0.75", "0.1", deepest, 1e20L));
  EXPECT_FALSE(engine::SetDeepView("-0.75", "0.1", 1e-20L, 1e-4890L));
  EXPECT_FALSE(engine::RecordDeepViewText("1e300000000/0/1e20"));
  ASSERT_TRUE(engine::SetDeepView("1e4900", "-1e4900", 1e4900L, 1e-5L));
  EXPECT_LE(engine::DeepPrecisionBits(65535, 65535), engine::DeepMostPrecisionBits());
  ASSERT_TRUE(engine::SetDeepView("1e4900", "-1e4900", deepest, 1e-5L));
  EXPECT_LE(engine::DeepPrecisionBits(65535, 65535), engine::DeepMostPrecisionBits());
  // A Julia orbit of power 12 about 0 this deep would need some 20 million bits.
  ASSERT_TRUE(engine::SetDeepView("0", "0", deepest));
  EXPECT_GT(engine::DeepPrecisionBits(65535, 65535, 12), engine::DeepMostPrecisionBits());
}

// Julia views at and near 0, where the first step squares the pixels' differences: drawn deep,
// against an MPFR iteration of every pixel at a far higher precision.
TEST_F(DeepZoomTest, JuliaViewsNearZeroAreDeepAndRight) {
  struct Case {
    deepviews::DeepCase view;
    Extended kRe, kIm;
  };
  const Case cases[] = {
      // K = i, centre 0, 2.7e-12 high: counts from 64 up.
      {{"julia at 0", 5, "0", "0", 2.0L / 2.7e-12L, 400, 16}, 0.0L, 1.0L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view.name);
    const std::int32_t kWidth = c.view.testWidth, kHeight = c.view.testWidth * 3 / 4;
    Prepare(c.view, 5, kWidth, kHeight);
    engine::SetParams(c.kRe, c.kIm, 0.0L, 0.0L);
    EXPECT_TRUE(engine::DeepViewIsDeep(kWidth, kHeight));
    engine::DrawFractal();
    ASSERT_TRUE(engine::deepDrawing.main.values.size() > 1);
    engine::deepDrawing.bits = 4 * engine::deepDrawing.bits;  // the yardstick's precision
    const deepviews::Comparison cmp = deepviews::ComparePixels(kWidth, kHeight, 4);
    EXPECT_EQ(cmp.worse, 0u);
    EXPECT_GE(cmp.equal * 1000, cmp.pixels * 995) << cmp.equal << " of " << cmp.pixels;
    std::vector<std::uint32_t> counts = cmp.exact;
    std::sort(counts.begin(), counts.end());
    EXPECT_GT(std::unique(counts.begin(), counts.end()) - counts.begin(), 3);
  }
  // 1e-50 from 0, 1e-70 high: after the first step the pixels lie 2e-50 times their spacing
  // apart, about 2^-400, which the reference orbit must hold with the usual 128 bits beside.
  Prepare({"julia 1e-50 from 0", 5, "1e-50", "0", 2e70L, 1000, 16}, 5, 320, 240);
  EXPECT_GE(engine::DeepPrecisionBits(320, 240, 2), 400 + 128);
  EXPECT_EQ(engine::DeepPrecisionBits(320, 240, 0), engine::DeepPrecisionBits(320, 240));
}

// Views near the deepest the program draws, against an MPFR iteration of every pixel: beside
// the Misiurewicz point i, where the squared deltas lie far below the 80-bit exponent.
TEST_F(DeepZoomTest, ViewsNearTheBoundAreRight) {
  const deepviews::DeepCase view{"1e-4890 beside i", 1, "1e-4890", "1", 2e4890L, 20000, 8};
  constexpr std::int32_t kWidth = 8, kHeight = 6;
  Prepare(view, 1, kWidth, kHeight);
  engine::DrawFractal();
  ASSERT_TRUE(engine::deepDrawing.main.values.size() > 1);
  const deepviews::Comparison c = deepviews::ComparePixels(kWidth, kHeight, 4, 3);
  EXPECT_EQ(c.worse, 0u);
  EXPECT_GE(c.equal + 1, c.pixels) << c.equal << " of " << c.pixels;
  for (std::size_t i = 0; i < c.exact.size(); i += 3) EXPECT_GT(c.exact[i], 9000) << i;
}

// A deep view of a type that is not drawn deep, or an inverted picture, is a fault the callers
// say, not a picture of one colour.
TEST_F(DeepZoomTest, TypesThatCannotDrawDeepAreAFault) {
  const deepviews::DeepCase& view = deepviews::DeepCases()[0];
  for (const char* name : {"LAMBDA", "SPIDER", "MANDELFN"}) {
    SCOPED_TRACE(name);
    Prepare(view, static_cast<std::uint16_t>(engine::FractalTypeByName(name)), 16, 12);
    EXPECT_NE(engine::DeepDrawingFault(16, 12).find(name), std::string::npos)
        << engine::DeepDrawingFault(16, 12);
  }
  Prepare(view, 1, 16, 12);
  EXPECT_EQ(engine::DeepDrawingFault(16, 12), "");
  // JULIA-POWER of power 3, before any drawing took its parameters.
  Prepare(view, 7, 16, 12);
  engine::SetParams(deepviews::kJuliaRe, deepviews::kJuliaIm, 3.0L, 0.0L);
  EXPECT_EQ(engine::DeepDrawingFault(16, 12), "");
  Prepare(view, 1, 16, 12);
  engine::SetInvert(1);
  EXPECT_NE(engine::DeepDrawingFault(16, 12), "");
  engine::SetInvert(0);
  // Not deep at all: no fault, whatever the type.
  const deepviews::DeepCase shallow{"shallow", 1, "-0.75", "0.1", 1e3L, 300, 16};
  Prepare(shallow, static_cast<std::uint16_t>(engine::FractalTypeByName("LAMBDA")), 16, 12);
  EXPECT_EQ(engine::DeepDrawingFault(16, 12), "");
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
    // The title tells the zoom past the 80-bit range too: MANDEL's start window, 3 wide, over
    // the view's width 4 / (3 XMAG) times its height 2 / MAG.
    if (c.type == 1 && std::string(c.magnification) == "1e10000") {
      char zoom[64];
      std::snprintf(zoom, sizeof zoom, "zoom %.4Lge+10000", 1.125L * engine::deepView.xMagFactor);
      const std::string caption = platform::WindowCaption(false);
      EXPECT_NE(caption.find(zoom), std::string::npos) << caption << " for " << zoom;
    }
    const deepviews::Determined d = deepviews::CompareDetermined(width, height, 8);
    EXPECT_EQ(d.wrong, 0u);
    EXPECT_GT(d.counts, 2u);
  }
}

// A wide view whose reference orbit comes back near 0: a minibrot of period 4200 some 1e-5056
// across beside -2, its nucleus (the test's own Newton's method) at the centre. The reference
// is the nucleus, so every 4200 steps its value lies below the wide bound, and each pixel's
// delta goes from wide numbers to 80 bits and back in every period (rebasing where the full
// value is the smaller). Every determined pixel has the count of a full MPFR iteration. (The
// bailout is 16: orbits near -2 pass within far less than an 80-bit step of |z| = 2.)
TEST_F(DeepZoomTest, AWideMinibrotWhoseReferenceComesBackNear0MatchesAFullPrecisionIteration) {
  constexpr int kPeriod = 4200;
  constexpr mpfr_prec_t kBits = 4 * kPeriod + 400;
  nucleustest::RealNucleus own(kBits);
  nucleustest::OwnRealNewton(kPeriod, kBits, own);
  const engine::WideReal magnification = engine::WideReal(2.0L / 3.0L) / engine::WideOf(own.size);
  std::vector<char> text(kBits / 3 + 64);
  mpfr_snprintf(text.data(), text.size(), "%.*Rf", engine::DeepDecimalsFor(magnification) + 8,
                own.c.get());
  constexpr std::int32_t kWidth = 4, kHeight = 3;
  engine::SetFractalType(1);
  engine::SetBailout(16.0L);
  engine::SetMaxIter(24 * kPeriod);
  engine::SetWindow(0, 0, kWidth, kHeight);
  engine::SetVideoMode(1, 8);
  engine::SetCalcPosition(0, 0);
  ASSERT_TRUE(engine::SetDeepView(text.data(), "0", magnification));
  ASSERT_TRUE(engine::DeepViewIsWide(kWidth, kHeight));
  engine::DrawFractal();
  ASSERT_TRUE(engine::deepDrawing.wide);
  const std::vector<std::uint8_t>& tiny = engine::deepDrawing.main.tiny;
  ASSERT_GT(tiny.size(), static_cast<std::size_t>(2 * kPeriod));
  EXPECT_EQ(tiny[kPeriod], 1);
  EXPECT_EQ(tiny[2 * kPeriod], 1);
  const deepviews::Determined d = deepviews::CompareDetermined(kWidth, kHeight, 8);
  EXPECT_EQ(d.wrong, 0u);
  EXPECT_GT(d.counts, 2u);
  EXPECT_GT(d.highest, static_cast<std::uint32_t>(kPeriod));
}

// The orbit z[0..steps] of z -> z^2 + c from 0.
std::vector<engine::Complex> OrbitOf(engine::Complex c, int steps) {
  std::vector<engine::Complex> orbit{engine::Complex{}};
  for (int m = 0; m < steps; ++m) {
    const engine::Complex& z = orbit.back();
    orbit.push_back(engine::Complex{z.re * z.re - z.im * z.im + c.re, 2.0L * z.re * z.im + c.im});
  }
  return orbit;
}

// A run's factors are those of its single steps one after another from index `first`: each
// step takes a to 2 z a and b to 2 z b + 1, from a = 1 and b = 0.
void ExpectFactorsOfTheSteps(const engine::LinearStep& run,
                             const std::vector<engine::Complex>& orbit, std::size_t first) {
  engine::Complex a{1.0L, 0.0L}, b{};
  for (std::size_t m = first; m < first + run.length; ++m) {
    const engine::Complex slope{2.0L * orbit[m].re, 2.0L * orbit[m].im};
    a = engine::Complex{slope.re * a.re - slope.im * a.im, slope.re * a.im + slope.im * a.re};
    b = engine::Complex{slope.re * b.re - slope.im * b.im + 1.0L,
                        slope.re * b.im + slope.im * b.re};
  }
  EXPECT_LE(std::hypot(run.a.re - a.re, run.a.im - a.im), 1e-15L * std::hypot(a.re, a.im));
  EXPECT_LE(std::hypot(run.b.re - b.re, run.b.im - b.im), 1e-15L * std::hypot(b.re, b.im));
}

// An orbit that starts at 0 never skips its first step, so every delta (after each rebase too)
// continues from index 1: the runs start there, and the longest one from 1 is the product of
// the single steps it covers.
TEST(BilinearTableTest, RunsOfAnOrbitFrom0StartAtIndex1) {
  const std::vector<engine::Complex> orbit = OrbitOf(engine::Complex{-0.5L, 0.1L}, 64);
  engine::BilinearTable table;
  table.Build(orbit, 2, true, 1e-30L);
  EXPECT_EQ(table.Find(0, 1e-80L, 64), nullptr);
  const engine::LinearStep* run = table.Find(1, 1e-80L, 64);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->length, 32u);
  ExpectFactorsOfTheSteps(*run, orbit, 1);
  // The room bounds the run, and a delta beyond the single step's radius finds none.
  const engine::LinearStep* shorter = table.Find(1, 1e-80L, 20);
  ASSERT_NE(shorter, nullptr);
  EXPECT_EQ(shorter->length, 16u);
  EXPECT_EQ(table.Find(1, 1.0L, 64), nullptr);
  // From 33 (32 past the origin) the runs are aligned again.
  const engine::LinearStep* next = table.Find(33, 1e-80L, 64);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->length, 16u);
}

// From a stretch's start the lookup takes a run of any length within it (the tree's runs are
// aligned powers of two), its factors those of the single steps one after another, bounded
// by the room and by the delta as the tree's are; elsewhere it is the tree's.
TEST(BilinearTableTest, RunsFromAStretchStartHaveAnyLength) {
  const std::vector<engine::Complex> orbit = OrbitOf(engine::Complex{-0.5L, 0.1L}, 64);
  engine::BilinearTable table;
  table.Build(orbit, 2, true, 1e-30L);
  ASSERT_EQ(table.Stretches(), 1u);
  EXPECT_EQ(table.StretchEnd(1), 64u);
  const engine::LinearStep* run = table.FindLongest(1, 1e-80L, 64);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->length, 63u);
  ExpectFactorsOfTheSteps(*run, orbit, 1);
  const engine::LinearStep* shorter = table.FindLongest(1, 1e-80L, 20);
  ASSERT_NE(shorter, nullptr);
  EXPECT_EQ(shorter->length, 20u);
  // Larger deltas take shorter runs, each admitting the delta; none beyond the single step.
  std::uint32_t previous = 64;
  for (Extended z2 = 1e-80L; z2 < 1.0L; z2 *= 1e4L) {
    const engine::LinearStep* found = table.FindLongest(1, z2, 64);
    if (found == nullptr) {
      previous = 0;
      continue;
    }
    EXPECT_LT(z2, found->radius2);
    EXPECT_LE(found->length, previous);
    previous = found->length;
  }
  EXPECT_EQ(table.FindLongest(1, 1.0L, 64), nullptr);
  EXPECT_EQ(table.FindLongest(33, 1e-80L, 64), table.Find(33, 1e-80L, 64));
  EXPECT_EQ(table.FindLongest(0, 1e-80L, 64), nullptr);
}

// A run through the stretch's whole length moves a small delta as the exact perturbed steps
// do, to the rounding of the steps.
TEST(BilinearTableTest, AStretchRunFollowsTheExactSteps) {
  const engine::Complex c{-0.5L, 0.1L};
  const std::vector<engine::Complex> orbit = OrbitOf(c, 64);
  const engine::Complex dc{3e-31L, -7e-31L};
  engine::BilinearTable table;
  table.Build(orbit, 2, true, 1e-30L);
  engine::Complex z = dc;  // the delta at index 1
  const engine::LinearStep* run = table.FindLongest(1, z.re * z.re + z.im * z.im, 64);
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(run->length, 63u);
  const engine::Complex skipped{
      run->a.re * z.re - run->a.im * z.im + run->b.re * dc.re - run->b.im * dc.im,
      run->a.re * z.im + run->a.im * z.re + run->b.re * dc.im + run->b.im * dc.re};
  for (std::size_t m = 1; m < 64; ++m) {
    const engine::Complex s{2.0L * orbit[m].re + z.re, 2.0L * orbit[m].im + z.im};
    z = engine::Complex{z.re * s.re - z.im * s.im + dc.re, z.re * s.im + z.im * s.re + dc.im};
  }
  EXPECT_LE(std::hypot(skipped.re - z.re, skipped.im - z.im), 1e-15L * std::hypot(z.re, z.im));
}

// Stretches end at orbit values near 0 (the step from such a value is taken alone) and the next
// one starts after it, so a delta that follows a periodic reference crosses each period's
// stretch in one run.
TEST(BilinearTableTest, StretchesEndAtValuesNearZero) {
  std::vector<engine::Complex> orbit(41, engine::Complex{0.5L, 0.25L});
  orbit[0] = engine::Complex{};
  for (std::size_t m = 10; m < orbit.size(); m += 10) orbit[m] = engine::Complex{1e-30L, 0.0L};
  engine::BilinearTable table;
  table.Build(orbit, 2, true, 1e-40L);
  EXPECT_EQ(table.Stretches(), 4u);
  for (std::size_t start : {1u, 11u, 21u, 31u}) {
    SCOPED_TRACE(start);
    const std::size_t end = start == 1 ? 10 : start + 9;
    EXPECT_EQ(table.StretchEnd(start), end);
    const engine::LinearStep* run = table.FindLongest(start, 1e-90L, 100);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->length, end - start);
  }
  EXPECT_EQ(table.StretchEnd(5), 5u);
  EXPECT_EQ(table.StretchEnd(10), 10u);
}

}  // namespace
