// The dotted rectangle with which the user marks a zoom region on the picture.
#pragma once

#include <cstdint>

namespace graphics {

struct ScreenBox {
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
  std::int32_t x2 = 0;
  std::int32_t y2 = 0;
};

// Shows a box inside the bounds and lets the user move and size it with the cursor block or the
// mouse. True when confirmed (Enter or both buttons), false on Escape; `box` holds the last box
// either way, which stays drawn. With `leftDragMarks` a left drag marks the box from the press to
// the release (which confirms it), as in the picture view, instead of a held left button
// shrinking it; the pointer then moves freely, the box following it where it fits.
bool SelectZoomBox(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                   ScreenBox& box, bool leftDragMarks = false) noexcept;

// Shows the dots of a box in the zoom box's start colour (a box shown before is taken off
// first), as a rectangle dragged with the mouse is shown. EraseZoomBox takes it off again.
void ShowZoomBoxDots(const ScreenBox& box) noexcept;

// Puts the picture back under the box that SelectZoomBox left drawn; nothing when none is.
// Pre: the screen has not been changed under the dots since.
void EraseZoomBox() noexcept;

}  // namespace graphics
