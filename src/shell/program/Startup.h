// Start-up in its fixed order and the road taken after it.
#pragma once

namespace shell {

// Brings the program up; with parameters it runs the command line and gives its exit status.
// Without, it shows the main menu and runs it until Quit, which ends the program.
int RunProgram(int argc, char** argv);

}  // namespace shell
