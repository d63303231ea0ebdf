// Zelvarin's entry point: runs the program on the emulated PC.
#include "platform/Machine.h"
#include "shell/Startup.h"

int main(int argc, char** argv) {
  platform::ResetMachine();
  return shell::RunProgram(argc, argv);
}
