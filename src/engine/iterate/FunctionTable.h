// The FN functions a user picks by name for the function-based types: 17 names with their codes.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

constexpr std::uint8_t kIdentFunction = 13;

// The code of the first row whose name equals `name` (already without blanks, upper case),
// or IDENT (13) when none does.
std::uint8_t FunctionCodeByName(std::string_view name) noexcept;

// The name of the first row with this code, or an empty text.
std::string_view FunctionNameOfCode(std::uint8_t code) noexcept;

}  // namespace engine
