// The screen's colour map operations: the map files read and written through vesaScreen's own
// palette and DAC functions.
#include "graphics/ColourMap.h"
#include "graphics/VesaScreen.h"

namespace graphics {

namespace {

void WriteBlock(const Palette& palette) noexcept {
  vesaScreen.WriteDacBlock(palette);
}
void ReadBlock(Palette& palette) noexcept {
  vesaScreen.ReadDacBlock(palette);
}
void SetColour(std::uint8_t index, std::uint8_t red, std::uint8_t green,
               std::uint8_t blue) noexcept {
  vesaScreen.SetDacColour(index, red, green, blue);
}
void GetColour(std::uint8_t index, std::uint8_t& red, std::uint8_t& green,
               std::uint8_t& blue) noexcept {
  vesaScreen.GetDacColour(index, red, green, blue);
}

}  // namespace

const DacAccess& ScreenDac() noexcept {
  static constexpr DacAccess kScreen{WriteBlock, ReadBlock, SetColour, GetColour};
  return kScreen;
}

ErrorCode VesaScreen::LoadColourMap(std::string_view fileName) noexcept {
  return graphics::LoadColourMap(fileName, palette, ScreenDac());
}

ErrorCode VesaScreen::SaveColourMap(std::string_view fileName) noexcept {
  return graphics::SaveColourMap(fileName, palette, ScreenDac());
}

}  // namespace graphics
