// The picture in the current values' window: saving it with its values, under a given or an
// automatic name, and zooming into a box chosen on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/ZoomBox.h"
#include "platform/ErrorCode.h"

namespace shell {

// Saves the screen of the selected mode as baseName.PCX and, when that worked, the values as
// baseName.FRA; the first failure goes to pendingError; the bell sounds. Nothing for an empty
// name.
void SavePictureAndValues(std::string_view baseName) noexcept;

// The window's title names the save for a moment: "saved WHAT" or "could not save WHAT".
void NoteSave(std::string_view what, ErrorCode code) noexcept;

// The first automatic number from autoSaveNumber on whose .PCX, .FRA and .PNG are all free, so
// that the "S" and "P" saves never replace a file nor pair a picture with another's values.
// False when every number up to 65535 is taken: pendingError then gets the disk-writing code
// and the bell sounds.
bool FindFreeAutoSaveNumber(std::uint16_t& number) noexcept;

// The "S" key of the view: saves under the first free automatic number and moves the number on
// past it; nothing is saved when no number is free.
void SaveUnderAutoName() noexcept;

// The "P" key of the view: the picture on the screen as ZELVAnnn.PNG with its values inside,
// under the automatic number as "S" takes it (a number whose .PCX, .FRA or .PNG exists is passed
// over), which then moves on by one. A failure goes to pendingError; the bell sounds.
void SavePngUnderAutoName() noexcept;

// The zoom box on the current values' window (as far as it lies on the screen). True with the
// box when the user confirms it; either way the dots are taken off the picture again.
bool SelectPictureZoomBox(graphics::ScreenBox& box) noexcept;

// New corners from a box chosen on a window of width x height pixels; the corners stay where the
// box's would have no width or height.
void ZoomToBox(const graphics::ScreenBox& box, std::uint16_t width, std::uint16_t height) noexcept;

// ZoomToBox on the size of the current values' window.
void ZoomToWindowBox(const graphics::ScreenBox& box) noexcept;

}  // namespace shell
