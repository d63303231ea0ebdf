// The main screen: the menu bar over the Actual Values window, taken down while a picture or a
// dialog of its own takes the screen, and the video mode the menu's choices select.
#pragma once

#include "graphics/VideoModeTable.h"
#include "platform/ErrorCode.h"
#include "tui/MenuBar.h"

namespace shell {

extern tui::MenuBar mainMenu;

// Back to the text screen with the menu bar and the Actual Values window; a graphics picture is
// saved to extended memory first.
void ShowMainScreen() noexcept;
// Hides the menu bar and closes the Actual Values window.
void HideMainScreen() noexcept;

// The video mode row of the menu's choice, or null while the indices name none (they always do
// from the menu).
const graphics::VideoMode* SelectedVideoMode() noexcept;

// Sets the mode of the selected video mode row and gives the fractal that window, drawing from
// the top. Gives the mode setting's code.
ErrorCode PrepareDrawingMode() noexcept;

// Takes the main screen down and prepares the drawing mode. On failure the code goes to
// pendingError, the main screen comes back and false is given; the values stay as they are.
bool EnterDrawingMode() noexcept;

}  // namespace shell
