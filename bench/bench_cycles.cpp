// Exact cycle detection: what the iteration routines gain by stopping on a cycle, measured side
// by side in one run, best of several alternating repetitions.
//  1. MANDEL, default window, 640 x 480 x 8, maxIter 10000, all cores, the whole process
//     (`zelvarin BENCH.PAR /DEMO /VIDEO=SF5` without a display) against this program's all-core
//     two-point x87 loop without detection over the same points: at most 0.2 x its time, and
//     under 30 ms (XaoS with periodicity checking, single-threaded, is shown beside it when it
//     is installed).
//  2. MANDEL 320 x 200, maxIter 65535, all cores: the drawing with detection against the
//     all-core two-point x87 loop without detection over the same points (what the drawing ran
//     before, less its colouring): at least 20 x faster.
//  3. One thread, MANDEL 640 x 480, maxIter 1000: DrawFractal against a plain long double loop
//     computing the same counts: at most 0.5 x its time.
//  4. A window with no interior (MANDEL -0.7454..-0.7452 x 0.1126..0.1128, 640 x 480, maxIter
//     10000), one core: the paired loops with detection against the paired loops without: at
//     most 1.05 x.
//  5. MANDEL-POWER with power 2 against MANDEL, 640 x 480, maxIter 1000, one thread: at most
//     1.3 x.
//  6. Reported beside them: JULIA, LAMBDA, MANDEL-POWER 3 and LAMBDAFN (SIN), all cores, with
//     and without detection; and the start-up of `zelvarin /H` without a display (held to
//     under 5 ms).
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/iterate/ComplexMath.h"
#include "engine/iterate/IterationConstants.h"
#include "engine/iterate/PairedLoops.h"
#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"
#include "graphics/XmsBlock.h"
#include "platform/Machine.h"

