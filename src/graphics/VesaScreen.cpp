#include "graphics/VesaScreen.h"

#include <cstring>

#include "graphics/VideoModeTable.h"
#include "platform/LittleEndian.h"
#include "platform/VideoCard.h"

namespace graphics {

VesaScreen vesaScreen;

namespace {

constexpr std::uint16_t kVbeOk = 0x004F;
constexpr std::uint32_t kBankBytes = 65536;

// The resolution class (1..5) of a width or height and the class's largest coordinate; 0 when
// the value is beyond the largest class.
int SizeClass(std::uint16_t value, const std::uint16_t (&limits)[5], std::uint16_t& largest) {
  for (int i = 0; i < 5; ++i) {
    if (value <= limits[i]) {
      largest = static_cast<std::uint16_t>(limits[i] - 1);
      return i + 1;
    }
  }
  return 0;
}

}  // namespace

bool VesaPresent() noexcept {
  platform::VbeBlock block{};
  return platform::VbeControllerInfo(block) == kVbeOk && std::memcmp(block.data(), "VESA", 4) == 0;
}

bool ModeAvailable(std::uint16_t mode) noexcept {
  if (!VesaPresent()) return false;
  platform::VbeBlock block{};
  return platform::VbeModeInfo(mode, block) == kVbeOk && (block[0] & 0x01) != 0;
}

std::uint16_t VideoMemoryKB() noexcept {
  std::uint16_t largest = 0;
  for (const VideoMode& mode : kVideoModeTable) {
    if (mode.videoMemoryKB > largest && ModeAvailable(mode.modeNumber))
      largest = mode.videoMemoryKB;
  }
  return largest;
}

void SetBiosMode(std::uint16_t mode) noexcept {
  platform::BiosSetVideoMode(static_cast<std::uint8_t>(mode));
}

void VesaScreen::Init() noexcept {
  status = 0;
  modeIndex = 0;
  saveResult = 0;
  savedModeIndex = 0;
  showingNoPicture = false;
  windowSegment = 0xA000;
  currentBank = 0;
  windowBase_ = platform::VideoWindow(window);
  xmsBytes = 0;
  ReserveScreenStore();
}

void VesaScreen::Done() noexcept {
  screenStore.Done();
  xmsBytes = 0;
}

ErrorCode VesaScreen::SetMode(std::uint16_t width, std::uint16_t height,
                              std::uint8_t bitsPerPixel) noexcept {
  static constexpr std::uint16_t kWidths[5] = {320, 640, 800, 1024, 1280};
  static constexpr std::uint16_t kHeights[5] = {200, 480, 600, 768, 1024};
  status = 0;
  const int widthClass = SizeClass(width, kWidths, maxX);
  const int heightClass = SizeClass(height, kHeights, maxY);
  int depthCode = -1;
  switch (bitsPerPixel) {
    case 8:
      depthCode = 0;
      break;
    case 15:
      depthCode = 1;
      break;
    case 16:
      depthCode = 2;
      break;
    case 24:
      depthCode = 3;
      break;
    default:
      break;
  }
  if (widthClass == 0 || heightClass == 0 || depthCode < 0) {
    status = error::kVesaMode;
    return status;
  }
  const int row = depthCode * 5 + (widthClass > heightClass ? widthClass : heightClass);
  const std::uint16_t mode = VideoModeRow(row).modeNumber;
  if (mode < 0x100) {
    SetBiosMode(mode);
    bytesPerLine = 320;
    currentBank = 0;
    windowSegment = 0xA000;
    windowBase_ = platform::VideoWindow(window);
  } else {
    status = SetVesaMode(mode);
  }
  depth = bitsPerPixel;
  modeIndex = status == 0 ? static_cast<std::uint16_t>(row) : 0;
  return status;
}

ErrorCode VesaScreen::SetModeByIndex(std::uint16_t row) noexcept {
  if (!IsVideoModeRow(row)) return error::kVesaMode;
  const VideoMode& mode = VideoModeRow(row);
  return SetMode(mode.width, mode.height, mode.bitsPerPixel);
}

ErrorCode VesaScreen::SetVesaMode(std::uint16_t mode) noexcept {
  if (!VesaPresent()) return error::kNoVesa;
  platform::VbeBlock info{};
  const std::uint16_t result = platform::VbeModeInfo(mode, info);
  bytesPerLine = platform::ReadLe16(info.data() + 16);
  granularityKB = platform::ReadLe16(info.data() + 4);
  if ((info[2] & 0x04) != 0) {
    window = 0;
    windowSegment = platform::ReadLe16(info.data() + 8);
  } else {
    window = 1;
    windowSegment = platform::ReadLe16(info.data() + 10);
  }
  if (result != kVbeOk || (info[0] & 0x01) == 0) return error::kVesaMode;
  if (platform::VbeSetMode(mode) != kVbeOk) return error::kVesaMode;
  windowSize = static_cast<std::int32_t>(platform::ReadLe16(info.data() + 6)) * 1024;
  // Force the first switch through the BIOS whatever the cache says.
  currentBank = 1;
  SetBank(0);
  return 0;
}

void VesaScreen::SwitchBank(std::uint16_t bank) noexcept {
  currentBank = bank;
  // A card reporting no granularity is taken to have 64 KB steps.
  const std::uint32_t granularity = granularityKB == 0 ? 64u : granularityKB;
  bankPosition = static_cast<std::uint16_t>(std::uint32_t{bank} * 64u / granularity);
  platform::VbeSetWindowPosition(window, bankPosition);
  windowBase_ = platform::VideoWindow(window);
}

Colour3 VesaScreen::GetPixel(std::int32_t x, std::int32_t y) noexcept {
  const std::uint32_t address = static_cast<std::uint32_t>(y) * bytesPerLine +
                                static_cast<std::uint32_t>(x) * BytesPerPixel(depth);
  SetBank(static_cast<std::uint16_t>(address >> 16));
  const std::uint32_t offset = address & 0xFFFF;
  const std::uint8_t* p = windowBase_ + offset;
  switch (depth) {
    case 8:
      return {p[0], 0, 0};
    case 15: {
      const unsigned w = platform::ReadLe16(p);
      return {static_cast<std::uint8_t>(((w >> 10) & 31) << 3),
              static_cast<std::uint8_t>(((w >> 5) & 31) << 3),
              static_cast<std::uint8_t>((w & 31) << 3)};
    }
    case 16: {
      const unsigned w = platform::ReadLe16(p);
      return {static_cast<std::uint8_t>((w >> 11) << 3),
              static_cast<std::uint8_t>(((w >> 5) & 63) << 2),
              static_cast<std::uint8_t>((w & 31) << 3)};
    }
    default:
      break;
  }
  std::uint8_t bgr[3];
  if (offset < 0xFFFE) {
    std::memcpy(bgr, p, 3);
  } else {
    const std::uint32_t before = kBankBytes - offset;  // 2 at FFFEh, 1 at FFFFh
    std::memcpy(bgr, p, before);
    SetBank(static_cast<std::uint16_t>(currentBank + 1));
    std::memcpy(bgr + before, windowBase_, 3 - before);
  }
  return {bgr[2], bgr[1], bgr[0]};
}

void VesaScreen::CopyToScreen(std::uint32_t address, const std::uint8_t* bytes,
                              std::uint32_t count) noexcept {
  platform::NoteScreenWrite();
  for (std::uint32_t i = 0; i < count; ++i, ++address) {
    SetBank(static_cast<std::uint16_t>(address >> 16));
    windowBase_[address & 0xFFFF] = bytes[i];
  }
}

void VesaScreen::CopyFromScreen(std::uint32_t address, std::uint8_t* bytes,
                                std::uint32_t count) noexcept {
  for (std::uint32_t i = 0; i < count; ++i, ++address) {
    SetBank(static_cast<std::uint16_t>(address >> 16));
    bytes[i] = windowBase_[address & 0xFFFF];
  }
}

std::uint32_t VesaScreen::SplitOffset(std::int32_t y, std::uint32_t firstByte,
                                      std::uint32_t lastByte) const noexcept {
  // The bank boundary inside the line, from the window size that serves as the bank size.
  if (windowSize <= 0 || windowSize > static_cast<std::int32_t>(kBankBytes)) return 0;
  const std::uint32_t size = static_cast<std::uint32_t>(windowSize);
  const std::uint32_t line = bytesPerLine;
  const std::uint32_t tail = (static_cast<std::uint32_t>(y) + 1u) * line % size;
  if (tail > line) return 0;
  const std::uint32_t split = line - tail;
  // Both pieces must be whole pixels within the transfer and the first must end in its bank.
  if (split <= firstByte || split > lastByte) return 0;
  const std::uint32_t start = static_cast<std::uint32_t>(y) * line + firstByte;
  if ((start & 0xFFFF) + (split - firstByte) > kBankBytes) return 0;
  return split;
}

void VesaScreen::GetLine(std::int32_t y, std::int32_t x1, std::int32_t x2,
                         LineBuffer& line) noexcept {
  line[0] = depth;
  if (x1 < 0 || x2 < x1 || x2 >= kLinePixels) return;  // the buffers hold columns 0..1280
  const std::uint32_t bytesPerPixel = BytesPerPixel(depth);
  const std::uint32_t first = static_cast<std::uint32_t>(x1) * bytesPerPixel;
  const std::uint32_t count = static_cast<std::uint32_t>(x2 - x1 + 1) * bytesPerPixel;
  std::uint8_t* data = line.data() + 1 + first;
  const std::uint32_t start = static_cast<std::uint32_t>(y) * bytesPerLine + first;
  const std::uint32_t end = start + count - 1;
  if ((start >> 16) == (end >> 16)) {
    SetBank(static_cast<std::uint16_t>(start >> 16));
    std::memcpy(data, windowBase_ + (start & 0xFFFF), count);
    return;
  }
  const std::uint32_t split = bytesPerPixel == 3 ? 0 : SplitOffset(y, first, first + count - 1);
  if (split == 0) {
    CopyFromScreen(start, data, count);
    return;
  }
  const std::uint32_t firstPiece = split - first;
  SetBank(static_cast<std::uint16_t>(start >> 16));
  std::memcpy(data, windowBase_ + (start & 0xFFFF), firstPiece);
  SetBank(static_cast<std::uint16_t>(end >> 16));
  std::memcpy(data + firstPiece, windowBase_, count - firstPiece);
}

void VesaScreen::PutLine(std::int32_t y, std::int32_t x1, std::int32_t x2,
                         const LineBuffer& line) noexcept {
  if (x1 < 0 || x2 < x1 || x2 >= kLinePixels) return;  // the buffers hold columns 0..1280
  // The format comes from the buffer, so a line goes back as it was read.
  const std::uint8_t lineDepth = line[0];
  const std::uint32_t bytesPerPixel = BytesPerPixel(lineDepth);
  if (bytesPerPixel < 1 || bytesPerPixel > 3) return;
  const std::uint32_t first = static_cast<std::uint32_t>(x1) * bytesPerPixel;
  const std::uint32_t count = static_cast<std::uint32_t>(x2 - x1 + 1) * bytesPerPixel;
  const std::uint8_t* data = line.data() + 1 + first;
  const std::uint32_t start = static_cast<std::uint32_t>(y) * bytesPerLine + first;
  const std::uint32_t end = start + count - 1;
  platform::NoteScreenWrite();
  if ((start >> 16) == (end >> 16)) {
    SetBank(static_cast<std::uint16_t>(start >> 16));
    std::memcpy(windowBase_ + (start & 0xFFFF), data, count);
    return;
  }
  const std::uint32_t split = bytesPerPixel == 3 ? 0 : SplitOffset(y, first, first + count - 1);
  if (split == 0) {
    CopyToScreen(start, data, count);
    return;
  }
  const std::uint32_t firstPiece = split - first;
  SetBank(static_cast<std::uint16_t>(start >> 16));
  std::memcpy(windowBase_ + (start & 0xFFFF), data, firstPiece);
  SetBank(static_cast<std::uint16_t>(end >> 16));
  std::memcpy(windowBase_, data + firstPiece, count - firstPiece);
}

void VesaScreen::PutRgbLine(std::int32_t y, std::int32_t x1, std::int32_t x2,
                            const RgbLine& line) noexcept {
  if (x1 < 0 || x2 < x1 || x2 >= kLinePixels) return;  // the buffers hold columns 0..1280
  if (depth == 24) {
    const std::uint32_t first = static_cast<std::uint32_t>(x1) * 3u;
    const std::uint32_t count = static_cast<std::uint32_t>(x2 - x1 + 1) * 3u;
    const std::uint32_t start = static_cast<std::uint32_t>(y) * bytesPerLine + first;
    if ((start >> 16) == ((start + count - 1) >> 16)) {
      platform::NoteScreenWrite();
      SetBank(static_cast<std::uint16_t>(start >> 16));
      std::memcpy(windowBase_ + (start & 0xFFFF), line.data() + first, count);
      return;
    }
    for (std::int32_t x = x1; x <= x2; ++x) {
      const std::size_t i = static_cast<std::size_t>(x) * 3u;
      PutPixel(x, y, {line[i + 2], line[i + 1], line[i]});
    }
    return;
  }
  // Convert into the memory format, then move the line as PutLine does.
  LineBuffer converted;
  converted[0] = depth;
  for (std::int32_t x = x1; x <= x2; ++x) {
    const std::size_t i = static_cast<std::size_t>(x) * 3u;
    if (depth == 8) {
      converted[1 + static_cast<std::size_t>(x)] = line[i];
      continue;
    }
    platform::WriteLe16(&converted[1 + 2 * static_cast<std::size_t>(x)],
                        HighColourWord(depth, line[i + 2], line[i + 1], line[i]));
  }
  PutLine(y, x1, x2, converted);
}

std::uint32_t VesaScreen::ColourCount() const noexcept {
  switch (depth) {
    case 15:
      return 32768;
    case 16:
      return 65536;
    case 24:
      return 16777216;
    default:
      return 256;
  }
}

void VesaScreen::ReadDacBlock(Palette& table) noexcept {
  platform::DacGetBlock(0, 256, table.bytes());
}

void VesaScreen::WriteDacBlock(const Palette& table) noexcept {
  platform::DacSetBlock(0, 256, table.bytes());
}

void VesaScreen::SetDacColour(std::uint8_t index, std::uint8_t red, std::uint8_t green,
                              std::uint8_t blue) noexcept {
  platform::PortOut(0x3C8, index);
  platform::PortOut(0x3C9, red);
  platform::PortOut(0x3C9, green);
  platform::PortOut(0x3C9, blue);
}

void VesaScreen::GetDacColour(std::uint8_t index, std::uint8_t& red, std::uint8_t& green,
                              std::uint8_t& blue) noexcept {
  platform::PortOut(0x3C7, index);
  red = platform::PortIn(0x3C9);
  green = platform::PortIn(0x3C9);
  blue = platform::PortIn(0x3C9);
}

void VesaScreen::GreySum(std::uint16_t first, std::uint16_t count) noexcept {
  platform::DacSumToGrey(first, count);
}

}  // namespace graphics
