#include "engine/draw/OffscreenRenderer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "engine/core/FractalParams.h"
#include "engine/core/Picture.h"
#include "engine/deep/Perturbation.h"
#include "engine/draw/Colouring.h"
#include "engine/draw/DistanceColouring.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/draw/DrawingColourMap.h"
#include "engine/draw/DrawingPlan.h"
#include "engine/draw/PictureSetup.h"
#include "engine/draw/Render.h"
#include "engine/draw/SphereMap.h"
#include "engine/iterate/IterationFormulas.h"
#include "engine/iterate/PairedLoops.h"
#include "graphics/ColourMap.h"
#include "platform/VideoCard.h"

namespace engine {

namespace {

// Samples mapped together on the Sphere style or with inversion: a run for the paired loops,
// small enough to stay in the cache.
constexpr std::int32_t kChunk = 256;
// Samples computed and coloured together on the plane: one run of the paired loops.
constexpr std::int32_t kPiece = 1024;
// A band holds at most about this many samples, and a drawing has about kBandsPerThread bands
// for each thread where its rows allow, so the last bands are short and the threads finish
// together. Each sample row seeds its own RND, so the pixels do not depend on where bands
// begin.
constexpr std::int64_t kBandSamples = 32768;
constexpr std::int64_t kBandsPerThread = 16;
constexpr std::int32_t kMostBandRows = 64;
static_assert(std::is_trivially_copyable_v<PixelState>);

void NoDacBlock(const graphics::Palette&) noexcept {}

// The standard source: the plane's points by the Normal style's rule, or the Sphere style's
// mapping, through the routine SelectFormula chose.
class StandardSamples final : public SampleSource {
 public:
  StandardSamples() noexcept = default;
  // A picture's own drawing: its plan comes from the setup, and nothing global is touched.
  explicit StandardSamples(const PictureSetup& setup) noexcept : setup_(&setup) {}

  // The samples of one picture pixel across (N of N x N): DIST counts picture pixels.
  void SetSamplesPerPixel(std::int32_t n) noexcept { samplesPerPixel_ = n; }

  bool Begin(std::int32_t sampleWidth, std::int32_t sampleHeight) noexcept override {
    try {
      columnX_.resize(static_cast<std::size_t>(sampleWidth));
      rowY_.resize(static_cast<std::size_t>(sampleHeight));
    } catch (const std::bad_alloc&) {
      return false;
    }
    // The drawing as DrawFractal plans it for a window of the sample picture's size; a deep
    // view then takes the perturbed routines and deltas from its centre.
    if (setup_ != nullptr) {
      drawing_ =
          PlanDrawing(setup_->settled.values, setup_->state, setup_->Colours(), setup_->constants,
                      sampleWidth, sampleHeight, sampleWidth, sampleHeight);
      PrepareDeepDrawing(drawing_, setup_->settled, setup_->state);
    } else {
      FractalParams& params = fractalParams;
      drawing_ = PlanDrawing(params, engineState, CurrentColourContext(params, nullptr),
                             CurrentIterationConstants(), sampleWidth, sampleHeight, sampleWidth,
                             sampleHeight);
      params.width = sampleWidth;
      params.height = sampleHeight;
      PrepareDeepDrawing(drawing_);
    }
    const FractalParams& params = setup_ != nullptr ? setup_->settled.values : fractalParams;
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
    sphere_ = params.drawStyle == kSphereStyle;
    // The sample picture is the whole window: width and windowWidth are the same.
    if (sphere_) geometry_ = PlanSphere(params, drawing_);
    return drawing_.routine != nullptr;
  }

