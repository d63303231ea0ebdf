#include "shell/view/WindowView.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>
#include <utility>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/core/Picture.h"
#include "engine/core/PictureShape.h"
#include "engine/deep/DeepParameter.h"
#include "engine/deep/MinibrotFinder.h"
#include "engine/deep/Perturbation.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/Render.h"
#include "files/AutoSave.h"
#include "platform/AsciiCase.h"
#include "platform/Font8x8.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/Mouse.h"
#include "platform/TextConsole.h"
#include "platform/WindowCaption.h"
#include "shell/batch/PngDrawing.h"
#include "shell/program/ShellState.h"
#include "shell/view/ExactFrames.h"
#include "shell/view/JuliaOfPoint.h"
#include "shell/view/MinibrotZoom.h"
#include "shell/view/PictureWindow.h"
#include "shell/view/ViewHistory.h"
#include "shell/view/ViewIterations.h"
#include "shell/view/ViewZoom.h"
#include "shell/view/WindowColours.h"
#include "shell/view/ZoomMotion.h"
#include "tui/Input.h"

namespace shell {

namespace {

// The first free automatic number and its name; false when none is free or memory runs out.
bool FreeAutoSaveName(std::uint16_t& number, std::string& name) noexcept {
  if (!FindFreeAutoSaveNumber(number)) return false;
  try {
    name = files::AutoSaveName(number);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

constexpr std::uint16_t kLeftButton = 1;
constexpr std::uint16_t kRightButton = 2;
// A left drag becomes a box once the pointer has moved this far from the press.
constexpr int kDragThreshold = 4;
// A drawing shows its bands at most this often.
constexpr auto kBandShowInterval = std::chrono::milliseconds(16);
constexpr std::uint32_t kOpaque = 0xFF000000u;

void Bell() noexcept {
  platform::ConsoleWrite("\a");
}

bool IsCursorKey(std::uint16_t code, std::uint8_t scan) noexcept {
  return platform::IsExtendedKey(code) && (code >> 8) == scan;
}

// Takes the bands of a drawing through WindowColours::IndexPalette: the indices into their
// rows, the frame's rows coloured through the window's palette.
class IndexedFrameSink final : public engine::BandSink {
 public:
  IndexedFrameSink(std::vector<std::uint8_t>& indices, std::vector<std::uint32_t>& pixels,
                   int width, const WindowColours& colours, std::size_t& drawn)
      : indices_(indices), pixels_(pixels), width_(width), colours_(colours), drawn_(drawn) {}
  bool TakeBand(const engine::RgbBand& band) noexcept override {
    std::size_t first = 0;
    std::size_t count = 0;
    if (!BandSpan(band, width_, std::min(pixels_.size(), indices_.size()), first, count))
      return false;
    const std::uint8_t* rgb = band.rgb;
    for (std::size_t i = 0; i < count; ++i, rgb += 3) {
      const std::uint8_t index = WindowColours::IndexOfPixel(
          (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | std::uint32_t{rgb[2]});
      indices_[first + i] = index;
      pixels_[first + i] = colours_.PixelOf(index);
    }
    drawn_ = first + count;
    return true;
  }

 private:
  std::vector<std::uint8_t>& indices_;
  std::vector<std::uint32_t>& pixels_;
  int width_;
  const WindowColours& colours_;
  std::size_t& drawn_;
};

class WindowView {
 public:
  bool Run() noexcept;

 private:
  enum class Drag : std::uint8_t { None, Box, Plane };
  // What moves the view continuously: a held button, a held key, a wheel notch's 2x.
  enum class Moving : std::uint8_t { None, Button, Key, Notch };

  // The size of the window now; true when it differs from the one drawn at.
  bool SizeChanged() noexcept;
  // The current values at the window's size: square pixels, then a drawing.
  void Fit() noexcept;
  // Draws the current values into exact_, showing the bands as they come; input waiting stops
  // it (the loop then acts on the input).
  void Draw() noexcept;
  void ShowExact() noexcept;
  void Describe() noexcept;

  PlaneView Shown() const;
  PlaneView Settle(const PlaneView& next) const;
  // `keepHigherIterations`: a view's own Max Iteration stays where it is above the automatic
  // rule's (the minibrot's).
  void GoTo(PlaneView next, bool keepHigherIterations = false) noexcept;
  // GoTo's change of the current values without the drawing; false when refused (the bell).
  bool MoveTo(PlaneView next, bool keepHigherIterations = false) noexcept;
  void Back(bool forward) noexcept;
  void ChangeIterations(char key) noexcept;
  // N: the minibrot nearest the pointer.
  void ZoomToMinibrot() noexcept;
  // Z: a box moved and sized with the keys, Enter zooms into it.
  void KeyBox() noexcept;
  // A colour key: the frame recoloured from its indices (a bell for a picture of more than 256
  // colours, which has none). False for any other key.
  bool ColourKey(std::uint16_t code) noexcept;
  void Recoloured() noexcept;
  // The picture coloured as the window shows it: through the window's palette once a colour
  // key changed it.
  engine::Picture Coloured(engine::Picture picture) const noexcept;
  void SavePng() noexcept;
  void SaveValues() noexcept;
  // The help card's page (from 0); a key or click on a page before the last shows the next.
  void ShowHelp(int page = 0) noexcept;
  // J: the Julia set of the plane point under the pointer over the whole window, following the
  // pointer (a quarter of the size while it moves, whole when it rests), until Enter or a click
  // adopts it or J or Esc leaves it.
  void JuliaMode() noexcept;
  bool DrawJulia(const engine::Picture& julia, int divisor) noexcept;

  // False when the key leaves the view.
  bool HandleKey(std::uint16_t code) noexcept;
  void HandleMouse(std::uint16_t buttons, int x, int y, int notches) noexcept;
  void ShowBox(int x, int y) noexcept;
  // exact_ holds a frame of the window's size (not so when memory ran out).
  bool FrameWhole() const noexcept {
    return exact_.size() == static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  }
  // The frame with the box's outline over it.
  void OutlineBox(const PixelBox& box) noexcept;
  void ShowMoved(int dx, int dy) noexcept;
  void EndDrag(int x, int y) noexcept;
  // A press held still turns into the continuous zoom; each call then zooms by the time
  // passed since the last one, toward the pointer, and draws the new view.
  void HoldStep(int x, int y) noexcept;
  // The button let go: the picture settles on the whole drawing of the view reached.
  void EndHold() noexcept;
  // Any motion ends where it is, the view reached in force, undrawn (the window changed size).
  void StopMotion() noexcept;
  // The continuous zoom from the current values with the exact frames; false for a view the
  // worker cannot draw (deep), which moves by whole drawings instead.
  bool BeginMotion() noexcept;
  void ShowMotionFrame() noexcept;
  // Ctrl+PgUp or Ctrl+PgDn held: zooms in or out about the centre while the key stays down.
  void BeginKeyHold(std::uint16_t code) noexcept;
  // A wheel notch's 2x shown in motion toward the view it gives, which the current values
  // take at once; the motion's end draws it.
  void BeginNotch(int x, int y, int notches) noexcept;
  // The notch's motion until its time runs out or a key, a button or a dropped file comes;
  // further notches meanwhile go on from the view of the moment. Ends on the drawing of the
  // view the notches went to.
  void RunNotch() noexcept;
  // One step of the held key's zoom: a display frame when one is due; the key let go ends it.
  void MotionStep() noexcept;
  // One step of a held zoom by 2^(direction x the time passed x the rate) about pixel (x, y)
  // (`aboutCentre`: the view's centre): a display frame when one is due, or for a deep view a
  // whole drawing of the view reached. A zoom past the deepest view ends the hold (the bell).
  void ZoomStep(int x, int y, bool aboutCentre, double direction) noexcept;

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> exact_;  // the current view's frame, as far as it is drawn
  // For a 4- or 8-bit picture its palette indices (the first drawnPixels_ of them drawn) and
  // the window's colours; empty for a picture of more colours.
  std::vector<std::uint8_t> indices_;
  std::size_t drawnPixels_ = 0;
  WindowColours colours_;
  std::chrono::steady_clock::time_point nextPass_{};
  bool complete_ = false;  // exact_ holds the whole drawing of the current view
  bool stopped_ = false;   // the last drawing stopped for input
  bool changed_ = false;
  bool mouse_ = false;
  bool helpShown_ = false;
  int helpPage_ = 0;
  int helpPages_ = 1;
  bool waitForRelease_ = false;
  std::uint16_t lastButtons_ = 0;
  Drag drag_ = Drag::None;
  int startX_ = 0;
  int startY_ = 0;
  int lastX_ = 0;
  int lastY_ = 0;
  bool boxShown_ = false;
  bool wentFar_ = false;  // the drag has been 4 pixels or more from its press
  std::chrono::steady_clock::time_point pressTime_{};
  std::chrono::steady_clock::time_point lastStep_{};
  bool holding_ = false;
  // The continuous zoom: what moves it, the motion with its exact frames (inactive for a deep
  // view, where each step draws at once), the key held, and a notch's way.
  Moving moving_ = Moving::None;
  ZoomMotion motion_;
  std::uint16_t heldKey_ = 0;
};

bool WindowView::BeginMotion() noexcept {
  if (!motion_.Begin(Coloured(engine::PictureFromGlobals()), width_, height_, CurrentFrameView(),
                     exact_))
    return false;
  ShowMotionFrame();
  return true;
}

void WindowView::ShowMotionFrame() noexcept {
  platform::HostFrame& frame = platform::HostFrameBuffer();
  if (!motion_.Resample(frame.pixels) ||
      frame.pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
    return;
  }
  frame.width = width_;
  frame.height = height_;
  platform::PresentHostFrame();
  // The frame's write is taken up by a pump of its own, so that the program, between frames,
  // counts as waiting for the user (a key script's wait counts on however many frames come).
  platform::PumpFrontEnd(false);
}

void WindowView::EndHold() noexcept {
  holding_ = false;
  drag_ = Drag::None;
  const Moving moving = moving_;
  moving_ = Moving::None;
  heldKey_ = 0;
  if (!motion_.Active()) {
    if (!complete_) Draw();
    return;
  }
  const auto released = std::chrono::steady_clock::now();
  motion_.End();
  // The view reached becomes the current values and settles on its whole drawing.
  ApplyReachedView(motion_.View(), width_, height_);
  engine::WidenToPictureShape(width_, height_);
  changed_ = true;
  Draw();
  const auto settled = std::chrono::steady_clock::now();
  if (moving == Moving::Button) {
    NoteHoldFigures(motion_.DisplayFrames(), motion_.ExactFullFrames(),
                    motion_.MotionSeconds(released),
                    std::chrono::duration<double>(settled - released).count());
  }
}

void WindowView::StopMotion() noexcept {
  holding_ = false;
  drag_ = Drag::None;
  moving_ = Moving::None;
  heldKey_ = 0;
  if (!motion_.Active()) return;
  motion_.End();
  try {
    ApplyPlaneView(Settle(PlaneViewOfFrame(motion_.View())));
  } catch (const std::bad_alloc&) {
    // The values stay those of the motion's start.
  }
  changed_ = true;
}

void WindowView::BeginKeyHold(std::uint16_t code) noexcept {
  if (!platform::KeyHeldDown(code)) return;
  // The view the hold starts from is the one Backspace comes back to.
  RememberCurrentView();
  heldKey_ = code;
  moving_ = Moving::Key;
  lastStep_ = std::chrono::steady_clock::now();
  BeginMotion();
}

void WindowView::BeginNotch(int x, int y, int notches) noexcept {
  const Extended factor = std::ldexp(1.0L, -std::clamp(notches, -64, 64));
  const bool moving = moving_ == Moving::Notch;
  PlaneView next;
  try {
    next = Settle(ZoomedAboutPixel(Shown(), x, y, width_, height_, factor));
  } catch (const std::bad_alloc&) {
    Bell();
    return;
  }
  if (next.deep || engine::PictureHoldsDeepView(engine::PictureFromGlobals())) {
    // A deep view moves by whole drawings, as before (a way under way ends on its drawing).
    if (moving) {
      MoveTo(next);
      moving_ = Moving::None;
      return;
    }
    GoTo(next);
    return;
  }
  // The current values take the notch's view now, as a drawing of it would; the way goes from
  // the view of the moment there.
  const FrameView from = moving ? motion_.View() : CurrentFrameView();
  if (!moving &&
      !motion_.Begin(Coloured(engine::PictureFromGlobals()), width_, height_, from, exact_)) {
    GoTo(next);
    return;
  }
  if (!MoveTo(next)) {
    if (!moving) motion_.End();
    return;
  }
  motion_.BeginWay(from, CurrentFrameView());
  moving_ = Moving::Notch;
  if (moving) return;
  ShowMotionFrame();
  RunNotch();
}

void WindowView::RunNotch() noexcept {
  while (moving_ == Moving::Notch) {
    // A key script hands on its next token meanwhile: more notches go on from the view of the
    // moment, anything else ends the motion on the drawing first.
    if (tui::KeyWaiting() || platform::DroppedFileWaiting()) break;
    if (mouse_) {
      std::uint16_t buttons = 0;
      int x = 0;
      int y = 0;
      int notches = 0;
      tui::MouseState(buttons, x, y, notches);
      lastX_ = x;
      lastY_ = y;
      if (notches != 0) {
        BeginNotch(x, y, notches);
        continue;
      }
      // The view's loop acts on the press or release.
      if (buttons != lastButtons_) break;
    }
    const ZoomMotion::WayStep step = motion_.StepWay();
    if (step == ZoomMotion::WayStep::Over) break;
    if (step == ZoomMotion::WayStep::Frame) ShowMotionFrame();
  }
  moving_ = Moving::None;
  motion_.End();
  Draw();
}

void WindowView::MotionStep() noexcept {
  if (moving_ != Moving::Key) return;
  if (!platform::KeyHeldDown(heldKey_)) {
    EndHold();
    return;
  }
  ZoomStep(width_ / 2, height_ / 2, true, heldKey_ == platform::kKeyCtrlPgUp ? -1.0 : 1.0);
}

void WindowView::HoldStep(int x, int y) noexcept {
  if (drag_ == Drag::None || boxShown_ || wentFar_) return;
  if (!holding_) {
    const auto now = std::chrono::steady_clock::now();
    if (now - pressTime_ < kHoldDelay ||
        std::max(std::abs(x - startX_), std::abs(y - startY_)) >= kDragThreshold) {
      return;
    }
    holding_ = true;
    lastStep_ = now;
    // The view the hold starts from is the one Backspace comes back to.
    RememberCurrentView();
    moving_ = Moving::Button;
    BeginMotion();
    return;
  }
  ZoomStep(x, y, false, drag_ == Drag::Box ? -1.0 : 1.0);
}

void WindowView::ZoomStep(int x, int y, bool aboutCentre, double direction) noexcept {
  if (motion_.Active()) {
    // The display's pace: a frame at each deadline, resampled from the newest exact one.
    if (motion_.HeldStep(x, y, direction)) ShowMotionFrame();
    return;
  }
  // A deep view: each step is a whole drawing.
  Extended factor = 1.0L;
  if (!HeldStepFactor(lastStep_, direction, factor)) return;
  try {
    PlaneView next = Settle(aboutCentre ? ZoomedAboutCentre(Shown(), factor)
                                        : ZoomedAboutPixel(Shown(), x, y, width_, height_, factor));
    if (!HasWindow(next)) {
      // Past the deepest view the hold ends where it is.
      Bell();
      holding_ = false;
      drag_ = Drag::None;
      moving_ = Moving::None;
      return;
    }
    next.maxIter = MaxIterForNewView(next);
    ApplyPlaneView(next);
  } catch (const std::bad_alloc&) {
    return;
  }
  engine::WidenToPictureShape(width_, height_);
  changed_ = true;
  Draw();
}

bool WindowView::SizeChanged() noexcept {
  int width = 0;
  int height = 0;
  if (!platform::HostWindowPixels(width, height)) return false;
  width = std::min(width, engine::kLargestPictureSide);
  height = std::min(height, engine::kLargestPictureSide);
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  return true;
}

void WindowView::Fit() noexcept {
  try {
    exact_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), kOpaque);
  } catch (const std::bad_alloc&) {
    exact_.clear();
  }
  if (mouse_) tui::MouseSetRange(0, 0, width_ - 1, height_ - 1);
  if (engine::WidenToPictureShape(width_, height_)) changed_ = true;
  Draw();
}

void WindowView::ShowExact() noexcept {
  platform::HostFrame& frame = platform::HostFrameBuffer();
  try {
    frame.pixels = exact_;
  } catch (const std::bad_alloc&) {
    return;
  }
  frame.width = width_;
  frame.height = height_;
  platform::PresentHostFrame();
}

void WindowView::Describe() noexcept {
  const engine::FractalParams& params = engine::fractalParams;
  platform::PicturePlane plane;
  plane.xMin = params.xMin;
  plane.yMax = params.yMax;
  plane.stepX = (params.xMax - params.xMin) / static_cast<Extended>(width_);
  plane.stepY = (params.yMax - params.yMin) / static_cast<Extended>(height_);
  plane.width = width_;
  plane.height = height_;
  plane.maxIter = params.maxIter;
  try {
    const PlaneView view = CurrentPlaneView();
    plane.zoom = ViewZoomOf(view);
    // A view past the 80-bit range: its zoom as a mantissa and a power of ten.
    if (view.deep) {
      const engine::WideReal zoom = ViewWideZoomOf(view);
      if (!zoom.FitsExtended()) engine::DecimalParts(zoom, plane.zoom, plane.zoomTens);
    }
  } catch (const std::bad_alloc&) {
    plane.zoom = 1.0L;
  }
  platform::DescribePicturePlane(plane);
}

void WindowView::Draw() noexcept {
  complete_ = false;
  stopped_ = false;
  if (exact_.empty()) return;
  engine::Picture picture = engine::PictureFromGlobals();
  picture.width = width_;
  picture.height = height_;
  picture.supersampling = 1;
  std::atomic<bool> stop{false};
  auto lastShown = std::chrono::steady_clock::now();
  engine::BandTarget target;
  target.stop = &stop;
  target.progress = [&](std::uint64_t done, std::uint64_t total) {
    if (total > 0) platform::SetDrawingProgress(static_cast<int>(done * 100 / total));
    const auto now = std::chrono::steady_clock::now();
    if (now - lastShown >= kBandShowInterval) {
      ShowExact();
      lastShown = now;
    }
    // The drawing counts as busy (a key script hands over only keys marked to come at once);
    // a key, a button or the wheel stops it for the view to act on.
    platform::NoteScreenWrite();
    const platform::MouseStatus mouse = platform::MouseHostView();
    if (tui::KeyWaiting() || platform::DroppedFileWaiting() ||
        (mouse_ && (mouse.wheel != 0 || mouse.buttons != lastButtons_))) {
      stop.store(true);
    }
  };
  engine::RenderResult result = engine::RenderResult::BadRequest;
  if (picture.values.bitsPerPixel <= 8) {
    // Drawn as palette indices, coloured through the window's palette: the colour keys then
    // recolour the frame without drawing it again.
    colours_.Follow(engine::OffscreenPalette(picture));
    picture.hasPalette = true;
    picture.palette = WindowColours::IndexPalette();
    try {
      indices_.assign(exact_.size(), 0);
    } catch (const std::bad_alloc&) {
      indices_.clear();
    }
  } else {
    indices_.clear();
  }
  drawnPixels_ = 0;
  if (indices_.empty() && picture.values.bitsPerPixel <= 8) {
    // Without memory for the indices the frame is drawn in the colours of the values.
    picture = Coloured(engine::PictureFromGlobals());
    picture.width = width_;
    picture.height = height_;
    picture.supersampling = 1;
  }
  if (!indices_.empty()) {
    IndexedFrameSink sink(indices_, exact_, width_, colours_, drawnPixels_);
    result = engine::Render(picture, target, sink);
  } else {
    FrameSink sink(exact_, width_);
    result = engine::Render(picture, target, sink);
  }
  platform::SetDrawingProgress(-1);
  complete_ = result == engine::RenderResult::Complete;
  stopped_ = result == engine::RenderResult::Stopped;
  ShowExact();
  Describe();
}

PlaneView WindowView::Shown() const {
  return Widened(CurrentPlaneView(), width_, height_);
}

PlaneView WindowView::Settle(const PlaneView& next) const {
  return Settled(next, width_, height_, engine::FormulaDrawsDeep());
}

void WindowView::GoTo(PlaneView next, bool keepHigherIterations) noexcept {
  if (MoveTo(std::move(next), keepHigherIterations)) Draw();
}

bool WindowView::MoveTo(PlaneView next, bool keepHigherIterations) noexcept {
  bool unchanged = false;
  try {
    unchanged = next.deep && next == CurrentPlaneView();
    if (!HasWindow(next) || unchanged) {
      Bell();
      return false;
    }
    viewHistory.Push(CurrentPlaneView());
  } catch (const std::bad_alloc&) {
    // Without memory the history only misses this view.
  }
  const std::uint32_t ruled = MaxIterForNewView(next);
  next.maxIter = keepHigherIterations ? std::max(next.maxIter, ruled) : ruled;
  ApplyPlaneView(next);
  engine::WidenToPictureShape(width_, height_);
  changed_ = true;
  return true;
}

void WindowView::ZoomToMinibrot() noexcept {
  // The minibrot nearest the pointer, or the window's centre without a mouse.
  const int px = mouse_ ? lastX_ : width_ / 2;
  const int py = mouse_ ? lastY_ : height_ / 2;
  PlaneView next;
  if (MinibrotViewAtPixel(px, py, width_, height_, next)) GoTo(std::move(next), true);
}

void WindowView::KeyBox() noexcept {
  // Half the window about its centre to start; the steps grow with the window as the mode's
  // one-pixel steps would look on it.
  const int step = std::max(1, height_ / 200);
  int boxWidth = std::max(2, width_ / 2);
  int boxHeight = std::max(2, height_ / 2);
  int left = (width_ - boxWidth) / 2;
  int top = (height_ - boxHeight) / 2;
  const auto keepInside = [&] {
    boxWidth = std::clamp(boxWidth, 2, width_);
    boxHeight = std::clamp(boxHeight, 2, height_);
    left = std::clamp(left, 0, width_ - boxWidth);
    top = std::clamp(top, 0, height_ - boxHeight);
  };
  // Scaled about its centre, keeping the window's shape.
  const auto scale = [&](double factor) {
    const int centreX = left + boxWidth / 2;
    const int centreY = top + boxHeight / 2;
    const double wanted = std::clamp(boxWidth * factor, 2.0, static_cast<double>(width_));
    const int newWidth = std::max(2, static_cast<int>(wanted));
    const int newHeight = std::max(
        2, static_cast<int>(static_cast<double>(newWidth) * height_ / std::max(1, width_)));
    if (newHeight > height_) return;
    boxWidth = newWidth;
    boxHeight = newHeight;
    left = centreX - boxWidth / 2;
    top = centreY - boxHeight / 2;
  };
  for (;;) {
    keepInside();
    OutlineBox({left, top, left + boxWidth - 1, top + boxHeight - 1});
    const std::uint16_t code = tui::ReadKeyCode();
    if (code == platform::kKeyEscape || code == platform::kKeyDroppedFile) {
      ShowExact();
      return;
    }
    if (code == platform::kKeyEnter) break;
    const int far = 10 * step;
    switch (code >> 8) {
      case platform::kScanUp:
        top -= step;
        break;
      case platform::kScanDown:
        top += step;
        break;
      case platform::kScanLeft:
        left -= step;
        break;
      case platform::kScanRight:
        left += step;
        break;
      case platform::kKeyCtrlUp >> 8:
        top -= far;
        break;
      case platform::kKeyCtrlDown >> 8:
        top += far;
        break;
      case platform::kKeyCtrlLeft >> 8:
        left -= far;
        break;
      case platform::kKeyCtrlRight >> 8:
        left += far;
        break;
      case platform::kScanPgUp:
        scale(1.0 / 1.1);
        break;
      case platform::kScanPgDn:
        scale(1.1);
        break;
      default:
        break;
    }
  }
  try {
    const PlaneView current = Shown();
    const int x1 = left;
    const int y1 = top;
    const int x2 = left + boxWidth - 1;
    const int y2 = top + boxHeight - 1;
    GoTo(Settle(current.deep ? DeepBoxedView(current, x1, y1, x2, y2, width_, height_)
                             : BoxedView(current, x1, y1, x2, y2, width_, height_)));
  } catch (const std::bad_alloc&) {
    Bell();
    ShowExact();
  }
}

engine::Picture WindowView::Coloured(engine::Picture picture) const noexcept {
  if (colours_.Changed() && picture.values.bitsPerPixel <= 8) {
    picture.hasPalette = true;
    picture.palette = colours_.Colours();
  }
  return picture;
}

void WindowView::Recoloured() noexcept {
  Recolour(colours_, indices_, exact_, drawnPixels_);
  ShowExact();
}

bool WindowView::ColourKey(std::uint16_t code) noexcept {
  switch (colours_.HandleKey(code)) {
    case WindowColours::KeyOutcome::NotColourKey:
      return false;
    case WindowColours::KeyOutcome::Refused:
      Bell();
      return true;
    case WindowColours::KeyOutcome::Taken:
      // A picture of more than 256 colours has no palette to cycle.
      if (indices_.empty() && colours_.cycling) {
        colours_.cycling = false;
        Bell();
      }
      nextPass_ = std::chrono::steady_clock::now();
      return true;
    case WindowColours::KeyOutcome::Recoloured:
      if (indices_.empty()) {
        Bell();
      } else {
        Recoloured();
      }
      return true;
  }
  return true;
}

void WindowView::Back(bool forward) noexcept {
  if (!GoThroughHistory(forward)) {
    Bell();
    return;
  }
  // A view remembered in a window of another shape gets this window's.
  engine::WidenToPictureShape(width_, height_);
  changed_ = true;
  Draw();
}

void WindowView::ChangeIterations(char key) noexcept {
  PlaneView next;
  switch (IterationKeyOnShown(
      key, [this] { return Shown(); }, next)) {
    case IterationKeyOutcome::Refused:
      Bell();
      return;
    case IterationKeyOutcome::Unchanged:
      Describe();
      return;
    case IterationKeyOutcome::NewView:
      break;
  }
  RememberCurrentView();
  ApplyPlaneView(next);
  changed_ = true;
  Draw();
}

void WindowView::SavePng() noexcept {
  std::uint16_t number = 0;
  std::string name;
  if (!FreeAutoSaveName(number, name)) return;
  // The frame's picture, drawn again as the PNG road draws it: the same pixels.
  engine::Picture picture = Coloured(engine::PictureFromGlobals());
  picture.width = width_;
  picture.height = height_;
  picture.supersampling = 1;
  const ErrorCode code = DrawPngPicture(name + ".PNG", name, picture, engine::BandTarget{});
  if (code != error::kNone) shellState.pendingError = code;
  NoteSave(name + ".PNG", code);
  Bell();
  shellState.autoSaveNumber = static_cast<std::uint16_t>(number + 1);
}

void WindowView::SaveValues() noexcept {
  std::uint16_t number = 0;
  std::string name;
  if (!FreeAutoSaveName(number, name)) return;
  const ErrorCode code = engine::SaveValues(name + ".FRA");
  if (code != error::kNone) {
    shellState.pendingError = code;
  } else {
    NoteValueFileSaved();
  }
  NoteSave(name + ".FRA", code);
  Bell();
  shellState.autoSaveNumber = static_cast<std::uint16_t>(number + 1);
}

void WindowView::ShowHelp(int page) noexcept {
  std::vector<std::string> lines;
  try {
    lines = WindowViewHelpLines();
  } catch (const std::bad_alloc&) {
    return;
  }
  if (!FrameWhole()) return;
  platform::HostFrame& frame = platform::HostFrameBuffer();
  frame.pixels = exact_;
  frame.width = width_;
  frame.height = height_;
  // The card on a dark box at the top left, laid out to fit the window.
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const HelpCardLayout layout =
      LayOutHelpCard(width_, height_, static_cast<int>(lines.size()), static_cast<int>(longest));
  page = std::clamp(page, 0, layout.pages - 1);
  helpPage_ = page;
  helpPages_ = layout.pages;
  const int scale = layout.scale;
  const int pitch = layout.pitch;
  const int rowsFit = layout.rows;
  // Every page but the last gives its last line to the word that more follows (unless it has
  // room for one line only).
  const int slots = rowsFit * layout.columns;
  const bool more = page + 1 < layout.pages && slots > 1;
  const int step = layout.pages == 1 || slots == 1 ? slots : slots - 1;
  const std::size_t first =
      std::min(lines.size(), static_cast<std::size_t>(page) * static_cast<std::size_t>(step));
  const std::size_t count =
      std::min(lines.size() - first, static_cast<std::size_t>(more ? slots - 1 : slots));
  std::vector<std::string> shown;
  try {
    shown.assign(lines.begin() + static_cast<std::ptrdiff_t>(first),
                 lines.begin() + static_cast<std::ptrdiff_t>(first + count));
    if (more) shown.emplace_back("Any key or click: more");
  } catch (const std::bad_alloc&) {
    return;
  }
  lines = std::move(shown);
  const int margin = 4 * scale;
  const int lineCount = static_cast<int>(lines.size());
  const int cardColumns = (lineCount + rowsFit - 1) / rowsFit;
  const int columnWidth = static_cast<int>(longest) * 8 * scale + margin;
  const int boxWidth = std::min(width_, cardColumns * columnWidth + margin);
  const int boxHeight =
      std::min(height_, std::min(lineCount, rowsFit) * pitch * scale + 2 * margin);
  for (int y = 0; y < boxHeight; ++y) {
    for (int x = 0; x < boxWidth; ++x) {
      frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)] = kOpaque | 0x101830u;
    }
  }
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    const int row = static_cast<int>(index) % rowsFit;
    const int left = margin + static_cast<int>(index) / rowsFit * columnWidth;
    for (std::size_t column = 0; column < line.size(); ++column) {
      const auto glyph = static_cast<unsigned char>(line[column]);
      for (int gy = 0; gy < platform::kFont8x8Height; ++gy) {
        const std::uint8_t bits =
            platform::kFont8x8[static_cast<std::size_t>(glyph) *
                                   static_cast<std::size_t>(platform::kFont8x8Height) +
                               static_cast<std::size_t>(gy)];
        for (int gx = 0; gx < 8; ++gx) {
          if ((bits & (0x80 >> gx)) == 0) continue;
          for (int sy = 0; sy < scale; ++sy) {
            for (int sx = 0; sx < scale; ++sx) {
              const int x = left + (static_cast<int>(column) * 8 + gx) * scale + sx;
              const int y = margin + (row * pitch + gy) * scale + sy;
              if (x < boxWidth && y < boxHeight)
                frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                             static_cast<std::size_t>(x)] = kOpaque | 0xFFFFFFu;
            }
          }
        }
      }
    }
  }
  platform::PresentHostFrame();
  helpShown_ = true;
}

