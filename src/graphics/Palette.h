// A colour map: 256 entries of red, green, blue, each a 6-bit DAC level 0..63. This is also the
// layout of the DAC block transfers.
#pragma once

#include <array>
#include <cstdint>

namespace graphics {

struct PaletteEntry {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

struct Palette {
  std::array<PaletteEntry, 256> entries{};

  std::uint8_t* bytes() noexcept { return &entries[0].red; }
  const std::uint8_t* bytes() const noexcept { return &entries[0].red; }
};
static_assert(sizeof(Palette) == 768, "a palette is 768 bytes, as the DAC and the files carry it");

}  // namespace graphics
