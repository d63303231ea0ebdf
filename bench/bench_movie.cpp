// A key-frame movie against the drawing of its frames alone: a 300-frame 1280 x 720 zoom at
// maxIter 1000 from the whole Mandelbrot set into the seahorse valley. The whole run (drawing
// on all cores, every frame written as its PNG and encoded into the MP4 while the next frames
// are drawn) may take at most 1.2 times the sum of the frames' drawing times, measured side by
// side in this one program.
//
// Then the check a resumed run makes of the frames on disk before it draws, for a movie of
// 100,001 frames with the first 8,234 done and for one of 10,001 frames with the first 823 done:
// the time from the start of the run to its first new frame. The check looks at each frame once
// and reads the directory once, so a frame of the long movie's check may cost at most twice
// what a frame of the short one's does.
//
//   bench_movie [FRAMES [WxH]]     (default 300 1280x720)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/draw/OffscreenRenderer.h"
#include "engine/iterate/ComplexMath.h"
#include "engine/iterate/EscapeTests.h"
#include "engine/movie/KeyFrames.h"
#include "graphics/XmsBlock.h"
#include "platform/Machine.h"
#include "shell/batch/BatchPictures.h"
#include "shell/movie/MovieBatch.h"
#include "shell/movie/MovieOptions.h"

namespace {

using benchsupport::Clock;
using benchsupport::Seconds;
constexpr double kHeldRatio = 1.2;
constexpr double kHeldCheckRatio = 2.0;

// The whole set at 16:9, and the seahorse valley about 2000 times narrower.
constexpr const char* kZoomPar =
    "SEAHORSE {\r\n"
    "  type=MANDEL maxiter=1000 corners=-2.6/1.0/-1.0125/1.0125\r\n"
    "  outside=ITER*3 inside=0\r\n"
    "  }\r\n"
    "VALLEY {\r\n"
    "  type=MANDEL maxiter=1000 corners=-0.74605/-0.74425/0.11219/0.1132025\r\n"
    "  outside=ITER*3 inside=0\r\n"
    "  }\r\n";

// Takes the bands into one frame buffer, as the movie run does.
class CopySink : public engine::BandSink {
 public:
  explicit CopySink(std::vector<std::uint8_t>& rgb) : rgb_(rgb) {}
  bool TakeBand(const engine::RgbBand& band) noexcept override {
    const std::size_t rowBytes = static_cast<std::size_t>(band.width) * 3;
    std::copy(band.rgb, band.rgb + rowBytes * static_cast<std::size_t>(band.rows),
              rgb_.data() + rowBytes * static_cast<std::size_t>(band.firstRow));
    return true;
  }

