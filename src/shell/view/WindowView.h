// The window view: the picture at the window's own pixel size, drawn off-screen by the one
// renderer into a frame the front end shows directly, with square pixels (the view's plane
// rectangle widened about its centre to the window's shape). The picture view's mouse and keys
// work there; a still frame is the PNG drawing of its values at the window's size, pixel for
// pixel.
#pragma once

#include <string>
#include <vector>

namespace shell {

// Whether the front end has a window size to draw at.
bool WindowViewAvailable() noexcept;

// Runs the view until F11, Esc or M (or a dropped file, which the menu opens). The current
// values are then the view's, its corners widened to the window's shape; gives whether they
// changed (the picture on the emulated screen no longer shows them).
bool RunWindowView() noexcept;

// The lines of its help card (F1).
std::vector<std::string> WindowViewHelpLines();

}  // namespace shell
