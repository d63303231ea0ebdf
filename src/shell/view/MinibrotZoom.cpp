/*
 * Finds a minibrot near a pixel and builds the view that frames it. The pixel becomes a plane
 * point at the view's full precision, a search runs in a small disc around it, and the result
 * becomes a deep view with enough iterations for its period. If the view already frames what was
 * found, a second search looks beside it. MinibrotViewAtPixel wraps this for the keyboard, with
 * Escape to stop and a bell on failure.
 */
#include "shell/view/MinibrotZoom.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "engine/deep/DeepView.h"
#include "engine/deep/MinibrotFinder.h"
#include "engine/deep/MpfrReal.h"
#include "engine/deep/Perturbation.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/TextConsole.h"
#include "shell/view/ViewIterations.h"
#include "shell/view/ViewZoom.h"

namespace shell {

namespace {

// The search disc's radius in half heights of the view.
constexpr Extended kSearchShare = 0.125L;

// A found minibrot whose nucleus lies within this share of the view's half height from its
// centre, at about the view's size, is the one the view frames already.
constexpr Extended kSameCentreShare = 1e-3L;

using MaxIterType = decltype(PlaneView::maxIter);

// Never lowers the current limit and never exceeds kMostMaxIter. Comparing by division first keeps
// a huge period from overflowing the product. The current limit must not be above the maximum, or
// the clamp's bounds would cross.
MaxIterType IterationsFor(std::int64_t period, MaxIterType current) {
  constexpr std::int64_t kMost = kMostMaxIter;
  const std::int64_t wanted =
      period > kMost / kIterationsPerPeriod ? kMost : period * kIterationsPerPeriod;
  return static_cast<MaxIterType>(std::clamp<std::int64_t>(wanted, current, kMost));
}

// Whether `place` is the view of the minibrot `found` frames.
bool Frames(const engine::DeepPlace& place, const engine::Minibrot& found) {
  const Extended ratio = (found.view.magnification / place.magnification).Nearest();
  if (!(ratio > 0.5L && ratio < 2.0L)) return false;
  // Four bits for each character of the decimal text, plus 128, exceed what its digits need: 100
  // characters give 528 bits. The tiny difference between two nearly equal centres thus survives
  // the subtraction.
  engine::MpfrReal a(4 * static_cast<mpfr_prec_t>(found.view.centreX.size()) + 128),
      b(4 * static_cast<mpfr_prec_t>(place.centreX.size()) + 128),
      c(4 * static_cast<mpfr_prec_t>(found.view.centreY.size()) + 128),
      d(4 * static_cast<mpfr_prec_t>(place.centreY.size()) + 128);
  mpfr_set_str(a, found.view.centreX.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(b, place.centreX.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(c, found.view.centreY.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(d, place.centreY.c_str(), 10, MPFR_RNDN);
  mpfr_sub(a, a, b, MPFR_RNDN);
  mpfr_sub(c, c, d, MPFR_RNDN);
  const engine::WideReal gap = Abs(engine::WideOf(a, c));
  return gap <= engine::WideReal(kSameCentreShare) * engine::HalfHeightOf(place.magnification);
}

}  // namespace

bool MinibrotViewNear(const PlaneView& current, int px, int py, int width, int height,
                      PlaneView& found, engine::Minibrot* minibrot,
                      const std::function<bool()>& stop) {
  const int power = engine::MinibrotPowerOfFormula();
  if (power == 0 || width <= 0 || height <= 0) return false;
  engine::DeepPlace place = current.place;
  // A view that is not deep has only its corners, so its place is derived from them.
  if (!current.deep &&
      !engine::DeepPlaceOfCorners(current.xMin, current.yMin, current.xMax, current.yMax, place)) {
    return false;
  }
  engine::MinibrotSearch search;
  if (!engine::PointOfPixel(place, std::clamp(px, 0, width - 1), std::clamp(py, 0, height - 1),
                            width, height, search.pointX, search.pointY)) {
    return false;
  }
  const engine::WideReal halfHeight = engine::HalfHeightOf(place.magnification);
  // In a view 800 rows high the half height is 400 rows, so the disc reaches 50 rows from the
  // point.
  search.radius = engine::WideReal(kSearchShare) * halfHeight;
  search.power = power;
  search.periodLimit = std::max<std::int64_t>(current.maxIter, 1);
  search.pixelSpacing =
      engine::WideReal(2.0L) * halfHeight / engine::WideReal(static_cast<Extended>(height));
  search.xMagFactor = place.xMagFactor;
  engine::Minibrot nearest = engine::FindMinibrot(search, stop);
  // Without this second search, repeating the zoom on a framed minibrot would return the same
  // view. It starts from the nucleus with a radius scaled to the minibrot's size, and skips the
  // period just found.
  if (nearest.status == engine::MinibrotStatus::Found && Frames(place, nearest)) {
    // The view shows that minibrot already: the next one beside it, deeper.
    search.pointX = nearest.view.centreX;
    search.pointY = nearest.view.centreY;
    search.radius = engine::WideReal(0.5L * engine::kMinibrotViewSizes) * nearest.size;
    search.pixelSpacing = search.radius / engine::WideReal(static_cast<Extended>(height));
    search.skipPeriod = nearest.period;
    nearest = engine::FindMinibrot(search, stop);
  }
  // Handed over before the status check, so the caller can tell a stopped search from a failed
  // one.
  if (minibrot != nullptr) *minibrot = nearest;
  if (nearest.status != engine::MinibrotStatus::Found) return false;
  engine::DeepCorners corners;
  const engine::DeepPlace& view = nearest.view;
  if (!engine::DeepViewCorners(view.centreX, view.centreY, view.magnification, view.xMagFactor,
                               corners)) {
    return false;
  }
  // Starts from the current view so that fields not set below keep their values; the output is
  // written only on success.
  PlaneView next = current;
  next.xMin = corners.xMin;
  next.yMin = corners.yMin;
  next.xMax = corners.xMax;
  next.yMax = corners.yMax;
  next.maxIter = IterationsFor(nearest.period, current.maxIter);
  // The corners are only the place rounded to Extended, so the view is marked deep even when the
  // current one was not.
  next.deep = true;
  next.place = view;
  found = Settled(next, width, height, engine::FormulaDrawsDeep());
  return true;
}

bool MinibrotViewAtPixel(int px, int py, int width, int height, PlaneView& found) noexcept {
  bool stopped = false;
  try {
    // Polled by the search. A waiting key is read whatever it is, so keys other than Escape are
    // swallowed.
    const auto escape = [] {
      platform::NoteScreenWrite();
      return platform::DosInputStatus() && platform::DosReadCharNoEcho() == platform::kCharEscape;
    };
    engine::Minibrot minibrot;
    if (MinibrotViewNear(CurrentPlaneView(), px, py, width, height, found, &minibrot, escape)) {
      return true;
    }
    stopped = minibrot.status == engine::MinibrotStatus::Stopped;
  } catch (const std::bad_alloc&) {
    // Without memory no minibrot is found.
  }
  // Running out of memory also rings the bell; a search the user stopped stays silent.
  if (!stopped) platform::ConsoleWrite("\a");
  return false;
}

}  // namespace shell
