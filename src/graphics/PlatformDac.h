// The colour maps' DAC operations bound to the card itself: the block functions for all 256
// registers and the port pair for single registers (index to 3C8h then red, green, blue to
// 3C9h; reading through 3C7h and 3C9h).
#pragma once

#include "graphics/ColourMap.h"

namespace graphics {

const DacAccess& PlatformDac() noexcept;

}  // namespace graphics
