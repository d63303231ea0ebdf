// The arithmetic of a picture's view, in one place for every road that moves one: the picture
// view's zooms, drags and boxes, the square pixels of a batch picture, the widening of a window
// without width or height, and the frames of a movie between two key frames. A view is its
// 80-bit corners or, deeper than those resolve, its deep place (centre texts, magnification and
// width factor, moved in MPFR by DeepViewMoves); every move takes both alike. Pixels are counted
// from the picture's top-left corner; row 0 belongs to yMax.
#pragma once

#include <cstdint>

#include "engine/core/Picture.h"
#include "engine/deep/DeepViewMoves.h"
#include "engine/iterate/Complex.h"

namespace engine {

// The factors that zoom in by 2 (the window halves) and out by 2, as PgUp and PgDn do, and the
// factor of n wheel notches at once (n > 0 zooms in), as n notches one after the other would
// zoom, held to 64 notches either way.
inline constexpr Extended kZoomInFactor = 0.5L;
inline constexpr Extended kZoomOutFactor = 2.0L;
Extended WheelFactor(int notches) noexcept;

// A view of the plane: the window, and for a view that moves by its deep place that place (the
// corners then the ones the place gives).
struct PictureView {
  Extended xMin = 0.0L;
  Extended yMin = 0.0L;
  Extended xMax = 0.0L;
  Extended yMax = 0.0L;
  bool deep = false;
  DeepPlace place;

  bool operator==(const PictureView&) const = default;
};

// The picture's view: deep while it holds its deep view (PictureHoldsDeepView). Settled then
// says whether it is deep at a given size.
PictureView ViewOfPicture(const Picture& picture);

// The picture set to the view: its corners, and the deep view of a deep one (made on those
// corners) or none. False, with the corners set and no deep view, for a deep place the picture
// cannot hold.
bool SetPictureView(Picture& picture, const PictureView& view) noexcept;

// The window scaled by `factor` (0.5 halves it) about the plane point of pixel (px, py) of a
// width x height picture, so that the point stays under that pixel. An empty picture, or a deep
// move that cannot be placed, leaves the view as it is.
PictureView ZoomedAboutPixel(const PictureView& view, std::int64_t px, std::int64_t py,
                             std::int32_t width, std::int32_t height, Extended factor);

// The window scaled by `factor` about its centre.
PictureView ZoomedAboutCentre(const PictureView& view, Extended factor);

// The window after the picture was dragged by (dx, dy) pixels (right and down positive): the
// plane follows the pointer, so the corners move the other way.
PictureView Dragged(const PictureView& view, std::int64_t dx, std::int64_t dy, std::int32_t width,
                    std::int32_t height);

// The view of the box from pixel (x1, y1) to (x2, y2) of a width x height picture. A deep view
// takes the box's centre and size as its place (x1 < x2 and y1 < y2, else it stays); a view of
// corners scales the box into its corners, a box finer than they resolve giving a window
// without width or height (HasWindow). An empty picture leaves the view as it is.
PictureView Boxed(const PictureView& view, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                  std::int64_t y2, std::int32_t width, std::int32_t height);

// Whether the view has a window to draw: a deep view always (its place gives its size), a view
// of corners when they are finite and differ in x and in y.
bool HasWindow(const PictureView& view) noexcept;

// A view of corners without width or height (a value file may hold one) widened on that side to
// the narrowest window a width x height picture draws from 80-bit corners at its place, so that
// zooming out and moving leave it. Every other view stays as it is.
PictureView Widened(PictureView view, std::int32_t width, std::int32_t height);

// The view as a width x height picture draws it: a view of corners that the 80-bit reals no
// longer resolve becomes deep (its place the corners' centre and size) when the formula draws
// deep; a deep view that is not deep at that size becomes the corners its place gives. Every
// other view stays as it is.
PictureView Settled(PictureView view, std::int32_t width, std::int32_t height,
                    bool formulaDrawsDeep);

// A box dragged from pixel (x1, y1) to (x2, y2), x1 <= x2 and y1 <= y2, made the shape of a
// width x height picture: about the dragged box's centre and covering it, widened on the side
// that falls short (to whole pixels, rounded outwards). It may reach past the picture. A box
// without width or height, or an empty picture, stays as it is.
struct PixelBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
PixelBox ShapedBox(PixelBox box, int width, int height) noexcept;

// The side lengths widened to the shape of width x height pixels: the shorter one (against
// the shape) grows; a rectangle within a relative 1e-12 of the shape, one without width or
// height, or one that is no finite number, stays as it is. Gives whether anything changed.
bool WidenedToShape(Extended& planeWidth, Extended& planeHeight, std::int32_t width,
                    std::int32_t height) noexcept;

// Square pixels for a width x height picture: the view widened about its centre, on the side
// that falls short, to the picture's shape, so that all of it stays in the picture. A deep view
// keeps its centre texts and takes the widened magnification and width factor; a view of
// corners moves only the widened side's. Gives whether anything changed.
bool WidenToShape(PictureView& view, std::int32_t width, std::int32_t height);

// The fraction f(t) of the way from A's corner to B's at time t in [0, 1] when the size changes
// by the ratio r from A to B: (r^t - 1) / (r - 1), so that every corner moves as
// p + (a - p) r^t about the fixed point p of the map from A's interval onto B's. r = 1 (a pan)
// gives t; a ratio that is not positive and finite (an empty or reversed interval on one side
// only) moves the corners linearly as well.
Extended ZoomFraction(Extended ratio, Extended t) noexcept;

// The view at time t in [0, 1] on the way from a to b, which moves as one similarity of the
// plane, so that a zoom runs at constant speed and stays on the point it zooms into. When either
// end is deep the way is that of their deep places (a view of corners taking its corners'
// centre and size; DeepInterpolated) and the view on it is deep; where a place cannot be had,
// and between two views of corners, each axis's ends move by ZoomFraction of their way.
PictureView InterpolatedView(const PictureView& a, const PictureView& b, Extended t);

}  // namespace engine
