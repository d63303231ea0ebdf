// Deep drawings by perturbation: one reference orbit in MPFR, and every pixel's difference
// from it (its delta) iterated in 80 bits, with runs of iterations skipped by the bilinear
// table. A delta that grows larger than the orbit value it belongs to is rebased: the orbit
// continues from the reference's start (where the value is 0) with the full value as the new
// delta, so no pixel is ever taken from a reference that does not describe it. The same
// happens when the pixel outlives a reference that escaped.
//
// The pixels reach these routines as deltas from the view's centre, computed by the drawing
// loop exactly as it computes coordinates (the corners and steps of the drawing are set to
// the deltas), so every style, the workers and the colouring work unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/deep/BilinearApprox.h"
#include "engine/deep/ReferenceOrbit.h"
#include "engine/draw/DrawingPlan.h"

namespace engine {

struct Picture;

// An orbit the deltas follow, with its skipping table.
struct PerturbedOrbit {
  std::vector<Complex> values;  // Z_0..Z_last
  std::size_t last = 0;
  BilinearTable table;
  // A wide drawing's: the values with wide exponents, whether each lies too near 0 (below
  // 2^kWideExponent, not 0) for an 80-bit step, and the skipping table in wide numbers.
  std::vector<WideComplex> wideValues;
  std::vector<std::uint8_t> tiny;
  WideBilinearTable wideTable;
};

// The values fixed for one deep drawing. Written by PrepareDeepDrawing before any pixel is
// computed; read only while pixels are (TrackDeepDistance sets the pixel width before).
struct DeepDrawing {
  bool julia = false;
  int power = 2;
  std::size_t offset = 0;  // orbit index minus count: 1 for the Mandelbrot power routine
  std::uint32_t maxIter = 2;
  EscapeRule rule;
  bool bioMode = false;
  std::int16_t biomorphColor = 0;
  Extended refX = 0.0L, refY = 0.0L;  // the reference point's delta from the centre
  PerturbedOrbit main;                // starts at the reference point (Julia) or at 0 (Mandelbrot)
  PerturbedOrbit base;                // Julia: the orbit of 0, which rebased deltas follow
  // For the exact yardstick.
  std::string centreX, centreY;
  long bits = 128;
  Complex juliaK;
  // A deep Julia parameter's decimal texts, which the MPFR orbits take for K; empty: juliaK.
  std::string juliaKRe, juliaKIm;
  std::size_t referenceRounds = 0;  // how many references were computed (1 when the first held)
  // The drawing's pixel width (its horizontal step), by which the routines that track the
  // derivative for DIST scale it.
  Extended pixelWidth = 0.0L;
  // A wide drawing (DeepViewIsWide): its deltas are the true ones times 2^deltaShift, and each
  // pixel's delta is held in wide numbers while it or the orbit value it follows lies below
  // 2^kWideExponent, in 80 bits otherwise.
  bool wide = false;
  std::int64_t deltaShift = 0;
  Extended halfWidth = 0.0L, halfHeight = 0.0L;  // the view's half sizes as deltas
};

// The program's deep drawing: the one the screen's drawings prepare, and what the routines read
// for a pixel state without a drawing's constants (the yardsticks, callers after a drawing).
extern DeepDrawing deepDrawing;

// When the current fractal is to be drawn deep at the drawing's size (a held deep view deep
// enough, or a Julia parameter whose digits beyond 80 bits matter there: DeepViewToDraw; a type
// with a whole power 2..12, no inversion), computes the reference and its
// table and points the drawing at the perturbed routines and the deltas; gives false (and
// changes nothing) otherwise. Pre: SelectFormula has run.
bool PrepareDeepDrawing(Drawing& drawing) noexcept;
// The same for a picture at the drawing's window size from its own values, special values and
// deep view, its routine chosen on `state`: the drawing's plan owns the reference orbit and
// tables (drawing.deepState), and no global is read or written.
bool PrepareDeepDrawing(Drawing& drawing, const Picture& picture,
                        const EngineState& state) noexcept;

// The current formula is one that draws deep (a type with a whole power 2..12, no inversion),
// however deep the view. Pre: SelectFormula has run.
bool FormulaDrawsDeep() noexcept;

// Why the current fractal cannot be drawn as its values say at width x height: its held deep
// view is deep there but the type is not drawn deep (or the picture is inverted), or the view
// needs more precision than reference orbits are given. Empty when it can. Runs SelectFormula.
std::string DeepDrawingFault(std::int32_t width, std::int32_t height);

// The perturbed routine on the delta (dx, dy) from the centre.
std::uint32_t PerturbedRoutine(Extended dx, Extended dy, PixelState& pixel) noexcept;
// The same on a run of points, one after the other (each delta's state in registers beats two
// interleaved in memory on the x87 unit).
void PerturbedPairs(std::size_t count, const Extended* xs, const Extended* ys,
                    PixelState* pixels) noexcept;

// The same routines that also track the derivative of the full orbit value for DIST: by c
// for the Mandelbrot types, by z0 for the Julia types, times the drawing's pixel width,
// through the exact steps (n w^(n-1) of the full value w) and the skipped runs (A d + B width)
// alike; counts and last values are those of the routines above. TrackDeepDistance sets the
// width and points the drawing at them (at the wide ones for a wide drawing; it gives true).
// Pre: PrepareDeepDrawing succeeded.
std::uint32_t PerturbedDistanceRoutine(Extended dx, Extended dy, PixelState& pixel) noexcept;
void PerturbedDistancePairs(std::size_t count, const Extended* xs, const Extended* ys,
                            PixelState* pixels) noexcept;
bool TrackDeepDistance(Drawing& drawing, Extended pixelWidth) noexcept;
// The same for a wide drawing. Its derivative is kept times the true pixel width (the drawing's
// width without the delta shift), in wide numbers while it lies beyond the 80-bit range.
std::uint32_t WidePerturbedRoutine(Extended dx, Extended dy, PixelState& pixel) noexcept;
void WidePerturbedPairs(std::size_t count, const Extended* xs, const Extended* ys,
                        PixelState* pixels) noexcept;
std::uint32_t WidePerturbedDistanceRoutine(Extended dx, Extended dy, PixelState& pixel) noexcept;
void WidePerturbedDistancePairs(std::size_t count, const Extended* xs, const Extended* ys,
                                PixelState* pixels) noexcept;

// The pixel at the same delta iterated wholly in MPFR at the drawing's precision, with the
// same counting: the yardstick of the accuracy checks. Pre: PrepareDeepDrawing succeeded.
std::uint32_t ExactDeepPixel(Extended dx, Extended dy, PixelState& pixel) noexcept;

}  // namespace engine
