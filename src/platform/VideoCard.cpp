#include "platform/VideoCard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "platform/FrontEnd.h"
#include "platform/LittleEndian.h"
#include "platform/Machine.h"
#include "platform/MachineReset.h"
#include "platform/ZeroedMemory.h"

namespace platform {

namespace {

constexpr std::uint16_t kVbeOk = 0x004F;
constexpr std::uint16_t kVbeFailed = 0x014F;
constexpr std::uint16_t kVbeAbsent = 0x4F00;  // a BIOS without VBE leaves AX as it was
constexpr std::uint32_t kWindowBytes = 65536;

// The VGA's default DAC contents: 16 EGA colours, 16 greys, 216 hue/saturation/intensity
// steps, 8 black entries. Six-bit red, green, blue.
constexpr std::uint8_t kDefaultDac[768] = {
    0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42,  // 0
    42, 0,  0,  42, 0,  42, 42, 21, 0,  42, 42, 42,  // 4
    21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63,  // 8
    63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63,  // 12
    0,  0,  0,  5,  5,  5,  8,  8,  8,  11, 11, 11,  // 16
    14, 14, 14, 17, 17, 17, 20, 20, 20, 24, 24, 24,  // 20
    28, 28, 28, 32, 32, 32, 36, 36, 36, 40, 40, 40,  // 24
    45, 45, 45, 50, 50, 50, 56, 56, 56, 63, 63, 63,  // 28
    0,  0,  63, 16, 0,  63, 31, 0,  63, 47, 0,  63,  // 32
    63, 0,  63, 63, 0,  47, 63, 0,  31, 63, 0,  16,  // 36
    63, 0,  0,  63, 16, 0,  63, 31, 0,  63, 47, 0,   // 40
    63, 63, 0,  47, 63, 0,  31, 63, 0,  16, 63, 0,   // 44
    0,  63, 0,  0,  63, 16, 0,  63, 31, 0,  63, 47,  // 48
    0,  63, 63, 0,  47, 63, 0,  31, 63, 0,  16, 63,  // 52
    31, 31, 63, 39, 31, 63, 47, 31, 63, 55, 31, 63,  // 56
    63, 31, 63, 63, 31, 55, 63, 31, 47, 63, 31, 39,  // 60
    63, 31, 31, 63, 39, 31, 63, 47, 31, 63, 55, 31,  // 64
    63, 63, 31, 55, 63, 31, 47, 63, 31, 39, 63, 31,  // 68
    31, 63, 31, 31, 63, 39, 31, 63, 47, 31, 63, 55,  // 72
    31, 63, 63, 31, 55, 63, 31, 47, 63, 31, 39, 63,  // 76
    45, 45, 63, 49, 45, 63, 54, 45, 63, 58, 45, 63,  // 80
    63, 45, 63, 63, 45, 58, 63, 45, 54, 63, 45, 49,  // 84
    63, 45, 45, 63, 49, 45, 63, 54, 45, 63, 58, 45,  // 88
    63, 63, 45, 58, 63, 45, 54, 63, 45, 49, 63, 45,  // 92
    45, 63, 45, 45, 63, 49, 45, 63, 54, 45, 63, 58,  // 96
    45, 63, 63, 45, 58, 63, 45, 54, 63, 45, 49, 63,  // 100
    0,  0,  28, 7,  0,  28, 14, 0,  28, 21, 0,  28,  // 104
    28, 0,  28, 28, 0,  21, 28, 0,  14, 28, 0,  7,   // 108
    28, 0,  0,  28, 7,  0,  28, 14, 0,  28, 21, 0,   // 112
    28, 28, 0,  21, 28, 0,  14, 28, 0,  7,  28, 0,   // 116
    0,  28, 0,  0,  28, 7,  0,  28, 14, 0,  28, 21,  // 120
    0,  28, 28, 0,  21, 28, 0,  14, 28, 0,  7,  28,  // 124
    14, 14, 28, 17, 14, 28, 21, 14, 28, 24, 14, 28,  // 128
    28, 14, 28, 28, 14, 24, 28, 14, 21, 28, 14, 17,  // 132
    28, 14, 14, 28, 17, 14, 28, 21, 14, 28, 24, 14,  // 136
    28, 28, 14, 24, 28, 14, 21, 28, 14, 17, 28, 14,  // 140
    14, 28, 14, 14, 28, 17, 14, 28, 21, 14, 28, 24,  // 144
    14, 28, 28, 14, 24, 28, 14, 21, 28, 14, 17, 28,  // 148
    20, 20, 28, 22, 20, 28, 24, 20, 28, 26, 20, 28,  // 152
    28, 20, 28, 28, 20, 26, 28, 20, 24, 28, 20, 22,  // 156
    28, 20, 20, 28, 22, 20, 28, 24, 20, 28, 26, 20,  // 160
    28, 28, 20, 26, 28, 20, 24, 28, 20, 22, 28, 20,  // 164
    20, 28, 20, 20, 28, 22, 20, 28, 24, 20, 28, 26,  // 168
    20, 28, 28, 20, 26, 28, 20, 24, 28, 20, 22, 28,  // 172
    0,  0,  16, 4,  0,  16, 8,  0,  16, 12, 0,  16,  // 176
    16, 0,  16, 16, 0,  12, 16, 0,  8,  16, 0,  4,   // 180
    16, 0,  0,  16, 4,  0,  16, 8,  0,  16, 12, 0,   // 184
    16, 16, 0,  12, 16, 0,  8,  16, 0,  4,  16, 0,   // 188
    0,  16, 0,  0,  16, 4,  0,  16, 8,  0,  16, 12,  // 192
    0,  16, 16, 0,  12, 16, 0,  8,  16, 0,  4,  16,  // 196
    8,  8,  16, 10, 8,  16, 12, 8,  16, 14, 8,  16,  // 200
    16, 8,  16, 16, 8,  14, 16, 8,  12, 16, 8,  10,  // 204
    16, 8,  8,  16, 10, 8,  16, 12, 8,  16, 14, 8,   // 208
    16, 16, 8,  14, 16, 8,  12, 16, 8,  10, 16, 8,   // 212
    8,  16, 8,  8,  16, 10, 8,  16, 12, 8,  16, 14,  // 216
    8,  16, 16, 8,  14, 16, 8,  12, 16, 8,  10, 16,  // 220
    11, 11, 16, 12, 11, 16, 13, 11, 16, 15, 11, 16,  // 224
    16, 11, 16, 16, 11, 15, 16, 11, 13, 16, 11, 12,  // 228
    16, 11, 11, 16, 12, 11, 16, 13, 11, 16, 15, 11,  // 232
    16, 16, 11, 15, 16, 11, 13, 16, 11, 12, 16, 11,  // 236
    11, 16, 11, 11, 16, 12, 11, 16, 13, 11, 16, 15,  // 240
    11, 16, 16, 11, 15, 16, 11, 13, 16, 11, 12, 16,  // 244
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 248
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 252
};

struct ModeGeometry {
  std::uint16_t modeNumber = 0;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
};

bool FindStandardMode(std::uint16_t mode, ModeGeometry& geometry) {
  static constexpr int kWidths[5] = {320, 640, 800, 1024, 1280};
  static constexpr int kHeights[5] = {200, 480, 600, 768, 1024};
  static constexpr int kDepths[4] = {8, 15, 16, 24};
  const std::vector<std::uint16_t>& standard = StandardModeNumbers();
  for (std::size_t row = 0; row < standard.size(); ++row) {
    if (standard[row] == mode) {
      geometry = {mode, kWidths[row % 5], kHeights[row % 5], kDepths[row / 5]};
      return true;
    }
  }
  return false;
}

int BytesPerPixel(int bitsPerPixel) {
  return (bitsPerPixel + 1) / 8;
}

struct Card {
  CardProfile profile;
  ZeroedMemory memory;  // the card's memory and 64 KB of slack behind it
  std::uint32_t memoryBytes = 0;
  std::uint64_t windowOffset[2] = {0, 0};
  std::uint32_t bankSwitches = 0;
  DisplayMode mode;
  std::uint8_t dac[768] = {};
  std::uint64_t dacWrites = 0;
  std::uint8_t writeIndex = 0;
  std::uint8_t readIndex = 0;
  std::uint8_t writeComponent = 0;
  std::uint8_t readComponent = 0;
  bool readCycle = false;
};
Card card;
// Never reset with the machine: a front end compares counts across resets.
std::uint64_t modeSets = 0;

DisplayMode TextMode() {
  DisplayMode mode;
  mode.kind = DisplayKind::Text;
  mode.modeNumber = 3;
  mode.width = 80;
  mode.height = 25;
  mode.bitsPerPixel = 0;
  mode.bytesPerLine = 160;
  return mode;
}

bool Offered(std::uint16_t mode) {
  const auto& offered = card.profile.offeredModes;
  return std::find(offered.begin(), offered.end(), mode) != offered.end();
}

bool FitsMemory(const ModeGeometry& geometry) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(geometry.width) *
                              static_cast<std::uint64_t>(BytesPerPixel(geometry.bitsPerPixel)) *
                              static_cast<std::uint64_t>(geometry.height);
  return bytes <= card.memoryBytes;
}

void LoadDefaultDac() {
  std::memcpy(card.dac, kDefaultDac, sizeof card.dac);
  ++card.dacWrites;
  card.writeComponent = card.readComponent = 0;
}

// A mode set: the windows go back to the start of memory, the default DAC is loaded, and the
// memory is cleared unless the caller asked to keep it.
void EnterMode(const DisplayMode& mode, bool clearMemory) {
  card.mode = mode;
  ++modeSets;
  card.windowOffset[0] = card.windowOffset[1] = 0;
  if (clearMemory) card.memory.Clear();
  LoadDefaultDac();
  NoteScreenWrite();
}

std::uint8_t Scale(unsigned level, unsigned maxLevel) {
  return static_cast<std::uint8_t>(level * 255 / maxLevel);
}

}  // namespace

