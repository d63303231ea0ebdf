/*
 * Recolours the picture on the screen through its palette registers and turns the view's keys into
 * such changes, into saves or into the end of the view. The tables are filled from the registers;
 * Step copies one entry back to one register, and AdvanceCycle moves both positions on. The two
 * positions wrap at different lengths, so the colours shift with every pass. Cycle and ApplyTables
 * share these positions, and Start must run first to set them and to keep the palette that Home
 * restores.
 */
#include "shell/view/PictureViewState.h"

#include <string_view>

#include "engine/core/FractalParams.h"
#include "graphics/ColourMap.h"
#include "graphics/PlatformDac.h"
#include "graphics/VesaScreen.h"
#include "platform/AsciiCase.h"
#include "platform/Keyboard.h"
#include "platform/TextConsole.h"
#include "platform/Time.h"
#include "shell/program/ShellState.h"
#include "shell/view/PictureWindow.h"
#include "tui/Input.h"
#include "tui/TextHelpers.h"

namespace shell {

namespace {

void Bell() noexcept {
  platform::ConsoleWrite("\a");
}

}  // namespace

void PictureViewState::Start() noexcept {
  graphics::vesaScreen.ReadDacBlock(savedPalette);
  ReadTables();
  target = 1;
  source = 0;
  pauseMs = 50;
  cycling = false;
  forward = true;
  zoomed = false;
  box = {};
}

void PictureViewState::ReadTables() noexcept {
  for (int i = 0; i < 256; ++i) {
    const auto index = static_cast<std::size_t>(i);
    graphics::vesaScreen.GetDacColour(static_cast<std::uint8_t>(i), red[index], green[index],
                                      blue[index]);
  }
}

bool AdvanceCycle(std::uint8_t& target, std::uint8_t& source, bool forward) noexcept {
  if (forward) {
    // Forward, 254 registers take 255 entries, so a pass ends one register further on: entry 0
    // goes to register 1 in the first pass and to register 2 in the second.
    ++target;
    if (target == 255) target = 1;
    ++source;
    if (source == 255) {
      source = 0;
      return true;
    }
    return false;
  }
  // Backward the registers run from 254 down to 2. Started from register 1 (where the view
  // begins) the step wraps at once, so registers 0 and 255 are never taken by the cycling.
  --target;
  if (target <= 1) target = 254;
  // Backward, entries 255..1 meet 253 registers, so a pass moves the colours two registers down:
  // entry 255 goes to 254, then to 252. From 0 the byte wraps to 255 without ending a pass.
  --source;
  if (source == 0) {
    source = 255;
    return true;
  }
  return false;
}

bool PictureViewState::Step(bool forwardStep) noexcept {
  graphics::vesaScreen.SetDacColour(target, red[source], green[source], blue[source]);
  return AdvanceCycle(target, source, forwardStep);
}

void PictureViewState::Cycle(const std::function<bool()>& interrupt) noexcept {
  do {
    // The pause comes before the test for input, so a key can wait up to pauseMs. A waiting key
    // stops the loop without a call to interrupt.
    if (Step(forward)) platform::DelayMs(pauseMs);
  } while (!tui::KeyWaiting() && !(interrupt && interrupt()));
}

void PictureViewState::ApplyTables() noexcept {
  // 255 steps reach each of the registers 1..254 and one of them twice: from register 1 and entry
  // 0, register 1 ends with entry 254.
  for (int i = 0; i < 255; ++i) Step(true);
}

void PictureViewState::Invert(bool invertRed, bool invertGreen, bool invertBlue) noexcept {
  // Entry 0 stays as it is.
  for (std::size_t i = 1; i < 256; ++i) {
    // Levels run 0..63: 20 becomes 43, and a second inversion gives 20 again.
    if (invertRed) red[i] = static_cast<std::uint8_t>(63 - red[i]);
    if (invertGreen) green[i] = static_cast<std::uint8_t>(63 - green[i]);
    if (invertBlue) blue[i] = static_cast<std::uint8_t>(63 - blue[i]);
  }
  ApplyTables();
}

void PictureViewState::LoadActiveMap() noexcept {
  const std::string_view name = graphics::activeMapName.view();
  if (name.empty() || !tui::FileExists(name)) {
    Bell();
    return;
  }
  // Loaded into a copy: a failed load leaves the DAC alone, and the screen's palette must keep
  // describing it.
  graphics::Palette loaded;
  if (graphics::LoadColourMap(name, loaded, graphics::PlatformDac()) != error::kNone) {
    Bell();
    return;
  }
  graphics::vesaScreen.palette = loaded;
  ReadTables();
}

void PictureViewState::ChooseZoomBox() noexcept {
  if (!shellState.pictureValid || engine::fractalParams.drawStyle == engine::kSphereStyle) return;
  if (SelectPictureZoomBox(box)) {
    // Setting zoomed ends ViewPicture's loop, which then zooms the values to the box; from here
    // the picture no longer matches them.
    zoomed = true;
    shellState.pictureValid = false;
  }
}

bool PictureViewState::HandleKey(std::uint16_t code) noexcept {
  if (platform::IsExtendedKey(code)) {
    switch (code >> 8) {
      case platform::kScanLeft:
        forward = true;
        break;
      case platform::kScanRight:
        forward = false;
        break;
      case platform::kScanUp:
        if (pauseMs > kShortestPauseMs) --pauseMs;
        break;
      case platform::kScanDown:
        if (pauseMs < kLongestPauseMs) ++pauseMs;
        break;
      case platform::kScanHome:
        graphics::vesaScreen.WriteDacBlock(savedPalette);
        // Without this the next step of the cycling would bring the old table colours back.
        ReadTables();
        break;
      case platform::kScanDel:
        graphics::vesaScreen.GreySum(0, 256);
        ReadTables();
        break;
      default:
        break;
    }
    return true;
  }
  const auto character = static_cast<std::uint8_t>(code & 0xFF);
  if (character == platform::kCharEscape) return false;
  switch (platform::LowerAscii(static_cast<char>(character))) {
    case ' ':
      cycling = !cycling;
      break;
    case '+':
      forward = true;
      break;
    case '-':
      forward = false;
      break;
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
      LoadActiveMap();
      break;
    case 's':
    case 'p':
      // A picture that no longer belongs to the current values (a zoom box has moved them on)
      // would be saved beside values that do not draw it.
      if (!shellState.pictureValid) {
        Bell();
      } else if (platform::LowerAscii(static_cast<char>(character)) == 's') {
        SaveUnderAutoName();
      } else {
        SavePngUnderAutoName();
      }
      break;
    case 'z':
      ChooseZoomBox();
      break;
    case 'm':
      return false;
    default:
      break;
  }
  return true;
}

}  // namespace shell
