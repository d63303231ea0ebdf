#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Font8x8.h"
#include "platform/Machine.h"
#include "platform/MachineReset.h"
#include "platform/TextConsole.h"
#include "platform/VideoCard.h"

namespace {

class GraphicsText : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResetMachine();
    platform::BiosSetVideoMode(0x13);
    screen = platform::VideoWindow(0);
    std::memset(screen, 7, 320 * 200);  // a background the text must overwrite with 0
  }
  void TearDown() override {
    platform::SetConsoleGraphicsOutput(false);
    platform::ResetMachine();
  }

  // Whether the 8 x 8 cell at the 1-based grid position shows the glyph in the colour on 0.
  bool CellShows(int column, int row, std::uint8_t code, std::uint8_t colour) const {
    for (int y = 0; y < 8; ++y) {
      const std::uint8_t bits = platform::kFont8x8[static_cast<std::size_t>(code * 8 + y)];
      for (int x = 0; x < 8; ++x) {
        const std::uint8_t expected = (bits & (0x80 >> x)) != 0 ? colour : 0;
        if (screen[((row - 1) * 8 + y) * 320 + (column - 1) * 8 + x] != expected) return false;
      }
    }
    return true;
  }

  std::uint8_t* screen = nullptr;
};

TEST(Font8x8, HoldsTheCodePage437Glyphs) {
  int letterBits = 0;
  for (std::size_t row = 0; row < 8; ++row) {
    EXPECT_EQ(platform::kFont8x8[' ' * 8 + row], 0);
    EXPECT_EQ(platform::kFont8x8[0xDB * 8 + row], 0xFF);
    letterBits += __builtin_popcount(platform::kFont8x8['A' * 8 + row]);
  }
  EXPECT_GT(letterBits, 8);
}

TEST_F(GraphicsText, ConsoleTextGoesOntoTheGraphicsScreenAtTheCursor) {
  platform::SetConsoleGraphicsOutput(true);
  platform::SetTextColour(14);
  platform::GotoXY(3, 2);
  platform::ConsoleWrite("AB");
  EXPECT_TRUE(CellShows(3, 2, 'A', 14));
  EXPECT_TRUE(CellShows(4, 2, 'B', 14));
  EXPECT_EQ(screen[0], 7);  // other cells are left alone
  EXPECT_EQ(platform::CursorColumn(), 5);
  EXPECT_EQ(platform::CursorRow(), 2);
}

TEST_F(GraphicsText, CursorMovesAsTheTeletypeDoes) {
  struct Case {
    const char* name;
    int column, row;
    std::string text;
    int endColumn, endRow;
    int lastColumn, lastRow;  // where the last printable character is drawn
  };
  const Case cases[] = {
      {"wraps after column 40", 39, 5, "xyz", 2, 6, 1, 6},
      {"stays in the bottom-right cell", 39, 25, "xyz", 40, 25, 40, 25},
      {"carriage return and line feed", 10, 3, "a\r\nz", 2, 4, 1, 4},
      {"backspace steps back", 10, 3, "ab\bz", 12, 3, 11, 3},
      {"a column past 40 starts the next row", 60, 7, "z", 2, 8, 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(screen, 7, 320 * 200);
    platform::GotoXY(c.column, c.row);
    platform::detail::DrawGraphicsText(c.text, 9);
    EXPECT_EQ(platform::CursorColumn(), c.endColumn);
    EXPECT_EQ(platform::CursorRow(), c.endRow);
    EXPECT_TRUE(CellShows(c.lastColumn, c.lastRow, 'z', 9));
  }
}

TEST_F(GraphicsText, LineFeedOnTheBottomRowScrollsThePictureUp) {
  screen[8 * 320] = 42;        // first pixel of text row 2
  screen[199 * 320 + 5] = 43;  // bottom line
  platform::GotoXY(1, 25);
  platform::detail::DrawGraphicsText("\n", 3);
  EXPECT_EQ(screen[0], 42);
  EXPECT_EQ(screen[191 * 320 + 5], 43);
  EXPECT_EQ(screen[199 * 320 + 5], 0);
  EXPECT_EQ(platform::CursorRow(), 25);
}

TEST_F(GraphicsText, OtherModesDrawNothing) {
  ASSERT_EQ(platform::VbeSetMode(0x101), 0x004F);  // 640 x 480 x 8
  std::uint8_t* window = platform::VideoWindow(0);
  std::memset(window, 7, 65536);
  platform::GotoXY(1, 1);
  platform::detail::DrawGraphicsText("A", 14);
  for (int i = 0; i < 8 * 640; ++i) ASSERT_EQ(window[i], 7) << i;
  EXPECT_EQ(platform::CursorColumn(), 1);
}

}  // namespace
