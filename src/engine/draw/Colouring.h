// The colour of a computed pixel: the inside or outside formulas evaluated per channel and
// reduced to bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "formula/CompiledFormulas.h"
#include "graphics/VesaScreen.h"

namespace engine {

// Truncates toward zero to a 32-bit integer and keeps the low 8 bits: 255.9 gives 255, 256
// gives 0, -1 gives 255; NaN or a value beyond the 32-bit range gives 0.
std::uint8_t ToByte(Extended value) noexcept;

// Outside formulas when the count is below maxIter, inside ones otherwise. At 4 and 8 bits only
// the red formula is evaluated (the palette index); at 15, 16 and 24 bits red, green and blue.
// RND of the formulas coloured on the calling thread: a drawing's worker installs a generator
// of its own, seeded with `seed`; a thread without one draws from the platform's generator.
void UseThreadRandom(std::uint64_t seed) noexcept;

// What the colouring of one drawing reads besides the pixel: the formulas (the tokenised
// parsers of `params`), the iteration limit and bailout, the colouring settings and the palette
// the MAP formulas read. A drawing fills it once at its start; it stays read-only while pixels
// are coloured.
struct ColourContext {
  const FractalParams* params = nullptr;
  std::uint32_t maxIter = 0;
  Extended bailout = 0.0L;
  std::int16_t potentialMaxColor = 256;
  std::int16_t potentialSlope = 1000;
  std::int16_t decompColors = 256;
  const graphics::Palette* palette = nullptr;
};

// The context of the current drawing: the formulas of `params`, the limit and bailout of
// engineState, the special values, and the palette given.
ColourContext CurrentColourContext(const FractalParams& params,
                                   const graphics::Palette* palette) noexcept;

graphics::Colour3 ComputeColour(const ColourContext& context, const PixelState& pixel,
                                std::uint8_t depth) noexcept;

// The same in the current context, the MAP formulas reading the screen's palette.
graphics::Colour3 ComputeColour(const FractalParams& params, const PixelState& pixel,
                                std::uint8_t depth) noexcept;

// The colouring of one drawing: its six formulas compiled once, with the limit and bailout of
// engineState, the colour values of specialValues and the screen's palette as they are when the
// drawing starts. Colour(pixel) is ComputeColour(params, pixel, depth) with those values, to the
// bit, but without reading the tokens again. Read-only once built: the drawing's thread and all
// its workers share one.
class DrawingColours {
 public:
  // May throw std::bad_alloc.
  DrawingColours(const FractalParams& params, std::uint8_t depth);
  // The same for a drawing's own context: its formulas, limit, bailout, settings and palette.
  DrawingColours(const ColourContext& context, std::uint8_t depth);

  // Null when there is no memory for it; the drawing then colours through ComputeColour.
  static std::unique_ptr<const DrawingColours> Make(const FractalParams& params,
                                                    std::uint8_t depth) noexcept;
  static std::unique_ptr<const DrawingColours> Make(const ColourContext& context,
                                                    std::uint8_t depth) noexcept;

  // RND draws from the calling thread's generator, as ComputeColour does.
  graphics::Colour3 Colour(const PixelState& pixel) const noexcept;

 private:
  // Outside colours are kept per count for counts up to this when the outside formulas read
  // the count alone.
  static constexpr std::uint32_t kMostKeptCounts = 65536;

  graphics::Colour3 Computed(const PixelState& pixel) const noexcept;

  std::uint32_t maxIter_ = 0;
  int channels_ = 0;  // 1 at 4 and 8 bits, 3 at 15, 16 and 24, 0 (black) otherwise
  formula::CompiledFormulas outside_;
  formula::CompiledFormulas inside_;
  // The outside colour of each count below keptCounts_ once a pixel has needed it: the three
  // bytes with kKept set, 0 before. Any thread may fill an entry, all with the same bytes, so
  // the colours stay those computed in full.
  static constexpr std::uint32_t kKept = 0x1000000u;
  std::uint32_t keptCounts_ = 0;
  std::unique_ptr<std::atomic<std::uint32_t>[]> kept_;
};

// The drawing's compiled colouring where there is one, else ComputeColour.
inline graphics::Colour3 ColourOf(const DrawingColours* colours, const PixelState& pixel,
                                  std::uint8_t depth) noexcept {
  return colours != nullptr ? colours->Colour(pixel) : ComputeColour(fractalParams, pixel, depth);
}

}  // namespace engine
