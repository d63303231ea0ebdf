// Complex arithmetic and the elementary complex functions of the fractal engine, and the FN
// functions a user picks for the function-based types.
//
// Every operation takes its operands by value or const reference and returns the result, so a
// result may be assigned to one of its own operands. Arithmetic faults are not trapped: a zero
// divisor gives infinite or NaN parts, which the escape tests count as escaped.
#pragma once

#include <cstdint>

#include "engine/core/FractalParams.h"
#include "engine/iterate/Complex.h"
#include "engine/iterate/FunctionTable.h"

namespace engine {

inline constexpr Complex kComplexOne{1.0L, 0.0L};
inline constexpr Complex kComplexTwo{2.0L, 0.0L};

// (e, 0) with e = exp(1), computed by InitComplex (and at program load, so it is never zero).
extern Complex complexE;

// Start-up of the complex arithmetic: computes complexE.
void InitComplex() noexcept;

// Parts of ComplexSin and ComplexCos smaller in magnitude than this are set to 0, so sin(pi) is
// exactly 0.
inline constexpr Extended kSnapLimit = 1.5E-16L;
// In ToPolar a part, in Arg a ratio, smaller in magnitude than this counts as 0.
inline constexpr Extended kTinyLimit = 4.19E-307L;

inline Complex MakeComplex(Extended x, Extended y) noexcept {
  return Complex{x, y};
}

inline Complex ComplexAdd(const Complex& a, const Complex& b) noexcept {
  return Complex{a.re + b.re, a.im + b.im};
}

inline Complex ComplexSub(const Complex& a, const Complex& b) noexcept {
  return Complex{a.re - b.re, a.im - b.im};
}

inline Complex ComplexMul(const Complex& a, const Complex& b) noexcept {
  return Complex{a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im};
}

// No test for a zero divisor.
inline Complex ComplexDiv(const Complex& a, const Complex& b) noexcept {
  const Extended d = b.re * b.re + b.im * b.im;
  return Complex{(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

inline Complex ComplexSqr(const Complex& z) noexcept {
  return Complex{z.re * z.re - z.im * z.im, (z.im * 2.0L) * z.re};
}

Complex ComplexExp(const Complex& z) noexcept;
Complex ComplexSin(const Complex& z) noexcept;
Complex ComplexCos(const Complex& z) noexcept;
Complex ComplexTan(const Complex& z) noexcept;
Complex ComplexSinh(const Complex& z) noexcept;
Complex ComplexCosh(const Complex& z) noexcept;
Complex ComplexTanh(const Complex& z) noexcept;

// The angle of the point (x, y) in (-pi, pi] (y first, as for an arc tangent of y / x); the
// negative real axis gives pi. Ratios beyond 1.29E154 count as vertical, below the tiny limit as
// horizontal.
Extended Arg(Extended y, Extended x) noexcept;

struct Polar {
  Extended modulus = 0.0L;
  Extended angle = 0.0L;
};

Polar ToPolar(const Complex& z) noexcept;
Complex FromPolar(Extended modulus, Extended angle) noexcept;

// (ln modulus, angle); the log of 0 is (-infinity, 0).
Complex ComplexLog(const Complex& z) noexcept;
// The principal square root.
Complex ComplexSqrt(const Complex& z) noexcept;
// z to the power n by repeated multiplication; n is capped at 12, and n below 2 gives z itself.
Complex ComplexPowerInt(const Complex& z, std::int16_t n) noexcept;
// a to the power b: exp(b ln a).
Complex ComplexPower(const Complex& a, const Complex& b) noexcept;

// The FN function with this code applied to z; a code not in the FN table gives z unchanged.
// ASIN, ACOS and ATAN select the sine, cosine and tangent themselves.
Complex ApplyFunctionCode(std::uint8_t code, const Complex& z) noexcept;

// The FN function of slot 1..4 of the current fractal applied to z; another slot gives z.
inline Complex ApplyFunction(std::uint8_t slot, const Complex& z) noexcept {
  if (slot < 1 || slot > fractalParams.functionCodes.size()) return z;
  return ApplyFunctionCode(fractalParams.functionCodes[slot - 1], z);
}

}  // namespace engine
