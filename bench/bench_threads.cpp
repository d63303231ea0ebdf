// Drawing on every core, and the paired x87 loops on one.
//  1. MANDEL, default window, 1280 x 1024 x 8, maxIter 1000, Normal: DrawFractal on one thread
//     (ZELVARIN_THREADS=1, the single-threaded path) against all cores; held to a speed-up of
//     at least 0.8 x cores. Both run the routines without cycle detection (one point at a
//     time on every thread), so that the figure is the spread of the same work over the cores:
//     with detection the whole drawing takes a few hundredths of a second and the figure would
//     measure the start of the threads (bench_cycles measures those drawings).
//  2. Per core: the fast Mandelbrot and Julia loops paired as the drawing runs them (two points
//     of a row interleaved) against the same loops one point at a time, both without cycle
//     detection (FastMandelbrotPairsReference against FastMandelbrotReference, and the Julia
//     pair), so that the figure is what the pairing alone gains; held to at least 1.5 times the
//     one-point loop's iterations per second. Both sides do the same work: row by row into one
//     reused row of PixelState (as a drawing hands a run of points over), each stores every
//     point's count (iterCount, pixelIter) and lastZ, and the sum of the row's counts is taken.
//     Before timing, a checking pass runs both over every row and compares their outputs point
//     by point (counts and the ten bytes of lastZ); any difference fails the bench. Beside them
//     the x87 bounds measured here: the latency of a dependent multiplication and the rate of
//     independent ones.
//  3. Whole drawings of the Fast and Sphere styles, JULIA, NEWTONBASIN and LAMBDAFN (SIN): the
//     all-core speed-up of each (reported; the first figure is the one held to a bound).
// Figures are measured side by side, best of several runs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/iterate/ComplexMath.h"
#include "engine/iterate/IterationConstants.h"
#include "engine/iterate/IterationFormulas.h"
#include "engine/iterate/PairedLoops.h"
#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"
#include "graphics/XmsBlock.h"
#include "platform/Machine.h"

