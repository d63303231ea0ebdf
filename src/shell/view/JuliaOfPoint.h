// The Julia set of a plane point of a Mandelbrot-family picture, as the views' J key shows it.
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/core/Picture.h"
#include "platform/AsciiCase.h"
#include "platform/Extended.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "tui/Input.h"

namespace shell {

// The Julia picture of plane point (cx, cy) of the Mandelbrot picture `from` (MANDEL,
// MANDEL-BIO, MANDEL-POWER, MANDEL-BIO-POWER) at width x height: the Julia type, the point as
// its parameter (a power kept as the power), the Julia type's start window (with `widen`
// widened about its centre to the picture's shape), every other value (iterations, bailout,
// colouring) as it was. False for a type without one.
bool JuliaOf(const engine::Picture& from, platform::Extended cx, platform::Extended cy, int width,
             int height, bool widen, engine::Picture& julia) noexcept;

// The Julia picture (JuliaOf) of the plane point of pixel (px, py) of the width x height picture
// `from`; a deep view's point is placed in MPFR from its centre (the pixel kept inside the
// picture), and its digits are kept as the Julia parameter. May throw std::bad_alloc.
bool JuliaOfPixel(const engine::Picture& from, int px, int py, int width, int height, bool widen,
                  engine::Picture& julia);

// Enter or a click on the Julia picture: it becomes the current values, a new view (Backspace
// comes back to the Mandelbrot view with its type), drawn from the top.
void AdoptJulia(const engine::Picture& julia) noexcept;

// J's loop from the first Julia picture: `show(julia, divisor)` shows it at 1 / divisor of the
// resolution (false when stopped by input or refused), a quarter while the pointer moves and whole
// once it has rested; `at(x, y, julia)` places the Julia picture of pointer position (x, y) (it
// may throw std::bad_alloc, the picture then staying where it was). Without a mouse the whole
// picture waits for the keys. Enter or a left click adopts it (true); J, Esc or a dropped file
// leaves it (false). (x, y) and `lastButtons` follow the pointer.
template <typename Show, typename At>
bool FollowJulia(engine::Picture& julia, bool mouse, int& x, int& y, std::uint16_t& lastButtons,
                 Show&& show, At&& at) noexcept {
  constexpr std::uint16_t kLeftButton = 1;
  constexpr auto kRest = std::chrono::milliseconds(150);
  const auto leaves = [](std::uint16_t code) {
    return code == platform::kKeyEscape || code == platform::kKeyDroppedFile ||
           platform::LowerAscii(static_cast<char>(code & 0xFF)) == 'j';
  };
  show(julia, 4);
  bool fine = false;
  auto moved = std::chrono::steady_clock::now();
  for (;;) {
    if (platform::DroppedFileWaiting()) return false;
    if (tui::KeyWaiting()) {
      const std::uint16_t code = tui::ReadKeyCode();
      if (code == platform::kKeyEnter) return true;
      if (leaves(code)) return false;
      continue;
    }
    if (!mouse) {
      if (!fine) fine = show(julia, 1);
      const std::uint16_t code = tui::ReadKeyCode();
      if (code == platform::kKeyEnter) return true;
      if (leaves(code)) return false;
      continue;
    }
    std::uint16_t buttons = 0;
    int pointerX = 0;
    int pointerY = 0;
    tui::MouseState(buttons, pointerX, pointerY);
    const bool leftPressed = (buttons & kLeftButton) != 0 && (lastButtons & kLeftButton) == 0;
    lastButtons = buttons;
    if (leftPressed) return true;
    if (pointerX != x || pointerY != y) {
      x = pointerX;
      y = pointerY;
      try {
        at(x, y, julia);
      } catch (...) {
        // Without memory for the point's digits the Julia picture stays where it was.
      }
      show(julia, 4);
      fine = false;
      moved = std::chrono::steady_clock::now();
      continue;
    }
    if (!fine && std::chrono::steady_clock::now() - moved >= kRest) fine = show(julia, 1);
  }
}

}  // namespace shell
