// Where no cycle helps: a window with no interior, where every point escapes and the time is the
// iteration loop's plus what the program spends around it (start-up, workers, hand-off of the
// rows, colouring, writing the pixels, the wait for the last row). Measured side by side in one
// run, best of several alternating repetitions (the machine may be shared: the load is printed).
//  1. MANDEL -0.7454..-0.7434 x 0.1125..0.1140 at 640 x 480 and 1280 x 1024 (`/VIDEO=SF5`,
//     `/VIDEO=SF9`, 8 bit) and 3840 x 2160 (`/PNG /SIZE=3840x2160 /STRETCH`), maxIter 1000 and
//     10000, all cores, the whole process (`zelvarin EDGE.PAR /DEMO ...` without a display)
//     against the all-core two-point x87 loop over the same points: at most 1.1 x its time.
//  2. Thread scaling of the whole process at 3840 x 2160, maxIter 1000, on 1, 2, 4, 8 and all
//     cores (ZELVARIN_THREADS): the gain on all cores, held to at least 0.85 x the cores.
//  3. A frame of the view: 1280 x 720, maxIter 1000, the seahorse valley, drawn again and again
//     in this process (the workers stay warm), against the all-core two-point x87 loop over the
//     same points: at most 1.05 x.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/Picture.h"
#include "engine/draw/Render.h"
#include "engine/iterate/IterationConstants.h"
#include "engine/iterate/PairedLoops.h"

namespace {

using benchsupport::Clock;
using benchsupport::Seconds;
using benchsupport::Verdict;
using engine::Extended;

struct Window {
  Extended xMin, yMin, xMax, yMax;
};

constexpr Window kEdge{-0.7454L, 0.1125L, -0.7434L, 0.1140L};

// A whole process without a display, its output discarded, run in `directory` on `threads`
// threads (0: all cores): its wall time, or a negative value when it did not start or failed.
double RunProcess(const std::vector<std::string>& args, const std::string& directory,
                  unsigned threads) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::string display = "ZELVARIN_DISPLAY=none", path = "PATH=/usr/bin:/bin";
  std::string home = "HOME=" + directory;
  std::string count = "ZELVARIN_THREADS=" + std::to_string(threads);
  std::vector<char*> envp{display.data(), path.data(), home.data()};
  if (threads != 0) envp.push_back(count.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  double seconds = -1.0;
  pid_t pid = 0;
  int status = 0;
  const Clock::time_point start = Clock::now();
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0 &&
      waitpid(pid, &status, 0) == pid) {
    seconds = Seconds(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) seconds = -1.0;
  }
  posix_spawn_file_actions_destroy(&actions);
  return seconds;
}

struct Points {
  std::vector<Extended> xs, ys;
  std::size_t width = 0;
};

Points WindowPoints(const Window& w, int width, int height) {
  Points points;
  points.width = static_cast<std::size_t>(width);
  const Extended stepX = (w.xMax - w.xMin) / width, stepY = (w.yMax - w.yMin) / height;
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      points.xs.push_back(w.xMin + col * stepX);
      points.ys.push_back(w.yMax - row * stepY);
    }
  }
  return points;
}

// The reference: the points row by row through the two-point x87 loop without cycle detection
// on `threads` threads taking the next row as they finish one, the threads started and joined
// inside the time.
double ReferenceSeconds(const Points& points, unsigned threads, std::uint16_t maxIter) {
  engine::engineState.maxIter = maxIter;
  engine::engineState.bailout = 4.0L;
  const engine::IterationConstants constants = engine::CurrentIterationConstants();
  const std::size_t rows = points.xs.size() / points.width;
  std::atomic<std::size_t> next{0};
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      std::vector<engine::PixelState> pixels(points.width);
      for (engine::PixelState& pixel : pixels) pixel.constants = &constants;
      for (std::size_t row = next++; row < rows; row = next++) {
        engine::FastMandelbrotPairsReference(points.width, &points.xs[row * points.width],
                                             &points.ys[row * points.width], pixels.data());
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  return Seconds(start);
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

void PrintLoad() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) {
    std::printf("  (load average now %.1f %.1f %.1f)\n", load[0], load[1], load[2]);
  }
}

std::string MakeBenchDirectory() {
  char name[] = "/tmp/zelvarin-bench-XXXXXX";
  if (mkdtemp(name) == nullptr) return {};
  const std::string directory = name;
  for (const int maxIter : {1000, 10000}) {
    const std::string file = directory + "/EDGE" + std::to_string(maxIter) + ".PAR";
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
      std::fprintf(out,
                   "EDGE {\r\n  type=MANDEL corners=-0.7454/-0.7434/0.1125/0.1140 maxiter=%d\r\n"
                   "  }\r\n",
                   maxIter);
      std::fclose(out);
    }
  }
  return directory;
}

class DiscardBands : public engine::BandSink {
 public:
  bool TakeBand(const engine::RgbBand&) noexcept override { return true; }
};

}  // namespace

