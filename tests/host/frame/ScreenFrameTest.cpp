#include "host/frame/ScreenFrame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "host/frame/Font8x16.h"
#include "platform/TextConsole.h"

namespace {

using Cells = std::array<std::uint8_t, platform::kTextMemoryBytes>;

Cells BlankCells(std::uint8_t attribute = 0x07) {
  Cells cells;
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = attribute;
  }
  return cells;
}

void SetCell(Cells& cells, int column, int row, std::uint8_t character, std::uint8_t attribute) {
  const std::size_t at = platform::TextCellOffset(column, row);
  cells[at] = character;
  cells[at + 1] = attribute;
}

std::uint32_t Pixel(const host::Frame& frame, int x, int y) {
  return frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
}

// Counts the pixels of the 8 x 16 cell that have the colour.
int CountInCell(const host::Frame& frame, int column, int row, std::uint32_t colour) {
  int count = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      count += Pixel(frame, (column - 1) * 8 + x, (row - 1) * 16 + y) == colour;
  return count;
}

constexpr std::uint16_t kHidden = 0x2000;

TEST(SdlFont, HoldsTheCodePage437Glyphs) {
  auto glyph = [](int code) { return &host::kFont8x16[static_cast<std::size_t>(code) * 16]; };
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(glyph(' ')[row], 0) << "blank, row " << row;
    EXPECT_EQ(glyph(0xDB)[row], 0xFF) << "full block, row " << row;
  }
  // The lower half block, the double-line corner and a letter are not blank.
  EXPECT_EQ(glyph(0xDC)[0], 0);
  EXPECT_EQ(glyph(0xDC)[15], 0xFF);
  EXPECT_EQ(glyph(0xDF)[0], 0xFF);
  EXPECT_EQ(glyph(0xDF)[15], 0);
  int cornerBits = 0, letterBits = 0;
  for (int row = 0; row < 16; ++row) {
    cornerBits += __builtin_popcount(glyph(0xC9)[row]);
    letterBits += __builtin_popcount(glyph('A')[row]);
  }
  EXPECT_GT(cornerBits, 8);
  EXPECT_GT(letterBits, 10);
}

TEST(ScreenFrame, DrawsCellsInTheirForegroundAndBackgroundColours) {
  Cells cells = BlankCells();
  SetCell(cells, 1, 1, 0xDB, 0x1E);   // full block, yellow on blue
  SetCell(cells, 80, 25, ' ', 0x40);  // blank on red, the bottom-right cell
  SetCell(cells, 2, 1, 'A', 0x1E);
  host::Frame frame;
  host::ComposeText(cells.data(), 1, 1, kHidden, true, true, frame);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 400);
  EXPECT_EQ(CountInCell(frame, 1, 1, host::kTextColours[14]), 128);
  EXPECT_EQ(CountInCell(frame, 80, 25, host::kTextColours[4]), 128);
  const int letter = CountInCell(frame, 2, 1, host::kTextColours[14]);
  EXPECT_GT(letter, 10);
  EXPECT_EQ(letter + CountInCell(frame, 2, 1, host::kTextColours[1]), 128);
  EXPECT_EQ(CountInCell(frame, 3, 1, host::kTextColours[0]), 128);
}

TEST(ScreenFrame, BlinkingCellsShowTheirForegroundInOnePhaseOnly) {
  Cells cells = BlankCells();
  SetCell(cells, 5, 3, 0xDB, 0x80 | 0x20 | 0x0F);  // blinking white block on green
  SetCell(cells, 6, 3, 0xDB, 0x2F);                // the same without blink
  host::Frame on, off;
  host::ComposeText(cells.data(), 1, 1, kHidden, true, true, on);
  host::ComposeText(cells.data(), 1, 1, kHidden, false, true, off);
  EXPECT_EQ(CountInCell(on, 5, 3, host::kTextColours[15]), 128);
  EXPECT_EQ(CountInCell(off, 5, 3, host::kTextColours[2]), 128);
  EXPECT_EQ(CountInCell(off, 6, 3, host::kTextColours[15]), 128);
}

TEST(ScreenFrame, CursorShapeSetsTheLinesDrawnAtTheCursorCell) {
  struct CursorCase {
    std::uint16_t shape;
    bool shown;
    int first, last;
  };
  const CursorCase cases[] = {
      {0x0607, true, 13, 14},                         // the BIOS underline
      {0x0007, true, 0, 14},                          // a block in 8-line terms
      {0x0D0E, true, 13, 14},                         // already in 16-line terms
      {0x2000, false, 0, 0},                          // hidden
      {0x2607, false, 0, 0},  {0x0706, false, 0, 0},  // start below end draws nothing
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.shape);
    int first = -1, last = -1;
    ASSERT_EQ(host::CursorLines(c.shape, first, last), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }

  Cells cells = BlankCells(0x1E);
  host::Frame frame;
  host::ComposeText(cells.data(), 10, 4, 0x0607, true, true, frame);
  const int left = 9 * 8, top = 3 * 16;
  for (int y = 0; y < 16; ++y) {
    const std::uint32_t expected =
        y == 13 || y == 14 ? host::kTextColours[14] : host::kTextColours[1];
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(Pixel(frame, left + x, top + y), expected) << x << "," << y;
  }
  host::Frame blinkedOff;
  host::ComposeText(cells.data(), 10, 4, 0x0607, true, false, blinkedOff);
  EXPECT_EQ(CountInCell(blinkedOff, 10, 4, host::kTextColours[1]), 128);
}

TEST(ScreenFrame, ArrowPointerIsClippedAtTheFrameEdge) {
  host::Frame frame;
  frame.width = 12;
  frame.height = 10;
  frame.pixels.assign(12 * 10, 0xFF123456);
  host::DrawArrowPointer(8, 5, frame);
  EXPECT_EQ(Pixel(frame, 8, 5), 0xFF000000u);  // the tip's outline
  EXPECT_EQ(Pixel(frame, 9, 7), 0xFFFFFFFFu);  // inside
  EXPECT_EQ(Pixel(frame, 7, 5), 0xFF123456u);  // left of the tip stays
  host::DrawArrowPointer(-3, -3, frame);       // mostly outside: no write out of bounds
  EXPECT_EQ(Pixel(frame, 11, 0), 0xFF123456u);
}

}  // namespace
