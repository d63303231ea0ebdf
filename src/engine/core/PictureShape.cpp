#include "engine/core/PictureShape.h"

#include <cmath>
#include <string>

#include "engine/core/FractalParams.h"
#include "engine/deep/DeepView.h"

namespace engine {

namespace {

// A rectangle this close to the shape already has square pixels: widening it again by a last
// bit would only make a redraw of its own picture differ.
constexpr Extended kShapeTolerance = 1e-12L;

}  // namespace

bool WidenedToShape(Extended& planeWidth, Extended& planeHeight, std::int32_t width,
                    std::int32_t height) noexcept {
  if (width <= 0 || height <= 0) return false;
  const Extended w = std::fabs(planeWidth);
  const Extended h = std::fabs(planeHeight);
  if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0.0L) || !(h > 0.0L)) return false;
  const Extended shape = static_cast<Extended>(width) / static_cast<Extended>(height);
  const Extended ratio = w / h;
  if (std::fabs(ratio / shape - 1.0L) <= kShapeTolerance) return false;
  if (ratio < shape) {
    const Extended wider = h * shape;
    if (!std::isfinite(wider)) return false;
    planeWidth = std::copysign(wider, planeWidth);
  } else {
    const Extended taller = w / shape;
    if (!std::isfinite(taller)) return false;
    planeHeight = std::copysign(taller, planeHeight);
  }
  return true;
}

bool WidenToPictureShape(std::int32_t width, std::int32_t height) noexcept {
  const FractalParams& params = fractalParams;
  if (DeepViewHeld()) {
    // The deep view's size is 2 / MAG high and 4 / (3 XMAG) of that wide.
    const DeepView view = deepView;
    const WideReal wideWidth = HalfWidthOf(view.magnification, view.xMagFactor);
    const WideReal wideHeight = HalfHeightOf(view.magnification);
    // A view past the 80-bit range is shaped scaled into it by a power of two (its shape does
    // not change with the scale); other views exactly as 80-bit sizes.
    const std::int64_t shift =
        wideWidth.FitsExtended() && wideHeight.FitsExtended() ? 0 : -wideHeight.exponent;
    Extended halfWidth = (wideWidth * WideReal::PowerOfTwo(shift)).Nearest();
    Extended halfHeight = (wideHeight * WideReal::PowerOfTwo(shift)).Nearest();
    if (!WidenedToShape(halfWidth, halfHeight, width, height)) return false;
    const WideReal magnification = WideReal(1.0L / halfHeight) * WideReal::PowerOfTwo(shift);
    const Extended xMagFactor = halfHeight * 4.0L / (3.0L * halfWidth);
    try {
      const std::string centreX = view.centreX;
      const std::string centreY = view.centreY;
      return SetDeepView(centreX, centreY, magnification, xMagFactor);
    } catch (...) {
      return false;
    }
  }
  Extended planeWidth = params.xMax - params.xMin;
  Extended planeHeight = params.yMax - params.yMin;
  const Extended oldWidth = planeWidth;
  if (!WidenedToShape(planeWidth, planeHeight, width, height)) return false;
  // Only the widened side moves; the other keeps its corners to the bit.
  if (planeWidth != oldWidth) {
    const Extended centreX = params.xMin + oldWidth / 2.0L;
    SetCorners(centreX - planeWidth / 2.0L, params.yMin, centreX + planeWidth / 2.0L, params.yMax);
  } else {
    const Extended centreY = params.yMin + (params.yMax - params.yMin) / 2.0L;
    SetCorners(params.xMin, centreY - planeHeight / 2.0L, params.xMax,
               centreY + planeHeight / 2.0L);
  }
  return true;
}

}  // namespace engine
