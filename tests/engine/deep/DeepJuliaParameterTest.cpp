// Julia sets of deep points drawn deep with their whole parameter: the constant of a
// period-40 minibrot's nucleus 1e-29 across (found by the test's own Newton search) viewed
// near 0 and near a repelling fixed point, and a JULIA-POWER of power 3, against the test's own
// MPFR iteration of every pixel with that constant at 1200 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "FreshProgram.h"
#include "NucleusNewton.h"
#include "engine/DeepViews.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/Picture.h"
#include "engine/deep/DeepParameter.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/MpfrReal.h"
#include "engine/deep/Perturbation.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/draw/Render.h"
#include "graphics/VesaScreen.h"

namespace {

using engine::MpfrReal;
using nucleustest::kTestBits;
using platform::Extended;

// The precision of the test's own arithmetic: 1200 bits, more for views past the 80-bit exponent.
mpfr_prec_t testBits = kTestBits;

// A complex number of the test's own arithmetic.
struct Mp {
  MpfrReal re{testBits}, im{testBits};
};

void Set(Mp& out, const Mp& a) {
  mpfr_set(out.re, a.re, MPFR_RNDN);
  mpfr_set(out.im, a.im, MPFR_RNDN);
}

// out = a b (out may be a or b).
void Multiply(Mp& out, const Mp& a, const Mp& b) {
  MpfrReal re(testBits), t(testBits);
  mpfr_mul(re, a.re, b.re, MPFR_RNDN);
  mpfr_mul(t, a.im, b.im, MPFR_RNDN);
  mpfr_sub(re, re, t, MPFR_RNDN);
  mpfr_mul(t, a.re, b.im, MPFR_RNDN);
  mpfr_fma(out.im, a.im, b.re, t, MPFR_RNDN);
  mpfr_set(out.re, re, MPFR_RNDN);
}

void Power(Mp& out, const Mp& z, int n) {
  Mp p;
  Set(p, z);
  for (int k = 1; k < n; ++k) Multiply(p, p, z);
  Set(out, p);
}

std::string Text(const MpfrReal& value, int decimals) {
  std::vector<char> buffer(static_cast<std::size_t>(decimals) + 32);
  mpfr_snprintf(buffer.data(), buffer.size(), "%.*Rf", decimals, value.get());
  return buffer.data();
}

// The repelling fixed point of z -> z^n + c that Newton's method on z^n - z + c reaches from
// the guess.
void FixedPoint(const Mp& c, int n, Extended guessRe, Extended guessIm, Mp& z) {
  mpfr_set_ld(z.re, guessRe, MPFR_RNDN);
  mpfr_set_ld(z.im, guessIm, MPFR_RNDN);
  Mp p, f, d;
  MpfrReal norm(testBits), t(testBits);
  for (int step = 0; step < 80; ++step) {
    Power(p, z, n - 1);  // z^(n-1)
    Multiply(f, p, z);
    mpfr_sub(f.re, f.re, z.re, MPFR_RNDN);
    mpfr_sub(f.im, f.im, z.im, MPFR_RNDN);
    mpfr_add(f.re, f.re, c.re, MPFR_RNDN);
    mpfr_add(f.im, f.im, c.im, MPFR_RNDN);
    mpfr_mul_si(d.re, p.re, n, MPFR_RNDN);
    mpfr_sub_ui(d.re, d.re, 1, MPFR_RNDN);
    mpfr_mul_si(d.im, p.im, n, MPFR_RNDN);
    // z -= f / d = f conj(d) / |d|^2
    mpfr_sqr(norm, d.re, MPFR_RNDN);
    mpfr_fma(norm, d.im, d.im, norm, MPFR_RNDN);
    mpfr_neg(d.im, d.im, MPFR_RNDN);
    Multiply(f, f, d);
    mpfr_div(t, f.re, norm, MPFR_RNDN);
    mpfr_sub(z.re, z.re, t, MPFR_RNDN);
    mpfr_div(t, f.im, norm, MPFR_RNDN);
    mpfr_sub(z.im, z.im, t, MPFR_RNDN);
  }
}

// The test's own count of the pixel at delta (dx, dy) from the centre: z -> z^n + c from the
// point, escaped as the drawing's rule says of the value rounded to 80 bits.
std::uint32_t OwnCount(const Mp& centre, const Mp& c, int n, Extended dx, Extended dy,
                       std::uint32_t maxIter) {
  Mp z;
  // A wide drawing's deltas are scaled by 2^deltaShift.
  const long shift = static_cast<long>(-engine::deepDrawing.deltaShift);
  MpfrReal d(testBits);
  mpfr_set_ld(d, dx, MPFR_RNDN);
  mpfr_mul_2si(d, d, shift, MPFR_RNDN);
  mpfr_add(z.re, centre.re, d, MPFR_RNDN);
  mpfr_set_ld(d, dy, MPFR_RNDN);
  mpfr_mul_2si(d, d, shift, MPFR_RNDN);
  mpfr_add(z.im, centre.im, d, MPFR_RNDN);
  for (std::uint32_t i = 1; i <= maxIter; ++i) {
    Power(z, z, n);
    mpfr_add(z.re, z.re, c.re, MPFR_RNDN);
    mpfr_add(z.im, z.im, c.im, MPFR_RNDN);
    if (engine::deepDrawing.rule.Escaped(engine::Complex{z.re.Nearest(), z.im.Nearest()})) return i;
  }
  return maxIter;
}

struct Outcome {
  std::size_t pixels = 0, wrong = 0, undetermined = 0, counts = 0;
  std::size_t differentWith80Bits = 0;  // determined pixels whose count the 80-bit c changes
};

class DeepJuliaParameterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FreshMachine();
    testsupport::FreshEngine();
    engine::ClearDeepView();
    engine::deepParameter = engine::DeepParameter{};
    graphics::vesaScreen.Init();
    ASSERT_EQ(graphics::vesaScreen.SetModeByIndex(1), 0);  // 320 x 200 x 8
  }
  void TearDown() override {
    testBits = kTestBits;
    engine::SetDrawingThreadCount(0);
    engine::ClearDeepView();
    engine::deepParameter = engine::DeepParameter{};
    graphics::vesaScreen.Done();
  }
};

