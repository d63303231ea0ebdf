#include "shell/view/ViewZoom.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/deep/DeepView.h"

namespace shell {

namespace {

// The deep view at a new place, its corners the ones the place gives; the view as it was when
// the place could not be computed.
PlaneView AtPlace(const PlaneView& view, bool placed, engine::DeepPlace place) {
  engine::DeepCorners corners;
  if (!placed || !engine::DeepViewCorners(place.centreX, place.centreY, place.magnification,
                                          place.xMagFactor, corners)) {
    return view;
  }
  PlaneView moved = view;
  moved.xMin = corners.xMin;
  moved.yMin = corners.yMin;
  moved.xMax = corners.xMax;
  moved.yMax = corners.yMax;
  moved.deep = true;
  moved.place = std::move(place);
  return moved;
}

// The corners of the plain view scaled by the factor about the point (cx, cy).
PlaneView ScaledAbout(const PlaneView& view, Extended cx, Extended cy, Extended factor) {
  PlaneView zoomed = view;
  zoomed.xMin = cx - (cx - view.xMin) * factor;
  zoomed.xMax = cx + (view.xMax - cx) * factor;
  zoomed.yMin = cy - (cy - view.yMin) * factor;
  zoomed.yMax = cy + (view.yMax - cy) * factor;
  return zoomed;
}

}  // namespace

PlaneView ZoomedAboutPixel(const PlaneView& view, int px, int py, int width, int height,
                           Extended factor) {
  if (width <= 0 || height <= 0) return view;
  if (view.deep) {
    engine::DeepPlace place;
    const bool placed =
        engine::DeepZoomedAboutPixel(view.place, px, py, width, height, factor, place);
    return AtPlace(view, placed, std::move(place));
  }
  const Extended dx = (view.xMax - view.xMin) / width;
  const Extended dy = (view.yMax - view.yMin) / height;
  const Extended cx = view.xMin + px * dx;
  const Extended cy = view.yMax - py * dy;
  return ScaledAbout(view, cx, cy, factor);
}

PlaneView ZoomedAboutCentre(const PlaneView& view, Extended factor) {
  if (view.deep) {
    engine::DeepPlace place = view.place;
    place.magnification = view.place.magnification / factor;
    return AtPlace(view, true, std::move(place));
  }
  const Extended cx = (view.xMax - view.xMin) / 2.0L + view.xMin;
  const Extended cy = (view.yMax - view.yMin) / 2.0L + view.yMin;
  return ScaledAbout(view, cx, cy, factor);
}

PlaneView Dragged(const PlaneView& view, int dx, int dy, int width, int height) {
  if (width <= 0 || height <= 0) return view;
  if (view.deep) {
    engine::DeepPlace place;
    const bool placed = engine::DeepDragged(view.place, dx, dy, width, height, place);
    return AtPlace(view, placed, std::move(place));
  }
  const Extended shiftX = (view.xMax - view.xMin) / width * dx;
  const Extended shiftY = (view.yMax - view.yMin) / height * dy;
  PlaneView moved = view;
  // Dragging right shows what lay to the left; dragging down shows what lay above.
  moved.xMin = view.xMin - shiftX;
  moved.xMax = view.xMax - shiftX;
  moved.yMin = view.yMin + shiftY;
  moved.yMax = view.yMax + shiftY;
  return moved;
}

PlaneView DeepBoxedView(const PlaneView& view, int x1, int y1, int x2, int y2, int width,
                        int height) {
  engine::DeepPlace place;
  const bool placed =
      view.deep && engine::DeepBoxed(view.place, x1, y1, x2, y2, width, height, place);
  return AtPlace(view, placed, std::move(place));
}

PlaneView BoxedView(const PlaneView& view, int x1, int y1, int x2, int y2, int width, int height) {
  if (width <= 0 || height <= 0) return view;
  const Extended dx = (view.xMax - view.xMin) / width;
  const Extended dy = (view.yMax - view.yMin) / height;
  PlaneView boxed = view;
  // Screen rows grow downwards: row 0 belongs to yMax.
  boxed.xMin = view.xMin + dx * x1;
  boxed.xMax = view.xMin + dx * x2;
  boxed.yMin = view.yMax - dy * y2;
  boxed.yMax = view.yMax - dy * y1;
  return boxed;
}

bool HasWindow(const PlaneView& view) {
  if (view.deep) return true;
  return std::isfinite(view.xMax - view.xMin) && std::isfinite(view.yMax - view.yMin) &&
         view.xMin != view.xMax && view.yMin != view.yMax;
}

PlaneView Widened(PlaneView view, int width, int height) {
  if (view.deep || width <= 0 || height <= 0) return view;
  // The pixel spacing below which pictures are drawn deep (engine::DeepPlaceIsDeep): 2^-56 of
  // the larger coordinate, and never below the smallest that leaves normal numbers behind.
  constexpr int kSpacingBits = 56;
  const Extended magnitude =
      std::max({std::fabs(view.xMin), std::fabs(view.yMin), std::ldexp(LDBL_MIN, 96)});
  if (!std::isfinite(magnitude)) return view;
  const Extended spacing = std::ldexp(magnitude, -kSpacingBits);
  if (view.xMin == view.xMax) {
    const Extended half = spacing * width / 2.0L;
    const Extended centre = view.xMin;
    view.xMin = centre - half;
    view.xMax = centre + half;
  }
  if (view.yMin == view.yMax) {
    const Extended half = spacing * height / 2.0L;
    const Extended centre = view.yMin;
    view.yMin = centre - half;
    view.yMax = centre + half;
  }
  return view;
}

PlaneView Settled(PlaneView view, int width, int height, bool formulaDrawsDeep) {
  if (view.deep) {
    const engine::DeepPlace& place = view.place;
    if (!engine::DeepPlaceIsDeep(place.centreX, place.centreY, place.magnification,
                                 place.xMagFactor, width, height)) {
      view.deep = false;
      view.place = {};
    }
    return view;
  }
  if (!formulaDrawsDeep) return view;
  engine::DeepPlace place;
  if (!engine::DeepPlaceOfCorners(view.xMin, view.yMin, view.xMax, view.yMax, place) ||
      !engine::DeepPlaceIsDeep(place.centreX, place.centreY, place.magnification, place.xMagFactor,
                               width, height)) {
    return view;
  }
  return AtPlace(view, true, std::move(place));
}

PixelBox ShapedBox(PixelBox box, int width, int height) noexcept {
  const std::int64_t dx = std::int64_t{box.x2} - box.x1;
  const std::int64_t dy = std::int64_t{box.y2} - box.y1;
  if (dx <= 0 || dy <= 0 || width <= 0 || height <= 0) return box;
  // dx : dy against width : height in whole numbers; the short side grows to the nearest whole
  // pixel at or above the shape, split evenly about the centre (the odd pixel on the right or
  // the bottom).
  if (dx * height < dy * width) {
    const std::int64_t wanted = (dy * width + height - 1) / height;
    const std::int64_t extra = wanted - dx;
    box.x1 = static_cast<int>(std::clamp<std::int64_t>(box.x1 - extra / 2, INT32_MIN, INT32_MAX));
    box.x2 = static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{box.x1} + wanted, INT32_MIN, INT32_MAX));
  } else if (dx * height > dy * width) {
    const std::int64_t wanted = (dx * height + width - 1) / width;
    const std::int64_t extra = wanted - dy;
    box.y1 = static_cast<int>(std::clamp<std::int64_t>(box.y1 - extra / 2, INT32_MIN, INT32_MAX));
    box.y2 = static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{box.y1} + wanted, INT32_MIN, INT32_MAX));
  }
  return box;
}

}  // namespace shell
