#include "platform/RealFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace platform {
namespace {

// The sine and cosine from one call are those of std::sin and std::cos to the last bit (the
// compiled colouring formulas take both from one call): on random arguments of every size and
// sign, and on the edges of the range.
TEST(RealFunctions, SineAndCosineTogetherAreTheSeparateOnesBitForBit) {
  std::mt19937_64 generator(0x5C05u);
  std::vector<Extended> arguments = {0.0L,
                                     -0.0L,
                                     std::numeric_limits<Extended>::infinity(),
                                     -std::numeric_limits<Extended>::infinity(),
                                     std::numeric_limits<Extended>::quiet_NaN(),
                                     -std::numeric_limits<Extended>::quiet_NaN(),
                                     std::numeric_limits<Extended>::denorm_min(),
                                     std::numeric_limits<Extended>::min(),
                                     std::numeric_limits<Extended>::max(),
                                     -std::numeric_limits<Extended>::max(),
                                     0x1p62L,
                                     0x1p63L,
                                     -0x1p63L,
                                     0x1p64L,
                                     kPi,
                                     kHalfPi,
                                     -kPi,
                                     1e4000L};
  for (int i = 0; i < 400000; ++i) {
    // Mostly moderate arguments (where colouring formulas live), a tenth anywhere in range.
    const int exponent = i % 10 == 0 ? static_cast<int>(generator() % 32000) - 16000
                                     : static_cast<int>(generator() % 140) - 70;
    const Extended unit = static_cast<Extended>(generator() | (1ull << 63)) / 0x1p64L;
    const Extended x = std::ldexp(unit, exponent);
    arguments.push_back(generator() % 2 == 0 ? x : -x);
  }
  for (const Extended x : arguments) {
    Extended sine = 1.0L, cosine = 1.0L;
    RealSinCos(x, sine, cosine);
    const Extended separateSine = std::sin(x), separateCosine = std::cos(x);
    ASSERT_EQ(std::memcmp(&sine, &separateSine, kExtendedBytes), 0) << static_cast<double>(x);
    ASSERT_EQ(std::memcmp(&cosine, &separateCosine, kExtendedBytes), 0) << static_cast<double>(x);
    const Extended tangent = RealTan(x), quotient = separateSine / separateCosine;
    ASSERT_EQ(std::memcmp(&tangent, &quotient, kExtendedBytes), 0) << static_cast<double>(x);
  }
}

TEST(RealFunctions, PowerFollowsItsRulesForNegativeAndZeroBases) {
  struct Case {
    Extended x, y, expected;
  };
  const Case cases[] = {
      {-8.0L, 1.0L / 3.0L, -2.0L},   {-2.0L, 3.0L, -8.0L},  {-2.0L, 2.0L, 4.0L},
      {-2.0L, 1E-11L, 1.0L},         {0.0L, 0.0L, 1.0L},    {0.0L, 2.0L, 0.0L},
      {2.0L, 0.5L, std::sqrt(2.0L)}, {-32.0L, 0.2L, -2.0L}, {-2.0L, -1.0L, -0.5L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<double>(c.x) << " ^ " << static_cast<double>(c.y));
    EXPECT_NEAR(static_cast<double>(RealPower(c.x, c.y)), static_cast<double>(c.expected),
                1E-15 * std::fabs(static_cast<double>(c.expected)) + 1E-300);
  }
}

TEST(RealFunctions, WholePowersAreExact) {
  EXPECT_EQ(RealPower(6.0L, 2.0L), 36.0L);
  EXPECT_EQ(RealPower(2.0L, 9.0L), 512.0L);
  EXPECT_EQ(RealPower(-2.0L, 3.0L), -8.0L);
  EXPECT_EQ(RealPower(-3.0L, 4.0L), 81.0L);
  EXPECT_EQ(RealPower(10.0L, 3.0L), 1000.0L);
}

TEST(RealFunctions, PowerHasFixedValuesWhereALogarithmWouldFail) {
  // 0 to a negative power: the limit +infinity.
  EXPECT_EQ(RealPower(0.0L, -1.0L), std::numeric_limits<Extended>::infinity());
  // A negative base with an exponent that is neither whole nor an odd root.
  EXPECT_TRUE(std::isnan(RealPower(-2.0L, 0.5L)));
  EXPECT_TRUE(std::isnan(RealPower(-2.0L, 0.7L)));
}

TEST(RealFunctions, InverseAndHyperbolicHelpers) {
  EXPECT_EQ(RealArcSin(1.0L), kHalfPi);
  EXPECT_EQ(RealArcSin(-1.0L), -kHalfPi);
  EXPECT_NEAR(static_cast<double>(RealArcSin(0.5L)), std::asin(0.5), 1E-15);
  EXPECT_EQ(RealArcCos(1.0L), 0.0L);
  EXPECT_EQ(RealArcCos(-1.0L), kPi);
  EXPECT_NEAR(static_cast<double>(RealArcCos(0.5L)), std::acos(0.5), 1E-15);
  EXPECT_TRUE(std::isnan(RealArcSin(2.0L)));
  EXPECT_EQ(RealSinh(0.0L), 0.0L);
  EXPECT_EQ(RealCosh(0.0L), 1.0L);
  EXPECT_NEAR(static_cast<double>(RealTanh(0.5L)), std::tanh(0.5), 1E-15);
  EXPECT_NEAR(static_cast<double>(RealArSinh(1.0L)), std::asinh(1.0), 1E-15);
  EXPECT_NEAR(static_cast<double>(RealArCosh(2.0L)), std::acosh(2.0), 1E-15);
  EXPECT_NEAR(static_cast<double>(RealArTanh(0.5L)), std::atanh(0.5), 1E-15);
  EXPECT_EQ(RealArTanh(1.0L), std::numeric_limits<Extended>::infinity());
}

TEST(RealFunctions, SignsAndRelativeDifference) {
  EXPECT_EQ(RealSign(-3.0L), -1);
  EXPECT_EQ(RealSign(0.0L), 0);
  EXPECT_EQ(RealSign(2.0L), 1);
  EXPECT_EQ(RealAbs(-3.0L), 3.0L);
  EXPECT_EQ(RealNegAbs(3.0L), -3.0L);
  EXPECT_EQ(RealNegAbs(-3.0L), -3.0L);
  EXPECT_EQ(RelativeDiff(-0.5L, 0.0L), 0.5L);
  EXPECT_EQ(RelativeDiff(3.0L, 2.0L), 0.5L);
}

}  // namespace
}  // namespace platform
