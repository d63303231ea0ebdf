// The twenty video modes the program offers: four colour depths at five resolutions. The row
// number (1..20) is what menus, value files and the command line store as the mode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace graphics {

struct VideoMode {
  std::uint16_t modeNumber = 0;  // below 100h a standard BIOS mode, from 100h on a VBE mode
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t bitsPerPixel = 0;    // 8, 15, 16 or 24
  std::uint16_t videoMemoryKB = 0;  // what a card offering this mode is taken to have
};

constexpr int kVideoModeCount = 20;

// Row = depth code x 5 + resolution class (depth codes 0..3 for 8, 15, 16, 24 bits; classes
// 1..5 for 320x200 up to 1280x1024).
extern const std::array<VideoMode, kVideoModeCount> kVideoModeTable;

// Row 1..20 of the table. Pre: 1 <= row <= 20.
inline const VideoMode& VideoModeRow(int row) noexcept {
  return kVideoModeTable[static_cast<std::size_t>(row - 1)];
}

// Whether a stored mode number names a row.
constexpr bool IsVideoModeRow(int row) noexcept {
  return row >= 1 && row <= kVideoModeCount;
}

}  // namespace graphics
