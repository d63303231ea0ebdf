/*
 * Lets the user pick the active colour map or edit a map. Both editor paths get the name while the
 * text screen is up, then hide the main screen, turn console graphics output on, set the mode,
 * edit, and undo this in reverse. They share graphics::activeMapName, which keeps the edited map's
 * name afterwards.
 */
#include "shell/menu/ColourMapMenus.h"

#include <string>

#include "graphics/ColourMap.h"
#include "graphics/ColourMapEditor.h"
#include "graphics/VesaScreen.h"
#include "platform/DosFiles.h"
#include "platform/TextConsole.h"
#include "shell/menu/FileSelect.h"
#include "shell/menu/MainScreen.h"
#include "shell/menu/StandardWindows.h"
#include "shell/menu/ValueDialogs.h"
#include "shell/program/ShellState.h"
#include "tui/Input.h"

namespace shell {

namespace {

constexpr std::string_view kMapExtension = ".MAP";

void Bell() noexcept {
  platform::ConsoleWrite("\a");
}

void SetActiveMap(std::string_view baseName) noexcept {
  graphics::activeMapName = std::string(baseName) + std::string(kMapExtension);
}

// The first two arguments are the last column and row, so 319 and 199 give 320 x 200.
ErrorCode SetEditorMode() noexcept {
  return graphics::vesaScreen.SetMode(319, 199, 8);
}

bool AskNewMap() noexcept {
  messageWindow.Open();
  messageWindow.WriteText(5, 4, "New Color Map (Y/N) ?", 15);
  const bool answer = tui::YesNo(false);
  messageWindow.Close();
  return answer;
}

// An existing map: loaded first; a map that cannot be read opens no editor.
void EditExistingMap() noexcept {
  const std::string name = SelectFile(kMapExtension);
  // Returning here, before anything is hidden or switched, leaves the main screen as it was.
  if (name.empty()) return;
  HideMainScreen();
  graphics::vesaScreen.ShowingNoPicture();
  platform::SetConsoleGraphicsOutput(true);
  SetActiveMap(name);
  // A failed mode set or load still runs on to the last two lines, which bring the text screen
  // back.
  if (SetEditorMode() != error::kNone) {
    Bell();
  } else if (graphics::vesaScreen.LoadColourMap(graphics::activeMapName) == error::kNone) {
    graphics::ColourMapEditor(graphics::activeMapName);
  }
  platform::SetConsoleGraphicsOutput(false);
  ShowMainScreen();
}

// A new map: the palette the mode set leaves is saved as the map before the editor opens.
void EditNewMap() noexcept {
  const std::string name = AskName();
  HideMainScreen();
  graphics::vesaScreen.ShowingNoPicture();
  SetActiveMap(name);
  platform::SetConsoleGraphicsOutput(true);
  // Without the mode there is no palette to save, so neither the map nor the editor is touched.
  if (SetEditorMode() == error::kNone) {
    if (graphics::vesaScreen.SaveColourMap(graphics::activeMapName) == error::kNone) {
      graphics::ColourMapEditor(graphics::activeMapName);
    } else {
      Bell();
    }
  }
  platform::SetConsoleGraphicsOutput(false);
  ShowMainScreen();
}

}  // namespace

void ChooseActiveMap() noexcept {
  // SelectFile lists the current directory, so the change must come first.
  platform::DosChangeDirectory(shellState.mapDirectory);
  SetActiveMap(SelectFile(kMapExtension));
  shellState.mapDirectory = platform::DosCurrentDirectory();
}

void ColourMapMenu() noexcept {
  if (AskNewMap()) {
    EditNewMap();
  } else {
    EditExistingMap();
  }
}

}  // namespace shell
