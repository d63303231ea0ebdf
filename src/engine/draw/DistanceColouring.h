// Distance-estimation colouring: DIST, the distance from a pixel's point to the set in pixels,
// estimated from the derivative of the orbit (2 |z| ln|z| / |dz|). The derivative costs a
// complex product per step, so only a drawing whose colour formulas read DIST tracks it: once
// per drawing the plan swaps the routine for its form with the derivative (the same counts and
// last values to the bit) and runs it point by point instead of in the paired loops. Every
// other drawing keeps its routines and paired loops untouched.
//
// Types with a derivative form: MANDEL, JULIA, their power and BIO types, shallow and deep
// down to where the deep views' wide numbers take over. Every other type, an inverted
// picture and a wide deep view give the derivative 0 and so DIST 0.
#pragma once

#include <cstdint>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/DrawingPlan.h"

namespace engine {

// Whether a formula the colouring evaluates at `depth` reads DIST: the red ones at 4 and 8
// bits, all three at 15, 16 and 24, inside or outside.
bool ColouringReadsDistance(const FractalParams& params, std::uint8_t depth) noexcept;

// Points the drawing at the routines that track the derivative, scaled by pixelWidth (the
// plane's width of one pixel, so that DIST is in pixels), and off the paired loops; a type
// without such a routine runs its own behind WithoutDerivative. Pre: PrepareDeepDrawing has
// run (a deep drawing takes the perturbed forms).
void TrackDistance(Drawing& drawing, Extended pixelWidth) noexcept;

// The drawing's choice: TrackDistance with its horizontal step times samplesPerPixel (a
// supersampled picture's samples count in pixels of the picture) when the colouring reads
// DIST; nothing changes otherwise. Pre: PrepareDeepDrawing has run.
void PlanDistanceColouring(Drawing& drawing, const FractalParams& params, std::uint8_t depth,
                           std::int32_t samplesPerPixel) noexcept;

// Clears the pixel's derivative and runs the constants' plainRoutine (without constants, the
// current formula routine).
std::uint32_t WithoutDerivative(Extended x, Extended y, PixelState& pixel) noexcept;

}  // namespace engine
