#include "shell/view/WindowColours.h"

#include <algorithm>
#include <string_view>

#include "graphics/ColourMap.h"
#include "shell/view/PictureViewState.h"
#include "tui/TextHelpers.h"

namespace shell {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

graphics::Palette MakeIndexPalette() noexcept {
  graphics::Palette palette;
  for (std::size_t i = 0; i < 256; ++i) {
    palette.entries[i].red = static_cast<std::uint8_t>(i & 63u);
    palette.entries[i].green = static_cast<std::uint8_t>(i >> 6);
    palette.entries[i].blue = 0;
  }
  return palette;
}

void NoDacBlock(const graphics::Palette&) noexcept {}

}  // namespace

const graphics::Palette& WindowColours::IndexPalette() noexcept {
  static const graphics::Palette palette = MakeIndexPalette();
  return palette;
}

std::uint8_t WindowColours::IndexOfPixel(std::uint32_t rgb) noexcept {
  // The renderer gives a level as level x 4.
  const std::uint32_t red = ((rgb >> 16) & 0xFFu) / 4u;
  const std::uint32_t green = ((rgb >> 8) & 0xFFu) / 4u;
  return static_cast<std::uint8_t>((red & 63u) | ((green & 3u) << 6));
}

void WindowColours::Follow(const graphics::Palette& drawn) noexcept {
  if (changed_) return;
  saved_ = drawn;
  palette_ = drawn;
  ReadTables();
  target_ = 1;
  source_ = 0;
}

std::uint32_t WindowColours::PixelOf(std::uint8_t index) const noexcept {
  const graphics::PaletteEntry& entry = palette_.entries[index];
  return kOpaque | ((entry.red & 0x3Fu) * 4u) << 16 | ((entry.green & 0x3Fu) * 4u) << 8 |
         (entry.blue & 0x3Fu) * 4u;
}

void WindowColours::ReadTables() noexcept {
  for (std::size_t i = 0; i < 256; ++i) {
    red_[i] = palette_.entries[i].red;
    green_[i] = palette_.entries[i].green;
    blue_[i] = palette_.entries[i].blue;
  }
}

bool WindowColours::Step(bool forwardStep) noexcept {
  graphics::PaletteEntry& entry = palette_.entries[target_];
  entry = {red_[source_], green_[source_], blue_[source_]};
  return AdvanceCycle(target_, source_, forwardStep);
}

void WindowColours::CyclePass() noexcept {
  // A pass ends at the step that wraps the tables' entry, as the picture view's pause does.
  for (int i = 0; i < 256; ++i) {
    if (Step(forward_)) break;
  }
  changed_ = true;
}

void WindowColours::Invert(const ColourKeyAction& key) noexcept {
  // The tables reach the palette by one forward pass.
  InvertTables(key, red_, green_, blue_);
  for (int i = 0; i < 255; ++i) Step(true);
}

bool WindowColours::LoadActiveMap() noexcept {
  const std::string_view name = graphics::activeMapName.view();
  if (name.empty() || !tui::FileExists(name)) return false;
  // Into a copy, through no DAC: the emulated screen's colours are not the window's.
  graphics::Palette loaded;
  graphics::DacAccess noDac;
  noDac.writeBlock = &NoDacBlock;
  if (graphics::LoadColourMap(name, loaded, noDac) != error::kNone) return false;
  palette_ = loaded;
  ReadTables();
  return true;
}

WindowColours::KeyOutcome WindowColours::HandleKey(std::uint16_t code) noexcept {
  const ColourKeyAction colour = ColourKeyOf(code);
  switch (colour.key) {
    case ColourKey::None:
      return KeyOutcome::NotColourKey;
    case ColourKey::CyclingOnOff:
      cycling = !cycling;
      return KeyOutcome::Taken;
    case ColourKey::Forward:
      forward_ = true;
      return KeyOutcome::Taken;
    case ColourKey::Backward:
      forward_ = false;
      return KeyOutcome::Taken;
    case ColourKey::ShorterPause:
      if (pauseMs > kShortestPauseMs) --pauseMs;
      return KeyOutcome::Taken;
    case ColourKey::LongerPause:
      if (pauseMs < kLongestPauseMs) ++pauseMs;
      return KeyOutcome::Taken;
    case ColourKey::StartPalette:
      palette_ = saved_;
      ReadTables();
      break;
    case ColourKey::Grey:
      for (graphics::PaletteEntry& entry : palette_.entries) {
        const unsigned grey = (30u * entry.red + 59u * entry.green + 11u * entry.blue + 50u) / 100u;
        entry.red = entry.green = entry.blue = static_cast<std::uint8_t>(grey);
      }
      ReadTables();
      break;
    case ColourKey::Invert:
      Invert(colour);
      break;
    case ColourKey::LoadMap:
      if (!LoadActiveMap()) return KeyOutcome::Refused;
      break;
  }
  changed_ = true;
  return KeyOutcome::Recoloured;
}

void Recolour(const WindowColours& colours, const std::vector<std::uint8_t>& indices,
              std::vector<std::uint32_t>& pixels, std::size_t count) noexcept {
  count = std::min({count, indices.size(), pixels.size()});
  for (std::size_t i = 0; i < count; ++i) pixels[i] = colours.PixelOf(indices[i]);
}

}  // namespace shell
