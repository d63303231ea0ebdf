// The eight bailout tests. A test is true when z has escaped; a comparison with a NaN counts as
// satisfied (for AND both comparisons must be), so an undefined orbit counts as escaped.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/iterate/Complex.h"

namespace engine {

using EscapeTest = bool (*)(const Complex& z, Extended bailout) noexcept;

constexpr std::uint8_t kEscapeTestCount = 8;

// The test of code kCode 0..7 (MOD, REAL, IMAG, OR, AND, MANH, MANR, BIO), for routines that
// fix their test at compile time. Each is written as the negation of "still inside", so that
// a comparison with a NaN (always false) makes the test true.
template <std::uint8_t kCode>
inline bool Escaped(const Complex& z, Extended bailout) noexcept {
  // "value reaches the bailout" and "value exceeds the bailout", both true for a NaN.
  const auto reaches = [bailout](Extended value) { return !(value < bailout); };
  const auto exceeds = [bailout](Extended value) { return !(value <= bailout); };
  static_assert(kCode < kEscapeTestCount);
  if constexpr (kCode == 0) {  // MOD
    return reaches(z.re * z.re + z.im * z.im);
  } else if constexpr (kCode == 1) {  // REAL
    return reaches(z.re * z.re);
  } else if constexpr (kCode == 2) {  // IMAG
    return reaches(z.im * z.im);
  } else if constexpr (kCode == 3) {  // OR
    return reaches(z.re * z.re) || reaches(z.im * z.im);
  } else if constexpr (kCode == 4) {  // AND
    return reaches(z.re * z.re) && reaches(z.im * z.im);
  } else if constexpr (kCode == 5) {  // MANH
    const Extended sum = std::fabs(z.re) + std::fabs(z.im);
    return reaches(sum * sum);
  } else if constexpr (kCode == 6) {  // MANR
    const Extended sum = z.re + z.im;
    return reaches(sum * sum);
  } else {  // BIO: no squaring, strict comparison
    return exceeds(std::fabs(z.re)) || exceeds(std::fabs(z.im));
  }
}

// The test of a bailout test code 0..7; nullptr for any other code.
EscapeTest EscapeTestForCode(std::uint8_t code) noexcept;

// The code 0..7 of one of the tests above, or kEscapeTestCount for any other routine.
std::uint8_t EscapeTestCode(EscapeTest test) noexcept;

}  // namespace engine
