// A tokenised colouring formula: at most 60 token slots, always ended by the end token.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/Extended.h"
#include "platform/FixedText.h"

namespace formula {

using platform::Extended;

constexpr int kTokenSlots = 60;
constexpr std::uint8_t kNumberToken = 0;
constexpr std::uint8_t kEndToken = 55;

struct FormulaToken {
  std::uint8_t code = kEndToken;
  Extended value = 0.0L;  // the number, for code 0
};

struct FormulaParser {
  std::uint8_t error = 0;
  platform::FixedText<255> text;  // the formula as tokenised: no blanks, upper case
  std::uint16_t cursor = 1;       // the next free slot while tokenising
  std::uint16_t scanPos = 1;      // 1-based position of the next character while tokenising
  std::array<FormulaToken, kTokenSlots> tokens{};  // slots 1..60 are tokens[0..59]

  FormulaParser() noexcept { ResetTokens(); }

  // cursor = 1, error = 0, every slot the end token with value 0.
  void ResetTokens() noexcept;

  // Tokenises the text; 0 when the formula was tokenised, 1 when not. An empty text (after
  // blank removal) gives 1 and leaves the previous tokens.
  std::uint8_t Tokenize(std::string_view source) noexcept;
};

// The keyword of a token code ("" for numbers and the end token, and for codes not in the table).
std::string_view TokenKeyword(std::uint8_t code) noexcept;

}  // namespace formula