namespace {

using benchsupport::Best;
using benchsupport::Clock;
using benchsupport::Seconds;
using benchsupport::Verdict;
using engine::Extended;

// Sets up a drawing of the type at the mode row in the style, from the top.
void Prepare(std::uint16_t type, std::uint16_t row, std::uint8_t style, std::uint16_t maxIter,
             const char* function = nullptr) {
  const graphics::VideoMode& mode = graphics::VideoModeRow(row);
  engine::InitFractalParams();
  engine::SetFractalType(type);
  if (function != nullptr) engine::SetFunction(1, function);
  graphics::vesaScreen.SetModeByIndex(row);
  engine::SetWindow(0, 0, mode.width, mode.height);
  engine::SetVideoMode(static_cast<std::uint8_t>(row), mode.bitsPerPixel);
  engine::SetDrawStyle(style);
  engine::SetMaxIter(maxIter);
  engine::SetCalcPosition(0, 0);
}

struct Speedup {
  double oneThread = 0, allCores = 0;
  double Ratio() const { return oneThread / allCores; }
};

Speedup MeasureDrawing(std::uint16_t type, std::uint16_t row, std::uint8_t style,
                       std::uint16_t maxIter, unsigned cores, int repetitions,
                       const char* function = nullptr, bool cycleChecks = true) {
  Speedup result;
  result.oneThread = 1e300;
  result.allCores = 1e300;
  // Alternating, so that load from other work on the machine falls on both alike.
  for (int i = 0; i < repetitions; ++i) {
    for (const unsigned threads : {1u, cores}) {
      engine::SetDrawingThreadCount(threads);
      Prepare(type, row, style, maxIter, function);
      engine::engineState.cycleChecks = cycleChecks;
      const Clock::time_point start = Clock::now();
      engine::DrawFractal();
      const double seconds = Seconds(start);
      engine::engineState.cycleChecks = true;
      double& best = threads == 1 ? result.oneThread : result.allCores;
      best = std::min(best, seconds);
    }
  }
  engine::SetDrawingThreadCount(0);
  return result;
}

// The points of a window at 640 x 480, row by row.
struct Points {
  std::vector<Extended> xs, ys;
};

Points WindowPoints(Extended xMin, Extended yMin, Extended xMax, Extended yMax) {
  constexpr int kWidth = 640, kHeight = 480;
  Points points;
  const Extended stepX = (xMax - xMin) / kWidth, stepY = (yMax - yMin) / kHeight;
  for (int row = 0; row < kHeight; ++row) {
    for (int col = 0; col < kWidth; ++col) {
      points.xs.push_back(xMin + col * stepX);
      points.ys.push_back(yMax - row * stepY);
    }
  }
  return points;
}

constexpr std::size_t kRow = 640;

// A routine computing one row of points into a row of pixels.
using RowRoutine = std::function<void(const Extended*, const Extended*, engine::PixelState*)>;

// A one-point routine over a row, as the drawing runs a routine without a paired form.
RowRoutine OnePointRow(engine::IterationRoutine routine) {
  return [routine](const Extended* xs, const Extended* ys, engine::PixelState* pixels) {
    for (std::size_t i = 0; i < kRow; ++i) pixels[i].pixelIter = routine(xs[i], ys[i], pixels[i]);
  };
}

// All rows through the one reused row buffer; the sum of the counts.
std::uint64_t Pass(const RowRoutine& row, const Points& points,
                   std::vector<engine::PixelState>& pixels) {
  std::uint64_t total = 0;
  for (std::size_t start = 0; start < points.xs.size(); start += kRow) {
    row(&points.xs[start], &points.ys[start], pixels.data());
    for (const engine::PixelState& pixel : pixels) total += pixel.pixelIter;
  }
  return total;
}

bool SameBits(Extended a, Extended b) {
  return std::memcmp(&a, &b, 10) == 0;
}

// Both routines over every row, their outputs compared point by point.
// A row of pixel states carrying the drawing's constants, as a drawing's do.
std::vector<engine::PixelState> RowOfPixels(const engine::IterationConstants& constants) {
  std::vector<engine::PixelState> pixels(kRow);
  for (engine::PixelState& pixel : pixels) pixel.constants = &constants;
  return pixels;
}

bool SameOutputs(const RowRoutine& plain, const RowRoutine& paired, const Points& points,
                 const engine::IterationConstants& constants) {
  std::vector<engine::PixelState> a = RowOfPixels(constants), b = RowOfPixels(constants);
  for (std::size_t start = 0; start < points.xs.size(); start += kRow) {
    plain(&points.xs[start], &points.ys[start], a.data());
    paired(&points.xs[start], &points.ys[start], b.data());
    for (std::size_t i = 0; i < kRow; ++i) {
      if (a[i].iterCount != b[i].iterCount || a[i].pixelIter != b[i].pixelIter ||
          !SameBits(a[i].lastZ.re, b[i].lastZ.re) || !SameBits(a[i].lastZ.im, b[i].lastZ.im)) {
        return false;
      }
    }
  }
  return true;
}

struct LoopFigures {
  double plainRate = 0, pairedRate = 0;
  double perPoint = 0;  // iterations per point
  bool sameOutputs = false;
};

// The paired routine against the one-point routine, on the current constants.
LoopFigures MeasureLoop(engine::PairedRoutine routine, engine::IterationRoutine onePoint,
                        const Points& points) {
  const engine::IterationConstants constants = engine::CurrentIterationConstants();
  const RowRoutine plain = OnePointRow(onePoint);
  const RowRoutine paired = [routine](const Extended* xs, const Extended* ys,
                                      engine::PixelState* pixels) {
    routine(kRow, xs, ys, pixels);
  };
  LoopFigures figures;
  figures.sameOutputs = SameOutputs(plain, paired, points, constants);
  std::vector<engine::PixelState> pixels = RowOfPixels(constants);
  std::uint64_t plainCount = 0, pairedCount = 0;
  double plainSeconds = 1e300, pairedSeconds = 1e300;
  for (int i = 0; i < 5; ++i) {
    Clock::time_point start = Clock::now();
    plainCount = Pass(plain, points, pixels);
    plainSeconds = std::min(plainSeconds, Seconds(start));
    start = Clock::now();
    pairedCount = Pass(paired, points, pixels);
    pairedSeconds = std::min(pairedSeconds, Seconds(start));
  }
  figures.plainRate = static_cast<double>(plainCount) / plainSeconds;
  figures.pairedRate = static_cast<double>(pairedCount) / pairedSeconds;
  figures.sameOutputs = figures.sameOutputs && plainCount == pairedCount;
  figures.perPoint = static_cast<double>(plainCount) / static_cast<double>(points.xs.size());
  return figures;
}

// The x87 unit: seconds per dependent multiplication (latency), and per multiplication when
// six independent chains run side by side (issue rate).
double X87DependentSeconds() {
#if defined(__x86_64__) && defined(__GNUC__)
  constexpr long kOps = 20000000;
  return Best(3,
              [] {
                long n = kOps / 10;
                asm volatile(
                    "fld1\n\t"
                    "1:\n\t"
                    "fmul %%st(0), %%st\n\tfmul %%st(0), %%st\n\tfmul %%st(0), %%st\n\t"
                    "fmul %%st(0), %%st\n\tfmul %%st(0), %%st\n\tfmul %%st(0), %%st\n\t"
                    "fmul %%st(0), %%st\n\tfmul %%st(0), %%st\n\tfmul %%st(0), %%st\n\t"
                    "fmul %%st(0), %%st\n\t"
                    "decq %0\n\tjnz 1b\n\t"
                    "fstp %%st(0)\n\t"
                    : "+r"(n)
                    :
                    : "cc", "st");
              }) /
         kOps;
#else
  return 0.0;
#endif
}

double X87IndependentSeconds() {
#if defined(__x86_64__) && defined(__GNUC__)
  constexpr long kOps = 60000000;
  return Best(3,
              [] {
                long n = kOps / 6;
                asm volatile(
                    "fld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\t"
                    "1:\n\t"
                    "fmul %%st(0), %%st\n\tfxch %%st(1)\n\tfmul %%st(0), %%st\n\tfxch %%st(2)\n\t"
                    "fmul %%st(0), %%st\n\tfxch %%st(3)\n\tfmul %%st(0), %%st\n\tfxch %%st(4)\n\t"
                    "fmul %%st(0), %%st\n\tfxch %%st(5)\n\tfmul %%st(0), %%st\n\t"
                    "decq %0\n\tjnz 1b\n\t"
                    "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\t"
                    "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\t"
                    : "+r"(n)
                    :
                    : "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)");
              }) /
         kOps;
#else
  return 0.0;
#endif
}

}  // namespace

