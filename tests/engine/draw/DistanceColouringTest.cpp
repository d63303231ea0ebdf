// DIST, the distance estimate: against an orbit and derivative iterated in MPFR by the test
// itself, shallow and deep, through the drawing's own routines and on the screen; and drawings
// whose formulas do not read DIST keep their routines and their pixels.
#include "engine/draw/DistanceColouring.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "FreshProgram.h"
#include "engine/DeepViews.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/Picture.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/Perturbation.h"
#include "engine/draw/Colouring.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/draw/DrawingPlan.h"
#include "engine/draw/OffscreenRenderer.h"
#include "engine/draw/Render.h"
#include "engine/iterate/IterationFormulas.h"
#include "engine/iterate/PairedLoops.h"
#include "formula/FormulaOperations.h"
#include "graphics/VesaScreen.h"
#include "platform/FrontEnd.h"
#include "platform/Machine.h"

namespace {

using engine::Complex;
using engine::fractalParams;
using platform::Extended;

// A complex number in MPFR.
class Exact {
 public:
  explicit Exact(mpfr_prec_t bits) {
    mpfr_init2(re, bits);
    mpfr_init2(im, bits);
    mpfr_set_zero(re, 1);
    mpfr_set_zero(im, 1);
  }
  ~Exact() {
    mpfr_clear(re);
    mpfr_clear(im);
  }
  Exact(const Exact&) = delete;
  Exact& operator=(const Exact&) = delete;

