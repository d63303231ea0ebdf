// The picture window saved as a PNG with its values (the picture view's "P").
#include <string>

#include "files/AutoSave.h"
#include "files/PngPicture.h"
#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"
#include "platform/TextConsole.h"
#include "shell/program/ShellState.h"
#include "shell/view/PictureWindow.h"
#include "tui/TextHelpers.h"

namespace shell {

void SavePngUnderAutoName() noexcept {
  std::uint16_t number = 0;
  if (!FindFreeAutoSaveNumber(number)) return;
  const std::string name = files::AutoSaveName(number);
  // The whole screen of the mode shown, as "S" saves it.
  const std::uint16_t shown = graphics::vesaScreen.modeIndex;
  ErrorCode code = error::kVesaMode;
  if (graphics::IsVideoModeRow(shown)) {
    const graphics::VideoMode& row = graphics::VideoModeRow(shown);
    code = files::SaveScreenPng(0, 0, static_cast<std::uint16_t>(row.width - 1),
                                static_cast<std::uint16_t>(row.height - 1), name + ".PNG", name);
  }
  if (code != error::kNone) shellState.pendingError = code;
  NoteSave(name + ".PNG", code);
  platform::ConsoleWrite("\a");
  shellState.autoSaveNumber = static_cast<std::uint16_t>(number + 1);
}

}  // namespace shell
