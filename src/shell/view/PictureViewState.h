// What the picture view keeps while it runs: the palette at entry, the colour tables the
// cycling takes its colours from, the cycling's position, pause and direction, and the zoom box
// once one is chosen. Each key of the view is one operation here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "graphics/Palette.h"
#include "graphics/ZoomBox.h"

namespace shell {

// The cycling's walk, after register `target` took entry `source` of the tables: both step on in
// the direction (forward through registers 1..254, backward through 254..2). True when the step
// ended a pass.
bool AdvanceCycle(std::uint8_t& target, std::uint8_t& source, bool forward) noexcept;

class PictureViewState {
 public:
  static constexpr std::uint16_t kShortestPauseMs = 1;
  static constexpr std::uint16_t kLongestPauseMs = 2000;

  graphics::Palette savedPalette;       // the DAC at entry; Home writes it back
  std::array<std::uint8_t, 256> red{};  // source colours of the cycling, 6-bit levels
  std::array<std::uint8_t, 256> green{};
  std::array<std::uint8_t, 256> blue{};
  std::uint8_t target = 1;     // palette register written next
  std::uint8_t source = 0;     // table entry written next
  std::uint16_t pauseMs = 50;  // waited after each full pass of the cycling
  bool cycling = false;
  bool forward = true;
  bool zoomed = false;      // a zoom box was confirmed: the view ends and zooms
  graphics::ScreenBox box;  // the confirmed zoom box

  // Takes the palette from the DAC and puts every other item to its start value.
  void Start() noexcept;
  // The tables from palette registers 0..255.
  void ReadTables() noexcept;

  // Writes one register from the tables and steps target and source in the direction. Gives
  // true when the step ended a pass (the cycling then pauses).
  bool Step(bool forwardStep) noexcept;
  // Cycles in the current direction, pausing after each pass, until a key is waiting or
  // `interrupt` (when given) asks to stop. At least one register is written.
  void Cycle(const std::function<bool()>& interrupt = {}) noexcept;
  // One forward pass of 255 steps without pause: the tables reach the registers, moved on by
  // one place.
  void ApplyTables() noexcept;
  // c := 63 - c for entries 1..255 of the chosen tables, then applied.
  void Invert(bool invertRed, bool invertGreen, bool invertBlue) noexcept;

  // Acts on a key code (scan code high, character low). False when the key ends the view.
  bool HandleKey(std::uint16_t code) noexcept;

 private:
  void LoadActiveMap() noexcept;
  void ChooseZoomBox() noexcept;
};

}  // namespace shell
