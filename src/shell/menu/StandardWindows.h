// The seven standard windows of the interactive program, built at start-up and kept for the run.
#pragma once

#include "tui/TextWindow.h"

namespace shell {

extern tui::TextWindow actualValuesWindow;
extern tui::TextWindow movieEditorWindow;
extern tui::TextWindow inputValuesWindow;
extern tui::TextWindow messageWindow;
extern tui::TextWindow infoWindow;
extern tui::TextWindow originalValuesWindow;
extern tui::TextWindow choiceWindow;

// Constructs the seven windows (closed) with their titles, corners, colours, shadows and frames.
void InitStandardWindows() noexcept;
// Disposes them in the order the program's end uses; an open window first puts back the screen.
void DoneStandardWindows() noexcept;

}  // namespace shell
