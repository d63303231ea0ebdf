// The picture view's mouse and keys on its plane views: new views for a zoom about a pixel, a
// zoom about the centre, a box and a drag of the plane, each the move of engine/ViewMoves on the
// view's corners or deep place (maxIter stays). Pixels are counted from the picture window's
// top-left corner; row 0 belongs to yMax. Settled turns a view deep where its corners run out and
// back where they suffice.
#pragma once

#include "engine/core/ViewMoves.h"
#include "shell/view/ViewHistory.h"

namespace shell {

using engine::kZoomInFactor;
using engine::kZoomOutFactor;

// The window scaled by `factor` about the plane point of pixel (px, py) of a width x height
// picture, so that the point stays under that pixel. maxIter stays. An empty picture leaves the
// view as it is.
PlaneView ZoomedAboutPixel(const PlaneView& view, int px, int py, int width, int height,
                           Extended factor);

// The window scaled by `factor` about its centre.
PlaneView ZoomedAboutCentre(const PlaneView& view, Extended factor);

// The window after the picture was dragged by (dx, dy) pixels (right and down positive): the
// plane follows the pointer, so the corners move the other way.
PlaneView Dragged(const PlaneView& view, int dx, int dy, int width, int height);

// The view of the box from pixel (x1, y1) to (x2, y2) of a deep view, its corners those of
// its place. Pre: view.deep; a box it cannot place leaves the view as it is.
PlaneView DeepBoxedView(const PlaneView& view, int x1, int y1, int x2, int y2, int width,
                        int height);

// The plain view of the box from pixel (x1, y1) to (x2, y2) of a width x height picture, in the
// arithmetic of ZoomToBox: the corners move, the deep flag and place stay. An empty picture
// leaves the view as it is.
PlaneView BoxedView(const PlaneView& view, int x1, int y1, int x2, int y2, int width, int height);

// The view of the box from pixel (x1, y1) to (x2, y2): DeepBoxedView for a deep view, BoxedView
// for a view of corners.
PlaneView Boxed(const PlaneView& view, int x1, int y1, int x2, int y2, int width, int height);

// The picture's shape about a dragged box (engine::ShapedBox).
using engine::PixelBox;
using engine::ShapedBox;

// Whether the view has a window to draw: a deep view always (its place gives its size), a view of
// corners when they are finite and differ in x and in y.
bool HasWindow(const PlaneView& view);

// A view of corners without width or height (a value file may hold one) widened on that side to
// the narrowest window a width x height picture draws from 80-bit corners at its place, so that
// zooming out and moving leave it. Every other view stays as it is.
PlaneView Widened(const PlaneView& view, int width, int height);

// The view as a width x height picture draws it: a view of corners that the 80-bit reals no
// longer resolve becomes deep (its place the corners' centre and size) when the formula draws
// deep; a deep view that is not deep at that size becomes the corners its place gives. Every
// other view stays as it is.
PlaneView Settled(const PlaneView& view, int width, int height, bool formulaDrawsDeep);

}  // namespace shell
