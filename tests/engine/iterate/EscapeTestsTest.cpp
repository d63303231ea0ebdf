/*
 * Looks up the escape test for each code from 0 to 7 and runs it on points at, just inside and
 * just beyond the bailout, and on NaN and infinite parts. Higher codes must yield a null pointer,
 * so a caller has to check before calling.
 */
#include "engine/iterate/EscapeTests.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended kInf = std::numeric_limits<Extended>::infinity();

TEST(EscapeTests, EachCodeEscapesAsItsRuleSays) {
  // The order matters: each enumerator's value is the code passed to EscapeTestForCode.
  enum Code : std::uint8_t { Mod, Real, Imag, Or, And, Manh, Manr, Bio };
  struct Case {
    std::uint8_t code;
    Extended re, im, bailout;
    bool escaped;
  };
  // Apart from Bio, squares are compared with the bailout: Mod at (1.4, 1.4) gives 3.92, below 4.
  // Manh squares |re| + |im|, so (1, -1) gives 4 and escapes; Manr squares re + im, so the same
  // point gives 0. A NaN counts as beyond the limit.
  const Case cases[] = {
      {Mod, 1.4L, 1.4L, 4, false}, {Mod, 2, 0, 4, true},  // reaching counts
      {Mod, 1.5L, 1.5L, 4, true},  {Mod, kNaN, 0, 4, true},     {Mod, kInf, -kInf, 4, true},
      {Real, 2, 100, 4, true},     {Real, 1.9L, 100, 4, false}, {Real, kNaN, 0, 4, true},
      {Imag, 100, 1.9L, 4, false}, {Imag, 0, -2, 4, true},      {Or, 1.9L, 2, 4, true},
      {Or, 1.9L, 1.9L, 4, false},  {Or, 0, kNaN, 4, true},      {And, 2, 1.9L, 4, false},
      {And, 2, -2, 4, true},       {And, kNaN, 0, 4, false},  // both must be satisfied
      {And, kNaN, kNaN, 4, true},  {Manh, 1, -1, 4, true},      {Manh, 1, -0.9L, 4, false},
      {Manr, 1, -1, 4, false},     {Manr, 1, 1, 4, true},       {Manr, kNaN, 1, 4, true},
      {Bio, 4, 4, 4, false},       {Bio, -4.01L, 0, 4, true},  // strict, no squaring
      {Bio, 0, 4.01L, 4, true},    {Bio, kNaN, 0, 4, true},     {Mod, 0, 0, kNaN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " z=(" << double(c.re) << ","
                                    << double(c.im) << ") B=" << double(c.bailout));
    const EscapeTest test = EscapeTestForCode(c.code);
    // Stops here on a null pointer, before the call through it.
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test(Complex{c.re, c.im}, c.bailout), c.escaped);
  }
}

TEST(EscapeTests, CodesBeyondSevenHaveNoTest) {
  EXPECT_EQ(EscapeTestForCode(8), nullptr);
  EXPECT_EQ(EscapeTestForCode(255), nullptr);
}

}  // namespace
}  // namespace engine