  mpfr_t re, im;
};

// out = a b (out may be a or b).
void Multiply(Exact& out, const Exact& a, const Exact& b, mpfr_prec_t bits) {
  Exact product(bits);
  mpfr_t t;
  mpfr_init2(t, bits);
  mpfr_mul(product.re, a.re, b.re, MPFR_RNDN);
  mpfr_mul(t, a.im, b.im, MPFR_RNDN);
  mpfr_sub(product.re, product.re, t, MPFR_RNDN);
  mpfr_mul(product.im, a.re, b.im, MPFR_RNDN);
  mpfr_mul(t, a.im, b.re, MPFR_RNDN);
  mpfr_add(product.im, product.im, t, MPFR_RNDN);
  mpfr_set(out.re, product.re, MPFR_RNDN);
  mpfr_set(out.im, product.im, MPFR_RNDN);
  mpfr_clear(t);
}

// `steps` steps of z -> z^n + c from z with the derivative d -> n z^(n-1) d + (1 by c, 0 by
// z0), then 2 |z| ln|z| / |d| over the pixel width: the distance in pixels.
Extended ExactDistance(Exact& z, Exact& d, const Exact& c, int power, bool byC, std::size_t steps,
                       mpfr_srcptr pixelWidth, mpfr_prec_t bits) {
  Exact slope(bits), zn(bits);
  for (std::size_t i = 0; i < steps; ++i) {
    mpfr_set(slope.re, z.re, MPFR_RNDN);
    mpfr_set(slope.im, z.im, MPFR_RNDN);
    for (int k = 2; k < power; ++k) Multiply(slope, slope, z, bits);  // z^(n-1)
    Multiply(zn, slope, z, bits);                                     // z^n
    mpfr_mul_si(slope.re, slope.re, power, MPFR_RNDN);
    mpfr_mul_si(slope.im, slope.im, power, MPFR_RNDN);
    Multiply(d, slope, d, bits);
    if (byC) mpfr_add_ui(d.re, d.re, 1, MPFR_RNDN);
    mpfr_add(z.re, zn.re, c.re, MPFR_RNDN);
    mpfr_add(z.im, zn.im, c.im, MPFR_RNDN);
  }
  mpfr_t size, slopeSize, t;
  mpfr_inits2(bits, size, slopeSize, t, static_cast<mpfr_ptr>(nullptr));
  mpfr_hypot(size, z.re, z.im, MPFR_RNDN);
  mpfr_hypot(slopeSize, d.re, d.im, MPFR_RNDN);
  mpfr_log(t, size, MPFR_RNDN);
  mpfr_mul(size, size, t, MPFR_RNDN);
  mpfr_mul_ui(size, size, 2, MPFR_RNDN);
  mpfr_div(size, size, slopeSize, MPFR_RNDN);
  mpfr_div(size, size, pixelWidth, MPFR_RNDN);
  const Extended distance = mpfr_get_ld(size, MPFR_RNDN);
  mpfr_clears(size, slopeSize, t, static_cast<mpfr_ptr>(nullptr));
  return distance;
}

Extended ExactDistance(Exact& z, Exact& d, const Exact& c, int power, bool byC, std::size_t steps,
                       Extended pixelWidth, mpfr_prec_t bits) {
  mpfr_t width;
  mpfr_init2(width, 64);
  mpfr_set_ld(width, pixelWidth, MPFR_RNDN);
  const Extended distance = ExactDistance(z, d, c, power, byC, steps, width, bits);
  mpfr_clear(width);
  return distance;
}

// The distance a pixel's routine left, as the colouring computes it.
Extended PixelDistance(const engine::PixelState& pixel) {
  return formula::operation::Distance(pixel.lastZ.re, pixel.lastZ.im, pixel.derivative.re,
                                      pixel.derivative.im);
}

// Within `relative` of the exact distance, or within 1e-12 pixels of it: an 80-bit orbit's
// rounding errors grow with its derivative, so the distance a pixel's point lies from the set
// has an error of about the same fraction of a pixel wherever it lies (the rounding of the
// point's own coordinates carried to the end), far below anything a picture shows.
bool Near(Extended value, Extended expected, Extended relative) {
  return std::fabs(value - expected) <= relative * std::fabs(expected) + 1e-12L;
}

// The byte of DIST*4 as drawn: the exact distance's, or one of its neighbours' where the exact
// value lies within rounding of a whole number.
bool DrawnByteFits(std::uint8_t byte, Extended exact) {
  for (const Extended factor : {1.0L, 1.0L + 1e-9L, 1.0L - 1e-9L}) {
    if (engine::ToByte(4.0L * exact * factor) == byte) return true;
  }
  return false;
}

struct ShallowCase {
  const char* name;
  std::uint16_t type;
  std::array<Extended, 4> params;
  const char* test;  // a bailout test, "" for the type's own
  bool cycleChecks;
  bool fpu;             // without, MANDEL and JULIA run their power routines
  Extended corners[4];  // xMin, yMin, xMax, yMax
  std::uint16_t maxIter;
  Extended bailout;  // 0: the type's own
};

class DistanceColouringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FreshMachine();
    testsupport::FreshEngine();
    testsupport::FreshScreen();
    engine::ClearDeepView();
  }
  void TearDown() override {
    engine::SetDrawingThreadCount(0);
    engine::ClearDeepView();
    graphics::vesaScreen.Done();
  }

  // 320 x 200 at 16.7 million colours, the window at the top left.
  static void Screen24(std::int32_t width, std::int32_t height) {
    ASSERT_EQ(graphics::vesaScreen.SetModeByIndex(16), 0);
    ASSERT_EQ(graphics::vesaScreen.depth, 24);
    engine::SetVideoMode(16, 24);
    engine::SetWindow(0, 0, width, height);
    engine::SetCalcPosition(0, 0);
  }

  static void Prepare(const ShallowCase& c, std::int32_t width, std::int32_t height) {
    engine::SetFractalType(c.type);
    engine::SetParams(c.params[0], c.params[1], c.params[2], c.params[3]);
    if (*c.test != 0) engine::SetBailoutTest(c.test);
    engine::engineState.cycleChecks = c.cycleChecks;
    engine::engineState.fpuPresent = c.fpu;
    engine::SetCorners(c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
    engine::SetMaxIter(c.maxIter);
    if (c.bailout != 0.0L) engine::SetBailout(c.bailout);
    Screen24(width, height);
  }
};

