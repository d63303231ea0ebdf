// The 26 built-in fractal types with their names, parameter prompts and defaults.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/Extended.h"

namespace engine {

using platform::Extended;

struct FractalTypeEntry {
  std::string_view name;  // at most 20 characters
  Extended bailout;
  Extended xMin, yMin, xMax, yMax;
  std::array<std::string_view, 4> labels;  // blank-padded to 10; empty: no such parameter
  std::array<Extended, 4> defaultParams;
  std::uint8_t fnCount;
};

constexpr int kFractalTypeCount = 26;

// Entry of type t, 1..26. A number outside that range (a malformed value file) gives entry 1,
// so no caller ever reads outside the table.
const FractalTypeEntry& FractalType(int type) noexcept;
bool IsValidFractalType(int type) noexcept;

// The type whose name equals the text exactly, or 0.
int FractalTypeByName(std::string_view name) noexcept;

}  // namespace engine
