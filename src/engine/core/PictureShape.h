// Square pixels for a picture of a given size: the current values' plane rectangle widened about
// its centre, on the side that falls short, to the picture's shape, so that all of it stays in
// the picture.
#pragma once

#include <cstdint>

#include "engine/iterate/Complex.h"

namespace engine {

// The side lengths widened to the shape of width x height pixels: the shorter one (against
// the shape) grows; a rectangle within a relative 1e-12 of the shape, one without width or
// height, or one that is no finite number, stays as it is. Gives whether anything changed.
bool WidenedToShape(Extended& planeWidth, Extended& planeHeight, std::int32_t width,
                    std::int32_t height) noexcept;

// The current corners (and a deep view the corners still belong to, by its magnification and
// width factor) widened for a width x height picture. Gives whether anything changed.
bool WidenToPictureShape(std::int32_t width, std::int32_t height) noexcept;

}  // namespace engine
