#include "engine/OffscreenRenderer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "engine/Colouring.h"
#include "engine/DistanceColouring.h"
#include "engine/DrawWorkers.h"
#include "engine/DrawingColourMap.h"
#include "engine/DrawingPlan.h"
#include "engine/FractalParams.h"
#include "engine/IterationFormulas.h"
#include "engine/PairedLoops.h"
#include "engine/Perturbation.h"
#include "engine/SphereMap.h"
#include "graphics/ColourMap.h"
#include "platform/VideoCard.h"

namespace engine {

namespace {

// Samples computed together: a run for the paired loops, small enough to stay in the cache.
constexpr std::int32_t kChunk = 256;
// A band holds about this many samples, whatever the thread count, so bands (and with them the
// RND seeds) are the same for every run.
constexpr std::int64_t kBandSamples = 32768;
constexpr std::int32_t kMostBandRows = 64;

void NoDacBlock(const graphics::Palette&) noexcept {}

// The standard source: the plane's points by the Normal style's rule, or the Sphere style's
// mapping, through the routine SelectFormula chose.
class StandardSamples final : public SampleSource {
 public:
  // The samples of one picture pixel across (N of N x N): DIST counts picture pixels.
  void SetSamplesPerPixel(std::int32_t n) noexcept { samplesPerPixel_ = n; }

  bool Begin(std::int32_t sampleWidth, std::int32_t sampleHeight) noexcept override {
    FractalParams& params = fractalParams;
    try {
      columnX_.resize(static_cast<std::size_t>(sampleWidth));
      rowY_.resize(static_cast<std::size_t>(sampleHeight));
    } catch (const std::bad_alloc&) {
      return false;
    }
    // The drawing as DrawFractal plans it for a window of the sample picture's size; a deep
    // view then takes the perturbed routines and deltas from its centre.
    drawing_ = Drawing{};
    drawing_.width = sampleWidth;
    drawing_.height = sampleHeight;
    drawing_.windowWidth = sampleWidth;
    drawing_.windowHeight = sampleHeight;
    drawing_.xMin = params.xMin;
    drawing_.yMax = params.yMax;
    drawing_.stepX = (params.xMax - params.xMin) / sampleWidth;
    drawing_.stepY = (params.yMax - params.yMin) / sampleHeight;
    drawing_.routine = engineState.formulaRoutine;
    drawing_.inverted = drawing_.routine == &InversionWrapper;
    drawing_.paired =
        PairedRoutineFor(drawing_.inverted ? engineState.innerRoutine : drawing_.routine);
    drawing_.constants = CurrentIterationConstants();
    params.width = sampleWidth;
    params.height = sampleHeight;
    PrepareDeepDrawing(drawing_);
    PlanDistanceColouring(drawing_, params, params.bitsPerPixel <= 8 ? 8 : params.bitsPerPixel,
                          samplesPerPixel_);
    // Running sums, as the Normal style walks a row and the rows.
    Extended x = drawing_.xMin;
    for (Extended& column : columnX_) {
      column = x;
      x += drawing_.stepX;
    }
    Extended y = drawing_.yMax;
    for (Extended& row : rowY_) {
      row = y;
      y -= drawing_.stepY;
    }
    sphere_ = params.drawStyle == 2;
    if (sphere_) {
      geometry_.halfWidth = sampleWidth / 2;
      geometry_.halfHeight = sampleHeight / 2;
      geometry_.radius = geometry_.halfHeight;
      geometry_.centreX = (params.xMax - params.xMin) / 2.0L + params.xMin;
      geometry_.centreY = (params.yMax - params.yMin) / 2.0L + params.yMin;
      geometry_.scale = 1.0L / (3.0L / (params.xMax - params.xMin));
      // The sample picture is the whole window: width and windowWidth are the same.
      FinishSphere(drawing_, params.rotateX, params.rotateY, geometry_);
    }
    return drawing_.routine != nullptr;
  }

  void ComputeRow(std::int32_t sampleRow, std::int32_t colFirst, std::int32_t count,
                  PixelState* pixels, std::uint8_t* blank) noexcept override {
    Extended xs[kChunk];
    Extended ys[kChunk];
    while (count > 0) {
      const std::int32_t n = std::min(count, kChunk);
      std::int32_t points = 0;
      // The points of the run that show the plane, packed; `slot` says where each belongs.
      std::int32_t slot[kChunk];
      for (std::int32_t i = 0; i < n; ++i) {
        Extended x = 0.0L, y = 0.0L;
        if (sphere_) {
          if (!OnSphereBox(colFirst + i, sampleRow) ||
              !SphereMapWide(geometry_, colFirst + i, sampleRow, x, y)) {
            blank[i] = 1;
            continue;
          }
        } else {
          x = columnX_[static_cast<std::size_t>(colFirst + i)];
          y = rowY_[static_cast<std::size_t>(sampleRow)];
        }
        blank[i] = 0;
        xs[points] = x;
        ys[points] = y;
        slot[points] = i;
        ++points;
      }
      Iterate(points, xs, ys, slot, pixels);
      pixels += n;
      blank += n;
      colFirst += n;
      count -= n;
    }
  }