 private:
  std::vector<std::uint8_t>& rgb_;
};

// Seconds from the start of a resumed run of a movie of `frames` frames, the first `done` of
// them on disk, to its first new frame; the run is then stopped and the new frames removed.
// The best of three.
double ResumeCheckSeconds(std::int64_t frames, std::int64_t done) {
  const std::vector<std::string> movie = {"ZOOM.PAR", "/MOVIE=" + std::to_string(frames - 1),
                                          "/SIZE=16x12"};
  std::vector<std::string> first = movie;
  first.push_back("/FRAMES=1-" + std::to_string(done));
  if (shell::RunMovieBatch(first) != 0) return -1.0;
  const std::string next = shell::FrameFileName("SEAHORSE", done + 1, frames);
  return benchsupport::Best(3, [&] {
    std::thread watch([&] {
      while (!std::filesystem::exists(next)) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      shell::BatchInterrupt::Request(true);
    });
    shell::RunMovieBatch(movie);
    watch.join();
    shell::BatchInterrupt::Request(false);
    for (std::int64_t frame = done + 1; frame <= frames; ++frame) {
      if (!std::filesystem::remove(shell::FrameFileName("SEAHORSE", frame, frames))) break;
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  int width = 1280, height = 720;
  if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) return 2;
  if (frames < 2 || width < 2 || height < 2) return 2;

  platform::ResetMachine();
  graphics::XmsInit();
  engine::InitComplex();
  engine::InitEngine();
  engine::InitFractalParams();

  const std::filesystem::path previous = std::filesystem::current_path();
  std::string directory = (std::filesystem::temp_directory_path() / "zelvarin-bench-XXXXXX");
  if (::mkdtemp(directory.data()) == nullptr) return 1;
  std::filesystem::current_path(directory);
  std::ofstream("ZOOM.PAR", std::ios::binary) << kZoomPar;

  std::vector<engine::KeyFrame> keys;
  if (const std::string problem = shell::LoadKeyFrames({"ZOOM.PAR"}, keys); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  const std::int64_t steps = frames - 1;

  // The frames' drawing alone, each into a frame buffer: the odd frames before the movie run and
  // the even ones after it, so that a change in the machine's load during the measurement
  // weighs on both sides alike (neighbouring frames cost nearly the same).
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                3);
  auto drawAlone = [&](std::int64_t firstFrame) {
    double seconds = 0.0;
    for (std::int64_t frame = firstFrame; frame < frames; frame += 2) {
      const engine::MovieFrame values = engine::MovieFrameValues(keys, steps, frame);
      engine::DecodePersistentBlock(values.values, engine::fractalParams);
      if (const engine::EscapeTest test =
              engine::EscapeTestForCode(engine::fractalParams.bailoutTest)) {
        engine::engineState.escapeTest = test;
      }
      engine::fractalParams.interrupted = 0;
      engine::RenderRequest request;
      request.width = width;
      request.height = height;
      CopySink sink(rgb);
      const Clock::time_point start = Clock::now();
      engine::RenderPicture(request, sink);
      seconds += Seconds(start);
    }
    return seconds;
  };

  double drawSeconds = drawAlone(0);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const Clock::time_point start = Clock::now();
  const int status =
      shell::RunMovieBatch({"ZOOM.PAR", "/MOVIE=" + std::to_string(steps), "/SIZE=" + size});
  const double runSeconds = Seconds(start);
  drawSeconds += drawAlone(1);

  std::uintmax_t pngBytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().extension() == ".PNG") pngBytes += entry.file_size();
  }
  const std::uintmax_t mp4Bytes =
      std::filesystem::exists("SEAHORSE.MP4") ? std::filesystem::file_size("SEAHORSE.MP4") : 0;

  // The resume checks, each movie in a directory of its own; the stopped runs' lines are not
  // shown.
  std::fflush(stderr);
  const int savedError = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDERR_FILENO);
  double checkSeconds[2] = {};
  const std::int64_t checkFrames[2] = {100001, 10001};
  const std::int64_t checkDone[2] = {8234, 823};
  for (int k = 0; k < 2; ++k) {
    const std::string own = "check" + std::to_string(k);
    std::filesystem::create_directory(own);
    std::filesystem::copy_file("ZOOM.PAR", own + "/ZOOM.PAR");
    std::filesystem::current_path(own);
    checkSeconds[k] = ResumeCheckSeconds(checkFrames[k], checkDone[k]);
    std::filesystem::current_path("..");
  }
  ::dup2(savedError, STDERR_FILENO);
  ::close(savedError);
  ::close(null);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(directory);

  const double ratio = runSeconds / drawSeconds;
  std::printf("movie: %d frames of %s, maxIter 1000, %u drawing threads\n", frames, size.c_str(),
              engine::DrawingThreadCount());
  std::printf("  drawing the frames alone: %8.2f s (%.1f ms a frame)\n", drawSeconds,
              drawSeconds * 1000.0 / frames);
  std::printf("  whole run (PNG + MP4):    %8.2f s, exit status %d\n", runSeconds, status);
  std::printf("  PNG frames %.1f MB, MP4 %.1f MB\n", static_cast<double>(pngBytes) / 1e6,
              static_cast<double>(mp4Bytes) / 1e6);
  const bool moviePass = status == 0 && mp4Bytes > 0 && ratio <= kHeldRatio;
  std::printf("  ratio %.3f (held to at most %.2f): %s\n", ratio, kHeldRatio,
              benchsupport::Verdict(moviePass));

  std::printf("resume check, 16x12 frames, the first 8.2 %% done:\n");
  for (int k = 0; k < 2; ++k) {
    std::printf("  %6lld frames, %4lld done: %7.3f s to the first new frame (%.2f us a frame)\n",
                static_cast<long long>(checkFrames[k]), static_cast<long long>(checkDone[k]),
                checkSeconds[k], checkSeconds[k] * 1e6 / static_cast<double>(checkFrames[k]));
  }
  const double checkRatio = (checkSeconds[0] / static_cast<double>(checkFrames[0])) /
                            (checkSeconds[1] / static_cast<double>(checkFrames[1]));
  const bool checkPass =
      checkSeconds[0] > 0.0 && checkSeconds[1] > 0.0 && checkRatio <= kHeldCheckRatio;
  std::printf("  per frame, long against short: ratio %.3f (held to at most %.2f): %s\n",
              checkRatio, kHeldCheckRatio, benchsupport::Verdict(checkPass));
  return moviePass && checkPass ? 0 : 1;
}
