// Start-up in its fixed order, the road taken after it, and the orderly end of the program.
#pragma once

namespace shell {

// Brings the program up; with parameters it runs the command line and gives 0. The interactive
// road (the menu) is not built yet: without parameters it says so on stderr and gives 1.
int RunProgram(int argc, char** argv);

// Clears the screen in colour 7 on 0, writes the farewell lines and changes back to the start
// directory. QuitProgram does this and ends the program.
void FinishProgram();

// Ends the program with exit code 0 after FinishProgram. Also the close handler of the front
// end, so closing the window ends the program the same way.
[[noreturn]] void QuitProgram();

}  // namespace shell
