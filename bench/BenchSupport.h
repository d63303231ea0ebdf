// What the benchmarks share: wall-clock timing, the engine started as the program starts it,
// and a scratch directory for the files a benchmark writes.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/iterate/ComplexMath.h"
#include "engine/iterate/PairedLoops.h"
#include "graphics/VesaScreen.h"
#include "graphics/XmsBlock.h"
#include "platform/Machine.h"

namespace benchsupport {

using Clock = std::chrono::steady_clock;

// Seconds since the start.
inline double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The shortest of the given number of runs, in seconds.
template <typename Run>
double Best(int repetitions, Run run) {
  double best = 1e300;
  for (int i = 0; i < repetitions; ++i) {
    const Clock::time_point start = Clock::now();
    run();
    best = std::min(best, Seconds(start));
  }
  return best;
}

// A window of the plane, its corners as a fractal's values give them.
struct Window {
  engine::Extended xMin, yMin, xMax, yMax;
};

// The window's sample points row by row from the top left, width x height of them.
struct Points {
  std::vector<engine::Extended> xs, ys;
  std::size_t width = 0;
};

inline Points WindowPoints(const Window& w, int width, int height) {
  Points points;
  points.width = static_cast<std::size_t>(width);
  const engine::Extended stepX = (w.xMax - w.xMin) / width, stepY = (w.yMax - w.yMin) / height;
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      points.xs.push_back(w.xMin + col * stepX);
      points.ys.push_back(w.yMax - row * stepY);
    }
  }
  return points;
}

// The word a figure's line ends with.
inline const char* Verdict(bool pass) {
  return pass ? "PASS" : "FAIL";
}

// The first line of the benchmarks that measure the iteration loops: the cores, and whether
// the paired loops run in x87 code on this build.
inline void PrintCoresAndLoops(unsigned cores) {
  std::printf("%u cores; paired loops in x87 code: %s\n\n", cores,
              engine::PairedLoopsInterleaved() ? "yes" : "no (one point at a time)");
}

// The emulated machine, extended memory, the complex routines, the engine, its values and the
// screen, set up from scratch for drawing on the screen.
inline void StartScreenEngine() {
  platform::ResetMachine();
  graphics::XmsInit();
  engine::InitComplex();
  engine::InitEngine();
  engine::InitFractalParams();
  graphics::vesaScreen.Init();
}

// A fresh directory of this process under the system's temporary directory, made the current
// directory; Leave() goes back to its parent and removes it with all it holds.
class ScratchDirectory {
 public:
  ScratchDirectory()
      : path_(std::filesystem::temp_directory_path() /
              ("zelvarin-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() { Leave(); }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  void Leave() {
    if (left_) return;
    left_ = true;
    std::error_code ignored;
    std::filesystem::current_path(path_.parent_path(), ignored);
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::filesystem::path path_;
  bool left_ = false;
};

// A whole process without a display, its output discarded, run in `directory`: its wall time,
// or a negative value when it did not start or failed.
inline double RunProcess(const std::vector<std::string>& args, const std::string& directory) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::string display = "ZELVARIN_DISPLAY=none", path = "PATH=/usr/bin:/bin";
  std::string home = std::string("HOME=") + directory, qt = "QT_QPA_PLATFORM=offscreen";
  char* envp[] = {display.data(), path.data(), home.data(), qt.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int here = open(".", O_RDONLY | O_DIRECTORY);
  double seconds = -1.0;
  if (here >= 0 && chdir(directory.c_str()) == 0) {
    pid_t pid = 0;
    int status = 0;
    const Clock::time_point start = Clock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp) == 0 &&
        waitpid(pid, &status, 0) == pid) {
      seconds = Seconds(start);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) seconds = -1.0;
    }
    if (fchdir(here) != 0) seconds = -1.0;
  }
  if (here >= 0) close(here);
  posix_spawn_file_actions_destroy(&actions);
  return seconds;
}

inline double BestProcess(const std::vector<std::string>& args, const std::string& directory,
                          int repetitions) {
  double best = 1e30;
  for (int i = 0; i < repetitions; ++i) {
    const double seconds = RunProcess(args, directory);
    if (seconds < 0.0) return -1.0;
    best = std::min(best, seconds);
  }
  return best;
}

}  // namespace benchsupport
