#include "engine/deep/ReferenceOrbit.h"

#include <cmath>
#include <new>

#include "engine/deep/MpfrReal.h"

namespace engine {

namespace {

// A complex MPFR value with the scratch space of its own multiplications.
struct MpComplex {
  explicit MpComplex(mpfr_prec_t bits) noexcept : re(bits), im(bits) {}
  MpfrReal re, im;
};

class MpComplexPower {
 public:
  explicit MpComplexPower(mpfr_prec_t bits) noexcept
      : base_(bits), result_(bits), t1_(bits), t2_(bits), t3_(bits) {}

  // out := out * a (out may not alias a).
  void Multiply(MpComplex& out, const MpComplex& a) noexcept {
    mpfr_mul(t1_, out.re, a.re, MPFR_RNDN);
    mpfr_mul(t2_, out.im, a.im, MPFR_RNDN);
    mpfr_mul(t3_, out.re, a.im, MPFR_RNDN);
    mpfr_mul(out.im, out.im, a.re, MPFR_RNDN);
    mpfr_add(out.im, out.im, t3_, MPFR_RNDN);
    mpfr_sub(out.re, t1_, t2_, MPFR_RNDN);
  }

  void Square(MpComplex& z) noexcept {
    mpfr_sqr(t1_, z.re, MPFR_RNDN);
    mpfr_sqr(t2_, z.im, MPFR_RNDN);
    mpfr_mul(z.im, z.im, z.re, MPFR_RNDN);
    mpfr_mul_2ui(z.im, z.im, 1, MPFR_RNDN);
    mpfr_sub(z.re, t1_, t2_, MPFR_RNDN);
  }

  // z := z^n for n >= 1, by squaring and multiplying.
  void Power(MpComplex& z, int n) noexcept {
    if (n == 2) {
      Square(z);
      return;
    }
    mpfr_set(base_.re, z.re, MPFR_RNDN);
    mpfr_set(base_.im, z.im, MPFR_RNDN);
    mpfr_set_ui(result_.re, 1, MPFR_RNDN);
    mpfr_set_ui(result_.im, 0, MPFR_RNDN);
    while (n > 0) {
      if ((n & 1) != 0) Multiply(result_, base_);
      n >>= 1;
      if (n > 0) Square(base_);
    }
    mpfr_set(z.re, result_.re, MPFR_RNDN);
    mpfr_set(z.im, result_.im, MPFR_RNDN);
  }

 private:
  MpComplex base_, result_;
  MpfrReal t1_, t2_, t3_;
};

}  // namespace

std::size_t IterateOrbit(mpfr_srcptr z0Re, mpfr_srcptr z0Im, mpfr_srcptr cRe, mpfr_srcptr cIm,
                         const OrbitFormula& formula, mpfr_prec_t bits, Complex& last,
                         std::vector<Complex>* orbit, const std::atomic<bool>* cancel,
                         std::vector<WideComplex>* wideOrbit) noexcept {
  MpComplex z(bits);
  MpComplexPower power(bits);
  mpfr_set(z.re, z0Re, MPFR_RNDN);
  mpfr_set(z.im, z0Im, MPFR_RNDN);
  Complex rounded{z.re.Nearest(), z.im.Nearest()};
  if (orbit != nullptr) {
    orbit->clear();
    orbit->push_back(rounded);
  }
  if (wideOrbit != nullptr) {
    wideOrbit->clear();
    wideOrbit->push_back(WideOf(z.re, z.im));
  }
  std::size_t i = 0;
  while (i < formula.limit) {
    if (cancel != nullptr && (i & 1023) == 0 && cancel->load(std::memory_order_relaxed)) break;
    power.Power(z, formula.power);
    mpfr_add(z.re, z.re, cRe, MPFR_RNDN);
    mpfr_add(z.im, z.im, cIm, MPFR_RNDN);
    ++i;
    const Complex previous = rounded;
    rounded = Complex{z.re.Nearest(), z.im.Nearest()};
    // With Max Iteration in the millions the orbit may outgrow memory: it then ends where it
    // could be kept, and the pixels rebase where it ends, as at an escaped reference.
    try {
      if (orbit != nullptr) orbit->push_back(rounded);
      if (wideOrbit != nullptr) wideOrbit->push_back(WideOf(z.re, z.im));
    } catch (const std::bad_alloc&) {
      if (orbit != nullptr && wideOrbit != nullptr && wideOrbit->size() < orbit->size()) {
        orbit->pop_back();
      }
      --i;
      rounded = previous;
      break;
    }
    if (i >= formula.firstTested && formula.rule.Escaped(rounded)) break;
    // Beyond the 80-bit range the orbit cannot be followed in 80 bits; MPFR would go on
    // squaring exponents for nothing.
    if (!std::isfinite(rounded.re * rounded.re + rounded.im * rounded.im)) break;
  }
  last = rounded;
  return i;
}

}  // namespace engine
