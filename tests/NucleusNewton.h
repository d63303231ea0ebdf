// The tests' own nucleus of a minibrot: Newton's method on z_p(c) = 0 for z -> z^d + c,
// written out on the real and imaginary parts at a fixed high precision for a fixed number of
// steps, apart from the program's finder.
#pragma once

#include <string>

#include "engine/deep/MpfrReal.h"

namespace nucleustest {

using engine::MpfrReal;

inline constexpr mpfr_prec_t kTestBits = 1200;

// The test's own nucleus: Newton's method on z_p(c) = 0 for z -> z^d + c from (x, y), written
// out on the real and imaginary parts, for a fixed number of steps.
struct Nucleus {
  MpfrReal x{kTestBits}, y{kTestBits};
};

inline void OwnNewton(const std::string& x, const std::string& y, int period, int power,
                      Nucleus& out) {
  mpfr_set_str(out.x, x.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(out.y, y.c_str(), 10, MPFR_RNDN);
  MpfrReal zr(kTestBits), zi(kTestBits), dr(kTestBits), di(kTestBits), pr(kTestBits), pi(kTestBits),
      t(kTestBits), u(kTestBits), norm(kTestBits);
  for (int step = 0; step < 60; ++step) {
    mpfr_set_ui(zr, 0, MPFR_RNDN);
    mpfr_set_ui(zi, 0, MPFR_RNDN);
    mpfr_set_ui(dr, 0, MPFR_RNDN);
    mpfr_set_ui(di, 0, MPFR_RNDN);
    for (int i = 0; i < period; ++i) {
      // p = z^(d-1)
      mpfr_set_ui(pr, 1, MPFR_RNDN);
      mpfr_set_ui(pi, 0, MPFR_RNDN);
      for (int k = 1; k < power; ++k) {
        mpfr_mul(t, pr, zr, MPFR_RNDN);
        mpfr_fms(t, pi, zi, t, MPFR_RNDN);  // pi zi - pr zr
        mpfr_neg(t, t, MPFR_RNDN);
        mpfr_mul(u, pr, zi, MPFR_RNDN);
        mpfr_fma(pi, pi, zr, u, MPFR_RNDN);
        mpfr_set(pr, t, MPFR_RNDN);
      }
      // dz = d p dz + 1
      mpfr_mul(t, pr, dr, MPFR_RNDN);
      mpfr_fms(t, pi, di, t, MPFR_RNDN);
      mpfr_neg(t, t, MPFR_RNDN);
      mpfr_mul(u, pr, di, MPFR_RNDN);
      mpfr_fma(di, pi, dr, u, MPFR_RNDN);
      mpfr_mul_si(di, di, power, MPFR_RNDN);
      mpfr_mul_si(dr, t, power, MPFR_RNDN);
      mpfr_add_ui(dr, dr, 1, MPFR_RNDN);
      // z = p z + c
      mpfr_mul(t, pr, zr, MPFR_RNDN);
      mpfr_fms(t, pi, zi, t, MPFR_RNDN);
      mpfr_neg(t, t, MPFR_RNDN);
      mpfr_mul(u, pr, zi, MPFR_RNDN);
      mpfr_fma(zi, pi, zr, u, MPFR_RNDN);
      mpfr_add(zi, zi, out.y, MPFR_RNDN);
      mpfr_add(zr, t, out.x, MPFR_RNDN);
    }
    // c -= z / dz
    mpfr_sqr(norm, dr, MPFR_RNDN);
    mpfr_fma(norm, di, di, norm, MPFR_RNDN);
    mpfr_mul(t, zr, dr, MPFR_RNDN);
    mpfr_fma(t, zi, di, t, MPFR_RNDN);
    mpfr_mul(u, zr, di, MPFR_RNDN);
    mpfr_fms(u, zi, dr, u, MPFR_RNDN);
    mpfr_div(t, t, norm, MPFR_RNDN);
    mpfr_div(u, u, norm, MPFR_RNDN);
    mpfr_sub(out.x, out.x, t, MPFR_RNDN);
    mpfr_sub(out.y, out.y, u, MPFR_RNDN);
  }
}

// The real nucleus of period p nearest -2, by the test's own Newton's method on the real axis
// from -2 + pi^2 / 4^p (z_k = 2 cos(2^(k-1) delta) near -2 gives z_p = 0 for delta = pi / 2^p),
// at `bits`; also the minibrot's size 1 / (|b| |L|^2) from that orbit.
struct RealNucleus {
  explicit RealNucleus(mpfr_prec_t bits) : c(bits), size(bits) {}
  MpfrReal c, size;
};

inline void OwnRealNewton(int period, mpfr_prec_t bits, RealNucleus& out) {
  MpfrReal z(bits), d(bits), t(bits), l(bits), b(bits);
  mpfr_const_pi(t, MPFR_RNDN);
  mpfr_sqr(t, t, MPFR_RNDN);
  mpfr_mul_2si(t, t, -2L * period, MPFR_RNDN);
  mpfr_set_si(out.c, -2, MPFR_RNDN);
  mpfr_add(out.c, out.c, t, MPFR_RNDN);
  for (int step = 0; step < 60; ++step) {
    mpfr_set_zero(z, 1);
    mpfr_set_zero(d, 1);
    for (int i = 0; i < period; ++i) {
      mpfr_mul(d, d, z, MPFR_RNDN);  // d = 2 z d + 1
      mpfr_mul_2si(d, d, 1, MPFR_RNDN);
      mpfr_add_ui(d, d, 1, MPFR_RNDN);
      mpfr_sqr(z, z, MPFR_RNDN);  // z = z^2 + c
      mpfr_add(z, z, out.c, MPFR_RNDN);
    }
    mpfr_div(t, z, d, MPFR_RNDN);
    mpfr_sub(out.c, out.c, t, MPFR_RNDN);
    if (mpfr_zero_p(t) != 0 || mpfr_get_exp(t) < -static_cast<long>(bits) + 16) break;
  }
  // l_k = prod 2 z_i (i = 1..k), b = 1 + sum 1 / l_k (k < p), L = l_(p-1).
  mpfr_set_zero(z, 1);
  mpfr_set_ui(l, 1, MPFR_RNDN);
  mpfr_set_ui(b, 1, MPFR_RNDN);
  for (int i = 1; i < period; ++i) {
    mpfr_sqr(z, z, MPFR_RNDN);
    mpfr_add(z, z, out.c, MPFR_RNDN);
    mpfr_mul(l, l, z, MPFR_RNDN);
    mpfr_mul_2si(l, l, 1, MPFR_RNDN);
    mpfr_ui_div(t, 1, l, MPFR_RNDN);
    mpfr_add(b, b, t, MPFR_RNDN);
  }
  mpfr_sqr(l, l, MPFR_RNDN);
  mpfr_mul(l, l, b, MPFR_RNDN);
  mpfr_abs(l, l, MPFR_RNDN);
  mpfr_ui_div(out.size, 1, l, MPFR_RNDN);
}

}  // namespace nucleustest
