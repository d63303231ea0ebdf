// The interpreter of tokenised formulas (FormulaWalk with values as it reads), and the printer.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "formula/Evaluator.h"
#include "formula/FormulaOperations.h"
#include "formula/FormulaWalk.h"
#include "formula/TokenTable.h"
#include "platform/RealFunctions.h"

namespace formula {

namespace {

namespace op = operation;

// Each piece's value as the walk reads it.
class Interpretation {
 public:
  using Value = Extended;

  // Keeps a reference, not a copy, so the inputs must outlive the walk; Evaluate holds both within
  // one call.
  explicit Interpretation(const FormulaInputs& inputs) noexcept : inputs_(inputs) {}

  Extended Number(Extended value) const noexcept { return value; }
  Extended Missing() const noexcept { return 0.0L; }

  // The walk decides the grouping, and a and b arrive already computed. Both levels group to the
  // right, so 2-3-4 first asks for 3-4 = -1 and then 2-(-1) = 3. The power sign shares the level
  // of plus, so 2*3^2 is 6^2 = 36.
  Extended Binary(std::uint8_t tokenCode, Extended a, Extended b) const noexcept {
    switch (tokenCode) {
      case code::kPlus:
        return a + b;
      case code::kMinus:
        return a - b;
      case code::kPower:
        return op::Power(a, b);
      case code::kTimes:
        return a * b;
      case code::kSlash:
        return op::ProtectedDivide(a, b);
      // Both sides are truncated before dividing: 7.9 DIV 2.9 is 7 / 2 = 3.
      case code::kDiv:
        return op::IntegerDivide(a, b);
      // The remainder takes the sign of the left side: -7 MOD 3 is -1.
      case code::kMod:
        return op::IntegerModulo(a, b);
      default:
        return 0.0L;
    }
  }

  // The cases cover the codes IsWordCode accepts. A new word needs a case here as well, or it
  // reads as 0.
  Extended Word(std::uint8_t tokenCode) const noexcept {
    const Extended re = inputs_.zRe;
    const Extended im = inputs_.zIm;
    // Widened first, so the sums below are floating-point and cannot wrap as 32-bit counts would.
    const Extended n = inputs_.iter;
    switch (tokenCode) {
      case code::kX:
        return inputs_.x;
      case code::kY:
        return inputs_.y;
      case code::kZReal:
        return re;
      case code::kZImag:
        return im;
      case code::kZMag:
        return op::ZMag(re, im);
      case code::kReal:
        return n + re + 7.0L;
      case code::kImag:
        return n + im + 7.0L;
      case code::kSumm:
        return n + im + re;
      // With n = 10, re = 3 and im = 2 this is 11.5; with im = 0 the quotient is 0 and n alone
      // remains.
      case code::kMult:
        return n + op::ProtectedDivide(re, im);
      case code::kIter:
        return n;
      case code::kMIter:
        return inputs_.maxIter;
      case code::kBail:
        return inputs_.bailout;
      case code::kE:
        return op::kE;
      case code::kPi:
        return op::kPi;
      // The scale needs the integer count, hence inputs_.iter and not n. At count 10 the scale is
      // 4096; a zmag near 60.1 gives p = 0.001, and with the default colour and slope a value of
      // about 223.4.
      case code::kPot:
        return op::Potential(op::ZMag(re, im), op::PotentialScale(inputs_.iter),
                             inputs_.potentialMaxColor, inputs_.potentialSlope);
      // Only the fraction of zmag counts: 5.75 gives 0.75 * 256 = 192.
      case code::kFill:
        return op::Fill(op::ZMag(re, im));
      case code::kSmurf:
        return op::Smurf(re, inputs_.bailout);
      // The angle comes from im / re, so opposite points share a value: (1, 1) and (-1, -1) both
      // give 193 with 256 colours.
      case code::kDecom:
        return op::Decomposition(re, im, inputs_.decompColors);
      case code::kRad:
        return op::Radius(re, im);
      // Passes the pointers themselves, which picks the overload that reads a null part as 0.
      case code::kDist:
        return op::Distance(re, im, inputs_.dzRe, inputs_.dzIm);
      default:
        return 0.0L;
    }
  }

