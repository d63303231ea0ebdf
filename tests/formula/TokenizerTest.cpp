#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/FormulaParser.h"
#include "formula/TokenTable.h"

namespace formula {
namespace {

// The codes of the slots up to and including the first end token.
std::vector<int> Codes(const FormulaParser& parser) {
  std::vector<int> codes;
  for (const FormulaToken& token : parser.tokens) {
    codes.push_back(token.code);
    if (token.code == kEndToken) break;
  }
  return codes;
}

struct TokenCase {
  const char* text;
  std::vector<int> codes;
  int result;
  int error;
};

TEST(Tokenize, ReadsKeywordsNumbersAndBrackets) {
  const TokenCase cases[] = {
      {"iter", {8, 55}, 0, 0},
      {" i t e r ", {8, 55}, 0, 0},
      {"SINH(X)", {32, 53, 1, 54, 55}, 0, 0},
      {"SIN(X)", {26, 53, 1, 54, 55}, 0, 0},
      {"ZIMAG", {5, 55}, 0, 0},
      {"MITER", {11, 55}, 0, 0},
      {"2.5*X", {0, 22, 1, 55}, 0, 0},
      {"X+", {1, 20, 55}, 0, 0},
      {"(X", {53, 1, 55}, 1, 0},
      {"X)", {1, 54, 55}, 1, 0},
      {")X(", {54, 1, 53, 55}, 0, 0},
      {"X?Y", {1, 55}, 1, 1},
      {"1..5", {55}, 1, 1},
      {".", {55}, 1, 1},
      {"PIX", {14, 1, 55}, 0, 0},
      {"XY", {1, 2, 55}, 0, 0},
      {"EXPX", {38, 1, 55}, 0, 0},
      {"1E3", {0, 13, 0, 55}, 0, 0},
      {"x mod y", {1, 25, 2, 55}, 0, 0},
      {"asinh(acosh(atanh(sqrt(sqr(e)))))",
       {33, 53, 35, 53, 37, 53, 39, 53, 43, 53, 13, 54, 54, 54, 54, 54, 55},
       0,
       0},
      {"7-3^2/1 DIV 2", {0, 21, 0, 42, 0, 24, 0, 23, 0, 55}, 0, 0},
      {"MAPR(RND(FRAC(POT)))", {50, 53, 41, 53, 47, 53, 15, 54, 54, 54, 55}, 0, 0},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.text);
    FormulaParser parser;
    EXPECT_EQ(parser.Tokenize(c.text), c.result);
    EXPECT_EQ(parser.error, c.error);
    EXPECT_EQ(Codes(parser), c.codes);
  }
}

TEST(Tokenize, StoresNumbersAsExtendedValues) {
  struct Case {
    const char* text;
    Extended value;
  };
  const Case cases[] = {{"2.5", 2.5L},
                        {".5", 0.5L},
                        {"5.", 5.0L},
                        {"2 3", 23.0L},
                        {"007", 7.0L},
                        {"0.1", 0.1L},
                        {"123456789012345678901234567890", 123456789012345678901234567890.0L}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FormulaParser parser;
    ASSERT_EQ(parser.Tokenize(c.text), 0);
    EXPECT_EQ(parser.tokens[0].code, kNumberToken);
    EXPECT_EQ(parser.tokens[0].value, c.value);
    EXPECT_EQ(parser.tokens[1].code, kEndToken);
  }
}

TEST(Tokenize, KeepsTheTextWithoutBlanksInUpperCase) {
  FormulaParser parser;
  parser.Tokenize("  sin ( zmag ) * 1 0 ");
  EXPECT_EQ(parser.text.view(), "SIN(ZMAG)*10");
}

TEST(Tokenize, ReadsAtMostFiftyNineTokens) {
  std::string text = "X";
  for (int i = 0; i < 30; ++i) text += "+X";  // 61 tokens
  FormulaParser parser;
  EXPECT_EQ(parser.Tokenize(text), 0);
  for (std::size_t slot = 0; slot < 59; ++slot) {
    EXPECT_EQ(parser.tokens[slot].code, slot % 2 == 0 ? 1 : 20) << "slot " << slot + 1;
  }
  EXPECT_EQ(parser.tokens[59].code, kEndToken);
  EXPECT_EQ(parser.cursor, 60);
}

TEST(Tokenize, ABracketOpenedAsTheLastReadTokenCountsAsUnbalanced) {
  std::string text;
  for (int i = 0; i < 29; ++i) text += "X+";
  text += "(X)";  // the 59th token is the opening bracket
  FormulaParser parser;
  EXPECT_EQ(parser.Tokenize(text), 1);
  EXPECT_EQ(parser.tokens[58].code, code::kOpen);
}

TEST(Tokenize, AnEmptyTextLeavesThePreviousTokens) {
  FormulaParser parser;
  ASSERT_EQ(parser.Tokenize("X*2"), 0);
  EXPECT_EQ(parser.Tokenize("   "), 1);
  EXPECT_EQ(Codes(parser), (std::vector<int>{1, 22, 0, 55}));
  EXPECT_EQ(parser.error, 0);
  EXPECT_TRUE(parser.text.empty());
  EXPECT_EQ(parser.Tokenize(""), 1);
  EXPECT_EQ(Codes(parser), (std::vector<int>{1, 22, 0, 55}));
}

TEST(Tokenize, ALongTextIsCutToItsCapacity) {
  const std::string text(400, 'X');
  FormulaParser parser;
  EXPECT_EQ(parser.Tokenize(text), 0);
  EXPECT_EQ(parser.text.size(), 255u);
  EXPECT_EQ(parser.tokens[58].code, 1);
  EXPECT_EQ(parser.tokens[59].code, kEndToken);
}

TEST(Tokenize, ResetClearsEverySlot) {
  FormulaParser parser;
  parser.Tokenize("1+2");
  parser.error = 1;
  parser.ResetTokens();
  EXPECT_EQ(parser.cursor, 1);
  EXPECT_EQ(parser.error, 0);
  for (const FormulaToken& token : parser.tokens) {
    EXPECT_EQ(token.code, kEndToken);
    EXPECT_EQ(token.value, 0.0L);
  }
}

TEST(TokenTable, EachCodeHasOneRowAndItsKeyword) {
  std::vector<int> seen(kTokenTableRows, 0);
  for (const TokenTableRow& row : kTokenTable) {
    ASSERT_LT(row.code, kTokenTableRows);
    ++seen[row.code];
  }
  for (std::size_t tokenCode = 0; tokenCode < kTokenTableRows; ++tokenCode) {
    EXPECT_EQ(seen[tokenCode], 1) << tokenCode;
  }
  EXPECT_EQ(TokenKeyword(5), "ZIMAG");
  EXPECT_EQ(TokenKeyword(23), "DIV");
  EXPECT_EQ(TokenKeyword(43), "SQR");
  EXPECT_EQ(TokenKeyword(0), "");
  EXPECT_EQ(TokenKeyword(55), "");
  // A word added later follows the end token, so no earlier code moves.
  EXPECT_EQ(TokenKeyword(56), "DIST");
  EXPECT_EQ(TokenKeyword(200), "");
}

}  // namespace
}  // namespace formula
