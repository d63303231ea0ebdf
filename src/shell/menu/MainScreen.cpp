#include "shell/menu/MainScreen.h"

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "graphics/VesaScreen.h"
#include "shell/menu/StandardWindows.h"
#include "shell/menu/ValueDialogs.h"
#include "shell/program/ShellState.h"

namespace shell {

tui::MenuBar mainMenu;

namespace {

constexpr std::uint8_t kBannerColour = 14;

}  // namespace

const graphics::VideoMode* SelectedVideoMode() noexcept {
  if (!graphics::IsVideoModeRow(shellState.selectedMode)) return nullptr;
  return &graphics::VideoModeRow(shellState.selectedMode);
}

void ShowMainScreen() noexcept {
  // Back from a road that left the main screen up: take it down first, so the text mode set
  // below (which clears the screen) is followed by a full redraw.
  if (mainMenu.isShown || actualValuesWindow.isOpen) HideMainScreen();
  graphics::vesaScreen.CloseGraphics();
  // Writing the bottom-right cell never scrolls this console; nothing to switch.
  mainMenu.DrawBar();
  actualValuesWindow.Open();
  ShowActualValues();
  actualValuesWindow.WriteFooter(BannerText(), kBannerColour);
}

void HideMainScreen() noexcept {
  mainMenu.HideBar();
  actualValuesWindow.Close();
}

ErrorCode PrepareDrawingMode() noexcept {
  const graphics::VideoMode* row = SelectedVideoMode();
  if (row == nullptr) return error::kVesaMode;
  const ErrorCode result = graphics::vesaScreen.SetMode(row->width, row->height, row->bitsPerPixel);
  engine::SetWindow(0, 0, row->width, row->height);
  engine::SetCalcPosition(0, 0);
  engine::SetVideoMode(static_cast<std::uint8_t>(shellState.selectedMode), row->bitsPerPixel);
  return result;
}

bool EnterDrawingMode() noexcept {
  HideMainScreen();
  shellState.pendingError = PrepareDrawingMode();
  if (shellState.pendingError == error::kNone) return true;
  ShowMainScreen();
  return false;
}

}  // namespace shell