  // The argument is the single factor after the keyword, already evaluated, so SINX*2 is sin(X)
  // times 2.
  Extended Function(std::uint8_t tokenCode, Extended v) const noexcept {
    switch (tokenCode) {
      case code::kSin:
        return std::sin(v);
      case code::kCos:
        return std::cos(v);
      case code::kTan:
        return platform::RealTan(v);
      case code::kASin:
        return platform::RealArcSin(v);
      case code::kACos:
        return platform::RealArcCos(v);
      case code::kATan:
        return std::atan(v);
      case code::kSinh:
        return platform::RealSinh(v);
      case code::kCosh:
        return platform::RealCosh(v);
      case code::kTanh:
        return platform::RealTanh(v);
      case code::kASinh:
        return platform::RealArSinh(v);
      case code::kACosh:
        return platform::RealArCosh(v);
      case code::kATanh:
        return platform::RealArTanh(v);
      case code::kExp:
        return std::exp(v);
      case code::kLn:
        return op::Ln(v);
      case code::kSqrt:
        return op::Sqrt(v);
      case code::kSqr:  // the square, as its name says
        return op::Square(v);
      case code::kAbs:
        return std::fabs(v);
      case code::kPos:
        return platform::RealAbs(v);
      case code::kNeg:
        return platform::RealNegAbs(v);
      case code::kSgn:
        return op::Sign(v);
      case code::kTrunc:
        return std::trunc(v);
      // The fraction keeps its sign: -2.75 gives -0.75.
      case code::kFrac:
        return op::Frac(v);
      // Draws once for each RND the walk reads, even when the argument is 0.
      case code::kRnd:
        return op::RandomTimes(v, inputs_.random);
      // An argument of 258.9 truncates to 258 and reads entry 2; a level of 63 there gives 252.
      case code::kMapR:
        return op::MapLevel(inputs_.palette, 0, v);
      case code::kMapG:
        return op::MapLevel(inputs_.palette, 1, v);
      case code::kMapB:
        return op::MapLevel(inputs_.palette, 2, v);
      default:
        return 0.0L;
    }
  }

 private:
  const FormulaInputs& inputs_;
};

// Records whether the walk reads one word; the values themselves do not matter.
class WordSearch {
 public:
  using Value = int;

  explicit WordSearch(std::uint8_t wordCode) noexcept : wordCode_(wordCode) {}

  int Number(Extended) const noexcept { return 0; }
  int Missing() const noexcept { return 0; }
  int Binary(std::uint8_t, int, int) const noexcept { return 0; }
  int Function(std::uint8_t, int) const noexcept { return 0; }
  // Operators and functions go to the other methods, so searching for one of their codes finds
  // nothing.
  int Word(std::uint8_t tokenCode) noexcept {
    if (tokenCode == wordCode_) found = true;
    return 0;
  }

  bool found = false;

 private:
  std::uint8_t wordCode_;
};

}  // namespace

// The walk holds the builder by reference, which is why the result can be read from search
// afterwards. It runs to its normal end even after a hit.
bool FormulaReadsWord(const FormulaParser& parser, std::uint8_t wordCode) noexcept {
  WordSearch search(wordCode);
  FormulaWalk<WordSearch> walk(parser.tokens, search);
  walk.Expression();
  return search.found;
}

// Reads only the tokens, not parser.error; a freshly reset parser starts with the end token and so
// gives 0.
Extended Evaluate(const FormulaParser& parser, const FormulaInputs& inputs) noexcept {
  Interpretation interpretation(inputs);
  FormulaWalk<Interpretation> walk(parser.tokens, interpretation);
  return walk.Expression();
}

// Goes through the tokens in order without the walk, so tokens that Evaluate ignores are printed
// too. The text sin(x)mod2 comes back as SIN(X) MOD 2.0000.
platform::FixedText<255> PrintFormula(const FormulaParser& parser) {
  // Built in place without allocating; the text is cut at its capacity.
  std::array<char, 255> out{};
  std::size_t length = 0;
  const auto append = [&](std::string_view piece) {
    // With 250 characters written, an 8-character piece is cut to 5; later pieces then copy
    // nothing, since length never passes the capacity.
    const std::size_t count = std::min(piece.size(), out.size() - length);
    std::copy_n(piece.data(), count, out.data() + length);
    length += count;
  };
  // Wide enough for every finite extended value with four decimals.
  std::array<char, 5000> number{};
  for (const FormulaToken& token : parser.tokens) {
    if (token.code == kEndToken) break;
    if (token.code == kNumberToken) {
      const std::to_chars_result written = std::to_chars(
          number.data(), number.data() + number.size(), token.value, std::chars_format::fixed, 4);
      // A number that cannot be converted is left out and printing goes on.
      if (written.ec == std::errc{}) {
        append(
            std::string_view(number.data(), static_cast<std::size_t>(written.ptr - number.data())));
      }
    } else if (token.code == code::kMod) {
      append(" MOD ");
    } else if (token.code == code::kDiv) {
      append(" DIV ");
    } else {
      append(TokenKeyword(token.code));
    }
  }
  return platform::FixedText<255>(std::string_view(out.data(), length));
}

}  // namespace formula
