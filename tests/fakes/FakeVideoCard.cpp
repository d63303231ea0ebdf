// Test stand-in for the video card while its source is not in the tree: a card that stays in
// text mode. Weak, so a real definition always wins.
#include <string_view>

#include "platform/MachineReset.h"
#include "platform/VideoCard.h"

namespace platform {

__attribute__((weak)) DisplayMode CurrentDisplayMode() noexcept {
  DisplayMode mode;
  mode.width = 80;
  mode.height = 25;
  return mode;
}

__attribute__((weak)) void RenderGraphics(std::uint32_t*) noexcept {}

namespace detail {
__attribute__((weak)) void ResetVideoCard(const CardProfile&) noexcept {}
__attribute__((weak)) void DrawGraphicsText(std::string_view, std::uint8_t) noexcept {}
}  // namespace detail

}  // namespace platform
