// The continuous zoom both picture views share: the view of the moment moved by the time passed
// at a steady rate about a pixel (a held button, a held key) or along a wheel notch's way, exact
// frames of the newest view drawn meanwhile on all cores (ExactFrames), and the display's pace,
// kept by absolute deadlines at the screen's refresh (at least 60 frames a second).
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/core/Picture.h"
#include "shell/view/ExactFrames.h"
#include "shell/view/ViewHistory.h"

namespace shell {

// The held zoom's rate in doublings a second, shared by both views: 1 (2x a second) to start;
// Faster and Slower change it by a factor of 1.5 within 0.25 and 8.
double HeldZoomRate() noexcept;
void FasterHeldZoom() noexcept;
void SlowerHeldZoom() noexcept;

// A button or key held this long without a drag's move zooms continuously.
inline constexpr auto kHoldDelay = std::chrono::milliseconds(300);
// A wheel notch's 2x is shown in motion over this time.
inline constexpr auto kNotchMotion = std::chrono::milliseconds(250);

// The time between two display frames: the screen's refresh, at least 60 frames a second (62
// when the front end does not know it).
std::chrono::steady_clock::duration DisplayInterval() noexcept;

class ZoomMotion {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts the motion of a width x height picture drawn as `base` from the view `start`, with
  // `shown` (width x height 0xAARRGGBB pixels, may be empty) as its first frame. False when the
  // picture cannot be drawn away from the program's state (a deep view) or no worker starts.
  bool Begin(const engine::Picture& base, int width, int height, const FrameView& start,
             const std::vector<std::uint32_t>& shown) noexcept;
  bool Active() const noexcept { return active_; }

  // True when the next display frame is due (its deadline passed), with the seconds since the
  // previous one; else sleeps a little toward the deadline (at most 4 ms) and gives false.
  bool FrameDue(double& seconds) noexcept;
  // Scales the window of the view of the moment by 2^power about pixel (x, y) (a negative
  // power zooms in), the automatic iterations following. False, the view kept, past what the
  // 80-bit corners resolve.
  bool ZoomAbout(int x, int y, double power) noexcept;
  // Puts the view of the moment at `view` (a notch's way).
  void MoveTo(const FrameView& view) noexcept;
  const FrameView& View() const noexcept { return view_; }
  // The newest exact frame resampled to the view of the moment, width x height; counts a
  // display frame. False, `out` untouched, while there is no frame yet (no first frame was
  // given and the worker has finished none).
  bool Resample(std::vector<std::uint32_t>& out) noexcept;
  // Stops the worker; the figures stay readable.
  void End() noexcept;

  std::uint64_t DisplayFrames() const noexcept { return displayFrames_; }
  std::uint64_t ExactFullFrames() const noexcept { return worker_.FullFrames(); }
  double MotionSeconds(Clock::time_point end) const noexcept;

 private:
  bool active_ = false;
  int width_ = 0;
  int height_ = 0;
  FrameView view_;
  ExactFrames worker_;
  ExactFrame newest_;
  Clock::time_point start_{};
  Clock::time_point deadline_{};
  Clock::time_point lastFrame_{};
  Clock::duration interval_{};
  std::uint64_t displayFrames_ = 0;
};

// The view a motion reached as a plane view of the current values (corners and Max Iteration).
PlaneView PlaneViewOfFrame(const FrameView& view);

// The figures of each held zoom, for the benchmark that plays one: appended to the file
// ZELVARIN_EXPLORE_STATS names, "display FRAMES exact FRAMES motion SECONDS settle SECONDS".
void NoteHoldFigures(std::uint64_t displayFrames, std::uint64_t exactFrames, double motionSeconds,
                     double settleSeconds) noexcept;

}  // namespace shell
