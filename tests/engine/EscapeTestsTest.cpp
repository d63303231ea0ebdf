#include "engine/EscapeTests.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended kInf = std::numeric_limits<Extended>::infinity();

TEST(EscapeTests, EachCodeEscapesAsItsRuleSays) {
  enum Code : std::uint8_t { MOD, REAL, IMAG, OR, AND, MANH, MANR, BIO };
  struct Case {
    std::uint8_t code;
    Extended re, im, bailout;
    bool escaped;
  };
  const Case cases[] = {
      {MOD, 1.4L, 1.4L, 4, false}, {MOD, 2, 0, 4, true},  // reaching counts
      {MOD, 1.5L, 1.5L, 4, true},  {MOD, kNaN, 0, 4, true},     {MOD, kInf, -kInf, 4, true},
      {REAL, 2, 100, 4, true},     {REAL, 1.9L, 100, 4, false}, {REAL, kNaN, 0, 4, true},
      {IMAG, 100, 1.9L, 4, false}, {IMAG, 0, -2, 4, true},      {OR, 1.9L, 2, 4, true},
      {OR, 1.9L, 1.9L, 4, false},  {OR, 0, kNaN, 4, true},      {AND, 2, 1.9L, 4, false},
      {AND, 2, -2, 4, true},       {AND, kNaN, 0, 4, false},  // both must be satisfied
      {AND, kNaN, kNaN, 4, true},  {MANH, 1, -1, 4, true},      {MANH, 1, -0.9L, 4, false},
      {MANR, 1, -1, 4, false},     {MANR, 1, 1, 4, true},       {MANR, kNaN, 1, 4, true},
      {BIO, 4, 4, 4, false},       {BIO, -4.01L, 0, 4, true},  // strict, no squaring
      {BIO, 0, 4.01L, 4, true},    {BIO, kNaN, 0, 4, true},     {MOD, 0, 0, kNaN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " z=(" << double(c.re) << ","
                                    << double(c.im) << ") B=" << double(c.bailout));
    const EscapeTest test = EscapeTestForCode(c.code);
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
