// The orderly end of the program, from the menu's Quit or the window's close button.
#pragma once

#include <cstdint>

namespace shell {

// Notes the text mode the display was in at the start; FinishProgram returns to it (mode 3
// until noted).
void SetStartTextMode(std::uint16_t mode) noexcept;

// Disposes the standard windows, the screen object, the PCX object and the current fractal,
// returns to the text mode of the start, clears the screen in colour 7 on 0, writes the
// farewell lines and changes back to the start directory. QuitProgram does this and ends the
// program.
void FinishProgram();

// Ends the program with exit code 0 after FinishProgram. Also the close handler of the front
// end, so closing the window ends the program the same way.
[[noreturn]] void QuitProgram();

}  // namespace shell
