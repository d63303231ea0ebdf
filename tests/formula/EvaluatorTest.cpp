#include "formula/Evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "formula/TokenTable.h"
#include "graphics/Palette.h"

namespace formula {
namespace {

constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();

// A palette whose red, green and blue levels differ per entry, so a wrong index or channel shows.
graphics::Palette MakePalette() {
  graphics::Palette palette;
  for (std::size_t i = 0; i < 256; ++i) {
    palette.entries[i] = {static_cast<std::uint8_t>(i % 64),
                          static_cast<std::uint8_t>((i + 21) % 64),
                          static_cast<std::uint8_t>((i * 7 + 5) % 64)};
  }
  return palette;
}

const graphics::Palette kPalette = MakePalette();

double FixedRandom() noexcept {
  return 0.25;
}

FormulaInputs PixelInputs() {
  FormulaInputs inputs;
  inputs.x = 0.75L;
  inputs.y = -0.5L;
  inputs.zRe = 1.0L;
  inputs.zIm = 2.0L;
  inputs.iter = 17;
  inputs.maxIter = 150;
  inputs.bailout = 4.0L;
  inputs.palette = &kPalette;
  inputs.random = FixedRandom;
  return inputs;
}

Extended Eval(const char* text, const FormulaInputs& inputs = PixelInputs()) {
  FormulaParser parser;
  parser.Tokenize(text);
  return Evaluate(parser, inputs);
}

struct EvalCase {
  const char* text;
  Extended expected;
};

void ExpectCases(const EvalCase* first, const EvalCase* last, const FormulaInputs& inputs,
                 Extended tolerance = 0.0L) {
  for (const EvalCase* c = first; c != last; ++c) {
    SCOPED_TRACE(c->text);
    const Extended value = Eval(c->text, inputs);
    if (tolerance == 0.0L) {
      EXPECT_EQ(value, c->expected);
    } else {
      EXPECT_NEAR(static_cast<double>(value), static_cast<double>(c->expected),
                  static_cast<double>(tolerance));
    }
  }
}

TEST(Evaluate, BothLevelsGroupToTheRight) {
  const EvalCase cases[] = {
      {"ITER", 17.0L},         {"0", 0.0L},
      {"0.0", 0.0L},           {"10-4-3", 9.0L},
      {"2*3^2", 36.0L},        {"2^3^2", 512.0L},
      {"8/4/2", 4.0L},         {"8/2*2", 2.0L},
      {"2^1+1", 4.0L},         {"1+2*3", 7.0L},
      {"(1+2)*3", 9.0L},       {"7 MOD 3", 1.0L},
      {"NEG(7) MOD 3", -1.0L}, {"7 MOD NEG(3)", 1.0L},
      {"7.9 DIV 2", 3.0L},     {"NEG(7.9) DIV 2", -3.0L},
      {"X/0", 0.0L},           {"0^0", 1.0L},
      {"0^5", 0.0L},           {"NEG(2)^3", 8.0L},
      {"XY", 0.75L},           {"(X)", 0.75L},
      {"((((Y))))", -0.5L},
  };
  ExpectCases(std::begin(cases), std::end(cases), PixelInputs());
}

TEST(Evaluate, FunctionsOfTheBracketedValue) {
  const EvalCase cases[] = {
      {"SQRT(NEG(4))", 0.0L},
      {"SQRT(0)", 0.0L},
      {"SQRT(16)", 4.0L},
      {"LN(NEG(E))", 1.0L},
      {"SINH(0)", 0.0L},
      {"COSH(0)", 1.0L},
      {"TANH(0)", 0.0L},
      {"ABS(NEG(3))", 3.0L},
      {"POS(NEG(3))", 3.0L},
      {"NEG(3)", -3.0L},
      {"NEG(NEG(3))", -3.0L},
      {"SGN(NEG(2))", -1.0L},
      {"SGN(0)", 0.0L},
      {"SGN(5)", 1.0L},
      {"TRUNC(2.75)", 2.0L},
      {"TRUNC(NEG(2.75))", -2.0L},
      {"FRAC(2.75)", 0.75L},
      {"FRAC(NEG(2.75))", -0.75L},
      {"RND(8)", 2.0L},
      {"SQR(3)", 9.0L},
      {"ASIN(1)", 1.5707963267948966192L},
      {"ACOS(1)", 0.0L},
      {"ACOS(NEG(1))", 3.1415926535897932385L},
      {"EXP(0)", 1.0L},
      {"SIN(0)", 0.0L},
      {"COS(0)", 1.0L},
      {"ATAN(0)", 0.0L},
      {"ASINH(0)", 0.0L},
      {"ACOSH(1)", 0.0L},
      {"ATANH(0)", 0.0L},
      {"TAN(0)", 0.0L},
  };
  ExpectCases(std::begin(cases), std::end(cases), PixelInputs(), 1E-18L);
}

TEST(Evaluate, VariablesReadThePixel) {
  // re = 1, im = 2, n = 17.
  const EvalCase cases[] = {
      {"X", 0.75L},
      {"Y", -0.5L},
      {"ZREAL", 1.0L},
      {"ZIMAG", 2.0L},
      {"ZMAG", 5.0L},
      {"REAL", 25.0L},
      {"IMAG", 26.0L},
      {"SUMM", 20.0L},
      {"MULT", 17.5L},
      {"MITER", 150.0L},
      {"BAIL", 4.0L},
      {"RAD", 128.0L},
      {"PI", 3.1415926535897932385L},
      {"E", 2.7182818284590452354L},
      {"FILL", 0.0L},
      {"SMURF", 256.0L * std::pow(4.0L, 0.125L)},
      {"DECOM", (std::atan(2.0L) + 1.5707963267948966192L) / 3.1415926535897932385L * 256 + 1},
  };
  ExpectCases(std::begin(cases), std::end(cases), PixelInputs(), 1E-15L);
}

TEST(Evaluate, ProtectedVariablesAndOtherPixels) {
  FormulaInputs inputs = PixelInputs();
  inputs.zRe = 2.0L;
  inputs.zIm = 1.0L;
  EXPECT_EQ(Eval("RAD", inputs), 128.0L);
  inputs.zRe = 0.0L;
  EXPECT_EQ(Eval("SMURF", inputs), 0.0L);
  EXPECT_EQ(Eval("DECOM", inputs), 0.0L);
  inputs.zIm = -1.0L;
  EXPECT_EQ(Eval("RAD", inputs), 0.0L);  // -1 / 0: a zero divisor gives 0
  inputs.zRe = 3.0L;
  inputs.zIm = 0.0L;
  EXPECT_EQ(Eval("MULT", inputs), 17.0L);  // n + 3 / 0 with the division taken as 0
  inputs.zRe = 1.5L;
  EXPECT_EQ(Eval("FILL", inputs), 64.0L);  // zmag 2.25
}

// DIST is 2 |z| ln|z| / |dz|: here z = 3 + 4i and dz = 0.6 - 0.8i per pixel, so 10 ln 5.
TEST(Evaluate, DistanceReadsTheOrbitValueAndItsDerivative) {
  FormulaInputs inputs = PixelInputs();
  inputs.zRe = 3.0L;
  inputs.zIm = 4.0L;
  Extended dzRe = 0.6L, dzIm = -0.8L;
  inputs.dzRe = &dzRe;
  inputs.dzIm = &dzIm;
  const Extended distance = 10.0L * std::log(5.0L);
  const EvalCase cases[] = {
      {"DIST", distance},
      {"DIST*2+1", 2.0L * distance + 1.0L},
      {"255-255*SGN(TRUNC(DIST))", 0.0L},
  };
  ExpectCases(std::begin(cases), std::end(cases), inputs, 1E-15L);
  // No derivative (a type that tracks none, or a point that did not escape): 0.
  dzRe = 0.0L;
  dzIm = -0.0L;
  EXPECT_EQ(Eval("DIST", inputs), 0.0L);
  EXPECT_EQ(Eval("255-255*SGN(TRUNC(DIST))", inputs), 255.0L);
  // An overflowed derivative: no distance either.
  dzRe = kInfinity;
  EXPECT_EQ(Eval("DIST", inputs), 0.0L);
  // None kept.
  inputs.dzRe = nullptr;
  inputs.dzIm = nullptr;
  EXPECT_EQ(Eval("DIST", inputs), 0.0L);
}

TEST(FormulaReadsWord, FindsTheWordWhereTheWalkReadsIt) {
  const struct {
    const char* text;
    bool reads;
  } cases[] = {
      {"DIST", true},          {"ITER*8", false}, {"255-255*SGN(TRUNC(DIST))", true},
      {"SIN(X+DIST*2)", true}, {"X DIST", false},  // the walk stops after X: DIST is never read
      {"(DIST", true},         {"0", false},
  };
  for (const auto& c : cases) {
    FormulaParser parser;
    parser.Tokenize(c.text);
    EXPECT_EQ(FormulaReadsWord(parser, code::kDist), c.reads) << c.text;
  }
}

TEST(Evaluate, PotentialFollowsTheCountAndTheMagnitude) {
  FormulaInputs inputs = PixelInputs();
  inputs.iter = 1;
  inputs.zRe = 100.0L;
  inputs.zIm = 0.0L;
  // p = ln(10000) / 8; v = 256 - 1000 sqrt(p) - 1 is below 1.
  EXPECT_EQ(Eval("POT", inputs), 1.0L);
  inputs.potentialSlope = 10;
  const Extended p = std::log(10000.0L) / 8.0L;
  EXPECT_NEAR(static_cast<double>(Eval("POT", inputs)),
              static_cast<double>(256.0L - 10.0L * std::sqrt(p) - 1.0L), 1E-15);
  inputs.zRe = 0.0L;  // ln 0: p is -infinity
  EXPECT_EQ(Eval("POT", inputs), 1.0L);
  inputs.zRe = 0.5L;  // zmag below 1: p < 0
  EXPECT_EQ(Eval("POT", inputs), 1.0L);
  inputs.zRe = 100.0L;
  inputs.iter = 20000;  // 2^20002 overflows: p = 0
  EXPECT_EQ(Eval("POT", inputs), 1.0L);
  inputs.iter = 65535;
  inputs.zRe = kInfinity;
  EXPECT_EQ(Eval("POT", inputs), 1.0L);
}

TEST(Evaluate, MapReadsThePaletteLevelsTimesFour) {
  const FormulaInputs inputs = PixelInputs();
  const EvalCase cases[] = {
      {"MAPR(256)", kPalette.entries[0].red * 4.0L},
      {"MAPR(1.9)", kPalette.entries[1].red * 4.0L},
      {"MAPG(5)", kPalette.entries[5].green * 4.0L},
      {"MAPB(5)", kPalette.entries[5].blue * 4.0L},
      {"MAPR(300)", kPalette.entries[44].red * 4.0L},
      // A negative index counts from the top: -1 is entry 255.
      {"MAPR(NEG(1))", kPalette.entries[255].red * 4.0L},
      {"MAPG(NEG(257))", kPalette.entries[255].green * 4.0L},
      // Beyond the 32-bit range: entry 0.
      {"MAPB(99999999999)", kPalette.entries[0].blue * 4.0L},
  };
  ExpectCases(std::begin(cases), std::end(cases), inputs);
  FormulaInputs noPalette = inputs;
  noPalette.palette = nullptr;
  EXPECT_EQ(Eval("MAPR(3)", noPalette), 0.0L);
}

TEST(Evaluate, RndDrawsAfterItsArgumentFromThePlatformByDefault) {
  FormulaInputs inputs = PixelInputs();
  inputs.random = nullptr;
  for (int i = 0; i < 100; ++i) {
    const Extended r = Eval("RND(10)", inputs);
    EXPECT_GE(r, 0.0L);
    EXPECT_LT(r, 10.0L);
  }
}

TEST(Evaluate, IntegerOperatorsAreSafeAtTheirLimits) {
  const EvalCase cases[] = {
      {"7 DIV 0", 0.0L},
      {"7 MOD 0", 0.0L},
      {"7 DIV 0.5", 0.0L},          // trunc(0.5) is 0
      {"99999999999 DIV 2", 0.0L},  // beyond 32 bits: 0
      {"7 MOD 99999999999", 0.0L},
      {"NEG(2147483648) DIV NEG(1)", 2147483648.0L},
      {"NEG(2147483648) MOD NEG(1)", 0.0L},
      {"TRUNC(99999999999.5)", 99999999999.0L},
      {"FRAC(99999999999.5)", 0.5L},
  };
  ExpectCases(std::begin(cases), std::end(cases), PixelInputs());
}

TEST(Evaluate, ArithmeticFaultsKeepTheirIeeeValues) {
  EXPECT_EQ(Eval("LN(0)"), -kInfinity);
  EXPECT_EQ(Eval("ATANH(1)"), kInfinity);
  EXPECT_TRUE(std::isnan(Eval("ACOSH(0.5)")));
  EXPECT_TRUE(std::isnan(Eval("ASIN(2)")));
  EXPECT_EQ(Eval("EXP(100000)"), kInfinity);
  EXPECT_EQ(Eval("10^100000"), kInfinity);
  FormulaInputs inputs = PixelInputs();
  inputs.zRe = kInfinity;
  EXPECT_EQ(Eval("FILL", inputs), 0.0L);
}

TEST(Evaluate, IllFormedTokenStringsHaveDefinedValues) {
  const EvalCase cases[] = {
      {"X+", 0.75L},  // a missing operand reads as 0
      {"X*", 0.0L},
      {"X^", 1.0L},   // 0.75^0
      {"+X", 0.75L},  // a missing left operand reads as 0 too
      {"-X", -0.75L},
      {"*X", 0.0L},
      {")", 0.0L},
      {")X(", 0.0L},
      {"SINX", std::sin(0.75L)},  // a function applies to the factor after it
      {"SIN X*2", std::sin(0.75L) * 2},
      {"NEGNEG3", -3.0L},
      {"SIN", 0.0L},
      {"(X", 0.75L},  // a missing closing bracket is supplied at the end
      {"(X+1", 1.75L},
      {"X)", 0.75L},
      {"XY+3", 0.75L},
      {"2(3)", 2.0L},
  };
  ExpectCases(std::begin(cases), std::end(cases), PixelInputs(), 1E-18L);
}

TEST(Evaluate, ReadsNoSlotBeyondTheArray) {
  // A parser whose slots hold no end token at all (only possible when set by hand).
  FormulaParser parser;
  for (FormulaToken& token : parser.tokens) token = FormulaToken{code::kOpen, 0.0L};
  EXPECT_EQ(Evaluate(parser, PixelInputs()), 0.0L);
  for (FormulaToken& token : parser.tokens) token = FormulaToken{code::kNeg, 0.0L};
  EXPECT_EQ(Evaluate(parser, PixelInputs()), 0.0L);
  for (std::size_t i = 0; i < parser.tokens.size(); ++i) {
    parser.tokens[i] = FormulaToken{i % 2 == 0 ? code::kNumber : code::kPower, 1.0L};
  }
  EXPECT_EQ(Evaluate(parser, PixelInputs()), 1.0L);
  for (FormulaToken& token : parser.tokens) token = FormulaToken{200, 0.0L};
  EXPECT_EQ(Evaluate(parser, PixelInputs()), 0.0L);
}

TEST(Evaluate, LeavesTheParserUnchanged) {
  FormulaParser parser;
  ASSERT_EQ(parser.Tokenize("ITER*2+SIN(ZMAG)*10"), 0);
  const FormulaParser before = parser;
  Evaluate(parser, PixelInputs());
  EXPECT_EQ(parser.cursor, before.cursor);
  for (std::size_t i = 0; i < parser.tokens.size(); ++i) {
    EXPECT_EQ(parser.tokens[i].code, before.tokens[i].code);
  }
}

TEST(PrintFormula, NormalisesNumbersAndTheWordOperators) {
  struct Case {
    const char* text;
    const char* printed;
  };
  const Case cases[] = {
      {"0.123456", "0.1235"},
      {"x mod 3", "X MOD 3.0000"},
      {"7.9 div 2", "7.9000 DIV 2.0000"},
      {"2.5*x", "2.5000*X"},
      {"10", "10.0000"},
      {"iter", "ITER"},
      {"sqr(x)+pix", "SQR(X)+PIX"},
      {"(x", "(X"},
      {"x?y", "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FormulaParser parser;
    parser.Tokenize(c.text);
    EXPECT_EQ(PrintFormula(parser).view(), c.printed);
  }
  EXPECT_EQ(PrintFormula(FormulaParser{}).view(), "");
}

TEST(PrintFormula, TokenisingThePrintedFormGivesTheSameTokens) {
  for (const char* text :
       {"ITER*2+SIN(ZMAG)*10", "X MOD Y DIV 2", "MAPR(RND(255))+0.00005", "(((X)))^2.5-ATANH(Y)"}) {
    SCOPED_TRACE(text);
    FormulaParser first;
    ASSERT_EQ(first.Tokenize(text), 0);
    FormulaParser second;
    ASSERT_EQ(second.Tokenize(PrintFormula(first).view()), 0);
    for (std::size_t i = 0; i < first.tokens.size(); ++i) {
      EXPECT_EQ(first.tokens[i].code, second.tokens[i].code);
    }
  }
}

TEST(PrintFormula, ALongFormulaIsCutAtTheTextCapacity) {
  std::string text = "1";
  for (int i = 0; i < 29; ++i) text += "+123456789";
  FormulaParser parser;
  ASSERT_EQ(parser.Tokenize(text), 0);
  EXPECT_EQ(PrintFormula(parser).size(), 255u);
}

// Random texts made of the table's keywords, digits, points and brackets: every one tokenises
// and evaluates without a crash or a read beyond the tokens (run under the sanitizers).
TEST(FormulaFuzz, RandomTextsTokeniseAndEvaluate) {
  std::vector<std::string> pieces;
  for (const TokenTableRow& row : kTokenTable) {
    if (!row.keyword.empty()) pieces.emplace_back(row.keyword);
  }
  for (const char* extra : {"0", "1", "7", "9", ".", "(", ")", " ", "?", "25", "3.5"}) {
    pieces.emplace_back(extra);
  }
  std::mt19937 generator(20240917u);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 80);
  FormulaInputs inputs = PixelInputs();
  int valid = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int count = length(generator);
    for (int i = 0; i < count; ++i) text += pieces[pick(generator)];
    FormulaParser parser;
    const std::uint8_t result = parser.Tokenize(text);
    ASSERT_LE(parser.cursor, kTokenSlots) << text;
    ASSERT_EQ(parser.tokens[parser.cursor - 1u].code, kEndToken) << text;
    if (result == 0) ++valid;
    inputs.iter = static_cast<std::uint16_t>(round * 17);
    inputs.zRe = static_cast<Extended>(round % 7) - 3.0L;
    (void)Evaluate(parser, inputs);
    const platform::FixedText<255> printed = PrintFormula(parser);
    FormulaParser reread;
    (void)reread.Tokenize(printed.view());
    (void)Evaluate(reread, inputs);
  }
  EXPECT_GT(valid, 0);
}

}  // namespace
}  // namespace formula
