#include "shell/view/ZoomMotion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>
#include <utility>

#include "platform/FrontEnd.h"
#include "shell/view/ViewIterations.h"
#include "shell/view/ViewZoom.h"

namespace shell {

namespace {

constexpr double kStartRate = 1.0;
constexpr double kLeastRate = 0.25;
constexpr double kMostRate = 8.0;
constexpr double kRateStep = 1.5;
double heldZoomRate = kStartRate;

// A refresh above this is taken as this: the exact frames could not follow anyway.
constexpr int kMostRefresh = 240;
constexpr int kLeastRefresh = 60;
// Without a known refresh: a little above the least rate, so that the moment the motion ends
// (which falls anywhere between two frames) never takes the average below it.
constexpr int kUnknownRefreshPace = 62;
constexpr auto kLongestSleep = std::chrono::milliseconds(4);
constexpr int kMostFramesBehind = 4;

}  // namespace

double HeldZoomRate() noexcept {
  return heldZoomRate;
}

void FasterHeldZoom() noexcept {
  heldZoomRate = std::min(kMostRate, heldZoomRate * kRateStep);
}

void SlowerHeldZoom() noexcept {
  heldZoomRate = std::max(kLeastRate, heldZoomRate / kRateStep);
}

std::chrono::steady_clock::duration DisplayInterval() noexcept {
  const int known = platform::HostRefreshRate();
  const int refresh =
      known > 0 ? std::clamp(known, kLeastRefresh, kMostRefresh) : kUnknownRefreshPace;
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / refresh));
}

bool ZoomMotion::Begin(const engine::Picture& base, int width, int height, const FrameView& start,
                       const std::vector<std::uint32_t>& shown) noexcept {
  End();
  if (width <= 0 || height <= 0 || !ExactFrames::CanDraw(base)) return false;
  if (!worker_.Start(base, width, height)) return false;
  width_ = width;
  height_ = height;
  view_ = start;
  try {
    newest_.pixels = shown;
  } catch (const std::bad_alloc&) {
    newest_.pixels.clear();
  }
  const bool whole =
      newest_.pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  newest_.width = whole ? width : 0;
  newest_.height = whole ? height : 0;
  newest_.view = start;
  interval_ = DisplayInterval();
  start_ = Clock::now();
  lastFrame_ = start_;
  // The first frame is the one shown at the start; the next falls due one interval on.
  deadline_ = start_ + interval_;
  displayFrames_ = 0;
  active_ = true;
  worker_.Want(view_);
  return true;
}

bool ZoomMotion::FrameDue(double& seconds) noexcept {
  const Clock::time_point now = Clock::now();
  if (now < deadline_) {
    std::this_thread::sleep_for(std::min<Clock::duration>(deadline_ - now, kLongestSleep));
    return false;
  }
  seconds = std::chrono::duration<double>(now - lastFrame_).count();
  lastFrame_ = now;
  // Deadlines stay on their grid, so that a late frame does not put off the ones after it and
  // frames a little behind catch up; a stall of several frames (the machine was busy) starts
  // the grid again rather than showing a burst.
  deadline_ += interval_;
  if (now - deadline_ >= kMostFramesBehind * interval_) deadline_ = now + interval_;
  return true;
}

bool ZoomMotion::ZoomAbout(int x, int y, double power) noexcept {
  PlaneView next;
  try {
    next = ZoomedAboutPixel(PlaneViewOfFrame(view_), x, y, width_, height_,
                            static_cast<Extended>(std::exp2(std::clamp(power, -8.0, 8.0))));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Past what the 80-bit corners resolve the motion stops where it is.
  const Extended leastX = std::fabs(next.xMin) * 1e-15L * width_;
  const Extended leastY = std::fabs(next.yMin) * 1e-15L * height_;
  if (!HasWindow(next) || !(std::fabs(next.xMax - next.xMin) > leastX) ||
      !(std::fabs(next.yMax - next.yMin) > leastY)) {
    return false;
  }
  MoveTo({next.xMin, next.yMin, next.xMax, next.yMax, MaxIterForNewView(next)});
  return true;
}

void ZoomMotion::MoveTo(const FrameView& view) noexcept {
  view_ = view;
  worker_.Want(view_);
}

bool ZoomMotion::Resample(std::vector<std::uint32_t>& out) noexcept {
  ExactFrame taken;
  if (worker_.TakeNewest(taken)) std::swap(newest_, taken);
  if (newest_.width <= 0 || newest_.pixels.empty()) return false;
  ResampleFrame(newest_, view_, width_, height_, out);
  ++displayFrames_;
  return true;
}

void ZoomMotion::End() noexcept {
  worker_.Stop();
  active_ = false;
}

double ZoomMotion::MotionSeconds(Clock::time_point end) const noexcept {
  return std::chrono::duration<double>(end - start_).count();
}

PlaneView PlaneViewOfFrame(const FrameView& view) {
  PlaneView plane;
  plane.xMin = view.xMin;
  plane.yMin = view.yMin;
  plane.xMax = view.xMax;
  plane.yMax = view.yMax;
  plane.maxIter = view.maxIter;
  return plane;
}

void NoteHoldFigures(std::uint64_t displayFrames, std::uint64_t exactFrames, double motionSeconds,
                     double settleSeconds) noexcept {
  const char* name = std::getenv("ZELVARIN_EXPLORE_STATS");
  if (name == nullptr || *name == '\0') return;
  if (std::FILE* file = std::fopen(name, "a"); file != nullptr) {
    std::fprintf(file, "display %llu exact %llu motion %.3f settle %.3f\n",
                 static_cast<unsigned long long>(displayFrames),
                 static_cast<unsigned long long>(exactFrames), motionSeconds, settleSeconds);
    std::fclose(file);
  }
}

}  // namespace shell
