#include "formula/CompiledFormulas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "formula/Evaluator.h"
#include "formula/TokenTable.h"
#include "graphics/Palette.h"
#include "platform/RealFunctions.h"

namespace formula {
namespace {

using Limits = std::numeric_limits<Extended>;

// RND's draws: a sequence that both sides restart from the same point, so a draw taken in
// another order, or one too many or too few, changes the values.
std::uint64_t drawState = 0;

double SequenceRandom() noexcept {
  std::uint64_t z = (drawState += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

bool SameBits(Extended a, Extended b) {
  return std::memcmp(&a, &b, platform::kExtendedBytes) == 0;
}

std::string Bits(Extended v) {
  unsigned char bytes[platform::kExtendedBytes];
  std::memcpy(bytes, &v, sizeof bytes);
  char text[64];
  std::snprintf(text, sizeof text, "%.21Lg [%02x%02x:%02x%02x%02x%02x%02x%02x%02x%02x]", v,
                bytes[9], bytes[8], bytes[7], bytes[6], bytes[5], bytes[4], bytes[3], bytes[2],
                bytes[1], bytes[0]);
  return text;
}

std::string Describe(const FormulaInputs& in) {
  char text[256];
  std::snprintf(text, sizeof text,
                "x=%Lg y=%Lg re=%Lg im=%Lg dz=%Lg,%Lg iter=%u maxIter=%u bail=%Lg pot=%d/%d "
                "decomp=%d",
                in.x, in.y, in.zRe, in.zIm, in.dzRe != nullptr ? *in.dzRe : -99.0L,
                in.dzIm != nullptr ? *in.dzIm : -99.0L, unsigned{in.iter}, unsigned{in.maxIter},
                in.bailout, int{in.potentialMaxColor}, int{in.potentialSlope},
                int{in.decompColors});
  return text;
}

// The compiled set against the interpreter, formula by formula, at one pixel: the same bits and
// the same draws. Returns false (after a failure naming the case) on the first difference.
bool MatchesInterpreter(const std::vector<FormulaParser>& parsers, const CompiledFormulas& compiled,
                        const FormulaInputs& inputs, const std::string& what) {
  const std::uint64_t start = drawState;
  Extended expected[CompiledFormulas::kMostFormulas] = {};
  for (std::size_t i = 0; i < parsers.size(); ++i) expected[i] = Evaluate(parsers[i], inputs);
  const std::uint64_t interpreterDraws = drawState;
  drawState = start;
  Extended values[CompiledFormulas::kMostFormulas] = {};
  compiled.Evaluate(inputs, values);
  EXPECT_EQ(drawState, interpreterDraws) << what << "\n  " << Describe(inputs);
  for (std::size_t i = 0; i < parsers.size(); ++i) {
    if (!SameBits(values[i], expected[i])) {
      ADD_FAILURE() << what << "\n  formula " << i << " (" << PrintFormula(parsers[i]).view()
                    << ")\n  " << Describe(inputs) << "\n  interpreter " << Bits(expected[i])
                    << "\n  compiled    " << Bits(values[i]);
      return false;
    }
  }
  return drawState == interpreterDraws;
}

CompiledFormulas Compile(const std::vector<FormulaParser>& parsers, const FormulaInputs& fixed,
                         std::uint32_t tabledCounts) {
  const FormulaParser* formulas[CompiledFormulas::kMostFormulas] = {};
  for (std::size_t i = 0; i < parsers.size(); ++i) formulas[i] = &parsers[i];
  return CompiledFormulas(formulas, static_cast<int>(parsers.size()), fixed, tabledCounts);
}

graphics::Palette RandomPalette(std::mt19937_64& generator) {
  graphics::Palette palette;
  for (graphics::PaletteEntry& entry : palette.entries) {
    entry = {static_cast<std::uint8_t>(generator() % 64),
             static_cast<std::uint8_t>(generator() % 64),
             static_cast<std::uint8_t>(generator() % 64)};
  }
  return palette;
}

// Values at the edges: signed zeros, NaNs, infinities, the largest and smallest (subnormal)
// magnitudes, the byte rule's and the 32-bit conversions' limits, and ordinary values.
Extended EdgeValue(std::mt19937_64& generator) {
  static const Extended kEdges[] = {
      0.0L,
      -0.0L,
      1.0L,
      -1.0L,
      0.5L,
      -0.5L,
      2.0L,
      4.0L,
      7.0L,
      255.0L,
      255.99999L,
      256.0L,
      -256.0L,
      -255.5L,
      2147483647.0L,
      2147483647.75L,
      2147483648.0L,
      -2147483648.0L,
      -2147483648.5L,
      -2147483649.0L,
      4294967296.0L,
      1e20L,
      -1e300L,
      1e4000L,
      -1e4932L,
      Limits::max(),
      Limits::lowest(),
      Limits::min(),
      Limits::denorm_min(),
      -Limits::denorm_min(),
      1e-4940L,
      Limits::infinity(),
      -Limits::infinity(),
      Limits::quiet_NaN(),
      -Limits::quiet_NaN(),
      platform::kPi,
      -platform::kPi / 2.0L,
      1e-10L,
      0.125L,
  };
  const std::size_t count = sizeof kEdges / sizeof kEdges[0];
  switch (generator() % 4) {
    case 0:
      return kEdges[generator() % count];
    case 1:
      return std::ldexp(static_cast<Extended>(generator() % 2000000) / 1000000.0L - 1.0L,
                        static_cast<int>(generator() % 80) - 40);
    default:
      return static_cast<Extended>(static_cast<std::int64_t>(generator() % 2001) - 1000) / 250.0L;
  }
}

std::uint16_t EdgeCount(std::mt19937_64& generator) {
  static const std::uint16_t kCounts[] = {0, 1, 2, 49, 50, 255, 256, 999, 1000, 4095, 65534, 65535};
  if (generator() % 2 == 0) return kCounts[generator() % (sizeof kCounts / sizeof kCounts[0])];
  return static_cast<std::uint16_t>(generator() % 1100);
}

std::int16_t EdgeShort(std::mt19937_64& generator, std::int16_t usual) {
  static const std::int16_t kShorts[] = {0, 1, -1, 255, 256, 32767, -32768};
  if (generator() % 3 != 0) return usual;
  return kShorts[generator() % (sizeof kShorts / sizeof kShorts[0])];
}

// The drawing's fixed values; with a palette or without one.
FormulaInputs RandomFixed(std::mt19937_64& generator, const graphics::Palette& palette) {
  FormulaInputs fixed;
  fixed.maxIter = EdgeCount(generator);
  fixed.bailout = generator() % 3 == 0 ? EdgeValue(generator) : 4.0L;
  fixed.potentialMaxColor = EdgeShort(generator, 256);
  fixed.potentialSlope = EdgeShort(generator, 1000);
  fixed.decompColors = EdgeShort(generator, 256);
  fixed.palette = generator() % 8 == 0 ? nullptr : &palette;
  fixed.random = &SequenceRandom;
  return fixed;
}

// A derivative as DIST reads it: mostly an edge value, now and then 0 (none tracked), an
// infinity or a NaN.
Extended EdgeDerivative(std::mt19937_64& generator) {
  switch (generator() % 8) {
    case 0:
      return 0.0L;
    case 1:
      return generator() % 2 == 0 ? Limits::infinity() : Limits::quiet_NaN();
    default:
      return EdgeValue(generator);
  }
}

// Where a random pixel keeps its derivative.
Extended pixelDerivative[2] = {};

void RandomPixel(std::mt19937_64& generator, FormulaInputs& inputs) {
  inputs.x = EdgeValue(generator);
  inputs.y = EdgeValue(generator);
  inputs.zRe = EdgeValue(generator);
  inputs.zIm = EdgeValue(generator);
  pixelDerivative[0] = EdgeDerivative(generator);
  pixelDerivative[1] = EdgeDerivative(generator);
  const bool kept = generator() % 8 != 0;
  inputs.dzRe = kept ? &pixelDerivative[0] : nullptr;
  inputs.dzIm = kept ? &pixelDerivative[1] : nullptr;
  // Counts below the limit read the tables; the limit and above are computed in full.
  inputs.iter = generator() % 4 == 0
                    ? EdgeCount(generator)
                    : static_cast<std::uint16_t>(generator() % (inputs.maxIter + 1u));
}

// Formula texts from the grammar, with numbers at the edges; now and then a piece is left out,
// doubled or garbled, so that ill-formed texts come too.
class TextGenerator {
 public:
  explicit TextGenerator(std::mt19937_64& generator) : generator_(generator) {}

  std::string Formula() {
    std::string text;
    Expression(text, 0);
    if (Chance(6)) Garble(text);
    return text;
  }

 private:
  bool Chance(unsigned oneIn) { return generator_() % oneIn == 0; }

  template <std::size_t N>
  const char* Pick(const char* const (&choices)[N]) {
    return choices[generator_() % N];
  }

  void Expression(std::string& text, int depth) {
    Term(text, depth);
    if (depth < 6 && Chance(2)) {
      text += Pick({"+", "-", "^", "+", "-"});
      Expression(text, depth + 1);
    }
  }

  void Term(std::string& text, int depth) {
    Factor(text, depth);
    if (depth < 6 && Chance(3)) {
      text += Pick({"*", "/", " DIV ", " MOD ", "*"});
      Term(text, depth + 1);
    }
  }

  void Factor(std::string& text, int depth) {
    static const char* const kWords[] = {
        "X",    "Y", "ZMAG", "ZREAL", "ZIMAG", "IMAG",  "REAL",  "ITER", "SUMM", "MULT", "MITER",
        "BAIL", "E", "PI",   "POT",   "FILL",  "SMURF", "DECOM", "RAD",  "ITER", "ITER", "DIST"};
    static const char* const kFunctions[] = {
        "SIN",   "ASIN", "COS",   "ACOS", "TAN",   "ATAN", "SINH", "ASINH", "COSH",
        "ACOSH", "TANH", "ATANH", "EXP",  "SQRT",  "LN",   "RND",  "SQR",   "ABS",
        "NEG",   "POS",  "FRAC",  "SGN",  "TRUNC", "MAPR", "MAPG", "MAPB"};
    static const char* const kNumbers[] = {"0",
                                           "1",
                                           "2",
                                           "3",
                                           "7",
                                           "8",
                                           "0.5",
                                           ".5",
                                           "5.",
                                           "100",
                                           "255",
                                           "255.9999",
                                           "256",
                                           "0.0001",
                                           "1000",
                                           "2147483647",
                                           "2147483648",
                                           "4294967296",
                                           "999999999999999999999999",
                                           "0.000000000000000000001",
                                           "65535",
                                           "12.75"};
    const auto kind = depth >= 6 ? generator_() % 2 : generator_() % 5;
    switch (kind) {
      case 0:
        text += Pick(kWords);
        break;
      case 1:
        text += Pick(kNumbers);
        break;
      case 2:
        text += "(";
        Expression(text, depth + 1);
        if (!Chance(8)) text += ")";
        break;
      default:
        text += Pick(kFunctions);
        if (Chance(3)) {
          Factor(text, depth + 1);  // SINX, SIN 2
        } else {
          text += "(";
          Expression(text, depth + 1);
          text += ")";
        }
        break;
    }
  }

  void Garble(std::string& text) {
    static const char* const kInserts[] = {"+", "-",  "*",   "(", ")",   ")(",    "?",
                                           " ", "..", "MOD", "^", "RND", "1.2.3", "Q"};
    const int changes = 1 + static_cast<int>(generator_() % 3);
    for (int i = 0; i < changes && !text.empty(); ++i) {
      const std::size_t at = generator_() % (text.size() + 1);
      if (Chance(2)) {
        text.insert(at, Pick(kInserts));
      } else if (at < text.size()) {
        text.erase(at, 1 + generator_() % 3);
      }
    }
  }

  std::mt19937_64& generator_;
};

// A token array set by hand: any codes, numbers at the edges, and not always an end token.
FormulaParser RandomTokens(std::mt19937_64& generator) {
  FormulaParser parser;
  const std::size_t length = generator() % 8 == 0 ? kTokenSlots : generator() % 30;
  for (std::size_t i = 0; i < length; ++i) {
    const auto tokenCode = static_cast<std::uint8_t>(
        generator() % 10 == 0 ? generator() % 256 : generator() % kTokenTableRows);
    parser.tokens[i] =
        FormulaToken{tokenCode, tokenCode == kNumberToken ? EdgeValue(generator) : 0.0L};
  }
  return parser;
}

constexpr int kPixelsPerSet = 8;

// Compiles the set with and without tables and holds both to the interpreter at random pixels.
bool CheckSet(std::mt19937_64& generator, const std::vector<FormulaParser>& parsers,
              const FormulaInputs& fixed, const std::string& what) {
  const CompiledFormulas withTables = Compile(parsers, fixed, fixed.maxIter);
  const CompiledFormulas plain = Compile(parsers, fixed, 0);
  FormulaInputs inputs = fixed;
  for (int p = 0; p < kPixelsPerSet; ++p) {
    RandomPixel(generator, inputs);
    if (!MatchesInterpreter(parsers, withTables, inputs, what + " (tables)")) return false;
    if (!MatchesInterpreter(parsers, plain, inputs, what)) return false;
  }
  return true;
}

std::string Texts(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += "[" + text + "] ";
  return joined;
}

TEST(CompiledFormulas, RandomFormulasFromTheGrammarMatchTheInterpreterBitForBit) {
  std::mt19937_64 generator(0x5EED2027u);
  const graphics::Palette palette = RandomPalette(generator);
  TextGenerator texts(generator);
  for (int round = 0; round < 6000; ++round) {
    const std::size_t count = 1 + generator() % CompiledFormulas::kMostFormulas;
    std::vector<std::string> sources;
    std::vector<FormulaParser> parsers(count);
    for (std::size_t i = 0; i < count; ++i) {
      sources.push_back(texts.Formula());
      // A text that does not tokenise still leaves tokens, and they are evaluated too.
      (void)parsers[i].Tokenize(sources.back());
    }
    const FormulaInputs fixed = RandomFixed(generator, palette);
    ASSERT_TRUE(CheckSet(generator, parsers, fixed, Texts(sources))) << "round " << round;
  }
}

TEST(CompiledFormulas, HandSetTokenArraysMatchTheInterpreterBitForBit) {
  std::mt19937_64 generator(0xA11C0DE5u);
  const graphics::Palette palette = RandomPalette(generator);
  for (int round = 0; round < 4000; ++round) {
    const std::size_t count = 1 + generator() % CompiledFormulas::kMostFormulas;
    std::vector<FormulaParser> parsers;
    for (std::size_t i = 0; i < count; ++i) parsers.push_back(RandomTokens(generator));
    const FormulaInputs fixed = RandomFixed(generator, palette);
    ASSERT_TRUE(CheckSet(generator, parsers, fixed, "hand-set tokens")) << "round " << round;
  }
}

// The rules the interpreter's own tests name, and the formulas of the gallery and the
// benchmarks, at every edge pixel value.
TEST(CompiledFormulas, EdgeFormulasMatchTheInterpreterAtEveryEdgeValue) {
  const char* const kTexts[] = {
      "ITER",
      "ITER*8",
      "POT",
      "DECOM",
      "0.0",
      "X+",
      "-X",
      ")X(",
      "XY",
      "SINX",
      "((X",
      "X*",
      "RND",
      "RND RND(2)*RND",
      "RND(1)-RND(2)*RND(3)",
      "RND(3)*2+RND(4)*3+RND(5)",
      "MAPG(RND(300))",
      "1/0",
      "5 DIV 0",
      "5 MOD 0",
      "0 DIV 0.5",
      "0-2147483648 DIV (0-1)",
      "LN(0)",
      "EXP(100000)",
      "0^0",
      "0^(0-1)",
      "(0-8)^(1/3)",
      "SQRT(0-1)",
      "ACOSH(0.5)",
      "ASIN(2)",
      "ATANH(1)",
      "TANH(100000)",
      "MAPR(0-1)",
      "MAPR(ITER)",
      "MAPB(ITER*3+X)",
      "FILL",
      "SMURF",
      "RAD",
      "MULT",
      "SUMM",
      "REAL",
      "IMAG",
      "MITER-ITER",
      "BAIL*E*PI",
      "TRUNC(X*1000000000000)",
      "FRAC(ZMAG)",
      "SGN(Y)",
      "ZMAG+ZMAG*ZMAG",
      "POT+ZMAG",
      "NEG X+POS Y",
      "ITER^0.5",
      "ITER/ITER",
      "ITER MOD 7*256+255.9999",
      "ITER*8+SIN(ZREAL)*100+COS(ZIMAG)*50+ZMAG*3+LN(ITER+1)*20+SQRT(ZMAG)*7",
      "DIST",
      "DIST*8+ITER",
      "255-255*SGN(TRUNC(DIST))",
      "SQRT(DIST)*64+DIST/ZMAG",
      "SIN(ZREAL)*COS(ZREAL)",
      "COS(X)-SIN(X)+TAN(X)",
      "SIN(ITER)+COS(ITER)*X",
      "SIN(COS(ZMAG))+COS(COS(ZMAG))",
      "COS(ZIMAG)+SIN(ZIMAG)*SIN(ZIMAG)",
  };
  std::mt19937_64 generator(0xED6Eu);
  const graphics::Palette palette = RandomPalette(generator);
  for (const char* text : kTexts) {
    std::vector<FormulaParser> parsers(1);
    (void)parsers[0].Tokenize(text);
    for (int round = 0; round < 60; ++round) {
      const FormulaInputs fixed = RandomFixed(generator, palette);
      ASSERT_TRUE(CheckSet(generator, parsers, fixed, text));
    }
  }
}

// The pieces the three formulas share are computed once, a word no formula reads is not
// computed at all, and a piece that reads only the count is a table lookup.
TEST(CompiledFormulas, SharesPiecesAndReadsCountOnlyPiecesFromTables) {
  struct Case {
    std::vector<std::string> texts;
    std::size_t belowLimit;  // operations at a count below the limit
    std::size_t atLimit;     // operations at the limit, without tables
    std::size_t tables;
  };
  const Case cases[] = {
      {{"0.0", "0.0", "0.0"}, 0, 0, 0},
      {{"255*2", "PI", "MITER"}, 0, 0, 0},
      {{"ITER", "ITER", "ITER"}, 0, 0, 0},
      // ITER*8 and POT's scale 2^(n+2) are tables; DECOM reads re and im.
      {{"ITER*8", "POT", "DECOM"}, 5, 5, 2},
      {{"ZMAG", "ZMAG*2", "ZMAG+X"}, 3, 3, 0},
      {{"LN(ITER+1)*20+X", "MAPR(ITER)", "RND(ITER)"}, 4, 5, 2},
      // DIST is loaded with the pixel's values, once for all three formulas.
      {{"DIST", "DIST*2", "ITER"}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts[0] + " | " + c.texts[1] + " | " + c.texts[2]);
    std::vector<FormulaParser> parsers(c.texts.size());
    for (std::size_t i = 0; i < parsers.size(); ++i) ASSERT_EQ(parsers[i].Tokenize(c.texts[i]), 0);
    FormulaInputs fixed;
    fixed.maxIter = 1000;
    const CompiledFormulas compiled = Compile(parsers, fixed, fixed.maxIter);
    EXPECT_EQ(compiled.Operations(10), c.belowLimit);
    EXPECT_EQ(compiled.Operations(1000), c.atLimit);
    EXPECT_EQ(compiled.Tables(), c.tables);
  }
}

TEST(CompiledFormulas, NoTablesBeyondTheirLimitOrWithoutCounts) {
  std::vector<FormulaParser> parsers(1);
  ASSERT_EQ(parsers[0].Tokenize("LN(ITER+1)*20"), 0);
  FormulaInputs fixed;
  fixed.maxIter = 65535;
  EXPECT_EQ(Compile(parsers, fixed, CompiledFormulas::kMostTabledCounts + 1).Tables(), 0u);
  EXPECT_EQ(Compile(parsers, fixed, 0).Tables(), 0u);
  const CompiledFormulas compiled = Compile(parsers, fixed, CompiledFormulas::kMostTabledCounts);
  EXPECT_EQ(compiled.Tables(), 1u);
  FormulaInputs inputs = fixed;
  for (const int iter : {0, 1, 4095, 4096, 65535}) {
    inputs.iter = static_cast<std::uint16_t>(iter);
    EXPECT_TRUE(MatchesInterpreter(parsers, compiled, inputs, "LN(ITER+1)*20"));
  }
}

// A sine and a cosine of one operand, in one formula or across the formulas, come from one
// operation, with the interpreter's values at every edge pixel value.
TEST(CompiledFormulas, SineAndCosineOfOneOperandAreOneOperation) {
  struct Case {
    std::vector<std::string> texts;
    std::size_t operations;
  };
  const Case cases[] = {
      {{"SIN(ZREAL)", "COS(ZREAL)", "COS(ZIMAG)+SIN(ZIMAG)"}, 3},
      {{"SIN(X)+COS(Y)"}, 3},
      {{"COS(X)*SIN(X)*COS(X)"}, 3},
      {{"ITER*8+SIN(ZREAL)*100+COS(ZIMAG)*50+ZMAG*3+LN(ITER+1)*20+SQRT(ZMAG)*7",
        "ITER*5+COS(ZREAL)*90+SIN(ZIMAG)*40+ZMAG*2+LN(ITER+2)*15+SQRT(ZMAG)*11",
        "ITER*3+SIN(ZREAL+ZIMAG)*70+COS(ZREAL-ZIMAG)*60+ZMAG*4+LN(ITER+3)*25+SQRT(ZMAG)*5"},
       32},
  };
  std::mt19937_64 generator(0x51C05u);
  const graphics::Palette palette = RandomPalette(generator);
  for (const Case& c : cases) {
    SCOPED_TRACE(Texts(c.texts));
    std::vector<FormulaParser> parsers(c.texts.size());
    for (std::size_t i = 0; i < parsers.size(); ++i) ASSERT_EQ(parsers[i].Tokenize(c.texts[i]), 0);
    FormulaInputs fixed;
    fixed.maxIter = 65535;
    EXPECT_EQ(Compile(parsers, fixed, 0).Operations(10), c.operations);
    for (int round = 0; round < 60; ++round) {
      ASSERT_TRUE(CheckSet(generator, parsers, RandomFixed(generator, palette), Texts(c.texts)));
    }
  }
}

// Whether a pixel's values follow from its count alone (a drawing then keeps the colour of each
// count): no other pixel value read, directly or through a word, and no RND.
TEST(CompiledFormulas, KnowsWhenTheValuesFollowFromTheCountAlone) {
  struct Case {
    std::vector<std::string> texts;
    bool countOnly;
  };
  const Case cases[] = {
      {{"ITER"}, true},
      {{"ITER*8", "LN(ITER+1)*20", "MITER-ITER+PI"}, true},
      {{"255", "BAIL*2"}, true},
      {{"ITER MOD 7*40", "MAPG(ITER)"}, true},
      {{"ITER", "ITER", "ITER+ZREAL*0"}, false},
      {{"ITER*8", "POT", "DECOM"}, false},
      {{"RND(256)"}, false},
      {{"ITER", "RND*0"}, false},
      {{"X"}, false},
      {{"Y+ITER"}, false},
      {{"ZIMAG"}, false},
      {{"ZMAG"}, false},
      {{"DIST"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts[0]);
    std::vector<FormulaParser> parsers(c.texts.size());
    for (std::size_t i = 0; i < parsers.size(); ++i) ASSERT_EQ(parsers[i].Tokenize(c.texts[i]), 0);
    FormulaInputs fixed;
    fixed.maxIter = 1000;
    EXPECT_EQ(Compile(parsers, fixed, fixed.maxIter).ReadsOnlyTheCount(), c.countOnly);
    EXPECT_EQ(Compile(parsers, fixed, 0).ReadsOnlyTheCount(), c.countOnly);
  }
}

TEST(CompiledFormulas, NoFormulasGiveNoValues) {
  const CompiledFormulas none;
  EXPECT_EQ(none.Count(), 0);
  Extended value = 7.0L;
  none.Evaluate(FormulaInputs{}, &value);
  EXPECT_EQ(value, 7.0L);
}

}  // namespace
}  // namespace formula
