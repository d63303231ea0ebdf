#include "formula/TokenTable.h"

namespace formula {

// The token table: code and keyword, in the order the tokenizer searches.
const std::array<TokenTableRow, kTokenTableRows> kTokenTable{{
    {code::kNumber, ""},     {code::kX, "X"},         {code::kY, "Y"},
    {code::kZMag, "ZMAG"},   {code::kZImag, "ZIMAG"}, {code::kZReal, "ZREAL"},
    {code::kImag, "IMAG"},   {code::kReal, "REAL"},   {code::kIter, "ITER"},
    {code::kSumm, "SUMM"},   {code::kMult, "MULT"},   {code::kPlus, "+"},
    {code::kMinus, "-"},     {code::kTimes, "*"},     {code::kSlash, "/"},
    {code::kDiv, "DIV"},     {code::kMod, "MOD"},     {code::kAbs, "ABS"},
    {code::kSgn, "SGN"},     {code::kTrunc, "TRUNC"}, {code::kSin, "SIN"},
    {code::kASin, "ASIN"},   {code::kCos, "COS"},     {code::kACos, "ACOS"},
    {code::kTan, "TAN"},     {code::kATan, "ATAN"},   {code::kSinh, "SINH"},
    {code::kASinh, "ASINH"}, {code::kCosh, "COSH"},   {code::kACosh, "ACOSH"},
    {code::kTanh, "TANH"},   {code::kATanh, "ATANH"}, {code::kExp, "EXP"},
    {code::kSqrt, "SQRT"},   {code::kSqr, "SQR"},     {code::kLn, "LN"},
    {code::kE, "E"},         {code::kPi, "PI"},       {code::kRnd, "RND"},
    {code::kPower, "^"},     {code::kNeg, "NEG"},     {code::kPos, "POS"},
    {code::kFrac, "FRAC"},   {code::kMIter, "MITER"}, {code::kBail, "BAIL"},
    {code::kFill, "FILL"},   {code::kSmurf, "SMURF"}, {code::kDecom, "DECOM"},
    {code::kRad, "RAD"},     {code::kPot, "POT"},     {code::kMapR, "MAPR"},
    {code::kMapG, "MAPG"},   {code::kMapB, "MAPB"},   {code::kOpen, "("},
    {code::kClose, ")"},     {code::kEnd, ""},        {code::kDist, "DIST"},
}};

std::string_view TokenKeyword(std::uint8_t tokenCode) noexcept {
  for (const TokenTableRow& row : kTokenTable) {
    if (row.code == tokenCode) return row.keyword;
  }
  return {};
}

}  // namespace formula
