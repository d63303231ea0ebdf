#include "engine/core/ViewMoves.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <utility>

#include "engine/deep/DeepView.h"

namespace engine {

namespace {

// A rectangle this close to the shape already has square pixels: widening it again by a last
// bit would only make a redraw of its own picture differ.
constexpr Extended kShapeTolerance = 1e-12L;

// The deep view at a new place, its corners the ones the place gives; the view as it was when
// the place could not be computed.
PictureView AtPlace(const PictureView& view, bool placed, DeepPlace place) {
  DeepCorners corners;
  if (!placed || !DeepViewCorners(place.centreX, place.centreY, place.magnification,
                                  place.xMagFactor, corners)) {
    return view;
  }
  PictureView moved = view;
  moved.xMin = corners.xMin;
  moved.yMin = corners.yMin;
  moved.xMax = corners.xMax;
  moved.yMax = corners.yMax;
  moved.deep = true;
  moved.place = std::move(place);
  return moved;
}

// The corners of the plain view scaled by the factor about the point (cx, cy).
PictureView ScaledAbout(const PictureView& view, Extended cx, Extended cy, Extended factor) {
  PictureView zoomed = view;
  zoomed.xMin = cx - (cx - view.xMin) * factor;
  zoomed.xMax = cx + (view.xMax - cx) * factor;
  zoomed.yMin = cy - (cy - view.yMin) * factor;
  zoomed.yMax = cy + (view.yMax - cy) * factor;
  return zoomed;
}

// One axis between two views: both ends of A's interval move by the same fraction of their way
// to B's.
void InterpolateAxis(Extended aMin, Extended aMax, Extended bMin, Extended bMax, Extended t,
                     Extended& outMin, Extended& outMax) noexcept {
  const Extended fraction = ZoomFraction((bMax - bMin) / (aMax - aMin), t);
  outMin = aMin + (bMin - aMin) * fraction;
  outMax = aMax + (bMax - aMax) * fraction;
}

// A view as a deep place: its own, or its corners' centre and size.
bool PlaceOf(const PictureView& view, DeepPlace& place) {
  if (view.deep) {
    place = view.place;
    return true;
  }
  return DeepPlaceOfCorners(view.xMin, view.yMin, view.xMax, view.yMax, place);
}

}  // namespace

PictureView ViewOfPicture(const Picture& picture) {
  const FractalParams& values = picture.values;
  PictureView view;
  view.xMin = values.xMin;
  view.yMin = values.yMin;
  view.xMax = values.xMax;
  view.yMax = values.yMax;
  if (PictureHoldsDeepView(picture)) {
    const DeepView& deep = picture.deep;
    view.deep = true;
    view.place = DeepPlace{deep.centreX, deep.centreY, deep.magnification, deep.xMagFactor};
  }
  return view;
}

bool SetPictureView(Picture& picture, const PictureView& view) noexcept {
  FractalParams& values = picture.values;
  values.xMin = view.xMin;
  values.yMin = view.yMin;
  values.xMax = view.xMax;
  values.yMax = view.yMax;
  picture.deep = DeepView{};
  if (!view.deep) return true;
  const DeepPlace& place = view.place;
  return MakeDeepView(place.centreX, place.centreY, place.magnification, place.xMagFactor, values,
                      picture.deep);
}

PictureView ZoomedAboutPixel(const PictureView& view, std::int64_t px, std::int64_t py,
                             std::int32_t width, std::int32_t height, Extended factor) {
  if (width <= 0 || height <= 0) return view;
  if (view.deep) {
    DeepPlace place;
    const bool placed = DeepZoomedAboutPixel(view.place, px, py, width, height, factor, place);
    return AtPlace(view, placed, std::move(place));
  }
  const Extended dx = (view.xMax - view.xMin) / width;
  const Extended dy = (view.yMax - view.yMin) / height;
  const Extended cx = view.xMin + px * dx;
  const Extended cy = view.yMax - py * dy;
  return ScaledAbout(view, cx, cy, factor);
}

PictureView ZoomedAboutCentre(const PictureView& view, Extended factor) {
  if (view.deep) {
    DeepPlace place = view.place;
    place.magnification = view.place.magnification / factor;
    return AtPlace(view, true, std::move(place));
  }
  const Extended cx = (view.xMax - view.xMin) / 2.0L + view.xMin;
  const Extended cy = (view.yMax - view.yMin) / 2.0L + view.yMin;
  return ScaledAbout(view, cx, cy, factor);
}

PictureView Dragged(const PictureView& view, std::int64_t dx, std::int64_t dy, std::int32_t width,
                    std::int32_t height) {
  if (width <= 0 || height <= 0) return view;
  if (view.deep) {
    DeepPlace place;
    const bool placed = DeepDragged(view.place, dx, dy, width, height, place);
    return AtPlace(view, placed, std::move(place));
  }
  const Extended shiftX = (view.xMax - view.xMin) / width * dx;
  const Extended shiftY = (view.yMax - view.yMin) / height * dy;
  PictureView moved = view;
  // Dragging right shows what lay to the left; dragging down shows what lay above.
  moved.xMin = view.xMin - shiftX;
  moved.xMax = view.xMax - shiftX;
  moved.yMin = view.yMin + shiftY;
  moved.yMax = view.yMax + shiftY;
  return moved;
}

PictureView Boxed(const PictureView& view, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                  std::int64_t y2, std::int32_t width, std::int32_t height) {
  if (view.deep) {
    DeepPlace place;
    const bool placed = DeepBoxed(view.place, x1, y1, x2, y2, width, height, place);
    return AtPlace(view, placed, std::move(place));
  }
  if (width <= 0 || height <= 0) return view;
  const Extended dx = (view.xMax - view.xMin) / width;
  const Extended dy = (view.yMax - view.yMin) / height;
  PictureView boxed = view;
  // Screen rows grow downwards: row 0 belongs to yMax.
  boxed.xMin = view.xMin + dx * x1;
  boxed.xMax = view.xMin + dx * x2;
  boxed.yMin = view.yMax - dy * y2;
  boxed.yMax = view.yMax - dy * y1;
  return boxed;
}

bool HasWindow(const PictureView& view) noexcept {
  if (view.deep) return true;
  return std::isfinite(view.xMax - view.xMin) && std::isfinite(view.yMax - view.yMin) &&
         view.xMin != view.xMax && view.yMin != view.yMax;
}

PictureView Widened(PictureView view, std::int32_t width, std::int32_t height) {
  if (view.deep || width <= 0 || height <= 0) return view;
  // The pixel spacing below which pictures are drawn deep (DeepPlaceIsDeep): 2^-56 of the
  // larger coordinate, and never below the smallest that leaves normal numbers behind.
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

PictureView Settled(PictureView view, std::int32_t width, std::int32_t height,
                    bool formulaDrawsDeep) {
  if (view.deep) {
    const DeepPlace& place = view.place;
    if (!DeepPlaceIsDeep(place.centreX, place.centreY, place.magnification, place.xMagFactor, width,
                         height)) {
      view.deep = false;
      view.place = {};
    }
    return view;
  }
  if (!formulaDrawsDeep) return view;
  DeepPlace place;
  if (!DeepPlaceOfCorners(view.xMin, view.yMin, view.xMax, view.yMax, place) ||
      !DeepPlaceIsDeep(place.centreX, place.centreY, place.magnification, place.xMagFactor, width,
                       height)) {
    return view;
  }
  return AtPlace(view, true, std::move(place));
}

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

bool WidenToShape(PictureView& view, std::int32_t width, std::int32_t height) {
  if (view.deep) {
    // The deep view's size is 2 / MAG high and 4 / (3 XMAG) of that wide.
    const DeepPlace& from = view.place;
    const WideReal wideWidth = HalfWidthOf(from.magnification, from.xMagFactor);
    const WideReal wideHeight = HalfHeightOf(from.magnification);
    // A view past the 80-bit range is shaped scaled into it by a power of two (its shape does
    // not change with the scale); other views exactly as 80-bit sizes.
    const std::int64_t shift =
        wideWidth.FitsExtended() && wideHeight.FitsExtended() ? 0 : -wideHeight.exponent;
    Extended halfWidth = (wideWidth * WideReal::PowerOfTwo(shift)).Nearest();
    Extended halfHeight = (wideHeight * WideReal::PowerOfTwo(shift)).Nearest();
    if (!WidenedToShape(halfWidth, halfHeight, width, height)) return false;
    DeepPlace place = from;
    place.magnification = WideReal(1.0L / halfHeight) * WideReal::PowerOfTwo(shift);
    place.xMagFactor = halfHeight * 4.0L / (3.0L * halfWidth);
    PictureView widened = AtPlace(view, true, std::move(place));
    if (!widened.deep || widened == view) return false;
    view = std::move(widened);
    return true;
  }
  Extended planeWidth = view.xMax - view.xMin;
  Extended planeHeight = view.yMax - view.yMin;
  const Extended oldWidth = planeWidth;
  if (!WidenedToShape(planeWidth, planeHeight, width, height)) return false;
  // Only the widened side moves; the other keeps its corners to the bit.
  if (planeWidth != oldWidth) {
    const Extended centreX = view.xMin + oldWidth / 2.0L;
    view.xMin = centreX - planeWidth / 2.0L;
    view.xMax = centreX + planeWidth / 2.0L;
  } else {
    const Extended centreY = view.yMin + (view.yMax - view.yMin) / 2.0L;
    view.yMin = centreY - planeHeight / 2.0L;
    view.yMax = centreY + planeHeight / 2.0L;
  }
  return true;
}

Extended ZoomFraction(Extended ratio, Extended t) noexcept {
  if (!(ratio > 0.0L) || !std::isfinite(ratio)) return t;
  const Extended logRatio = std::log(ratio);
  if (logRatio == 0.0L) return t;
  // expm1 keeps the fraction exact to the last bits for ratios close to 1, where r^t - 1 and
  // r - 1 both lose their leading digits.
  return std::expm1(t * logRatio) / std::expm1(logRatio);
}

PictureView InterpolatedView(const PictureView& a, const PictureView& b, Extended t) {
  if (a.deep || b.deep) {
    DeepPlace from, to, place;
    if (PlaceOf(a, from) && PlaceOf(b, to) && DeepInterpolated(from, to, t, place)) {
      PictureView moved = AtPlace(PictureView{}, true, std::move(place));
      if (moved.deep) return moved;
    }
  }
  PictureView view;
  InterpolateAxis(a.xMin, a.xMax, b.xMin, b.xMax, t, view.xMin, view.xMax);
  InterpolateAxis(a.yMin, a.yMax, b.yMin, b.yMax, t, view.yMin, view.yMax);
  return view;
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

Extended WheelFactor(int notches) noexcept {
  return std::ldexp(1.0L, -std::clamp(notches, -64, 64));
}

}  // namespace engine
