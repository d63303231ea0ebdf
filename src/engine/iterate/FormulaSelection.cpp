// The choice of the drawing's routine from the fractal type table, and the inversion.
#include <cstddef>

#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/draw/PictureSetup.h"
#include "engine/iterate/EscapeTests.h"
#include "engine/iterate/IterationConstants.h"
#include "engine/iterate/IterationFormulas.h"

namespace engine {

namespace {

constexpr Extended kOriginImage = 1000000.0L;

// The inversion about (centreX, centreY) with the factor.
void Invert(Extended factor, Extended centreX, Extended centreY, Extended& x,
            Extended& y) noexcept {
  // Without a centre the point is left untouched before and after, so the plain inversion
  // keeps every bit (even the sign of a zero part).
  const bool centred = centreX != 0.0L || centreY != 0.0L;
  if (centred) {
    x -= centreX;
    y -= centreY;
  }
  const Extended d = (x * x + y * y) * factor;
  if (d == 0.0L) {
    x = kOriginImage;
    y = kOriginImage;
  } else {
    x = x / d;
    y = -y / d;
  }
  if (centred) {
    x += centreX;
    y += centreY;
  }
}

}  // namespace

void InvertPoint(Extended& x, Extended& y) noexcept {
  Invert(specialValues.invertFactor, specialValues.invertX, specialValues.invertY, x, y);
}

void InvertPoint(const IterationConstants& constants, Extended& x, Extended& y) noexcept {
  Invert(constants.invertFactor, constants.invertX, constants.invertY, x, y);
}

std::uint32_t InversionWrapper(Extended x, Extended y, PixelState& pixel) noexcept {
  if (pixel.constants == nullptr) {
    // Outside a drawing: the current constants, for this point and the routine it calls.
    const IterationConstants current = CurrentIterationConstants();
    pixel.constants = &current;
    const std::uint32_t result = InversionWrapper(x, y, pixel);
    pixel.constants = nullptr;
    return result;
  }
  InvertPoint(*pixel.constants, x, y);
  return pixel.constants->innerRoutine(x, y, pixel);
}

// The type's row names its routines; the special cases are these: the fast loop replaces the
// formula with a coprocessor and the MOD test, otherwise a type without a POWER fixes its power
// to 2; the biomorph types switch to the BIO test; NEWTONBASIN sets up its roots; and the
// inversion wraps whatever was chosen. A type number outside the table draws as MANDEL.
void SelectFormula() noexcept {
  SelectFormulaFor(fractalParams, engineState, true);
}

void SelectFormulaFor(FractalParams& values, EngineState& state, bool specialised) noexcept {
  const TypeRoutines& routines = FractalType(values.fractalType).routines;
  const bool fastTest = state.fpuPresent && values.bailoutTest == 0;

  state.bioMode = routines.biomorph;
  if (routines.biomorph) {
    values.bailoutTest = BailoutTestCode("BIO");
    state.escapeTest = EscapeTestForCode(values.bailoutTest);
  }
  Formula formula = routines.formula;
  if (routines.fast != Formula::None && fastTest) {
    formula = routines.fast;
  } else if (routines.squareSlot >= 0) {
    state.workParams[static_cast<std::size_t>(routines.squareSlot)] = 2.0L;
  }
  PrepareFormula(formula, state);

  // The generic routines call the escape test on every step, so one must be in force.
  if (state.escapeTest == nullptr) {
    state.escapeTest = EscapeTestForCode(values.bailoutTest);
    if (state.escapeTest == nullptr) state.escapeTest = EscapeTestForCode(0);
  }

  // The specialised instances are looked up by the state's own test and power; without them
  // (the fast loops fix nothing further) the instance that reads both from its constants.
  const bool fast = formula == Formula::FastMandelbrot || formula == Formula::FastJulia;
  const IterationRoutine chosen =
      specialised || fast
          ? RoutineFor(formula, state.cycleChecks, state.escapeTest, state.workParams)
          : UnspecialisedRoutineFor(formula, state.cycleChecks);
  state.innerRoutine = chosen;
  state.formulaRoutine = values.invert == 1 ? InversionWrapper : chosen;
}

}  // namespace engine
