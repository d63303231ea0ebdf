#include "shell/view/PictureExplorer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/Picture.h"
#include "engine/deep/DeepParameter.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/MinibrotFinder.h"
#include "engine/deep/Perturbation.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/OffscreenRenderer.h"
#include "engine/draw/Render.h"
#include "platform/AsciiCase.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/ScreenOverlay.h"
#include "platform/TextConsole.h"
#include "shell/program/ShellState.h"
#include "shell/view/JuliaOfPoint.h"
#include "shell/view/MinibrotZoom.h"
#include "shell/view/PictureViewState.h"
#include "shell/view/ViewIterations.h"
#include "shell/view/ViewZoom.h"
#include "shell/view/WindowColours.h"
#include "tui/Input.h"

namespace shell {

namespace {

constexpr std::uint16_t kLeftButton = 1;
constexpr std::uint16_t kRightButton = 2;

// A left drag becomes a zoom box once the pointer has moved this far from the press.
constexpr int kDragThreshold = 4;

// The text screen's pointer plane, which the main screen uses after the view.
constexpr int kTextPlaneRight = 639;
constexpr int kTextPlaneBottom = 199;

// PgUp and PgDn of the cursor block or the numeric keypad.
bool IsCursorKey(std::uint16_t code, std::uint8_t scan) noexcept {
  return platform::IsExtendedKey(code) && (code >> 8) == scan;
}

void Bell() noexcept {
  platform::ConsoleWrite("\a");
}

// A new drawing of the current values on the screen as it is, as Draw Fractal makes one: from
// the top, on a cleared window, timed. ESC stops it as any drawing; Draw to End goes on with it.
void Redraw(PictureViewState& view) noexcept {
  graphics::VesaScreen& screen = graphics::vesaScreen;
  const engine::FractalParams& params = engine::fractalParams;
  graphics::LineBuffer cleared{};
  cleared[0] = screen.depth;
  const int left = std::clamp<int>(params.windowX0, 0, screen.maxX);
  const int right = std::clamp<int>(params.windowX1 - 1, 0, screen.maxX);
  const int top = std::clamp<int>(params.windowY0, 0, screen.maxY);
  const int bottom = std::clamp<int>(params.windowY1 - 1, 0, screen.maxY);
  for (int y = top; y <= bottom; ++y) screen.PutLine(y, left, right, cleared);
  shellState.pictureValid = true;
  // The view's values as the picture to draw, from its top.
  RunDrawingSequence(engine::PictureFromGlobals());
  // The drawing may have loaded its colour map: the cycling goes on from what is shown.
  view.ReadTables();
}

// The 18-bit key of a frame pixel's colour: its 6-bit levels, as an 8-bit drawing colours each
// palette level (level x 4).
std::size_t LevelKey(std::uint32_t pixel) noexcept {
  return (((pixel >> 18) & 0x3Fu) << 12) | (((pixel >> 10) & 0x3Fu) << 6) | ((pixel >> 2) & 0x3Fu);
}

// Takes the indices of a drawing through WindowColours::IndexPalette.
class IndexSink final : public engine::BandSink {
 public:
  IndexSink(std::vector<std::uint8_t>& indices, int width) : indices_(indices), width_(width) {}
  bool TakeBand(const engine::RgbBand& band) noexcept override {
    std::size_t first = 0;
    std::size_t count = 0;
    if (!BandSpan(band, width_, indices_.size(), first, count)) return false;
    const std::uint8_t* rgb = band.rgb;
    for (std::size_t i = 0; i < count; ++i, rgb += 3) {
      indices_[first + i] = WindowColours::IndexOfPixel(
          (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | std::uint32_t{rgb[2]});
    }
    return true;
  }

 private:
  std::vector<std::uint8_t>& indices_;
  int width_;
};

// Keeps a drawing's pixels as they come, red, green, blue, row after row.
class RgbSink final : public engine::BandSink {
 public:
  RgbSink(std::vector<std::uint8_t>& rgb, int width) : rgb_(rgb), width_(width) {}
  bool TakeBand(const engine::RgbBand& band) noexcept override {
    std::size_t first = 0;
    std::size_t count = 0;
    if (!BandSpan(band, width_, rgb_.size() / 3u, first, count)) return false;
    std::copy_n(band.rgb, count * 3u, rgb_.begin() + static_cast<std::ptrdiff_t>(first * 3u));
    return true;
  }

