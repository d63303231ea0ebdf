// Zelvarin's entry point: runs the program on the emulated PC.
#include "shell/Startup.h"

int main(int argc, char** argv) {
  return shell::RunProgram(argc, argv);
}