namespace detail {
void ResetVideoCard(const CardProfile& profile) noexcept {
  card.profile = profile;
  if (card.profile.offeredModes.empty()) {
    card.profile.offeredModes = StandardModeNumbers();
  }
  card.memoryBytes = profile.memoryKB * 1024u;
  if (!card.memory.Allocate(static_cast<std::size_t>(card.memoryBytes) + kWindowBytes)) {
    // A profile asking for more memory than the host has gets a card with none but the slack.
    card.memoryBytes = 0;
    if (!card.memory.Allocate(kWindowBytes)) std::abort();
  }
  card.bankSwitches = 0;
  card.dacWrites = 0;
  card.writeIndex = card.readIndex = 0;
  card.readCycle = false;
  EnterMode(TextMode(), true);
}
}  // namespace detail

std::uint16_t VbeControllerInfo(VbeBlock& block) noexcept {
  if (!card.profile.vbePresent) return kVbeAbsent;
  block.fill(0);
  std::memcpy(block.data(), "VESA", 4);
  WriteLe16(block.data() + 4, 0x0200);  // VBE 2.0
  WriteLe16(block.data() + 18, static_cast<std::uint16_t>(std::min<std::uint32_t>(
                                   card.memoryBytes / kWindowBytes, 0xFFFF)));
  return kVbeOk;
}

