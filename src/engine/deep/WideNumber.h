// Reals and complex numbers with an 80-bit mantissa and an exponent of their own, for the sizes
// of views deeper than the 80-bit exponent reaches (1e-10000 is 2^-33219). A value is
// mantissa * 2^exponent with the mantissa 0 or of magnitude in [1, 2) (a complex number: its
// larger part). Products and quotients round their mantissas once and scale exactly, so within
// the 80-bit range they give the very bits of the plain 80-bit operations.
#pragma once

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/iterate/Complex.h"

namespace engine {

namespace wide {

// The exponent of 0: far below any other, so that sums pick the other term and products stay 0,
// yet far enough from the int64 limits that adding two of them does not overflow.
constexpr std::int64_t kZeroExponent = INT64_MIN / 4;
// Terms smaller than this power of two relative to the larger one vanish in a sum.
constexpr std::int64_t kNegligible = -80;
constexpr int kLeastNormal = -16382;
constexpr int kMostNormal = 16383;

// The unbiased exponent of a normal 80-bit value, read from its bits.
inline int RawExponent(Extended x) noexcept {
  std::uint16_t signAndExponent = 0;
  std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&x) + 8,
              sizeof signAndExponent);
  return (signAndExponent & 0x7fff) - 16383;
}

// 2^k for kLeastNormal <= k <= kMostNormal, built from its bits.
inline Extended PowerOfTwo(int k) noexcept {
  unsigned char bytes[sizeof(Extended)] = {};
  const std::uint64_t mantissa = 0x8000000000000000ULL;
  const auto signAndExponent = static_cast<std::uint16_t>(k + 16383);
  std::memcpy(bytes, &mantissa, sizeof mantissa);
  std::memcpy(bytes + 8, &signAndExponent, sizeof signAndExponent);
  Extended result;
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

// x * 2^k for any k, exactly while the result is a normal 80-bit value.
inline Extended Scale(Extended x, std::int64_t k) noexcept {
  if (k >= kLeastNormal && k <= kMostNormal) return x * PowerOfTwo(static_cast<int>(k));
  const std::int64_t bounded = std::clamp<std::int64_t>(k, -40000, 40000);
  return std::ldexp(x, static_cast<int>(bounded));
}

// The exponent of a nonzero finite value, subnormal ones too.
inline int ExponentOf(Extended x) noexcept {
  const int raw = RawExponent(x);
  return raw != -16383 ? raw : std::ilogb(x);
}

}  // namespace wide

struct WideReal {
  Extended mantissa = 0.0L;
  std::int64_t exponent = wide::kZeroExponent;

  WideReal() = default;
  // The 80-bit value exactly (an infinity or NaN is kept as its mantissa).
  WideReal(Extended value) noexcept {  // NOLINT: every 80-bit real is a wide one
    if (value == 0.0L || !std::isfinite(value)) {
      mantissa = value;
      exponent = std::isfinite(value) ? wide::kZeroExponent : 0;
      return;
    }
    const int k = wide::ExponentOf(value);
    mantissa = std::ldexp(value, -k);
    exponent = k;
  }

  // mantissa * 2^exponent for a mantissa already 0 or of magnitude in [1, 2).
  static WideReal Raw(Extended mantissa, std::int64_t exponent) noexcept {
    WideReal result;
    result.mantissa = mantissa;
    result.exponent = mantissa == 0.0L ? wide::kZeroExponent : exponent;
    return result;
  }

  static WideReal PowerOfTwo(std::int64_t k) noexcept { return Raw(1.0L, k); }

  bool IsZero() const noexcept { return mantissa == 0.0L; }
  bool IsFinite() const noexcept { return std::isfinite(mantissa); }

  // The nearest 80-bit value: 0 below the subnormals, infinite beyond the largest.
  Extended Nearest() const noexcept {
    if (IsZero() || !IsFinite()) return mantissa;
    if (exponent > wide::kMostNormal) return mantissa * HUGE_VALL;
    if (exponent < -16446) return mantissa * 0.0L;
    return wide::Scale(mantissa, exponent);
  }

  // The value lies within the normal 80-bit range (or is 0), where Nearest is exact.
  bool FitsExtended() const noexcept {
    return IsZero() ||
           (IsFinite() && exponent >= wide::kLeastNormal && exponent <= wide::kMostNormal);
  }

  // log2 of the magnitude (-infinity for 0).
  Extended Log2() const noexcept {
    if (IsZero()) return -HUGE_VALL;
    return std::log2(std::fabs(mantissa)) + static_cast<Extended>(exponent);
  }
};