int main() {
  benchsupport::StartScreenEngine();

  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  bool pass = true;
  benchsupport::PrintCoresAndLoops(cores);

  // 1. All cores against one.
  const Speedup mandel = MeasureDrawing(1, 5, 0, 1000, cores, 5, nullptr, false);
  const double target = 0.8 * cores;
  std::printf(
      "MANDEL default window 1280 x 1024 x 8, maxIter 1000, Normal, without cycle detection\n");
  std::printf(
      "  1 thread %.3f s, %u threads %.3f s: speed-up %.1f, target %.1f (0.8 x cores): %s\n\n",
      mandel.oneThread, cores, mandel.allCores, mandel.Ratio(), target,
      Verdict(mandel.Ratio() >= target));
  pass = pass && mandel.Ratio() >= target;

  // 2. Per core.
  const double dependent = X87DependentSeconds();
  const double independent = X87IndependentSeconds();
  engine::engineState.maxIter = 1000;
  engine::engineState.bailout = 4.0L;
  const Points mandelPoints = WindowPoints(-2.0L, -1.5L, 1.0L, 1.5L);
  const LoopFigures mandelLoop = MeasureLoop(engine::FastMandelbrotPairsReference,
                                             engine::FastMandelbrotReference, mandelPoints);
  engine::SetFractalType(5);
  engine::engineState.workParams = engine::fractalParams.params;
  const Points juliaPoints = WindowPoints(engine::fractalParams.xMin, engine::fractalParams.yMin,
                                          engine::fractalParams.xMax, engine::fractalParams.yMax);
  const LoopFigures juliaLoop =
      MeasureLoop(engine::FastJuliaPairsReference, engine::FastJuliaReference, juliaPoints);
  std::printf(
      "Per core, 640 x 480 points, maxIter 1000, without cycle detection, best of 5 (millions of "
      "iterations/s)\n");
  if (dependent > 0.0 && independent > 0.0) {
    // An iteration is 9 x87 operations (3 multiplications, 5 additions or subtractions, one
    // compare); its longest dependent chain is 3 of them (square, subtract, add).
    std::printf("  x87 measured: dependent fmul %.2f ns (latency), independent fmul %.2f ns each\n",
                dependent * 1e9, independent * 1e9);
    std::printf(
        "  bounds: one point at a time %.0f (3 dependent ops per iteration), "
        "any interleaving %.0f (9 ops per iteration at the issue rate)\n",
        1.0 / (3.0 * dependent) / 1e6, 1.0 / (9.0 * independent) / 1e6);
  }
  for (const auto& [name, loop] :
       {std::pair{"Mandelbrot", mandelLoop}, std::pair{"Julia", juliaLoop}}) {
    const double ratio = loop.pairedRate / loop.plainRate;
    const bool ok = loop.sameOutputs && ratio >= 1.5;
    std::printf(
        "  %-10s (%.0f iterations a point) one point %6.1f, paired %6.1f: %.2f x, "
        "counts and lastZ %s, target 1.5 x: %s\n",
        name, loop.perPoint, loop.plainRate / 1e6, loop.pairedRate / 1e6, ratio,
        loop.sameOutputs ? "identical" : "DIFFER", Verdict(ok));
    pass = pass && ok;
  }
  std::printf("\n");

  // 3. Whole drawings.
  std::printf("Whole drawings, 640 x 480 x 8, all-core speed-up (best of 2)\n");
  struct Whole {
    const char* name;
    std::uint16_t type;
    std::uint8_t style;
    std::uint16_t maxIter;
    const char* function;
  };
  const Whole wholes[] = {
      {"MANDEL Fast, maxIter 1000", 1, 1, 1000, nullptr},
      {"MANDEL Sphere, maxIter 1000", 1, 2, 1000, nullptr},
      {"JULIA Normal, maxIter 1000", 5, 0, 1000, nullptr},
      {"NEWTONBASIN Normal, maxIter 256", 16, 0, 256, nullptr},
      {"LAMBDAFN (SIN) Normal, maxIter 256", 18, 0, 256, "SIN"},
  };
  for (const Whole& whole : wholes) {
    const Speedup s =
        MeasureDrawing(whole.type, 2, whole.style, whole.maxIter, cores, 2, whole.function);
    std::printf("  %-36s 1 thread %7.3f s, %u threads %7.3f s: speed-up %5.1f\n", whole.name,
                s.oneThread, cores, s.allCores, s.Ratio());
  }

  graphics::vesaScreen.Done();
  std::printf("\n%s\n", Verdict(pass));
  return pass ? 0 : 1;
}
