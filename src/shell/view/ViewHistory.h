// The views the user has looked at in the picture view, newest last, kept for the program's
// run so that Backspace can go back through them, and the views Backspace went back over, so
// that Shift+Backspace can go forward through them again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/deep/DeepViewMoves.h"
#include "platform/Extended.h"

namespace shell {

using platform::Extended;

// What makes one view of the current fractal: the plane window and the iteration limit, and
// for a view deeper than the 80-bit corners its deep place (the corners then the ones the
// place gives). A view on either side of a change of type (a Julia set taken from a Mandelbrot
// view, and that view) also carries the type and its parameters; every other view leaves them
// as they are. The history keeps whole records.
struct PlaneView {
  Extended xMin = 0.0L;
  Extended yMin = 0.0L;
  Extended xMax = 0.0L;
  Extended yMax = 0.0L;
  std::uint32_t maxIter = 0;
  bool deep = false;
  engine::DeepPlace place;
  bool typed = false;
  std::uint16_t fractalType = 0;
  std::array<Extended, 4> params{};
  std::string deepParameter{};  // the Julia parameter's digits beyond 80 bits ("RE/IM"), or none

  bool operator==(const PlaneView&) const = default;
};

// The current fractal's view (deep while a deep view is held), and the fractal set to a view
// (corners, maxIter and the deep view or none).
PlaneView CurrentPlaneView();
void ApplyPlaneView(const PlaneView& view) noexcept;
// `view` carrying the current fractal's type and parameters (and its deep Julia parameter).
PlaneView WithCurrentType(PlaneView view);

class ViewHistory {
 public:
  // More than a user walks back through; beyond it the oldest views are dropped.
  static constexpr std::size_t kCapacity = 1000;

  // A new view is about to be shown: `view` (the one shown now) is remembered, and the views
  // gone back over are forgotten.
  void Push(PlaneView view);
  // The newest view, taken off; false when there is none.
  bool Pop(PlaneView& view) noexcept;
  // Backspace: the newest view into `view`, and `shown` (the view it replaces) kept for going
  // forward, with the current type when `view` changes it. False, with nothing changed, when
  // there is none.
  bool Back(const PlaneView& shown, PlaneView& view);
  // Shift+Backspace: the view Back last left into `view`, `shown` remembered for Back again
  // (with the current type when `view` changes it). False, with nothing changed, when Back left
  // none.
  bool Forward(const PlaneView& shown, PlaneView& view);
  std::size_t Size() const noexcept { return views_.size(); }
  std::size_t ForwardSize() const noexcept { return forward_.size(); }
  void Clear() noexcept {
    views_.clear();
    forward_.clear();
  }

 private:
  std::deque<PlaneView> views_;
  std::deque<PlaneView> forward_;  // the views gone back over, the next one forward last
};

// The program's one history; tests clear it.
extern ViewHistory viewHistory;

}  // namespace shell
