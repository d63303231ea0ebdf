// The iteration routines of the fractal types and the choice of one per drawing.
//
// A routine takes the pixel's point, iterates its formula and returns the count; it leaves the
// final orbit value in lastZ and its running count in iterCount of the pixel state. It reads
// the drawing's constants the pixel state points to (IterationConstants.h); a pixel state
// without them gives the routine the current ones (CurrentIterationConstants), as callers
// outside a drawing expect.
#pragma once

#include <cstdint>

#include "engine/core/EngineState.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/iterate/IterationConstants.h"

namespace engine {

// Chooses the routine of the current fractal type into engineState.formulaRoutine (wrapped by
// the inversion when `invert` is 1, the type's routine then in innerRoutine) and sets up its
// working values. Pre: the drawing has copied maxIter (at least 2), bailout and the parameters
// into engineState. The -BIO types switch the bailout test to BIO. A type number outside 1..26
// is drawn as MANDEL. With engineState.cycleChecks false the routines run without cycle
// detection (their results are the same; tests and benchmarks compare the two).
void SelectFormula() noexcept;

// The inversion z -> 1 / (invertFactor z) about the centre (invertX, invertY) of specialValues:
// the point is moved so that the centre is the origin, inverted, and moved back. With both axes
// at 0 this is exactly the inversion about the origin. The centre itself (and every point when
// the factor is 0) goes to centre + (1000000, 1000000).
void InvertPoint(Extended& x, Extended& y) noexcept;
// The same with the inversion of a drawing's constants.
void InvertPoint(const IterationConstants& constants, Extended& x, Extended& y) noexcept;

// The fast Mandelbrot and Julia loops: with exact cycle detection, and the same loops without
// it (the reference whose results the others reproduce bit for bit).
std::uint32_t FastMandelbrotLoop(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint32_t FastJuliaLoop(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint32_t FastMandelbrotReference(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint32_t FastJuliaReference(Extended x, Extended y, PixelState& pixel) noexcept;

// The routine of a formula for the drawing about to start: the generic routines are compiled
// for each escape test (the one in engineState.escapeTest is looked up; a test that is none of
// the eight is called through its reference) and the power routines for the powers 2, 3 and 4
// (the power is read from workParams). With cycleChecks false, the routine without cycle
// detection. nullptr for Formula::None.
IterationRoutine RoutineFor(Formula formula, bool cycleChecks) noexcept;
// The same for a drawing's own escape test and working parameters (where the power is read).
IterationRoutine RoutineFor(Formula formula, bool cycleChecks, EscapeTest test,
                            const std::array<Extended, 4>& workParams) noexcept;

// Sets up the working values a formula's routine reads besides the parameters (NEWTONBASIN's
// roots and capture radius); nothing for the others.
void PrepareFormula(Formula formula, EngineState& state) noexcept;

// The Mandelbrot or Julia power routine compiled for power 2 and the MOD test (nullptr for any
// other formula): the power routines that have a paired form.
IterationRoutine SquareModRoutine(Formula formula, bool cycleChecks) noexcept;

// The same routine with nothing fixed at compile time: the escape test called through
// engineState.escapeTest and the power read at run time (tests compare the two).
IterationRoutine UnspecialisedRoutineFor(Formula formula, bool cycleChecks) noexcept;

// The form of a routine that also tracks the derivative DIST reads (PixelState::derivative),
// with the same counts and last values to the bit: for the fast Mandelbrot and Julia loops and
// the Mandelbrot and Julia power routines (any power, test and cycle checks); nullptr for every
// other routine (the other formulas, the inversion wrapper, a derivative form itself).
IterationRoutine DistanceRoutineFor(IterationRoutine routine) noexcept;

// For tests and benchmarks: the formula a routine computes (None for a routine that is not one
// of them, the inversion wrapper included), and whether it watches for cycles.
Formula FormulaOf(IterationRoutine routine) noexcept;
bool ChecksCycles(IterationRoutine routine) noexcept;

// Inverts the point and hands it to the constants' innerRoutine.
std::uint32_t InversionWrapper(Extended x, Extended y, PixelState& pixel) noexcept;

}  // namespace engine
