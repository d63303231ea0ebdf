/*
 * Checks the six colour formula setters and ValidateFormulas on the global fractalParams. A setter
 * parses its text, stores the printed form in its channel and returns 0 or 1. ValidateFormulas
 * later works on whatever the fields hold, replacing unusable formulas with defaults, and the
 * parsers it leaves are then evaluated.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/FractalParams.h"
#include "formula/Evaluator.h"

namespace engine {
namespace {

// The setters write to a global, so it is reset before each test and again afterwards, which keeps
// these formulas out of later tests.
class FormulaSettersTest : public testing::Test {
 protected:
  void SetUp() override { InitFractalParams(); }
  void TearDown() override { InitFractalParams(); }
};

using Setter = std::uint8_t (*)(std::string_view) noexcept;

// Ties a setter to the field and parser it must fill through member pointers, so one loop can
// check all the channels.
struct Channel {
  const char* name;
  Setter setter;
  FormulaText FractalParams::*field;
  formula::FormulaParser FractalParams::*parser;
};

const Channel kChannels[] = {
    {"outside red", SetOutsideRed, &FractalParams::outsideRed, &FractalParams::outsideRedParser},
    {"outside green", SetOutsideGreen, &FractalParams::outsideGreen,
     &FractalParams::outsideGreenParser},
    {"outside blue", SetOutsideBlue, &FractalParams::outsideBlue,
     &FractalParams::outsideBlueParser},
    {"inside red", SetInsideRed, &FractalParams::insideRed, &FractalParams::insideRedParser},
    {"inside green", SetInsideGreen, &FractalParams::insideGreen,
     &FractalParams::insideGreenParser},
    {"inside blue", SetInsideBlue, &FractalParams::insideBlue, &FractalParams::insideBlueParser},
};

TEST_F(FormulaSettersTest, EachSetterStoresThePrintedFormInItsOwnChannel) {
  for (const Channel& channel : kChannels) {
    SCOPED_TRACE(channel.name);
    InitFractalParams();
    // Blanks inside a number are dropped, so "1 0" is read as 10 and printed with four decimals.
    EXPECT_EQ(channel.setter("iter * 2 + sin ( zmag ) * 1 0"), 0);
    EXPECT_EQ((fractalParams.*channel.field).view(), "ITER*2.0000+SIN(ZMAG)*10.0000");
    formula::FormulaInputs inputs;
    inputs.iter = 5;
    // With iter 5 the first term is 10, and the sine term adds nothing because zmag keeps its
    // initial value.
    EXPECT_EQ(formula::Evaluate(fractalParams.*channel.parser, inputs), 10.0L);
    for (const Channel& other : kChannels) {
      if (&other == &channel) continue;
      EXPECT_NE((fractalParams.*other.field).view(), "ITER*2.0000+SIN(ZMAG)*10.0000");
    }
  }
}

TEST_F(FormulaSettersTest, AnInvalidFormulaStoresWhatWasReadAndReturnsOne) {
  struct Case {
    const char* text;
    const char* stored;
  };
  // Reading stops at the first thing that cannot be used, but an unbalanced parenthesis on either
  // side is still stored.
  const Case cases[] = {{"(x", "(X"}, {"x?y", "X"}, {"1..5", ""}, {"sin(x))", "SIN(X))"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SetOutsideRed(c.text), 1);
    EXPECT_EQ(fractalParams.outsideRed.view(), c.stored);
  }
}

TEST_F(FormulaSettersTest, AnEmptyTextReturnsOneAndEmptiesTheField) {
  // Fills the field first, so that the blank text is seen to empty it.
  ASSERT_EQ(SetOutsideRed("x"), 0);
  EXPECT_EQ(SetOutsideRed("   "), 1);
  EXPECT_TRUE(fractalParams.outsideRed.empty());
  // The next validation puts the default in place of the empty formula.
  ValidateFormulas();
  EXPECT_EQ(fractalParams.outsideRed.view(), "ITER");
}

TEST_F(FormulaSettersTest, ValidationTokenisesTheStartTextsAndReplacesInvalidOnes) {
  ValidateFormulas();  // the raw start texts "iter" and "0"
  EXPECT_EQ(fractalParams.outsideRed.view(), "ITER");
  EXPECT_EQ(fractalParams.outsideBlue.view(), "ITER");
  EXPECT_EQ(fractalParams.insideGreen.view(), "0.0000");

  // Assign writes the raw text without parsing it, so invalid formulas can reach ValidateFormulas.
  fractalParams.outsideGreen.Assign("ZMAG+(");
  fractalParams.insideBlue.Assign("x?");
  fractalParams.insideRed.Assign("pi mod 2");
  ValidateFormulas();
  EXPECT_EQ(fractalParams.outsideGreen.view(), "ITER");
  EXPECT_EQ(fractalParams.insideBlue.view(), "0.0000");
  EXPECT_EQ(fractalParams.insideRed.view(), "PI MOD 2.0000");
  formula::FormulaInputs inputs;
  inputs.iter = 12;
  EXPECT_EQ(formula::Evaluate(fractalParams.outsideGreenParser, inputs), 12.0L);
  // MOD works on whole numbers: pi counts as 3, and 3 mod 2 is 1, not 1.14.
  EXPECT_EQ(formula::Evaluate(fractalParams.insideRedParser, inputs), 1.0L);
}

}  // namespace
}  // namespace engine
