// The program's global state as a new process starts with it, one part at a time, so that a
// fixture names the parts it needs instead of repeating their set-up calls. Each part leaves
// the others alone; a test binary links only the layers of the parts it calls.
#pragma once

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/iterate/ComplexMath.h"
#include "graphics/ColourMap.h"
#include "graphics/VesaScreen.h"
#include "graphics/XmsBlock.h"
#include "platform/FrontEnd.h"
#include "platform/Machine.h"
#include "shell/menu/StandardWindows.h"
#include "shell/program/ShellState.h"
#include "tui/Input.h"
#include "tui/TextWindow.h"

namespace testsupport {

// A new machine of the profile, with no front end attached.
inline void FreshMachine(const platform::MachineProfile& profile = {}) {
  platform::AttachFrontEnd(nullptr);
  platform::ResetMachine(profile);
}

// A new machine, and the text interface's input and windows as start-up sets them.
inline void FreshTextInterface(const platform::MachineProfile& profile = {}) {
  FreshMachine(profile);
  tui::ResetInput();
  tui::InitInput();
  tui::InitTextWindows();
}

// The engine and the current fractal as start-up sets them.
inline void FreshEngine() {
  engine::InitComplex();
  engine::InitEngine();
  engine::InitFractalParams();
}

// The extended memory found again and a newly constructed screen object, still in text mode.
inline void FreshScreen() {
  graphics::XmsInit();
  graphics::vesaScreen = graphics::VesaScreen{};
  graphics::vesaScreen.Init();
}

// The shell's state, the colour maps and the standard windows (closed) as start-up sets them.
inline void FreshShell() {
  graphics::ResetColourMaps();
  shell::ResetShellState();
  shell::InitStandardWindows();
}

}  // namespace testsupport
