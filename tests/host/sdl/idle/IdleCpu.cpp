// Prints the CPU share of a program that waits for a key in the window front end:
//   sdl_idle_cpu [SECONDS [still]]   (default 10 s; "still": no blinking cell, no cursor)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/sdl/SdlFrontEnd.h"
#include "platform/Machine.h"
#include "platform/TextConsole.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  platform::ResetMachine();
  std::string error;
  auto frontEnd = host::SdlFrontEnd::Create(error);
  if (!frontEnd) {
    std::fprintf(stderr, "sdl_idle_cpu: %s\n", error.c_str());
    return 1;
  }
  // A screen like a menu waiting for a key: text, a blinking cell and the cursor.
  platform::SetTextAttribute(0x1F);
  platform::ConsoleClear();
  platform::GotoXY(2, 2);
  platform::ConsoleWrite("Waiting for a key");
  const bool still = argc > 2 && std::string(argv[2]) == "still";
  if (still) {
    platform::BiosSetCursorShape(0x2000);
  } else {
    platform::SetTextAttribute(0x9E);
    platform::ConsoleWrite(" *");
  }
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  long pumps = 0;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
         seconds) {
    frontEnd->Pump(true, true);
    ++pumps;
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds() - cpuStart;
  std::printf("idle for %.1f s: %.3f s CPU (%.2f%%), %ld pumps\n", wall, cpu, 100.0 * cpu / wall,
              pumps);
  return 0;
}
