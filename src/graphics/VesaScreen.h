// The graphics screen: the twenty video modes set through the video BIOS, 64 KB banks of video
// memory mapped into the window, pixels and lines in the four pixel formats, and the DAC.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "graphics/Palette.h"
#include "graphics/XmsBlock.h"
#include "platform/ErrorCode.h"
#include "platform/FrontEnd.h"
#include "platform/LittleEndian.h"

namespace graphics {

struct DacAccess;

// The colour handed to the pixel routines: at 8 bits byte 0 is the palette index (bytes 1 and 2
// are ignored); at 15, 16 and 24 bits red, green, blue, each 0..255.
using Colour3 = std::array<std::uint8_t, 3>;

// Columns 0..1280 fit every line buffer.
constexpr int kLinePixels = 1281;

// One line in the video-memory format of a depth: byte 0 holds the bits per pixel, pixel x
// occupies bytes 1 + x * B onward (B = 1, 2, 2, 3 bytes for 8, 15, 16, 24 bits).
using LineBuffer = std::array<std::uint8_t, 1 + 3 * kLinePixels>;

// One line for PutRgbLine: pixel x at bytes 3x, 3x + 1, 3x + 2 holding blue, green, red; at 8
// bits the palette index is byte 3x.
using RgbLine = std::array<std::uint8_t, std::size_t{3} * kLinePixels>;

// True when the video BIOS answers 4F00h with the "VESA" signature.
bool VesaPresent() noexcept;
// True when a VBE BIOS reports the mode as supported (4F01h, attribute bit 0).
bool ModeAvailable(std::uint16_t mode) noexcept;
// The largest videoMemoryKB among the rows whose mode is available; 0 if none.
std::uint16_t VideoMemoryKB() noexcept;
// BIOS function 00h: 13h or text mode 3.
void SetBiosMode(std::uint16_t mode) noexcept;

// The pixel word of red, green and blue (0..255 each) at 15 bits (5-5-5) or 16 bits (5-6-5):
// each channel keeps its high bits.
constexpr std::uint16_t HighColourWord(std::uint8_t depth, unsigned red, unsigned green,
                                       unsigned blue) noexcept {
  return static_cast<std::uint16_t>(depth == 15
                                        ? ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3)
                                        : ((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// Bytes per pixel of a depth: 1, 2, 2, 3 for 8, 15, 16, 24 bits.
constexpr std::uint32_t BytesPerPixel(std::uint8_t depth) noexcept {
  return (depth + 1u) / 8u;
}

class VesaScreen {
 public:
  ErrorCode status = 0;            // code of the last SetMode: kNone, kNoVesa or kVesaMode
  std::uint16_t currentBank = 0;   // the 64 KB bank now mapped into the window
  std::uint16_t bankPosition = 0;  // the same in granularity units, as last given to the BIOS
  std::uint8_t window = 0;         // 0 = window A, 1 = window B
  std::uint16_t bytesPerLine = 0;
  std::uint8_t depth = 8;  // bits per pixel: 8, 15, 16 or 24
  std::uint16_t granularityKB = 64;
  std::uint16_t windowSegment = 0xA000;
  std::int32_t windowSize = 65536;  // window size in bytes
  std::uint16_t maxX = 0;           // largest x of the drawing area
  std::uint16_t maxY = 0;
  std::uint16_t modeIndex = 0;       // row of kVideoModeTable in use; 0 = text mode
  ErrorCode saveResult = 0;          // result of the last screen save
  std::int32_t xmsBytes = 0;         // XMS reserved for screen saves; 0 = none
  XmsBlock screenStore;              // holds the saved screen
  std::uint16_t savedModeIndex = 0;  // the mode of the saved screen; 0 = none
  Palette savedDac;                  // the DAC the saved screen was shown in
  bool showingNoPicture = false;     // see ShowingNoPicture
  Palette palette;                   // the current colour map, 6-bit levels

  // Also reserves the XMS for screen saves.
  void Init() noexcept;
  void Done() noexcept;

  // Sets the mode whose resolution class holds width x height (either the size or the largest
  // coordinates) at that depth. Gives error::kNone, kNoVesa (no VBE) or
  // kVesaMode (no such mode, or it cannot be set).
  ErrorCode SetMode(std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel) noexcept;
  ErrorCode SetModeByIndex(std::uint16_t row) noexcept;
  ErrorCode SetVesaMode(std::uint16_t mode) noexcept;

  // Maps the 64 KB bank into the window; a request for the mapped bank costs nothing.
  void SetBank(std::uint16_t bank) noexcept {
    if (bank != currentBank) SwitchBank(bank);
  }

  // Pre: 0 <= x <= maxX, 0 <= y <= maxY (no clipping is done). Outside the screen the write
  // still lands inside the card's memory.
  void PutPixel(std::int32_t x, std::int32_t y, const Colour3& colour) noexcept;
  Colour3 GetPixel(std::int32_t x, std::int32_t y) noexcept;

  // Line transfers of pixels x1..x2 of line y. Pre: 0 <= x1 <= x2 <= the mode's last column.
  void PutRgbLine(std::int32_t y, std::int32_t x1, std::int32_t x2, const RgbLine& line) noexcept;
  void GetLine(std::int32_t y, std::int32_t x1, std::int32_t x2, LineBuffer& line) noexcept;
  void PutLine(std::int32_t y, std::int32_t x1, std::int32_t x2, const LineBuffer& line) noexcept;

  std::uint16_t MaxX() const noexcept { return maxX; }
  std::uint16_t MaxY() const noexcept { return maxY; }
  std::uint32_t ColourCount() const noexcept;

  void ReadDacBlock(Palette& table) noexcept;
  void WriteDacBlock(const Palette& table) noexcept;
  // 6-bit levels through the DAC ports.
  void SetDacColour(std::uint8_t index, std::uint8_t red, std::uint8_t green,
                    std::uint8_t blue) noexcept;
  void GetDacColour(std::uint8_t index, std::uint8_t& red, std::uint8_t& green,
                    std::uint8_t& blue) noexcept;
  void GreySum(std::uint16_t first, std::uint16_t count) noexcept;

  // Colour maps (ColourMapScreen.cpp). Loading fills `palette` from the file and, on success,
  // the whole DAC (error::kDiskRead otherwise, DAC untouched); saving fills `palette` from the
  // DAC and writes it (kDiskWrite on failure). So `palette` always holds the map last loaded or
  // saved.
  ErrorCode LoadColourMap(std::string_view fileName) noexcept;
  ErrorCode SaveColourMap(std::string_view fileName) noexcept;

  // The picture while the text menu is shown (ScreenSave.cpp), with the DAC it was shown in.
  ErrorCode SaveScreen() noexcept;
  ErrorCode RestoreScreen() noexcept;
  void CloseGraphics() noexcept;
  // The saved picture again, in its own mode and colours.
  ErrorCode ReopenGraphics() noexcept;
  // The graphics screen now shows no fractal picture (the colour map editor, a movie played
  // from a file): the next CloseGraphics keeps the picture saved before instead.
  void ShowingNoPicture() noexcept { showingNoPicture = true; }

 private:
  // Invariant: windowBase_ is the window's memory for currentBank after every bank switch and
  // mode set.
  std::uint8_t* windowBase_ = nullptr;

  void SwitchBank(std::uint16_t bank) noexcept;
  void ReserveScreenStore() noexcept;
  // Byte-wise copy between video memory at a byte address and a buffer, switching banks as the
  // bytes cross them.
  void CopyToScreen(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count) noexcept;
  void CopyFromScreen(std::uint32_t address, std::uint8_t* bytes, std::uint32_t count) noexcept;
  // The split point of a line crossing a bank, as a byte offset within the line, or 0 when the
  // line cannot be moved in two pieces.
  std::uint32_t SplitOffset(std::int32_t y, std::uint32_t firstByte,
                            std::uint32_t lastByte) const noexcept;
};

extern VesaScreen vesaScreen;

// The colour maps' DAC operations bound to vesaScreen's DAC functions.
const DacAccess& ScreenDac() noexcept;

inline void VesaScreen::PutPixel(std::int32_t x, std::int32_t y, const Colour3& colour) noexcept {
  // Unsigned arithmetic: a coordinate outside the screen gives some address, never overflow.
  const std::uint32_t address = static_cast<std::uint32_t>(y) * bytesPerLine +
                                static_cast<std::uint32_t>(x) * BytesPerPixel(depth);
  SetBank(static_cast<std::uint16_t>(address >> 16));
  const std::uint32_t offset = address & 0xFFFF;
  std::uint8_t* p = windowBase_ + offset;
  platform::NoteScreenWrite();
  switch (depth) {
    case 8:
      *p = colour[0];
      return;
    case 15:
      platform::WriteLe16(p, HighColourWord(15, colour[0], colour[1], colour[2]));
      return;
    case 16:
      platform::WriteLe16(p, HighColourWord(16, colour[0], colour[1], colour[2]));
      return;
    default:
      break;
  }
  // 24 bits: blue, green, red; a pixel at offset FFFEh or FFFFh continues in the next bank.
  if (offset < 0xFFFE) {
    p[0] = colour[2];
    p[1] = colour[1];
    p[2] = colour[0];
    return;
  }
  const std::uint16_t next = static_cast<std::uint16_t>(currentBank + 1);
  if (offset == 0xFFFE) {
    p[0] = colour[2];
    p[1] = colour[1];
    SetBank(next);
    windowBase_[0] = colour[0];
  } else {
    p[0] = colour[2];
    SetBank(next);
    windowBase_[0] = colour[1];
    windowBase_[1] = colour[0];
  }
}

}  // namespace graphics
