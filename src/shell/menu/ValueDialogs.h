// The screens that show and change the current fractal's values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// The 15-character colour-depth text: "256 colors     " for 8 bits ... "?" for other depths.
std::string_view DepthText(int bitsPerPixel) noexcept;

// The resolution line of the Actual Values window: width and height right-aligned in four
// characters each ("Resolution    :  320x 200").
std::string ResolutionText(int width, int height);

// Fills the open Actual Values window from the current values.
void ShowActualValues() noexcept;
// True when the user wants the drawing to start now.
bool InputValuesDialog() noexcept;
void SpecialValuesDialog() noexcept;
// A type number 1..26, or 0 when the user escaped.
std::uint16_t ChooseFractalType() noexcept;
void ShowOriginalValues(std::uint16_t type) noexcept;
// A file name without directory and extension, never empty.
std::string AskName() noexcept;

}  // namespace shell