 private:
  // The square the Sphere style walks: its rows and columns from centre - radius up to, not
  // including, centre + radius.
  bool OnSphereBox(std::int64_t col, std::int64_t row) const noexcept {
    const std::int64_t r = geometry_.radius;
    return col >= geometry_.halfWidth - r && col < geometry_.halfWidth + r &&
           row >= geometry_.halfHeight - r && row < geometry_.halfHeight + r;
  }

  void Iterate(std::int32_t points, const Extended* xs, const Extended* ys,
               const std::int32_t* slot, PixelState* pixels) const noexcept {
    if (points == 0) return;
    PixelState results[kChunk];
    for (PixelState& result : results) result.constants = &drawing_.constants;
    const auto count = static_cast<std::size_t>(points);
    const PairedRoutine paired = drawing_.paired;
    if (paired != nullptr) {
      if (drawing_.inverted) {
        Extended ix[kChunk];
        Extended iy[kChunk];
        for (std::size_t i = 0; i < count; ++i) {
          ix[i] = xs[i];
          iy[i] = ys[i];
          InvertPoint(drawing_.constants, ix[i], iy[i]);
        }
        paired(count, ix, iy, results);
      } else {
        paired(count, xs, ys, results);
      }
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        results[i].pixelIter = drawing_.routine(xs[i], ys[i], results[i]);
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      results[i].pointX = drawing_.deep ? drawing_.pointX + xs[i] : xs[i];
      results[i].pointY = drawing_.deep ? drawing_.pointY + ys[i] : ys[i];
      pixels[slot[i]] = results[i];
    }
  }

  std::vector<Extended> columnX_;
  std::vector<Extended> rowY_;
  Drawing drawing_;
  bool sphere_ = false;
  SphereGeometry geometry_;
  std::int32_t samplesPerPixel_ = 1;
};

// What every band of one drawing shares.
struct Job {
  SampleSource* source = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t n = 1;
  std::int32_t bandRows = 1;
  std::int32_t bands = 0;
  std::uint8_t depth = 8;
  graphics::Palette palette;
  const DrawingColours* colours = nullptr;  // null: through the formulas' interpreter
  const std::atomic<bool>* stop = nullptr;
  std::atomic<bool> cancelled{false};

  bool Stopping() const noexcept {
    return cancelled.load(std::memory_order_relaxed) ||
           (stop != nullptr && stop->load(std::memory_order_relaxed));
  }
};

// Per thread: the samples of one run and the channel sums of one output row.
struct Scratch {
  std::vector<PixelState> pixels;
  std::vector<std::uint8_t> blank;
  std::vector<std::uint32_t> sums;

