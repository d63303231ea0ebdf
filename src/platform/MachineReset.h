// Reset hooks of the individual services, called by ResetMachine. Each service file defines its
// own; nothing outside the platform calls them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Machine.h"

namespace platform::detail {

void ResetTextConsole() noexcept;
void ResetVideoCard(const CardProfile& card) noexcept;
void ResetKeyboard() noexcept;
void ResetMouse(bool present) noexcept;
void ResetXms(bool present, std::uint32_t freeKB) noexcept;

// Draws text into the graphics screen at the cursor cell of the 40 x 25 grid (BIOS teletype
// output in mode 13h), advancing the cursor. Defined with the 8 x 8 font.
void DrawGraphicsText(std::string_view text, std::uint8_t colour) noexcept;

}  // namespace platform::detail
