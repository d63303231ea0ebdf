// Deep zoom by perturbation.
//  1. Speed: MANDEL at 1e-300 beside a minibrot of period 400, 1280 x 720 x 8, maxIter 50000,
//     Normal style, DrawFractal on all cores (reference orbit and table included); held to
//     under 20 s. Beside it the same picture by per-pixel MPFR on all cores, estimated from an
//     evenly spread sample of its pixels, and the ratio of the two; and the same picture with
//     the skipping bound of before (2^-50 instead of 2^-60): what the exact last values cost.
//     Beside them the whole process drawing the MINI300 entry of examples/DEEP.PAR at maxIter
//     50000 to 1280 x 720, best of 3, and the binary named in ZELVARIN_OLD_BINARY (the one of
//     before) drawing the same, taken in turn; held to at most half its time.
//  2. Accuracy: every deep view of the engine test's table at 128 x 96 (with --quick, every
//     fourth pixel), each pixel's perturbed count against the MPFR count of the same delta;
//     held to at least 99.5 % equal and none off by more than one.
//  3. Past the 80-bit exponent: MANDEL 1e-10000 across at the Misiurewicz point i, 1280 x 720,
//     maxIter 65535 (the most a count holds), on all cores; held to under 60 s, with a per-pixel
//     MPFR estimate beside it.
//  4. Accuracy past the 80-bit exponent: the engine test's wide views (and, without --quick, a
//     JULIA-POWER view 1e-100000 across), every determined pixel (its MPFR count the same under
//     a shift of 1e-15 pixel) drawn with its MPFR count.
//  5. Long and deep: the entries MINI1K (a minibrot of period 1332, 1e-1001 across, maxIter
//     1000000) and SPIRAL10K (spirals about a Misiurewicz point, 1e-10000 across, maxIter
//     200000) of the examples' DEEP.PAR, 1280 x 720 on all cores; each held to under 60 s, with
//     a per-pixel MPFR estimate beside it (a sample of its pixels on all cores, scaled).
//  The load average is printed first: the machine may be shared. With --long only part 5 runs.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../tests/engine/DeepViews.h"
#include "BenchSupport.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/BilinearApprox.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/Perturbation.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/iterate/ComplexMath.h"
#include "graphics/VesaScreen.h"
#include "graphics/XmsBlock.h"
#include "platform/Machine.h"