// After the drawing: every pixel against the test's own iteration with c and with c's 80-bit
// rounding; a pixel drawn otherwise is tried again 1e-15 pixel away to show whether its count
// is determined.
Outcome Compare(const Mp& centre, const Mp& c, int n, std::int32_t width, std::int32_t height,
                std::uint32_t maxIter) {
  std::vector<Extended> xs, ys;
  deepviews::PixelDeltas(width, height, xs, ys);
  std::vector<engine::PixelState> pixels(xs.size());
  if (engine::deepDrawing.wide) {
    engine::WidePerturbedPairs(xs.size(), xs.data(), ys.data(), pixels.data());
  } else {
    engine::PerturbedPairs(xs.size(), xs.data(), ys.data(), pixels.data());
  }
  Mp c80;
  mpfr_set_ld(c80.re, c.re.Nearest(), MPFR_RNDN);
  mpfr_set_ld(c80.im, c.im.Nearest(), MPFR_RNDN);
  const Extended shift = 1e-15L * 2.0L * engine::deepDrawing.halfHeight / height;
  std::vector<std::uint32_t> own(xs.size()), shifted(xs.size()), rounded(xs.size());
  std::vector<std::thread> workers;
  constexpr unsigned kThreads = 4;
  for (unsigned t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (std::size_t i = t; i < xs.size(); i += kThreads) {
        own[i] = OwnCount(centre, c, n, xs[i], ys[i], maxIter);
        shifted[i] = own[i] == pixels[i].pixelIter
                         ? own[i]
                         : OwnCount(centre, c, n, xs[i] + shift, ys[i] + shift, maxIter);
        rounded[i] = OwnCount(centre, c80, n, xs[i], ys[i], maxIter);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  Outcome result;
  result.pixels = xs.size();
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (own[i] != shifted[i]) {
      ++result.undetermined;
      continue;
    }
    if (pixels[i].pixelIter != own[i]) ++result.wrong;
    if (rounded[i] != own[i]) ++result.differentWith80Bits;
  }
  std::sort(own.begin(), own.end());
  result.counts = static_cast<std::size_t>(std::unique(own.begin(), own.end()) - own.begin());
  return result;
}

// The period-40 nucleus 1e-29 across beside the Misiurewicz point i.
void Nucleus40(Mp& mini) {
  nucleustest::Nucleus nucleus;
  nucleustest::OwnNewton("0.0000000000000003966573851114015664541233170694779405176983",
                         "1.00000000000000412725557495122785097099203", 40, 2, nucleus);
  mpfr_set(mini.re, nucleus.x, MPFR_RNDN);
  mpfr_set(mini.im, nucleus.y, MPFR_RNDN);
}

// JULIA of type `type` with the parameter c as 90-decimal texts, held deep, on a width x height
// window.
void SetJulia(std::uint16_t type, int power, const Mp& c, std::uint32_t maxIter, std::int32_t width,
              std::int32_t height, std::string& re, std::string& im) {
  re = Text(c.re, 90);
  im = Text(c.im, 90);
  engine::SetFractalType(type);
  engine::SetParams(std::strtold(re.c_str(), nullptr), std::strtold(im.c_str(), nullptr),
                    static_cast<Extended>(power), 0.0L);
  ASSERT_TRUE(engine::MakeDeepParameter(re, im, engine::deepParameter));
  ASSERT_TRUE(engine::DeepParameterHeldNow());
  engine::SetMaxIter(maxIter);
  engine::SetWindow(0, 0, width, height);
  engine::SetVideoMode(1, 8);
  engine::SetCalcPosition(0, 0);
}

std::vector<graphics::Colour3> Screen(std::int32_t width, std::int32_t height) {
  std::vector<graphics::Colour3> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(graphics::vesaScreen.GetPixel(x, y));
  }
  return pixels;
}