const ShallowCase kShallowCases[] = {
    {"MANDEL", 1, {0, 0, 0, 0}, "", true, true, {-2.2L, -1.2L, 0.8L, 1.2L}, 200, 0},
    {"MANDEL seahorses, bailout 1e6",
     1,
     {0, 0, 0, 0},
     "",
     true,
     true,
     {-0.76L, 0.08L, -0.72L, 0.11L},
     600,
     1e6L},
    {"MANDEL without cycle checks",
     1,
     {0, 0, 0, 0},
     "",
     false,
     true,
     {-2.2L, -1.2L, 0.8L, 1.2L},
     200,
     0},
    {"MANDEL as its power routine",
     1,
     {0, 0, 0, 0},
     "",
     true,
     false,
     {-2.2L, -1.2L, 0.8L, 1.2L},
     200,
     0},
    {"MANDEL with the REAL test",
     1,
     {0, 0, 0, 0},
     "REAL",
     true,
     true,
     {-2.2L, -1.2L, 0.8L, 1.2L},
     200,
     0},
    {"MANDEL-BIO", 2, {0, 0, 0, 0}, "", true, true, {-2.2L, -1.2L, 0.8L, 1.2L}, 200, 0},
    {"MANDEL-POWER 3", 3, {3, 0, 0, 0}, "", true, true, {-1.5L, -1.2L, 1.5L, 1.2L}, 200, 0},
    {"MANDEL-POWER 5", 3, {5, 0, 0, 0}, "", true, true, {-1.5L, -1.2L, 1.5L, 1.2L}, 200, 0},
    {"JULIA", 5, {-0.125L, 0.75L, 0, 0}, "", true, true, {-1.6L, -1.2L, 1.6L, 1.2L}, 300, 0},
    {"JULIA as its power routine",
     5,
     {-0.125L, 0.75L, 0, 0},
     "",
     true,
     false,
     {-1.6L, -1.2L, 1.6L, 1.2L},
     300,
     0},
    {"JULIA-POWER 3", 7, {0.4L, 0.1L, 3, 0}, "", true, true, {-1.6L, -1.2L, 1.6L, 1.2L}, 300, 0},
};

int PowerOf(const ShallowCase& c) {
  if (c.type == 3) return static_cast<int>(c.params[0]);
  if (c.type == 7) return static_cast<int>(c.params[2]);
  return 2;
}

// Each shallow case through the routine the drawing plans: the distance of every escaped
// pixel within 1e-9 of the MPFR one, 0 for the others; and drawn as DIST*4 on the screen, alone
// and with workers, the same bytes.
TEST_F(DistanceColouringTest, ShallowDistancesMatchAnExactDerivative) {
  constexpr std::int32_t kWidth = 32, kHeight = 24;
  constexpr mpfr_prec_t kBits = 256;
  for (const ShallowCase& c : kShallowCases) {
    SCOPED_TRACE(c.name);
    Prepare(c, kWidth, kHeight);
    ASSERT_EQ(engine::SetOutsideRed("ITER"), 0);
    ASSERT_EQ(engine::SetOutsideGreen("DIST*4"), 0);
    ASSERT_EQ(engine::SetOutsideBlue("0"), 0);

    engine::SettleDrawingValues();
    engine::SelectFormula();
    const bool julia = c.type >= 5;
    const bool startsAtC =
        engine::FormulaOf(engine::engineState.formulaRoutine) == engine::Formula::MandelbrotPower;
    engine::Drawing drawing;
    drawing.routine = engine::engineState.formulaRoutine;
    drawing.paired = engine::PairedRoutineFor(drawing.routine);
    drawing.constants = engine::CurrentIterationConstants();
    drawing.stepX = (fractalParams.xMax - fractalParams.xMin) / kWidth;
    drawing.stepY = (fractalParams.yMax - fractalParams.yMin) / kHeight;
    engine::PlanDistanceColouring(drawing, fractalParams, 24, 1);
    ASSERT_NE(engine::DistanceRoutineFor(engine::engineState.formulaRoutine), nullptr);
    EXPECT_EQ(drawing.routine, engine::DistanceRoutineFor(engine::engineState.formulaRoutine));
    EXPECT_EQ(drawing.paired, nullptr);
    EXPECT_EQ(engine::FormulaOf(drawing.routine),
              engine::FormulaOf(engine::engineState.formulaRoutine));
    EXPECT_EQ(engine::ChecksCycles(drawing.routine), c.cycleChecks);

    std::vector<Extended> expected;
    std::size_t escaped = 0;
    Extended y = drawing.yMax = fractalParams.yMax;
    for (std::int32_t row = 0; row < kHeight; ++row, y -= drawing.stepY) {
      Extended x = fractalParams.xMin;
      for (std::int32_t col = 0; col < kWidth; ++col, x += drawing.stepX) {
        engine::PixelState pixel;
        pixel.constants = &drawing.constants;
        drawing.routine(x, y, pixel);
        engine::PixelState plain;
        plain.constants = &drawing.constants;
        engine::engineState.formulaRoutine(x, y, plain);
        ASSERT_EQ(pixel.iterCount, plain.iterCount);
        ASSERT_EQ(pixel.lastZ.re, plain.lastZ.re);
        ASSERT_EQ(pixel.lastZ.im, plain.lastZ.im);
        if (pixel.iterCount >= c.maxIter) {
          EXPECT_EQ(PixelDistance(pixel), 0.0L) << col << "," << row;
          expected.push_back(0.0L);
          continue;
        }
        Exact z(kBits), d(kBits), k(kBits);
        mpfr_set_ld(julia ? k.re : z.re, julia ? drawing.constants.params[0] : 0.0L, MPFR_RNDN);
        mpfr_set_ld(julia ? k.im : z.im, julia ? drawing.constants.params[1] : 0.0L, MPFR_RNDN);
        mpfr_set_ld(julia ? z.re : k.re, x, MPFR_RNDN);
        mpfr_set_ld(julia ? z.im : k.im, y, MPFR_RNDN);
        if (julia) mpfr_set_ui(d.re, 1, MPFR_RNDN);
        const std::size_t steps = pixel.iterCount + (startsAtC ? 1u : 0u);
        const Extended exact =
            ExactDistance(z, d, k, PowerOf(c), !julia, steps, drawing.stepX, kBits);
        EXPECT_TRUE(Near(PixelDistance(pixel), exact, 1e-9L))
            << col << "," << row << ": " << PixelDistance(pixel) << " against " << exact;
        expected.push_back(exact);
        ++escaped;
      }
    }
    EXPECT_GT(escaped, expected.size() / 4);

    for (const unsigned threads : {1u, 3u}) {
      SCOPED_TRACE(threads);
      engine::SetDrawingThreadCount(threads);
      engine::SetCalcPosition(0, 0);
      engine::DrawFractal();
      for (std::int32_t row = 0; row < kHeight; ++row) {
        for (std::int32_t col = 0; col < kWidth; ++col) {
          const graphics::Colour3 colour = graphics::vesaScreen.GetPixel(col, row);
          const Extended exact = expected[static_cast<std::size_t>(row * kWidth + col)];
          if (exact == 0.0L) continue;  // inside: the inside formula's
          ASSERT_TRUE(DrawnByteFits(colour[1], exact))
              << col << "," << row << ": " << int{colour[1]} << " for " << exact;
        }
      }
    }
  }
}

