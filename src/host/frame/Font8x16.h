// The 8 x 16 text screen font, embedded at build time from a console font: 256 glyphs in code
// page 437 order, 16 bytes each, one per row, leftmost pixel in bit 7.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

constexpr int kFont8x16Height = 16;
extern const std::array<std::uint8_t, std::size_t{256} * kFont8x16Height> kFont8x16;

}  // namespace host
