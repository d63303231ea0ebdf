// " Draw PAR File   ": an entry of a parameter file drawn in the selected mode. Kept apart from
// the browser because it reaches the main screen and the picture view.
#include <string>

#include "engine/core/FractalParams.h"
#include "engine/draw/DrawFractal.h"
#include "files/ParFile.h"
#include "platform/DosFiles.h"
#include "platform/TextConsole.h"
#include "shell/menu/FileSelect.h"
#include "shell/menu/MainScreen.h"
#include "shell/menu/ParDialogs.h"
#include "shell/program/ShellState.h"
#include "shell/view/PictureView.h"
#include "shell/view/PictureWindow.h"
#include "tui/TextHelpers.h"

namespace shell {

void DrawParFile() noexcept {
  if (!shellState.parDirectory.empty()) platform::DosChangeDirectory(shellState.parDirectory);
  const std::string name = SelectFile(".PAR");
  shellState.parDirectory = platform::DosCurrentDirectory();
  // Leaving the dialog without a choice gives no name; ".PAR" alone is no file of the list.
  if (name.empty()) return;
  const std::string fileName = name + ".PAR";
  if (!tui::FileExists(fileName)) return;

  const std::uint16_t entry = BrowseParEntries(fileName);
  if (entry == 0) return;
  files::ReadParEntry(fileName, entry);
  if (!files::parFile.entryFault.empty()) {
    // The entry's view is refused: the bell, and the reason after the menu action.
    platform::ConsoleWrite("\a");
    shellState.viewFault = files::parFile.entryFault;
    return;
  }

  if (!EnterDrawingMode()) return;
  shellState.pictureValid = true;
  engine::SetDrawStyle(engine::kFastStyle);
  RunDrawingSequence(true);
  platform::ConsoleWrite("\a");
  SavePictureAndValues(shellState.savePictureName.view());
  ViewPicture();
}

}  // namespace shell
