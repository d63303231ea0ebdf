// The whole drawing against the bare iteration it is built on.
//  1. MANDEL over its default window, 640 x 480 x 8, maxIter 1000, Normal style, default
//     formulas: DrawFractal (routine selection, colouring through the formulas, pixels written
//     with bank switching) may take at most 1.15 times a bare extended-precision loop that
//     computes the same counts for the same pixels.
//  2. 1280 x 1024 x 24 with the outside formulas ITER, ITER*2, 255 and maxIter 256: the share
//     of the drawing's time spent outside the iteration itself may be at most 40 %.
//  3. The drawing of 1 with the distance estimate as its formula (DIST: the derivative tracked
//     beside the orbit, one point at a time) against the same drawing with ITER: at most 3 x.
// All are measured side by side, best of several runs, on one thread: the figures are the cost
// of the per-pixel path itself (bench_threads measures the spread over all cores).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "BenchSupport.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/iterate/ComplexMath.h"
#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"
#include "graphics/XmsBlock.h"
#include "platform/Machine.h"

namespace {

using benchsupport::Clock;
using benchsupport::Seconds;
using engine::Extended;

constexpr int kRepetitions = 3;

// The Normal style's pixel walk with the fast Mandelbrot loop written out: the same points,
// the same counts. Gives the total of the counts.
std::uint64_t BareDrawing(int width, int height, unsigned maxIter) {
  const engine::FractalParams& params = engine::fractalParams;
  const Extended stepX = (params.xMax - params.xMin) / width;
  const Extended stepY = (params.yMax - params.yMin) / height;
  std::uint64_t total = 0;
  Extended y = params.yMax;
  for (int row = 0; row < height; ++row) {
    Extended x = params.xMin;
    for (int col = 0; col < width; ++col) {
      Extended re = 0.0L, im = 0.0L;
      unsigned count = 0;
      do {
        const Extended nextRe = re * re - im * im + x;
        im = 2.0L * re * im + y;
        re = nextRe;
        ++count;
      } while (!(re * re + im * im >= 4.0L) && count < maxIter);
      total += count;
      x += stepX;
    }
    y -= stepY;
  }
  return total;
}

struct Figures {
  double drawSeconds = 1e30;
  double bareSeconds = 1e30;
  std::uint64_t iterations = 0;
};

Figures Measure(std::uint16_t row, std::uint16_t maxIter) {
  const graphics::VideoMode& mode = graphics::VideoModeRow(row);
  Figures figures;
  for (int i = 0; i < kRepetitions; ++i) {
    graphics::vesaScreen.SetModeByIndex(row);
    engine::SetWindow(0, 0, mode.width, mode.height);
    engine::SetVideoMode(static_cast<std::uint8_t>(row), mode.bitsPerPixel);
    engine::SetCalcPosition(0, 0);
    engine::SetMaxIter(maxIter);
    Clock::time_point start = Clock::now();
    engine::DrawFractal();
    figures.drawSeconds = std::min(figures.drawSeconds, Seconds(start));

    start = Clock::now();
    figures.iterations = BareDrawing(mode.width, mode.height, maxIter);
    figures.bareSeconds = std::min(figures.bareSeconds, Seconds(start));
  }
  return figures;
}

}  // namespace

int main() {
  benchsupport::StartScreenEngine();
  engine::SetDrawingThreadCount(1);

  bool pass = true;

  const Figures normal = Measure(2, 1000);
  const double ratio = normal.drawSeconds / normal.bareSeconds;
  std::printf("MANDEL 640 x 480 x 8, maxIter 1000, Normal: %llu iterations\n",
              static_cast<unsigned long long>(normal.iterations));
  std::printf("  DrawFractal %.3f s, bare loop %.3f s (%.1f million iterations/s)\n",
              normal.drawSeconds, normal.bareSeconds,
              static_cast<double>(normal.iterations) / normal.bareSeconds / 1e6);
  std::printf("  ratio %.3f, held to at most 1.15: %s\n", ratio, ratio <= 1.15 ? "PASS" : "FAIL");
  pass = pass && ratio <= 1.15;

  engine::SetOutsideRed("DIST*8");
  const Figures distance = Measure(2, 1000);
  engine::SetOutsideRed("ITER");
  const double distanceRatio = distance.drawSeconds / normal.drawSeconds;

  engine::SetOutsideGreen("ITER*2");
  engine::SetOutsideBlue("255");
  const Figures direct = Measure(20, 256);
  const double share = (direct.drawSeconds - direct.bareSeconds) / direct.drawSeconds;
  std::printf("MANDEL 1280 x 1024 x 24, ITER / ITER*2 / 255, maxIter 256: %llu iterations\n",
              static_cast<unsigned long long>(direct.iterations));
  std::printf("  DrawFractal %.3f s, bare loop %.3f s\n", direct.drawSeconds, direct.bareSeconds);
  std::printf("  time outside the iteration %.1f %%, held to at most 40 %%: %s\n", share * 100.0,
              share <= 0.40 ? "PASS" : "FAIL");
  pass = pass && share <= 0.40;

  std::printf("MANDEL 640 x 480 x 8, maxIter 1000, outside DIST*8 against ITER\n");
  std::printf("  DrawFractal %.3f s against %.3f s: %.2f x, held to at most 3 x: %s\n",
              distance.drawSeconds, normal.drawSeconds, distanceRatio,
              distanceRatio <= 3.0 ? "PASS" : "FAIL");
  pass = pass && distanceRatio <= 3.0;

  graphics::vesaScreen.Done();
  return pass ? 0 : 1;
}
