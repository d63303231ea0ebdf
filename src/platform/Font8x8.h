// The 8 x 8 font of text on the graphics screen, embedded at build time from a console font:
// 256 glyphs in code page 437 order, 8 bytes each, one per row, leftmost pixel in bit 7.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

constexpr int kFont8x8Height = 8;
extern const std::array<std::uint8_t, std::size_t{256} * kFont8x8Height> kFont8x8;

}  // namespace platform
