#include "graphics/PlatformDac.h"

#include "platform/VideoCard.h"

namespace graphics {

namespace {

constexpr std::uint16_t kDacReadIndex = 0x3C7;
constexpr std::uint16_t kDacWriteIndex = 0x3C8;
constexpr std::uint16_t kDacData = 0x3C9;

void WriteBlock(const Palette& palette) noexcept {
  platform::DacSetBlock(0, 256, palette.bytes());
}

void ReadBlock(Palette& palette) noexcept {
  platform::DacGetBlock(0, 256, palette.bytes());
}

void SetColour(std::uint8_t index, std::uint8_t red, std::uint8_t green,
               std::uint8_t blue) noexcept {
  platform::PortOut(kDacWriteIndex, index);
  platform::PortOut(kDacData, red);
  platform::PortOut(kDacData, green);
  platform::PortOut(kDacData, blue);
}

void GetColour(std::uint8_t index, std::uint8_t& red, std::uint8_t& green,
               std::uint8_t& blue) noexcept {
  platform::PortOut(kDacReadIndex, index);
  red = platform::PortIn(kDacData);
  green = platform::PortIn(kDacData);
  blue = platform::PortIn(kDacData);
}

}  // namespace

const DacAccess& PlatformDac() noexcept {
  static constexpr DacAccess kCard{WriteBlock, ReadBlock, SetColour, GetColour};
  return kCard;
}

}  // namespace graphics
