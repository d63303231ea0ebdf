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

// The Julia picture (JuliaOf) of the plane point of pixel (px, py) of the width x height picture
// `from`; a deep view's point is placed in MPFR from its centre (the pixel kept inside the
// picture), and its digits are kept as the Julia parameter. May throw std::bad_alloc.
bool JuliaOfPixel(const engine::Picture& from, int px, int py, int width, int height, bool widen,
                  engine::Picture& julia);

// Enter or a click on the Julia picture: it becomes the current values, a new view (Backspace
// comes back to the Mandelbrot view with its type), drawn from the top.
void AdoptJulia(const engine::Picture& julia) noexcept;

}  // namespace shell
