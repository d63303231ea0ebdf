// Moves of a deep view computed on its centre in MPFR, so that a view zoomed, dragged or
// framed by a box lands exactly where the pixels say, however deep: the zooms and drags of
// the picture view, and the frames of movies between key frames.
#pragma once

#include <cstdint>
#include <string>

#include "engine/deep/WideNumber.h"
#include "engine/iterate/Complex.h"

namespace engine {

// A deep view as a value: the centre's decimal texts, the magnification and the width factor
// of `center-mag`.
struct DeepPlace {
  std::string centreX;
  std::string centreY;
  WideReal magnification;
  Extended xMagFactor = 1.0L;

  bool operator==(const DeepPlace&) const = default;
};

// The held deep view as a place.
DeepPlace HeldDeepPlace();

// The place of a window of corners: its centre the exact midpoint, its height 2 / MAG and its
// width factor the window's shape. False for an empty or reversed window.
bool DeepPlaceOfCorners(Extended xMin, Extended yMin, Extended xMax, Extended yMax,
                        DeepPlace& place);

// The place scaled by `factor` (0.5 halves the view) about the plane point of pixel (px, py) of
// a width x height picture, so that the point stays under that pixel. Row 0 is the top.
bool DeepZoomedAboutPixel(const DeepPlace& from, std::int64_t px, std::int64_t py,
                          std::int32_t width, std::int32_t height, Extended factor,
                          DeepPlace& place);

// The place after the picture was dragged by (dx, dy) pixels (right and down positive).
bool DeepDragged(const DeepPlace& from, std::int64_t dx, std::int64_t dy, std::int32_t width,
                 std::int32_t height, DeepPlace& place);

// The place of the box from pixel (x1, y1) to (x2, y2) of a width x height picture (x1 < x2,
// y1 < y2): its centre the box's centre, its height and width the box's.
bool DeepBoxed(const DeepPlace& from, std::int64_t x1, std::int64_t y1, std::int64_t x2,
               std::int64_t y2, std::int32_t width, std::int32_t height, DeepPlace& place);

// The place of time t in [0, 1] on the way from a to b, which moves as one similarity: the
// size by (b / a)^t and the centre by the fraction (r^t - 1) / (r - 1) of its way (r the ratio
// of the sizes; t for a pan), all in MPFR, so the frames near b lie as exactly on the way as
// those near a. The width factor moves linearly.
bool DeepInterpolated(const DeepPlace& a, const DeepPlace& b, Extended t, DeepPlace& place);

}  // namespace engine
