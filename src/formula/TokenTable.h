// The keyword table of the formula language: one row per token code, in the order the
// tokenizer searches it. Numbers (code 0) and the end of the formula (code 55) have no keyword.
// Words added later take the codes after the end token, so no earlier code changes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "formula/FormulaParser.h"

namespace formula {

// The token codes the evaluator and the printer dispatch on.
namespace code {
inline constexpr std::uint8_t kNumber = 0;
inline constexpr std::uint8_t kX = 1;
inline constexpr std::uint8_t kY = 2;
inline constexpr std::uint8_t kZMag = 3;
inline constexpr std::uint8_t kZReal = 4;
inline constexpr std::uint8_t kZImag = 5;
inline constexpr std::uint8_t kImag = 6;
inline constexpr std::uint8_t kReal = 7;
inline constexpr std::uint8_t kIter = 8;
inline constexpr std::uint8_t kSumm = 9;
inline constexpr std::uint8_t kMult = 10;
inline constexpr std::uint8_t kMIter = 11;
inline constexpr std::uint8_t kBail = 12;
inline constexpr std::uint8_t kE = 13;
inline constexpr std::uint8_t kPi = 14;
inline constexpr std::uint8_t kPot = 15;
inline constexpr std::uint8_t kFill = 16;
inline constexpr std::uint8_t kSmurf = 17;
inline constexpr std::uint8_t kDecom = 18;
inline constexpr std::uint8_t kRad = 19;
inline constexpr std::uint8_t kPlus = 20;
inline constexpr std::uint8_t kMinus = 21;
inline constexpr std::uint8_t kTimes = 22;
inline constexpr std::uint8_t kDiv = 23;
inline constexpr std::uint8_t kSlash = 24;
inline constexpr std::uint8_t kMod = 25;
inline constexpr std::uint8_t kSin = 26;
inline constexpr std::uint8_t kASin = 27;
inline constexpr std::uint8_t kCos = 28;
inline constexpr std::uint8_t kACos = 29;
inline constexpr std::uint8_t kTan = 30;
inline constexpr std::uint8_t kATan = 31;
inline constexpr std::uint8_t kSinh = 32;
inline constexpr std::uint8_t kASinh = 33;
inline constexpr std::uint8_t kCosh = 34;
inline constexpr std::uint8_t kACosh = 35;
inline constexpr std::uint8_t kTanh = 36;
inline constexpr std::uint8_t kATanh = 37;
inline constexpr std::uint8_t kExp = 38;
inline constexpr std::uint8_t kSqrt = 39;
inline constexpr std::uint8_t kLn = 40;
inline constexpr std::uint8_t kRnd = 41;
inline constexpr std::uint8_t kPower = 42;
inline constexpr std::uint8_t kSqr = 43;
inline constexpr std::uint8_t kAbs = 44;
inline constexpr std::uint8_t kNeg = 45;
inline constexpr std::uint8_t kPos = 46;
inline constexpr std::uint8_t kFrac = 47;
inline constexpr std::uint8_t kSgn = 48;
inline constexpr std::uint8_t kTrunc = 49;
inline constexpr std::uint8_t kMapR = 50;
inline constexpr std::uint8_t kMapG = 51;
inline constexpr std::uint8_t kMapB = 52;
inline constexpr std::uint8_t kOpen = 53;
inline constexpr std::uint8_t kClose = 54;
inline constexpr std::uint8_t kEnd = kEndToken;
inline constexpr std::uint8_t kDist = 56;
}  // namespace code

struct TokenTableRow {
  std::uint8_t code = 0;
  std::string_view keyword;
};

inline constexpr std::size_t kTokenTableRows = 57;

// Rows 1..57 in table order (index 0..56).
extern const std::array<TokenTableRow, kTokenTableRows> kTokenTable;

}  // namespace formula
