/*
 * Carries out the picture view's moves on whole plane views by handing their corners, deep flag
 * and place to the engine's moves. ViewPart takes that part out, the engine moves it, and WithView
 * lays the result over a copy of the view it came from, so that maxIter, the type and its
 * parameters come through unchanged. No state is kept between calls, and the view passed in is not
 * altered.
 */
#include "shell/view/ViewZoom.h"

#include <utility>

#include "engine/core/ViewMoves.h"

namespace shell {

namespace {

// The view part of a plane view, and the plane view moved to a new one (maxIter stays).
engine::PictureView ViewPart(const PlaneView& view) {
  // Filled by position, so the order here has to match that of engine::PictureView.
  return engine::PictureView{view.xMin, view.yMin, view.xMax, view.yMax, view.deep, view.place};
}
PlaneView WithView(const PlaneView& view, engine::PictureView moved) {
  PlaneView result = view;
  result.xMin = moved.xMin;
  result.yMin = moved.yMin;
  result.xMax = moved.xMax;
  result.yMax = moved.yMax;
  result.deep = moved.deep;
  result.place = std::move(moved.place);
  return result;
}

}  // namespace

PlaneView ZoomedAboutPixel(const PlaneView& view, int px, int py, int width, int height,
                           Extended factor) {
  return WithView(view, engine::ZoomedAboutPixel(ViewPart(view), px, py, width, height, factor));
}

PlaneView ZoomedAboutCentre(const PlaneView& view, Extended factor) {
  return WithView(view, engine::ZoomedAboutCentre(ViewPart(view), factor));
}

PlaneView Dragged(const PlaneView& view, int dx, int dy, int width, int height) {
  return WithView(view, engine::Dragged(ViewPart(view), dx, dy, width, height));
}

PlaneView DeepBoxedView(const PlaneView& view, int x1, int y1, int x2, int y2, int width,
                        int height) {
  if (!view.deep) return view;
  return WithView(view, engine::Boxed(ViewPart(view), x1, y1, x2, y2, width, height));
}

PlaneView BoxedView(const PlaneView& view, int x1, int y1, int x2, int y2, int width, int height) {
  engine::PictureView plain = ViewPart(view);
  // With the flag off the engine boxes the corners even of a deep view; the view's own flag is put
  // back afterwards, since WithView has copied the one the move returned.
  plain.deep = false;
  PlaneView boxed = WithView(view, engine::Boxed(plain, x1, y1, x2, y2, width, height));
  boxed.deep = view.deep;
  return boxed;
}

PlaneView Boxed(const PlaneView& view, int x1, int y1, int x2, int y2, int width, int height) {
  return WithView(view, engine::Boxed(ViewPart(view), x1, y1, x2, y2, width, height));
}

bool HasWindow(const PlaneView& view) {
  return engine::HasWindow(ViewPart(view));
}

PlaneView Widened(const PlaneView& view, int width, int height) {
  return WithView(view, engine::Widened(ViewPart(view), width, height));
}

// The one move here meant to switch a view between corners and place, so it relies on WithView
// copying the deep flag along with both.
PlaneView Settled(const PlaneView& view, int width, int height, bool formulaDrawsDeep) {
  return WithView(view, engine::Settled(ViewPart(view), width, height, formulaDrawsDeep));
}

}  // namespace shell
