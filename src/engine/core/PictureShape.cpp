/*
 * Fits the current plane rectangle to a picture's proportions on a local copy, then writes it back
 * as a deep view or plain corners. For 1600 x 800, x from -2 to 1 and y from -1.5 to 1.5 becomes x
 * from -3.5 to 2.5.
 */
#include "engine/core/PictureShape.h"

#include <new>

#include "engine/core/FractalParams.h"
#include "engine/core/ViewMoves.h"
#include "engine/deep/DeepView.h"

namespace engine {

bool WidenToPictureShape(std::int32_t width, std::int32_t height) noexcept {
  const FractalParams& params = fractalParams;
  try {
    PictureView view;
    view.xMin = params.xMin;
    view.yMin = params.yMin;
    view.xMax = params.xMax;
    view.yMax = params.yMax;
    if (DeepViewHeld()) {
      view.deep = true;
      view.place = HeldDeepPlace();
    }
    // Nothing has been written yet, so a matching shape or a zero size leaves the globals as they
    // were.
    if (!WidenToShape(view, width, height)) return false;
    if (view.deep) {
      const DeepPlace& place = view.place;
      return SetDeepView(place.centreX, place.centreY, place.magnification, place.xMagFactor);
    }
    SetCorners(view.xMin, view.yMin, view.xMax, view.yMax);
    return true;
  } catch (const std::bad_alloc&) {
    // Without memory for the centre's texts the values stay as they are.
    return false;
  }
}

}  // namespace engine
