/*
 * Keeps the picture window's own palette and lets keys change it without a new drawing. Pixels
 * drawn through IndexPalette are read back as indices by IndexOfPixel, and Recolour turns indices
 * into pixels through the current palette. Follow takes over the drawing's palette until HandleKey
 * or CyclePass first changes the colours. Three tables of levels stand beside the palette: cycling
 * and inverting write the palette from them, while Home, grey and a loaded map write the palette
 * first and must then refill them through ReadTables.
 */
#include "shell/view/WindowColours.h"

#include <algorithm>
#include <string_view>

#include "graphics/ColourMap.h"
#include "platform/AsciiCase.h"
#include "platform/Keyboard.h"
#include "shell/view/PictureViewState.h"
#include "tui/TextHelpers.h"

namespace shell {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// A level has only six bits, so an index is split over two channels: 200 becomes red 8 and green
// 3, as 3 x 64 + 8 = 200.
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

// Undoes IndexPalette: pixel 0x200C00 has red 32 and green 12, which are levels 8 and 3, hence
// index 200.
std::uint8_t WindowColours::IndexOfPixel(std::uint32_t rgb) noexcept {
  // The renderer gives a level as level x 4.
  const std::uint32_t red = ((rgb >> 16) & 0xFFu) / 4u;
  const std::uint32_t green = ((rgb >> 8) & 0xFFu) / 4u;
  return static_cast<std::uint8_t>((red & 63u) | ((green & 3u) << 6));
}

void WindowColours::Follow(const graphics::Palette& drawn) noexcept {
  // Once a key has changed the colours, a new drawing must not reset the palette, the start that
  // Home returns to or the place in the cycle.
  if (changed_) return;
  saved_ = drawn;
  palette_ = drawn;
  ReadTables();
  target_ = 1;
  source_ = 0;
}

std::uint32_t WindowColours::PixelOf(std::uint8_t index) const noexcept {
  const graphics::PaletteEntry& entry = palette_.entries[index];
  // The mask keeps a level within six bits, so its product with 4 stays inside its byte: level 63
  // gives 252.
  return kOpaque | ((entry.red & 0x3Fu) * 4u) << 16 | ((entry.green & 0x3Fu) * 4u) << 8 |
         (entry.blue & 0x3Fu) * 4u;
}

// Step overwrites palette entries one after another, so it needs this separate copy to read
// colours that are already replaced in the palette.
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
  // From here on Follow leaves the palette alone; otherwise the next drawing would undo the
  // cycling.
  changed_ = true;
}

void WindowColours::Invert(bool invertRed, bool invertGreen, bool invertBlue) noexcept {
  // Entry 0 stays as it is; the tables reach the palette by one forward pass.
  for (std::size_t i = 1; i < 256; ++i) {
    // Levels run from 0 to 63, so 10 becomes 53, and a second inversion brings 10 back.
    if (invertRed) red_[i] = static_cast<std::uint8_t>(63 - red_[i]);
    if (invertGreen) green_[i] = static_cast<std::uint8_t>(63 - green_[i]);
    if (invertBlue) blue_[i] = static_cast<std::uint8_t>(63 - blue_[i]);
  }
  // Goes forward whatever direction the cycling has, and carries on from the target and source it
  // last reached.
  for (int i = 0; i < 255; ++i) Step(true);
}

bool WindowColours::LoadActiveMap() noexcept {
  const std::string_view name = graphics::activeMapName.view();
  if (name.empty() || !tui::FileExists(name)) return false;
  // Into a copy, through no DAC: the emulated screen's colours are not the window's.
  graphics::Palette loaded;
  graphics::DacAccess noDac;
  noDac.writeBlock = &NoDacBlock;
  // The window's palette is assigned only after this test, so a map that fails to load leaves the
  // colours as they were.
  if (graphics::LoadColourMap(name, loaded, noDac) != error::kNone) return false;
  palette_ = loaded;
  ReadTables();
  return true;
}

// An extended key has its scan code in the high byte, any other key its character in the low byte.
// Cases that return at once leave the palette alone; those that break have changed it and go on to
// set changed_.
WindowColours::KeyOutcome WindowColours::HandleKey(std::uint16_t code) noexcept {
  if (platform::IsExtendedKey(code)) {
    switch (code >> 8) {
      case platform::kScanLeft:
        forward_ = true;
        return KeyOutcome::Taken;
      case platform::kScanRight:
        forward_ = false;
        return KeyOutcome::Taken;
      case platform::kScanUp:
        if (pauseMs > kShortestPauseMs) --pauseMs;
        return KeyOutcome::Taken;
      case platform::kScanDown:
        if (pauseMs < kLongestPauseMs) ++pauseMs;
        return KeyOutcome::Taken;
      case platform::kScanHome:
        palette_ = saved_;
        ReadTables();
        break;
      case platform::kScanDel:
        for (graphics::PaletteEntry& entry : palette_.entries) {
          // The weights add up to 100 and the 50 rounds to the nearest level, so grey stays within
          // 0 to 63: pure red 63 gives 1940 / 100 = 19.
          const unsigned grey =
              (30u * entry.red + 59u * entry.green + 11u * entry.blue + 50u) / 100u;
          entry.red = entry.green = entry.blue = static_cast<std::uint8_t>(grey);
        }
        // Without this the next cycling step would write the old colours back from the tables.
        ReadTables();
        break;
      default:
        return KeyOutcome::NotColourKey;
    }
    changed_ = true;
    return KeyOutcome::Recoloured;
  }
  switch (platform::LowerAscii(static_cast<char>(code & 0xFF))) {
    case ' ':
      cycling = !cycling;
      return KeyOutcome::Taken;
    case 'i':
      Invert(true, true, true);
      break;
    case 'r':
      Invert(true, false, false);
      break;
    case 'g':
      Invert(false, true, false);
      break;
    case 'b':
      Invert(false, false, true);
      break;
    case 'l':
      if (!LoadActiveMap()) return KeyOutcome::Refused;
      break;
    default:
      return KeyOutcome::NotColourKey;
  }
  changed_ = true;
  return KeyOutcome::Recoloured;
}

void Recolour(const WindowColours& colours, const std::vector<std::uint8_t>& indices,
              std::vector<std::uint32_t>& pixels, std::size_t count) noexcept {
  // Limited to the shorter of the two vectors, so neither is overrun; pixels past the count keep
  // their colour.
  count = std::min({count, indices.size(), pixels.size()});
  for (std::size_t i = 0; i < count; ++i) pixels[i] = colours.PixelOf(indices[i]);
}

}  // namespace shell
