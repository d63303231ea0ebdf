/*
 * Translates bailout codes to test routines and back through one table, whose index is the code,
 * so its order must stay fixed.
 */
#include "engine/iterate/EscapeTests.h"

#include <array>

namespace engine {

namespace {

// Bailout test codes 0..7.
constexpr std::array<EscapeTest, kEscapeTestCount> kEscapeTests = {
    Escaped<0>, Escaped<1>, Escaped<2>, Escaped<3>, Escaped<4>, Escaped<5>, Escaped<6>, Escaped<7>};

}  // namespace

EscapeTest EscapeTestForCode(std::uint8_t code) noexcept {
  return code < kEscapeTests.size() ? kEscapeTests[code] : nullptr;
}

std::uint8_t EscapeTestCode(EscapeTest test) noexcept {
  for (std::uint8_t code = 0; code < kEscapeTestCount; ++code) {
    if (kEscapeTests[code] == test) return code;
  }
  // RoutineFor uses this value as an index, where it selects the instance that calls the drawing's
  // own test.
  return kEscapeTestCount;
}

}  // namespace engine