void WindowView::ShowBox(int x, int y) noexcept {
  if (!boxShown_ && std::max(std::abs(x - startX_), std::abs(y - startY_)) < kDragThreshold) {
    return;
  }
  boxShown_ = true;
  OutlineBox(ShapedBox(
      {std::min(startX_, x), std::min(startY_, y), std::max(startX_, x), std::max(startY_, y)},
      width_, height_));
}

void WindowView::OutlineBox(const PixelBox& shaped) noexcept {
  if (!FrameWhole()) return;
  platform::HostFrame& frame = platform::HostFrameBuffer();
  frame.pixels = exact_;
  frame.width = width_;
  frame.height = height_;
  const int left = std::clamp(shaped.x1, 0, width_ - 1);
  const int right = std::clamp(shaped.x2, 0, width_ - 1);
  const int top = std::clamp(shaped.y1, 0, height_ - 1);
  const int bottom = std::clamp(shaped.y2, 0, height_ - 1);
  // The box's outline in the inverse of the picture under it.
  const auto invert = [&](int px, int py) {
    std::uint32_t& pixel =
        frame.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(width_) +
                     static_cast<std::size_t>(px)];
    pixel ^= 0x00FFFFFFu;
  };
  for (int px = left; px <= right; ++px) {
    invert(px, top);
    if (bottom != top) invert(px, bottom);
  }
  for (int py = top + 1; py < bottom; ++py) {
    invert(left, py);
    if (right != left) invert(right, py);
  }
  platform::PresentHostFrame();
}

