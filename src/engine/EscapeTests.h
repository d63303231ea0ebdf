// The eight bailout tests. A test is true when z has escaped; a comparison with a NaN counts as
// satisfied (for AND both comparisons must be), so an undefined orbit counts as escaped.
#pragma once

#include <cstdint>

#include "engine/Complex.h"

namespace engine {

using EscapeTest = bool (*)(const Complex& z, Extended bailout) noexcept;

// The test of a bailout test code 0..7 (MOD, REAL, IMAG, OR, AND, MANH, MANR, BIO);
// nullptr for any other code.
EscapeTest EscapeTestForCode(std::uint8_t code) noexcept;

}  // namespace engine
