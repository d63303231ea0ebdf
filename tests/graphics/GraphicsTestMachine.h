// A fresh emulated card and XMS driver with a constructed screen, for the graphics tests.
#pragma once

#include "graphics/VesaScreen.h"
#include "graphics/XmsBlock.h"
#include "platform/Machine.h"
#include "platform/MachineReset.h"

namespace graphics_test {

// Resets the card and the XMS driver as a new machine of the profile has them, then runs the
// program's start-up steps for them (XMS detection, the screen's Init).
inline void StartMachine(const platform::MachineProfile& profile = {}) {
  graphics::vesaScreen.Done();
  platform::detail::ResetVideoCard(profile.card);
  platform::detail::ResetXms(profile.xmsPresent, profile.xmsFreeKB);
  graphics::XmsInit();
  graphics::vesaScreen = graphics::VesaScreen{};
  graphics::vesaScreen.Init();
}

}  // namespace graphics_test
