// The text console calls the card's graphics text output, which the platform does not define
// yet. A weak stand-in lets these tests link; the platform's own definition replaces it as soon
// as it exists, and then this file can go.
#include "platform/MachineReset.h"

namespace platform::detail {
__attribute__((weak)) void DrawGraphicsText(std::string_view, std::uint8_t) noexcept {}
}  // namespace platform::detail
