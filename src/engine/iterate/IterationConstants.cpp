/*
 * Gathers what the iteration routines read into one value, copied from the engine state, the
 * picture's values and the special values. SelectFormulaFor must have run on that state first, as
 * it settles the escape test, powers, roots and inner routine.
 */
#include "engine/iterate/IterationConstants.h"

#include "engine/core/FractalParams.h"

namespace engine {

IterationConstants CurrentIterationConstants() noexcept {
  return IterationConstantsOf(engineState, fractalParams, specialValues);
}

IterationConstants IterationConstantsOf(const EngineState& state, const FractalParams& values,
                                        const SpecialValues& special) noexcept {
  // pixelWidth, plainRoutine and deep keep their defaults here.
  IterationConstants constants;
  constants.maxIter = state.maxIter;
  constants.bailout = state.bailout;
  constants.params = state.workParams;
  constants.escapeTest = state.escapeTest;
  constants.bioMode = state.bioMode;
  constants.biomorphColor = special.biomorphColor;
  constants.roots = state.roots;
  constants.rootRadius = state.rootRadius;
  constants.functionCodes = values.functionCodes;
  constants.invertFactor = special.invertFactor;
  constants.invertX = special.invertX;
  constants.invertY = special.invertY;
  // This is the routine without the inversion; formulaRoutine could be InversionWrapper, which
  // would then call itself.
  constants.innerRoutine = state.innerRoutine;
  return constants;
}

}  // namespace engine