  void ComputeRow(std::int32_t sampleRow, std::int32_t colFirst, std::int32_t count,
                  PixelState* pixels, std::uint8_t* blank) noexcept override {
    if (!sphere_ && !drawing_.inverted) {
      ComputePlaneRow(sampleRow, colFirst, count, pixels, blank);
      return;
    }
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
          x = columnX_[static_cast<std::size_t>(colFirst) + static_cast<std::size_t>(i)];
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
  // A run of the plane's points with nothing to map or invert: the routine writes straight
  // into the caller's pixels, its x from the row of column values, and the paired loop gets
  // the whole run (up to kPiece points) at once, so its last lane runs alone once per run. Each
  // pixel starts as fresh as Iterate's results do.
  void ComputePlaneRow(std::int32_t sampleRow, std::int32_t colFirst, std::int32_t count,
                       PixelState* pixels, std::uint8_t* blank) const noexcept {
    PixelState fresh;
    fresh.constants = &drawing_.constants;
    const Extended y = rowY_[static_cast<std::size_t>(sampleRow)];
    Extended ys[kPiece];
    while (count > 0) {
      const std::int32_t n = std::min(count, kPiece);
      const auto points = static_cast<std::size_t>(n);
      const Extended* xs = &columnX_[static_cast<std::size_t>(colFirst)];
      // Copied as bytes: assigned, 80-bit fields would each go through the x87 stack.
      for (std::size_t i = 0; i < points; ++i) std::memcpy(&pixels[i], &fresh, sizeof fresh);
      std::memset(blank, 0, points);
      if (drawing_.paired != nullptr) {
        for (std::size_t i = 0; i < points; ++i) std::memcpy(&ys[i], &y, sizeof y);
        drawing_.paired(points, xs, ys, pixels);
      } else {
        for (std::size_t i = 0; i < points; ++i) {
          pixels[i].pixelIter = drawing_.routine(xs[i], y, pixels[i]);
        }
      }
      if (drawing_.deep) {
        const Extended pointY = drawing_.pointY + y;
        for (std::size_t i = 0; i < points; ++i) {
          pixels[i].pointX = drawing_.pointX + xs[i];
          pixels[i].pointY = pointY;
        }
      } else {
        for (std::size_t i = 0; i < points; ++i) {
          std::memcpy(&pixels[i].pointX, &xs[i], sizeof y);
          std::memcpy(&pixels[i].pointY, &y, sizeof y);
        }
      }
      pixels += n;
      blank += n;
      colFirst += n;
      count -= n;
    }
  }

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
  const PictureSetup* setup_ = nullptr;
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
  // The colouring: the formulas and settings of the drawing, compiled where there was memory
  // for it (else through the formulas' interpreter).
  ColourContext context;
  const DrawingColours* colours = nullptr;
  const std::atomic<bool>* stop = nullptr;
  std::atomic<bool> cancelled{false};

  bool Stopping() const noexcept {
    return cancelled.load(std::memory_order_relaxed) ||
           (stop != nullptr && stop->load(std::memory_order_relaxed));
  }
};

// Per thread: the samples of one run and the channel sums of one output row. Kept by each
// thread from one drawing to the next, so a frame of the view allocates none of it again.
struct Scratch {
  std::vector<PixelState> pixels;
  std::vector<std::uint8_t> blank;
  std::vector<std::uint32_t> sums;

