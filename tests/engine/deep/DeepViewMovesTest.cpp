// Moves of deep places: each computed on the centre in MPFR, so they hold far below the 80-bit
// reals at any depth.
#include "engine/deep/DeepViewMoves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/deep/MpfrReal.h"

namespace {

using engine::DeepPlace;
using engine::MpfrReal;

// A centre with 70 decimals, 1e-55 high. The moved centres are written to a ten-millionth of
// their half height.
const DeepPlace kPlace{"-0.7436438870371587048262983405462002178946325102336521374811234567891",
                       "0.1318259042053996292359858767561440910208357104101237689012345678901",
                       2e55L, 1.0L};

// (text - reference) / unit, in MPFR.
double Offset(const std::string& text, const std::string& reference, double unit) {
  MpfrReal a(600), b(600);
  mpfr_set_str(a, text.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(b, reference.c_str(), 10, MPFR_RNDN);
  mpfr_sub(a, a, b, MPFR_RNDN);
  mpfr_div_d(a, a, unit, MPFR_RNDN);
  return mpfr_get_d(a, MPFR_RNDN);
}

TEST(DeepViewMoves, ZoomsDragsBoxesAndFramesMoveTheCentreByWhatThePixelsSay) {
  const double half = 5e-56;  // the half height 1 / MAG
  DeepPlace place;
  // In by 2 about the top-left pixel of 400 x 300: the centre goes half way to the corner.
  ASSERT_TRUE(engine::DeepZoomedAboutPixel(kPlace, 0, 0, 400, 300, 0.5L, place));
  EXPECT_EQ(place.magnification, 4e55L);
  EXPECT_NEAR(Offset(place.centreX, kPlace.centreX, half), -2.0 / 3.0, 1e-7);
  EXPECT_NEAR(Offset(place.centreY, kPlace.centreY, half), 0.5, 1e-7);
  // A drag of 100 pixels right and 30 down: the plane follows the pointer.
  ASSERT_TRUE(engine::DeepDragged(kPlace, 100, 30, 400, 300, place));
  EXPECT_EQ(place.magnification, kPlace.magnification);
  EXPECT_NEAR(Offset(place.centreX, kPlace.centreX, half), -2.0 / 3.0, 1e-7);
  EXPECT_NEAR(Offset(place.centreY, kPlace.centreY, half), 0.2, 1e-7);
  // The right half's top half: a box of another shape changes the width factor.
  ASSERT_TRUE(engine::DeepBoxed(kPlace, 200, 0, 400, 150, 400, 300, place));
  EXPECT_EQ(place.magnification, 4e55L);
  EXPECT_EQ(place.xMagFactor, 1.0L);
  EXPECT_NEAR(Offset(place.centreX, kPlace.centreX, half), 2.0 / 3.0, 1e-7);
  EXPECT_NEAR(Offset(place.centreY, kPlace.centreY, half), 0.5, 1e-7);
  ASSERT_TRUE(engine::DeepBoxed(kPlace, 0, 0, 400, 150, 400, 300, place));
  EXPECT_EQ(place.xMagFactor, 0.5L);

  // From a shallow place 1.5 high to kPlace: halfway the size is the geometric mean and the
  // centre lies as many of its own half heights from kPlace's as the start did of its own.
  DeepPlace whole;
  ASSERT_TRUE(engine::DeepPlaceOfCorners(-2.5L, -1.5L, 1.5L, 1.5L, whole));
  EXPECT_EQ(whole.centreX, "-0.5");
  EXPECT_EQ(whole.centreY, "0");
  ASSERT_TRUE(engine::DeepInterpolated(whole, kPlace, 0.75L, place));
  const double startX = Offset(whole.centreX, kPlace.centreX, 1.5);
  EXPECT_NEAR(Offset(place.centreX, kPlace.centreX,
                     1.0 / static_cast<double>(place.magnification.Nearest())),
              startX, 1e-7);
  EXPECT_NEAR(static_cast<double>(place.magnification.Nearest()), 2.0 / 3.0 * std::pow(3e55, 0.75),
              1e-9 * static_cast<double>(place.magnification.Nearest()));
  ASSERT_TRUE(engine::DeepInterpolated(whole, kPlace, 0.0L, place));
  EXPECT_EQ(place, whole);
  // A pan between places of one size moves the centre evenly.
  DeepPlace moved;
  ASSERT_TRUE(engine::DeepDragged(kPlace, -400, 0, 400, 300, moved));
  ASSERT_TRUE(engine::DeepInterpolated(kPlace, moved, 0.25L, place));
  EXPECT_NEAR(Offset(place.centreX, kPlace.centreX, half), 2.0 / 3.0, 1e-7);
  EXPECT_EQ(place.magnification, kPlace.magnification);
}

}  // namespace