void WindowView::ShowMoved(int dx, int dy) noexcept {
  if (!FrameWhole()) return;
  platform::HostFrame& frame = platform::HostFrameBuffer();
  frame.width = width_;
  frame.height = height_;
  frame.pixels.assign(exact_.size(), kOpaque);
  for (int y = std::max(0, dy); y < std::min(height_, height_ + dy); ++y) {
    const int first = std::max(0, dx);
    const int last = std::min(width_, width_ + dx);
    if (last <= first) break;
    std::copy_n(
        exact_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y - dy) *
                                                         static_cast<std::size_t>(width_) +
                                                     static_cast<std::size_t>(first - dx)),
        last - first,
        frame.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) *
                                                               static_cast<std::size_t>(width_) +
                                                           static_cast<std::size_t>(first)));
  }
  platform::PresentHostFrame();
}

void WindowView::EndDrag(int x, int y) noexcept {
  const Drag drag = drag_;
  drag_ = Drag::None;
  const int dx = x - startX_;
  const int dy = y - startY_;
  const bool far = boxShown_ || std::max(std::abs(dx), std::abs(dy)) >= kDragThreshold;
  boxShown_ = false;
  try {
    if (drag == Drag::Box) {
      if (!far || dx == 0 || dy == 0) {
        ShowExact();
        return;
      }
      const PixelBox box = ShapedBox(
          {std::min(startX_, x), std::min(startY_, y), std::max(startX_, x), std::max(startY_, y)},
          width_, height_);
      const PlaneView current = Shown();
      GoTo(Settle(current.deep
                      ? DeepBoxedView(current, box.x1, box.y1, box.x2, box.y2, width_, height_)
                      : BoxedView(current, box.x1, box.y1, box.x2, box.y2, width_, height_)));
      return;
    }
    if (dx == 0 && dy == 0) {
      ShowExact();
      return;
    }
    GoTo(Settle(Dragged(Shown(), dx, dy, width_, height_)));
  } catch (const std::bad_alloc&) {
    Bell();
    ShowExact();
  }
}

