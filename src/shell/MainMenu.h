// The main menu bar, the main screen behind it, and the dispatch of menu choices to actions.
#pragma once

#include <cstdint>

#include "platform/ErrorCode.h"
#include "tui/MenuBar.h"

namespace shell {

extern tui::MenuBar mainMenu;

void BuildMainMenu() noexcept;

// Back to the text screen with the menu bar and the Actual Values window; a graphics picture is
// saved to extended memory first.
void ShowMainScreen() noexcept;
// Hides the menu bar and closes the Actual Values window.
void HideMainScreen() noexcept;

// Sets the mode of the selected video mode row and gives the fractal that window, drawing from
// the top. Gives the mode setting's code.
ErrorCode PrepareDrawingMode() noexcept;

// Runs the action of a menu choice, then shows the error box for a pending error.
void Dispatch(std::uint8_t column, std::uint8_t item) noexcept;

// One run of the menu bar; a choice made with Enter closes the open pull-down and is
// dispatched. Escape at the bar does nothing.
void RunMenuOnce() noexcept;

// The menu loop; it is left only through Quit.
[[noreturn]] void RunMenuLoop() noexcept;

}  // namespace shell
