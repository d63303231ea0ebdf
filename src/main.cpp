// Zelvarin's entry point: picks the front end, plugs it into the emulated PC and runs the
// program.
#include <cstdio>

int main(int, char**) {
  std::fprintf(stderr, "zelvarin: not built yet\n");
  return 1;
}
