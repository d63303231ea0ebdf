// The iteration routines of the fractal types and the choice of one per drawing.
//
// A routine takes the pixel's point, iterates its formula and returns the count; it leaves the
// final orbit value in lastZ and its running count in iterCount of the pixel state. It reads the
// per-drawing values of engineState (maxIter, bailout, workParams, bioMode, roots, rootRadius,
// escapeTest), biomorphColor and the inversion settings of specialValues, and the FN slots of the
// current fractal, none of which change while a drawing runs.
#pragma once

#include <cstdint>

#include "engine/EngineState.h"

namespace engine {

// Chooses the routine of the current fractal type into engineState.formulaRoutine (wrapped by
// the inversion when `invert` is 1, the type's routine then in innerRoutine) and sets up its
// working values. Pre: the drawing has copied maxIter (at least 2), bailout and the parameters
// into engineState. The -BIO types switch the bailout test to BIO. A type number outside 1..26
// is drawn as MANDEL.
void SelectFormula() noexcept;

// The inversion z -> 1 / (invertFactor z) about the centre (invertX, invertY) of specialValues:
// the point is moved so that the centre is the origin, inverted, and moved back. With both axes
// at 0 this is exactly the inversion about the origin. The centre itself (and every point when
// the factor is 0) goes to centre + (1000000, 1000000).
void InvertPoint(Extended& x, Extended& y) noexcept;

// The routines, for the drawing loop's tests and benchmarks; drawings reach them only through
// engineState.formulaRoutine.
std::uint16_t FastMandelbrotLoop(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t FastJuliaLoop(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t MandelbrotPowerRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t JuliaPowerRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t SpiderRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t MandelDualRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t MandelSphereRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t MandelFnRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t LambdaFnRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t SqrFnRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t SqrRecipFnRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t LambdaRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t TetrateRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t JuliaFnZSqrdRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t JuliaFnExpRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t FnZSquaredRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t FnTimesFnRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t SkatRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t HalfChaosRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t ChaosRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t NewtonRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t NewtonBasinRoutine(Extended x, Extended y, PixelState& pixel) noexcept;
std::uint16_t InversionWrapper(Extended x, Extended y, PixelState& pixel) noexcept;

}  // namespace engine
