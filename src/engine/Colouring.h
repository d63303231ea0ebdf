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

graphics::Colour3 ComputeColour(const FractalParams& params, const PixelState& pixel,
                                std::uint8_t depth) noexcept;

}  // namespace engine