// Deep views: the perturbed routines' distances within 1e-6 of an MPFR orbit and derivative
// wherever the count is MPFR's own (the undetermined pixels are left out), for minibrots at
// 1e-30 and 1e-300, a spiral, a power type and a Julia set.
TEST_F(DistanceColouringTest, DeepDistancesMatchAnExactDerivative) {
  struct DeepVariant {
    std::size_t view;
    std::uint16_t type;
    Extended power;
  };
  const DeepVariant variants[] = {{0, 1, 2}, {2, 1, 2}, {3, 1, 2}, {3, 3, 3}, {6, 5, 2}};
  constexpr std::int32_t kWidth = 16, kHeight = 12;
  for (const DeepVariant& variant : variants) {
    const deepviews::DeepCase& view = deepviews::DeepCases()[variant.view];
    SCOPED_TRACE(std::string(view.name) + " type " + std::to_string(variant.type));
    engine::SetFractalType(variant.type);
    if (variant.type >= 5) engine::SetParams(deepviews::kJuliaRe, deepviews::kJuliaIm, 2, 0);
    if (variant.type == 3) engine::SetParams(variant.power, 0, 0, 0);
    engine::SetMaxIter(view.maxIter);
    Screen24(kWidth, kHeight);
    ASSERT_TRUE(engine::SetDeepView(view.centreX, view.centreY, view.magnification));
    ASSERT_EQ(engine::SetOutsideRed("ITER"), 0);
    ASSERT_EQ(engine::SetOutsideGreen("DIST*4"), 0);
    engine::DrawFractal();
    ASSERT_TRUE(engine::deepDrawing.main.values.size() > 1);
    const Extended pixelWidth = 2.0L * engine::deepDrawing.halfWidth / kWidth;
    EXPECT_EQ(engine::deepDrawing.pixelWidth, pixelWidth);

    std::vector<Extended> xs, ys;
    deepviews::PixelDeltas(kWidth, kHeight, xs, ys);
    const auto bits = static_cast<mpfr_prec_t>(engine::deepDrawing.bits);
    const bool julia = variant.type >= 5;
    const std::size_t offset = engine::deepDrawing.offset;
    std::size_t compared = 0, escaped = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      engine::PixelState pixel;
      const std::uint32_t count = engine::PerturbedDistanceRoutine(xs[i], ys[i], pixel);
      engine::PixelState plain;
      ASSERT_EQ(engine::PerturbedRoutine(xs[i], ys[i], plain), count);
      ASSERT_EQ(pixel.lastZ.re, plain.lastZ.re);
      ASSERT_EQ(pixel.lastZ.im, plain.lastZ.im);
      if (count >= view.maxIter) {
        EXPECT_EQ(PixelDistance(pixel), 0.0L) << i;
        continue;
      }
      ++escaped;
      engine::PixelState exactPixel;
      if (engine::ExactDeepPixel(xs[i], ys[i], exactPixel) != count) continue;  // undetermined
      Exact z(bits), d(bits), k(bits), point(bits);
      mpfr_set_str(point.re, view.centreX, 10, MPFR_RNDN);
      mpfr_set_str(point.im, view.centreY, 10, MPFR_RNDN);
      Exact delta(bits);
      mpfr_set_ld(delta.re, xs[i], MPFR_RNDN);
      mpfr_set_ld(delta.im, ys[i], MPFR_RNDN);
      mpfr_add(point.re, point.re, delta.re, MPFR_RNDN);
      mpfr_add(point.im, point.im, delta.im, MPFR_RNDN);
      if (julia) {
        mpfr_set(z.re, point.re, MPFR_RNDN);
        mpfr_set(z.im, point.im, MPFR_RNDN);
        mpfr_set_ld(k.re, deepviews::kJuliaRe, MPFR_RNDN);
        mpfr_set_ld(k.im, deepviews::kJuliaIm, MPFR_RNDN);
        mpfr_set_ui(d.re, 1, MPFR_RNDN);
      } else {
        mpfr_set(k.re, point.re, MPFR_RNDN);
        mpfr_set(k.im, point.im, MPFR_RNDN);
      }
      const Extended exact = ExactDistance(z, d, k, static_cast<int>(variant.power), !julia,
                                           pixel.iterCount + offset, pixelWidth, bits);
      EXPECT_TRUE(Near(PixelDistance(pixel), exact, 1e-6L))
          << i << ": " << PixelDistance(pixel) << " against " << exact;
      ++compared;
      // The screen shows it too.
      const std::int32_t col = static_cast<std::int32_t>(i) % kWidth;
      const std::int32_t row = static_cast<std::int32_t>(i) / kWidth;
      EXPECT_TRUE(DrawnByteFits(graphics::vesaScreen.GetPixel(col, row)[1], exact)) << i;
    }
    EXPECT_GT(escaped, xs.size() / 4);
    EXPECT_GE(compared * 100, escaped * 95);
  }
}

