/*
 * Checks how the frames of a movie are computed from its key frames. The tests build key frames
 * from parameter sets, ask for frames by zero-based index and decode the returned value blocks to
 * compare them with independently worked values. With a given number of steps per pair, every
 * multiple of steps is a key frame itself, and the indices between are interpolated within their
 * own pair. Windows zoom about a fixed point or pan when the sizes are equal, while limits and
 * other reals move linearly. The iteration limit is also returned beside the block, which cannot
 * hold large ones.
 */
#include "engine/movie/KeyFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

// Fields not set here keep what FractalParams starts with, so two sets differ only in what a test
// passes or changes afterwards.
FractalParams Values(std::uint16_t type, Extended xMin, Extended yMin, Extended xMax, Extended yMax,
                     std::uint32_t maxIter = 100) {
  FractalParams values;
  values.fractalType = type;
  values.xMin = xMin;
  values.yMin = yMin;
  values.xMax = xMax;
  values.yMax = yMax;
  values.maxIter = maxIter;
  values.bailout = 4.0L;
  return values;
}

// Reads a frame back through its block, so a maxIter above 65535 cannot be seen this way.
FractalParams Decoded(const PersistentBlock& block) {
  FractalParams values;
  DecodePersistentBlock(block, values);
  return values;
}

// The corner a zoom from a to b reaches at time t, about the fixed point of the map from a's
// interval onto b's.
Extended ExpectedCorner(Extended aMin, Extended aMax, Extended bMin, Extended bMax, Extended corner,
                        Extended t) {
  // Needs a non-empty a interval and a positive ratio other than 1, which would divide by zero
  // below. For -2..1 onto -0.76..-0.73 the ratio is 0.01 and the fixed point about -0.74747; at t
  // = 0.5 the corner -2 has moved to -0.74747 - 1.25253 * 0.1, about -0.87273.
  const Extended r = (bMax - bMin) / (aMax - aMin);
  const Extended fixed = (bMin - r * aMin) / (1.0L - r);
  return fixed + (corner - fixed) * std::pow(r, t);
}

void ExpectNear(Extended expected, Extended actual, Extended scale, const char* what) {
  // The tolerance is finer than a double resolves near 1, so the computation has to stay in
  // extended precision. A NaN difference fails as well, because the comparison is then false.
  EXPECT_LE(std::fabs(expected - actual), 1e-16L * scale)
      << what << ": expected " << static_cast<double>(expected) << ", got "
      << static_cast<double>(actual);
}

TEST(KeyFrames, TwoKeyZoomMiddleFrameFollowsTheSimilarity) {
  // An off-centre zoom with different ratios on the two axes.
  const FractalParams a = Values(1, -2.0L, -1.5L, 1.0L, 1.5L);
  // The width goes from 3 to 0.03 and the height from 3 to 0.015, ratios 0.01 and 0.005, so using
  // one axis's ratio for both would show.
  const FractalParams b = Values(1, -0.76L, 0.09L, -0.73L, 0.105L);
  const std::vector<KeyFrame> keys = {MakeKeyFrame("A", "A.FRA", a), MakeKeyFrame("B", "B.FRA", b)};
  const std::int64_t steps = 4;
  // One pair of 4 steps plus the closing key frame: 1 * 4 + 1 = 5. Index 2 is therefore t = 0.5.
  ASSERT_EQ(MovieFrameCount(keys.size(), steps), 5);

  const FractalParams middle = Decoded(MovieFrameValues(keys, steps, 2).values);
  ExpectNear(ExpectedCorner(a.xMin, a.xMax, b.xMin, b.xMax, a.xMin, 0.5L), middle.xMin, 1, "xMin");
  ExpectNear(ExpectedCorner(a.xMin, a.xMax, b.xMin, b.xMax, a.xMax, 0.5L), middle.xMax, 1, "xMax");
  ExpectNear(ExpectedCorner(a.yMin, a.yMax, b.yMin, b.yMax, a.yMin, 0.5L), middle.yMin, 1, "yMin");
  ExpectNear(ExpectedCorner(a.yMin, a.yMax, b.yMin, b.yMax, a.yMax, 0.5L), middle.yMax, 1, "yMax");

  // Constant zoom speed: every step shrinks the width by the same factor.
  std::vector<Extended> widths;
  for (std::int64_t frame = 0; frame < 5; ++frame) {
    const FractalParams values = Decoded(MovieFrameValues(keys, steps, frame).values);
    widths.push_back(values.xMax - values.xMin);
  }
  // The whole zoom is a factor of 0.01 over four steps, so each step multiplies the width by about
  // 0.3162: 3, 0.9487, 0.3, 0.0949, 0.03.
  const Extended step = std::pow(0.01L, 0.25L);
  for (std::size_t i = 1; i < widths.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(widths[i] / widths[i - 1]), static_cast<double>(step), 1e-15)
        << "step " << i;
  }
  // The first and last frames are the key frames exactly.
  EXPECT_EQ(MovieFrameValues(keys, steps, 0).values, BlockOfPicture(keys[0].picture));
  EXPECT_EQ(MovieFrameValues(keys, steps, 4).values, BlockOfPicture(keys[1].picture));
}

