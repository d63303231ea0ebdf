#include "shell/view/ViewHistory.h"

#include <utility>

#include "engine/core/FractalParams.h"
#include "engine/deep/DeepParameter.h"
#include "engine/deep/DeepView.h"

namespace shell {

ViewHistory viewHistory;

PlaneView CurrentPlaneView() {
  const engine::FractalParams& params = engine::fractalParams;
  PlaneView view;
  view.xMin = params.xMin;
  view.yMin = params.yMin;
  view.xMax = params.xMax;
  view.yMax = params.yMax;
  view.maxIter = params.maxIter;
  // Only a view too deep for its corners is held as its place: every other view moves by its
  // corners as it always has.
  if (engine::DeepViewIsDeepInWindow()) {
    view.deep = true;
    view.place = engine::HeldDeepPlace();
  }
  return view;
}

PlaneView WithCurrentType(PlaneView view) {
  view.typed = true;
  view.fractalType = engine::fractalParams.fractalType;
  view.params = engine::fractalParams.params;
  view.deepParameter.clear();
  if (engine::deepParameter.active)
    view.deepParameter = engine::DeepParameterText(engine::deepParameter);
  return view;
}

void ApplyPlaneView(const PlaneView& view) noexcept {
  if (view.typed) {
    engine::fractalParams.fractalType = view.fractalType;
    engine::fractalParams.params = view.params;
    if (view.deepParameter.empty() ||
        !engine::ParseDeepParameterText(view.deepParameter, engine::deepParameter)) {
      engine::deepParameter.active = false;
    }
  }
  engine::SetCorners(view.xMin, view.yMin, view.xMax, view.yMax);
  engine::SetMaxIter(view.maxIter);
  // A view of corners needs nothing more: a deep view recorded before no longer matches them.
  if (!view.deep) return;
  // The place gives the corners the view was recorded with.
  const engine::DeepPlace& place = view.place;
  if (!engine::SetDeepView(place.centreX, place.centreY, place.magnification, place.xMagFactor)) {
    engine::ClearDeepView();
  }
}

void ViewHistory::Push(PlaneView view) {
  if (views_.size() >= kCapacity) views_.pop_front();
  views_.push_back(std::move(view));
  forward_.clear();
}

bool ViewHistory::Back(const PlaneView& shown, PlaneView& view) {
  if (views_.empty()) return false;
  if (forward_.size() >= kCapacity) forward_.pop_front();
  // Going forward again has to bring the type back too.
  forward_.push_back(views_.back().typed ? WithCurrentType(shown) : shown);
  view = std::move(views_.back());
  views_.pop_back();
  return true;
}

bool ViewHistory::Forward(const PlaneView& shown, PlaneView& view) {
  if (forward_.empty()) return false;
  if (views_.size() >= kCapacity) views_.pop_front();
  views_.push_back(forward_.back().typed ? WithCurrentType(shown) : shown);
  view = std::move(forward_.back());
  forward_.pop_back();
  return true;
}

bool ViewHistory::Pop(PlaneView& view) noexcept {
  if (views_.empty()) return false;
  view = views_.back();
  views_.pop_back();
  return true;
}

}  // namespace shell
