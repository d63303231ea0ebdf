// The working values of the drawing in progress and the special values.
#include "engine/core/EngineState.h"

namespace engine {

namespace {

EngineState StartEngineState() noexcept {
  EngineState state;
  state.escapeTest = EscapeTestForCode(0);  // MOD until a test is set
  return state;
}

}  // namespace

EngineState engineState = StartEngineState();
SpecialValues specialValues;

void InitEngine() noexcept {
  engineState = StartEngineState();
  specialValues = SpecialValues{};
}

void SetCalcPosition(std::int32_t x, std::int32_t y) noexcept {
  engineState.posX = x;
  engineState.posY = y;
}

}  // namespace engine
