// The fast Mandelbrot and Julia loops run on two points at once, with exact cycle detection
// (see OrbitCycles.h) in each lane.
//
// One point's orbit is a chain of dependent x87 operations, each waiting for the previous one's
// result; two independent orbits interleaved keep the unit busy while either chain waits. Each
// point still gets exactly the operations of the one-point loop (FastMandelbrotLoop,
// FastJuliaLoop), in the same order, so counts and lastZ are bit for bit the same. On x86-64
// with GCC the pair runs in hand-written x87 code (compiled long double code would spill the
// second orbit to memory); elsewhere the one-point loops are called point by point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/EngineState.h"

namespace engine {

// Computes `count` points (xs[i], ys[i]) with the routine's formula; fills lastZ, iterCount and
// pixelIter of pixels[i] (not pointX, pointY). Reads the constants of the pixels (all of a run
// carry the drawing's), or without them the current ones, as the one-point routine does.
using PairedRoutine = void (*)(std::size_t count, const Extended* xs, const Extended* ys,
                               PixelState* pixels) noexcept;

void FastMandelbrotPairs(std::size_t count, const Extended* xs, const Extended* ys,
                         PixelState* pixels) noexcept;
void FastJuliaPairs(std::size_t count, const Extended* xs, const Extended* ys,
                    PixelState* pixels) noexcept;

// The Mandelbrot and Julia power routines with power 2 and the MOD test, in pairs: each point
// gets the operations of SquareModRoutine (see IterationFormulas.h).
void SquareMandelbrotPairs(std::size_t count, const Extended* xs, const Extended* ys,
                           PixelState* pixels) noexcept;
void SquareJuliaPairs(std::size_t count, const Extended* xs, const Extended* ys,
                      PixelState* pixels) noexcept;

// The fast loops without cycle detection: the reference the checked loops are compared with.
void FastMandelbrotPairsReference(std::size_t count, const Extended* xs, const Extended* ys,
                                  PixelState* pixels) noexcept;
void FastJuliaPairsReference(std::size_t count, const Extended* xs, const Extended* ys,
                             PixelState* pixels) noexcept;

// The lane still running when the points of a run have run out, carried into the next run of
// the same drawing so that it goes on beside that run's points instead of alone: its untested
// orbit value after `count` steps, the constant its steps add, and its cycle watch.
struct LaneCarry {
  bool running = false;
  PixelState* pixel = nullptr;  // where its result goes when it ends
  Extended re = 0.0L, im = 0.0L, cRe = 0.0L, cIm = 0.0L;
  Extended savedRe = 0.0L, savedIm = 0.0L;
  double quickHi = 0.0, quickLo = 0.0;
  std::uint32_t count = 0, nextSave = 0, savedAt = 0, limit = 0;
};

// A paired routine over runs of points that follow one another: a lane in `carry` on entry
// goes on as the first of the run's lanes; with `more` (another run follows) a lane still
// running when the run's points have run out is left in `carry`, its pixel not yet written,
// where the paired routine would run it out alone. With `more` false every point, the carried
// one included, is done on return. Each point gets exactly the paired routine's operations.
using CarryingRoutine = void (*)(std::size_t count, const Extended* xs, const Extended* ys,
                                 PixelState* pixels, LaneCarry& carry, bool more) noexcept;

// The carrying form of a paired routine, or nullptr when it has none (the routines that run
// point by point, and the perturbed ones).
CarryingRoutine CarryingRoutineFor(PairedRoutine paired) noexcept;

// The paired form of a one-point routine, or nullptr when it has none (the reference loops
// have none, so a drawing without cycle checks runs them one point at a time).
PairedRoutine PairedRoutineFor(IterationRoutine routine) noexcept;

// True when the paired loops run in the interleaved x87 code rather than point by point.
bool PairedLoopsInterleaved() noexcept;

}  // namespace engine
