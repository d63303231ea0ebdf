// Files dropped on the window: a PNG of this program, a PCX picture (with the value file beside
// it), a value file or a parameter file is opened as the command line draws it, on the screen,
// and shown in the picture view. A parameter file with several entries opens the entry browser.
#pragma once

#include <string_view>

namespace shell {

// Opens the file; a file of no such kind, or one that cannot be read, leaves its error for the
// error box.
void OpenDroppedFile(std::string_view name) noexcept;

// Every file dropped and not yet opened, one after the other (a file dropped on the picture view
// ends that view, and the menu opens it here).
void OpenDroppedFiles() noexcept;

}  // namespace shell
