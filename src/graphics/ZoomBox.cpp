#include "graphics/ZoomBox.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "graphics/VesaScreen.h"
#include "platform/Keyboard.h"
#include "platform/Time.h"
#include "tui/Input.h"

namespace graphics {

namespace {

constexpr std::uint16_t kLeftButton = 1;
constexpr std::uint16_t kRightButton = 2;
constexpr std::uint16_t kBothButtons = kLeftButton | kRightButton;

// A held button resizes the box step by step; without a pause a fast machine would collapse
// or blow it up before the user can let go.
constexpr std::uint32_t kButtonStepMs = 10;

// A left drag marks a box once the pointer has moved this far from the press (as in the
// picture view).
constexpr std::int32_t kDragThreshold = 4;

// One save entry per coordinate 0..1280, the widest screen's columns and rows.
constexpr std::int32_t kSaveEntries = 1281;
using SaveArea = std::array<Colour3, kSaveEntries>;

Colour3 boxColour{15, 15, 15};

// Invariant: the areas hold the pixels under the dots of the box drawn last (top and bottom edge
// by x, left and right edge by y).
SaveArea topSave{};
SaveArea bottomSave{};
SaveArea leftSave{};
SaveArea rightSave{};

// The box whose dots are on the screen, if any.
ScreenBox shownBox{};
bool boxShown = false;

// Whether the pixel (x, y) takes a dot: it lies on the screen of the mode now set and its index
// fits the save areas. Drawing and erasing ask the same question of the same box, so every saved
// pixel is put back and nothing outside the areas or the screen is touched.
bool DotFits(std::int32_t x, std::int32_t y, std::int32_t index) noexcept {
  const VesaScreen& screen = vesaScreen;
  if (screen.modeIndex == 0) return false;
  if (index < 0 || index >= kSaveEntries) return false;
  return x >= 0 && y >= 0 && x <= screen.maxX && y <= screen.maxY;
}

// Runs `dot(x, y, area, index)` for every dot of the box: every second pixel strictly inside
// each edge, the corners left out.
template <typename Dot>
void ForEachDot(const ScreenBox& box, Dot dot) noexcept {
  for (std::int64_t x = static_cast<std::int64_t>(box.x1) + 1; x < box.x2; x += 2) {
    const auto column = static_cast<std::int32_t>(x);
    dot(column, box.y1, topSave, column);
    dot(column, box.y2, bottomSave, column);
  }
  for (std::int64_t y = static_cast<std::int64_t>(box.y1) + 1; y < box.y2; y += 2) {
    const auto row = static_cast<std::int32_t>(y);
    dot(box.x1, row, leftSave, row);
    dot(box.x2, row, rightSave, row);
  }
}

void DrawBox(const ScreenBox& box) noexcept {
  ForEachDot(box, [](std::int32_t x, std::int32_t y, SaveArea& area, std::int32_t index) {
    if (!DotFits(x, y, index)) return;
    area[static_cast<std::size_t>(index)] = vesaScreen.GetPixel(x, y);
    vesaScreen.PutPixel(x, y, boxColour);
  });
  shownBox = box;
  boxShown = true;
}

void EraseBox(const ScreenBox& box) noexcept {
  ForEachDot(box, [](std::int32_t x, std::int32_t y, SaveArea& area, std::int32_t index) {
    if (!DotFits(x, y, index)) return;
    vesaScreen.PutPixel(x, y, area[static_cast<std::size_t>(index)]);
  });
  boxShown = false;
}

bool SameBox(const ScreenBox& a, const ScreenBox& b) noexcept {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Width and height as the size conditions compare them: 16-bit signed.
std::int16_t BoxWidth(const ScreenBox& box) noexcept {
  return static_cast<std::int16_t>(box.x2 - box.x1);
}
std::int16_t BoxHeight(const ScreenBox& box) noexcept {
  return static_cast<std::int16_t>(box.y2 - box.y1);
}

struct Bounds {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

bool Shrink(ScreenBox& box) noexcept {
  if (BoxWidth(box) > 5 && BoxHeight(box) > 4) {
    box.x2 -= 4;
    box.y2 -= 3;
    return true;
  }
  return false;
}

bool Grow(ScreenBox& box, const Bounds& b) noexcept {
  if (box.x2 + 5 < b.right && box.y2 + 4 < b.bottom) {
    box.x2 += 4;
    box.y2 += 3;
    return true;
  }
  return false;
}

bool MoveBy(ScreenBox& box, std::int32_t dx, std::int32_t dy) noexcept {
  box.x1 += dx;
  box.x2 += dx;
  box.y1 += dy;
  box.y2 += dy;
  return true;
}

void SetGrey(std::uint8_t level) noexcept {
  boxColour = {level, level, level};
}

// The key's change of the box or of the dot colour; false when the key does nothing (its
// condition fails, or it is not one of the box's keys).
bool ApplyKey(std::uint16_t key, ScreenBox& box, const Bounds& b, std::uint8_t& grey) noexcept {
  switch (key) {
    case platform::kKeyHome:
      grey = grey == 255 ? 1 : static_cast<std::uint8_t>(grey + 1);
      SetGrey(grey);
      return true;
    case platform::kKeyEnd:
      grey = grey == 0 ? 255 : static_cast<std::uint8_t>(grey - 1);
      SetGrey(grey);
      return true;
    case platform::kKeyPgUp:
      return Shrink(box);
    case platform::kKeyPgDn:
      return Grow(box, b);
    case platform::kKeyCtrlPgUp:
      if (box.x2 + 4 >= b.right) return false;
      box.x2 += 4;
      return true;
    case platform::kKeyCtrlPgDn:
      if (BoxWidth(box) <= 5) return false;
      box.x2 -= 4;
      return true;
    case platform::kKeyAltPgUp:
      if (box.y2 + 3 >= b.bottom) return false;
      box.y2 += 3;
      return true;
    case platform::kKeyAltPgDn:
      if (BoxHeight(box) <= 4) return false;
      box.y2 -= 3;
      return true;
    case platform::kKeyUp:
      return box.y1 > b.top && MoveBy(box, 0, -1);
    case platform::kKeyDown:
      return box.y2 < b.bottom && MoveBy(box, 0, 1);
    case platform::kKeyLeft:
      return box.x1 > b.left && MoveBy(box, -1, 0);
    case platform::kKeyRight:
      return box.x2 < b.right && MoveBy(box, 1, 0);
    case platform::kKeyCtrlUp:
      return box.y1 - 10 > b.top && MoveBy(box, 0, -10);
    case platform::kKeyCtrlDown:
      return box.y2 + 10 < b.bottom && MoveBy(box, 0, 10);
    case platform::kKeyCtrlLeft:
      return box.x1 - 10 > b.left && MoveBy(box, -10, 0);
    case platform::kKeyCtrlRight:
      return box.x2 + 10 < b.right && MoveBy(box, 10, 0);
    default:
      return false;
  }
}

// The box with corners at the two points, whichever way round they lie.
ScreenBox Spanned(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) noexcept {
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

Colour3 StartColour() noexcept {
  return vesaScreen.ColourCount() == 256 ? Colour3{15, 15, 15} : Colour3{255, 255, 255};
}

}  // namespace

bool SelectZoomBox(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                   ScreenBox& box, bool leftDragMarks) noexcept {
  boxColour = StartColour();
  const Bounds bounds{left, top, right, bottom};
  box = {bounds.left + 5, bounds.top + 5, bounds.right - 5, bounds.bottom - 5};
  ScreenBox drawn = box;

  const bool mouse = tui::MouseUsable();
  int lastX = 5;
  int lastY = 5;
  if (mouse) {
    tui::MouseSetRange(bounds.left, bounds.top, bounds.right, bounds.bottom);
    tui::MouseSetPosition(5, 5);
  }

  std::uint8_t grey = 255;
  DrawBox(drawn);

  // A left drag: from where the button went down; the box as it was before the drag comes back
  // when the drag ends without marking one.
  bool dragging = false;
  bool dragShown = false;
  std::int32_t dragX = 0;
  std::int32_t dragY = 0;
  ScreenBox beforeDrag = box;
  std::uint16_t lastButtons = 0;
  if (mouse && leftDragMarks) {
    // A button already held (the click that chose the picture) starts no drag.
    int mx = 0;
    int my = 0;
    tui::MouseState(lastButtons, mx, my);
  }

  std::uint16_t key = 0;
  while (key != platform::kKeyEscape && key != platform::kKeyEnter) {
    // `changed`: the poll acted (the mouse is put back on the box's corner); `redraw`: the box
    // or its colour differs from what is on the screen.
    bool changed = false;
    bool redraw = false;
    bool buttonStep = false;
    if (tui::KeyWaiting()) {
      key = tui::ReadKeyCode();
      if (dragging) {
        // A key in the middle of a drag only ends the drag.
        dragging = false;
        box = beforeDrag;
        key = 0;
        changed = true;
        redraw = !SameBox(box, drawn);
      } else {
        changed = ApplyKey(key, box, bounds, grey);
        redraw = changed;
      }
    }
    const bool ended = key == platform::kKeyEscape || key == platform::kKeyEnter;
    if (mouse && !changed && !ended) {
      std::uint16_t buttons = 0;
      int mx = 0;
      int my = 0;
      tui::MouseState(buttons, mx, my);
      changed = true;
      const std::int32_t w = BoxWidth(box);
      const std::int32_t h = BoxHeight(box);
      const bool leftPressed = (buttons & kLeftButton) != 0 && (lastButtons & kLeftButton) == 0;
      if (dragging) {
        if ((buttons & kLeftButton) == 0) {
          dragging = false;
          // A box without width or height marks nothing.
          if (dragShown && mx != dragX && my != dragY) {
            box = Spanned(dragX, dragY, mx, my);
            key = platform::kKeyEnter;
          } else {
            box = beforeDrag;
          }
        } else if (dragShown ||
                   std::max(std::abs(mx - dragX), std::abs(my - dragY)) >= kDragThreshold) {
          box = Spanned(dragX, dragY, mx, my);
          dragShown = true;
        }
      } else if (leftDragMarks && leftPressed && buttons == kLeftButton) {
        dragging = true;
        dragShown = false;
        dragX = mx;
        dragY = my;
        beforeDrag = box;
      } else if (mx != lastX || my != lastY) {
        if (my + h < bounds.bottom && mx + w < bounds.right) box = {mx, my, mx + w, my + h};
      } else if (buttons == kLeftButton && !leftDragMarks) {
        buttonStep = Shrink(box);
      } else if (buttons == kRightButton) {
        buttonStep = Grow(box, bounds);
      } else if (buttons == kBothButtons) {
        key = platform::kKeyEnter;
      }
      lastX = mx;
      lastY = my;
      lastButtons = buttons;
      redraw = !SameBox(box, drawn);
    }
    if (changed) {
      if (redraw) {
        EraseBox(drawn);
        DrawBox(box);
        drawn = box;
      }
      // The pointer stays on the box's corner; where a drag marks the box it goes where the user
      // moves it, so that a drag can start anywhere.
      if (mouse && !leftDragMarks) tui::MouseSetPosition(box.x1, box.y1);
    }
    if (buttonStep) platform::DelayMs(kButtonStepMs);
  }
  return key == platform::kKeyEnter;
}

void ShowZoomBoxDots(const ScreenBox& box) noexcept {
  if (boxShown) EraseBox(shownBox);
  boxColour = StartColour();
  DrawBox(box);
}

void EraseZoomBox() noexcept {
  if (boxShown) EraseBox(shownBox);
}

}  // namespace graphics
