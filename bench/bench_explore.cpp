// The window view's held zoom, played through the whole program without a display: a 1280 x 720
// window into seahorse valley (MANDEL, Max Iteration 1000), the left button held still at the
// centre for 8 seconds, then released; once more with the automatic iterations on. Printed per
// case, each the best of 3 holds: display frames a second during the motion (held to >= 60),
// exact full-size frames a second (held to >= 15), the time from the release to the settled
// exact frame, and beside it the batch drawing of the final view (`zelvarin FINAL.PNG
// /SIZE=1280x720`, best of 3): settle held to at most 1.2 x the batch drawing. The program
// writes the hold's figures to the file named by ZELVARIN_EXPLORE_STATS. Then the same two holds
// at 640 x 480, 1920 x 1080 and 3840 x 2160, once each, a table of how the figures scale with
// the window (not held to the targets: the exact frames of a larger window take longer).
// BENCH_EXPLORE_SIZE=WxH plays the held case at another size and leaves out the table.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "engine/core/FractalParams.h"

namespace {

using benchsupport::Clock;
using benchsupport::Seconds;
using benchsupport::Verdict;

int Run(const std::string& keys, const std::string& parameters) {
  ::setenv("ZELVARIN_DISPLAY", "none", 1);
  if (keys.empty()) {
    ::unsetenv("ZELVARIN_KEYS");
  } else {
    ::setenv("ZELVARIN_KEYS", keys.c_str(), 1);
  }
  const std::string command =
      std::string("'") + ZELVARIN_BINARY + "' " + parameters + " >/dev/null 2>&1 </dev/null";
  return std::system(command.c_str());
}

struct Figures {
  double displayRate = 0.0;
  double exactRate = 0.0;
  double settle = 0.0;
  double batch = 0.0;
  unsigned long long displayFrames = 0;
  double motion = 0.0;
};

// One held zoom at `size` and the batch drawing of its final view; false when the program gave
// no figures.
bool Measure(const std::string& size, bool automatic, Figures& figures) {
  std::filesystem::remove("stats.txt");
  for (const char* name : {"ZELVA001.PNG", "FINAL.PNG"}) std::filesystem::remove(name);
  const std::string width = size.substr(0, size.find('x'));
  const std::string height = size.substr(size.find('x') + 1);
  const std::string centre =
      "mouse:" + std::to_string(std::stoi(width) / 2) + "," + std::to_string(std::stoi(height) / 2);
  const std::string keys = "drop:SEA.FRA resize:" + width + "," + height + " F11 " +
                           (automatic ? "A " : "") + centre +
                           " press:left wait:8000 release P F11 M Q";
  ::setenv("ZELVARIN_EXPLORE_STATS", (std::filesystem::current_path() / "stats.txt").c_str(), 1);
  Run(keys, "");
  ::unsetenv("ZELVARIN_EXPLORE_STATS");
  std::ifstream stats("stats.txt");
  unsigned long long display = 0;
  unsigned long long exact = 0;
  double motion = 0.0;
  double settle = 0.0;
  std::string word;
  stats >> word >> display >> word >> exact >> word >> motion >> word >> settle;
  if (!stats || motion <= 0.0) return false;
  std::error_code error;
  std::filesystem::rename("ZELVA001.PNG", "FINAL.PNG", error);
  if (error) return false;
  // The batch drawing best of 3, as the settle is a single drawing too.
  figures.batch = 1e30;
  for (int i = 0; i < 3; ++i) {
    const Clock::time_point start = Clock::now();
    Run("", "FINAL.PNG /SIZE=" + size);
    figures.batch = std::min(figures.batch, Seconds(start));
  }
  figures.displayRate = static_cast<double>(display) / motion;
  figures.exactRate = static_cast<double>(exact) / motion;
  figures.settle = settle;
  figures.displayFrames = display;
  figures.motion = motion;
  return true;
}

// The held cases: best of 3 holds for each figure (the machine may be shared).
bool Play(const char* title, const std::string& size, bool automatic) {
  Figures figures;
  figures.settle = figures.batch = 1e30;
  int played = 0;
  for (int i = 0; i < 3; ++i) {
    Figures hold;
    if (!Measure(size, automatic, hold)) continue;
    ++played;
    figures.displayRate = std::max(figures.displayRate, hold.displayRate);
    figures.exactRate = std::max(figures.exactRate, hold.exactRate);
    figures.settle = std::min(figures.settle, hold.settle);
    figures.batch = std::min(figures.batch, hold.batch);
    if (hold.displayRate >= figures.displayRate) {
      figures.displayFrames = hold.displayFrames;
      figures.motion = hold.motion;
    }
  }
  if (played == 0) {
    std::printf("%s: the program gave no figures\n", title);
    return false;
  }
  const double displayRate = figures.displayRate;
  const double exactRate = figures.exactRate;
  const double settle = figures.settle;
  const double batch = figures.batch;
  const bool pass = displayRate >= 60.0 && exactRate >= 15.0 && settle <= 1.2 * batch;
  std::printf("%s (%s, best of 3 holds):\n", title, size.c_str());
  std::printf("  display frames a second during motion  %7.2f   (>= 60)   %s   (%llu in %.3f s)\n",
              displayRate, Verdict(displayRate >= 60.0), figures.displayFrames, figures.motion);
  std::printf("  exact frames a second during motion    %7.1f   (>= 15)   %s\n", exactRate,
              Verdict(exactRate >= 15.0));
  std::printf("  settle after the release               %7.3f s\n", settle);
  std::printf("  one batch /SIZE=%s drawing        %7.3f s (process included)\n", size.c_str(),
              batch);
  std::printf("  settle / batch                         %7.2f   (<= 1.2)  %s\n\n", settle / batch,
              Verdict(settle <= 1.2 * batch));
  return pass;
}

}  // namespace

int main() {
  benchsupport::ScratchDirectory scratch;
  benchsupport::StartScreenEngine();
  // Seahorse valley at 16:9, Max Iteration 1000.
  engine::SetCorners(-0.7600L, 0.0900L, -0.7300L, 0.1069L);
  engine::SetMaxIter(1000);
  if (engine::SaveValues("SEA.FRA") != error::kNone) {
    std::printf("cannot write the value file\n");
    return 1;
  }
  const char* sizeVariable = std::getenv("BENCH_EXPLORE_SIZE");
  const std::string size = sizeVariable != nullptr ? sizeVariable : "1280x720";
  std::printf("%u hardware threads\n\n", std::thread::hardware_concurrency());
  const bool fixed = Play("held zoom, Max Iteration 1000", size, false);
  const bool automatic = Play("held zoom, automatic iterations", size, true);
  if (sizeVariable == nullptr) {
    std::printf("scaling with the window (not held to the targets):\n");
    std::printf("  %-10s %-10s %9s %9s %9s %9s %9s\n", "window", "iterations", "display/s",
                "exact/s", "settle s", "batch s", "ratio");
    for (const char* other : {"640x480", "1280x720", "1920x1080", "3840x2160"}) {
      for (const bool automaticIterations : {false, true}) {
        Figures figures;
        if (!Measure(other, automaticIterations, figures)) {
          std::printf("  %-10s %-10s the program gave no figures\n", other,
                      automaticIterations ? "automatic" : "1000");
          continue;
        }
        std::printf("  %-10s %-10s %9.1f %9.1f %9.3f %9.3f %9.2f\n", other,
                    automaticIterations ? "automatic" : "1000", figures.displayRate,
                    figures.exactRate, figures.settle, figures.batch,
                    figures.settle / figures.batch);
      }
    }
  }
  return fixed && automatic ? 0 : 1;
}
