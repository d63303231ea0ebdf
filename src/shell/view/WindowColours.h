// The colour keys of the window view. The window's frame of a 4- or 8-bit picture is kept as
// palette indices beside its pixels, so the keys recolour it at once without drawing it again:
// the colours are the window's own palette, which starts as the one the renderer colours the
// picture through and then changes by the picture view's rules (cycling, inverting, grey,
// the active colour map, back to the start).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graphics/Palette.h"

namespace shell {

class WindowColours {
 public:
  static constexpr std::uint16_t kShortestPauseMs = 1;
  static constexpr std::uint16_t kLongestPauseMs = 2000;

  // The palette a drawing colours through, so that the indices of its pixels can be read back:
  // index i is red i mod 64, green i / 64 (levels), blue 0.
  static const graphics::Palette& IndexPalette() noexcept;
  // The index of a pixel drawn through IndexPalette (0xRRGGBB in its low bytes).
  static std::uint8_t IndexOfPixel(std::uint32_t rgb) noexcept;

  // The palette the picture is drawn through now: taken as the start while no key has changed
  // the colours, kept once one has.
  void Follow(const graphics::Palette& drawn) noexcept;
  // The window's palette and whether a key has changed it from the drawing's.
  const graphics::Palette& Colours() const noexcept { return palette_; }
  bool Changed() const noexcept { return changed_; }
  // The opaque 0xAARRGGBB pixel of an index, as the renderer colours it.
  std::uint32_t PixelOf(std::uint8_t index) const noexcept;

  enum class KeyOutcome : std::uint8_t {
    NotColourKey,
    Taken,       // the cycling's state changed
    Recoloured,  // the palette changed
    Refused,     // L without an active colour map that loads
  };
  // A colour key: Space, Left, Right, Up, Down, Home, Del, I, R, G, B, L.
  KeyOutcome HandleKey(std::uint16_t code) noexcept;
  // One pass of the cycling (255 steps in its direction).
  void CyclePass() noexcept;

  bool cycling = false;
  std::uint16_t pauseMs = 50;  // waited after each pass

 private:
  void ReadTables() noexcept;
  bool Step(bool forwardStep) noexcept;
  void Invert(bool invertRed, bool invertGreen, bool invertBlue) noexcept;
  bool LoadActiveMap() noexcept;

  graphics::Palette saved_{};  // the drawing's palette: Home gives it back
  graphics::Palette palette_{};
  std::array<std::uint8_t, 256> red_{};
  std::array<std::uint8_t, 256> green_{};
  std::array<std::uint8_t, 256> blue_{};
  std::uint8_t target_ = 1;
  std::uint8_t source_ = 0;
  bool forward_ = true;
  bool changed_ = false;
};

// Colours `pixels` from `indices` (the first `count` of each) through the window's palette.
void Recolour(const WindowColours& colours, const std::vector<std::uint8_t>& indices,
              std::vector<std::uint32_t>& pixels, std::size_t count) noexcept;

}  // namespace shell
