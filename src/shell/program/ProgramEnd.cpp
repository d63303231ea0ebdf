#include "shell/program/ProgramEnd.h"

#include <cstdlib>

#include "engine/core/FractalParams.h"
#include "files/PcxFile.h"
#include "graphics/VesaScreen.h"
#include "platform/DosFiles.h"
#include "platform/TextConsole.h"
#include "shell/menu/StandardWindows.h"
#include "shell/program/ShellState.h"

namespace shell {

namespace {

// The text mode the display was in when the program started; the end of the program returns
// to it.
std::uint16_t startTextMode = 3;

}  // namespace

void SetStartTextMode(std::uint16_t mode) noexcept {
  startTextMode = mode;
}

void FinishProgram() {
  // Windows first: an open one puts back what it covered.
  DoneStandardWindows();
  graphics::vesaScreen.Done();
  files::pcxFile.Done();
  engine::DoneFractalParams();
  graphics::SetBiosMode(startTextMode);
  platform::SetTextColour(7);
  platform::SetTextBackground(0);
  platform::ConsoleClear();
  platform::ConsoleWriteLine("");
  platform::ConsoleWriteLine("");
  platform::ConsoleWriteLine(BannerText());
  platform::ConsoleWriteLine(" Thank You for using this program !");
  if (!shellState.startDirectory.empty()) {
    platform::DosChangeDirectory(shellState.startDirectory);
  }
}

void QuitProgram() {
  FinishProgram();
  std::exit(0);
}

}  // namespace shell
