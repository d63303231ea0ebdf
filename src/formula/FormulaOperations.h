// The operations of the formula language on values: the operators, the functions and the words
// a formula reads. The interpreter and the compiled form both compute through these, so a value
// is the same to the last bit whichever of the two computes it.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "graphics/Palette.h"
#include "platform/Extended.h"
#include "platform/RealFunctions.h"
#include "platform/Time.h"

namespace formula::operation {

using platform::Extended;
using platform::kPi;

inline const Extended kE = std::exp(1.0L);

// A zero divisor gives 0 everywhere in the formula language, as it does for "/": MULT with
// im = 0, RAD with a zero divisor, DIV and MOD when trunc(B) is 0.
inline Extended ProtectedDivide(Extended a, Extended b) noexcept {
  return b == 0.0L ? 0.0L : a / b;
}

// Integer operands of DIV, MOD and MAPR/G/B: truncated toward zero; a NaN or a value outside
// the signed 32-bit range reads as 0.
inline std::int64_t IntegerOperand(Extended value) noexcept {
  return platform::TruncToInt32(value, 0);
}

// Computed in 64 bits, so -2147483648 DIV -1 is 2147483648 rather than an overflow.
inline Extended IntegerDivide(Extended a, Extended b) noexcept {
  const std::int64_t divisor = IntegerOperand(b);
  if (divisor == 0) return 0.0L;
  const std::int64_t quotient = IntegerOperand(a) / divisor;  // whole: DIV drops the remainder
  return static_cast<Extended>(quotient);
}

inline Extended IntegerModulo(Extended a, Extended b) noexcept {
  const std::int64_t divisor = IntegerOperand(b);
  if (divisor == 0) return 0.0L;
  return static_cast<Extended>(IntegerOperand(a) % divisor);
}

// "^" takes both sides without their signs.
inline Extended Power(Extended a, Extended b) noexcept {
  return platform::RealPower(std::fabs(a), std::fabs(b));
}

// trunc(v) mod 256 as a palette index; a negative remainder counts from the top, so -1 reads
// entry 255 (the low byte of the integer). Beyond 32 bits or NaN: entry 0.
inline std::size_t PaletteIndex(Extended v) noexcept {
  std::int64_t index = IntegerOperand(v) % 256;
  if (index < 0) index += 256;
  return static_cast<std::size_t>(index);
}

// MAPR, MAPG and MAPB (channel 0, 1, 2): four times the entry's 6-bit level; no palette reads
// black.
inline Extended MapLevel(const graphics::Palette* palette, int channel, Extended v) noexcept {
  if (palette == nullptr) return 0.0L;
  const graphics::PaletteEntry& entry = palette->entries[PaletteIndex(v)];
  const std::uint8_t level = channel == 0 ? entry.red : channel == 1 ? entry.green : entry.blue;
  return level * 4.0L;
}

// RND: the argument times a uniform draw in [0, 1); no generator uses the platform's.
inline Extended RandomTimes(Extended v, double (*random)() noexcept) noexcept {
  const double r = random != nullptr ? random() : platform::RandomUniform();
  return v * static_cast<Extended>(r);
}

// Faults of the real functions keep their IEEE values (LN(0) is -infinity, ACOSH(0.5) and
// ASIN(2) are NaN, EXP overflows to infinity); the colouring converts such values with guards.
inline Extended Sqrt(Extended v) noexcept {
  return v > 0.0L ? std::sqrt(v) : 0.0L;
}

inline Extended Ln(Extended v) noexcept {
  return std::log(platform::RealAbs(v));
}

inline Extended Square(Extended v) noexcept {
  return v * v;
}

// Exact truncation: the same as through a 32-bit integer inside its range, and the whole value
// beyond it.
inline Extended Frac(Extended v) noexcept {
  return v - std::trunc(v);
}

inline Extended Sign(Extended v) noexcept {
  return platform::RealSign(v);
}

// The words read from the orbit value where the iteration stopped (re, im) and the count n.

inline Extended ZMag(Extended re, Extended im) noexcept {
  return re * re + im * im;
}

// The potential colouring of zmag at count n, with scale 2^(n + 2) (a function of the count
// alone, so the compiled form may take it from a table). The scale overflows to infinity for
// very large counts; p is then 0 (or a NaN for an infinite zmag) and, not being positive, gives
// 1, as zmag = 0 does.
inline Extended PotentialScale(std::uint32_t iter) noexcept {
  // Past 2^20 the scale is infinite all the same; the cap keeps the exponent an int.
  return std::ldexp(1.0L, static_cast<int>(iter < (1u << 20) ? iter : (1u << 20)) + 2);
}

inline Extended Potential(Extended zmag, Extended scale, std::int16_t maxColor,
                          std::int16_t slope) noexcept {
  const Extended p = std::log(zmag) / scale;
  if (!(p > 0.0L)) return 1.0L;
  const Extended v = maxColor - slope * std::sqrt(p) - 1.0L;
  return v < 1.0L ? 1.0L : v;
}

// An infinite zmag gives a NaN here, and so 0.
inline Extended Fill(Extended zmag) noexcept {
  return platform::TruncToInt32((zmag - std::trunc(zmag)) * 256.0L, 0);
}

inline Extended Smurf(Extended re, Extended bailout) noexcept {
  if (re == 0.0L) return 0.0L;
  return platform::RealPower(bailout / std::fabs(re), 0.125L) * 256.0L;
}

inline Extended Decomposition(Extended re, Extended im, std::int16_t colours) noexcept {
  if (re == 0.0L) return 0.0L;
  return (std::atan(im / re) + kPi / 2.0L) / kPi * colours + 1.0L;
}

inline Extended Radius(Extended re, Extended im) noexcept {
  if (im < re) return ProtectedDivide(im, re) * 256.0L;
  return ProtectedDivide(re, im) * 256.0L;
}

// DIST: the exterior distance estimate 2 |z| ln|z| / |dz| from the last orbit value z and its
// derivative dz per pixel, so a distance in pixels. A zero derivative (none tracked, or a
// point that did not escape) gives 0. The value is meaningful where |z| is well beyond 1, that
// is with a bailout above 1.
inline Extended Distance(Extended re, Extended im, Extended dRe, Extended dIm) noexcept {
  const Extended slope = std::hypot(dRe, dIm);
  if (slope == 0.0L) return 0.0L;
  const Extended modulus = std::hypot(re, im);
  return 2.0L * modulus * std::log(modulus) / slope;
}

// The same from the parts where they are kept; a missing part reads 0.
inline Extended Distance(Extended re, Extended im, const Extended* dRe,
                         const Extended* dIm) noexcept {
  return Distance(re, im, dRe != nullptr ? *dRe : 0.0L, dIm != nullptr ? *dIm : 0.0L);
}

}  // namespace formula::operation