TEST(KeyFrames, ThreeKeysTakeEachPairInTurn) {
  FractalParams a = Values(1, -2.0L, -1.5L, 1.0L, 1.5L, 100);
  FractalParams b = Values(1, -1.0L, -0.5L, 0.0L, 0.5L, 200);
  FractalParams c = Values(1, -0.6L, -0.1L, -0.4L, 0.1L, 300);
  a.mapFile = platform::FixedText<12>("A.MAP");
  b.mapFile = platform::FixedText<12>("B.MAP");
  const std::vector<KeyFrame> keys = {MakeKeyFrame("A", "A", a), MakeKeyFrame("B", "B", b),
                                      MakeKeyFrame("C", "C", c)};
  const std::int64_t steps = 3;
  ASSERT_EQ(MovieFrameCount(keys.size(), steps), 7);

  // Index 3 ends the first pair and starts the second, and must give B's own values from either
  // side.
  EXPECT_EQ(MovieFrameValues(keys, steps, 3).values, BlockOfPicture(keys[1].picture));
  EXPECT_EQ(MovieFrameValues(keys, steps, 6).values, BlockOfPicture(keys[2].picture));
  // Index 1 lies in the pair A-B and index 4 in B-C, both one step of three in, so t = 1/3. The
  // labels below count frames from one. The limits are 100 + 33.3 and 200 + 33.3, rounded to 133
  // and 233.
  const FractalParams first = Decoded(MovieFrameValues(keys, steps, 1).values);
  const FractalParams second = Decoded(MovieFrameValues(keys, steps, 4).values);
  ExpectNear(ExpectedCorner(a.xMin, a.xMax, b.xMin, b.xMax, a.xMin, 1.0L / 3), first.xMin, 1,
             "frame 2 xMin");
  ExpectNear(ExpectedCorner(b.yMin, b.yMax, c.yMin, c.yMax, b.yMax, 1.0L / 3), second.yMax, 1,
             "frame 5 yMax");
  EXPECT_EQ(first.maxIter, 133);
  EXPECT_EQ(second.maxIter, 233);
  // What does not move comes from the pair's first key frame.
  EXPECT_EQ(first.mapFile.view(), "A.MAP");
  EXPECT_EQ(second.mapFile.view(), "B.MAP");
}

TEST(KeyFrames, EqualSizesPan) {
  const FractalParams a = Values(1, -2.0L, -1.0L, 0.0L, 1.0L);
  const FractalParams b = Values(1, 1.0L, 3.0L, 3.0L, 5.0L);
  const std::vector<KeyFrame> keys = {MakeKeyFrame("A", "A", a), MakeKeyFrame("B", "B", b)};
  // With ratio 1 there is no fixed point, so the corners must move linearly. Quarters are exact in
  // binary, which allows exact comparison: frame 1 has xMin = -2 + 0.75 = -1.25.
  for (std::int64_t frame = 0; frame <= 4; ++frame) {
    const FractalParams values = Decoded(MovieFrameValues(keys, 4, frame).values);
    const Extended t = frame / 4.0L;
    EXPECT_EQ(values.xMin, -2.0L + 3.0L * t) << "frame " << frame;
    EXPECT_EQ(values.xMax, 0.0L + 3.0L * t) << "frame " << frame;
    EXPECT_EQ(values.yMin, -1.0L + 4.0L * t) << "frame " << frame;
    EXPECT_EQ(values.yMax, 1.0L + 4.0L * t) << "frame " << frame;
  }
}

// The fraction of its way a corner has covered at time t is (r^t - 1) / (r - 1), which is 0/0 at r
// = 1 and tends to t there. The degenerate ratios need the linear answer too: at t = 0.5 the
// formula gives NaN for -1 and for infinity, and for 0 it would jump straight to 1.
TEST(KeyFrames, ZoomFractionIsSmoothAtRatioOne) {
  struct Case {
    Extended ratio;
    Extended t;
    Extended expected;
  };
  const Case cases[] = {
      {1.0L, 0.25L, 0.25L},
      {1.0L + 1e-18L, 0.25L, 0.25L},  // r - 1 near the last bits: still a pan
      {4.0L, 0.5L, 1.0L / 3.0L},      // (2 - 1) / (4 - 1)
      {0.25L, 0.5L, 2.0L / 3.0L},     // (0.5 - 1) / (0.25 - 1)
      {-1.0L, 0.5L, 0.5L},            // one interval reversed: linear
      {0.0L, 0.5L, 0.5L},             // an empty interval on B's side
      {INFINITY, 0.5L, 0.5L},         // an empty interval on A's side
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(static_cast<double>(ZoomFraction(c.ratio, c.t)), static_cast<double>(c.expected),
                1e-17)
        << "ratio " << static_cast<double>(c.ratio) << " t " << static_cast<double>(c.t);
  }
}

