// Square pixels for a picture of a given size, on the current values: their plane rectangle
// widened about its centre, on the side that falls short, to the picture's shape (WidenToShape),
// so that all of it stays in the picture.
#pragma once

#include <cstdint>

namespace engine {

// The current corners (and a deep view the corners still belong to, by its magnification and
// width factor) widened for a width x height picture. Gives whether anything changed.
bool WidenToPictureShape(std::int32_t width, std::int32_t height) noexcept;

}  // namespace engine
