// BIOS teletype output on the graphics screen: 8 x 8 glyphs on the 40 x 25 character grid of
// mode 13h, drawn straight into video memory at the console cursor.
#include <cstring>
#include <string_view>

#include "platform/Font8x8.h"
#include "platform/FrontEnd.h"
#include "platform/MachineReset.h"
#include "platform/TextConsole.h"
#include "platform/VideoCard.h"

namespace platform::detail {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kGridColumns = kWidth / 8;
constexpr int kGridRows = kHeight / kFont8x8Height;

bool IsMode13(const DisplayMode& mode) {
  return mode.kind == DisplayKind::Graphics && mode.width == kWidth && mode.height == kHeight &&
         mode.bitsPerPixel == 8;
}

// Pre: 1 <= column <= 40, 1 <= row <= 25. Background pixels become colour 0.
void DrawGlyph(std::uint8_t* screen, int column, int row, std::uint8_t code, std::uint8_t colour) {
  const std::uint8_t* glyph = &kFont8x8[static_cast<std::size_t>(code) * kFont8x8Height];
  std::uint8_t* line =
      screen + static_cast<std::size_t>((row - 1) * kFont8x8Height * kWidth + (column - 1) * 8);
  for (int y = 0; y < kFont8x8Height; ++y, line += kWidth) {
    for (int x = 0; x < 8; ++x) line[x] = (glyph[y] & (0x80 >> x)) != 0 ? colour : 0;
  }
}

// A line feed on the bottom row moves the picture up by one character row, as the BIOS does.
void ScrollUp(std::uint8_t* screen) {
  constexpr std::size_t kScreenBytes = std::size_t{kWidth} * kHeight;
  constexpr std::size_t kRowBytes = std::size_t{kWidth} * kFont8x8Height;
  std::memmove(screen, screen + kRowBytes, kScreenBytes - kRowBytes);
  std::memset(screen + kScreenBytes - kRowBytes, 0, kRowBytes);
}

}  // namespace

void DrawGraphicsText(std::string_view text, std::uint8_t colour) noexcept {
  if (text.empty() || !IsMode13(CurrentDisplayMode())) return;
  std::uint8_t* screen = VideoWindow(0);
  NoteScreenWrite();
  // The console keeps columns up to 80; on this grid a column past 40 starts the next row.
  int column = CursorColumn();
  int row = CursorRow();
  if (column > kGridColumns) {
    column = 1;
    if (row < kGridRows) ++row;
  }
  for (const char c : text) {
    switch (c) {
      case '\r':
        column = 1;
        continue;
      case '\n':
        if (row < kGridRows)
          ++row;
        else
          ScrollUp(screen);
        continue;
      case '\b':
        if (column > 1) --column;
        continue;
      default:
        break;
    }
    DrawGlyph(screen, column, row, static_cast<std::uint8_t>(c), colour);
    if (column < kGridColumns) {
      ++column;
    } else if (row < kGridRows) {
      column = 1;
      ++row;
    }
    // As on the text screen, writing the bottom-right cell leaves the cursor there.
  }
  GotoXY(column, row);
}

}  // namespace platform::detail
