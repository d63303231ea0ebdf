// Deep coordinates between their decimal text and MPFR numbers, for the code that moves deep
// views and finds minibrots.
#pragma once

#include <mpfr.h>

#include <string>

#include "engine/deep/MpfrReal.h"

namespace engine {

// Reads a deep coordinate (IsDeepCoordinate) into `value` at its precision; false for any other
// text.
bool ReadDeepCoordinate(const std::string& text, MpfrReal& value) noexcept;

// The value in fixed notation with that many decimals, trailing zeros (and a bare point)
// dropped; "-0" is written as "0".
std::string FormatDeepDecimals(mpfr_srcptr value, int decimals);

}  // namespace engine
