#include "shell/program/Startup.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/iterate/ComplexMath.h"
#include "files/AutoSave.h"
#include "files/PcxFile.h"
#include "graphics/VesaScreen.h"
#include "graphics/XmsBlock.h"
#include "platform/DosFiles.h"
#include "platform/FrontEnd.h"
#include "platform/TextConsole.h"
#include "platform/VideoCard.h"
#include "shell/batch/CommandLine.h"
#include "shell/menu/MainMenu.h"
#include "shell/menu/MainScreen.h"
#include "shell/menu/StandardWindows.h"
#include "shell/program/ProgramEnd.h"
#include "shell/program/ShellState.h"
#include "tui/Input.h"
#include "tui/TextWindow.h"

namespace shell {

int RunProgram(int argc, char** argv) {
  platform::SetCloseHandler(QuitProgram);
  const platform::DisplayMode startMode = platform::CurrentDisplayMode();
  SetStartTextMode(startMode.kind == platform::DisplayKind::Text ? startMode.modeNumber : 3);

  // The drawing's workers start while the program sets itself up, unless it only answers a
  // request for its help or version.
  bool informationOnly = false;
  for (int i = 1; i < argc; ++i) {
    informationOnly = informationOnly || IsHelpRequest(argv[i]) || IsVersionRequest(argv[i]);
  }
  if (!informationOnly) engine::StartDrawingWorkers(engine::DrawingThreadCount());

  // 1. The units, in this order; the text console needs no set-up of its own.
  graphics::XmsInit();
  tui::InitInput();
  tui::InitTextWindows();
  engine::InitComplex();
  engine::InitEngine();

  // 2. Directories.
  ResetShellState();
  shellState.startDirectory = platform::DosCurrentDirectory();
  shellState.mapDirectory = shellState.startDirectory;
  shellState.parDirectory = shellState.startDirectory;

  // 3. Writing the bottom-right cell never scrolls this console; clear the screen.
  platform::ConsoleClear();

  // 4. The calculation timer starts at zero (ResetShellState).
  // 5. The next automatic picture number.
  shellState.autoSaveNumber = files::FindNextAutoSaveNumber();

  // 6. The current fractal, the PCX object and the screen object; then text mode.
  engine::InitFractalParams();
  files::pcxFile.Init();
  graphics::vesaScreen.Init();
  shellState.cardMemoryKB = graphics::VideoMemoryKB();
  graphics::vesaScreen.CloseGraphics();

  // 7. The batch road.
  if (argc > 1) {
    std::vector<std::string> parameters(argv + 1, argv + argc);
    return RunCommandLine(parameters);
  }

  // 8. No picture yet.
  shellState.pictureValid = false;

  // 9. The seven standard windows, closed.
  InitStandardWindows();

  // 10. 320 x 200 at 256 colours, nothing pending, nothing to save.
  shellState.resolutionIndex = 1;
  shellState.depthIndex = 0;
  shellState.selectedMode = 1;
  shellState.pendingError = error::kNone;
  shellState.savePictureName = std::string_view{};

  // 11.-12. The main menu; the program leaves its loop only through QuitProgram.
  BuildMainMenu();
  ShowMainScreen();
  RunMenuLoop();
}

}  // namespace shell