// Formulas without DIST: the drawing keeps its routine and paired loop; with DIST in one
// channel the other channels are the same bytes, in every way a picture is drawn. Types
// without a derivative and inverted pictures give DIST 0.
TEST_F(DistanceColouringTest, OtherChannelsAndDrawingsWithoutDistStayTheSame) {
  struct Case {
    const char* name;
    std::uint16_t type;
    std::uint8_t invert;
    std::size_t deepView;  // of deepviews::DeepCases(), or none
    bool tracks;           // the type has a derivative
  };
  constexpr std::size_t kShallow = 99;
  const Case cases[] = {
      {"MANDEL", 1, 0, kShallow, true},
      {"JULIA", 5, 0, kShallow, true},
      {"MANDEL-POWER", 3, 0, kShallow, true},
      {"LAMBDA", 21, 0, kShallow, false},
      {"inverted MANDEL", 1, 1, kShallow, false},
      {"deep MANDEL", 1, 0, 0, true},
      {"deep JULIA", 5, 0, 6, true},
  };
  constexpr std::int32_t kWidth = 24, kHeight = 18;
  for (const Case& c : cases) {
    for (const unsigned threads : {1u, 3u}) {
      SCOPED_TRACE(std::string(c.name) + " threads " + std::to_string(threads));
      engine::SetDrawingThreadCount(threads);
      std::vector<graphics::Colour3> pictures[2];
      for (int withDistance = 0; withDistance < 2; ++withDistance) {
        testsupport::FreshEngine();
        engine::ClearDeepView();
        engine::SetFractalType(c.type);
        if (c.type == 3) engine::SetParams(3, 0, 0, 0);
        if (c.type == 5 && c.deepView != kShallow) {
          engine::SetParams(deepviews::kJuliaRe, deepviews::kJuliaIm, 0, 0);
        }
        engine::SetInvert(c.invert);
        engine::SetMaxIter(c.deepView != kShallow ? deepviews::DeepCases()[c.deepView].maxIter
                                                  : 150);
        Screen24(kWidth, kHeight);
        if (c.deepView != kShallow) {
          const deepviews::DeepCase& view = deepviews::DeepCases()[c.deepView];
          ASSERT_TRUE(engine::SetDeepView(view.centreX, view.centreY, view.magnification));
        }
        ASSERT_EQ(engine::SetOutsideRed("ITER*8"), 0);
        ASSERT_EQ(engine::SetOutsideGreen("POT"), 0);
        ASSERT_EQ(engine::SetOutsideBlue(withDistance != 0 ? "DIST*4+1" : "1"), 0);
        ASSERT_EQ(engine::SetInsideRed("ZMAG*100"), 0);
        ASSERT_EQ(engine::SetInsideBlue(withDistance != 0 ? "DIST+7" : "7"), 0);
        engine::DrawFractal();
        for (std::int32_t row = 0; row < kHeight; ++row) {
          for (std::int32_t col = 0; col < kWidth; ++col) {
            pictures[withDistance].push_back(graphics::vesaScreen.GetPixel(col, row));
          }
        }
      }
      // Blue tells inside (7) from outside (1) in the picture without DIST.
      std::size_t inside = 0, distances = 0;
      for (std::size_t i = 0; i < pictures[0].size(); ++i) {
        ASSERT_EQ(pictures[0][i][0], pictures[1][i][0]) << i;
        ASSERT_EQ(pictures[0][i][1], pictures[1][i][1]) << i;
        if (pictures[0][i][2] == 7) {
          ++inside;
          EXPECT_EQ(pictures[1][i][2], 7) << i;  // no distance inside: 0 + 7
        } else if (pictures[1][i][2] != 1) {
          ++distances;
        }
      }
      EXPECT_LT(inside, pictures[0].size());
      if (c.tracks) {
        EXPECT_GT(distances, 0u);
      } else {
        EXPECT_EQ(distances, 0u);  // every outside pixel reads 0
      }
    }
  }
}