TEST_F(DeepJuliaParameterTest, JuliaSetsOfDeepPointsMatchAFullPrecisionIteration) {
  Mp mini;
  Nucleus40(mini);
  // A parameter of power 3 near the period-2 nucleus i of z^3 + c, 1e-30 from it.
  Mp cubic;
  mpfr_set_str(cubic.re, "0.0000000000000000000000000000012345678901234567890123", 10, MPFR_RNDN);
  mpfr_set_str(cubic.im, "1.0000000000000000000000000000009876543210987654321098", 10, MPFR_RNDN);
  Mp miniFixed, cubicFixed, zero;
  FixedPoint(mini, 2, -0.3L, 1.2L, miniFixed);
  FixedPoint(cubic, 3, 0.9L, -0.5L, cubicFixed);
  mpfr_set_zero(zero.re, 1);
  mpfr_set_zero(zero.im, 1);

  struct Case {
    const char* name;
    std::uint16_t type;
    int power;
    const Mp* c;
    const Mp* centre;
    Extended magnification;
    std::uint32_t maxIter;
  };
  const Case cases[] = {
      {"JULIA of the nucleus at 0", 5, 2, &mini, &zero, 1e14L, 4000},
      {"JULIA of the nucleus at its fixed point", 5, 2, &mini, &miniFixed, 1e25L, 2000},
      {"JULIA of the nucleus at its fixed point, 1e-45", 5, 2, &mini, &miniFixed, 1e45L, 3000},
      {"JULIA-POWER 2 of the nucleus at 0", 7, 2, &mini, &zero, 1e14L, 4000},
      {"JULIA-POWER 3 at its fixed point", 7, 3, &cubic, &cubicFixed, 1e33L, 2000},
  };
  constexpr std::int32_t kWidth = 24, kHeight = 18;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string re, im;
    SetJulia(k.type, k.power, *k.c, k.maxIter, kWidth, kHeight, re, im);
    const int decimals = engine::DeepDecimalsFor(engine::WideReal(k.magnification)) + 10;
    ASSERT_TRUE(engine::SetDeepView(Text(k.centre->re, decimals), Text(k.centre->im, decimals),
                                    k.magnification));
    engine::DrawFractal();
    ASSERT_EQ(engine::deepDrawing.juliaKRe, re);
    ASSERT_EQ(engine::deepDrawing.juliaKIm, im);
    Mp centre;
    mpfr_set_str(centre.re, engine::deepView.centreX.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(centre.im, engine::deepView.centreY.c_str(), 10, MPFR_RNDN);
    const Outcome o = Compare(centre, *k.c, k.power, kWidth, kHeight, k.maxIter);
    EXPECT_EQ(o.wrong, 0u);
    EXPECT_GT(o.counts, 3u);
    EXPECT_LT(o.undetermined * 20, o.pixels);
    // The case shows the parameter's digits: the 80-bit constant draws another picture.
    EXPECT_GT(o.differentWith80Bits * 2, o.pixels);
  }
}