  void Allocate(const Job& job) {
    pixels.resize(kChunk);
    blank.resize(kChunk);
    sums.resize(static_cast<std::size_t>(job.width) * 3);
  }
};

// RND of the formulas gives the same values on every run: each sample row starts its own
// generator from its number.
std::uint64_t RowSeed(std::int32_t sampleRow) noexcept {
  std::uint64_t z = 0x5A454C5641524E31ull + static_cast<std::uint64_t>(sampleRow);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Computes band `band` into rgb (bandRows x width x 3). False when the drawing is stopping.
bool ComputeBand(Job& job, Scratch& scratch, std::int32_t band, std::uint8_t* rgb) noexcept {
  const std::int32_t n = job.n;
  const std::int32_t sampleWidth = job.width * n;
  const std::uint32_t n2 = static_cast<std::uint32_t>(n * n);
  const std::int32_t firstRow = band * job.bandRows;
  const std::int32_t rows = std::min(job.bandRows, job.height - firstRow);
  const FractalParams& params = fractalParams;
  const std::uint8_t colourDepth = job.depth <= 8 ? 8 : job.depth;
  for (std::int32_t r = 0; r < rows; ++r) {
    std::fill(scratch.sums.begin(), scratch.sums.end(), 0u);
    for (std::int32_t sy = 0; sy < n; ++sy) {
      if (job.Stopping()) return false;
      const std::int32_t sampleRow = (firstRow + r) * n + sy;
      UseThreadRandom(RowSeed(sampleRow));
      for (std::int32_t colFirst = 0; colFirst < sampleWidth; colFirst += kChunk) {
        const std::int32_t count = std::min(kChunk, sampleWidth - colFirst);
        job.source->ComputeRow(sampleRow, colFirst, count, scratch.pixels.data(),
                               scratch.blank.data());
        for (std::int32_t i = 0; i < count; ++i) {
          graphics::Colour3 colour{0, 0, 0};
          if (scratch.blank[static_cast<std::size_t>(i)] == 0) {
            const PixelState& pixel = scratch.pixels[static_cast<std::size_t>(i)];
            colour = job.colours != nullptr ? job.colours->Colour(pixel)
                                            : ComputeColour(params, pixel, colourDepth);
          }
          std::uint32_t* sum = &scratch.sums[static_cast<std::size_t>((colFirst + i) / n) * 3];
          if (colourDepth == 8) {
            const graphics::PaletteEntry& entry = job.palette.entries[colour[0]];
            sum[0] += (entry.red & 0x3Fu) * 4u;
            sum[1] += (entry.green & 0x3Fu) * 4u;
            sum[2] += (entry.blue & 0x3Fu) * 4u;
          } else {
            sum[0] += colour[0];
            sum[1] += colour[1];
            sum[2] += colour[2];
          }
        }
      }
    }
    std::uint8_t* out = rgb + static_cast<std::size_t>(r) * job.width * 3;
    for (std::size_t c = 0; c < scratch.sums.size(); ++c) {
      // The mean, rounded half up.
      out[c] = static_cast<std::uint8_t>((2u * scratch.sums[c] + n2) / (2u * n2));
    }
  }
  return true;
}

RgbBand BandOf(const Job& job, std::int32_t band, const std::uint8_t* rgb) noexcept {
  RgbBand out;
  out.firstRow = band * job.bandRows;
  out.rows = std::min(job.bandRows, job.height - out.firstRow);
  out.width = job.width;
  out.rgb = rgb;
  return out;
}

// The bands computed ahead by the workers in a ring of slots, taken in order by the caller.
// A worker starts band b only once band b - slots has been handed on, so memory stays at
// `slots` bands however tall the picture is.
class BandRing {
 public:
  BandRing(Job& job, unsigned threads) : job_(job), slots_(2 * threads + 2) {
    const std::size_t bandBytes = static_cast<std::size_t>(job.bandRows) * job.width * 3;
    buffers_.resize(slots_);
    for (std::vector<std::uint8_t>& buffer : buffers_) buffer.resize(bandBytes);
    ready_.assign(slots_, -1);
    scratch_.resize(threads);
    for (Scratch& scratch : scratch_) scratch.Allocate(job);
    try {
      for (unsigned t = 0; t < threads; ++t) {
        workers_.emplace_back([this, t] { Work(scratch_[t]); });
      }
    } catch (...) {
      StopWorkers();
      throw;
    }
  }

  ~BandRing() { StopWorkers(); }

  // Waits for the band; nullptr when the drawing is stopping.
  const std::uint8_t* Take(std::int32_t band) noexcept {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t slot = static_cast<std::size_t>(band) % slots_;
    while (ready_[slot] != band) {
      if (job_.Stopping()) return nullptr;
      // Ctrl+C sets the stop flag from outside without a notification; look again soon.
      changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
    return buffers_[slot].data();
  }

  void Release(std::int32_t band) noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    consumed_ = band + 1;
    changed_.notify_all();
  }

 private:
  void StopWorkers() noexcept {
    job_.cancelled = true;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      changed_.notify_all();
    }
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

  void Work(Scratch& scratch) noexcept {
    for (;;) {
      std::int32_t band = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] {
          return job_.Stopping() || next_ >= job_.bands ||
                 next_ < consumed_ + static_cast<std::int32_t>(slots_);
        });
        if (job_.Stopping() || next_ >= job_.bands) return;
        band = next_++;
      }
      const std::size_t slot = static_cast<std::size_t>(band) % slots_;
      if (!ComputeBand(job_, scratch, band, buffers_[slot].data())) {
        std::lock_guard<std::mutex> lock(mutex_);
        changed_.notify_all();
        return;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      ready_[slot] = band;
      changed_.notify_all();
    }
  }