std::uint16_t VbeModeInfo(std::uint16_t mode, VbeBlock& block) noexcept {
  if (!card.profile.vbePresent) return kVbeAbsent;
  ModeGeometry geometry;
  if (!Offered(mode) || !FindStandardMode(mode, geometry)) return kVbeFailed;
  block.fill(0);
  const bool supported = FitsMemory(geometry);
  const int bytesPerPixel = BytesPerPixel(geometry.bitsPerPixel);
  // Attributes: supported (bit 0) when the memory holds the mode, extended information, colour,
  // graphics.
  WriteLe16(block.data() + 0,
            static_cast<std::uint16_t>((supported ? 0x01 : 0x00) | 0x02 | 0x08 | 0x10));
  // Window attributes: bit 0 present, bit 1 readable, bit 2 writeable.
  block[2] = card.profile.windowAWritable ? 0x07 : 0x03;
  block[3] = card.profile.windowAWritable ? 0x00 : 0x07;
  WriteLe16(block.data() + 4, card.profile.granularityKB);
  WriteLe16(block.data() + 6, card.profile.windowSizeKB);
  WriteLe16(block.data() + 8, 0xA000);
  WriteLe16(block.data() + 10, card.profile.windowAWritable ? 0x0000 : 0xA000);
  WriteLe16(block.data() + 16, static_cast<std::uint16_t>(geometry.width * bytesPerPixel));
  WriteLe16(block.data() + 18, static_cast<std::uint16_t>(geometry.width));
  WriteLe16(block.data() + 20, static_cast<std::uint16_t>(geometry.height));
  block[22] = 8;
  block[23] = 16;
  block[24] = 1;
  block[25] = static_cast<std::uint8_t>(geometry.bitsPerPixel);
  block[26] = 1;
  block[27] = geometry.bitsPerPixel == 8 ? 4 : 6;  // packed pixel or direct colour
  block[29] = 0;
  block[30] = 1;
  // Direct colour field sizes and positions: red, green, blue, reserved.
  static constexpr std::uint8_t kFields[3][8] = {
      {5, 10, 5, 5, 5, 0, 1, 15}, {5, 11, 6, 5, 5, 0, 0, 0}, {8, 16, 8, 8, 8, 0, 0, 0}};
  if (geometry.bitsPerPixel != 8) {
    const int field = geometry.bitsPerPixel == 15 ? 0 : geometry.bitsPerPixel == 16 ? 1 : 2;
    std::memcpy(&block[31], kFields[field], 8);
  }
  return kVbeOk;
}

