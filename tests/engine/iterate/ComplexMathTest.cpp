/*
 * Checks the complex arithmetic, the elementary functions and the choice of a function by its code
 * against hand-worked values and the identities that build them from real functions. Results that
 * may differ by rounding go through ExpectComplexNear; snapped zeros, capped powers and most
 * results chosen by code are compared exactly. The tests can run in any order, because the two
 * that read global state, complexE and the function slots of fractalParams, set it themselves
 * first.
 */
#include "engine/iterate/ComplexMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/RealFunctions.h"

namespace engine {
namespace {

using platform::kHalfPi;
using platform::kPi;

// An absolute bound, suited to results of about 1 in size; a larger result needs a wider one.
constexpr Extended kTolerance = 1E-15L;

// Both parts are rounded to double before comparing, so a difference finer than double precision
// passes even with a tolerance of 0.
void ExpectComplexNear(const Complex& actual, const Complex& expected, Extended tolerance) {
  EXPECT_NEAR(static_cast<double>(actual.re), static_cast<double>(expected.re),
              static_cast<double>(tolerance));
  EXPECT_NEAR(static_cast<double>(actual.im), static_cast<double>(expected.im),
              static_cast<double>(tolerance));
}

TEST(ComplexMath, ComplexEIsTheExponentialOfOne) {
  InitComplex();
  EXPECT_EQ(complexE.re, std::exp(1.0L));
  EXPECT_EQ(complexE.im, 0.0L);
}

// kPi and kHalfPi are rounded, so the plain sine and cosine there are tiny but not 0; the exact
// comparisons hold only if such parts are snapped.
TEST(ComplexMath, SineAndCosineSnapTinyPartsToExactZero) {
  const Complex sinPi = ComplexSin(Complex{kPi, 0.0L});
  EXPECT_EQ(sinPi.re, 0.0L);
  EXPECT_EQ(sinPi.im, 0.0L);
  const Complex cosHalfPi = ComplexCos(Complex{kHalfPi, 0.0L});
  EXPECT_EQ(cosHalfPi.re, 0.0L);
  EXPECT_EQ(cosHalfPi.im, 0.0L);
  // The tangent divides by the snapped cosine.
  const Complex tanHalfPi = ComplexTan(Complex{kHalfPi, 0.0L});
  // One infinite or NaN part is enough; which part it is stays open.
  EXPECT_FALSE(std::isfinite(tanHalfPi.re) && std::isfinite(tanHalfPi.im));
}

TEST(ComplexMath, SineAndCosineOfAGeneralPoint) {
  // Both parts are non-zero and their signs differ, so a swapped term or a lost minus sign changes
  // the result.
  const Complex z{0.5L, -0.75L};
  ExpectComplexNear(ComplexSin(z),
                    Complex{std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)},
                    kTolerance);
  ExpectComplexNear(ComplexCos(z),
                    Complex{std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im)},
                    kTolerance);
  ExpectComplexNear(ComplexSinh(z),
                    Complex{std::sinh(z.re) * std::cos(z.im), std::cosh(z.re) * std::sin(z.im)},
                    kTolerance);
  ExpectComplexNear(ComplexCosh(z),
                    Complex{std::cosh(z.re) * std::cos(z.im), std::sinh(z.re) * std::sin(z.im)},
                    kTolerance);
}

// Arg takes y before x. The points (1, 1) and (-1, -1) share the ratio 1 but need pi/4 and
// -3*pi/4, so the signs matter as well as the ratio. When y is huge the angle is pi/2 with the
// sign of y, whichever side x is on.
TEST(ComplexMath, ArgCoversTheAxesAndTheLimits) {
  struct Case {
    Extended y, x, angle;
  };
  const Case cases[] = {
      {0.0L, 0.0L, 0.0L},       {1.0L, 0.0L, kHalfPi},      {0.0L, -1.0L, kPi},
      {-1.0L, 0.0L, -kHalfPi},  {1E-320L, 1.0L, 0.0L},      {0.0L, 1.0L, 0.0L},
      {1.0L, 1.0L, kPi / 4.0L}, {1.0L, -1.0L, 3 * kPi / 4}, {-1.0L, -1.0L, -3 * kPi / 4},
      {1E200L, 1.0L, kHalfPi},  {1E200L, -1.0L, kHalfPi},   {-1E200L, 1.0L, -kHalfPi},
      {1E160L, 1.0L, kHalfPi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "y=" << static_cast<double>(c.y) << " x=" << static_cast<double>(c.x));
    EXPECT_NEAR(static_cast<double>(Arg(c.y, c.x)), static_cast<double>(c.angle), 1E-15);
  }
  // Below the tiny limit the ratio counts as 0 exactly.
  EXPECT_EQ(Arg(1E-320L, 1.0L), 0.0L);
}

TEST(ComplexMath, ToPolarDropsTinyParts) {
  // The true angle, about 3.3E-311, has to come out as exactly 0.
  const Polar polar = ToPolar(Complex{3.0L, 1E-310L});
  EXPECT_EQ(polar.modulus, 3.0L);
  EXPECT_EQ(polar.angle, 0.0L);
}

