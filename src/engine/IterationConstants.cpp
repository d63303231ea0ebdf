#include "engine/IterationConstants.h"

#include "engine/FractalParams.h"

namespace engine {

IterationConstants CurrentIterationConstants() noexcept {
  const EngineState& state = engineState;
  IterationConstants constants;
  constants.maxIter = state.maxIter;
  constants.bailout = state.bailout;
  constants.params = state.workParams;
  constants.escapeTest = state.escapeTest;
  constants.bioMode = state.bioMode;
  constants.biomorphColor = specialValues.biomorphColor;
  constants.roots = state.roots;
  constants.rootRadius = state.rootRadius;
  constants.functionCodes = fractalParams.functionCodes;
  constants.invertFactor = specialValues.invertFactor;
  constants.invertX = specialValues.invertX;
  constants.invertY = specialValues.invertY;
  constants.innerRoutine = state.innerRoutine;
  return constants;
}

}  // namespace engine