std::uint16_t VbeSetMode(std::uint16_t mode) noexcept {
  if (!card.profile.vbePresent) return kVbeAbsent;
  const bool keepMemory = (mode & 0x8000) != 0;
  const std::uint16_t number = mode & 0x3FFF;
  if ((mode & 0x4000) != 0) return kVbeFailed;  // no linear frame buffer on this card
  ModeGeometry geometry;
  if (!Offered(number) || !FindStandardMode(number, geometry) || !FitsMemory(geometry)) {
    return kVbeFailed;
  }
  DisplayMode display;
  display.kind = DisplayKind::Graphics;
  display.modeNumber = number;
  display.width = geometry.width;
  display.height = geometry.height;
  display.bitsPerPixel = geometry.bitsPerPixel;
  display.bytesPerLine = geometry.width * BytesPerPixel(geometry.bitsPerPixel);
  EnterMode(display, !keepMemory);
  return kVbeOk;
}

void VbeSetWindowPosition(std::uint8_t window, std::uint16_t position) noexcept {
  ++card.bankSwitches;
  if (window > 1) return;
  card.windowOffset[window] =
      static_cast<std::uint64_t>(position) * card.profile.granularityKB * 1024u;
}

void BiosSetVideoMode(std::uint8_t mode) noexcept {
  const bool keepMemory = (mode & 0x80) != 0;
  switch (mode & 0x7F) {
    case 0x13: {
      DisplayMode display;
      display.kind = DisplayKind::Graphics;
      display.modeNumber = 0x13;
      display.width = 320;
      display.height = 200;
      display.bitsPerPixel = 8;
      display.bytesPerLine = 320;
      EnterMode(display, !keepMemory);
      break;
    }
    case 0x03:
      EnterMode(TextMode(), !keepMemory);
      break;
    default:
      break;  // the card offers no other standard mode; the request is ignored
  }
}

std::uint32_t BankSwitchCount() noexcept {
  return card.bankSwitches;
}

std::uint8_t* VideoWindow(std::uint8_t window) noexcept {
  const std::uint64_t offset = card.windowOffset[window > 1 ? 0 : window];
  // A window placed beyond the memory shows the slack, so 64 KB behind the pointer stay valid.
  return card.memory.data() + std::min<std::uint64_t>(offset, card.memoryBytes);
}

void DacSetBlock(std::uint16_t first, std::uint16_t count, const std::uint8_t* rgb) noexcept {
  const std::size_t registers = std::min<std::size_t>(count, 256);
  for (std::size_t i = 0; i < registers; ++i) {
    const std::size_t index = (first + i) & 0xFF;
    for (std::size_t c = 0; c < 3; ++c) card.dac[index * 3 + c] = rgb[i * 3 + c] & 0x3F;
  }
  ++card.dacWrites;
}

void DacGetBlock(std::uint16_t first, std::uint16_t count, std::uint8_t* rgb) noexcept {
  const std::size_t registers = std::min<std::size_t>(count, 256);
  for (std::size_t i = 0; i < registers; ++i) {
    const std::size_t index = (first + i) & 0xFF;
    std::memcpy(rgb + i * 3, card.dac + index * 3, 3);
  }
}

