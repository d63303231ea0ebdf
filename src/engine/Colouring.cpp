#include "engine/Colouring.h"

#include <random>

#include "formula/Evaluator.h"

namespace engine {

namespace {

thread_local std::mt19937_64 threadGenerator;
thread_local bool threadHasGenerator = false;

// Uniform in [0, 1): the top 53 bits of the generator's word.
double ThreadRandom() noexcept {
  return static_cast<double>(threadGenerator() >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace

void UseThreadRandom(std::uint64_t seed) noexcept {
  threadGenerator.seed(seed);
  threadHasGenerator = true;
}

std::uint8_t ToByte(Extended value) noexcept {
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(platform::TruncToInt32(value, 0)));
}

ColourContext CurrentColourContext(const FractalParams& params,
                                   const graphics::Palette* palette) noexcept {
  ColourContext context;
  context.params = &params;
  context.maxIter = engineState.maxIter;
  context.bailout = engineState.bailout;
  context.potentialMaxColor = specialValues.potentialMaxColor;
  context.potentialSlope = specialValues.potentialSlope;
  context.decompColors = specialValues.decompColors;
  context.palette = palette;
  return context;
}

graphics::Colour3 ComputeColour(const FractalParams& params, const PixelState& pixel,
                                std::uint8_t depth) noexcept {
  return ComputeColour(CurrentColourContext(params, &graphics::vesaScreen.palette), pixel, depth);
}

graphics::Colour3 ComputeColour(const ColourContext& context, const PixelState& pixel,
                                std::uint8_t depth) noexcept {
  const FractalParams& params = *context.params;
  formula::FormulaInputs inputs;
  inputs.x = pixel.pointX;
  inputs.y = pixel.pointY;
  inputs.zRe = pixel.lastZ.re;
  inputs.zIm = pixel.lastZ.im;
  inputs.iter = pixel.pixelIter;
  inputs.maxIter = context.maxIter;
  inputs.bailout = context.bailout;
  inputs.potentialMaxColor = context.potentialMaxColor;
  inputs.potentialSlope = context.potentialSlope;
  inputs.decompColors = context.decompColors;
  inputs.palette = context.palette;
  inputs.random = threadHasGenerator ? &ThreadRandom : nullptr;

  const bool outside = pixel.pixelIter < context.maxIter;
  const formula::FormulaParser& red = outside ? params.outsideRedParser : params.insideRedParser;
  graphics::Colour3 colour{0, 0, 0};
  switch (depth) {
    case 4:
    case 8:
      colour[0] = ToByte(formula::Evaluate(red, inputs));
      break;
    case 15:
    case 16:
    case 24: {
      const formula::FormulaParser& green =
          outside ? params.outsideGreenParser : params.insideGreenParser;
      const formula::FormulaParser& blue =
          outside ? params.outsideBlueParser : params.insideBlueParser;
      colour[0] = ToByte(formula::Evaluate(red, inputs));
      colour[1] = ToByte(formula::Evaluate(green, inputs));
      colour[2] = ToByte(formula::Evaluate(blue, inputs));
      break;
    }
    default:
      // No video mode has another depth; the colour stays black.
      break;
  }
  return colour;
}

}  // namespace engine