// Past the 80-bit exponent: the wide routines' distances against an MPFR orbit and derivative
// in every pixel whose count is determined (MPFR's own under a 1e-15-pixel shift), for the
// tip i at 1e-5000 and 1e-10000 and a Julia set at 1e-10000; the counts and the other channels
// are those of the same view without DIST.
TEST_F(DistanceColouringTest, WideDistancesMatchAnExactDerivative) {
  const std::size_t cases[] = {0, 1, 3};  // of deepviews::WideCases()
  constexpr std::int32_t kWidth = 4, kHeight = 3;
  constexpr std::size_t kChecked = 3;
  for (const std::size_t index : cases) {
    const deepviews::WideCase& view = deepviews::WideCases()[index];
    SCOPED_TRACE(view.name);
    std::vector<graphics::Colour3> pictures[2];
    for (int withDistance = 0; withDistance < 2; ++withDistance) {
      testsupport::FreshEngine();
      engine::ClearDeepView();
      ASSERT_TRUE(deepviews::SetWideCase(view, kWidth, kHeight, 16));
      Screen24(kWidth, kHeight);
      ASSERT_TRUE(engine::DeepViewIsWide(kWidth, kHeight));
      ASSERT_EQ(engine::SetOutsideRed("ITER*8"), 0);
      ASSERT_EQ(engine::SetOutsideGreen(withDistance != 0 ? "DIST*4" : "1"), 0);
      ASSERT_EQ(engine::SetInsideGreen("1"), 0);
      engine::DrawFractal();
      ASSERT_TRUE(engine::deepDrawing.wide);
      for (std::int32_t row = 0; row < kHeight; ++row) {
        for (std::int32_t col = 0; col < kWidth; ++col) {
          pictures[withDistance].push_back(graphics::vesaScreen.GetPixel(col, row));
        }
      }
    }
    for (std::size_t i = 0; i < pictures[0].size(); ++i) {
      EXPECT_EQ(pictures[0][i][0], pictures[1][i][0]) << i;
      EXPECT_EQ(pictures[0][i][2], pictures[1][i][2]) << i;
    }

    // The drawing's width is in its shifted deltas; the true one is 2^-deltaShift of it.
    const engine::DeepDrawing& deep = engine::deepDrawing;
    const Extended pixelWidth = 2.0L * deep.halfWidth / kWidth;
    EXPECT_EQ(deep.pixelWidth, pixelWidth);
    std::vector<Extended> xs, ys;
    deepviews::PixelDeltas(kWidth, kHeight, xs, ys);
    const auto bits = static_cast<mpfr_prec_t>(deep.bits);
    const bool julia = view.type >= 5;
    std::vector<engine::PixelState> tracked(xs.size()), plain(xs.size());
    engine::WidePerturbedDistancePairs(xs.size(), xs.data(), ys.data(), tracked.data());
    engine::WidePerturbedPairs(xs.size(), xs.data(), ys.data(), plain.data());
    std::vector<Extended> exact(xs.size(), -1.0L);
    std::vector<std::uint8_t> determined(xs.size(), 0);
    const Extended shift = 1e-15L * pixelWidth;
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      ASSERT_EQ(tracked[i].pixelIter, plain[i].pixelIter) << i;
      ASSERT_EQ(tracked[i].lastZ.re, plain[i].lastZ.re) << i;
      ASSERT_EQ(tracked[i].lastZ.im, plain[i].lastZ.im) << i;
      // Every third pixel against MPFR (one in each row, spread over the columns): the exact
      // iterations at these depths are the test's whole cost.
      if (i % kChecked != 0) continue;
      workers.emplace_back([&, i] {
        // MPFR keeps constants (the log's) per thread: freed when the worker ends.
        struct FreeCache {
          ~FreeCache() { mpfr_free_cache(); }
        } freeCache;
        const std::uint32_t count = tracked[i].iterCount;
        engine::PixelState pixel;
        if (engine::ExactDeepPixel(xs[i], ys[i], pixel) != count ||
            engine::ExactDeepPixel(xs[i] + shift, ys[i] + shift, pixel) != count) {
          return;
        }
        determined[i] = 1;
        if (count >= view.maxIter) return;
        Exact z(bits), d(bits), k(bits), point(bits), delta(bits);
        mpfr_set_str(point.re, deep.centreX.c_str(), 10, MPFR_RNDN);
        mpfr_set_str(point.im, deep.centreY.c_str(), 10, MPFR_RNDN);
        mpfr_set_ld(delta.re, xs[i], MPFR_RNDN);
        mpfr_set_ld(delta.im, ys[i], MPFR_RNDN);
        const auto unshift = static_cast<long>(-deep.deltaShift);
        mpfr_mul_2si(delta.re, delta.re, unshift, MPFR_RNDN);
        mpfr_mul_2si(delta.im, delta.im, unshift, MPFR_RNDN);
        mpfr_add(point.re, point.re, delta.re, MPFR_RNDN);
        mpfr_add(point.im, point.im, delta.im, MPFR_RNDN);
        if (julia) {
          mpfr_set(z.re, point.re, MPFR_RNDN);
          mpfr_set(z.im, point.im, MPFR_RNDN);
          mpfr_set_ld(k.re, deepviews::kJuliaRe, MPFR_RNDN);
          mpfr_set_ld(k.im, deepviews::kJuliaIm, MPFR_RNDN);
          mpfr_set_ui(d.re, 1, MPFR_RNDN);
        } else {
          mpfr_set(k.re, point.re, MPFR_RNDN);
          mpfr_set(k.im, point.im, MPFR_RNDN);
        }
        mpfr_t width;
        mpfr_init2(width, 64);
        mpfr_set_ld(width, pixelWidth, MPFR_RNDN);
        mpfr_mul_2si(width, width, unshift, MPFR_RNDN);
        exact[i] = ExactDistance(z, d, k, view.power, !julia, count + deep.offset, width, bits);
        mpfr_clear(width);
      });
    }
    for (std::thread& worker : workers) worker.join();
    std::size_t compared = 0;
    for (std::size_t i = 0; i < xs.size(); i += kChecked) {
      if (determined[i] == 0) continue;
      if (tracked[i].iterCount >= view.maxIter) {
        EXPECT_EQ(PixelDistance(tracked[i]), 0.0L) << i;
        continue;
      }
      EXPECT_TRUE(Near(PixelDistance(tracked[i]), exact[i], 1e-6L))
          << i << ": " << PixelDistance(tracked[i]) << " against " << exact[i];
      EXPECT_TRUE(DrawnByteFits(pictures[1][i][1], exact[i])) << i;
      ++compared;
    }
    EXPECT_GE(compared * 2 * kChecked, xs.size()) << "too few determined pixels";
  }
}