  Job& job_;
  std::size_t slots_;
  std::vector<std::vector<std::uint8_t>> buffers_;
  std::vector<std::int32_t> ready_;
  std::vector<Scratch> scratch_;
  std::int32_t next_ = 0;
  std::int32_t consumed_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> workers_;
};

RenderResult HandOn(Job& job, BandSink& sink, const RenderRequest& request, std::int32_t band,
                    const std::uint8_t* rgb) noexcept {
  const RgbBand out = BandOf(job, band, rgb);
  if (!sink.TakeBand(out)) return RenderResult::SinkFailed;
  if (request.progress) {
    const auto total = static_cast<std::uint64_t>(job.width) * job.height;
    const auto done = static_cast<std::uint64_t>(out.firstRow + out.rows) * job.width;
    try {
      request.progress(done, total);
    } catch (...) {
      // A progress display that fails leaves the drawing alone.
    }
  }
  return RenderResult::Complete;
}

RenderResult RunJob(Job& job, BandSink& sink, const RenderRequest& request, unsigned threads) {
  if (threads <= 1) {
    Scratch scratch;
    scratch.Allocate(job);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(job.bandRows) * job.width * 3);
    for (std::int32_t band = 0; band < job.bands; ++band) {
      if (!ComputeBand(job, scratch, band, rgb.data())) return RenderResult::Stopped;
      const RenderResult handed = HandOn(job, sink, request, band, rgb.data());
      if (handed != RenderResult::Complete) return handed;
    }
    return RenderResult::Complete;
  }
  BandRing ring(job, threads);
  for (std::int32_t band = 0; band < job.bands; ++band) {
    if (job.Stopping()) return RenderResult::Stopped;
    const std::uint8_t* rgb = ring.Take(band);
    if (rgb == nullptr) return RenderResult::Stopped;
    const RenderResult handed = HandOn(job, sink, request, band, rgb);
    if (handed != RenderResult::Complete) return handed;
    ring.Release(band);
  }
  return RenderResult::Complete;
}

}  // namespace

std::unique_ptr<SampleSource> MakeStandardSampleSource() {
  return std::make_unique<StandardSamples>();
}

graphics::Palette OffscreenPalette() noexcept {
  graphics::Palette palette;
  const std::string path = DrawingColourMapPath();
  if (!path.empty()) {
    graphics::DacAccess noDac;
    noDac.writeBlock = &NoDacBlock;
    if (graphics::LoadColourMap(path, palette, noDac) == error::kNone) return palette;
  }
  std::memcpy(palette.bytes(), platform::StandardDacRegisters(), sizeof palette.entries);
  return palette;
}

void PrepareOffscreenDrawing() noexcept {
  SettleDrawingValues();
  SelectFormula();
  engineState.interrupted = 0;
}

RenderResult RenderPicture(const RenderRequest& request, BandSink& sink) noexcept {
  const std::uint8_t depth = fractalParams.bitsPerPixel;
  if (request.width < 1 || request.width > kLargestPictureSide || request.height < 1 ||
      request.height > kLargestPictureSide || request.supersampling < 1 ||
      request.supersampling > kMostSupersampling ||
      !(depth == 4 || depth == 8 || depth == 15 || depth == 16 || depth == 24)) {
    return RenderResult::BadRequest;
  }
  PrepareOffscreenDrawing();

  StandardSamples standard;
  standard.SetSamplesPerPixel(request.supersampling);
  Job job;
  job.source = request.source != nullptr ? request.source : &standard;
  job.width = request.width;
  job.height = request.height;
  job.n = request.supersampling;
  job.depth = depth;
  job.stop = request.stop;
  const std::int64_t samplesPerRow = static_cast<std::int64_t>(job.width) * job.n * job.n;
  job.bandRows = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      (kBandSamples + samplesPerRow - 1) / samplesPerRow, 1, kMostBandRows));
  job.bands = (job.height + job.bandRows - 1) / job.bandRows;
  if (depth <= 8) job.palette = request.palette != nullptr ? *request.palette : OffscreenPalette();
  if (!job.source->Begin(job.width * job.n, job.height * job.n)) return RenderResult::NoMemory;
  const std::unique_ptr<const DrawingColours> colours =
      DrawingColours::Make(fractalParams, depth <= 8 ? 8 : depth);
  job.colours = colours.get();

  const unsigned threads = request.threads != 0 ? request.threads : DrawingThreadCount();
  RenderResult result = RenderResult::NoMemory;
  try {
    result = RunJob(job, sink, request, threads);
  } catch (const std::exception&) {
    // No memory for the bands, or no thread could be started.
    result = RenderResult::NoMemory;
  }
  const bool stopped = result == RenderResult::Stopped;
  engineState.interrupted = stopped ? 1 : 0;
  fractalParams.interrupted = stopped ? 1 : 0;
  return result;
}

}  // namespace engine
