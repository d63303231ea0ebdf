// The emulated machine as a whole: its profile and a reset that puts every service back to the
// state of a freshly booted PC (tests start from it).
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// The graphics card as tests can shape it.
struct CardProfile {
  bool vbePresent = true;
  // BIOS mode numbers the card offers through 4F01h (13h is always settable by function 00h,
  // but it is reported through 4F01h only when listed here). Empty means the default: all.
  std::vector<std::uint16_t> offeredModes;
  std::uint16_t granularityKB = 64;
  std::uint16_t windowSizeKB = 64;
  bool windowAWritable = true;  // otherwise window B is the writeable one
  std::uint32_t memoryKB = 4096;
};

struct MachineProfile {
  CardProfile card;
  bool mousePresent = true;
  bool xmsPresent = true;
  std::uint32_t xmsFreeKB = 16384;
};

// Resets the text screen, video card, DAC, keyboard, mouse and XMS driver to a new machine of
// this profile. The current directory and the files are left alone.
void ResetMachine(const MachineProfile& profile = {}) noexcept;
const MachineProfile& CurrentMachine() noexcept;

// The twenty BIOS mode numbers of the card's standard set, in the program's row order.
const std::vector<std::uint16_t>& StandardModeNumbers() noexcept;

}  // namespace platform
