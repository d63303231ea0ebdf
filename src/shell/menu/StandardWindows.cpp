/*
 * Defines the text windows that the menu dialogs share as globals; InitStandardWindows has to run
 * before a dialog opens one, and DoneStandardWindows ends their use.
 */
#include "shell/menu/StandardWindows.h"

namespace shell {

tui::TextWindow actualValuesWindow;
tui::TextWindow movieEditorWindow;
tui::TextWindow inputValuesWindow;
tui::TextWindow messageWindow;
tui::TextWindow infoWindow;
tui::TextWindow originalValuesWindow;
tui::TextWindow choiceWindow;

void InitStandardWindows() noexcept {
  // Starts at row 2, leaving row 1 to the menu bar shown with it.
  actualValuesWindow.Init(1, 2, 80, 25, 15, 1, "Actual Values", false, 0);
  movieEditorWindow.Init(1, 2, 80, 25, 15, 1, "Movie Editor", false, 0);
  inputValuesWindow.Init(1, 1, 80, 25, 15, 1, "Input Values", false, 0);
  // Has no title because different prompts share it, such as AskName and the corner error.
  messageWindow.Init(15, 5, 65, 15, 8, 7, "", true, 3);
  infoWindow.Init(2, 5, 78, 20, 1, 4, "Informations", true, 3);
  originalValuesWindow.Init(5, 5, 75, 20, 1, 4, "Original Values of the Fractal", true, 0);
  choiceWindow.Init(1, 1, 80, 25, 15, 1, "It's Your Choice !", false, 0);
}

void DoneStandardWindows() noexcept {
  actualValuesWindow.Done();
  movieEditorWindow.Done();
  inputValuesWindow.Done();
  messageWindow.Done();
  infoWindow.Done();
  originalValuesWindow.Done();
  choiceWindow.Done();
}

}  // namespace shell