// Collects an off-screen picture's bands.
class PictureSink : public engine::BandSink {
 public:
  bool TakeBand(const engine::RgbBand& band) noexcept override {
    rgb.insert(
        rgb.end(), band.rgb,
        band.rgb + static_cast<std::size_t>(band.rows) * static_cast<std::size_t>(band.width) * 3);
    return true;
  }
  std::vector<std::uint8_t> rgb;
};

// Off the screen DIST counts pixels of the finished picture, not samples: a supersampled
// picture of a region where the distance changes slowly (left of the set's tip, some 10 to 200
// pixels away) shows the values of the picture without supersampling, on the program's road
// and drawn alone. The screen's drawing of the same window shows them too.
TEST_F(DistanceColouringTest, SupersampledPicturesCountDistanceInTheirOwnPixels) {
  constexpr std::int32_t kWidth = 16, kHeight = 12;
  engine::SetFractalType(1);
  engine::SetCorners(-2.6L, -0.1L, -2.3L, 0.125L);
  engine::SetMaxIter(100);
  engine::SetBailout(1000.0L);
  Screen24(kWidth, kHeight);
  ASSERT_EQ(engine::SetOutsideRed("DIST"), 0);
  ASSERT_EQ(engine::SetOutsideGreen("ITER"), 0);
  fractalParams.bitsPerPixel = 24;
  std::vector<std::uint8_t> pictures[3];
  for (const std::int32_t n : {1, 2, 4}) {
    engine::RenderRequest request;
    request.width = kWidth;
    request.height = kHeight;
    request.supersampling = n;
    request.threads = 2;
    PictureSink sink;
    ASSERT_EQ(engine::RenderPicture(request, sink), engine::RenderResult::Complete);
    pictures[n / 2] = sink.rgb;
  }
  // A picture drawn on its own values, apart from the program's fractal, the same.
  engine::Picture picture = engine::PictureFromGlobals();
  picture.width = kWidth;
  picture.height = kHeight;
  picture.supersampling = 2;
  PictureSink alone;
  engine::BandTarget target;
  target.threads = 2;
  ASSERT_EQ(engine::RenderAlone(picture, target, alone), engine::RenderResult::Complete);
  EXPECT_EQ(alone.rgb, pictures[1]);
  engine::DrawFractal();
  for (std::int32_t i = 0; i < kWidth * kHeight; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * 3;
    const int plain = pictures[0][at];
    EXPECT_GE(plain, 10) << i;
    EXPECT_LE(plain, 200) << i;
    EXPECT_EQ(graphics::vesaScreen.GetPixel(i % kWidth, i / kWidth)[0], plain) << i;
    EXPECT_NEAR(pictures[1][at], plain, 2) << i;
    EXPECT_NEAR(pictures[2][at], plain, 3) << i;
  }
}