namespace {

using benchsupport::BestProcess;
using benchsupport::Clock;
using benchsupport::Points;
using benchsupport::Seconds;
using benchsupport::Verdict;
using benchsupport::Window;
using benchsupport::WindowPoints;
using engine::Extended;

// The CPU time of the calling thread: on one thread a figure that load from other work on the
// machine does not inflate (the machine may be shared).
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Sets up a drawing at the mode row, from the top, Normal style.
void Prepare(std::uint16_t type, std::uint16_t row, std::uint16_t maxIter, const Window* window,
             Extended power = 0, const char* function = nullptr) {
  const graphics::VideoMode& mode = graphics::VideoModeRow(row);
  engine::InitFractalParams();
  engine::SetFractalType(type);
  if (function != nullptr) engine::SetFunction(1, function);
  if (power != 0) engine::SetParams(power, 0, 0, 0);
  if (window != nullptr) {
    engine::SetCorners(window->xMin, window->yMin, window->xMax, window->yMax);
  }
  graphics::vesaScreen.SetModeByIndex(row);
  engine::SetWindow(0, 0, mode.width, mode.height);
  engine::SetVideoMode(static_cast<std::uint8_t>(row), mode.bitsPerPixel);
  engine::SetDrawStyle(0);
  engine::SetMaxIter(maxIter);
  engine::SetCalcPosition(0, 0);
}

struct Drawing {
  std::uint16_t type;
  std::uint16_t row;  // video mode row: 1 = 320 x 200, 2 = 640 x 480 at 8 bits
  std::uint16_t maxIter;
  const Window* window = nullptr;
  Extended power = 0;
  const char* function = nullptr;
};

// On one thread the drawing's CPU time, on several its wall time.
double DrawOnce(const Drawing& d, unsigned threads, bool checks) {
  engine::SetDrawingThreadCount(threads);
  Prepare(d.type, d.row, d.maxIter, d.window, d.power, d.function);
  engine::engineState.cycleChecks = checks;
  const Clock::time_point start = Clock::now();
  const double cpuStart = ThreadSeconds();
  engine::DrawFractal();
  const double seconds = threads == 1 ? ThreadSeconds() - cpuStart : Seconds(start);
  engine::engineState.cycleChecks = true;
  engine::SetDrawingThreadCount(0);
  return seconds;
}

// Two measurements alternated, so that load from other work falls on both alike.
template <typename A, typename B>
void BestOfBoth(int repetitions, A a, B b, double& bestA, double& bestB) {
  bestA = bestB = 1e30;
  for (int i = 0; i < repetitions; ++i) {
    bestA = std::min(bestA, a());
    bestB = std::min(bestB, b());
  }
}

// A row of pixel states carrying the drawing's constants, as a drawing's do.
std::vector<engine::PixelState> RowOfPixels(std::size_t width,
                                            const engine::IterationConstants& constants) {
  std::vector<engine::PixelState> pixels(width);
  for (engine::PixelState& pixel : pixels) pixel.constants = &constants;
  return pixels;
}

// The points row by row through a paired routine on `threads` threads (rows dealt out in
// turn), the threads started and joined inside the time; on one thread, the CPU time of the
// calling thread. The constants are the current ones.
double PairedSeconds(engine::PairedRoutine routine, const Points& points, unsigned threads) {
  const std::size_t rows = points.xs.size() / points.width;
  const engine::IterationConstants constants = engine::CurrentIterationConstants();
  if (threads == 1) {
    std::vector<engine::PixelState> pixels = RowOfPixels(points.width, constants);
    const double start = ThreadSeconds();
    for (std::size_t row = 0; row < rows; ++row) {
      routine(points.width, &points.xs[row * points.width], &points.ys[row * points.width],
              pixels.data());
    }
    return ThreadSeconds() - start;
  }
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      std::vector<engine::PixelState> pixels = RowOfPixels(points.width, constants);
      for (std::size_t row = t; row < rows; row += threads) {
        routine(points.width, &points.xs[row * points.width], &points.ys[row * points.width],
                pixels.data());
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  return Seconds(start);
}

// The plain loop: z := z^2 + c in long double, one point at a time, the fast loop's counts.
double PlainSeconds(const Points& points, unsigned maxIter, std::uint64_t& total) {
  const double start = ThreadSeconds();
  total = 0;
  for (std::size_t i = 0; i < points.xs.size(); ++i) {
    const Extended x = points.xs[i], y = points.ys[i];
    Extended re = 0.0L, im = 0.0L;
    unsigned count = 0;
    for (;;) {
      const Extended nextRe = re * re - im * im + x;
      im = 2.0L * re * im + y;
      re = nextRe;
      ++count;
      if (!(re * re + im * im < 4.0L) || count == maxIter) break;
    }
    total += count;
  }
  return ThreadSeconds() - start;
}

std::string MakeBenchDirectory() {
  char name[] = "/tmp/zelvarin-bench-XXXXXX";
  if (mkdtemp(name) == nullptr) return {};
  const std::string directory = name;
  if (FILE* file = std::fopen((directory + "/BENCH.PAR").c_str(), "wb")) {
    std::fputs("BENCH {\r\n  type=MANDEL maxiter=10000\r\n  }\r\n", file);
    std::fclose(file);
  }
  return directory;
}

void RemoveBenchDirectory(const std::string& directory) {
  if (directory.empty()) return;
  std::remove((directory + "/BENCH.PAR").c_str());
  rmdir(directory.c_str());
}

// XaoS renders the same picture into a PNG file, with periodicity checking on, on one thread;
// negative when XaoS is not installed.
double XaosSeconds(const std::string& directory) {
  if (access("/usr/bin/xaos", X_OK) != 0) return -1.0;
  if (FILE* file = std::fopen((directory + "/BENCH.XAF").c_str(), "wb")) {
    std::fputs(
        "(initstate)\n(formula 'mandel)\n(view -0.5 0 3 3)\n(maxiter 10000)\n"
        "(periodicity #t)\n(usleep 1)\n",
        file);
    std::fclose(file);
  }
  const double seconds = BestProcess({"/usr/bin/xaos", "-render", "BENCH.XAF", "-size", "640x480",
                                      "-basename", directory + "/xaos", "-threads", "1"},
                                     directory, 5);
  std::remove((directory + "/BENCH.XAF").c_str());
  std::remove((directory + "/xaos000000.png").c_str());
  return seconds;
}

}  // namespace

int main() {
  benchsupport::StartScreenEngine();

  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  bool pass = true;
  benchsupport::PrintCoresAndLoops(cores);
  const std::string directory = MakeBenchDirectory();
  const Window mandelWindow{-2.0L, -1.5L, 1.0L, 1.5L};

  // 1. The whole process against the all-core x87 reference loop.
  {
    engine::engineState.maxIter = 10000;
    engine::engineState.bailout = 4.0L;
    const Points points = WindowPoints(mandelWindow, 640, 480);
    double process = 0, reference = 0;
    BestOfBoth(
        5,
        [&] {
          return BestProcess({ZELVARIN_BINARY, "BENCH.PAR", "/DEMO", "/VIDEO=SF5"}, directory, 1);
        },
        [&] { return PairedSeconds(engine::FastMandelbrotPairsReference, points, cores); }, process,
        reference);
    const double ratio = process / reference;
    const bool ok = process > 0 && ratio <= 0.2 && process < 0.030;
    std::printf("MANDEL default window 640 x 480 x 8, maxIter 10000, %u cores\n", cores);
    std::printf(
        "  whole process %.1f ms, x87 two-point loop without detection %.1f ms: %.3f x,"
        " held to at most 0.2 x and under 30 ms: %s\n",
        process * 1e3, reference * 1e3, ratio, Verdict(ok));
    const double xaos = XaosSeconds(directory);
    if (xaos > 0) {
      std::printf(
          "  XaoS 640 x 480, maxIter 10000, periodicity checking, one thread, whole"
          " process: %.1f ms (%.2f x Zelvarin's time)\n",
          xaos * 1e3, xaos / process);
    } else {
      std::printf("  XaoS: not installed (apt-get install xaos shows it beside)\n");
    }
    pass = pass && ok;
  }

  // 2. The highest limit, against what the drawing did before: its paired x87 loops without
  //    detection on all cores, here without the colouring and the plotting, so a lower bound
  //    of the time the drawing took.
  {
    const Drawing d{1, 1, 65535, nullptr};
    engine::engineState.maxIter = 65535;
    engine::engineState.bailout = 4.0L;
    const Points points = WindowPoints(mandelWindow, 320, 200);
    double with = 0, before = 0;
    BestOfBoth(
        3, [&] { return DrawOnce(d, cores, true); },
        [&] { return PairedSeconds(engine::FastMandelbrotPairsReference, points, cores); }, with,
        before);
    double without = 0, unused = 0;
    BestOfBoth(
        1, [&] { return DrawOnce(d, cores, false); }, [] { return 0.0; }, without, unused);
    const double gain = before / with;
    std::printf("MANDEL 320 x 200, maxIter 65535, %u cores\n", cores);
    std::printf(
        "  drawing with detection %.1f ms, the x87 two-point loop without detection %.1f"
        " ms: %.1f x faster, held to at least 20 x: %s\n",
        with * 1e3, before * 1e3, gain, Verdict(gain >= 20.0));
    std::printf(
        "  (the drawing with the routines without detection, one point at a time: %.1f"
        " ms)\n",
        without * 1e3);
    pass = pass && gain >= 20.0;
  }

  // 3. One thread against the plain loop.
  {
    const Drawing d{1, 2, 1000, nullptr};
    const Points points = WindowPoints(mandelWindow, 640, 480);
    std::uint64_t total = 0;
    double drawing = 0, plain = 0;
    BestOfBoth(
        3, [&] { return DrawOnce(d, 1, true); }, [&] { return PlainSeconds(points, 1000, total); },
        drawing, plain);
    const double ratio = drawing / plain;
    std::printf("MANDEL 640 x 480 x 8, maxIter 1000, one thread (%llu iterations)\n",
                static_cast<unsigned long long>(total));
    std::printf(
        "  DrawFractal %.1f ms, plain long double loop %.1f ms: %.3f x, held to at most"
        " 0.5 x: %s\n",
        drawing * 1e3, plain * 1e3, ratio, Verdict(ratio <= 0.5));
    pass = pass && ratio <= 0.5;
  }

  // 4. No interior: what the watch costs where it never finds a cycle.
  {
    const Window edge{-0.7454L, 0.1126L, -0.7452L, 0.1128L};
    engine::engineState.maxIter = 10000;
    engine::engineState.bailout = 4.0L;
    const Points points = WindowPoints(edge, 640, 480);
    double with = 0, without = 0;
    BestOfBoth(
        5, [&] { return PairedSeconds(engine::FastMandelbrotPairs, points, 1); },
        [&] { return PairedSeconds(engine::FastMandelbrotPairsReference, points, 1); }, with,
        without);
    const double ratio = with / without;
    std::printf(
        "MANDEL -0.7454..-0.7452 x 0.1126..0.1128 (no interior), 640 x 480, maxIter"
        " 10000, one core\n");
    std::printf(
        "  paired loops with detection %.1f ms, without %.1f ms: %.3f x, held to at most"
        " 1.05 x: %s\n",
        with * 1e3, without * 1e3, ratio, Verdict(ratio <= 1.05));
    pass = pass && ratio <= 1.05;
  }

  // 5. MANDEL-POWER 2 against MANDEL.
  {
    const Drawing power{3, 2, 1000, nullptr, 2};
    const Drawing mandel{1, 2, 1000, nullptr};
    double powerSeconds = 0, mandelSeconds = 0;
    BestOfBoth(
        3, [&] { return DrawOnce(power, 1, true); }, [&] { return DrawOnce(mandel, 1, true); },
        powerSeconds, mandelSeconds);
    const double ratio = powerSeconds / mandelSeconds;
    std::printf("MANDEL-POWER 2 against MANDEL, 640 x 480 x 8, maxIter 1000, one thread\n");
    std::printf("  MANDEL-POWER %.1f ms, MANDEL %.1f ms: %.2f x, held to at most 1.3 x: %s\n",
                powerSeconds * 1e3, mandelSeconds * 1e3, ratio, Verdict(ratio <= 1.3));
    pass = pass && ratio <= 1.3;
  }

  // 6. Other types, reported.
  std::printf("Other types, 640 x 480 x 8, %u cores, with and without detection\n", cores);
  struct Reported {
    const char* name;
    Drawing drawing;
  };
  const Reported reported[] = {
      {"JULIA, maxIter 10000", {5, 2, 10000, nullptr}},
      {"LAMBDA, maxIter 10000", {21, 2, 10000, nullptr}},
      {"MANDEL-POWER 3, maxIter 10000", {3, 2, 10000, nullptr, 3}},
      {"LAMBDAFN (SIN), maxIter 1000", {18, 2, 1000, nullptr, 0, "SIN"}},
      {"MANDEL-POWER 2, maxIter 10000", {3, 2, 10000, nullptr, 2}},
      {"MANDEL, maxIter 10000", {1, 2, 10000, nullptr}},
  };
  for (const Reported& r : reported) {
    double with = 0, without = 0;
    BestOfBoth(
        2, [&] { return DrawOnce(r.drawing, cores, true); },
        [&] { return DrawOnce(r.drawing, cores, false); }, with, without);
    std::printf("  %-32s with %8.1f ms, without %8.1f ms: %6.1f x\n", r.name, with * 1e3,
                without * 1e3, without / with);
  }

  // Start-up.
  {
    const double startup = BestProcess({ZELVARIN_BINARY, "/H"}, directory, 20);
    const bool ok = startup > 0 && startup < 0.005;
    std::printf("Start-up: zelvarin /H without a display %.2f ms, held to under 5 ms: %s\n",
                startup * 1e3, Verdict(ok));
    pass = pass && ok;
  }

  RemoveBenchDirectory(directory);
  graphics::vesaScreen.Done();
  std::printf("\n%s\n", Verdict(pass));
  return pass ? 0 : 1;
}