  // May throw std::bad_alloc.
  void Allocate(const Job& job) {
    pixels.resize(kPiece);
    blank.resize(kPiece);
    sums.resize(static_cast<std::size_t>(job.width) * 3);
  }
};

thread_local Scratch threadScratch;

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
  const std::uint8_t colourDepth = job.depth <= 8 ? 8 : job.depth;
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* out = rgb + static_cast<std::size_t>(r) * static_cast<std::size_t>(job.width) * 3;
    // With one sample a pixel the mean is the sample: the channels go straight into the row.
    if (n > 1) std::fill(scratch.sums.begin(), scratch.sums.end(), 0u);
    for (std::int32_t sy = 0; sy < n; ++sy) {
      if (job.Stopping()) return false;
      const std::int32_t sampleRow = (firstRow + r) * n + sy;
      UseThreadRandom(RowSeed(sampleRow));
      for (std::int32_t colFirst = 0; colFirst < sampleWidth; colFirst += kPiece) {
        const std::int32_t count = std::min(kPiece, sampleWidth - colFirst);
        job.source->ComputeRow(sampleRow, colFirst, count, scratch.pixels.data(),
                               scratch.blank.data());
        for (std::int32_t i = 0; i < count; ++i) {
          graphics::Colour3 colour{0, 0, 0};
          if (scratch.blank[static_cast<std::size_t>(i)] == 0) {
            const PixelState& pixel = scratch.pixels[static_cast<std::size_t>(i)];
            colour = job.colours != nullptr ? job.colours->Colour(pixel)
                                            : ComputeColour(job.context, pixel, colourDepth);
          }
          std::uint32_t channels[3] = {colour[0], colour[1], colour[2]};
          if (colourDepth == 8) {
            const graphics::PaletteEntry& entry = job.palette.entries[colour[0]];
            channels[0] = (entry.red & 0x3Fu) * 4u;
            channels[1] = (entry.green & 0x3Fu) * 4u;
            channels[2] = (entry.blue & 0x3Fu) * 4u;
          }
          if (n == 1) {
            std::uint8_t* pixelOut = &out[static_cast<std::size_t>(colFirst + i) * 3];
            for (std::size_t k = 0; k < 3; ++k)
              pixelOut[k] = static_cast<std::uint8_t>(channels[k]);
          } else {
            std::uint32_t* sum = &scratch.sums[static_cast<std::size_t>((colFirst + i) / n) * 3];
            for (std::size_t k = 0; k < 3; ++k) sum[k] += channels[k];
          }
        }
      }
    }
    if (n == 1) continue;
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

// The bands computed by the drawing workers into a ring of slots, taken in order by the
// caller. A worker starts band b only once band b - slots has been handed on, so memory stays
// at `slots` bands however tall the picture is. Each sample row seeds its own RND, so the
// workers leave the platform's generator alone. On one thread the caller computes each band
// when it takes it.
class BandRing {
 public:
  BandRing(Job& job, unsigned threads)
      : job_(job), workers_(threads > 1 ? threads : 0), slots_(threads > 1 ? 4 * threads + 4 : 1) {
    const std::size_t bandBytes =
        static_cast<std::size_t>(job.bandRows) * static_cast<std::size_t>(job.width) * 3;
    buffers_.resize(slots_);
    for (std::vector<std::uint8_t>& buffer : buffers_) buffer.resize(bandBytes);
    complete_.assign(slots_, 0);
    PipelineOptions options;
    options.ahead = slots_;
    options.seedWorkers = false;
    pipeline_ = std::make_unique<UnitPipeline>(
        static_cast<std::size_t>(job.bands), workers_,
        [this](UnitPipeline&, std::size_t band) { Compute(band); }, options);
  }

  ~BandRing() {
    // Bands under way stop at their next sample row; the pipeline then joins its workers.
    job_.cancelled = true;
    pipeline_.reset();
  }

  BandRing(const BandRing&) = delete;
  BandRing& operator=(const BandRing&) = delete;

  // Waits for the band; nullptr when it was not computed (the drawing is stopping, or the
  // pipeline had no room for its bookkeeping).
  const std::uint8_t* Take(std::int32_t band) noexcept {
    pipeline_->WaitFor(static_cast<std::size_t>(band));
    const std::size_t slot = static_cast<std::size_t>(band) % slots_;
    return complete_[slot] == 1 ? buffers_[slot].data() : nullptr;
  }

  void Release(std::int32_t band) noexcept {
    complete_[static_cast<std::size_t>(band) % slots_] = 0;
    pipeline_->Release(static_cast<std::size_t>(band));
  }

 private:
  void Compute(std::size_t band) noexcept {
    const std::size_t slot = band % slots_;
    const bool done =
        Prepared() &&
        ComputeBand(job_, threadScratch, static_cast<std::int32_t>(band), buffers_[slot].data());
    complete_[slot] = done ? 1 : 0;
  }

