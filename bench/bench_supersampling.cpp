// Supersampling's cost: /AA=3 against /AA=1, whole runs (drawing and PNG writing) of MANDEL,
// default window, 1280 x 720 at 8 bits, maxIter 1000, all cores. Each pixel of /AA=3 is nine
// samples; held to at most 9.5 x the time of /AA=1. Best of three runs each, side by side.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/draw/OffscreenRenderer.h"
#include "engine/iterate/ComplexMath.h"
#include "platform/Machine.h"
#include "shell/batch/PngDrawing.h"

namespace {

using benchsupport::Clock;
using benchsupport::Seconds;

double WholeRun(std::int32_t supersampling) {
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    engine::InitEngine();
    engine::InitFractalParams();
    engine::SetFractalType(1);
    engine::SetMaxIter(1000);
    engine::fractalParams.bitsPerPixel = 8;
    engine::RenderRequest request;
    request.width = 1280;
    request.height = 720;
    request.supersampling = supersampling;
    const Clock::time_point start = Clock::now();
    if (shell::DrawPngPicture("BENCH.PNG", "BENCH", request) != error::kNone) std::abort();
    best = std::min(best, Seconds(start));
  }
  return best;
}

}  // namespace

int main() {
  platform::ResetMachine();
  engine::InitComplex();
  benchsupport::ScratchDirectory directory;
  const double one = WholeRun(1);
  const double three = WholeRun(3);
  directory.Leave();

  const double ratio = three / one;
  std::printf("Supersampling: MANDEL 1280 x 720 x 8, maxIter 1000, %u threads, with PNG writing\n",
              engine::DrawingThreadCount());
  std::printf("  /AA=1  %8.3f s\n", one);
  std::printf("  /AA=3  %8.3f s   ratio %.2f (held to <= 9.5)  %s\n", three, ratio,
              ratio <= 9.5 ? "ok" : "TOO SLOW");
  return ratio <= 9.5 ? 0 : 1;
}
