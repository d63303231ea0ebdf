// The moves of a picture's view, taken on Pictures: a picture of 80-bit corners moves its corners
// by what the pixels say, and a deep picture moves its place and holds the deep view the move
// gives, every move of both kinds through the one interface.
#include "engine/core/ViewMoves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Picture.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/MpfrReal.h"

namespace {

using engine::PictureView;
using platform::Extended;

// A square 256 x 256 picture of the window [-2, 2] x [-2, 2]: a pixel is 1/64 wide, so every
// move below lands on corners written exactly in binary.
constexpr std::int32_t kSide = 256;

engine::Picture PlainPicture() {
  engine::Picture picture;
  picture.values.xMin = -2.0L;
  picture.values.yMin = -2.0L;
  picture.values.xMax = 2.0L;
  picture.values.yMax = 2.0L;
  return picture;
}

// A deep picture 2e-40 high about a centre of 50 decimals.
const engine::DeepPlace kDeepPlace{"-0.74364388703715870482629834054620021789463251023365",
                                   "0.13182590420539962923598587675614409102083571041012", 1e40L,
                                   1.0L};

engine::Picture DeepPicture(const engine::DeepPlace& place = kDeepPlace) {
  engine::Picture picture;
  engine::DeepCorners corners;
  EXPECT_TRUE(engine::DeepViewCorners(place.centreX, place.centreY, place.magnification,
                                      place.xMagFactor, corners));
  PictureView view{corners.xMin, corners.yMin, corners.xMax, corners.yMax, true, place};
  EXPECT_TRUE(engine::SetPictureView(picture, view));
  return picture;
}

// (text - reference) in units of the deep picture's half height.
double HalfHeights(const std::string& text, const std::string& reference) {
  engine::MpfrReal a(400), b(400);
  mpfr_set_str(a, text.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(b, reference.c_str(), 10, MPFR_RNDN);
  mpfr_sub(a, a, b, MPFR_RNDN);
  mpfr_mul_d(a, a, 1e40, MPFR_RNDN);
  return mpfr_get_d(a, MPFR_RNDN);
}

using Move = std::function<PictureView(const PictureView&)>;

// The picture moved: its view taken, moved and set back.
engine::Picture Moved(engine::Picture picture, const Move& move) {
  EXPECT_TRUE(engine::SetPictureView(picture, move(engine::ViewOfPicture(picture))));
  return picture;
}

struct MoveCase {
  const char* name;
  Move move;
  // The plain picture's corners after the move, and the deep picture's magnification, width
  // factor and centre offset (in its half heights, x right and y up).
  Extended xMin, yMin, xMax, yMax;
  Extended magnification, xMagFactor;
  double offsetX, offsetY;
};

const std::vector<MoveCase>& MoveCases() {
  static const std::vector<MoveCase> cases = {
      {"in by 2 about the top-left pixel",
       [](const PictureView& v) { return engine::ZoomedAboutPixel(v, 0, 0, kSide, kSide, 0.5L); },
       -2.0L, 0.0L, 0.0L, 2.0L, 2e40L, 1.0L, -0.5, 0.5},
      {"out by 2 about a pixel right of and below the centre",
       [](const PictureView& v) {
         return engine::ZoomedAboutPixel(v, 192, 192, kSide, kSide, 2.0L);
       },
       -5.0L, -3.0L, 3.0L, 5.0L, 5e39L, 1.0L, -0.5, 0.5},
      {"PgUp: in by 2 about the centre",
       [](const PictureView& v) { return engine::ZoomedAboutCentre(v, engine::kZoomInFactor); },
       -1.0L, -1.0L, 1.0L, 1.0L, 2e40L, 1.0L, 0.0, 0.0},
      {"three wheel notches out",
       [](const PictureView& v) { return engine::ZoomedAboutCentre(v, engine::WheelFactor(-3)); },
       -16.0L, -16.0L, 16.0L, 16.0L, 1.25e39L, 1.0L, 0.0, 0.0},
      {"dragged 64 pixels right and 32 down",
       [](const PictureView& v) { return engine::Dragged(v, 64, 32, kSide, kSide); }, -3.0L, -1.5L,
       1.0L, 2.5L, 1e40L, 1.0L, -0.5, 0.25},
      {"the box of the right half's top half",
       [](const PictureView& v) { return engine::Boxed(v, 128, 0, 256, 128, kSide, kSide); }, 0.0L,
       0.0L, 2.0L, 2.0L, 2e40L, 1.0L, 0.5, 0.5},
      {"the box of the top half: twice as wide as high",
       [](const PictureView& v) { return engine::Boxed(v, 0, 0, 256, 128, kSide, kSide); }, -2.0L,
       0.0L, 2.0L, 2.0L, 2e40L, 0.5L, 0.0, 0.5},
      {"square pixels for 512 x 256",
       [](const PictureView& v) {
         PictureView widened = v;
         EXPECT_TRUE(engine::WidenToShape(widened, 512, 256));
         return widened;
       },
       -4.0L, -2.0L, 4.0L, 2.0L, 1e40L, 2.0L / 3.0L, 0.0, 0.0},
      {"square pixels for 256 x 512",
       [](const PictureView& v) {
         PictureView widened = v;
         EXPECT_TRUE(engine::WidenToShape(widened, 256, 512));
         return widened;
       },
       -2.0L, -4.0L, 2.0L, 4.0L, 3.75e39L, 8.0L / 3.0L, 0.0, 0.0},
  };
  return cases;
}

TEST(ViewMoves, PlainPicturesMoveTheirCornersByWhatThePixelsSay) {
  for (const MoveCase& c : MoveCases()) {
    SCOPED_TRACE(c.name);
    const engine::Picture moved = Moved(PlainPicture(), c.move);
    EXPECT_EQ(moved.values.xMin, c.xMin);
    EXPECT_EQ(moved.values.yMin, c.yMin);
    EXPECT_EQ(moved.values.xMax, c.xMax);
    EXPECT_EQ(moved.values.yMax, c.yMax);
    EXPECT_FALSE(moved.deep.active);
  }
}

TEST(ViewMoves, DeepPicturesMoveTheirPlaceAndHoldTheDeepViewItGives) {
  for (const MoveCase& c : MoveCases()) {
    SCOPED_TRACE(c.name);
    const engine::Picture moved = Moved(DeepPicture(), c.move);
    ASSERT_TRUE(engine::PictureHoldsDeepView(moved));
    EXPECT_NEAR(static_cast<double>((moved.deep.magnification / c.magnification).Nearest()), 1.0,
                1e-15);
    EXPECT_NEAR(static_cast<double>(moved.deep.xMagFactor / c.xMagFactor), 1.0, 1e-15);
    // The half height is 1 / MAG and the half width 4 / (3 MAG): x offsets are in 4/3 of them.
    EXPECT_NEAR(HalfHeights(moved.deep.centreX, kDeepPlace.centreX), c.offsetX * 4.0 / 3.0, 1e-6);
    EXPECT_NEAR(HalfHeights(moved.deep.centreY, kDeepPlace.centreY), c.offsetY, 1e-6);
  }
}

TEST(ViewMoves, APictureHoldsItsDeepViewOnlyWhileItsCornersAreTheDeepViewsOwn) {
  EXPECT_FALSE(engine::ViewOfPicture(PlainPicture()).deep);
  const engine::PictureView deep = engine::ViewOfPicture(DeepPicture());
  EXPECT_TRUE(deep.deep);
  EXPECT_EQ(deep.place, kDeepPlace);
  // Corners changed past the deep view leave it behind.
  engine::Picture stale = DeepPicture();
  stale.values.xMax += 1.0L;
  EXPECT_FALSE(engine::ViewOfPicture(stale).deep);
  // A view of corners set on a deep picture drops its deep view.
  engine::Picture plain = DeepPicture();
  ASSERT_TRUE(engine::SetPictureView(plain, engine::ViewOfPicture(PlainPicture())));
  EXPECT_FALSE(plain.deep.active);
  EXPECT_EQ(plain.values.xMin, -2.0L);
}

TEST(ViewMoves, SettledTurnsAViewDeepWhereItsCornersRunOutAndBackWhereTheySuffice) {
  // 256 pixels across 1e-17: finer than 80-bit corners resolve at -0.75.
  const PictureView tiny{-0.75L, 0.1L, -0.75L + 1e-17L, 0.1L + 1e-17L, false, {}};
  EXPECT_TRUE(engine::Settled(tiny, kSide, kSide, true).deep);
  EXPECT_FALSE(engine::Settled(tiny, kSide, kSide, false).deep);
  // A deep place 4 high draws from its corners.
  const engine::DeepPlace shallow{"-0.5", "0", 0.5L, 1.0L};
  const PictureView shallowView = engine::ViewOfPicture(DeepPicture(shallow));
  ASSERT_TRUE(shallowView.deep);
  const PictureView settled = engine::Settled(shallowView, kSide, kSide, true);
  EXPECT_FALSE(settled.deep);
  EXPECT_EQ(settled.xMin, shallowView.xMin);
}

TEST(ViewMoves, FramesBetweenPicturesMoveAsOneSimilarity) {
  const PictureView plain = engine::ViewOfPicture(PlainPicture());
  // Half way from [-2, 2] to [0, 1]: the size is the geometric mean 2, about the map's fixed
  // point 2/3 (two thirds of the way along each interval on both axes).
  const PictureView half{0.0L, 0.0L, 1.0L, 1.0L, false, {}};
  const PictureView between = engine::InterpolatedView(plain, half, 0.5L);
  EXPECT_FALSE(between.deep);
  EXPECT_NEAR(static_cast<double>(between.xMin), -2.0 / 3.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(between.xMax), 4.0 / 3.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(between.yMin), -2.0 / 3.0, 1e-15);
  EXPECT_EQ(engine::InterpolatedView(plain, half, 0.0L), plain);
  // Towards a deep picture the frames are deep, their size on the geometric way.
  const PictureView deep = engine::ViewOfPicture(DeepPicture());
  const PictureView quarter = engine::InterpolatedView(plain, deep, 0.25L);
  ASSERT_TRUE(quarter.deep);
  // The plain picture's magnification is 2 / 4.
  EXPECT_NEAR(static_cast<double>(std::log10(quarter.place.magnification.Nearest())),
              0.75 * std::log10(0.5) + 0.25 * 40.0, 1e-9);
  const PictureView end = engine::InterpolatedView(plain, deep, 1.0L);
  ASSERT_TRUE(end.deep);
  EXPECT_EQ(end.place.magnification, kDeepPlace.magnification);
  EXPECT_NEAR(HalfHeights(end.place.centreX, kDeepPlace.centreX), 0.0, 1e-6);
}

TEST(ViewMoves, MovesThatCannotBeMadeLeaveTheViewAsItIs) {
  const PictureView plain = engine::ViewOfPicture(PlainPicture());
  const PictureView deep = engine::ViewOfPicture(DeepPicture());
  for (const PictureView& view : {plain, deep}) {
    EXPECT_EQ(engine::ZoomedAboutPixel(view, 1, 1, 0, kSide, 0.5L), view);
    EXPECT_EQ(engine::Dragged(view, 1, 1, kSide, 0), view);
    EXPECT_EQ(engine::Boxed(view, 1, 1, 2, 2, 0, 0), view);
  }
  // A deep box without width, and a zoom past the deepest view drawn.
  EXPECT_EQ(engine::Boxed(deep, 10, 10, 10, 20, kSide, kSide), deep);
  // 2^1660900 lies just below 1e500000, the deepest magnification drawn.
  PictureView deepest = deep;
  deepest.place.magnification = engine::WideReal::PowerOfTwo(1660900);
  EXPECT_EQ(engine::ZoomedAboutCentre(deepest, 0x1p-100L), deepest);
  // An already square picture keeps its corners to the bit.
  PictureView square = plain;
  EXPECT_FALSE(engine::WidenToShape(square, kSide, kSide));
  EXPECT_EQ(square, plain);
}

}  // namespace
