// The eight bailout tests. Each is written as the negation of "still inside", so that a
// comparison with a NaN (always false) makes the test true: an undefined orbit has escaped.
#include "engine/EscapeTests.h"

#include <array>
#include <cmath>

namespace engine {

namespace {

// "value reaches the bailout", true for a NaN.
bool Reaches(Extended value, Extended bailout) noexcept {
  return !(value < bailout);
}

// "value exceeds the bailout", true for a NaN.
bool Exceeds(Extended value, Extended bailout) noexcept {
  return !(value <= bailout);
}

bool EscapeMod(const Complex& z, Extended bailout) noexcept {
  return Reaches(z.re * z.re + z.im * z.im, bailout);
}

bool EscapeReal(const Complex& z, Extended bailout) noexcept {
  return Reaches(z.re * z.re, bailout);
}

bool EscapeImag(const Complex& z, Extended bailout) noexcept {
  return Reaches(z.im * z.im, bailout);
}

bool EscapeOr(const Complex& z, Extended bailout) noexcept {
  return Reaches(z.re * z.re, bailout) || Reaches(z.im * z.im, bailout);
}

bool EscapeAnd(const Complex& z, Extended bailout) noexcept {
  return Reaches(z.re * z.re, bailout) && Reaches(z.im * z.im, bailout);
}

bool EscapeManh(const Complex& z, Extended bailout) noexcept {
  const Extended sum = std::fabs(z.re) + std::fabs(z.im);
  return Reaches(sum * sum, bailout);
}

bool EscapeManr(const Complex& z, Extended bailout) noexcept {
  const Extended sum = z.re + z.im;
  return Reaches(sum * sum, bailout);
}

bool EscapeBio(const Complex& z, Extended bailout) noexcept {
  return Exceeds(std::fabs(z.re), bailout) || Exceeds(std::fabs(z.im), bailout);
}

// Bailout test codes 0..7.
constexpr std::array<EscapeTest, 8> kEscapeTests = {EscapeMod, EscapeReal, EscapeImag, EscapeOr,
                                                    EscapeAnd, EscapeManh, EscapeManr, EscapeBio};

}  // namespace

EscapeTest EscapeTestForCode(std::uint8_t code) noexcept {
  return code < kEscapeTests.size() ? kEscapeTests[code] : nullptr;
}

}  // namespace engine