void DacSumToGrey(std::uint16_t first, std::uint16_t count) noexcept {
  const std::size_t registers = std::min<std::size_t>(count, 256);
  for (std::size_t i = 0; i < registers; ++i) {
    std::uint8_t* entry = card.dac + ((first + i) & 0xFF) * 3;
    const unsigned grey = (30u * entry[0] + 59u * entry[1] + 11u * entry[2] + 50u) / 100u;
    entry[0] = entry[1] = entry[2] = static_cast<std::uint8_t>(grey);
  }
  ++card.dacWrites;
}

void PortOut(std::uint16_t port, std::uint8_t value) noexcept {
  switch (port) {
    case 0x3C7:
      card.readIndex = value;
      card.readComponent = 0;
      card.readCycle = true;
      break;
    case 0x3C8:
      card.writeIndex = value;
      card.writeComponent = 0;
      card.readCycle = false;
      break;
    case 0x3C9:
      card.dac[card.writeIndex * 3 + card.writeComponent] = value & 0x3F;
      ++card.dacWrites;
      if (++card.writeComponent == 3) {
        card.writeComponent = 0;
        ++card.writeIndex;
      }
      break;
    default:
      break;
  }
}

std::uint8_t PortIn(std::uint16_t port) noexcept {
  switch (port) {
    case 0x3C7:
      return card.readCycle ? 0x03 : 0x00;  // the DAC state
    case 0x3C8:
      return card.writeIndex;
    case 0x3C9: {
      const std::uint8_t value = card.dac[card.readIndex * 3 + card.readComponent];
      if (++card.readComponent == 3) {
        card.readComponent = 0;
        ++card.readIndex;
      }
      return value;
    }
    default:
      return 0xFF;
  }
}

std::uint64_t ModeSetCount() noexcept {
  return modeSets;
}

DisplayMode CurrentDisplayMode() noexcept {
  return card.mode;
}
const std::uint8_t* VideoMemory() noexcept {
  return card.memory.data();
}
const std::uint8_t* DacRegisters() noexcept {
  return card.dac;
}
const std::uint8_t* StandardDacRegisters() noexcept {
  return kDefaultDac;
}
std::uint64_t DacWriteCount() noexcept {
  return card.dacWrites;
}

void RenderGraphics(std::uint32_t* out) noexcept {
  const DisplayMode& mode = card.mode;
  if (mode.kind != DisplayKind::Graphics) return;
  const std::uint8_t* memory = card.memory.data();
  const auto bytesPerPixel = static_cast<std::size_t>(BytesPerPixel(mode.bitsPerPixel));
  std::uint32_t dacColours[256];
  for (std::size_t i = 0; i < 256; ++i) {
    dacColours[i] = 0xFF000000u | (std::uint32_t{Scale(card.dac[i * 3], 63)} << 16) |
                    (std::uint32_t{Scale(card.dac[i * 3 + 1], 63)} << 8) |
                    Scale(card.dac[i * 3 + 2], 63);
  }
  const auto width = static_cast<std::size_t>(std::max(mode.width, 0));
  const auto height = static_cast<std::size_t>(std::max(mode.height, 0));
  const auto lineBytes = static_cast<std::size_t>(std::max(mode.bytesPerLine, 0));
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* line = memory + y * lineBytes;
    std::uint32_t* row = out + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* p = line + x * bytesPerPixel;
      unsigned red = 0, green = 0, blue = 0;
      switch (mode.bitsPerPixel) {
        case 8:
          row[x] = dacColours[p[0]];
          continue;
        case 15: {
          const unsigned w = ReadLe16(p);
          red = Scale((w >> 10) & 31, 31);
          green = Scale((w >> 5) & 31, 31);
          blue = Scale(w & 31, 31);
          break;
        }
        case 16: {
          const unsigned w = ReadLe16(p);
          red = Scale(w >> 11, 31);
          green = Scale((w >> 5) & 63, 63);
          blue = Scale(w & 31, 31);
          break;
        }
        default:
          blue = p[0];
          green = p[1];
          red = p[2];
          break;
      }
      row[x] = 0xFF000000u | (red << 16) | (green << 8) | blue;
    }
  }
}

}  // namespace platform
