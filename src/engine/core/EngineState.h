// The working values of the drawing in progress, and the inversion and colouring settings that
// value files do not store.
#pragma once

#include <array>
#include <cstdint>

#include "engine/iterate/Complex.h"
#include "engine/iterate/EscapeTests.h"

namespace engine {

struct IterationConstants;

// What one iteration leaves for the colouring of its pixel, and the drawing's constants the
// routine reads. The drawing keeps one per worker, so what the routines read stays read-only
// while pixels are computed.
struct PixelState {
  Extended pointX = 0.0L;  // complex coordinates of the pixel (`point`)
  Extended pointY = 0.0L;
  Complex lastZ;                // the orbit value where the routine stopped
  std::uint32_t iterCount = 0;  // running counter of the generic routines
  std::uint32_t pixelIter = 0;  // the routine's result
  // The drawing's constants (IterationConstants.h); without them a routine reads the current
  // ones from engineState, fractalParams and specialValues, as callers outside a drawing do.
  const IterationConstants* constants = nullptr;
  // dz/dc of lastZ (dz/dz0 for the Julia types) times the pixel width, for DIST: written by
  // the routines of a drawing that colours with DIST (DistanceColouring.h), 0 where the point
  // did not escape or the type tracks none; other routines leave it alone. Last, so the fields
  // every drawing reads keep their places.
  Complex derivative;
};

// An iteration routine: the point (x, y) in, the count out; it fills lastZ and iterCount of the
// pixel state and reads the constants the pixel state points to.
using IterationRoutine = std::uint32_t (*)(Extended x, Extended y, PixelState& pixel) noexcept;

struct EngineState {
  std::int32_t posX = 0;  // pixel column and row being computed; where the next drawing starts
  std::int32_t posY = 0;
  std::uint32_t maxIter = 0;
  Extended bailout = 0.0L;
  PixelState pixel;  // the single-threaded drawing's pixel (pixelIter, lastZ, point, iterCount)
  std::uint16_t interrupted = 0;
  bool bioMode = false;
  std::array<Extended, 4> workParams{};
  Extended rootRadius = 0.0L;
  std::array<Complex, 12> roots{};
  IterationRoutine formulaRoutine = nullptr;
  IterationRoutine innerRoutine = nullptr;
  EscapeTest escapeTest = nullptr;  // MOD until a test is set
  bool fpuPresent = true;
  bool cycleChecks = true;  // the routines stop early on exact orbit cycles
};

struct SpecialValues {
  Extended invertFactor = 1.0L;
  Extended invertX = 0.0L;
  Extended invertY = 0.0L;
  std::int16_t decompColors = 256;
  std::int16_t biomorphColor = 0;
  std::int16_t potentialMaxColor = 256;
  std::int16_t potentialSlope = 1000;
};

extern EngineState engineState;
extern SpecialValues specialValues;

// InitEngine: invertFactor 1.0, invertX and invertY 0.0, bioMode false. Also puts every other
// field back to its start value, so tests start clean.
void InitEngine() noexcept;

// Sets posX and posY: the position where the next drawing starts.
void SetCalcPosition(std::int32_t x, std::int32_t y) noexcept;

}  // namespace engine