TEST(KeyFrames, MaxIterRampsRoundedAndOtherRealsMoveLinearly) {
  FractalParams a = Values(1, -2.0L, -1.5L, 1.0L, 1.5L, 100);
  FractalParams b = Values(1, -2.0L, -1.5L, 1.0L, 1.5L, 1000);
  a.params = {0.0L, 1.0L, -2.0L, 8.0L};
  b.params = {1.0L, 1.0L, 2.0L, 0.0L};
  a.bailout = 4.0L;
  b.bailout = 16.0L;
  a.rotateX = 0.0L;
  b.rotateX = 90.0L;
  a.rotateY = 10.0L;
  b.rotateY = -10.0L;
  b.fractalType = 2;  // the interpolation itself keeps a's type; runs refuse such pairs
  FractalParams out;
  // A quarter of each difference is exact in binary, so equality can be tested: the bailout is 4 +
  // 12 * 0.25 = 7 and rotateY is 10 - 20 * 0.25 = 5.
  InterpolateValues(a, b, 0.25L, out);
  EXPECT_EQ(out.params, (std::array<Extended, 4>{0.25L, 1.0L, -1.0L, 6.0L}));
  EXPECT_EQ(out.bailout, 7.0L);
  EXPECT_EQ(out.rotateX, 22.5L);
  EXPECT_EQ(out.rotateY, 5.0L);
  EXPECT_EQ(out.fractalType, 1);

  // These keys still have types 1 and 2, and MovieFrameValues interpolates them all the same;
  // finding such pairs is left to FirstTypeMismatch.
  const std::vector<KeyFrame> keys = {MakeKeyFrame("A", "A", a), MakeKeyFrame("B", "B", b)};
  std::vector<int> ramp;
  for (std::int64_t frame = 0; frame <= 6; ++frame) {
    ramp.push_back(static_cast<int>(Decoded(MovieFrameValues(keys, 6, frame).values).maxIter));
  }
  EXPECT_EQ(ramp, (std::vector<int>{100, 250, 400, 550, 700, 850, 1000}));
  InterpolateValues(a, b, 1.0L / 7.0L, out);
  EXPECT_EQ(out.maxIter, 229);  // 228.57 rounds up
}

// Counts past the value block's 65535 ramp whole, and the frames' pictures carry them.
TEST(KeyFrames, AWideMaxIterRampsWholeIntoTheFramesPictures) {
  const FractalParams a = Values(1, -2.0L, -1.5L, 1.0L, 1.5L, 100000);
  const FractalParams b = Values(1, -2.0L, -1.5L, 1.0L, 1.5L, 2000000);
  const std::vector<KeyFrame> keys = {MakeKeyFrame("A", "A", a), MakeKeyFrame("B", "B", b)};
  std::vector<std::uint32_t> ramp, pictures;
  // Each step adds 1900000 / 4 = 475000. The middle frame's 1050000 would become 1424 if cut to 16
  // bits, so the block has to saturate instead of wrapping.
  for (std::int64_t frame = 0; frame <= 4; ++frame) {
    ramp.push_back(MovieFrameValues(keys, 4, frame).maxIter);
    pictures.push_back(MovieFramePicture(keys, 4, frame).values.maxIter);
  }
  const std::vector<std::uint32_t> want = {100000, 575000, 1050000, 1525000, 2000000};
  EXPECT_EQ(ramp, want);
  EXPECT_EQ(pictures, want);
  // The block itself keeps 65535.
  EXPECT_EQ(Decoded(MovieFrameValues(keys, 4, 2).values).maxIter, 65535u);
}

TEST(KeyFrames, FirstTypeMismatchNamesThePair) {
  const FractalParams mandel = Values(1, -2.0L, -1.5L, 1.0L, 1.5L);
  const FractalParams julia = Values(2, -2.0L, -1.5L, 1.0L, 1.5L);
  const std::vector<KeyFrame> same = {MakeKeyFrame("A", "A", mandel),
                                      MakeKeyFrame("B", "B", mandel)};
  const std::vector<KeyFrame> mixed = {MakeKeyFrame("A", "A", mandel),
                                       MakeKeyFrame("B", "B", mandel),
                                       MakeKeyFrame("C", "C", julia)};
  EXPECT_EQ(FirstTypeMismatch(same), std::nullopt);
  // The result is the index of the pair's first key: B and C differ, and B is at index 1.
  EXPECT_EQ(FirstTypeMismatch(mixed), std::optional<std::size_t>(1));
}

}  // namespace
}  // namespace engine