void WindowView::HandleMouse(std::uint16_t buttons, int x, int y, int notches) noexcept {
  const bool leftPressed = (buttons & kLeftButton) != 0 && (lastButtons_ & kLeftButton) == 0;
  const bool rightPressed = (buttons & kRightButton) != 0 && (lastButtons_ & kRightButton) == 0;
  lastButtons_ = buttons;
  const bool moved = x != lastX_ || y != lastY_;
  lastX_ = x;
  lastY_ = y;
  // A drag that went 4 pixels from its press stays a drag, wherever the pointer goes later.
  if (drag_ != Drag::None &&
      std::max(std::abs(x - startX_), std::abs(y - startY_)) >= kDragThreshold)
    wentFar_ = true;
  if (helpShown_) {
    if (notches != 0 || leftPressed || rightPressed) {
      waitForRelease_ = leftPressed || rightPressed;
      if (helpPage_ + 1 < helpPages_) {
        ShowHelp(helpPage_ + 1);
        return;
      }
      helpShown_ = false;
      ShowExact();
    }
    return;
  }
  if (waitForRelease_) {
    if (buttons == 0) waitForRelease_ = false;
    return;
  }
  switch (drag_) {
    case Drag::None:
      // The held key's zoom owns the view until the key comes up.
      if (moving_ == Moving::Key) return;
      if (notches != 0) {
        BeginNotch(x, y, notches);
        return;
      }
      if (leftPressed && buttons == kLeftButton) {
        drag_ = Drag::Box;
      } else if (rightPressed && buttons == kRightButton) {
        drag_ = Drag::Plane;
      }
      if (drag_ != Drag::None) {
        startX_ = x;
        startY_ = y;
        boxShown_ = false;
        wentFar_ = false;
        holding_ = false;
        pressTime_ = std::chrono::steady_clock::now();
      }
      break;
    case Drag::Box:
      if (holding_) {
        if ((buttons & kLeftButton) == 0) EndHold();
      } else if ((buttons & kLeftButton) == 0) {
        EndDrag(x, y);
      } else if (moved) {
        ShowBox(x, y);
      }
      break;
    case Drag::Plane:
      if (holding_) {
        if ((buttons & kRightButton) == 0) EndHold();
      } else if ((buttons & kRightButton) == 0) {
        EndDrag(x, y);
      } else if (moved) {
        ShowMoved(x - startX_, y - startY_);
      }
      break;
  }
}