  // The calling thread's scratch sized for the job; false without the memory for it (the band
  // is then not computed and the drawing ends with NoMemory).
  bool Prepared() noexcept {
    try {
      threadScratch.Allocate(job_);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  Job& job_;
  unsigned workers_;
  std::size_t slots_;
  std::vector<std::vector<std::uint8_t>> buffers_;
  std::vector<std::uint8_t> complete_;
  std::unique_ptr<UnitPipeline> pipeline_;
};

RenderResult HandOn(Job& job, BandSink& sink, const BandTarget& request, std::int32_t band,
                    const std::uint8_t* rgb) noexcept {
  const RgbBand out = BandOf(job, band, rgb);
  if (!sink.TakeBand(out)) return RenderResult::SinkFailed;
  if (request.progress) {
    const auto total =
        static_cast<std::uint64_t>(job.width) * static_cast<std::uint64_t>(job.height);
    const auto done =
        static_cast<std::uint64_t>(out.firstRow + out.rows) * static_cast<std::uint64_t>(job.width);
    try {
      request.progress(done, total);
    } catch (...) {
      // A progress display that fails leaves the drawing alone.
    }
  }
  return RenderResult::Complete;
}

RenderResult RunJob(Job& job, BandSink& sink, const BandTarget& request, unsigned threads) {
  BandRing ring(job, threads);
  for (std::int32_t band = 0; band < job.bands; ++band) {
    if (job.Stopping()) return RenderResult::Stopped;
    const std::uint8_t* rgb = ring.Take(band);
    if (rgb == nullptr) return job.Stopping() ? RenderResult::Stopped : RenderResult::NoMemory;
    const RenderResult handed = HandOn(job, sink, request, band, rgb);
    if (handed != RenderResult::Complete) return handed;
    ring.Release(band);
  }
  return RenderResult::Complete;
}

// The colour map at that path (none when empty), else the standard palette the card starts
// with. The screen's palette and the DAC are not touched.
graphics::Palette OffscreenPaletteOfMap(const std::string& path) noexcept {
  graphics::Palette palette;
  if (!path.empty()) {
    graphics::DacAccess noDac;
    noDac.writeBlock = &NoDacBlock;
    if (graphics::LoadColourMap(path, palette, noDac) == error::kNone) return palette;
  }
  std::memcpy(palette.bytes(), platform::StandardDacRegisters(), sizeof palette.entries);
  return palette;
}

}  // namespace

std::unique_ptr<SampleSource> MakeStandardSampleSource() {
  return std::make_unique<StandardSamples>();
}

graphics::Palette OffscreenPalette() noexcept {
  return OffscreenPaletteOfMap(DrawingColourMapPath());
}

graphics::Palette OffscreenPalette(const Picture& picture) noexcept {
  return OffscreenPaletteOfMap(DrawingColourMapPath(picture.values.mapFile.view()));
}

void PrepareOffscreenDrawing() noexcept {
  SettleDrawingValues();
  SelectFormula();
  engineState.interrupted = 0;
}

namespace {

bool ValidPicture(const Picture& picture) noexcept {
  const std::uint8_t depth = picture.values.bitsPerPixel;
  return picture.width >= 1 && picture.width <= kLargestPictureSide && picture.height >= 1 &&
         picture.height <= kLargestPictureSide && picture.supersampling >= 1 &&
         picture.supersampling <= kMostSupersampling &&
         (depth == 4 || depth == 8 || depth == 15 || depth == 16 || depth == 24);
}

// Draws the picture's bands from the source, coloured in the context given.
RenderResult DrawBands(const Picture& picture, SampleSource& source, const ColourContext& context,
                       const graphics::Palette& palette, const BandTarget& target,
                       BandSink& sink) noexcept {
  Job job;
  job.source = target.source != nullptr ? target.source : &source;
  job.width = picture.width;
  job.height = picture.height;
  job.n = picture.supersampling;
  job.depth = picture.values.bitsPerPixel;
  job.stop = target.stop;
  const unsigned threads = target.threads != 0 ? target.threads : DrawingThreadCount();
  const std::int64_t samplesPerRow = static_cast<std::int64_t>(job.width) * job.n * job.n;
  std::int64_t bandRows = (kBandSamples + samplesPerRow - 1) / samplesPerRow;
  if (threads > 1) bandRows = std::min(bandRows, job.height / (kBandsPerThread * threads));
  job.bandRows = static_cast<std::int32_t>(std::clamp<std::int64_t>(bandRows, 1, kMostBandRows));
  job.bands = (job.height + job.bandRows - 1) / job.bandRows;
  job.palette = palette;
  job.context = context;
  if (!job.source->Begin(job.width * job.n, job.height * job.n)) return RenderResult::NoMemory;
  const std::uint8_t depth = job.depth;
  const std::unique_ptr<const DrawingColours> colours =
      DrawingColours::Make(context, depth <= 8 ? 8 : depth);
  job.colours = colours.get();

  try {
    return RunJob(job, sink, target, threads);
  } catch (const std::exception&) {
    // No memory for the bands, or no thread could be started.
    return RenderResult::NoMemory;
  }
}

}  // namespace

void LeaveAsRendered(const Picture& picture, RenderResult result) noexcept {
  if (result == RenderResult::BadRequest || !ValidPicture(picture)) return;
  ApplyPictureToGlobals(picture);
  PrepareOffscreenDrawing();
  const bool stopped = result == RenderResult::Stopped;
  engineState.interrupted = stopped ? 1 : 0;
  fractalParams.interrupted = stopped ? 1 : 0;
}

RenderResult RenderOwnValues(const Picture& picture, const BandTarget& target,
                             BandSink& sink) noexcept {
  return target.source != nullptr ? Render(picture, target, sink)
                                  : RenderAlone(picture, target, sink);
}

RenderResult Render(const Picture& picture, const BandTarget& target, BandSink& sink) noexcept {
  if (!ValidPicture(picture)) return RenderResult::BadRequest;
  ApplyPictureToGlobals(picture);
  PrepareOffscreenDrawing();
  StandardSamples standard;
  standard.SetSamplesPerPixel(picture.supersampling);
  // The MAP formulas read the screen's palette as the drawing found it.
  const graphics::Palette mapPalette = graphics::vesaScreen.palette;
  graphics::Palette palette;
  if (picture.values.bitsPerPixel <= 8) {
    palette = picture.hasPalette ? picture.palette : OffscreenPalette();
  }
  const RenderResult result = DrawBands(
      picture, standard, CurrentColourContext(fractalParams, &mapPalette), palette, target, sink);
  const bool stopped = result == RenderResult::Stopped;
  engineState.interrupted = stopped ? 1 : 0;
  fractalParams.interrupted = stopped ? 1 : 0;
  return result;
}

bool PictureDrawnDeep(const Picture& picture) noexcept {
  const DeepView& deep = picture.deep;
  // Sample sizes held within 32 bits for a picture of any size, valid or not.
  const auto samples = [&](std::int32_t side) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(side) * picture.supersampling, 0, INT32_MAX));
  };
  DeepView drawn;
  try {
    return DeepViewToDraw(picture.values, deep, PictureHoldsDeepView(picture), picture.parameter,
                          samples(picture.width), samples(picture.height), drawn);
  } catch (...) {
    return false;
  }
}

RenderResult RenderAlone(const Picture& picture, const BandTarget& target,
                         BandSink& sink) noexcept {
  if (!ValidPicture(picture) || target.source != nullptr) {
    return RenderResult::BadRequest;
  }
  std::unique_ptr<PictureSetup> setup;
  try {
    setup = std::make_unique<PictureSetup>();
  } catch (const std::bad_alloc&) {
    return RenderResult::NoMemory;
  }
  SetUpPicture(picture, *setup);
  StandardSamples samples(*setup);
  samples.SetSamplesPerPixel(picture.supersampling);
  graphics::Palette palette;
  if (picture.values.bitsPerPixel <= 8) {
    palette = setup->settled.hasPalette ? setup->settled.palette : OffscreenPalette(setup->settled);
  }
  return DrawBands(setup->settled, samples, setup->Colours(), palette, target, sink);
}

Picture RequestedPicture(const RenderRequest& request) noexcept {
  Picture picture = PictureFromGlobals();
  picture.width = request.width;
  picture.height = request.height;
  picture.supersampling = request.supersampling;
  if (request.palette != nullptr) {
    picture.hasPalette = true;
    picture.palette = *request.palette;
  }
  return picture;
}

BandTarget RequestedTarget(const RenderRequest& request) {
  BandTarget target;
  target.threads = request.threads;
  target.stop = request.stop;
  target.source = request.source;
  target.progress = request.progress;
  return target;
}

RenderResult RenderPicture(const RenderRequest& request, BandSink& sink) noexcept {
  const Picture picture = RequestedPicture(request);
  BandTarget target;
  try {
    target = RequestedTarget(request);
  } catch (...) {
    return RenderResult::NoMemory;
  }
  return Render(picture, target, sink);
}

}  // namespace engine
