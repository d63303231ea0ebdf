// The fast Mandelbrot loop, called through the drawing's routine reference, against a bare
// extended-precision loop z := z^2 + c over the same points: MANDEL's default window sampled at
// 640 x 480, maxIter 1000. Both must count the same iterations; the routine may take at most
// 1.10 times the bare loop's time.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/iterate/ComplexMath.h"
#include "engine/iterate/IterationConstants.h"
#include "engine/iterate/IterationFormulas.h"

namespace {

using engine::Extended;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::uint16_t kMaxIter = 1000;
constexpr int kRepetitions = 5;
constexpr double kAllowedRatio = 1.10;

struct Point {
  Extended x, y;
};

std::vector<Point> WindowPoints() {
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(kWidth) * kHeight);
  const Extended stepX = (1.0L - -2.0L) / kWidth;
  const Extended stepY = (1.5L - -1.5L) / kHeight;
  for (int row = 0; row < kHeight; ++row) {
    for (int col = 0; col < kWidth; ++col) {
      points.push_back(Point{-2.0L + col * stepX, 1.5L - row * stepY});
    }
  }
  return points;
}

// The routine as a drawing calls it: its pixel state carries the drawing's constants.
std::uint64_t RoutinePass(const std::vector<Point>& points) {
  const engine::IterationRoutine routine = engine::engineState.formulaRoutine;
  const engine::IterationConstants constants = engine::CurrentIterationConstants();
  engine::PixelState pixel;
  pixel.constants = &constants;
  std::uint64_t total = 0;
  for (const Point& p : points) total += routine(p.x, p.y, pixel);
  return total;
}

std::uint64_t BarePass(const std::vector<Point>& points) {
  std::uint64_t total = 0;
  for (const Point& p : points) {
    Extended re = 0.0L, im = 0.0L;
    unsigned count = 0;
    while (count < kMaxIter) {
      const Extended nextRe = re * re - im * im + p.x;
      im = 2.0L * re * im + p.y;
      re = nextRe;
      ++count;
      if (re * re + im * im >= 4.0L) break;
    }
    total += count;
  }
  return total;
}

template <typename Pass>
double BestSeconds(Pass pass, const std::vector<Point>& points, std::uint64_t& iterations) {
  double best = 1e300;
  for (int r = 0; r < kRepetitions; ++r) {
    const auto start = std::chrono::steady_clock::now();
    iterations = pass(points);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  return best;
}

}  // namespace

int main() {
  engine::InitComplex();
  engine::InitEngine();
  engine::InitFractalParams();
  engine::SetFractalType(1);
  engine::SetMaxIter(kMaxIter);
  engine::engineState.maxIter = engine::fractalParams.maxIter;
  engine::engineState.bailout = engine::fractalParams.bailout;
  engine::engineState.workParams = engine::fractalParams.params;
  engine::engineState.fpuPresent = true;
  engine::SelectFormula();
  if (engine::engineState.formulaRoutine != &engine::FastMandelbrotLoop) {
    std::printf("FAIL: MANDEL with the MOD test did not select the fast loop\n");
    return 1;
  }

  const std::vector<Point> points = WindowPoints();
  std::uint64_t routineIterations = 0;
  std::uint64_t bareIterations = 0;
  // Warm up both, then take the best of several repetitions of each.
  RoutinePass(points);
  BarePass(points);
  const double routineSeconds = BestSeconds(RoutinePass, points, routineIterations);
  const double bareSeconds = BestSeconds(BarePass, points, bareIterations);

  const double ratio = routineSeconds / bareSeconds;
  std::printf("MANDEL -2..1 x -1.5..1.5 at %d x %d, maxIter %u, best of %d\n", kWidth, kHeight,
              static_cast<unsigned>(kMaxIter), kRepetitions);
  std::printf("  fast loop via formulaRoutine: %12llu iterations  %8.4f s  %8.1f M iterations/s\n",
              static_cast<unsigned long long>(routineIterations), routineSeconds,
              static_cast<double>(routineIterations) / routineSeconds / 1e6);
  std::printf("  bare long double loop:        %12llu iterations  %8.4f s  %8.1f M iterations/s\n",
              static_cast<unsigned long long>(bareIterations), bareSeconds,
              static_cast<double>(bareIterations) / bareSeconds / 1e6);
  const bool sameCounts = routineIterations == bareIterations;
  std::printf("  same counts: %s\n", sameCounts ? "yes" : "NO");
  std::printf("  ratio routine / bare: %.3f (held to at most %.2f)\n", ratio, kAllowedRatio);
  const bool pass = sameCounts && ratio <= kAllowedRatio;
  std::printf("%s\n", pass ? "PASS" : "FAIL");
  return pass ? 0 : 1;
}
