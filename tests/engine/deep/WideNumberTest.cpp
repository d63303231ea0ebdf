/*
 * Holds the wide-exponent numbers to three yardsticks: the 80-bit type's own arithmetic where it
 * has the range, MPFR at 64 bits where it has not, and small integer complex numbers scaled by
 * powers of two. The last test takes magnifications from text and back, then records one as the
 * deep view. That view outlives the test body, so it is cleared at the end.
 */
#include "engine/deep/WideNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/deep/DeepView.h"
#include "engine/deep/MpfrReal.h"

namespace {

using engine::WideComplex;
using engine::WideReal;
using platform::Extended;

// Within the 80-bit range the wide operations give the very bits of the 80-bit ones.
TEST(WideNumberTest, OperationsInTheExtendedRangeGiveTheExtendedBits) {
  // Some pairs leave the range: 3e4000 squared comes back from Nearest as infinity and 1e-4000
  // squared as 0, as the 80-bit product does. No value is 0, so no quotient is NaN.
  const Extended values[] = {1.0L, -3.0L, 0.1L, 1e300L, -7.25e-300L, 1e-4000L, 3e4000L, 1.5L};
  for (const Extended a : values) {
    for (const Extended b : values) {
      SCOPED_TRACE(std::to_string(static_cast<double>(a)) + " " +
                   std::to_string(static_cast<double>(b)));
      const WideReal wa = a, wb = b;
      EXPECT_EQ((wa * wb).Nearest(), a * b);
      EXPECT_EQ((wa / wb).Nearest(), a / b);
      EXPECT_EQ((wa + wb).Nearest(), a + b);
      EXPECT_EQ(wa < wb, a < b);
    }
    EXPECT_EQ(engine::Sqrt(WideReal(std::fabs(a))).Nearest(), std::sqrt(std::fabs(a)));
  }
}

// Beyond the 80-bit range: against MPFR at 64 bits (each operation rounds once).
TEST(WideNumberTest, OperationsBeyondTheExtendedRangeMatchMpfr) {
  // 64 bits is the significand width of the 80-bit type, so exact equality can be asked.
  engine::MpfrReal a(64), b(64), r(64);
  mpfr_set_str(a, "1.2345678901234567e-50000", 10, MPFR_RNDN);
  mpfr_set_str(b, "-9.87654321e120000", 10, MPFR_RNDN);
  const WideReal wa = engine::WideOf(a), wb = engine::WideOf(b);
  // Reads r by reference: the MPFR operation must run before each call.
  const auto same = [&r](const WideReal& value) { return engine::WideOf(r) == value; };
  mpfr_mul(r, a, b, MPFR_RNDN);
  EXPECT_TRUE(same(wa * wb));
  mpfr_div(r, b, a, MPFR_RNDN);
  EXPECT_TRUE(same(wb / wa));
  mpfr_sqrt(r, a, MPFR_RNDN);
  EXPECT_TRUE(same(engine::Sqrt(wa)));
  // A sum with a term 2^-170000 of the other is the larger term.
  EXPECT_TRUE(wa + wb == wb);
  EXPECT_TRUE(wa < WideReal(1e-4000L));
  EXPECT_TRUE(wb < wa);
  EXPECT_EQ(wa.Nearest(), 0.0L);
  EXPECT_EQ(wb.Nearest(), -HUGE_VALL);
  // Last, because it overwrites both r and a; wa was taken from a beforehand.
  engine::SetMpfr(r, wa * wb);
  mpfr_mul(a, a, b, MPFR_RNDN);
  EXPECT_EQ(mpfr_cmp(r, a), 0);
}

TEST(WideNumberTest, ComplexProductsAndSumsKeepTheirExponent) {
  // (3 + 4i) 2^-40000 squared is (-7 + 24i) 2^-80000; its norm 625 2^-160000.
  const WideComplex z = engine::Scaled(engine::WideOf(engine::Complex{3.0L, 4.0L}), -40000);
  const WideComplex square = z * z;
  // Scaled back before Nearest, since 2^-80000 alone would become 0.
  const engine::Complex back = engine::Scaled(square, 80000).Nearest();
  EXPECT_EQ(back.re, -7.0L);
  EXPECT_EQ(back.im, 24.0L);
  EXPECT_TRUE(engine::Norm(z) == WideReal(25.0L) * WideReal::PowerOfTwo(-80000));
  const engine::Complex sum = engine::Scaled(z + square, 40000).Nearest();
  EXPECT_EQ(sum.re, 3.0L);  // the square lies 2^-40000 below
  EXPECT_TRUE((z - z).IsZero());
  EXPECT_TRUE((z * WideComplex{}).IsZero());
}

TEST(WideNumberTest, MagnificationsReadAndWriteBeyondTheExtendedRange) {
  struct Case {
    const char* text;
    const char* written;
  };
  const Case cases[] = {
      {"1e100000", "1e+100000"},
      {"3.53759e+299", "3.53759e+299"},
      {"2.5E10000", "2.5e+10000"},
      {"1e499999", "1e+499999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WideReal magnification;
    ASSERT_TRUE(engine::ParseDeepMagnification(c.text, magnification));
    EXPECT_EQ(engine::FormatDeepMagnification(magnification), c.written);
    WideReal back;
    // For these texts the round trip must give an equal value, not just a close one.
    ASSERT_TRUE(
        engine::ParseDeepMagnification(engine::FormatDeepMagnification(magnification), back));
    EXPECT_TRUE(back == magnification);
  }
  WideReal magnification;
  EXPECT_FALSE(engine::ParseDeepMagnification("1e", magnification));
  EXPECT_FALSE(engine::ParseDeepMagnification("inf", magnification));
  // Deeper than the bound: read, but no view of it is recorded.
  ASSERT_TRUE(engine::ParseDeepMagnification("1e500001", magnification));
  EXPECT_FALSE(engine::SetDeepView("0", "1", magnification));
  ASSERT_TRUE(engine::ParseDeepMagnification("1e100000", magnification));
  EXPECT_TRUE(engine::SetDeepView("0", "1", magnification));
  // Seven decimals more than the magnification's exponent of 100000.
  EXPECT_EQ(engine::DeepDecimals(), 100007);
  engine::ClearDeepView();
}

}  // namespace