bool WindowView::HandleKey(std::uint16_t code) noexcept {
  if (helpShown_) {
    if (helpPage_ + 1 < helpPages_) {
      ShowHelp(helpPage_ + 1);
      return true;
    }
    helpShown_ = false;
    ShowExact();
    return true;
  }
  const char character =
      platform::IsExtendedKey(code) ? '\0' : platform::LowerAscii(static_cast<char>(code & 0xFF));
  if (holding_ || moving_ == Moving::Key) {
    // While a zoom is held "+" and "-" change its rate and the held key's repeats do nothing;
    // any other key ends it on the view reached.
    if (character == '+' || character == '=') {
      FasterHeldZoom();
    } else if (character == '-') {
      SlowerHeldZoom();
    } else if (code != heldKey_) {
      EndHold();
    }
    return true;
  }
  if (drag_ != Drag::None) {
    drag_ = Drag::None;
    boxShown_ = false;
    ShowExact();
    return true;
  }
  if (code == platform::kKeyCtrlPgUp || code == platform::kKeyCtrlPgDn) {
    BeginKeyHold(code);
    return true;
  }
  if (code == platform::kKeyF11) return false;
  if (code == platform::kKeyEscape) {
    // Esc stops a drawing first; on a finished (or stopped) picture it leaves.
    if (stopped_) {
      stopped_ = false;
      return true;
    }
    return false;
  }
  if (code == platform::kKeyF1) {
    ShowHelp();
    return true;
  }
  if (IsCursorKey(code, platform::kScanPgUp) || IsCursorKey(code, platform::kScanPgDn)) {
    const Extended factor = IsCursorKey(code, platform::kScanPgUp) ? kZoomInFactor : kZoomOutFactor;
    try {
      GoTo(Settle(ZoomedAboutCentre(Shown(), factor)));
    } catch (const std::bad_alloc&) {
      Bell();
    }
    return true;
  }
  if (code == platform::kKeyBackspace) {
    Back(platform::LastKeyShifted());
    return true;
  }
  if (ColourKey(code)) return true;
  if (platform::IsExtendedKey(code)) return true;
  switch (platform::LowerAscii(static_cast<char>(code & 0xFF))) {
    case 'n':
      ZoomToMinibrot();
      return true;
    case 'z':
      KeyBox();
      return true;
    case ']':
    case '[':
    case 'a':
      ChangeIterations(platform::LowerAscii(static_cast<char>(code & 0xFF)));
      return true;
    case 'j':
      JuliaMode();
      return true;
    case 'p':
      SavePng();
      return true;
    case 's':
      SaveValues();
      return true;
    case 'm':
      return false;
    case '+':
    case '=':
      FasterHeldZoom();
      return true;
    case '-':
      SlowerHeldZoom();
      return true;
    default:
      // A stopped drawing goes on from the start at any other key.
      if (!complete_) Draw();
      return true;
  }
}

