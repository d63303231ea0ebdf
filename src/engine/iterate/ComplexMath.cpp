/*
 * Computes the elementary complex functions from real exponentials, sines and arc tangents. Sine
 * and cosine are built from one exponential and its reciprocal, while the hyperbolic ones use the
 * real functions directly. Logarithm, square root and general power go through the polar form, so
 * Arg settles their branch. ApplyFunctionCode picks among them by number for the iteration
 * routines, which call it on each step.
 */
#include "engine/iterate/ComplexMath.h"

#include <cmath>

#include "platform/RealFunctions.h"

namespace engine {

using platform::kHalfPi;
using platform::kPi;
using platform::RealCosh;
using platform::RealSinh;

namespace {

constexpr Extended kHugeRatio = 1.29E154L;  // beyond it arctan is pi/2 to working precision
constexpr Extended kRatioLimit = 1E308L;

// A NaN fails the comparison and passes through unchanged.
Extended Snapped(Extended part) noexcept {
  return std::fabs(part) < kSnapLimit ? 0.0L : part;
}

// p = e^(iz) and q = 1/p, the two halves of the sine and cosine.
struct ExpPair {
  Complex p;
  Complex q;
};

// Since i(x + iy) = -y + ix, the parts swap and the old imaginary part changes sign: z = (0, 1)
// gives p = 1/e and q = e.
ExpPair ExpOfITimes(const Complex& z) noexcept {
  const Complex p = ComplexExp(Complex{-z.im, z.re});
  return ExpPair{p, ComplexDiv(kComplexOne, p)};
}

}  // namespace

Complex complexE{std::exp(1.0L), 0.0L};

void InitComplex() noexcept {
  complexE = Complex{std::exp(1.0L), 0.0L};
}

Complex ComplexExp(const Complex& z) noexcept {
  const Extended m = std::exp(z.re);
  return Complex{std::cos(z.im) * m, std::sin(z.im) * m};
}

Complex ComplexSin(const Complex& z) noexcept {
  const ExpPair halves = ExpOfITimes(z);
  const Complex r = ComplexDiv(ComplexSub(halves.p, halves.q), Complex{0.0L, 2.0L});
  return Complex{Snapped(r.re), Snapped(r.im)};
}

Complex ComplexCos(const Complex& z) noexcept {
  const ExpPair halves = ExpOfITimes(z);
  const Complex r = ComplexDiv(ComplexAdd(halves.p, halves.q), kComplexTwo);
  return Complex{Snapped(r.re), Snapped(r.im)};
}

// Divides the snapped sine by the snapped cosine, so a cosine snapped to 0 gives infinite or NaN
// parts; the quotient itself is not snapped.
Complex ComplexTan(const Complex& z) noexcept {
  return ComplexDiv(ComplexSin(z), ComplexCos(z));
}

// The parts follow sinh(x + iy) = sinh x cos y + i cosh x sin y and are not snapped, unlike those
// of ComplexSin.
Complex ComplexSinh(const Complex& z) noexcept {
  return Complex{std::cos(z.im) * RealSinh(z.re), std::sin(z.im) * RealCosh(z.re)};
}

Complex ComplexCosh(const Complex& z) noexcept {
  return Complex{std::cos(z.im) * RealCosh(z.re), std::sin(z.im) * RealSinh(z.re)};
}

Complex ComplexTanh(const Complex& z) noexcept {
  return ComplexDiv(ComplexSinh(z), ComplexCosh(z));
}

// Works out the angle from |y / x| as if in the first quadrant, then mirrors it for negative x and
// negates it for negative y. For y = -1, x = -1 the ratio 1 gives pi/4, the mirror 3 pi/4 and the
// sign -3 pi/4.
Extended Arg(Extended y, Extended x) noexcept {
  Extended angle = 0.0L;
  if (x == 0.0L) {
    angle = y == 0.0L ? 0.0L : kHalfPi;
  } else {
    Extended ratio = y / x;
    // Only large positive ratios and NaN stop here; large negative ones are caught after fabs.
    if (!(ratio < kRatioLimit)) {  // also a NaN ratio
      angle = kHalfPi;
    } else {
      if (ratio != 0.0L) {
        ratio = std::fabs(ratio);
        if (ratio > kHugeRatio) {
          angle = kHalfPi;
        } else if (ratio < kTinyLimit) {
          angle = 0.0L;
        } else {
          angle = std::atan(ratio);
        }
      }
      if (x < 0.0L) angle = kPi - angle;
    }
  }
  if (y < 0.0L) angle = -angle;
  return angle;
}

Polar ToPolar(const Complex& z) noexcept {
  // Tiny parts are cleared before both the modulus and the angle, so the two agree on which points
  // count as 0.
  const Extended re = std::fabs(z.re) < kTinyLimit ? 0.0L : z.re;
  const Extended im = std::fabs(z.im) < kTinyLimit ? 0.0L : z.im;
  return Polar{std::sqrt(re * re + im * im), Arg(im, re)};
}

Complex FromPolar(Extended modulus, Extended angle) noexcept {
  return Complex{modulus * std::cos(angle), modulus * std::sin(angle)};
}

Complex ComplexLog(const Complex& z) noexcept {
  const Polar polar = ToPolar(z);
  return Complex{std::log(polar.modulus), polar.angle};
}

// Halving an angle from (-pi, pi] keeps the root in the right half plane: -4 has modulus 4 and
// angle pi, so the root has modulus 2 and angle pi/2, about (0, 2).
Complex ComplexSqrt(const Complex& z) noexcept {
  const Polar polar = ToPolar(z);
  return FromPolar(std::sqrt(polar.modulus), polar.angle * 0.5L);
}

Complex ComplexPowerInt(const Complex& z, std::int16_t n) noexcept {
  const int exponent = n > 12 ? 12 : n;
  Complex w = z;
  // w already holds the first power, so n = 3 multiplies twice.
  for (int k = 2; k <= exponent; ++k) w = ComplexMul(w, z);
  return w;
}

// Takes the branch of ComplexLog: for a = -1, b = 0.5 the log (0, pi) becomes (0, pi/2), giving
// about (0, 1).
Complex ComplexPower(const Complex& a, const Complex& b) noexcept {
  return ComplexExp(ComplexMul(b, ComplexLog(a)));
}

// The case numbers must stay in step with the codes in FunctionTable.cpp.
Complex ApplyFunctionCode(std::uint8_t code, const Complex& z) noexcept {
  switch (code) {
    case 1:  // SIN
    case 4:  // ASIN
      return ComplexSin(z);
    case 0:  // COS
    case 3:  // ACOS
      return ComplexCos(z);
    case 2:  // TAN
    case 5:  // ATAN
      return ComplexTan(z);
    case 6:
      return ComplexExp(z);
    case 7:
      return ComplexLog(z);
    case 8:
      return ComplexSqr(z);
    case 9:  // RECIP
      return ComplexDiv(kComplexOne, z);
    case 10:  // CONJ
      return Complex{z.re, -z.im};
    case 11:  // FLIP
      return Complex{z.im, z.re};
    case 12:
      return ComplexSqrt(z);
    case 14:
      return ComplexCosh(z);
    case 15:
      return ComplexSinh(z);
    case 16:
      return ComplexTanh(z);
    default:  // IDENT (13) and every code outside the table
      return z;
  }
}

}  // namespace engine
