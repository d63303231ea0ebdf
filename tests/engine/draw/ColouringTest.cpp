/*
 * Checks how a pixel's result becomes colour bytes, each layer serving as the yardstick of the
 * next. ToByte is held to fixed values and to a guarded truncation; ComputeColour is held to
 * results worked by hand, and then DrawingColours to ComputeColour. Formulas and limits are global
 * engine state set before the colour is asked for, so the fixture starts each colour test from a
 * fresh engine.
 */
#include "engine/draw/Colouring.h"

#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "FreshProgram.h"
#include "engine/core/FractalParams.h"

namespace {

TEST(ToByte, TruncatesAndKeepsTheLowEightBits) {
  struct Case {
    platform::Extended value;
    std::uint8_t expected;
  };
  // The low byte is that of the two's complement integer: 300 - 256 = 44, and -3 gives 256 - 3 =
  // 253. Truncation goes toward zero, so -0.5 gives 0 and not 255.
  const Case cases[] = {
      {255.9L, 255},
      {256.0L, 0},
      {300.0L, 44},
      {-1.0L, 255},
      {-0.5L, 0},
      {-3.0L, 253},
      {1e12L, 0},
      {-1e12L, 0},
      {std::numeric_limits<platform::Extended>::quiet_NaN(), 0},
      {std::numeric_limits<platform::Extended>::infinity(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::ToByte(c.value), c.expected) << c.value;
}

// Against the rule it spells out (truncation through a guarded 32-bit conversion) at the
// integers and halves near zero and the range's ends, one unit in the last place either side,
// random bit patterns (NaNs, infinities and subnormals among them), in every rounding mode.
TEST(ToByte, IsTheLowByteOfTheGuardedTruncationForEveryValue) {
  std::vector<platform::Extended> values;
  // Both signs are needed because the signed 32-bit range is lopsided: -2147483648 fits in it and
  // 2147483648 does not.
  for (const platform::Extended base :
       {0.0L, 1.0L, 255.0L, 256.0L, 65536.0L, 2147483647.0L, 2147483648.0L, 4294967296.0L}) {
    for (const platform::Extended sign : {1.0L, -1.0L}) {
      for (const platform::Extended offset : {-1.0L, -0.5L, 0.0L, 0.5L, 1.0L}) {
        const platform::Extended v = sign * base + offset;
        values.push_back(v);
        values.push_back(std::nextafter(v, std::numeric_limits<platform::Extended>::infinity()));
        values.push_back(std::nextafter(v, -std::numeric_limits<platform::Extended>::infinity()));
      }
    }
  }
  // A fixed seed gives the same values in every run, so a failure can be repeated.
  std::mt19937_64 generator(0xB17E5u);
  for (int i = 0; i < 200000; ++i) {
    platform::Extended v = 0.0L;
    if (i % 2 == 0) {
      const std::uint64_t significand = generator();
      const auto exponent = static_cast<std::uint16_t>(generator());
      unsigned char bytes[sizeof v] = {};
      // The x87 layout: eight bytes of significand, then two of sign and exponent. The rest of the
      // long double is padding and stays zero.
      std::memcpy(bytes, &significand, 8);
      std::memcpy(bytes + 8, &exponent, 2);
      std::memcpy(&v, bytes, sizeof v);
    } else {
      // Random exponents seldom land near the 32-bit range, so the odd turns do: a fraction from
      // -0.5 to 0.5 times 2^0 to 2^35 reaches 2^34 in size, well past both ends of the range.
      v = std::ldexp(static_cast<platform::Extended>(generator()) / 18446744073709551616.0L - 0.5L,
                     static_cast<int>(generator() % 36));
    }
    values.push_back(v);
  }
  // The rounding mode belongs to the thread and would carry over into later tests, so it is put
  // back on both ways out.
  const int previous = std::fegetround();
  for (const int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    for (const platform::Extended v : values) {
      const auto expected =
          static_cast<std::uint8_t>(static_cast<std::uint32_t>(platform::TruncToInt32(v, 0)));
      if (engine::ToByte(v) != expected) {
        // Restored here as well, because FAIL returns from the test at once.
        std::fesetround(previous);
        FAIL() << v << " in rounding mode " << mode;
      }
    }
  }
  std::fesetround(previous);
}

class ComputeColourTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::FreshEngine(); }
};

// At 8 bits only red is evaluated and the other two bytes stay 0. A count of 260 is below the
// limit and gives 260 - 256 = 4; a count equal to the limit already takes the inside formula.
TEST_F(ComputeColourTest, EightBitsUseTheOutsideRedFormulaBelowTheLimit) {
  engine::engineState.maxIter = 300;
  ASSERT_EQ(engine::SetOutsideRed("ITER"), 0);
  ASSERT_EQ(engine::SetInsideRed("7"), 0);
  engine::PixelState pixel;
  pixel.pixelIter = 260;
  EXPECT_EQ(engine::ComputeColour(engine::fractalParams, pixel, 8), (graphics::Colour3{4, 0, 0}));
  pixel.pixelIter = 300;
  EXPECT_EQ(engine::ComputeColour(engine::fractalParams, pixel, 8), (graphics::Colour3{7, 0, 0}));
}

// Green is 2 * 200 = 400, which wraps to 400 - 256 = 144. Depths 15 and 16 give the same full
// bytes as 24: nothing is cut to the depth's fewer bits here.
TEST_F(ComputeColourTest, DirectColourEvaluatesThreeChannels) {
  engine::engineState.maxIter = 1000;
  ASSERT_EQ(engine::SetOutsideRed("ITER"), 0);
  ASSERT_EQ(engine::SetOutsideGreen("ITER*2"), 0);
  ASSERT_EQ(engine::SetOutsideBlue("255"), 0);
  engine::PixelState pixel;
  pixel.pixelIter = 200;
  for (const std::uint8_t depth : std::to_array<std::uint8_t>({15, 16, 24})) {
    EXPECT_EQ(engine::ComputeColour(engine::fractalParams, pixel, depth),
              (graphics::Colour3{200, 144, 255}))
        << int(depth);
  }
}

TEST_F(ComputeColourTest, InsideValueBelowZeroWraps) {
  engine::engineState.maxIter = 10;
  ASSERT_EQ(engine::SetInsideRed("NEG(3)"), 0);
  engine::PixelState pixel;
  pixel.pixelIter = 11;  // CHAOS gives maxIter + 1 for the inside
  EXPECT_EQ(engine::ComputeColour(engine::fractalParams, pixel, 8)[0], 253);
}

// The drawing's compiled colouring against ComputeColour: the same bytes at every depth, for
// outside and inside pixels, with the drawing's palette, colour values and RND draws.
TEST_F(ComputeColourTest, DrawingColoursGiveComputeColoursBytes) {
  // Formulas in the order red, green, blue.
  struct Set {
    const char* outside[3];
    const char* inside[3];
  };
  const Set sets[] = {
      {{"ITER", "ITER", "ITER"}, {"0.0", "0.0", "0.0"}},
      {{"ITER*8", "POT", "DECOM"}, {"ZMAG*100", "FILL", "SMURF"}},
      {{"ITER*8+SIN(ZREAL)*100+COS(ZIMAG)*50+ZMAG*3+LN(ITER+1)*20+SQRT(ZMAG)*7", "MAPG(ITER)",
        "RND(256)+X*Y"},
       {"RND(2)-RND(3)", "MAPR(ZREAL*64)", "ITER MOD 7*40"}},
      // Outside colours that follow from the count alone are kept per count: the first pixel
      // of a count computes them, the later ones read them (NaN and 0 bytes among them).
      {{"LN(ITER-100)*40", "ITER*ITER/3", "MITER-ITER*2"}, {"ZREAL", "1", "ITER"}},
  };
  std::mt19937_64 generator(0xC0105u);
  engine::engineState.maxIter = 300;
  engine::engineState.bailout = 4.0L;
  engine::specialValues.potentialMaxColor = 200;
  engine::specialValues.decompColors = 17;
  // Random entries from 0 to 63, filled in before any DrawingColours is built.
  for (graphics::PaletteEntry& entry : graphics::vesaScreen.palette.entries) {
    entry = {static_cast<std::uint8_t>(generator() % 64),
             static_cast<std::uint8_t>(generator() % 64),
             static_cast<std::uint8_t>(generator() % 64)};
  }
  const platform::Extended kEdges[] = {0.0L,
                                       -0.0L,
                                       2.5L,
                                       -3.75L,
                                       1e-4000L,
                                       1e4000L,
                                       std::numeric_limits<platform::Extended>::infinity(),
                                       std::numeric_limits<platform::Extended>::quiet_NaN()};
  for (const Set& set : sets) {
    ASSERT_EQ(engine::SetOutsideRed(set.outside[0]), 0);
    ASSERT_EQ(engine::SetOutsideGreen(set.outside[1]), 0);
    ASSERT_EQ(engine::SetOutsideBlue(set.outside[2]), 0);
    ASSERT_EQ(engine::SetInsideRed(set.inside[0]), 0);
    ASSERT_EQ(engine::SetInsideGreen(set.inside[1]), 0);
    ASSERT_EQ(engine::SetInsideBlue(set.inside[2]), 0);
    for (const std::uint8_t depth : std::to_array<std::uint8_t>({4, 8, 15, 16, 24, 12})) {
      // Built after the formulas are set, once for all 400 pixels, so that counts repeat and
      // values kept per count are read again as well as computed.
      const engine::DrawingColours colours(engine::fractalParams, depth);
      for (int i = 0; i < 400; ++i) {
        engine::PixelState pixel;
        pixel.pointX = kEdges[generator() % 8] + static_cast<platform::Extended>(i) / 7.0L;
        pixel.pointY = kEdges[generator() % 8];
        // Every third real part and every fifth imaginary part is an edge value; the others step
        // through ordinary values between about -4 and 4.4.
        pixel.lastZ.re = i % 3 == 0 ? kEdges[generator() % 8] : (i % 41) * 0.21L - 4.0L;
        pixel.lastZ.im = i % 5 == 0 ? kEdges[generator() % 8] : (i % 23) * 0.33L - 3.0L;
        // Every fourth pixel has a count of 300 to 302, at or past the limit, and takes the inside
        // formulas; the rest stay below 300 and take the outside ones.
        pixel.pixelIter = static_cast<std::uint16_t>(
            i % 4 == 0 ? static_cast<std::uint64_t>(300 + i % 3) : generator() % 300);
        engine::UseThreadRandom(static_cast<std::uint64_t>(i));
        const graphics::Colour3 expected =
            engine::ComputeColour(engine::fractalParams, pixel, depth);
        // Seeded again with the same number, so RND draws the same sequence for both sides.
        // Without this the second call would go on from where the first stopped, and the formulas
        // with RND would differ.
        engine::UseThreadRandom(static_cast<std::uint64_t>(i));
        ASSERT_EQ(colours.Colour(pixel), expected)
            << set.outside[0] << " depth " << int(depth) << " pixel " << i;
      }
    }
  }
}

}  // namespace
