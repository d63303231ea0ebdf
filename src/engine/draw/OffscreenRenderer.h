// Pictures of any size drawn off-screen: the current fractal computed at W x H pixels (each the
// average of N x N samples) through the same per-pixel path and colouring as the screen, and
// handed on in bands of RGB rows, so memory does not grow with the picture's height. All cores
// compute; the pixels are those of one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/EngineState.h"
#include "graphics/Palette.h"

namespace engine {

struct BandTarget;
struct Picture;

constexpr std::int32_t kLargestPictureSide = 65535;
constexpr std::int32_t kMostSupersampling = 8;

// Rows firstRow..firstRow + rows - 1 of the picture, each `width` pixels of red, green, blue
// (8 bits each), row after row.
struct RgbBand {
  std::int32_t firstRow = 0;
  std::int32_t rows = 0;
  std::int32_t width = 0;
  const std::uint8_t* rgb = nullptr;
};

// Takes the bands in order of their rows, on the thread that called RenderPicture. False stops
// the drawing (a failed write).
class BandSink {
 public:
  virtual ~BandSink() = default;
  virtual bool TakeBand(const RgbBand& band) noexcept = 0;
};

// Fills what the colouring reads (pixelIter, lastZ, pointX, pointY) for samples
// colFirst..colFirst + count - 1 of one sample row, and blank[i] = 1 for a sample that shows no
// point of the plane (colour 0, as the Sphere style leaves them), else 0. Sample coordinates are
// those of the picture drawn at sampleWidth x sampleHeight (W N x H N). Called on worker
// threads, several rows at once; a source must only read shared state. The standard source
// iterates each sample's point by the Normal style's rule (x by repeated addition along the
// row, y by repeated subtraction from row to row) through the routine chosen for the drawing,
// or for a deep view through the perturbed routines on deltas from its centre (as DrawFractal
// does); another source may stand in for it.
class SampleSource {
 public:
  virtual ~SampleSource() = default;
  // Called once on the calling thread before any row, after the drawing has been prepared.
  // False refuses the drawing (RenderResult::NoMemory).
  virtual bool Begin(std::int32_t sampleWidth, std::int32_t sampleHeight) noexcept = 0;
  virtual void ComputeRow(std::int32_t sampleRow, std::int32_t colFirst, std::int32_t count,
                          PixelState* pixels, std::uint8_t* blank) noexcept = 0;
};

// The standard source, for a source that hands some samples on to it and for tests. Its Begin
// reads the current fractal and the routine PrepareOffscreenDrawing chose.
std::unique_ptr<SampleSource> MakeStandardSampleSource();

struct RenderRequest {
  std::int32_t width = 0;  // 1..kLargestPictureSide
  std::int32_t height = 0;
  std::int32_t supersampling = 1;  // 1..kMostSupersampling: N x N samples per pixel
  unsigned threads = 0;            // 0: DrawingThreadCount()
  // Set from elsewhere (Ctrl+C) to stop; checked between sample rows.
  const std::atomic<bool>* stop = nullptr;
  // Called on the calling thread after each band with the pixels handed on so far.
  std::function<void(std::uint64_t donePixels, std::uint64_t totalPixels)> progress;
  // nullptr: the standard source (above).
  SampleSource* source = nullptr;
  // The palette of a 4- or 8-bit drawing; nullptr: OffscreenPalette().
  const graphics::Palette* palette = nullptr;
};

enum class RenderResult : std::uint8_t {
  Complete,    // every band was handed on
  Stopped,     // `stop` was set; bands already handed on stay, the rest never come
  SinkFailed,  // the sink refused a band
  NoMemory,    // the band buffers could not be had
  BadRequest,  // a size or supersampling out of range
};

// The palette an 8-bit drawing of the current fractal colours through off-screen: the colour
// map its values name when that file loads, else the standard palette the card starts with.
// The screen's palette and the DAC are not touched.
graphics::Palette OffscreenPalette() noexcept;
// The same for the colour map the picture's values name.
graphics::Palette OffscreenPalette(const Picture& picture) noexcept;

// Prepares the current fractal as a drawing start does (formulas validated, maxIter raised to 2,
// rotations of 0 made 0.01, the routine chosen), so that afterwards its persistent block holds
// what the picture's values will hold. RenderPicture calls it itself; a writer that stores the
// values ahead of the pixels calls it first.
void PrepareOffscreenDrawing() noexcept;

// Draws the current fractal at request.width x request.height. Every pixel is computed (Fast and
// Preview draw as Normal; Sphere stays a sphere, fitted to the sample picture; pixels off it are
// colour 0). Depth 8 (the values' bitsPerPixel 4 or 8) colours through OffscreenPalette at
// 8 bits per channel (level x 4); 15, 16 and 24 take the three formulas' bytes as they are; any
// other depth is refused (BadRequest). With
// supersampling N each channel is the sum of its N x N samples divided by N², rounded half up.
// A deep view deep enough at the sample size draws by perturbation, as on the screen. The
// fractal's window, modes and stop position are left as they are (its derived width and height
// become the sample picture's); interrupted is set when the drawing stopped.
RenderResult RenderPicture(const RenderRequest& request, BandSink& sink) noexcept;

// The current fractal as a picture of the request's size, supersampling and palette (when it
// gives one), and the target of its other fields (copying the progress callback may throw).
Picture RequestedPicture(const RenderRequest& request) noexcept;
BandTarget RequestedTarget(const RenderRequest& request);

}  // namespace engine
