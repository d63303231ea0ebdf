// Pictures beyond the screen: drawing and PNG writing together against drawing alone.
//   MANDEL, default window, 3840 x 2160 at 8 bits, maxIter 1000, /AA=1, all cores.
//   1. The whole run (drawn off-screen and written as PNG with its values through a temporary
//      file) against the same pixels drawn without writing: held to at most 1.25 x.
//   2. Writing alone (the drawn picture held in memory, coded and written to a file) against
//      the drawing: held to at most a tenth of the drawing's time.
// Figures are measured side by side, one run of each in turn, best of five.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/draw/OffscreenRenderer.h"
#include "engine/iterate/ComplexMath.h"
#include "files/DosFileStreams.h"
#include "files/PngPicture.h"
#include "platform/Machine.h"
#include "shell/batch/PngDrawing.h"

namespace {

using benchsupport::Best;
using benchsupport::Clock;

constexpr std::int32_t kWidth = 3840;
constexpr std::int32_t kHeight = 2160;

class DiscardBands : public engine::BandSink {
 public:
  bool TakeBand(const engine::RgbBand&) noexcept override { return true; }
};

class KeepBands : public engine::BandSink {
 public:
  bool TakeBand(const engine::RgbBand& band) noexcept override {
    rgb.insert(rgb.end(), band.rgb,
               band.rgb + std::size_t(band.rows) * std::size_t(band.width) * 3);
    return true;
  }
  std::vector<std::uint8_t> rgb;
};

void Prepare() {
  engine::InitEngine();
  engine::InitFractalParams();
  engine::SetFractalType(1);
  engine::SetMaxIter(1000);
  engine::fractalParams.bitsPerPixel = 8;
}

engine::RenderRequest Request() {
  engine::RenderRequest request;
  request.width = kWidth;
  request.height = kHeight;
  request.supersampling = 1;
  return request;
}

}  // namespace

int main() {
  platform::ResetMachine();
  engine::InitComplex();
  benchsupport::ScratchDirectory directory;

  Prepare();
  KeepBands kept;
  engine::RenderPicture(Request(), kept);
  // Side by side: one run of each in turn, the best of five of each kept.
  double drawing = 1e300, whole = 1e300, writing = 1e300;
  for (int round = 0; round < 5; ++round) {
    drawing = std::min(drawing, Best(1, [] {
                         Prepare();
                         DiscardBands discard;
                         engine::RenderPicture(Request(), discard);
                       }));
    whole = std::min(whole, Best(1, [] {
                       Prepare();
                       if (shell::DrawPngPicture("BENCH.PNG", "BENCH", Request()) != error::kNone) {
                         std::abort();
                       }
                     }));
    writing = std::min(writing, Best(1, [&kept] {
                         Prepare();
                         platform::DosFile file;
                         if (!file.Create("WRITE.PNG")) std::abort();
                         files::DosFileSink sink(file);
                         files::PngPictureWriter writer(sink);
                         const files::PictureValues values = files::CurrentPictureValues(
                             kWidth, kHeight, 1, files::PictureOrigin::Offscreen);
                         if (!writer.Begin(kWidth, kHeight, values, "BENCH {\r\n }\r\n") ||
                             !writer.WriteRows(kept.rgb.data(), kHeight) || !writer.Finish()) {
                           std::abort();
                         }
                         file.Close();
                       }));
  }
  const auto size = std::filesystem::file_size("BENCH.PNG");
  directory.Leave();

  const double wholeRatio = whole / drawing;
  const double writingRatio = writing / drawing;
  std::printf("PNG pictures: MANDEL 3840 x 2160 x 8, maxIter 1000, /AA=1, %u threads\n",
              engine::DrawingThreadCount());
  std::printf("  drawing alone            %8.3f s\n", drawing);
  std::printf("  drawing and PNG writing  %8.3f s   ratio %.3f (held to <= 1.25)  %s\n", whole,
              wholeRatio, wholeRatio <= 1.25 ? "ok" : "TOO SLOW");
  std::printf("  PNG writing alone        %8.3f s   ratio %.3f (held to <= 0.10)  %s\n", writing,
              writingRatio, writingRatio <= 0.10 ? "ok" : "TOO SLOW");
  std::printf("  file size                %8.1f MB\n", static_cast<double>(size) / 1e6);
  return wholeRatio <= 1.25 && writingRatio <= 0.10 ? 0 : 1;
}
