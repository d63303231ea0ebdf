#include "engine/draw/Colouring.h"

#include <algorithm>
#include <cstring>
#include <new>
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

// The pixel's own values as a colouring formula reads them; the caller adds the rest.
formula::FormulaInputs PixelInputs(const PixelState& pixel) noexcept {
  formula::FormulaInputs inputs;
  inputs.x = pixel.pointX;
  inputs.y = pixel.pointY;
  inputs.zRe = pixel.lastZ.re;
  inputs.zIm = pixel.lastZ.im;
  inputs.dzRe = &pixel.derivative.re;
  inputs.dzIm = &pixel.derivative.im;
  inputs.iter = pixel.pixelIter;
  return inputs;
}

}  // namespace

void UseThreadRandom(std::uint64_t seed) noexcept {
  threadGenerator.seed(seed);
  threadHasGenerator = true;
}

// The truncation without a real-to-integer conversion, which on the x87 switches the rounding
// mode twice (the costliest step of a pixel's colour). Inside the 32-bit range v + 1.5 * 2^63
// lies in [2^63, 2^64), where the 64-bit significand counts units: adding rounds v to an
// integer n whose two's complement is the significand less 0xC000000000000000, and subtracting
// again gives n exactly. A rounding away from zero is taken back by one. The same as
// TruncToInt32(value, 0) in every case, whatever the rounding mode.
std::uint8_t ToByte(Extended value) noexcept {
  if (!(value > -2147483649.0L && value < 2147483648.0L)) return 0;
  constexpr Extended kUnits = 0x1.8p63L;
  const Extended sum = value + kUnits;
  std::uint64_t significand = 0;
  std::memcpy(&significand, &sum, sizeof significand);
  std::uint64_t n = significand - 0xC000000000000000ull;
  const Extended rounded = sum - kUnits;
  if (value >= 0.0L && rounded > value) --n;
  if (value < 0.0L && rounded < value) ++n;
  return static_cast<std::uint8_t>(n);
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
  formula::FormulaInputs inputs = PixelInputs(pixel);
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

namespace {

int Channels(std::uint8_t depth) noexcept {
  switch (depth) {
    case 4:
    case 8:
      return 1;
    case 15:
    case 16:
    case 24:
      return 3;
    default:
      return 0;
  }
}

// The drawing's fixed values as ComputeColour hands them to the formulas.
formula::FormulaInputs FixedInputs(const ColourContext& context) noexcept {
  formula::FormulaInputs fixed;
  fixed.maxIter = context.maxIter;
  fixed.bailout = context.bailout;
  fixed.potentialMaxColor = context.potentialMaxColor;
  fixed.potentialSlope = context.potentialSlope;
  fixed.decompColors = context.decompColors;
  fixed.palette = context.palette;
  return fixed;
}

}  // namespace

DrawingColours::DrawingColours(const FractalParams& params, std::uint8_t depth)
    : DrawingColours(CurrentColourContext(params, &graphics::vesaScreen.palette), depth) {}

DrawingColours::DrawingColours(const ColourContext& context, std::uint8_t depth)
    : maxIter_(context.maxIter), channels_(Channels(depth)) {
  const FractalParams& params = *context.params;
  const formula::FormulaInputs fixed = FixedInputs(context);
  const formula::FormulaParser* outside[] = {&params.outsideRedParser, &params.outsideGreenParser,
                                             &params.outsideBlueParser};
  const formula::FormulaParser* inside[] = {&params.insideRedParser, &params.insideGreenParser,
                                            &params.insideBlueParser};
  // Outside pixels have counts below the limit, so every one of those counts may be tabled.
  outside_ = formula::CompiledFormulas(outside, channels_, fixed, maxIter_);
  inside_ = formula::CompiledFormulas(inside, channels_, fixed, 0);
  if (channels_ > 0 && outside_.ReadsOnlyTheCount()) {
    keptCounts_ = std::min(maxIter_, kMostKeptCounts);
    kept_ = std::make_unique<std::atomic<std::uint32_t>[]>(keptCounts_);
  }
}

std::unique_ptr<const DrawingColours> DrawingColours::Make(const FractalParams& params,
                                                           std::uint8_t depth) noexcept {
  try {
    return std::make_unique<const DrawingColours>(params, depth);
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::unique_ptr<const DrawingColours> DrawingColours::Make(const ColourContext& context,
                                                           std::uint8_t depth) noexcept {
  try {
    return std::make_unique<const DrawingColours>(context, depth);
  } catch (const std::exception&) {
    return nullptr;
  }
}

graphics::Colour3 DrawingColours::Colour(const PixelState& pixel) const noexcept {
  if (pixel.pixelIter >= keptCounts_) return Computed(pixel);
  std::atomic<std::uint32_t>& entry = kept_[pixel.pixelIter];
  std::uint32_t bytes = entry.load(std::memory_order_relaxed);
  if (bytes == 0) {
    const graphics::Colour3 colour = Computed(pixel);
    bytes = kKept | colour[0] | static_cast<std::uint32_t>(colour[1]) << 8 |
            static_cast<std::uint32_t>(colour[2]) << 16;
    entry.store(bytes, std::memory_order_relaxed);
    return colour;
  }
  return {static_cast<std::uint8_t>(bytes), static_cast<std::uint8_t>(bytes >> 8),
          static_cast<std::uint8_t>(bytes >> 16)};
}

graphics::Colour3 DrawingColours::Computed(const PixelState& pixel) const noexcept {
  formula::FormulaInputs inputs = PixelInputs(pixel);
  inputs.random = threadHasGenerator ? &ThreadRandom : nullptr;
  Extended values[formula::CompiledFormulas::kMostFormulas];
  (pixel.pixelIter < maxIter_ ? outside_ : inside_).Evaluate(inputs, values);
  graphics::Colour3 colour{0, 0, 0};
  for (int c = 0; c < channels_; ++c) colour[static_cast<std::size_t>(c)] = ToByte(values[c]);
  return colour;
}

}  // namespace engine
