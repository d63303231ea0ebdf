// An in-memory DAC for the colour map tests: 256 registers that keep whatever is written (the
// card's masking is not modelled) and count the block writes.
#pragma once

#include <cstdint>

#include "graphics/ColourMap.h"

namespace testsupport {

struct FakeDacState {
  graphics::Palette registers;
  int blockWrites = 0;
};

inline FakeDacState fakeDac;

// Fills every register with distinct red, green and blue levels, so a skipped write shows.
inline void FillFakeDacWithPattern() {
  fakeDac = FakeDacState{};
  for (unsigned i = 0; i < 256; ++i) {
    fakeDac.registers.entries[i] = {static_cast<std::uint8_t>(i % 64),
                                    static_cast<std::uint8_t>((i + 21) % 64),
                                    static_cast<std::uint8_t>((i + 42) % 64)};
  }
}

inline const graphics::DacAccess& FakeDac() {
  static constexpr graphics::DacAccess kFake{
      [](const graphics::Palette& palette) noexcept {
        fakeDac.registers = palette;
        ++fakeDac.blockWrites;
      },
      [](graphics::Palette& palette) noexcept { palette = fakeDac.registers; },
      [](std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) noexcept {
        fakeDac.registers.entries[index] = {red, green, blue};
      },
      [](std::uint8_t index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) noexcept {
        const graphics::PaletteEntry& entry = fakeDac.registers.entries[index];
        red = entry.red;
        green = entry.green;
        blue = entry.blue;
      },
  };
  return kFake;
}

}  // namespace testsupport
