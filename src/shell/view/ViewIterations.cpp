/*
 * Works out the Max Iteration a view is drawn with, from a key or from its zoom.
 * ViewAfterIterationKey changes the view's own value or, with the automatic iterations on, the
 * user's value in autoIterations, and then has MaxIterForNewView apply the rule: ViewZoomOf
 * measures the view and AutoMaxIter raises the user's value by it. The zoom is taken against the
 * start window of the type in engine::fractalParams, so that type has to be the view's own when it
 * is measured.
 */
#include "shell/view/ViewIterations.h"

#include <cfloat>
#include <cmath>

#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/deep/DeepView.h"

namespace shell {

AutoIterations autoIterations;

namespace {

constexpr Extended kIterationsPerDoubling = 50.0L;

}  // namespace

std::uint32_t DoubledMaxIter(std::uint32_t maxIter) noexcept {
  // Tested before the multiplication, which could wrap: 1073741823 still doubles to 2147483646,
  // while 1073741824 gives the cap.
  if (maxIter > kMostMaxIter / 2u) return kMostMaxIter;
  const std::uint32_t doubled = maxIter * 2u;
  return doubled < kLeastMaxIter ? kLeastMaxIter : doubled;
}

std::uint32_t HalvedMaxIter(std::uint32_t maxIter) noexcept {
  const std::uint32_t halved = maxIter / 2u;
  return halved < kLeastMaxIter ? kLeastMaxIter : halved;
}

std::uint32_t AutoMaxIter(std::uint32_t userValue, Extended zoom) noexcept {
  if (!std::isfinite(zoom) || !(zoom > 1.0L)) return userValue;
  // A user value of 150 at zoom 8 gives 150 + 50 x 3 = 300.
  const Extended raised =
      static_cast<Extended>(userValue) + kIterationsPerDoubling * std::log2(zoom);
  // Capped before the conversion, which has no defined result for a value outside the 32-bit
  // range.
  if (!(raised < static_cast<Extended>(kMostMaxIter))) return kMostMaxIter;
  const auto value = static_cast<std::uint32_t>(raised);
  return value < userValue ? userValue : value;
}

Extended ViewZoomOf(const PlaneView& view) noexcept {
  const engine::FractalParams& params = engine::fractalParams;
  if (!engine::IsValidFractalType(params.fractalType)) return 1.0L;
  const engine::FractalTypeEntry& type = engine::FractalType(params.fractalType);
  const Extended startWidth = type.xMax - type.xMin;
  const Extended width =
      view.deep
          ? 2.0L * engine::HalfWidthOf(view.place.magnification, view.place.xMagFactor).Nearest()
          : view.xMax - view.xMin;
  // A view past the 80-bit range zooms further than any 80-bit number says.
  if (view.deep && width == 0.0L) return LDBL_MAX;
  // Corners without width divide to an infinity or a NaN, which counts as zoom 1; swapped corners
  // only turn the sign, which fabs drops.
  const Extended zoom = startWidth / width;
  return std::isfinite(zoom) && zoom != 0.0L ? std::fabs(zoom) : 1.0L;
}

engine::WideReal ViewWideZoomOf(const PlaneView& view) noexcept {
  if (!view.deep) return engine::WideReal(ViewZoomOf(view));
  const engine::FractalParams& params = engine::fractalParams;
  if (!engine::IsValidFractalType(params.fractalType)) return engine::WideReal(1.0L);
  const engine::FractalTypeEntry& type = engine::FractalType(params.fractalType);
  const engine::WideReal width =
      engine::WideReal(2.0L) * engine::HalfWidthOf(view.place.magnification, view.place.xMagFactor);
  if (width.IsZero() || !width.IsFinite()) return engine::WideReal(1.0L);
  return Abs(engine::WideReal(type.xMax - type.xMin) / width);
}

std::uint32_t MaxIterForNewView(const PlaneView& view) noexcept {
  if (!autoIterations.on) return view.maxIter;
  autoIterations.lastSet = AutoMaxIter(autoIterations.userMaxIter, ViewZoomOf(view));
  return autoIterations.lastSet;
}

IterationKeyOutcome ViewAfterIterationKey(char key, PlaneView& next,
                                          std::uint32_t current) noexcept {
  AutoIterations& automatic = autoIterations;
  if (key == 'a') {
    automatic.on = !automatic.on;
    // On, the value now in force is the user's own; off, the user's value comes back.
    if (automatic.on) {
      automatic.userMaxIter = current;
    } else {
      next.maxIter = automatic.userMaxIter;
    }
  } else {
    // With the rule on, the keys act on the user's value and not on the raised one: with 150
    // raised to 300 at zoom 8, "]" makes the user's value 300 and the view gets 450.
    const std::uint32_t base = automatic.on ? automatic.userMaxIter : current;
    const std::uint32_t changed = key == ']' ? DoubledMaxIter(base) : HalvedMaxIter(base);
    // Leaves before the record or the view is written, so a refused key changes neither.
    if (changed == base) return IterationKeyOutcome::Refused;
    if (automatic.on) {
      automatic.userMaxIter = changed;
    } else {
      next.maxIter = changed;
    }
  }
  if (automatic.on) next.maxIter = MaxIterForNewView(next);
  // Switching with nothing to change (a view at its rule's value) draws nothing again.
  return next.maxIter == current ? IterationKeyOutcome::Unchanged : IterationKeyOutcome::NewView;
}

}  // namespace shell
