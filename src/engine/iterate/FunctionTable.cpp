// The FN functions, in the order names are searched.
#include "engine/iterate/FunctionTable.h"

#include <array>

namespace engine {

namespace {

struct FunctionRow {
  std::string_view name;
  std::uint8_t code;
};

// FN table: name, code. ASIN, ACOS and ATAN are accepted names that select SIN, COS and TAN.
constexpr std::array<FunctionRow, 17> kFunctions = {{
    {"SIN", 1},
    {"COS", 0},
    {"TAN", 2},
    {"ASIN", 4},
    {"ACOS", 3},
    {"ATAN", 5},
    {"EXP", 6},
    {"LOG", 7},
    {"RECIP", 9},
    {"CONJ", 10},
    {"FLIP", 11},
    {"SQR", 8},
    {"SQRT", 12},
    {"IDENT", 13},
    {"COSH", 14},
    {"SINH", 15},
    {"TANH", 16},
}};

}  // namespace

std::uint8_t FunctionCodeByName(std::string_view name) noexcept {
  for (const FunctionRow& row : kFunctions) {
    if (row.name == name) return row.code;
  }
  return kIdentFunction;
}

std::string_view FunctionNameOfCode(std::uint8_t code) noexcept {
  for (const FunctionRow& row : kFunctions) {
    if (row.code == code) return row.name;
  }
  return {};
}

}  // namespace engine
