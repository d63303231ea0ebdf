// The values an iteration routine reads besides its point: fixed for one drawing, so that two
// drawings of different pictures can iterate at once, each from its own copy.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/iterate/Complex.h"
#include "engine/iterate/EscapeTests.h"

namespace engine {

struct DeepDrawing;

struct IterationConstants {
  std::uint32_t maxIter = 0;
  Extended bailout = 0.0L;
  std::array<Extended, 4> params{};  // the working parameters, powers fixed by the selection
  EscapeTest escapeTest = nullptr;   // the bailout test of the generic routines
  bool bioMode = false;              // the power routines give biomorphColor where both parts
  std::int16_t biomorphColor = 0;    // end beyond the bailout
  std::array<Complex, 12> roots{};   // NEWTONBASIN's roots and their capture radius
  Extended rootRadius = 0.0L;
  std::array<std::uint8_t, 4> functionCodes{13, 13, 13, 13};  // the FN slots 1..4
  // The inversion about (invertX, invertY) and the routine it hands the inverted point to.
  Extended invertFactor = 1.0L;
  Extended invertX = 0.0L;
  Extended invertY = 0.0L;
  IterationRoutine innerRoutine = nullptr;
  // A drawing coloured with DIST: the width of a pixel, by which the routines that track the
  // derivative scale it, and the routine a type without such a routine runs (after clearing
  // the derivative).
  Extended pixelWidth = 0.0L;
  IterationRoutine plainRoutine = nullptr;
  // A deep drawing's reference orbits and tables, which its plan owns; nullptr: the program's
  // one (deepDrawing), as callers outside a drawing find it.
  const DeepDrawing* deep = nullptr;
};

// The constants of the drawing about to start, from engineState (as SelectFormula leaves it),
// the FN slots of fractalParams and the biomorph colour and inversion of specialValues.
IterationConstants CurrentIterationConstants() noexcept;
// The same from a drawing's own engine state, values and special values.
IterationConstants IterationConstantsOf(const EngineState& state, const FractalParams& values,
                                        const SpecialValues& special) noexcept;

}  // namespace engine
