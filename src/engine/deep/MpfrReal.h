// An MPFR number that frees itself: the arbitrary-precision real of deep views and reference
// orbits.
#pragma once

#include <mpfr.h>

#include "platform/Extended.h"

namespace engine {

class MpfrReal {
 public:
  explicit MpfrReal(mpfr_prec_t bits) noexcept { mpfr_init2(value_, bits); }
  ~MpfrReal() { mpfr_clear(value_); }
  MpfrReal(const MpfrReal&) = delete;
  MpfrReal& operator=(const MpfrReal&) = delete;

  mpfr_ptr get() noexcept { return value_; }
  mpfr_srcptr get() const noexcept { return value_; }
  operator mpfr_ptr() noexcept { return value_; }
  operator mpfr_srcptr() const noexcept { return value_; }

  platform::Extended Nearest() const noexcept { return mpfr_get_ld(value_, MPFR_RNDN); }

 private:
  mpfr_t value_;
};

}  // namespace engine
