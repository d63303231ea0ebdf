// Max Iteration at a key in the picture view: "]" doubles it, "[" halves it, and "A" switches
// the automatic iterations on or off, which raise it as the view zooms in (AutoMaxIter). The
// rules are plain functions of the values, so that any view of the picture can use them.
#pragma once

#include <cstdint>
#include <new>

#include "engine/core/FractalParams.h"
#include "shell/view/ViewHistory.h"

namespace shell {

// The range of the Max Iteration field these keys keep to.
inline constexpr std::uint32_t kLeastMaxIter = 1;
inline constexpr std::uint32_t kMostMaxIter = 2147483647;  // 2^31 - 1

// Twice the value, at most kMostMaxIter; half of it (rounded down), at least kLeastMaxIter.
std::uint32_t DoubledMaxIter(std::uint32_t maxIter) noexcept;
std::uint32_t HalvedMaxIter(std::uint32_t maxIter) noexcept;

// The automatic rule: the user's value raised by 50 for every doubling of the zoom past 1
// (userValue + 50 log2(zoom), rounded down), at most kMostMaxIter. A zoom of 1 or less, or one
// that is no finite number, gives the user's value: never anything below it.
std::uint32_t AutoMaxIter(std::uint32_t userValue, Extended zoom) noexcept;

// The zoom of a view as the window's title tells it: the width of the fractal type's start
// window over the view's width (a deep view's from its place); 1 when either is unknown.
Extended ViewZoomOf(const PlaneView& view) noexcept;
// The same beyond the 80-bit range: a deep view's zoom in a wide number.
engine::WideReal ViewWideZoomOf(const PlaneView& view) noexcept;

// Whether the automatic iterations are on, and the user's own value they start from. The
// program's one record lives for its run.
struct AutoIterations {
  bool on = false;
  std::uint32_t userMaxIter = 0;
  std::uint32_t lastSet = 0;  // the value the rule last gave: another one was set elsewhere
};

extern AutoIterations autoIterations;

// The Max Iteration a new view gets: with the automatic iterations on, the rule's value for
// that view's zoom; else the view's own.
std::uint32_t MaxIterForNewView(const PlaneView& view) noexcept;

// What an iteration key ("]", "[" or "a", lower case) makes of the view shown, whose Max
// Iteration is `current`: Refused (already at the field's end: the bell), Unchanged (nothing
// to draw again), or NewView with `next` the view to draw. The automatic record follows the key.
enum class IterationKeyOutcome : std::uint8_t { Refused, Unchanged, NewView };
IterationKeyOutcome ViewAfterIterationKey(char key, PlaneView& next,
                                          std::uint32_t current) noexcept;

// The same for the view `shown()` gives and the current Max Iteration; Refused when taking the
// view runs out of memory.
template <typename ShownView>
IterationKeyOutcome IterationKeyOnShown(char key, const ShownView& shown,
                                        PlaneView& next) noexcept {
  const std::uint32_t current = engine::fractalParams.maxIter;
  try {
    next = shown();
  } catch (const std::bad_alloc&) {
    return IterationKeyOutcome::Refused;
  }
  return ViewAfterIterationKey(key, next, current);
}

}  // namespace shell