inline WideReal Normalized(Extended mantissa, std::int64_t exponent) noexcept {
  if (mantissa == 0.0L) return WideReal{};
  if (!std::isfinite(mantissa)) return WideReal(mantissa);
  const int k = wide::ExponentOf(mantissa);
  if (k < wide::kLeastNormal + 2) return WideReal::Raw(std::ldexp(mantissa, -k), exponent + k);
  return WideReal::Raw(mantissa * wide::PowerOfTwo(-k), exponent + k);
}

inline WideReal operator*(const WideReal& a, const WideReal& b) noexcept {
  return Normalized(a.mantissa * b.mantissa, a.exponent + b.exponent);
}

inline WideReal operator/(const WideReal& a, const WideReal& b) noexcept {
  return Normalized(a.mantissa / b.mantissa, a.exponent - b.exponent);
}

inline WideReal operator+(const WideReal& a, const WideReal& b) noexcept {
  if (a.exponent < b.exponent) return b + a;
  const std::int64_t shift = b.exponent - a.exponent;
  if (shift < wide::kNegligible) return a;
  return Normalized(a.mantissa + b.mantissa * wide::PowerOfTwo(static_cast<int>(shift)),
                    a.exponent);
}

inline WideReal operator-(const WideReal& a) noexcept {
  return WideReal::Raw(-a.mantissa, a.exponent);
}

inline WideReal operator-(const WideReal& a, const WideReal& b) noexcept {
  return a + -b;
}

inline WideReal Sqrt(const WideReal& a) noexcept {
  if (a.IsZero()) return a;
  // An even exponent, so the root's exponent is whole.
  const std::int64_t odd = a.exponent & 1;
  return Normalized(std::sqrt(a.mantissa * (odd != 0 ? 2.0L : 1.0L)), (a.exponent - odd) / 2);
}

inline WideReal Abs(const WideReal& a) noexcept {
  return WideReal::Raw(std::fabs(a.mantissa), a.exponent);
}

// The order of values of the same sign (or 0); a negative value lies below 0 and below every
// positive one.
inline bool operator<(const WideReal& a, const WideReal& b) noexcept {
  const bool aNegative = a.mantissa < 0.0L, bNegative = b.mantissa < 0.0L;
  if (aNegative != bNegative) return aNegative;
  if (a.IsZero() || b.IsZero()) return a.mantissa < b.mantissa;
  if (a.exponent != b.exponent)
    return aNegative ? a.exponent > b.exponent : a.exponent < b.exponent;
  return a.mantissa < b.mantissa;
}

inline bool operator>(const WideReal& a, const WideReal& b) noexcept {
  return b < a;
}

inline bool operator<=(const WideReal& a, const WideReal& b) noexcept {
  return !(b < a) && a.mantissa == a.mantissa && b.mantissa == b.mantissa;
}

inline bool operator>=(const WideReal& a, const WideReal& b) noexcept {
  return b <= a;
}

inline bool operator==(const WideReal& a, const WideReal& b) noexcept {
  return a.mantissa == b.mantissa && (a.IsZero() || a.exponent == b.exponent);
}

inline WideReal Min(const WideReal& a, const WideReal& b) noexcept {
  return b < a ? b : a;
}

// The MPFR value rounded to an 80-bit mantissa; MPFR's exponents fit the 64-bit one.
inline WideReal WideOf(mpfr_srcptr value) noexcept {
  if (mpfr_zero_p(value) != 0) return WideReal{};
  if (mpfr_number_p(value) == 0) return WideReal(mpfr_get_ld(value, MPFR_RNDN));
  long exponent = 0;
  const Extended mantissa = mpfr_get_ld_2exp(&exponent, value, MPFR_RNDN);  // in [0.5, 1)
  return Normalized(mantissa, exponent);
}

inline void SetMpfr(mpfr_ptr target, const WideReal& value) noexcept {
  if (value.IsZero() || !value.IsFinite()) {
    mpfr_set_ld(target, value.mantissa, MPFR_RNDN);
    return;
  }
  mpfr_set_ld(target, value.mantissa, MPFR_RNDN);
  mpfr_mul_2si(target, target, static_cast<long>(value.exponent), MPFR_RNDN);
}

// The value as printf's %.<digits>g writes it ("1.23e-29"), also beyond the 80-bit range
// ("1.23e-5000").
inline std::string ShortText(const WideReal& value, int digits) {
  char text[64];
  if (value.FitsExtended()) {
    std::snprintf(text, sizeof text, "%.*Lg", digits, value.Nearest());
    return text;
  }
  mpfr_t exact;
  mpfr_init2(exact, 64);
  SetMpfr(exact, value);
  mpfr_snprintf(text, sizeof text, "%.*Rg", digits, exact);
  mpfr_clear(exact);
  return text;
}

