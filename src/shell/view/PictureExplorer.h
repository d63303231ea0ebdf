// Exploring the picture in the view with the mouse and a few keys: the wheel zooms about the
// pointer, a left drag zooms to its box, a right drag moves the plane, PgUp and PgDn zoom about
// the centre, Backspace goes back a view and Shift+Backspace forward again, "]" and "[" double
// and halve Max Iteration, "A" raises it with the zoom, N zooms to the nearest minibrot, J shows
// the Julia set of the point under the pointer, F1 shows a card of the view's keys. Every new view
// is drawn at once, as a new drawing of the current values. A button held still, or Ctrl+PgUp /
// Ctrl+PgDn held, zooms continuously (ZoomMotion), showing exact frames resampled into the
// picture's window, and settles on the drawing of the view reached; a wheel notch's 2x is shown
// in motion before its drawing.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/core/Picture.h"
#include "graphics/VesaScreen.h"
#include "graphics/ZoomBox.h"
#include "shell/view/ViewHistory.h"
#include "shell/view/ZoomMotion.h"

namespace shell {

class PictureViewState;

class PictureExplorer {
 public:
  // Pre: the view's picture is on the screen. Lets the mouse reach the whole screen and tells
  // the window's title about the picture.
  void Start() noexcept;
  // Takes the help card and any drag's marks off the screen; the mouse gets the text screen's
  // range back, as the view ends on the main screen.
  void Finish() noexcept;

  // Whether the picture can be explored: its values are current and it is no sphere.
  static bool Available() noexcept;

  // Reads the mouse once and keeps what it found. True when that asks for an action (the colour
  // cycling then stops for it).
  bool Sense() noexcept;
  // Acts on what Sense found: a drag's box or picture follows the pointer, a finished drag or a
  // wheel notch gives a new view.
  void Act(PictureViewState& view) noexcept;

  // A key that came during a wheel notch's motion, kept for the view from the drawing that
  // ended the motion; false when none waits.
  bool TakePendingKey(std::uint16_t& code) noexcept;
  bool KeyPending() const noexcept { return keyPending_; }

  // A continuous zoom is under way (a held button or key): the view calls Step until it ends.
  bool Moving() const noexcept { return moving_ != MovingBy::None; }
  // One step of it: a display frame when one is due; the button or key let go ends it on the
  // drawing of the view reached.
  void Step(PictureViewState& view) noexcept;

  // The explorer's keys (PgUp, PgDn, Backspace, Shift+Backspace, "]", "[", "A", N, J, F1,
  // Ctrl+PgUp, Ctrl+PgDn), and any key while the help card shows or a drag goes on, which only
  // takes the card away or ends the drag. False for every other key, which the view handles.
  bool HandleKey(std::uint16_t code, PictureViewState& view) noexcept;

  // A new drawing of the current values in the view (after the window view changed them).
  static void RedrawInView(PictureViewState& view) noexcept;

  // The lines of the help card.
  static std::vector<std::string> HelpLines();

 private:
  enum class Drag : std::uint8_t { None, Box, Plane };
  enum class MovingBy : std::uint8_t { None, Button, Key, Notch };

  // The view shown, as the moves take it: a window without width or height widened.
  PlaneView Shown() const;
  // The view as this picture draws it (Settled).
  PlaneView Settle(const PlaneView& next) const;
  // Remembers the view shown, puts `next` in force and draws it; a view without a window is
  // refused with the bell.
  // `keepHigherIterations`: a view's own Max Iteration stays where it is above the automatic
  // rule's.
  void GoTo(PlaneView next, PictureViewState& view, bool keepHigherIterations = false) noexcept;
  // Backspace goes back a view, Shift+Backspace (`forward`) forward again.
  void Back(PictureViewState& view, bool forward) noexcept;
  // "]", "[" or "a" (lower case): Max Iteration doubled, halved, or automatic on or off.
  void ChangeIterations(char key, PictureViewState& view) noexcept;
  // GoTo's change of the current values without the drawing; false when refused (the bell).
  bool MoveTo(PlaneView next, bool keepHigherIterations = false) noexcept;
  // The motion from the current values, its first frame the picture on the screen; false for
  // a view the worker cannot draw (deep), which then moves by whole drawings.
  bool BeginMotion() noexcept;
  // The newest exact frame resampled into the picture's window on the screen.
  void ShowMotionFrame() noexcept;
  void BeginButtonHold() noexcept;
  void BeginKeyHold(std::uint16_t code) noexcept;
  // The held zoom ends: the view reached is drawn.
  void EndHold(PictureViewState& view) noexcept;
  // A wheel notch's zoom about pixel (px, py) of the picture, shown in motion, then drawn.
  void Notch(int px, int py, int notches, PictureViewState& view) noexcept;
  // J: the Julia set of the plane point under the pointer (the centre without a mouse) in the
  // picture's window, following the pointer (a quarter of the resolution while it moves, whole
  // when it rests), until Enter or a click adopts it (a new view, drawn as a new drawing) or J
  // or Esc puts the picture back.
  void JuliaMode(PictureViewState& view) noexcept;
  // The Julia picture drawn at 1 / divisor of the window's resolution onto the window, in its
  // palette's indices at 256 colours or fewer, in its colours at 15, 16 and 24 bits. False
  // when stopped by input or refused.
  bool ShowJulia(const engine::Picture& julia, int divisor) noexcept;
  void CancelDrag() noexcept;
  void FollowBox() noexcept;
  void FollowPlane() noexcept;
  void EndDrag(PictureViewState& view) noexcept;
  int PictureWidth() const noexcept;
  int PictureHeight() const noexcept;

  bool mouse_ = false;
  bool helpShown_ = false;
  bool waitForRelease_ = false;  // a click took the help card away: its release does nothing
  int notches_ = 0;
  std::uint16_t buttons_ = 0;      // as last sensed
  std::uint16_t lastButtons_ = 0;  // as last acted on
  int x_ = 0;
  int y_ = 0;
  bool moved_ = false;

  Drag drag_ = Drag::None;
  int startX_ = 0;
  int startY_ = 0;
  bool boxShown_ = false;
  bool wentFar_ = false;  // the drag has been 4 pixels or more from its press
  graphics::ScreenBox box_;
  int shownDx_ = 0;  // the offset the moved picture is shown at
  int shownDy_ = 0;
  std::vector<graphics::LineBuffer> savedLines_;  // the picture as the plane drag began
  std::chrono::steady_clock::time_point pressTime_{};

  // The continuous zoom: what moves it, its motion, the key held, the time of the last step
  // of a deep view's (which draws each step), and the screen's palette as the frames' pixels
  // turn into its indices.
  MovingBy moving_ = MovingBy::None;
  bool keyPending_ = false;
  std::uint16_t pendingKey_ = 0;
  ZoomMotion motion_;
  std::uint16_t heldKey_ = 0;
  std::chrono::steady_clock::time_point lastStep_{};
  std::vector<std::uint8_t> paletteIndex_;
  std::vector<std::uint32_t> frame_;
};

}  // namespace shell