bool WindowView::DrawJulia(const engine::Picture& julia, int divisor) noexcept {
  engine::Picture picture = julia;
  picture.width = std::max(1, width_ / divisor);
  picture.height = std::max(1, height_ / divisor);
  ExactFrame frame;
  frame.width = picture.width;
  frame.height = picture.height;
  frame.view = {julia.values.xMin, julia.values.yMin, julia.values.xMax, julia.values.yMax,
                julia.values.maxIter};
  try {
    frame.pixels.assign(
        static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height), kOpaque);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::atomic<bool> stop{false};
  engine::BandTarget target;
  target.stop = &stop;
  target.progress = [&](std::uint64_t, std::uint64_t) {
    // A full drawing gives way to the pointer's next move or a key.
    platform::NoteScreenWrite();
    const platform::MouseStatus mouse = platform::MouseHostView();
    if (divisor == 1 && (tui::KeyWaiting() || mouse.x != lastX_ || mouse.y != lastY_ ||
                         mouse.buttons != lastButtons_)) {
      stop.store(true);
    }
  };
  FrameSink sink(frame.pixels, frame.width);
  // From the picture's own values: the current values stay the Mandelbrot picture's.
  if (engine::RenderAlone(picture, target, sink) != engine::RenderResult::Complete) return false;
  platform::HostFrame& shown = platform::HostFrameBuffer();
  ResampleFrame(frame, frame.view, width_, height_, shown.pixels);
  shown.width = width_;
  shown.height = height_;
  platform::PresentHostFrame();
  return true;
}

