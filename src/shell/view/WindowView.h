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

// How the help card stands on a window: its 8 x 8 font enlarged `scale` times, a line every
// `pitch` font pixels, `rows` lines to a column, `columns` side by side, in `pages` shown one
// after another (all but the last end with a line that asks for a key).
struct HelpCardLayout {
  int scale = 1;
  int pitch = 10;
  int rows = 1;
  int columns = 1;
  int pages = 1;
};

// The card of lineCount lines of at most `longest` characters on a width x height window: the
// largest font (up to 4 times, one step for each 300 pixels of height) and the widest spacing
// that show every line on the window at once, else the plain font on pages of what fits.
HelpCardLayout LayOutHelpCard(int width, int height, int lineCount, int longest) noexcept;

}  // namespace shell
