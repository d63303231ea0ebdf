// Stand-ins for the two video card services the text console calls, for builds in which the
// emulated video card is not part of the platform yet: the display is then always text mode 3
// and graphics text has nowhere to go. They are weak symbols, so the card's own definitions
// replace them as soon as they are linked; this file goes once the card is in.
#include "platform/MachineReset.h"
#include "platform/VideoCard.h"

namespace platform {

__attribute__((weak)) DisplayMode CurrentDisplayMode() noexcept {
  DisplayMode mode;
  mode.width = 80;
  mode.height = 25;
  return mode;
}

namespace detail {
__attribute__((weak)) void DrawGraphicsText(std::string_view, std::uint8_t) noexcept {}
}  // namespace detail

}  // namespace platform