TEST_F(DistanceColouringTest, OnlyAColouringThatReadsDistTracksTheDerivative) {
  engine::SetFractalType(1);
  Screen24(16, 12);
  engine::SettleDrawingValues();
  engine::SelectFormula();
  const auto planned = [](std::uint8_t depth) {
    engine::Drawing drawing;
    drawing.routine = engine::engineState.formulaRoutine;
    drawing.paired = engine::PairedRoutineFor(drawing.routine);
    drawing.constants = engine::CurrentIterationConstants();
    drawing.stepX = 0.25L;
    engine::PlanDistanceColouring(drawing, fractalParams, depth, 2);
    return drawing;
  };
  const struct {
    const char* red;
    const char* green;
    const char* insideRed;
    std::uint8_t depth;
    bool tracks;
  } cases[] = {
      {"ITER", "ITER", "0", 24, false}, {"ITER", "DIST", "0", 24, true},
      {"ITER", "DIST", "0", 8, false},  // at 8 bits only red is evaluated
      {"ITER", "0", "DIST", 8, true},   {"X DIST", "0", "0", 24, false},  // the walk stops after X
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.red) + " " + c.green + " " + c.insideRed + " " +
                 std::to_string(c.depth));
    ASSERT_EQ(engine::SetOutsideRed(c.red), 0);
    ASSERT_EQ(engine::SetOutsideGreen(c.green), 0);
    ASSERT_EQ(engine::SetInsideRed(c.insideRed), 0);
    const engine::Drawing drawing = planned(c.depth);
    if (c.tracks) {
      EXPECT_EQ(drawing.routine, engine::DistanceRoutineFor(engine::engineState.formulaRoutine));
      EXPECT_EQ(drawing.paired, nullptr);
      EXPECT_EQ(drawing.constants.pixelWidth, 0.5L);  // two samples a pixel
    } else {
      EXPECT_EQ(drawing.routine, engine::engineState.formulaRoutine);
      EXPECT_EQ(drawing.paired, engine::PairedRoutineFor(engine::engineState.formulaRoutine));
    }
  }
}

}  // namespace
