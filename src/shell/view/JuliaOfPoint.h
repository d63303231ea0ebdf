// The Julia set of a plane point of a Mandelbrot-family picture, as the views' J key shows it.
#pragma once

#include "engine/core/Picture.h"
#include "platform/Extended.h"

namespace shell {

// The Julia picture of plane point (cx, cy) of the Mandelbrot picture `from` (MANDEL,
// MANDEL-BIO, MANDEL-POWER, MANDEL-BIO-POWER) at width x height: the Julia type, the point as
// its parameter (a power kept as the power), the Julia type's start window (with `widen`
// widened about its centre to the picture's shape), every other value (iterations, bailout,
// colouring) as it was. False for a type without one.
bool JuliaOf(const engine::Picture& from, platform::Extended cx, platform::Extended cy, int width,
             int height, bool widen, engine::Picture& julia) noexcept;

}  // namespace shell