TEST(ComplexMath, SquareRootAndLogOfNegativeReals) {
  ExpectComplexNear(ComplexSqrt(Complex{-4.0L, 0.0L}), Complex{0.0L, 2.0L}, kTolerance);
  ExpectComplexNear(ComplexLog(Complex{-1.0L, 0.0L}), Complex{0.0L, kPi}, kTolerance);
  const Complex logZero = ComplexLog(Complex{0.0L, 0.0L});
  EXPECT_EQ(logZero.re, -std::numeric_limits<Extended>::infinity());
  EXPECT_EQ(logZero.im, 0.0L);
}

TEST(ComplexMath, PowerIntReturnsZBelowTwoAndCapsAtTwelve) {
  const Complex z{1.1L, 0.2L};
  Complex twelfth = z;
  // Eleven multiplications by z, one at a time: the parts are compared exactly below, so another
  // order of multiplying could round differently and fail.
  for (int k = 2; k <= 12; ++k) twelfth = ComplexMul(twelfth, z);
  struct Case {
    std::int16_t n;
    Complex expected;
  };
  // An exponent of 0 gives z, not 1, and -3 gives z, not a reciprocal; 20 gives the same bits as
  // 12.
  const Case cases[] = {{0, z},        {1, z},       {-3, z}, {2, ComplexMul(z, z)},
                        {12, twelfth}, {20, twelfth}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const Complex w = ComplexPowerInt(z, c.n);
    EXPECT_EQ(w.re, c.expected.re);
    EXPECT_EQ(w.im, c.expected.im);
  }
}

TEST(ComplexMath, PowerOfComplexNumbers) {
  // Doubles just above 8 lie about 1.8E-15 apart, more than kTolerance, hence the wider bound.
  ExpectComplexNear(ComplexPower(Complex{2.0L, 0.0L}, Complex{3.0L, 0.0L}), Complex{8.0L, 0.0L},
                    1E-14L);
  // i^i = e^(-pi/2).
  ExpectComplexNear(ComplexPower(Complex{0.0L, 1.0L}, Complex{0.0L, 1.0L}),
                    Complex{std::exp(-kHalfPi), 0.0L}, kTolerance);
}

TEST(ComplexMath, DivisionByZeroGivesNonFiniteParts) {
  const Complex q = ComplexDiv(kComplexOne, Complex{0.0L, 0.0L});
  // Infinity and NaN both pass, and the imaginary part is left unchecked.
  EXPECT_FALSE(std::isfinite(q.re));
}

TEST(ComplexMath, ResultMayBeAnOperand) {
  Complex z{1.0L, 2.0L};
  // (1 + 2i)^2 = (1 - 4) + 4i. Storing the new real part before working out the imaginary one
  // would give -12 instead of 4.
  z = ComplexMul(z, z);
  EXPECT_EQ(z.re, -3.0L);
  EXPECT_EQ(z.im, 4.0L);
}

TEST(ComplexMath, FunctionCodesSelectTheirFunctions) {
  const Complex z{0.3L, -0.4L};
  struct Case {
    std::uint8_t code;
    Complex expected;
  };
  // Several codes share a function, and 13, 17 and 255 hand z back unchanged. Code 10 negates the
  // imaginary part and 11 swaps the two parts.
  const Case cases[] = {
      {1, ComplexSin(z)},
      {4, ComplexSin(z)},
      {0, ComplexCos(z)},
      {3, ComplexCos(z)},
      {2, ComplexTan(z)},
      {5, ComplexTan(z)},
      {6, ComplexExp(z)},
      {7, ComplexLog(z)},
      {8, ComplexSqr(z)},
      {12, ComplexSqrt(z)},
      {14, ComplexCosh(z)},
      {15, ComplexSinh(z)},
      {16, ComplexTanh(z)},
      {13, z},
      {17, z},
      {255, z},
      {10, Complex{0.3L, 0.4L}},
      {11, Complex{-0.4L, 0.3L}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    const Complex w = ApplyFunctionCode(c.code, z);
    EXPECT_EQ(w.re, c.expected.re);
    EXPECT_EQ(w.im, c.expected.im);
  }
  // Code 9 is checked here alone: 1 / 2i = -0.5i.
  ExpectComplexNear(ApplyFunctionCode(9, Complex{0.0L, 2.0L}), Complex{0.0L, -0.5L}, 0.0L);
  ExpectComplexNear(ApplyFunctionCode(11, Complex{1.0L, 2.0L}), Complex{2.0L, 1.0L}, 0.0L);
  ExpectComplexNear(ApplyFunctionCode(10, Complex{1.0L, 2.0L}), Complex{1.0L, -2.0L}, 0.0L);
}

TEST(ComplexMath, ApplyFunctionReadsTheSlotOfTheCurrentFractal) {
  // Slots count from 1, so slot 1 holds the sine and slot 2 the square; slots 0 and 5 fall outside
  // the four and return z.
  fractalParams.functionCodes = {1, 8, 13, 13};
  const Complex z{0.5L, 0.25L};
  EXPECT_EQ(ApplyFunction(1, z).re, ComplexSin(z).re);
  EXPECT_EQ(ApplyFunction(2, z).re, ComplexSqr(z).re);
  EXPECT_EQ(ApplyFunction(0, z).re, z.re);  // no such slot
  EXPECT_EQ(ApplyFunction(5, z).re, z.re);
  // The slots are global, so they are left on code 13, which changes nothing, for whatever runs
  // next in this process.
  fractalParams.functionCodes = {13, 13, 13, 13};
}

}  // namespace
}  // namespace engine
