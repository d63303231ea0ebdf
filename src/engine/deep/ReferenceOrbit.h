// Orbits iterated in MPFR at the precision a deep view needs: the reference orbit of a
// perturbed drawing, stored as 80-bit values, and the exact orbit of a single point (the
// yardstick of the accuracy checks).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <mpfr.h>

#include "engine/deep/WideNumber.h"
#include "engine/iterate/Complex.h"
#include "engine/iterate/EscapeTests.h"

namespace engine {

// How a deep drawing decides that an orbit value has escaped: as the fast Mandelbrot loop
// (|w|^2 reaches the bailout), as the fast Julia loop (|w|^2 above it), or with the drawing's
// bailout test, as the power routines do. A NaN counts as escaped.
struct EscapeRule {
  enum class Kind : std::uint8_t { ModAtLeast, ModAbove, Test };
  Kind kind = Kind::ModAtLeast;
  EscapeTest test = nullptr;
  Extended bailout = 4.0L;

  bool Escaped(const Complex& w) const noexcept {
    switch (kind) {
      case Kind::ModAtLeast:
        return !(w.re * w.re + w.im * w.im < bailout);
      case Kind::ModAbove:
        return !(w.re * w.re + w.im * w.im <= bailout);
      case Kind::Test:
      default:
        return test(w, bailout);
    }
  }
};

// The formula z -> z^power + c of a deep drawing, iterated from index 0.
struct OrbitFormula {
  int power = 2;  // 2..12
  EscapeRule rule;
  std::size_t firstTested = 1;  // the first index whose value is tested
  std::size_t limit = 0;        // the last index computed when the orbit does not escape
};

// Iterates z_{i+1} = z_i^power + c from z_0 at `bits` of precision until z_i escapes (for
// i >= firstTested) or i = limit, or the value leaves the 80-bit range, or there is no memory
// to keep the next value in `orbit` or `wideOrbit` (it ends at the last one kept). Gives the last
// index and its value rounded to 80 bits; `orbit`, when given, receives z_0..z_last rounded, and
// `wideOrbit` the same values with 80-bit mantissas and wide exponents (so values near 0 keep
// their digits). A set cancel flag ends the iteration early (the result is then meaningless).
std::size_t IterateOrbit(mpfr_srcptr z0Re, mpfr_srcptr z0Im, mpfr_srcptr cRe, mpfr_srcptr cIm,
                         const OrbitFormula& formula, mpfr_prec_t bits, Complex& last,
                         std::vector<Complex>* orbit, const std::atomic<bool>* cancel = nullptr,
                         std::vector<WideComplex>* wideOrbit = nullptr) noexcept;

}  // namespace engine
