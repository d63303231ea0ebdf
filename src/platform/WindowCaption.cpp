#include "platform/WindowCaption.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Mouse.h"
#include "platform/VideoCard.h"

namespace platform {

namespace {

PicturePlane described;
bool planeKnown = false;
std::uint64_t planeModeSet = 0;  // the mode set whose screen the plane belongs to
int progressPercent = -1;
std::string captionTask;
std::string captionNotice;
std::chrono::steady_clock::time_point noticeEnd{};

constexpr int kMostDecimals = 20;  // beyond what an 80-bit real resolves near 1

// Enough decimals that neighbouring pixels show different numbers.
int DecimalsFor(Extended step) noexcept {
  const Extended magnitude = std::fabs(step);
  if (!(magnitude > 0.0L) || !std::isfinite(magnitude)) return 4;
  const Extended digits = std::ceil(-std::log10(magnitude)) + 1.0L;
  return static_cast<int>(std::clamp<Extended>(digits, 1.0L, kMostDecimals));
}

std::string Number(Extended value, int decimals) {
  char text[96];
  std::snprintf(text, sizeof text, "%.*Lf", decimals, value);
  return text;
}

}  // namespace

void DescribePicturePlane(const PicturePlane& plane) noexcept {
  described = plane;
  planeKnown = true;
  planeModeSet = ModeSetCount();
}

void ForgetPicturePlane() noexcept {
  planeKnown = false;
}

void SetDrawingProgress(int percent) noexcept {
  progressPercent = percent < 0 ? -1 : std::min(percent, 100);
}

void SetCaptionTask(std::string_view task) {
  captionTask = task;
}

void SetCaptionNotice(std::string_view notice, std::chrono::milliseconds lasting) {
  captionNotice = notice;
  noticeEnd = std::chrono::steady_clock::now() + lasting;
}

std::string CaptionNotice() {
  if (captionNotice.empty() || std::chrono::steady_clock::now() >= noticeEnd) return {};
  return captionNotice;
}

void PlanePoint(const PicturePlane& plane, int px, int py, Extended& x, Extended& y) noexcept {
  x = plane.xMin + px * plane.stepX;
  y = plane.yMax - py * plane.stepY;
}

std::string WindowCaption(bool pointerInside) {
  std::string caption = "Zelvarin";
  if (!captionTask.empty()) caption += "  " + captionTask;
  if (const std::string notice = CaptionNotice(); !notice.empty()) caption += "  " + notice;
  if (CurrentDisplayMode().kind != DisplayKind::Graphics) return caption;
  if (planeKnown && planeModeSet == ModeSetCount()) {
    const PicturePlane& plane = described;
    const MouseStatus pointer = MouseHostView();
    const int px = pointer.x - plane.windowX0;
    const int py = pointer.y - plane.windowY0;
    if (pointerInside && px >= 0 && py >= 0 && px < plane.width && py < plane.height) {
      Extended x = 0.0L;
      Extended y = 0.0L;
      PlanePoint(plane, px, py, x, y);
      caption += "  x " + Number(x, DecimalsFor(plane.stepX)) + "  y " +
                 Number(y, DecimalsFor(plane.stepY));
    }
    char zoom[64];
    if (plane.zoomTens == 0) {
      std::snprintf(zoom, sizeof zoom, "  zoom %.4Lg", plane.zoom);
    } else {
      std::snprintf(zoom, sizeof zoom, "  zoom %.4Lge%+lld", plane.zoom,
                    static_cast<long long>(plane.zoomTens));
    }
    caption += zoom;
    if (plane.maxIter != 0) caption += "  iter " + std::to_string(plane.maxIter);
  }
  if (progressPercent >= 0) caption += "  " + std::to_string(progressPercent) + "% drawn";
  return caption;
}

}  // namespace platform