 private:
  std::vector<std::uint8_t>& rgb_;
  int width_;
};

// The part of the picture's window that lies on the screen and in a line buffer: its first
// column and row, and how many of each.
struct ScreenPart {
  int left = 0;
  int top = 0;
  int columns = 0;
  int rows = 0;
};

ScreenPart PictureOnScreen(int width, int height) noexcept {
  const graphics::VesaScreen& screen = graphics::vesaScreen;
  const engine::FractalParams& params = engine::fractalParams;
  ScreenPart part;
  if (params.windowX0 < 0 || params.windowY0 < 0 || params.windowX0 >= graphics::kLinePixels) {
    return part;
  }
  part.left = params.windowX0;
  part.top = params.windowY0;
  part.columns = std::max(
      0, std::min({width, screen.maxX + 1 - part.left, graphics::kLinePixels - part.left}));
  part.rows = std::max(0, std::min(height, screen.maxY + 1 - part.top));
  return part;
}

}  // namespace

bool PictureExplorer::BeginMotion() noexcept {
  const engine::FractalParams& params = engine::fractalParams;
  const graphics::VesaScreen& screen = graphics::vesaScreen;
  const int width = PictureWidth();
  const int height = PictureHeight();
  if (width <= 0 || height <= 0 || params.windowX0 < 0 || params.windowY0 < 0 ||
      params.windowX0 + width - 1 > std::min<int>(screen.maxX, graphics::kLinePixels - 1) ||
      params.windowY0 + height - 1 > screen.maxY) {
    return false;
  }
  engine::Picture base = engine::PictureFromGlobals();
  if (screen.depth == 8) {
    // Frames colour through the palette the drawing colours through; each colour goes back to
    // the lowest index that shows it there, which the screen shows in its own colours (cycled
    // or not) as it shows the drawing's.
    base.palette = engine::OffscreenPalette(base);
    base.hasPalette = true;
    try {
      paletteIndex_.assign(std::size_t{1} << 18, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (int index = 255; index >= 0; --index) {
      const graphics::PaletteEntry& entry = base.palette.entries[static_cast<std::size_t>(index)];
      paletteIndex_[(std::size_t{entry.red & 0x3Fu} << 12) |
                    (std::size_t{entry.green & 0x3Fu} << 6) | std::size_t{entry.blue & 0x3Fu}] =
          static_cast<std::uint8_t>(index);
    }
  }
  // The picture on the screen stays until the first exact frame comes.
  frame_.clear();
  return motion_.Begin(base, width, height, CurrentFrameView(), frame_);
}

void PictureExplorer::ShowMotionFrame() noexcept {
  if (!motion_.Resample(frame_)) return;
  const engine::FractalParams& params = engine::fractalParams;
  graphics::VesaScreen& screen = graphics::vesaScreen;
  const int width = PictureWidth();
  const int height = PictureHeight();
  if (frame_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
  const bool indexed = screen.depth == 8 && paletteIndex_.size() == (std::size_t{1} << 18);
  graphics::RgbLine line{};
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row =
        frame_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = row[x];
      const std::size_t at = static_cast<std::size_t>(params.windowX0 + x) * 3u;
      if (indexed) {
        line[at] = paletteIndex_[LevelKey(pixel)];
      } else {
        line[at] = static_cast<std::uint8_t>(pixel & 0xFFu);
        line[at + 1] = static_cast<std::uint8_t>((pixel >> 8) & 0xFFu);
        line[at + 2] = static_cast<std::uint8_t>((pixel >> 16) & 0xFFu);
      }
    }
    screen.PutRgbLine(params.windowY0 + y, params.windowX0, params.windowX0 + width - 1, line);
  }
  platform::PresentFrontEnd();
  // The frame's write is taken up by a pump of its own, so that the program, between frames,
  // counts as waiting for the user (a key script's wait counts on however many frames come).
  platform::PumpFrontEnd(false);
}

void PictureExplorer::BeginButtonHold() noexcept {
  // A plane drag's picture shown a pixel or two aside goes back first.
  if (drag_ == Drag::Plane && (shownDx_ != 0 || shownDy_ != 0) && !savedLines_.empty()) {
    graphics::VesaScreen& screen = graphics::vesaScreen;
    const int columns = std::min<int>(screen.maxX + 1, graphics::kLinePixels);
    for (std::size_t y = 0; y < savedLines_.size(); ++y)
      screen.PutLine(static_cast<std::int32_t>(y), 0, columns - 1, savedLines_[y]);
  }
  shownDx_ = 0;
  shownDy_ = 0;
  savedLines_.clear();
  RememberCurrentView();
  moving_ = MovingBy::Button;
  lastStep_ = std::chrono::steady_clock::now();
  BeginMotion();
}

void PictureExplorer::BeginKeyHold(std::uint16_t code) noexcept {
  if (!platform::KeyHeldDown(code)) return;
  RememberCurrentView();
  heldKey_ = code;
  moving_ = MovingBy::Key;
  lastStep_ = std::chrono::steady_clock::now();
  BeginMotion();
}

void PictureExplorer::EndHold(PictureViewState& view) noexcept {
  const MovingBy moving = moving_;
  moving_ = MovingBy::None;
  drag_ = Drag::None;
  heldKey_ = 0;
  // A deep view's steps were whole drawings of their views.
  if (!motion_.Active()) return;
  const auto released = std::chrono::steady_clock::now();
  motion_.End();
  ApplyReachedView(motion_.View(), PictureWidth(), PictureHeight());
  Redraw(view);
  if (moving == MovingBy::Button) {
    NoteHoldFigures(
        motion_.DisplayFrames(), motion_.ExactFullFrames(), motion_.MotionSeconds(released),
        std::chrono::duration<double>(std::chrono::steady_clock::now() - released).count());
  }
}

void PictureExplorer::Step(PictureViewState& view) noexcept {
  if (moving_ == MovingBy::Button) {
    const std::uint16_t button = drag_ == Drag::Box ? kLeftButton : kRightButton;
    if ((buttons_ & button) == 0) {
      lastButtons_ = buttons_;
      moved_ = false;
      EndHold(view);
      return;
    }
  } else if (moving_ == MovingBy::Key) {
    if (!platform::KeyHeldDown(heldKey_)) {
      EndHold(view);
      return;
    }
  } else {
    return;
  }
  const engine::FractalParams& params = engine::fractalParams;
  const bool inward =
      moving_ == MovingBy::Button ? drag_ == Drag::Box : heldKey_ == platform::kKeyCtrlPgUp;
  const int px = moving_ == MovingBy::Button ? x_ - params.windowX0 : PictureWidth() / 2;
  const int py = moving_ == MovingBy::Button ? y_ - params.windowY0 : PictureHeight() / 2;
  const double direction = inward ? -1.0 : 1.0;
  if (motion_.Active()) {
    if (motion_.HeldStep(px, py, direction)) ShowMotionFrame();
    return;
  }
  // A deep view: each step is a whole drawing of the view of the moment.
  Extended factor = 1.0L;
  if (!HeldStepFactor(lastStep_, direction, factor)) return;
  try {
    PlaneView next =
        Settle(ZoomedAboutPixel(Shown(), px, py, PictureWidth(), PictureHeight(), factor));
    if (!HasWindow(next)) {
      Bell();
      moving_ = MovingBy::None;
      drag_ = Drag::None;
      return;
    }
    next.maxIter = MaxIterForNewView(next);
    ApplyPlaneView(next);
  } catch (const std::bad_alloc&) {
    return;
  }
  Redraw(view);
}

void PictureExplorer::Notch(int px, int py, int notches, PictureViewState& view) noexcept {
  // n notches at once zoom as n notches one after the other would, in one drawing.
  PlaneView next;
  try {
    next = Settle(ZoomedAboutPixel(Shown(), px, py, PictureWidth(), PictureHeight(),
                                   engine::WheelFactor(notches)));
  } catch (const std::bad_alloc&) {
    Bell();
    return;
  }
  const bool moving = moving_ == MovingBy::Notch;
  if (!moving &&
      (next.deep || engine::PictureHoldsDeepView(engine::PictureFromGlobals()) || !BeginMotion())) {
    GoTo(next, view);
    return;
  }
  const FrameView from = moving ? motion_.View() : CurrentFrameView();
  if (next.deep) {
    // A way under way that turns deep ends on the drawing of where it went.
    if (MoveTo(next)) moving_ = MovingBy::None;
    return;
  }
  if (!MoveTo(next)) {
    if (!moving) motion_.End();
    return;
  }
  motion_.BeginWay(from, CurrentFrameView());
  moving_ = MovingBy::Notch;
  if (moving) return;
  while (moving_ == MovingBy::Notch) {
    // A key script hands on its next token meanwhile: more notches go on from the view of the
    // moment, anything else ends the motion on the drawing first.
    if (platform::DroppedFileWaiting()) break;
    if (tui::KeyWaiting()) {
      // The drawing that ends the motion would swallow any key but Esc (which stops it): the
      // key waits for the view instead, and the drawing counts as begun for a key script.
      if (platform::KeyboardPeek() != platform::kKeyEscape) {
        pendingKey_ = tui::ReadKeyCode();
        keyPending_ = true;
        platform::NoteScreenWrite();
      }
      break;
    }
    if (mouse_) {
      int x = 0;
      int y = 0;
      int more = 0;
      std::uint16_t buttons = 0;
      tui::MouseState(buttons, x, y, more);
      if (x != x_ || y != y_) moved_ = true;
      x_ = x;
      y_ = y;
      buttons_ = buttons;
      if (more != 0) {
        Notch(x_ - engine::fractalParams.windowX0, y_ - engine::fractalParams.windowY0, more, view);
        continue;
      }
      // The view's loop acts on the press or release.
      if (buttons != lastButtons_) break;
    }
    const ZoomMotion::WayStep step = motion_.StepWay();
    if (step == ZoomMotion::WayStep::Over) break;
    if (step == ZoomMotion::WayStep::Frame) ShowMotionFrame();
  }
  moving_ = MovingBy::None;
  motion_.End();
  Redraw(view);
}

bool PictureExplorer::ShowJulia(const engine::Picture& julia, int divisor) noexcept {
  const int width = PictureWidth();
  const int height = PictureHeight();
  engine::Picture picture = julia;
  picture.width = std::max(1, width / divisor);
  picture.height = std::max(1, height / divisor);
  picture.supersampling = 1;
  graphics::VesaScreen& screen = graphics::vesaScreen;
  // A screen of palette indices takes the drawing's indices as they are; a screen of 15, 16 or
  // 24 bits takes its colours, as the mode's own drawing puts them.
  const bool indexed = screen.depth == 8;
  if (indexed) {
    picture.hasPalette = true;
    picture.palette = WindowColours::IndexPalette();
  }
  const std::size_t pixels =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  std::vector<std::uint8_t> indices;
  std::vector<std::uint8_t> rgb;
  try {
    if (indexed) {
      indices.assign(pixels, 0);
    } else {
      rgb.assign(pixels * 3u, 0);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::atomic<bool> stop{false};
  engine::BandTarget target;
  target.stop = &stop;
  target.progress = [&](std::uint64_t, std::uint64_t) {
    // A whole drawing gives way to the pointer's next move or a key.
    platform::NoteScreenWrite();
    if (divisor == 1 && tui::KeyWaiting()) stop.store(true);
    if (divisor == 1 && mouse_) {
      std::uint16_t buttons = 0;
      int x = 0;
      int y = 0;
      tui::MouseState(buttons, x, y);
      if (x != x_ || y != y_ || buttons != lastButtons_) stop.store(true);
    }
  };
  IndexSink indexSink(indices, picture.width);
  RgbSink rgbSink(rgb, picture.width);
  // From the picture's own values: the current values stay the Mandelbrot picture's.
  if (engine::RenderAlone(picture, target,
                          indexed ? static_cast<engine::BandSink&>(indexSink) : rgbSink) !=
      engine::RenderResult::Complete) {
    return false;
  }
  const ScreenPart part = PictureOnScreen(width, height);
  if (!indexed) {
    graphics::RgbLine colours{};
    for (int y = 0; y < part.rows; ++y) {
      const int row = std::min(y / divisor, picture.height - 1);
      for (int x = 0; x < part.columns; ++x) {
        const int column = std::min(x / divisor, picture.width - 1);
        const std::size_t from =
            (static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.width) +
             static_cast<std::size_t>(column)) *
            3u;
        // An RGB line holds blue, green, red, indexed by the screen's columns.
        const std::size_t to = static_cast<std::size_t>(part.left + x) * 3u;
        colours[to] = rgb[from + 2];
        colours[to + 1] = rgb[from + 1];
        colours[to + 2] = rgb[from];
      }
      screen.PutRgbLine(part.top + y, part.left, part.left + part.columns - 1, colours);
    }
    return true;
  }
  graphics::LineBuffer line{};
  line[0] = screen.depth;
  // A line buffer is indexed by the screen's columns.
  for (int y = 0; y < part.rows; ++y) {
    const int row = std::min(y / divisor, picture.height - 1);
    for (int x = 0; x < part.columns; ++x) {
      const int column = std::min(x / divisor, picture.width - 1);
      line[1 + static_cast<std::size_t>(part.left + x)] =
          indices[static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.width) +
                  static_cast<std::size_t>(column)];
    }
    screen.PutLine(part.top + y, part.left, part.left + part.columns - 1, line);
  }
  return true;
}

void PictureExplorer::JuliaMode(PictureViewState& view) noexcept {
  graphics::VesaScreen& screen = graphics::vesaScreen;
  const engine::Picture from = engine::PictureFromGlobals();
  const int width = PictureWidth();
  const int height = PictureHeight();
  const engine::FractalParams& values = from.values;
  const ScreenPart part = PictureOnScreen(width, height);
  if (part.columns < 1 || part.rows < 1) {
    Bell();
    return;
  }
  // The Julia picture of the plane point under screen point (x, y), kept inside the picture's
  // window.
  const auto juliaAt = [&](int x, int y, engine::Picture& julia) {
    return JuliaOfPixel(from, std::clamp(x - values.windowX0, 0, width - 1),
                        std::clamp(y - values.windowY0, 0, height - 1), width, height, false,
                        julia);
  };
  engine::Picture julia;
  bool placed = false;
  try {
    placed = mouse_ ? juliaAt(x_, y_, julia)
                    : juliaAt(values.windowX0 + width / 2, values.windowY0 + height / 2, julia);
  } catch (...) {
    placed = false;
  }
  if (!placed) {
    Bell();
    return;
  }
  // The picture's rows, put back when the Julia set is left.
  std::vector<graphics::LineBuffer> saved;
  try {
    saved.resize(static_cast<std::size_t>(part.rows));
  } catch (const std::bad_alloc&) {
    Bell();
    return;
  }
  for (int y = 0; y < part.rows; ++y) {
    screen.GetLine(part.top + y, part.left, part.left + part.columns - 1,
                   saved[static_cast<std::size_t>(y)]);
  }
  const bool adopt = FollowJulia(
      julia, mouse_, x_, y_, lastButtons_,
      [this](const engine::Picture& shown, int divisor) { return ShowJulia(shown, divisor); },
      juliaAt);
  if (!adopt) {
    for (int y = 0; y < part.rows; ++y) {
      screen.PutLine(part.top + y, part.left, part.left + part.columns - 1,
                     saved[static_cast<std::size_t>(y)]);
    }
    return;
  }
  waitForRelease_ = mouse_ && (lastButtons_ & kLeftButton) != 0;
  AdoptJulia(julia);
  Redraw(view);
}

bool PictureExplorer::Available() noexcept {
  return shellState.pictureValid && engine::fractalParams.drawStyle != engine::kSphereStyle;
}

std::vector<std::string> PictureExplorer::HelpLines() {
  // One line a row: a 320 x 200 screen holds 38 characters and 23 lines.
  std::vector<std::string> lines;
  lines.emplace_back("Picture view: keys and mouse");
  lines.emplace_back("");
  lines.emplace_back("Wheel       zoom in/out at pointer");
  lines.emplace_back("Left drag   zoom into the box");
  lines.emplace_back("Right drag  move the picture");
  lines.emplace_back("Hold L / R  zoom in/out, + - its rate");
  lines.emplace_back("PgUp PgDn   zoom in/out (Ctrl: held)");
  lines.emplace_back("Backspace   back a view (Shift: fwd)");
  lines.emplace_back("] [ A       iter x2, /2, automatic");
  lines.emplace_back("N J         minibrot; Julia at pointer");
  lines.emplace_back("Esc         stop a drawing");
  lines.emplace_back("Z           zoom box with the keys");
  lines.emplace_back("S           save picture and values");
  lines.emplace_back("P           save as PNG with values");
  lines.emplace_back("Space       colour cycling on/off");
  lines.emplace_back("+ Left  - Right  cycle fwd, back");
  lines.emplace_back("Up Down     cycling pause");
  lines.emplace_back("Home Del    palette: start, grey");
  lines.emplace_back("F11         window view at its size");
  lines.emplace_back("I R G B     invert colours");
  lines.emplace_back("L           load the active map");
  lines.emplace_back("M Esc       back to the menu");
  lines.emplace_back("Any key or click closes this card");
  return lines;
}

int PictureExplorer::PictureWidth() const noexcept {
  const engine::FractalParams& params = engine::fractalParams;
  return static_cast<int>(
      std::clamp<std::int64_t>(std::int64_t{params.windowX1} - params.windowX0, 0, 65535));
}

int PictureExplorer::PictureHeight() const noexcept {
  const engine::FractalParams& params = engine::fractalParams;
  return static_cast<int>(
      std::clamp<std::int64_t>(std::int64_t{params.windowY1} - params.windowY0, 0, 65535));
}

void PictureExplorer::Start() noexcept {
  mouse_ = tui::MouseUsable();
  if (mouse_) {
    const graphics::VesaScreen& screen = graphics::vesaScreen;
    tui::MouseSetRange(0, 0, screen.maxX, screen.maxY);
    // Notches turned while the picture was being drawn are not meant for it.
    int staleNotches = 0;
    tui::MouseState(buttons_, x_, y_, staleNotches);
    lastButtons_ = buttons_;
  }
  // A Max Iteration set since the rule last set one (in the dialog, or by a loaded file) is
  // the user's new value.
  if (autoIterations.on && engine::fractalParams.maxIter != autoIterations.lastSet) {
    autoIterations.userMaxIter = engine::fractalParams.maxIter;
  }
  if (Available()) engine::DescribePicturePlane();
}

void PictureExplorer::Finish() noexcept {
  // A motion cut short (a file dropped on the window) leaves the values as they were.
  motion_.End();
  moving_ = MovingBy::None;
  heldKey_ = 0;
  CancelDrag();
  if (helpShown_) platform::HideOverlay();
  helpShown_ = false;
  if (mouse_) tui::MouseSetRange(0, 0, kTextPlaneRight, kTextPlaneBottom);
}

bool PictureExplorer::Sense() noexcept {
  if (!mouse_) return false;
  // One read of buttons, position and wheel, acted on before the mouse is read again.
  int x = 0;
  int y = 0;
  int notches = 0;
  tui::MouseState(buttons_, x, y, notches);
  notches_ += notches;
  if (x != x_ || y != y_) moved_ = true;
  x_ = x;
  y_ = y;
  // A drag that went 4 pixels from its press stays a drag, wherever the pointer goes later.
  if (drag_ != Drag::None &&
      std::max(std::abs(x_ - startX_), std::abs(y_ - startY_)) >= kDragThreshold) {
    wentFar_ = true;
  }
  // A press held still long enough turns into the continuous zoom.
  const bool holdDue = drag_ != Drag::None && moving_ == MovingBy::None && !wentFar_ &&
                       std::max(std::abs(x_ - startX_), std::abs(y_ - startY_)) < kDragThreshold &&
                       std::chrono::steady_clock::now() - pressTime_ >= kHoldDelay;
  return notches_ != 0 || buttons_ != lastButtons_ || (drag_ != Drag::None && moved_) || holdDue;
}

void PictureExplorer::Act(PictureViewState& view) noexcept {
  const bool leftPressed = (buttons_ & kLeftButton) != 0 && (lastButtons_ & kLeftButton) == 0;
  const bool rightPressed = (buttons_ & kRightButton) != 0 && (lastButtons_ & kRightButton) == 0;
  lastButtons_ = buttons_;
  const int notches = notches_;
  notches_ = 0;
  const bool moved = moved_;
  moved_ = false;

  if (helpShown_) {
    if (notches != 0 || leftPressed || rightPressed) {
      platform::HideOverlay();
      helpShown_ = false;
      waitForRelease_ = leftPressed || rightPressed;
    }
    return;
  }
  if (waitForRelease_) {
    if (buttons_ == 0) waitForRelease_ = false;
    return;
  }
  if (!Available()) return;

  if (moving_ != MovingBy::None) return;
  switch (drag_) {
    case Drag::None:
      if (notches != 0) {
        const engine::FractalParams& params = engine::fractalParams;
        Notch(x_ - params.windowX0, y_ - params.windowY0, notches, view);
      } else if (leftPressed && buttons_ == kLeftButton) {
        drag_ = Drag::Box;
      } else if (rightPressed && buttons_ == kRightButton) {
        drag_ = Drag::Plane;
      }
      if (drag_ != Drag::None) {
        startX_ = x_;
        startY_ = y_;
        boxShown_ = false;
        wentFar_ = false;
        shownDx_ = 0;
        shownDy_ = 0;
        pressTime_ = std::chrono::steady_clock::now();
      }
      break;
    case Drag::Box:
      if ((buttons_ & kLeftButton) == 0) {
        EndDrag(view);
      } else if (!wentFar_ && std::chrono::steady_clock::now() - pressTime_ >= kHoldDelay) {
        BeginButtonHold();
      } else if (moved) {
        FollowBox();
      }
      break;
    case Drag::Plane:
      if ((buttons_ & kRightButton) == 0) {
        EndDrag(view);
      } else if (!wentFar_ && std::chrono::steady_clock::now() - pressTime_ >= kHoldDelay) {
        BeginButtonHold();
      } else if (moved) {
        FollowPlane();
      }
      break;
  }
}

void PictureExplorer::FollowBox() noexcept {
  const int dx = x_ - startX_;
  const int dy = y_ - startY_;
  if (!boxShown_ && std::max(std::abs(dx), std::abs(dy)) < kDragThreshold) return;
  // The box shown is the one the release zooms into: the picture's shape about the drag's.
  const engine::FractalParams& params = engine::fractalParams;
  const PixelBox shaped = ShapedBox(
      {std::min(startX_, x_), std::min(startY_, y_), std::max(startX_, x_), std::max(startY_, y_)},
      PictureWidth(), PictureHeight());
  const graphics::VesaScreen& screen = graphics::vesaScreen;
  const int left = std::max(0, static_cast<int>(params.windowX0));
  const int top = std::max(0, static_cast<int>(params.windowY0));
  const int right = std::min(static_cast<int>(screen.maxX), left + PictureWidth() - 1);
  const int bottom = std::min(static_cast<int>(screen.maxY), top + PictureHeight() - 1);
  box_ = {std::clamp(shaped.x1, left, right), std::clamp(shaped.y1, top, bottom),
          std::clamp(shaped.x2, left, right), std::clamp(shaped.y2, top, bottom)};
  graphics::ShowZoomBoxDots(box_);
  boxShown_ = true;
}

void PictureExplorer::FollowPlane() noexcept {
  graphics::VesaScreen& screen = graphics::vesaScreen;
  const int rows = screen.maxY + 1;
  const int columns = std::min<int>(screen.maxX + 1, graphics::kLinePixels);
  if (savedLines_.empty()) {
    try {
      savedLines_.resize(static_cast<std::size_t>(rows));
    } catch (const std::bad_alloc&) {
      // Without room for a copy the picture stays put; the release still moves the plane.
      return;
    }
    for (int y = 0; y < rows; ++y)
      screen.GetLine(y, 0, columns - 1, savedLines_[static_cast<std::size_t>(y)]);
  }
  const int dx = x_ - startX_;
  const int dy = y_ - startY_;
  if (dx == shownDx_ && dy == shownDy_) return;
  const auto bytesPerPixel = static_cast<std::ptrdiff_t>(graphics::BytesPerPixel(screen.depth));
  graphics::LineBuffer line{};
  for (int y = 0; y < rows; ++y) {
    line.fill(0);
    line[0] = screen.depth;
    const int source = y - dy;
    if (source >= 0 && source < rows) {
      // Columns x take the saved columns x - dx; what comes in from outside stays cleared.
      const int first = std::max(0, dx);
      const int last = std::min(columns, columns + dx);
      if (last > first) {
        const graphics::LineBuffer& saved = savedLines_[static_cast<std::size_t>(source)];
        std::copy_n(saved.begin() + 1 + (first - dx) * bytesPerPixel,
                    (last - first) * bytesPerPixel, line.begin() + 1 + first * bytesPerPixel);
      }
    }
    screen.PutLine(y, 0, columns - 1, line);
  }
  shownDx_ = dx;
  shownDy_ = dy;
}

void PictureExplorer::CancelDrag() noexcept {
  if (drag_ == Drag::Box && boxShown_) graphics::EraseZoomBox();
  if (drag_ == Drag::Plane && (shownDx_ != 0 || shownDy_ != 0) && !savedLines_.empty()) {
    graphics::VesaScreen& screen = graphics::vesaScreen;
    const int columns = std::min<int>(screen.maxX + 1, graphics::kLinePixels);
    for (std::size_t y = 0; y < savedLines_.size(); ++y)
      screen.PutLine(static_cast<std::int32_t>(y), 0, columns - 1, savedLines_[y]);
  }
  drag_ = Drag::None;
  boxShown_ = false;
  shownDx_ = 0;
  shownDy_ = 0;
  savedLines_.clear();
}

void PictureExplorer::EndDrag(PictureViewState& view) noexcept {
  const engine::FractalParams& params = engine::fractalParams;
  const Drag drag = drag_;
  const int dx = x_ - startX_;
  const int dy = y_ - startY_;
  const bool far = boxShown_ || std::max(std::abs(dx), std::abs(dy)) >= kDragThreshold;
  CancelDrag();
  if (drag == Drag::Box) {
    // A box without width or height has no window to zoom into.
    if (!far || dx == 0 || dy == 0) return;
    // The picture's shape about the dragged box, covering it, as the Z box keeps it.
    const PixelBox box = ShapedBox(
        {std::min(startX_, x_) - params.windowX0, std::min(startY_, y_) - params.windowY0,
         std::max(startX_, x_) - params.windowX0, std::max(startY_, y_) - params.windowY0},
        PictureWidth(), PictureHeight());
    try {
      const PlaneView current = Shown();
      // A box past the 80-bit corners turns the view deep.
      GoTo(Settle(Boxed(current, box.x1, box.y1, box.x2, box.y2, PictureWidth(), PictureHeight())),
           view);
    } catch (const std::bad_alloc&) {
      Bell();
    }
    return;
  }
  if (dx == 0 && dy == 0) return;
  try {
    GoTo(Settle(Dragged(Shown(), dx, dy, PictureWidth(), PictureHeight())), view);
  } catch (const std::bad_alloc&) {
    Bell();
  }
}

PlaneView PictureExplorer::Shown() const {
  return Widened(CurrentPlaneView(), PictureWidth(), PictureHeight());
}

PlaneView PictureExplorer::Settle(const PlaneView& next) const {
  return Settled(next, PictureWidth(), PictureHeight(), engine::FormulaDrawsDeep());
}

void PictureExplorer::GoTo(PlaneView next, PictureViewState& view,
                           bool keepHigherIterations) noexcept {
  if (MoveTo(std::move(next), keepHigherIterations)) Redraw(view);
}

bool PictureExplorer::MoveTo(PlaneView next, bool keepHigherIterations) noexcept {
  // Past what the 80-bit corners of a view that cannot turn deep resolve, the window would
  // shrink to nothing, and no zoom leaves a window without width or height. A deep move that
  // could not be placed (past the deepest view drawn) leaves the view as it was: the bell says
  // so, and nothing is drawn again.
  bool unchanged = false;
  try {
    unchanged = next.deep && next == CurrentPlaneView();
  } catch (const std::bad_alloc&) {
    // Without memory to compare, the view is drawn again as any move's.
  }
  if (!HasWindow(next) || unchanged) {
    Bell();
    return false;
  }
  RememberCurrentView();
  // With automatic iterations the rule's value, or a view's own when that is higher (the
  // minibrot's).
  const std::uint32_t ruled = MaxIterForNewView(next);
  next.maxIter = keepHigherIterations ? std::max(next.maxIter, ruled) : ruled;
  ApplyPlaneView(next);
  return true;
}

void PictureExplorer::Back(PictureViewState& view, bool forward) noexcept {
  if (!GoThroughHistory(forward)) {
    Bell();
    return;
  }
  Redraw(view);
}

void PictureExplorer::ChangeIterations(char key, PictureViewState& view) noexcept {
  PlaneView next;
  switch (IterationKeyOnShown(
      key, [this] { return Shown(); }, next)) {
    case IterationKeyOutcome::Refused:
      Bell();
      return;
    case IterationKeyOutcome::Unchanged:
      engine::DescribePicturePlane();
      return;
    case IterationKeyOutcome::NewView:
      break;
  }
  RememberCurrentView();
  ApplyPlaneView(next);
  Redraw(view);
}

bool PictureExplorer::TakePendingKey(std::uint16_t& code) noexcept {
  if (!keyPending_) return false;
  keyPending_ = false;
  code = pendingKey_;
  return true;
}

void PictureExplorer::RedrawInView(PictureViewState& view) noexcept {
  Redraw(view);
}

bool PictureExplorer::HandleKey(std::uint16_t code, PictureViewState& view) noexcept {
  if (moving_ != MovingBy::None) {
    // While a zoom is held "+" and "-" change its rate and the held key's repeats do nothing;
    // any other key ends it on the view reached.
    const char key =
        platform::IsExtendedKey(code) ? '\0' : platform::LowerAscii(static_cast<char>(code & 0xFF));
    if (key == '+' || key == '=') {
      FasterHeldZoom();
    } else if (key == '-') {
      SlowerHeldZoom();
    } else if (code != heldKey_) {
      EndHold(view);
    }
    return true;
  }
  if (helpShown_) {
    platform::HideOverlay();
    helpShown_ = false;
    return true;
  }
  // A key in the middle of a drag only ends the drag: the picture is whole again and no new
  // view is drawn.
  if (drag_ != Drag::None) {
    CancelDrag();
    return true;
  }
  if (code == platform::kKeyF1) {
    platform::ShowOverlay(HelpLines());
    helpShown_ = true;
    return true;
  }
  if (!Available()) return false;
  if (IsCursorKey(code, platform::kScanPgUp) || IsCursorKey(code, platform::kScanPgDn)) {
    const Extended factor = IsCursorKey(code, platform::kScanPgUp) ? kZoomInFactor : kZoomOutFactor;
    try {
      GoTo(Settle(ZoomedAboutCentre(Shown(), factor)), view);
    } catch (const std::bad_alloc&) {
      Bell();
    }
    return true;
  }
  if (code == platform::kKeyBackspace) {
    Back(view, platform::LastKeyShifted());
    return true;
  }
  if (code == platform::kKeyCtrlPgUp || code == platform::kKeyCtrlPgDn) {
    BeginKeyHold(code);
    return true;
  }
  if (!platform::IsExtendedKey(code)) {
    const char key = platform::LowerAscii(static_cast<char>(code & 0xFF));
    if (key == ']' || key == '[' || key == 'a') {
      ChangeIterations(key, view);
      return true;
    }
  }
  if (!platform::IsExtendedKey(code) &&
      platform::LowerAscii(static_cast<char>(code & 0xFF)) == 'j') {
    JuliaMode(view);
    return true;
  }
  if (!platform::IsExtendedKey(code) &&
      platform::LowerAscii(static_cast<char>(code & 0xFF)) == 'n') {
    // The minibrot nearest the pointer, or the picture's centre without a mouse.
    const engine::FractalParams& params = engine::fractalParams;
    const int px = mouse_ ? x_ - params.windowX0 : PictureWidth() / 2;
    const int py = mouse_ ? y_ - params.windowY0 : PictureHeight() / 2;
    PlaneView next;
    if (MinibrotViewAtPixel(px, py, PictureWidth(), PictureHeight(), next))
      GoTo(std::move(next), view, true);
    return true;
  }
  return false;
}

}  // namespace shell
