// Minibrots found from a point: periods, nuclei and sizes against nuclei the test computes
// itself by Newton's method, from shallow ones to a deep one, a power type, and points with
// no minibrot near.
#include "engine/deep/MinibrotFinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NucleusNewton.h"
#include "engine/deep/MpfrReal.h"

namespace {

using engine::FindMinibrot;
using engine::MinibrotSearch;
using engine::MinibrotStatus;
using engine::MpfrReal;

using nucleustest::kTestBits;
using nucleustest::Nucleus;
using nucleustest::OwnNewton;
using nucleustest::OwnRealNewton;
using nucleustest::RealNucleus;

// |text - value| in units of `unit`.
double Gap(const std::string& text, const MpfrReal& value, long double unit) {
  MpfrReal a(kTestBits);
  mpfr_set_str(a, text.c_str(), 10, MPFR_RNDN);
  mpfr_sub(a, a, value, MPFR_RNDN);
  return std::fabs(static_cast<double>(mpfr_get_ld(a, MPFR_RNDN) / unit));
}

struct FoundCase {
  const char* name;
  const char* x;
  const char* y;
  long double radius;
  int power;
  int period;         // the period the finder should give
  const char* fromX;  // where the test's own Newton starts
  const char* fromY;
  long double sizeLow;  // the size estimate lies in [sizeLow, sizeHigh]
  long double sizeHigh;
};

TEST(MinibrotFinder, FindsTheNucleiAnIndependentNewtonSearchFinds) {
  const FoundCase cases[] = {
      // The main cardioid: nucleus 0, the set itself of size 1.
      {"main cardioid", "0.1", "0.05", 0.2L, 2, 1, "0.1", "0.05", 1.0L, 1.0L},
      // The period-3 island on the real axis; its cusp at -7/4 lies a quarter size from the
      // nucleus, so its size is about 0.0195.
      {"period 3", "-1.76", "0.001", 0.01L, 2, 3, "-1.75", "0", 0.0185L, 0.0200L},
      {"period 4", "-1.9405", "-0.0002", 0.002L, 2, 4, "-1.94", "0", 0.0005L, 0.005L},
      // z^3 + c: the period-2 nucleus i (c^3 + c = 0), of size 1 / ((2/3) 3^1.5).
      {"power 3, period 2", "0.02", "1.03", 0.1L, 3, 2, "0", "1.01", 0.2886L, 0.2888L},
      // A minibrot of period 40 about 1e-29 across beside the Misiurewicz point i, searched
      // from a point a fifth of its view off its centre.
      {"period 40 at 1e-29", "0.00000000000000039665738511140156645412331706947794",
       "1.00000000000000412725557495122785097099203", 5e-30L, 2, 40,
       "0.0000000000000003966573851114015664541233170694779405176983",
       "1.00000000000000412725557495122785097099203", 1e-31L, 1e-28L},
  };
  for (const FoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    MinibrotSearch search;
    search.pointX = c.x;
    search.pointY = c.y;
    search.radius = c.radius;
    search.power = c.power;
    search.periodLimit = 1000;
    search.pixelSpacing = c.radius / 50.0L;
    const engine::Minibrot found = FindMinibrot(search);
    ASSERT_EQ(found.status, MinibrotStatus::Found) << engine::MinibrotStatusText(found.status);
    EXPECT_EQ(found.period, c.period);
    EXPECT_GE(found.size.Nearest(), c.sizeLow);
    EXPECT_LE(found.size.Nearest(), c.sizeHigh);
    // The view is three sizes high and centred on the nucleus to far below a pixel of a picture
    // 1000 pixels high: its centre's digits reach a ten-millionth of the view.
    EXPECT_NEAR(
        static_cast<double>(found.view.magnification.Nearest() * found.size.Nearest() * 1.5L), 1.0,
        1e-15);
    Nucleus own;
    OwnNewton(c.fromX, c.fromY, c.period, c.power, own);
    const long double pixel = found.size.Nearest() * 3.0L / 1000.0L;
    EXPECT_LT(Gap(found.view.centreX, own.x, pixel), 1e-3) << found.view.centreX;
    EXPECT_LT(Gap(found.view.centreY, own.y, pixel), 1e-3) << found.view.centreY;
  }
}

// A minibrot 1e-5056 across, past the 80-bit exponent (its size, the ball's radius and the
// products along its period of 4200 all are): the finder, searching from a point a tenth of
// its size off the nucleus, gives the nucleus of the test's own Newton's method to a
// thousandth of a pixel of a view 1000 pixels high, and its size.
TEST(MinibrotFinder, FindsANucleusPastTheExtendedRange) {
  constexpr int kPeriod = 4200;
  constexpr mpfr_prec_t kBits = 2 * 2 * kPeriod + 400;
  RealNucleus own(kBits);
  OwnRealNewton(kPeriod, kBits, own);
  const engine::WideReal size = engine::WideOf(own.size);
  ASSERT_LT(size.exponent, -16500);
  MpfrReal point(kBits);
  engine::SetMpfr(point, engine::WideReal(0.1L) * size);
  mpfr_add(point, point, own.c, MPFR_RNDN);
  std::vector<char> text(kBits / 3 + 64);
  mpfr_snprintf(text.data(), text.size(), "%.*Rf", static_cast<int>(kBits / 3.3), point.get());

  MinibrotSearch search;
  search.pointX = text.data();
  search.pointY = "0";
  search.radius = engine::WideReal(1.5L / 8.0L) * size;
  search.periodLimit = 2 * kPeriod;
  search.pixelSpacing = search.radius / engine::WideReal(100.0L);
  const engine::Minibrot found = FindMinibrot(search);
  ASSERT_EQ(found.status, MinibrotStatus::Found) << engine::MinibrotStatusText(found.status);
  EXPECT_EQ(found.period, kPeriod);
  EXPECT_NEAR(static_cast<double>((found.size / size).Nearest()), 1.0, 1e-6);
  EXPECT_NEAR(static_cast<double>((found.view.magnification * found.size).Nearest()), 2.0 / 3.0,
              1e-15);
  MpfrReal gap(kBits);
  mpfr_set_str(gap, found.view.centreX.c_str(), 10, MPFR_RNDN);
  mpfr_sub(gap, gap, own.c, MPFR_RNDN);
  const engine::WideReal pixel = size * engine::WideReal(3.0L / 1000.0L);
  EXPECT_LT((engine::Abs(engine::WideOf(gap)) / pixel).Nearest(), 1e-3L) << found.view.centreX;
  EXPECT_EQ(found.view.centreY, "0");
}

TEST(MinibrotFinder, ADeeperSearchFromANucleusPassesOverItsMinibrotAndItsBulbs) {
  MinibrotSearch search;
  search.pointX = "-1.754877666246692760049508896358528691894606617772793143989";
  search.pointY = "0";
  search.radius = 0.03L;
  search.periodLimit = 1000;
  search.skipPeriod = 3;
  const engine::Minibrot found = FindMinibrot(search);
  ASSERT_EQ(found.status, MinibrotStatus::Found) << engine::MinibrotStatusText(found.status);
  EXPECT_GT(found.period, 3);
  EXPECT_NE(found.period % 3, 0);
  EXPECT_LT(found.size.Nearest(), 0.019L);
  // The test's own Newton from the found centre stays there: it is a nucleus of that period.
  Nucleus own;
  OwnNewton(found.view.centreX, found.view.centreY, static_cast<int>(found.period), 2, own);
  const long double pixel = found.size.Nearest() * 3.0L / 1000.0L;
  EXPECT_LT(Gap(found.view.centreX, own.x, pixel), 1e-6);
  EXPECT_LT(Gap(found.view.centreY, own.y, pixel), 1e-6);
}

TEST(MinibrotFinder, PointsWithNoMinibrotNearGiveAClearStatus) {
  struct Case {
    const char* name;
    const char* x;
    const char* y;
    long double radius;
    std::int64_t periodLimit;
    MinibrotStatus status;
  };
  const Case cases[] = {
      {"far outside", "1.5", "1.5", 0.1L, 1000, MinibrotStatus::Outside},
      {"beside the set at 1e-20", "0.26", "0.00000000000000000001", 1e-12L, 1000,
       MinibrotStatus::Outside},
      {"period beyond the limit", "-1.76", "0", 0.01L, 2, MinibrotStatus::NoPeriod},
      {"not a number", "-1.7x", "0", 0.01L, 1000, MinibrotStatus::BadInput},
      {"no radius", "-1.76", "0", 0.0L, 1000, MinibrotStatus::BadInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MinibrotSearch search;
    search.pointX = c.x;
    search.pointY = c.y;
    search.radius = c.radius;
    search.periodLimit = c.periodLimit;
    EXPECT_EQ(FindMinibrot(search).status, c.status);
  }
}

TEST(MinibrotFinder, ThePointOfAPixelIsWhereTheCornersPutIt) {
  // The default MANDEL window -2.5..1.5 x -1.5..1.5 at 320 x 200: pixel (80, 50).
  const engine::DeepPlace place{"-0.5", "0", 2.0L / 3.0L, 1.0L};
  std::string x, y;
  ASSERT_TRUE(engine::PointOfPixel(place, 80, 50, 320, 200, x, y));
  EXPECT_EQ(x, "-1.5");
  EXPECT_EQ(y, "0.75");
  ASSERT_TRUE(engine::PointOfPixel(place, 0, 0, 320, 200, x, y));
  EXPECT_EQ(x, "-2.5");
  EXPECT_EQ(y, "1.5");
  EXPECT_FALSE(engine::PointOfPixel(place, 0, 0, 0, 200, x, y));
}

}  // namespace
