// The one-line input field (TextWindow::EditField) and the numeric fields built on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Extended.h"
#include "tui/TextWindow.h"

namespace tui {

// Optional leading blanks, an optional sign, one or more decimal digits, nothing after. The
// value keeps its low 16 bits (two's complement for negative numbers).
bool ParseInteger(std::string_view text, std::uint16_t& value) noexcept;

// Optional leading blanks, an optional sign, digits with an optional fraction (at least one
// digit), an optional exponent "E" or "e" with an optional sign and digits, nothing after.
// A number beyond the extended range is refused.
bool ParseReal(std::string_view text, platform::Extended& value) noexcept;

// Runs the field at (x, y) of the window with the caller's default text until the entry
// converts; an empty entry is asked again too.
std::uint16_t EditInteger(const TextWindow& window, std::string_view prompt, int x, int y,
                          std::uint8_t maxLength, std::string_view defaultText) noexcept;
platform::Extended EditReal(const TextWindow& window, std::string_view prompt, int x, int y,
                            std::uint8_t maxLength, std::string_view defaultText) noexcept;

}  // namespace tui