void WindowView::JuliaMode() noexcept {
  const engine::Picture from = Coloured(engine::PictureFromGlobals());
  // The Julia picture of the plane point under window pixel (x, y).
  const auto juliaAt = [&](int x, int y, engine::Picture& julia) {
    return JuliaOfPixel(from, x, y, width_, height_, true, julia);
  };
  engine::Picture julia;
  bool placed = false;
  try {
    placed = juliaAt(lastX_, lastY_, julia);
  } catch (...) {
    placed = false;
  }
  if (!placed) {
    Bell();
    return;
  }
  const bool adopt = FollowJulia(
      julia, mouse_, lastX_, lastY_, lastButtons_,
      [this](const engine::Picture& shown, int divisor) { return DrawJulia(shown, divisor); },
      juliaAt);
  if (!adopt) {
    ShowExact();
    return;
  }
  if (mouse_) waitForRelease_ = (lastButtons_ & kLeftButton) != 0;
  AdoptJulia(julia);
  changed_ = true;
  Draw();
}

bool WindowView::Run() noexcept {
  // Busy from the key on until the first frame is up.
  platform::NoteScreenWrite();
  platform::SetHostFullscreen(true);
  if (!SizeChanged()) {
    platform::SetHostFullscreen(false);
    Bell();
    return false;
  }
  mouse_ = tui::MouseUsable();
  if (mouse_) {
    tui::MouseSetRange(0, 0, width_ - 1, height_ - 1);
    // Notches turned before the view are not meant for it.
    int notches = 0;
    tui::MouseState(lastButtons_, lastX_, lastY_, notches);
  }
  Fit();
  for (;;) {
    // A file dropped on the window ends the view; the menu opens it.
    if (platform::DroppedFileWaiting()) break;
    if (SizeChanged()) {
      StopMotion();
      Fit();
      continue;
    }
    const bool cycling = colours_.cycling && !indices_.empty();
    // The cycling waits while a zoom moves the frame.
    if (cycling && !holding_ && moving_ == Moving::None &&
        std::chrono::steady_clock::now() >= nextPass_) {
      // One pass, then the pause; the frame's new colours leave the program idle, as the
      // picture view's writes to the palette do.
      colours_.CyclePass();
      Recolour(colours_, indices_, exact_, drawnPixels_);
      platform::HostFrame& frame = platform::HostFrameBuffer();
      if (!helpShown_ && drag_ == Drag::None) {
        try {
          frame.pixels = exact_;
          frame.width = width_;
          frame.height = height_;
          platform::PresentHostFrameColours();
        } catch (const std::bad_alloc&) {
          // The next pass shows it.
        }
      }
      nextPass_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(colours_.pauseMs);
    }
    if (tui::KeyWaiting()) {
      const std::uint16_t code = tui::ReadKeyCode();
      if (code == platform::kKeyDroppedFile) break;
      if (!HandleKey(code)) break;
      continue;
    }
    if (mouse_) {
      std::uint16_t buttons = 0;
      int x = 0;
      int y = 0;
      int notches = 0;
      tui::MouseState(buttons, x, y, notches);
      if (notches != 0 || buttons != lastButtons_ || x != lastX_ || y != lastY_)
        HandleMouse(buttons, x, y, notches);
      if (moving_ == Moving::Key) {
        MotionStep();
      } else if (buttons == lastButtons_) {
        HoldStep(x, y);
      }
      continue;
    }
    if (moving_ != Moving::None) {
      MotionStep();
      continue;
    }
    if (cycling) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    const std::uint16_t code = tui::ReadKeyCode();
    if (code == platform::kKeyDroppedFile) break;
    if (!HandleKey(code)) break;
  }
  platform::EndHostFrame();
  platform::SetHostFullscreen(false);
  platform::ForgetPicturePlane();
  return changed_;
}

}  // namespace

