// What the window's title tells about the screen: in graphics modes the plane point under the
// pointer and the zoom of the picture the program described, and how far a drawing has got.
// The program describes; a front end with a title bar asks for the text.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Extended.h"

namespace platform {

struct PicturePlane {
  Extended xMin = 0.0L;   // plane x of the window's left pixel column
  Extended yMax = 0.0L;   // plane y of its top pixel row
  Extended stepX = 0.0L;  // plane units per pixel
  Extended stepY = 0.0L;
  int windowX0 = 0;  // the picture window on the screen
  int windowY0 = 0;
  int width = 0;
  int height = 0;
  Extended zoom = 1.0L;       // how many times smaller than the fractal type's start window
  std::int64_t zoomTens = 0;  // beyond the 80-bit range: the zoom is zoom * 10^zoomTens
  std::uint32_t maxIter = 0;  // the iteration limit it was drawn with; 0 shows none
};

// Pre: the screen of the current mode shows this picture. The next mode set forgets it.
void DescribePicturePlane(const PicturePlane& plane) noexcept;
void ForgetPicturePlane() noexcept;

// Percent of the running drawing done, 0..100; -1 when no drawing runs.
void SetDrawingProgress(int percent) noexcept;

// What the user is asked to do on the screen now ("first view"), which the title tells after
// the program's name until it is set to "" again.
void SetCaptionTask(std::string_view task);

// A short notice ("saved ZELVA001.PNG", "could not save ZELVA001.PNG") that the title shows for
// `lasting` after it is set, in any mode, after the task. A newer notice replaces it.
void SetCaptionNotice(std::string_view notice,
                      std::chrono::milliseconds lasting = std::chrono::milliseconds(2000));
// The notice shown now, or "" once it has lasted its time.
std::string CaptionNotice();

// The title for the screen as it is now: "Zelvarin" alone in text mode; in a graphics mode the
// plane point under the pointer (when `pointerInside` and it lies on a described picture) with
// as many decimals as one pixel's step needs, the zoom and the iterations ("iter 50"), and "NN%
// drawn" while a drawing runs. A task set and then a notice come right after "Zelvarin" in any
// mode.
std::string WindowCaption(bool pointerInside);

// The point of pixel (px, py) of the window: x = xMin + px * stepX, y = yMax - py * stepY.
void PlanePoint(const PicturePlane& plane, int px, int py, Extended& x, Extended& y) noexcept;

}  // namespace platform
