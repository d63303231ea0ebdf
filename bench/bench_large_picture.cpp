// Streaming: a 16000 x 12000 picture (MANDEL, default window, 8 bits, maxIter 60, all cores)
// drawn off-screen and written as PNG, with the process's peak memory; held to under 300 MB.
#include <sys/resource.h>
#include <unistd.h>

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

int main() {
  platform::ResetMachine();
  engine::InitComplex();
  engine::InitEngine();
  engine::InitFractalParams();
  engine::SetFractalType(1);
  engine::SetMaxIter(60);
  engine::fractalParams.bitsPerPixel = 8;
  benchsupport::ScratchDirectory directory;

  engine::RenderRequest request;
  request.width = 16000;
  request.height = 12000;
  const auto start = std::chrono::steady_clock::now();
  const ErrorCode code = shell::DrawPngPicture("LARGE.PNG", "LARGE", request);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto size = code == error::kNone ? std::filesystem::file_size("LARGE.PNG") : 0;
  directory.Leave();
  if (code != error::kNone) return 2;

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KB
  std::printf("Large picture: MANDEL 16000 x 12000 x 8, maxIter 60, %u threads, streamed to PNG\n",
              engine::DrawingThreadCount());
  std::printf("  time %.2f s, file %.1f MB\n", seconds, static_cast<double>(size) / 1e6);
  std::printf("  peak memory %.1f MB (held to < 300 MB)  %s\n", peakMb,
              peakMb < 300.0 ? "ok" : "TOO MUCH");
  return peakMb < 300.0 ? 0 : 1;
}
