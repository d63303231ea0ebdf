#include "platform/Machine.h"

#include "platform/MachineReset.h"

namespace platform {

namespace {
MachineProfile currentProfile;
}  // namespace

const std::vector<std::uint16_t>& StandardModeNumbers() noexcept {
  static const std::vector<std::uint16_t> modes = {0x013, 0x101, 0x103, 0x105, 0x107, 0x10D, 0x110,
                                                   0x113, 0x116, 0x119, 0x10E, 0x111, 0x114, 0x117,
                                                   0x11A, 0x10F, 0x112, 0x115, 0x118, 0x11B};
  return modes;
}

void ResetMachine(const MachineProfile& profile) noexcept {
  currentProfile = profile;
  if (currentProfile.card.offeredModes.empty()) {
    currentProfile.card.offeredModes = StandardModeNumbers();
  }
  detail::ResetVideoCard(currentProfile.card);
  detail::ResetTextConsole();
  detail::ResetKeyboard();
  detail::ResetMouse(currentProfile.mousePresent);
  detail::ResetXms(currentProfile.xmsPresent, currentProfile.xmsFreeKB);
}

const MachineProfile& CurrentMachine() noexcept {
  return currentProfile;
}

}  // namespace platform
