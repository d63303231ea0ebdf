// A Julia parameter with more digits than the 80-bit reals hold: its two coordinates kept as the
// decimal texts they were given in, beside the 80-bit roundings the fractal's values carry. As the
// deep view, it applies only while the values' first two parameters are still those roundings,
// so a dialog or a file that sets other parameters leaves it behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/FractalParams.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/WideNumber.h"

namespace engine {

struct DeepParameter {
  bool active = false;
  std::string re;  // decimal texts as given
  std::string im;
  Extended re80 = 0.0L, im80 = 0.0L;  // their 80-bit roundings, as a parameter file reads them
  // The larger of |re - re80| and |im - im80|: how far the 80-bit parameter lies from it.
  WideReal roundingError;
};

extern DeepParameter deepParameter;

// Texts of fewer significant digits are read as 80-bit reals, as parameters always were.
constexpr int kDeepParameterDigits = 20;

// The text is a number with at least kDeepParameterDigits significant digits.
bool IsDeepParameterText(std::string_view text) noexcept;

// Whether the text is written as such a number would be: it has that many digits (counted as
// IsDeepParameterText counts them), number or not. A parameter-file field of that many digits
// that is no number is refused rather than read as 0.
bool LooksLikeDeepParameterText(std::string_view text) noexcept;

// Records the parameter re + i im into `parameter` when either text is deep and both are
// numbers (IsDeepCoordinate); false (and `parameter` cleared) otherwise.
bool MakeDeepParameter(std::string_view re, std::string_view im, DeepParameter& parameter) noexcept;

// The parameter applies to values whose first two parameters are bit for bit its roundings.
bool DeepParameterHeld(const DeepParameter& parameter, const FractalParams& values) noexcept;

// The global parameter applies to the current fractal.
bool DeepParameterHeldNow() noexcept;

// The fractal's type takes the parameter as the constant c of z^n + c from the pixel (JULIA,
// JULIA-BIO, JULIA-POWER, JULIA-BIO-POWER).
bool TypeTakesJuliaParameter(const FractalParams& values) noexcept;

// A view whose pixels lie closer than this many times the parameter's rounding error draws
// deep: the 80-bit parameter would move its points by more than 2^-20 of a pixel.
constexpr int kParameterMarginBits = 20;

// Whether the parameter's digits beyond 80 bits matter in a picture of width x height pixels
// of a view of that magnification and width factor.
bool DeepParameterMatters(const DeepParameter& parameter, const WideReal& magnification,
                          Extended xMagFactor, std::int32_t width, std::int32_t height) noexcept;

// The deep view a drawing of width x height pixels of `values` takes: `view` when `viewHeld`
// and it is deep there (DeepPlaceIsDeepFor); else, for a Julia type whose held `parameter`
// matters there, `view` when held or the view of the values' corners (their exact midpoint and
// size). False when the picture draws from its 80-bit corners.
bool DeepViewToDraw(const FractalParams& values, const DeepView& view, bool viewHeld,
                    const DeepParameter& parameter, std::int32_t width, std::int32_t height,
                    DeepView& drawn);

// The parameter as "RE/IM", and back (false for a text that is no deep parameter).
std::string DeepParameterText(const DeepParameter& parameter);
bool ParseDeepParameterText(std::string_view text, DeepParameter& parameter) noexcept;

}  // namespace engine