bool WindowViewAvailable() noexcept {
  int width = 0;
  int height = 0;
  return platform::HostWindowPixels(width, height);
}

bool RunWindowView() noexcept {
  WindowView view;
  return view.Run();
}

HelpCardLayout LayOutHelpCard(int width, int height, int lineCount, int longest) noexcept {
  lineCount = std::max(1, lineCount);
  longest = std::max(1, longest);
  HelpCardLayout layout;
  // Rows of `pitch` at `scale` that fit the height, at least one.
  const auto rowsAt = [&](int scale, int pitch) {
    return std::max(1, (height - 8 * scale) / (pitch * scale));
  };
  const auto columnWidth = [&](int scale) { return longest * 8 * scale + 4 * scale; };
  for (int scale = std::clamp(height / 300, 1, 4); scale >= 1; --scale) {
    // A tighter spacing comes before a smaller font: 9 and 8 pixels still leave a gap.
    for (const int pitch : {10, 9, 8}) {
      const int rows = std::min(rowsAt(scale, pitch), lineCount);
      const int columns = (lineCount + rows - 1) / rows;
      if (columns * columnWidth(scale) + 4 * scale <= width) {
        layout.scale = scale;
        layout.pitch = pitch;
        layout.rows = rows;
        layout.columns = columns;
        return layout;
      }
    }
  }
  // Not all at once: pages of the columns that fit (one at least, cut at the window's edge
  // when even one does not), each but the last ending with its line that asks for a key.
  layout.scale = 1;
  layout.pitch = 8;
  layout.rows = std::min(rowsAt(1, 8), lineCount);
  layout.columns = std::max(1, (width - 4) / columnWidth(1));
  const int perPage = layout.rows * layout.columns - 1;
  if (perPage < 1) {
    // One line a page has no room for the word that more follows: every line on a page.
    layout.pages = lineCount;
    return layout;
  }
  // Pages before the last hold perPage lines, the last up to perPage + 1.
  layout.pages = lineCount <= perPage + 1 ? 1 : 1 + (lineCount - 2) / perPage;
  return layout;
}

std::vector<std::string> WindowViewHelpLines() {
  std::vector<std::string> lines;
  lines.emplace_back("Window view: keys and mouse");
  lines.emplace_back("");
  lines.emplace_back("Wheel       zoom in/out at pointer");
  lines.emplace_back("Left drag   zoom into the box");
  lines.emplace_back("Right drag  move the picture");
  lines.emplace_back("Hold L / R  zoom in/out, steer with it");
  lines.emplace_back("+ -         hold zoom faster, slower");
  lines.emplace_back("PgUp PgDn   zoom in/out (Ctrl: held)");
  lines.emplace_back("Backspace   back a view (Shift: fwd)");
  lines.emplace_back("] [ A       iter x2, /2, automatic");
  lines.emplace_back("N           zoom to nearest minibrot");
  lines.emplace_back("Z           zoom box with the keys");
  lines.emplace_back("J           Julia set at the pointer");
  lines.emplace_back("            (Enter/click: take it)");
  lines.emplace_back("Space       colour cycling on/off");
  lines.emplace_back("Left Right  cycling forward, backward");
  lines.emplace_back("Up Down     cycling pause");
  lines.emplace_back("Home Del    palette: start, grey");
  lines.emplace_back("I R G B     invert colours");
  lines.emplace_back("L           load the active map");
  lines.emplace_back("Esc         stop a drawing");
  lines.emplace_back("S           save the values (.FRA)");
  lines.emplace_back("P           save as PNG with values");
  lines.emplace_back("F11 Esc M   back to the picture view");
  lines.emplace_back("Any key or click closes this card");
  return lines;
}

}  // namespace shell
