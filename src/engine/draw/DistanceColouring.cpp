/*
 * Settles before any pixel is computed whether a drawing's colour formulas need the orbit's
 * derivative, and if so swaps its routine. A deep form is tried first, then a tracked one, last a
 * wrapper that finds the replaced routine through the pixel's constants.
 */
#include "engine/draw/DistanceColouring.h"

#include "engine/deep/Perturbation.h"
#include "engine/iterate/IterationFormulas.h"
#include "formula/Evaluator.h"
#include "formula/TokenTable.h"

namespace engine {

bool ColouringReadsDistance(const FractalParams& params, std::uint8_t depth) noexcept {
  // Any other depth keeps 0 channels, so no formula is tested and the answer is false.
  int channels = 0;
  if (depth == 4 || depth == 8) channels = 1;
  if (depth == 15 || depth == 16 || depth == 24) channels = 3;
  const formula::FormulaParser* parsers[2][3] = {
      {&params.outsideRedParser, &params.outsideGreenParser, &params.outsideBlueParser},
      {&params.insideRedParser, &params.insideGreenParser, &params.insideBlueParser}};
  for (const auto& side : parsers) {
    for (int c = 0; c < channels; ++c) {
      if (formula::FormulaReadsWord(*side[c], formula::code::kDist)) return true;
    }
  }
  return false;
}

void TrackDistance(Drawing& drawing, Extended pixelWidth) noexcept {
  drawing.constants.pixelWidth = pixelWidth;
  if (drawing.deep && TrackDeepDistance(drawing, pixelWidth)) return;
  const IterationRoutine tracked = DistanceRoutineFor(drawing.routine);
  if (tracked != nullptr) {
    drawing.routine = tracked;
  } else {
    // Saved before the next line overwrites it, or the wrapper would have nothing to run.
    drawing.constants.plainRoutine = drawing.routine;
    drawing.routine = &WithoutDerivative;
  }
  drawing.paired = nullptr;
}

void PlanDistanceColouring(Drawing& drawing, const FractalParams& params, std::uint8_t depth,
                           std::int32_t samplesPerPixel) noexcept {
  if (drawing.routine == nullptr || !ColouringReadsDistance(params, depth)) return;
  // With stepX 0.001 and 4 samples per pixel, the width is 0.004.
  TrackDistance(drawing, drawing.stepX * samplesPerPixel);
}

std::uint32_t WithoutDerivative(Extended x, Extended y, PixelState& pixel) noexcept {
  const IterationRoutine plain =
      pixel.constants != nullptr ? pixel.constants->plainRoutine : engineState.formulaRoutine;
  pixel.derivative = Complex{};
  // Calling itself here would recurse without end, so the count is 0 instead.
  if (plain == nullptr || plain == &WithoutDerivative) return 0;
  return plain(x, y, pixel);
}

}  // namespace engine