namespace {

using benchsupport::Clock;
using benchsupport::Seconds;
using benchsupport::Verdict;
using platform::Extended;

// The indices 0, stride, 2 stride, ... of `count` pixels.
std::vector<std::size_t> EvenlySpread(std::size_t count, std::size_t stride) {
  std::vector<std::size_t> picked(count);
  for (std::size_t k = 0; k < count; ++k) picked[k] = k * stride;
  return picked;
}

// The picked pixels by per-pixel MPFR on `cores` threads: the seconds they took.
double ExactSampleSeconds(const std::vector<Extended>& xs, const std::vector<Extended>& ys,
                          const std::vector<std::size_t>& picked, unsigned cores) {
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < cores; ++t) {
    workers.emplace_back([&, t] {
      for (std::size_t k = t; k < picked.size(); k += cores) {
        engine::PixelState pixel;
        engine::ExactDeepPixel(xs[picked[k]], ys[picked[k]], pixel);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  return Seconds(start);
}

void Prepare(const deepviews::DeepCase& view, std::uint32_t maxIter, std::int32_t width,
             std::int32_t height) {
  engine::InitFractalParams();
  engine::SetFractalType(view.type);
  if (view.type >= 5) engine::SetParams(deepviews::kJuliaRe, deepviews::kJuliaIm, 2.0L, 0.0L);
  graphics::vesaScreen.SetModeByIndex(5);  // 1280 x 1024 x 8
  engine::SetWindow(0, 0, width, height);
  engine::SetVideoMode(5, 8);
  engine::SetDrawStyle(0);
  engine::SetMaxIter(maxIter);
  engine::SetCalcPosition(0, 0);
  engine::SetDeepView(view.centreX, view.centreY, view.magnification);
}

// The MINI300 entry of the examples' DEEP.PAR at maxIter 50000, drawn to 1280 x 720 by the
// program (/DEMO: nothing saved) and by the binary named in ZELVARIN_OLD_BINARY, if any: each
// one's best of three whole processes, taken in turn; negative when one did not draw.
struct WholeProcess {
  double now = -1.0, before = -1.0;
  double nowCpu = 0.0, beforeCpu = 0.0;  // the processor time (all threads) of those runs
};

// The processor time of the finished child processes so far.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One whole process's wall time (negative when it failed), its processor time into cpu.
double TimedProcess(const std::vector<std::string>& args, const std::string& directory,
                    double& cpu) {
  const double cpuStart = ChildrenCpuSeconds();
  const double seconds = benchsupport::RunProcess(args, directory);
  cpu = std::min(cpu, ChildrenCpuSeconds() - cpuStart);
  return seconds;
}

WholeProcess WholeProcessSeconds() {
  WholeProcess result;
  char name[] = "/tmp/zelvarin-bench-XXXXXX";
  if (mkdtemp(name) == nullptr) return result;
  const std::string directory = name;
  std::string entry;
  if (FILE* file = std::fopen(ZELVARIN_EXAMPLES "/DEEP.PAR", "rb")) {
    char line[4096];
    bool inside = false;
    while (std::fgets(line, sizeof line, file) != nullptr) {
      if (std::strncmp(line, "MINI300 ", 8) == 0) inside = true;
      if (!inside) continue;
      entry += line;
      if (std::strchr(line, '}') != nullptr) break;
    }
    std::fclose(file);
  }
  const std::size_t at = entry.find("maxiter=20000");
  std::error_code error;
  const bool copied =
      at != std::string::npos &&
      std::filesystem::copy_file(ZELVARIN_EXAMPLES "/FIRE.MAP", directory + "/FIRE.MAP", error);
  if (copied) {
    entry.replace(at, 13, "maxiter=50000");
    if (FILE* file = std::fopen((directory + "/MINI.PAR").c_str(), "wb")) {
      std::fputs(entry.c_str(), file);
      std::fclose(file);
      const char* before = std::getenv("ZELVARIN_OLD_BINARY");
      const bool compare = before != nullptr && *before != '\0';
      double now = 1e30, old = compare ? 1e30 : -1.0, nowCpu = 1e30, oldCpu = 1e30;
      for (int round = 0; round < 3 && now >= 0.0; ++round) {
        now = std::min(now, TimedProcess({ZELVARIN_BINARY, "MINI.PAR", "/SIZE=1280x720", "/DEMO"},
                                         directory, nowCpu));
        if (compare && old >= 0.0) {
          old = std::min(old, TimedProcess({before, "MINI.PAR", "/SIZE=1280x720", "/DEMO"},
                                           directory, oldCpu));
        }
      }
      result.now = now;
      result.before = old;
      result.nowCpu = nowCpu;
      result.beforeCpu = oldCpu;
    }
  }
  std::filesystem::remove_all(directory, error);
  return result;
}

// An entry of the examples' DEEP.PAR: its maxiter= and center-mag= fields.
struct ParEntry {
  std::uint32_t maxIter = 0;
  std::string centreX, centreY, magnification;
};

bool ReadDeepEntry(const std::string& name, ParEntry& entry) {
  std::string text;
  if (FILE* file = std::fopen(ZELVARIN_EXAMPLES "/DEEP.PAR", "rb")) {
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
  }
  const std::size_t start = text.find("\n" + name + " {");
  if (start == std::string::npos) return false;
  const std::size_t end = text.find('}', start);
  const std::string body = text.substr(start, end - start);
  const auto field = [&body](const std::string& key) {
    const std::size_t at = body.find(key);
    if (at == std::string::npos) return std::string();
    const std::size_t from = at + key.size();
    return body.substr(from, body.find_first_of(" \r\n", from) - from);
  };
  entry.maxIter = static_cast<std::uint32_t>(std::strtoul(field("maxiter=").c_str(), nullptr, 10));
  const std::string place = field("center-mag=");
  const std::size_t first = place.find('/'), second = place.find('/', first + 1);
  if (first == std::string::npos || second == std::string::npos) return false;
  entry.centreX = place.substr(0, first);
  entry.centreY = place.substr(first + 1, second - first - 1);
  entry.magnification = place.substr(second + 1);
  return entry.maxIter > 0;
}

// Draws the entry as MANDEL at width x height on all cores: its time and a per-pixel MPFR
// estimate from the pixels of an across x down grid over the picture (the centres of its
// cells); false when it did not draw deep.
bool DrawDeepEntry(const ParEntry& entry, std::int32_t width, std::int32_t height,
                   std::int32_t across, std::int32_t down, unsigned cores, double& seconds,
                   double& exactEstimate, double& exactSample) {
  engine::InitFractalParams();
  engine::SetFractalType(1);
  graphics::vesaScreen.SetModeByIndex(5);
  engine::SetWindow(0, 0, width, height);
  engine::SetVideoMode(5, 8);
  engine::SetDrawStyle(0);
  engine::SetMaxIter(entry.maxIter);
  engine::SetCalcPosition(0, 0);
  engine::WideReal magnification;
  if (!engine::ParseDeepMagnification(entry.magnification, magnification) ||
      !engine::SetDeepView(entry.centreX, entry.centreY, magnification)) {
    return false;
  }
  const Clock::time_point start = Clock::now();
  engine::DrawFractal();
  seconds = Seconds(start);
  if (engine::deepDrawing.main.values.size() <= 1) return false;
  std::vector<Extended> xs, ys;
  deepviews::PixelDeltas(width, height, xs, ys);
  std::vector<std::size_t> picked;
  for (std::int32_t b = 0; b < down; ++b) {
    for (std::int32_t a = 0; a < across; ++a) {
      const auto col = static_cast<std::size_t>((2 * a + 1) * width / (2 * across));
      const auto row = static_cast<std::size_t>((2 * b + 1) * height / (2 * down));
      picked.push_back(row * static_cast<std::size_t>(width) + col);
    }
  }
  const std::size_t sample = picked.size();
  exactSample = ExactSampleSeconds(xs, ys, picked, cores);
  exactEstimate = exactSample * static_cast<double>(xs.size()) / static_cast<double>(sample);
  return true;
}

// 5. The long and deep entries, each held to under 60 s.
bool LongAndDeep(unsigned cores) {
  constexpr std::int32_t kWidth = 1280, kHeight = 720;
  bool pass = true;
  std::printf("\nLong and deep, %d x %d x 8, %u threads\n", kWidth, kHeight, cores);
  for (const char* name : {"MINI1K", "SPIRAL10K"}) {
    ParEntry entry;
    double seconds = 0.0, exactEstimate = 0.0, exactSample = 0.0;
    // A 5 x 3 grid: the minibrot's interior (a million steps a pixel) and its outside alike.
    constexpr std::int32_t kAcross = 5, kDown = 3;
    const std::size_t sample = kAcross * kDown;
    const bool drew =
        ReadDeepEntry(name, entry) && DrawDeepEntry(entry, kWidth, kHeight, kAcross, kDown, cores,
                                                    seconds, exactEstimate, exactSample);
    const bool ok = drew && seconds < 60.0;
    std::printf(
        "  %-9s magnification %s, maxIter %u: %.2f s (%zu reference orbit(s), %s): target < 60 s: "
        "%s\n",
        name, entry.magnification.c_str(), entry.maxIter, seconds,
        engine::deepDrawing.referenceRounds, engine::deepDrawing.wide ? "wide" : "80-bit",
        Verdict(ok));
    std::printf(
        "            per-pixel MPFR %.0f s (estimated from %zu pixels in %.2f s): %.0f times "
        "slower\n",
        exactEstimate, sample, exactSample, seconds > 0.0 ? exactEstimate / seconds : 0.0);
    pass = pass && ok;
  }
  double load[3] = {0.0, 0.0, 0.0};
  if (getloadavg(load, 3) == 3) {
    std::printf("  load average after: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  }
  return pass;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const bool longOnly = argc > 1 && std::strcmp(argv[1], "--long") == 0;
  benchsupport::StartScreenEngine();
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  bool pass = true;
  double load[3] = {0.0, 0.0, 0.0};
  if (getloadavg(load, 3) != 3) load[0] = load[1] = load[2] = -1.0;
  std::printf("%u cores, load average %.2f %.2f %.2f\n\n", cores, load[0], load[1], load[2]);
  if (longOnly) {
    pass = LongAndDeep(cores);
    std::printf("\n%s\n", pass ? "PASS" : "FAIL");
    graphics::vesaScreen.Done();
    return pass ? 0 : 1;
  }

  // 1. Speed.
  const deepviews::DeepCase* minibrot = nullptr;
  for (const deepviews::DeepCase& view : deepviews::DeepCases()) {
    if (std::strcmp(view.name, "minibrot 1e-300") == 0) minibrot = &view;
  }
  constexpr std::int32_t kWidth = 1280, kHeight = 720;
  constexpr std::uint16_t kMaxIter = 50000;
  Prepare(*minibrot, kMaxIter, kWidth, kHeight);
  const Clock::time_point start = Clock::now();
  engine::DrawFractal();
  const double perturbed = Seconds(start);
  const bool drewDeep = engine::deepDrawing.main.values.size() > 1;

  std::vector<Extended> xs, ys;
  deepviews::PixelDeltas(kWidth, kHeight, xs, ys);
  const std::size_t sample = quick ? 64 : 15 * cores;
  const std::size_t stride = xs.size() / sample;
  const double exactSample = ExactSampleSeconds(xs, ys, EvenlySpread(sample, stride), cores);
  const double exactEstimate =
      exactSample * static_cast<double>(xs.size()) / static_cast<double>(sample);
  std::printf("MANDEL %s, %d x %d x 8, maxIter %u, Normal, %u threads\n", minibrot->name, kWidth,
              kHeight, kMaxIter, cores);
  std::printf(
      "  perturbation %.2f s (%zu reference orbit(s), %zu skipping levels): target "
      "< 20 s: %s\n",
      perturbed, engine::deepDrawing.referenceRounds, engine::deepDrawing.main.table.Levels(),
      Verdict(drewDeep && perturbed < 20.0));
  std::printf(
      "  per-pixel MPFR %.0f s (estimated from %zu pixels in %.2f s): %.0f times "
      "slower\n",
      exactEstimate, sample, exactSample, exactEstimate / perturbed);
  pass = pass && drewDeep && perturbed < 20.0;
  // Each bound's best of three drawings, taken in turn, so neither gains from a warm start.
  double bestTight = 1e30, bestLoose = 1e30;
  for (int round = 0; round < 3; ++round) {
    for (int bits : {engine::kBilinearBits, 50}) {
      engine::SetBilinearBits(bits);
      Prepare(*minibrot, kMaxIter, kWidth, kHeight);
      const Clock::time_point drawStart = Clock::now();
      engine::DrawFractal();
      double& best = bits == 50 ? bestLoose : bestTight;
      best = std::min(best, Seconds(drawStart));
    }
  }
  engine::SetBilinearBits(engine::kBilinearBits);
  std::printf(
      "  skipping bound 2^-%d %.2f s, the earlier 2^-50 %.2f s (best of 3 each): %.1f %% "
      "more time\n\n",
      engine::kBilinearBits, bestTight, bestLoose, 100.0 * (bestTight / bestLoose - 1.0));

  // The same picture drawn by the program, whole process, beside the binary of before.
  const WholeProcess whole = WholeProcessSeconds();
  if (whole.now < 0.0) {
    std::printf("  whole process: the program did not draw the MINI300 entry: FAIL\n\n");
    pass = false;
  } else if (whole.before < 0.0) {
    std::printf(
        "  whole process %.2f s, processor time %.2f s (best of 3); set ZELVARIN_OLD_BINARY to "
        "compare\n\n",
        whole.now, whole.nowCpu);
  } else {
    const double ratio = whole.now / whole.before;
    std::printf(
        "  whole process %.2f s, the binary of before %.2f s (best of 3 each, taken in turn): "
        "%.2fx, target <= 0.5x: %s; per-pixel MPFR %.0f s\n"
        "  processor time of those runs (all threads, best of 3): %.2f s against %.2f s, %.2fx\n\n",
        whole.now, whole.before, ratio, Verdict(ratio <= 0.5), exactEstimate, whole.nowCpu,
        whole.beforeCpu, whole.nowCpu / whole.beforeCpu);
    pass = pass && ratio <= 0.5;
  }

  // 2. Accuracy.
  constexpr std::int32_t kTableWidth = 128, kTableHeight = 96;
  std::printf("Accuracy at %d x %d%s: perturbed counts against MPFR\n", kTableWidth, kTableHeight,
              quick ? " (every fourth pixel)" : "");
  for (const deepviews::DeepCase& view : deepviews::DeepCases()) {
    Prepare(view, view.maxIter, kTableWidth, kTableHeight);
    engine::DrawFractal();
    const Clock::time_point tableStart = Clock::now();
    const deepviews::Comparison c =
        deepviews::ComparePixels(kTableWidth, kTableHeight, cores, quick ? 4 : 1);
    const double share =
        c.pixels > 0 ? 100.0 * static_cast<double>(c.equal) / static_cast<double>(c.pixels) : 0.0;
    const bool ok = c.worse == 0 && c.equal * 1000 >= c.pixels * 995;
    std::printf(
        "  %-16s maxIter %5u: %6zu pixels, %6.2f %% equal, %zu off by one, %zu worse "
        "(%.1f s): %s\n",
        view.name, view.maxIter, c.pixels, share, c.offByOne, c.worse, Seconds(tableStart),
        Verdict(ok));
    pass = pass && ok;
  }
  // 3. Speed past the 80-bit exponent.
  {
    const deepviews::WideCase& tip = deepviews::WideCases()[1];
    deepviews::WideCase view = tip;
    view.maxIter = 65535;
    engine::InitFractalParams();
    graphics::vesaScreen.SetModeByIndex(5);
    engine::SetDrawStyle(0);
    deepviews::SetWideCase(view, kWidth, kHeight, 5);
    const Clock::time_point wideStart = Clock::now();
    engine::DrawFractal();
    const double wide = Seconds(wideStart);
    const bool drewWide = engine::deepDrawing.wide;
    deepviews::PixelDeltas(kWidth, kHeight, xs, ys);
    const std::size_t wideSample = quick ? 32 : 4 * cores;
    const std::size_t wideStride = xs.size() / wideSample;
    const double wideExactSample =
        ExactSampleSeconds(xs, ys, EvenlySpread(wideSample, wideStride), cores);
    const double wideExactEstimate =
        wideExactSample * static_cast<double>(xs.size()) / static_cast<double>(wideSample);
    std::printf(
        "MANDEL at the Misiurewicz point i, 1e-10000, %d x %d x 8, maxIter %u, %u threads\n",
        kWidth, kHeight, view.maxIter, cores);
    std::printf("  wide perturbation %.2f s (%zu reference orbit(s)): target < 60 s: %s\n", wide,
                engine::deepDrawing.referenceRounds, Verdict(drewWide && wide < 60.0));
    std::printf(
        "  per-pixel MPFR %.0f s (estimated from %zu pixels in %.2f s): %.0f times slower\n\n",
        wideExactEstimate, wideSample, wideExactSample, wideExactEstimate / wide);
    pass = pass && drewWide && wide < 60.0;
  }

  // 4. Accuracy past the 80-bit exponent.
  std::printf("Past the 80-bit exponent: determined pixels against MPFR\n");
  for (const deepviews::WideCase& view : deepviews::WideCases()) {
    if (quick && view.testWidth == 0) continue;
    const std::int32_t width = view.testWidth == 0 ? 4 : 2 * view.testWidth;
    const std::int32_t height = width * 3 / 4;
    engine::InitFractalParams();
    graphics::vesaScreen.SetModeByIndex(5);
    deepviews::SetWideCase(view, width, height, 5);
    const Clock::time_point caseStart = Clock::now();
    engine::DrawFractal();
    const bool drewWide = engine::deepDrawing.wide;
    const deepviews::Determined d = deepviews::CompareDetermined(width, height, cores);
    const bool ok = drewWide && d.wrong == 0;
    std::printf(
        "  %-46s %3zu pixels, %zu undetermined, %zu wrong, %zu counts %u..%u (%.1f s): %s\n",
        view.name, d.pixels, d.undetermined, d.wrong, d.counts, d.lowest, d.highest,
        Seconds(caseStart), Verdict(ok));
    pass = pass && ok;
  }

  // 5. Long and deep.
  pass = LongAndDeep(cores) && pass;
  std::printf("\n%s\n", pass ? "PASS" : "FAIL");
  graphics::vesaScreen.Done();
  return pass ? 0 : 1;
}