// A view that the 80-bit corners would draw is drawn with the 80-bit parameter while its rounding
// error lies far below the pixels (pixel for pixel as without a deep parameter), and deep, from
// the corners' centre, once that error comes within 2^-20 of the pixel spacing.
TEST_F(DeepJuliaParameterTest, ShallowViewsTakeTheDeepParameterOnlyWhereItsDigitsMatter) {
  Mp mini, fixed;
  Nucleus40(mini);
  FixedPoint(mini, 2, -0.3L, 1.2L, fixed);
  constexpr std::int32_t kWidth = 24, kHeight = 18;
  const Extended fixedRe = fixed.re.Nearest(), fixedIm = fixed.im.Nearest();
  struct Case {
    const char* name;
    Extended halfHeight;  // about the fixed point
    bool deep;
  };
  const Case cases[] = {
      {"the whole set", 1.5L, false},
      {"1e-9 high", 5e-10L, false},
      // The rounding error, some 1e-19, against pixels of 1e-14 and 1e-15 (the corners alone
      // resolve pixels down to about 2e-17).
      {"2e-13 high", 1e-13L, true},
      {"2e-14 high", 1e-14L, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string re, im;
    SetJulia(5, 2, mini, 1500, kWidth, kHeight, re, im);
    engine::ClearDeepView();
    const Extended halfWidth = c.halfHeight * kWidth / kHeight;
    engine::SetCorners(fixedRe - halfWidth, fixedIm - c.halfHeight, fixedRe + halfWidth,
                       fixedIm + c.halfHeight);
    engine::Picture picture = engine::PictureFromGlobals();
    picture.width = kWidth;
    picture.height = kHeight;
    EXPECT_EQ(engine::PictureDrawnDeep(picture), c.deep);
    engine::deepDrawing = engine::DeepDrawing{};
    engine::DrawFractal();
    const std::vector<graphics::Colour3> withDigits = Screen(kWidth, kHeight);
    EXPECT_EQ(engine::deepDrawing.juliaKRe.empty(), !c.deep);
    if (c.deep) {
      Mp centre;
      mpfr_set_str(centre.re, engine::deepDrawing.centreX.c_str(), 10, MPFR_RNDN);
      mpfr_set_str(centre.im, engine::deepDrawing.centreY.c_str(), 10, MPFR_RNDN);
      const Outcome o = Compare(centre, mini, 2, kWidth, kHeight, 1500);
      EXPECT_EQ(o.wrong, 0u);
      EXPECT_GT(o.counts, 3u);
    }
    // The same picture without the deep parameter.
    engine::deepParameter = engine::DeepParameter{};
    engine::SetCalcPosition(0, 0);
    engine::DrawFractal();
    const std::vector<graphics::Colour3> without = Screen(kWidth, kHeight);
    if (c.deep) {
      EXPECT_NE(withDigits, without);
    } else {
      EXPECT_EQ(withDigits, without);
    }
  }
}

// Past the 80-bit exponent the wide road takes the parameter's digits the same way: the Julia
// set of the nucleus 1e-2200 across about its fixed point, against the test's own iteration at
// 8000 bits (c itself is the 90-decimal text).
TEST_F(DeepJuliaParameterTest, AWideViewTakesTheParameterToo) {
  Mp mini;
  Nucleus40(mini);
  const std::string re = Text(mini.re, 90), im = Text(mini.im, 90);
  testBits = 8000;
  Mp c, fixed;
  mpfr_set_str(c.re, re.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(c.im, im.c_str(), 10, MPFR_RNDN);
  // The fixed point where the orbits leave fastest (|2 z| about 2.9): some 4800 steps to escape.
  FixedPoint(c, 2, 1.3L, -0.6L, fixed);
  constexpr std::int32_t kWidth = 12, kHeight = 9;
  std::string setRe, setIm;
  SetJulia(5, 2, c, 8000, kWidth, kHeight, setRe, setIm);
  ASSERT_EQ(setRe, re);
  const engine::WideReal magnification =
      engine::WideReal(2.0L) * engine::WideReal::PowerOfTwo(7308);
  const int decimals = engine::DeepDecimalsFor(magnification) + 10;
  ASSERT_TRUE(
      engine::SetDeepView(Text(fixed.re, decimals), Text(fixed.im, decimals), magnification));
  ASSERT_TRUE(engine::DeepViewIsWide(kWidth, kHeight));
  engine::DrawFractal();
  ASSERT_TRUE(engine::deepDrawing.wide);
  ASSERT_EQ(engine::deepDrawing.juliaKRe, re);
  Mp centre;
  mpfr_set_str(centre.re, engine::deepView.centreX.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(centre.im, engine::deepView.centreY.c_str(), 10, MPFR_RNDN);
  const Outcome o = Compare(centre, c, 2, kWidth, kHeight, 8000);
  EXPECT_EQ(o.wrong, 0u);
  EXPECT_GT(o.counts, 3u);
  EXPECT_LT(o.undetermined * 10, o.pixels);
  EXPECT_GT(o.differentWith80Bits * 2, o.pixels);
}

}  // namespace
