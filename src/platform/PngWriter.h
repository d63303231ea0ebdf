// Writes 0xAARRGGBB pixels as an RGB PNG file (screenshots and key-script snapshots).
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

bool WritePng(std::string_view hostPath, int width, int height,
              const std::uint32_t* pixels) noexcept;

}  // namespace platform