// A positive finite value as mantissa * 10^tens with the mantissa in [1, 10) (to the 80-bit
// precision of its logarithm, some 15 digits at 10^100000).
inline void DecimalParts(const WideReal& value, Extended& mantissa, std::int64_t& tens) noexcept {
  const Extended log10 = value.Log2() * 0.301029995663981195213738894724493027L;
  const Extended whole = std::floor(log10);
  if (!std::isfinite(whole) || std::fabs(whole) > 1e15L) {
    mantissa = value.mantissa;
    tens = 0;
    return;
  }
  tens = static_cast<std::int64_t>(whole);
  mantissa = std::pow(10.0L, log10 - whole);
}

// A complex number whose parts share one exponent: the larger part's mantissa lies in [1, 2).
struct WideComplex {
  Extended re = 0.0L;
  Extended im = 0.0L;
  std::int64_t exponent = wide::kZeroExponent;

  bool IsZero() const noexcept { return re == 0.0L && im == 0.0L; }

  // Both parts rounded to 80 bits (0 below the subnormals).
  Complex Nearest() const noexcept {
    if (IsZero()) return Complex{};
    if (exponent < -16446 - 64) return Complex{re * 0.0L, im * 0.0L};
    if (exponent > wide::kMostNormal) return Complex{re * HUGE_VALL, im * HUGE_VALL};
    if (exponent >= wide::kLeastNormal) {
      const Extended scale = wide::PowerOfTwo(static_cast<int>(exponent));
      return Complex{re * scale, im * scale};
    }
    return Complex{wide::Scale(re, exponent), wide::Scale(im, exponent)};
  }
};

inline WideComplex NormalizedComplex(Extended re, Extended im, std::int64_t exponent) noexcept {
  const Extended larger = std::max(std::fabs(re), std::fabs(im));
  if (larger == 0.0L || !std::isfinite(larger)) {
    return WideComplex{re, im, larger == 0.0L ? wide::kZeroExponent : exponent};
  }
  const int k = wide::ExponentOf(larger);
  if (k >= wide::kLeastNormal + 2) {
    const Extended scale = wide::PowerOfTwo(-k);
    return WideComplex{re * scale, im * scale, exponent + k};
  }
  return WideComplex{std::ldexp(re, -k), std::ldexp(im, -k), exponent + k};
}

inline WideComplex WideOf(const Complex& z) noexcept {
  return NormalizedComplex(z.re, z.im, 0);
}

// z * 2^k.
inline WideComplex Scaled(const WideComplex& z, std::int64_t k) noexcept {
  return z.IsZero() ? z : WideComplex{z.re, z.im, z.exponent + k};
}

inline WideComplex operator*(const WideComplex& a, const WideComplex& b) noexcept {
  return NormalizedComplex(a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re,
                           a.exponent + b.exponent);
}

inline WideComplex operator+(const WideComplex& a, const WideComplex& b) noexcept {
  if (a.exponent < b.exponent) return b + a;
  const std::int64_t shift = b.exponent - a.exponent;
  if (shift < wide::kNegligible) return a;
  const Extended scale = wide::PowerOfTwo(static_cast<int>(shift));
  return NormalizedComplex(a.re + b.re * scale, a.im + b.im * scale, a.exponent);
}

inline WideComplex operator-(const WideComplex& a, const WideComplex& b) noexcept {
  return a + WideComplex{-b.re, -b.im, b.exponent};
}

// |z|^2.
inline WideReal Norm(const WideComplex& z) noexcept {
  return Normalized(z.re * z.re + z.im * z.im, 2 * z.exponent);
}

inline WideReal Abs(const WideComplex& z) noexcept {
  return Normalized(std::hypot(z.re, z.im), z.exponent);
}

// Both parts of an MPFR complex value rounded to 80-bit mantissas on the larger part's exponent.
inline WideComplex WideOf(mpfr_srcptr re, mpfr_srcptr im) noexcept {
  const WideReal r = WideOf(re), i = WideOf(im);
  if (r.IsZero() && i.IsZero()) return WideComplex{};
  const std::int64_t exponent = std::max(r.IsZero() ? wide::kZeroExponent : r.exponent,
                                         i.IsZero() ? wide::kZeroExponent : i.exponent);
  const auto part = [exponent](const WideReal& v) {
    const std::int64_t shift = v.exponent - exponent;
    return v.IsZero() || shift < -20000 ? 0.0L : wide::Scale(v.mantissa, shift);
  };
  return NormalizedComplex(part(r), part(i), exponent);
}

}  // namespace engine
