// Real-valued helpers of the extended type: the hyperbolic and inverse functions, the power with
// its rules for negative bases, and the sign helpers, shared by the formula language and the
// engine.
//
// Arithmetic faults are not trapped: a division by zero gives an infinity and an invalid
// operation a NaN, and callers carry such values on.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "platform/Extended.h"

namespace platform {

inline constexpr Extended kPi = std::numbers::pi_v<Extended>;
inline constexpr Extended kHalfPi = kPi / 2.0L;

// std::sin(x) and std::cos(x), to the bit, from one call where the C library has one (glibc on
// x86: both come from the x87 unit, which gives the pair as it gives each); elsewhere the two
// calls. RealFunctionsTest holds the two forms to each other on many arguments.
inline void RealSinCos(Extended x, Extended& sine, Extended& cosine) noexcept {
#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
  ::sincosl(x, &sine, &cosine);
#else
  sine = std::sin(x);
  cosine = std::cos(x);
#endif
}

inline Extended RealTan(Extended x) noexcept {
  Extended sine = 0.0L, cosine = 0.0L;
  RealSinCos(x, sine, cosine);
  return sine / cosine;
}

inline Extended RealSinh(Extended x) noexcept {
  return (std::exp(x) - std::exp(-x)) / 2.0L;
}

inline Extended RealCosh(Extended x) noexcept {
  return (std::exp(x) + std::exp(-x)) / 2.0L;
}

// Infinity over infinity (a NaN) for very large arguments.
inline Extended RealTanh(Extended x) noexcept {
  return RealSinh(x) / RealCosh(x);
}

inline Extended RealArcSin(Extended x) noexcept {
  if (std::fabs(x) == 1.0L) return x * kPi / 2.0L;
  return std::atan(x / std::sqrt(1.0L - x * x));
}

inline Extended RealArcCos(Extended x) noexcept {
  if (x == 1.0L) return 0.0L;
  if (x == -1.0L) return kPi;
  return kHalfPi - std::atan(x / std::sqrt(1.0L - x * x));
}

inline Extended RealArSinh(Extended x) noexcept {
  return std::log(x + std::sqrt(x * x + 1.0L));
}

inline Extended RealArCosh(Extended x) noexcept {
  return std::log(x + std::sqrt(x * x - 1.0L));
}

inline Extended RealArTanh(Extended x) noexcept {
  return std::log((1.0L + x) / (1.0L - x)) / 2.0L;
}

inline Extended RelativeDiff(Extended a, Extended b) noexcept {
  if (b == 0.0L) return std::fabs(a);
  return std::fabs(a / b - 1.0L);
}

inline std::int16_t RealSign(Extended x) noexcept {
  if (x < 0.0L) return -1;
  if (x > 0.0L) return 1;
  return 0;
}

inline Extended RealAbs(Extended x) noexcept {
  return x < 0.0L ? -x : x;
}

inline Extended RealNegAbs(Extended x) noexcept {
  return x > 0.0L ? -x : x;
}

namespace detail {
// True for an odd whole number; fmod is exact, so this holds for any magnitude.
inline bool IsOddWhole(Extended k) noexcept {
  return std::fabs(std::fmod(k, 2.0L)) == 1.0L;
}
}  // namespace detail

// x to the power y. A negative base is accepted where y is (nearly) a whole number or the
// reciprocal of an odd whole number (an odd root); a tiny exponent gives 1.
//
// The magnitude |x|^y is taken with pow, which is exp(y ln |x|) without the rounding of the
// logarithm: whole powers come out exact (6^2 is 36, not 35.99...), which matters because the
// colouring truncates formula values to bytes.
//
// Where a logarithm of zero or of a negative number would be taken, the results are fixed: 0 to
// a negative power is +infinity (the limit), and a negative base with any other exponent is a
// NaN. Neither stops a drawing; the escape tests and the colouring treat them as faults.
inline Extended RealPower(Extended x, Extended y) noexcept {
  if (x == 0.0L) {
    if (y == 0.0L) return 1.0L;
    if (y > 0.0L) return 0.0L;
    if (y < 0.0L) return std::numeric_limits<Extended>::infinity();
    return std::numeric_limits<Extended>::quiet_NaN();  // y is a NaN
  }
  if (x < 0.0L) {
    if (std::fabs(y) < 1E-10L) return 1.0L;
    const Extended nearestWhole = std::nearbyint(y);  // ties to even in the default mode
    if (RelativeDiff(y, nearestWhole) < 1E-8L) {
      const Extended magnitude = std::pow(-x, y);
      return detail::IsOddWhole(nearestWhole) ? -magnitude : magnitude;
    }
    const Extended rootDegree = 1.0L / y;
    const Extended nearestDegree = std::nearbyint(rootDegree);
    if (RelativeDiff(rootDegree, nearestDegree) < 1E-8L && detail::IsOddWhole(nearestDegree)) {
      return -std::pow(-x, y);
    }
    return std::numeric_limits<Extended>::quiet_NaN();
  }
  return std::pow(x, y);  // also a NaN x
}

}  // namespace platform