int main() {
  benchsupport::StartScreenEngine();
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  benchsupport::PrintCoresAndLoops(cores);
  bool pass = true;
  const std::string directory = MakeBenchDirectory();

  // 1. The whole process against the reference, all cores.
  struct Size {
    int width, height;
    std::vector<std::string> options;
    int repetitions;
  };
  const Size sizes[] = {{640, 480, {"/VIDEO=SF5"}, 7},
                        {1280, 1024, {"/VIDEO=SF9"}, 5},
                        {3840, 2160, {"/PNG", "/SIZE=3840x2160", "/STRETCH"}, 3}};
  std::printf("MANDEL -0.7454..-0.7434 x 0.1125..0.1140 (no interior), 8 bit, %u cores\n", cores);
  for (const Size& size : sizes) {
    const Points points = WindowPoints(kEdge, size.width, size.height);
    for (const std::uint16_t maxIter : {std::uint16_t{1000}, std::uint16_t{10000}}) {
      std::vector<std::string> args{ZELVARIN_BINARY, "EDGE" + std::to_string(maxIter) + ".PAR",
                                    "/DEMO"};
      args.insert(args.end(), size.options.begin(), size.options.end());
      double process = 0, reference = 0;
      BestOfBoth(
          maxIter == 10000 && size.width == 3840 ? 2 : size.repetitions,
          [&] { return RunProcess(args, directory, 0); },
          [&] { return ReferenceSeconds(points, cores, maxIter); }, process, reference);
      const double ratio = process / reference;
      const bool ok = process > 0 && ratio <= 1.1;
      std::printf(
          "  %4d x %4d, maxIter %5u: whole process %7.1f ms, x87 two-point loop %7.1f ms: "
          "%.3f x, held to at most 1.1 x: %s\n",
          size.width, size.height, maxIter, process * 1e3, reference * 1e3, ratio, Verdict(ok));
      pass = pass && ok;
    }
  }
  PrintLoad();

  // 2. Thread scaling at the largest size.
  {
    const std::vector<std::string> args{ZELVARIN_BINARY, "EDGE1000.PAR",    "/DEMO",
                                        "/PNG",          "/SIZE=3840x2160", "/STRETCH"};
    std::printf("\nWhole process 3840 x 2160, maxIter 1000, by threads\n");
    double one = 0;
    double gain = 0;
    for (const unsigned threads : {1u, 2u, 4u, 8u, cores}) {
      double best = 1e30;
      for (int i = 0; i < (threads == 1 ? 2 : 3); ++i) {
        const double seconds = RunProcess(args, directory, threads);
        if (seconds > 0) best = std::min(best, seconds);
      }
      if (threads == 1) one = best;
      gain = one / best;
      std::printf("  %2u threads: %7.1f ms, %5.2f x one thread\n", threads, best * 1e3, gain);
    }
    const bool ok = gain >= 0.85 * cores;
    std::printf("  on all %u cores %.2f x, held to at least %.2f x: %s\n", cores, gain,
                0.85 * cores, Verdict(ok));
    pass = pass && ok;
    PrintLoad();
  }

  // 3. A frame of the view, the renderer kept warm.
  {
    // The seahorse valley at 16:9: centre -0.7453 + 0.1127i, the height 2/150.
    const Extended halfHeight = 1.0L / 150.0L, halfWidth = halfHeight * 16.0L / 9.0L;
    const Window seahorse{-0.7453L - halfWidth, 0.1127L - halfHeight, -0.7453L + halfWidth,
                          0.1127L + halfHeight};
    engine::InitFractalParams();
    engine::SetFractalType(1);
    engine::SetCorners(seahorse.xMin, seahorse.yMin, seahorse.xMax, seahorse.yMax);
    engine::SetMaxIter(1000);
    engine::fractalParams.bitsPerPixel = 8;
    engine::Picture picture = engine::PictureFromGlobals();
    picture.width = 1280;
    picture.height = 720;
    picture.supersampling = 1;
    engine::SettlePicture(picture);
    const Points points = WindowPoints(seahorse, 1280, 720);
    DiscardBands discard;
    engine::BandTarget target;
    engine::RenderResult result = engine::RenderResult::Complete;
    const auto frame = [&] {
      const Clock::time_point start = Clock::now();
      const engine::RenderResult once = engine::RenderAlone(picture, target, discard);
      if (once != engine::RenderResult::Complete) result = once;
      return Seconds(start);
    };
    frame();  // the workers started once, as the view's first frame does
    double view = 0, reference = 0;
    BestOfBoth(
        15, frame, [&] { return ReferenceSeconds(points, cores, 1000); }, view, reference);
    const double ratio = view / reference;
    const bool ok = result == engine::RenderResult::Complete && ratio <= 1.05;
    if (result != engine::RenderResult::Complete) {
      std::printf("  the frame was not drawn (result %d)\n", static_cast<int>(result));
    }
    std::printf("\nA frame of the view: seahorse valley 1280 x 720, maxIter 1000, %u cores\n",
                cores);
    std::printf(
        "  RenderAlone again and again %.1f ms, x87 two-point loop %.1f ms: %.3f x, held to at "
        "most 1.05 x: %s\n",
        view * 1e3, reference * 1e3, ratio, Verdict(ok));
    pass = pass && ok;
    PrintLoad();
  }

  for (const int maxIter : {1000, 10000}) {
    std::remove((directory + "/EDGE" + std::to_string(maxIter) + ".PAR").c_str());
  }
  rmdir(directory.c_str());
  std::printf("\n%s\n", Verdict(pass));
  return pass ? 0 : 1;
}
