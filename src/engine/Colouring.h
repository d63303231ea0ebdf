// The colour of a computed pixel: the inside or outside formulas evaluated per channel and
// reduced to bytes.
#pragma once

#include <cstdint>

#include "engine/EngineState.h"
#include "engine/FractalParams.h"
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
  std::uint16_t maxIter = 0;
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

}  // namespace engine
