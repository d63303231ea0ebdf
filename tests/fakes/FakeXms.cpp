// Test stand-in for the XMS driver's reset while its source is not in the tree.
#include "platform/MachineReset.h"

namespace platform::detail {
__attribute__((weak)) void ResetXms(bool, std::uint32_t) noexcept {}
}  // namespace platform::detail
