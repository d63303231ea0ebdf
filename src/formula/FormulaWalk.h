// The one reading of a token array: the recursive descent both the interpreter and the compiler
// run, so the two take every token string, however ill-formed, the same way.
//
// Grammar, both levels grouping to the right:
//   Expression = Term [("+" | "-" | "^") Expression]
//   Term       = Factor [("*" | "/" | "DIV" | "MOD") Term]
//   Factor     = number | variable | constant | "(" Expression [")"] | function Factor
//
// Every token string is read as some value, however ill-formed:
// - A missing operand, left or right, reads as 0: a token that cannot start a factor (an
//   operator, ")", the end token, a code outside the table) gives 0 and is not consumed. So "X+"
//   is X + 0, "X*" is 0, "-X" is 0 - X, ")X(" is 0. Reading ends at the first token that
//   neither starts a factor nor continues with an operator, and ignores the rest ("XY" is X).
// - A function keyword applies to the factor after it, so "SIN(X)" is read the usual way and
//   "SINX" (or "SIN X" with the blank removed) is sin(X).
// - A missing closing bracket is taken as present at the end of the expression.
// Operands are read left to right and an operator is applied once both are read, so a builder
// sees the tokens' values (and RND's draws) in the order of the text.
// Termination: every nested call is entered only after a token has been consumed, and at most
// 59 tokens precede the end token, so the nesting is at most about 3 x 60 levels. Reading stops
// at slot 60 whatever the slots hold.
//
// A Builder gives the Value of each piece:
//   Value Number(Extended)                       a number token
//   Value Missing()                              a factor that is not there (0)
//   Value Word(std::uint8_t code)                a variable or constant, codes X..RAD and DIST
//   Value Function(std::uint8_t code, Value)     a function applied to its factor
//   Value Binary(std::uint8_t code, Value, Value) an operator and its two sides
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "formula/FormulaParser.h"
#include "formula/TokenTable.h"

namespace formula {

inline bool IsWordCode(std::uint8_t tokenCode) noexcept {
  return (tokenCode >= code::kX && tokenCode <= code::kRad) || tokenCode == code::kDist;
}

inline bool IsFunctionCode(std::uint8_t tokenCode) noexcept {
  return (tokenCode >= code::kSin && tokenCode <= code::kRnd) ||
         (tokenCode >= code::kSqr && tokenCode <= code::kMapB);
}

template <typename Builder>
class FormulaWalk {
 public:
  using Value = typename Builder::Value;

  FormulaWalk(const std::array<FormulaToken, kTokenSlots>& tokens, Builder& builder) noexcept
      : tokens_(tokens), builder_(builder) {}

  // Throws only what the builder throws.
  Value Expression() {
    const Value left = Term();
    const std::uint8_t tokenCode = Peek();
    if (tokenCode != code::kPlus && tokenCode != code::kMinus && tokenCode != code::kPower) {
      return left;
    }
    ++cursor_;
    const Value right = Expression();
    return builder_.Binary(tokenCode, left, right);
  }

 private:
  std::uint8_t Peek() const noexcept {
    return cursor_ < tokens_.size() ? tokens_[cursor_].code : kEndToken;
  }

  Value Term() {
    const Value left = Factor();
    const std::uint8_t tokenCode = Peek();
    if (tokenCode != code::kTimes && tokenCode != code::kSlash && tokenCode != code::kDiv &&
        tokenCode != code::kMod) {
      return left;
    }
    ++cursor_;
    const Value right = Term();
    return builder_.Binary(tokenCode, left, right);
  }

  Value Factor() {
    const std::uint8_t tokenCode = Peek();
    if (tokenCode == code::kNumber) {
      return builder_.Number(tokens_[cursor_++].value);
    }
    if (tokenCode == code::kOpen) {
      ++cursor_;
      const Value value = Expression();
      if (Peek() == code::kClose) ++cursor_;
      return value;
    }
    if (IsFunctionCode(tokenCode)) {
      ++cursor_;
      const Value argument = Factor();
      return builder_.Function(tokenCode, argument);
    }
    if (IsWordCode(tokenCode)) {
      ++cursor_;
      return builder_.Word(tokenCode);
    }
    return builder_.Missing();  // cannot start a factor; not consumed
  }

  const std::array<FormulaToken, kTokenSlots>& tokens_;
  Builder& builder_;
  std::size_t cursor_ = 0;  // 0-based slot of the token being looked at
};

}  // namespace formula
