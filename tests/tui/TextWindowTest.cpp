#include "tui/TextWindow.h"

#include <cstring>
#include "TuiFixture.h"
#include "platform/Mouse.h"
#include "platform/TextConsole.h"

namespace tuitest {
namespace {

using tui::TextWindow;

class TextWindowTest : public TuiTest {};

TEST_F(TextWindowTest, InitOrdersCornersAndLimitsThemToTheScreen) {
  struct Case {
    int x1, y1, x2, y2;
    int wantX1, wantY1, wantX2, wantY2;
  };
  const Case cases[] = {
      {65, 15, 15, 5, 15, 5, 65, 15},
      {15, 5, 65, 15, 15, 5, 65, 15},
      {10, 5, 90, 30, 10, 5, 80, 25},
      {95, 5, 90, 8, 79, 5, 80, 8},  // both beyond the edge: a frame needs two columns
      {7, 7, 7, 7, 6, 6, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    TextWindow window;
    window.Init(c.x1, c.y1, c.x2, c.y2, 14, 1, "Title", false, 0);
    EXPECT_EQ(window.x1, c.wantX1);
    EXPECT_EQ(window.y1, c.wantY1);
    EXPECT_EQ(window.x2, c.wantX2);
    EXPECT_EQ(window.y2, c.wantY2);
    EXPECT_EQ(window.innerWidth, c.wantX2 - c.wantX1 - 1);
    EXPECT_EQ(window.innerHeight, c.wantY2 - c.wantY1 - 1);
    EXPECT_EQ(window.textColour, 15);
    EXPECT_FALSE(window.isOpen);
  }
}

TEST_F(TextWindowTest, InitCutsTheTitleAndDrawsNothing) {
  FillPattern();
  const auto before = ScreenCopy();
  TextWindow window;
  window.Init(1, 1, 40, 10, 15, 1, std::string(90, 'T'), true, 0);
  EXPECT_EQ(window.title.size(), 80u);
  EXPECT_EQ(ScreenCopy(), before);
}

TEST_F(TextWindowTest, OpenDrawsFrameTitleAndShadowAndCloseRestoresEveryCell) {
  FillPattern();
  const auto before = ScreenCopy();
  const std::uint8_t underShadowBottom = CharAt(12, 9);
  const std::uint8_t underShadowRight = CharAt(31, 4);
  TextWindow window;
  window.Init(10, 3, 30, 8, 14, 1, "Hi", true, 0);
  window.Open();
  ASSERT_TRUE(window.isOpen);
  ASSERT_NE(window.saveBuffer, nullptr);

  const std::uint8_t frameAttr = 0x1E;  // yellow on blue
  EXPECT_EQ(CharAt(10, 3), 0xC9);
  EXPECT_EQ(CharAt(30, 3), 0xBB);
  EXPECT_EQ(CharAt(10, 8), 0xC8);
  EXPECT_EQ(CharAt(30, 8), 0xBC);
  EXPECT_EQ(CharAt(11, 8), 0xCD);
  EXPECT_EQ(CharAt(10, 5), 0xBA);
  EXPECT_EQ(CharAt(30, 5), 0xBA);
  EXPECT_EQ(AttrAt(10, 3), frameAttr);
  EXPECT_EQ(RowText(4, 11, 29), std::string(19, ' '));
  EXPECT_EQ(AttrAt(20, 5), frameAttr);
  // Title centred in the top line: x = 20 / 2 - 6 / 2 = 7.
  EXPECT_EQ(RowText(3, 17, 22), "[ Hi ]");
  EXPECT_EQ(CharAt(16, 3), 0xCD);
  // Shadow: the row below from one column right of the left edge, the column to the right
  // from one row down; characters kept, dark grey on black.
  EXPECT_EQ(CharAt(12, 9), underShadowBottom);
  EXPECT_EQ(AttrAt(12, 9), 0x08);
  EXPECT_EQ(AttrAt(11, 9), 0x08);
  EXPECT_NE(AttrAt(10, 9), 0x08);
  EXPECT_EQ(CharAt(31, 4), underShadowRight);
  EXPECT_EQ(AttrAt(31, 4), 0x08);
  EXPECT_EQ(AttrAt(31, 9), 0x08);
  EXPECT_NE(AttrAt(31, 3), 0x08);
  EXPECT_EQ(platform::BiosCursorShape(), tui::kCursorHidden);

  window.Close();
  EXPECT_FALSE(window.isOpen);
  EXPECT_EQ(window.saveBuffer, nullptr);
  EXPECT_EQ(ScreenCopy(), before);
}

TEST_F(TextWindowTest, FrameStylesUseTheirOwnCharacters) {
  const std::uint8_t expected[4][6] = {{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
                                       {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
                                       {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},
                                       {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3}};
  for (std::uint8_t style = 0; style < 4; ++style) {
    SCOPED_TRACE(static_cast<int>(style));
    TextWindow window;
    window.Init(5, 5, 9, 8, 15, 0, "", false, style);
    window.Open();
    const std::uint8_t got[6] = {CharAt(5, 5), CharAt(9, 5), CharAt(5, 8),
                                 CharAt(9, 8), CharAt(6, 5), CharAt(5, 6)};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], expected[style][i]) << "character " << i;
    window.Close();
  }
}

TEST_F(TextWindowTest, ShadowAtTheScreenEdgesStaysOnTheScreen) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    int coveredRight, coveredBottom;
  };
  const Case cases[] = {
      {"right edge", 60, 5, 80, 10, 80, 11},
      {"bottom edge", 10, 20, 30, 25, 31, 25},
      {"whole screen", 1, 1, 80, 25, 80, 25},
      {"frame off the top left", 0, 0, 20, 5, 21, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillPattern();
    const auto before = ScreenCopy();
    TextWindow window;
    window.Init(c.x1, c.y1, c.x2, c.y2, 15, 2, "Edge", true, 1);
    EXPECT_EQ(window.CoveredRight(), c.coveredRight);
    EXPECT_EQ(window.CoveredBottom(), c.coveredBottom);
    window.Open();
    // Nothing outside the covered rectangle changed.
    for (int y = 1; y <= 25; ++y) {
      for (int x = 1; x <= 80; ++x) {
        if (x >= std::max(c.x1, 1) && x <= c.coveredRight && y >= std::max(c.y1, 1) &&
            y <= c.coveredBottom) {
          continue;
        }
        const std::size_t offset = platform::TextCellOffset(x, y);
        ASSERT_EQ(platform::TextMemory()[offset + 1], before[offset + 1]) << x << "," << y;
      }
    }
    window.Close();
    EXPECT_EQ(ScreenCopy(), before);
  }
}

TEST_F(TextWindowTest, RightEdgeWindowHasOnlyTheBottomShadow) {
  FillPattern();
  TextWindow window;
  window.Init(60, 5, 80, 10, 15, 2, "", true, 1);
  window.Open();
  for (int x = 61; x <= 80; ++x) EXPECT_EQ(AttrAt(x, 11), 0x08) << x;
  EXPECT_NE(AttrAt(60, 11), 0x08);
  EXPECT_NE(AttrAt(1, 6), 0x08);  // no shadow wrapped onto the next row's start
}

TEST_F(TextWindowTest, OpeningAnOpenWindowAndClosingAClosedOneChangeNothing) {
  FillPattern();
  const auto before = ScreenCopy();
  TextWindow window;
  window.Init(20, 5, 40, 12, 15, 1, "Twice", true, 0);
  window.Close();
  EXPECT_EQ(window.saveBuffer, nullptr);
  EXPECT_EQ(ScreenCopy(), before);

  window.Open();
  const std::uint8_t* buffer = window.saveBuffer.get();
  window.WriteText(2, 2, "inside", 14);
  const auto opened = ScreenCopy();
  window.Open();
  EXPECT_EQ(window.saveBuffer.get(), buffer);
  EXPECT_EQ(ScreenCopy(), opened);

  window.Close();
  EXPECT_EQ(ScreenCopy(), before);
  tui::WriteAt(25, 7, "later");
  const auto later = ScreenCopy();
  window.Close();
  EXPECT_EQ(ScreenCopy(), later);
}

TEST_F(TextWindowTest, NestedWindowsRestoreInReverseOrder) {
  FillPattern();
  const auto before = ScreenCopy();
  TextWindow outer, inner;
  outer.Init(5, 3, 50, 20, 15, 1, "Outer", true, 0);
  inner.Init(20, 8, 70, 15, 14, 4, "Inner", true, 1);
  outer.Open();
  const auto withOuter = ScreenCopy();
  inner.Open();
  inner.Close();
  EXPECT_EQ(ScreenCopy(), withOuter);
  outer.Close();
  EXPECT_EQ(ScreenCopy(), before);
}

TEST_F(TextWindowTest, WriteTextReachesOneCellBeyondTheFrameAndNoFurther) {
  struct Case {
    int x, y;
    bool written;
  };
  TextWindow window;
  window.Init(10, 5, 20, 9, 15, 1, "", false, 0);  // innerWidth 9, innerHeight 3
  const Case cases[] = {
      {11, 1, true},   // innerWidth + 2
      {12, 1, false},  // innerWidth + 3
      {1, 5, true},    // innerHeight + 2
      {1, 6, false},   // innerHeight + 3
      {0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    platform::ConsoleClear();
    window.WriteText(c.x, c.y, "W", 12);
    const bool found = CharAt(10 + c.x, 5 + c.y) == 'W';
    EXPECT_EQ(found, c.written);
    if (found) {
      EXPECT_EQ(AttrAt(10 + c.x, 5 + c.y) & 0x0F, 12);
    }
    if (!c.written) {
      EXPECT_EQ(RowText(5 + c.y).find('W'), std::string::npos);
    }
  }
}

TEST_F(TextWindowTest, WriteTextKeepsTheBackgroundAndWorksOnAClosedWindow) {
  TextWindow window;
  window.Init(1, 1, 30, 5, 15, 3, "", false, 0);
  platform::SetTextBackground(5);
  window.WriteText(1, 1, "abc", 10);
  EXPECT_EQ(RowText(2, 2, 4), "abc");
  EXPECT_EQ(AttrAt(2, 2), 0x5A);
}

TEST_F(TextWindowTest, WritesStartingOffTheScreenAreDropped) {
  FillPattern();
  const auto before = ScreenCopy();
  TextWindow window;
  window.Init(70, 20, 80, 25, 15, 1, "", false, 0);  // innerWidth 9: x up to 11 is allowed
  window.WriteText(11, 1, "X", 15);                  // screen column 81
  window.WriteText(1, 6, "X", 15);                   // screen row 26
  tui::WriteAt(0, 1, "X");
  tui::WriteAt(1, 0, "X");
  EXPECT_EQ(ScreenCopy(), before);
  EXPECT_EQ(tui::ReadCharAt(81, 1), ' ');
}

TEST_F(TextWindowTest, WriteCentredCentresBetweenTheFrameLinesAndDropsTooLongTexts) {
  struct Case {
    const char* text;
    int wantColumn;  // 0: not shown
  };
  TextWindow window;
  window.Init(10, 5, 20, 10, 15, 1, "", false, 0);  // (x2 - x1) div 2 = 5
  const Case cases[] = {
      {"abcd", 13},         // x = 5 - 2 = 3
      {"abcdefghij", 10},   // x = 0: on the frame line
      {"abcdefghijkl", 0},  // x = 5 - 6 wraps to 255
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform::ConsoleClear();
    window.WriteCentred(2, c.text, 14);
    const std::size_t at = RowText(7).find(c.text[0]);
    if (c.wantColumn == 0) {
      EXPECT_EQ(RowText(7), std::string(80, ' '));
    } else {
      EXPECT_EQ(static_cast<int>(at) + 1, c.wantColumn);
      EXPECT_EQ(RowText(7, c.wantColumn, c.wantColumn + static_cast<int>(strlen(c.text)) - 1),
                c.text);
    }
  }
}

TEST_F(TextWindowTest, WriteFrameTextErasesAnEarlierTitle) {
  TextWindow window;
  window.Init(10, 5, 40, 10, 14, 1, "A rather long old title", false, 1);
  window.Open();
  ASSERT_NE(RowText(5).find("[ A rather long old title ]"), std::string::npos);
  const std::string unchangedTop = RowText(5, 10, 40);

  window.WriteFrameText(0, "", 15);
  EXPECT_EQ(RowText(5, 10, 40), unchangedTop);

  window.WriteFrameText(0, "New", 12);
  // x = 30 / 2 - 7 / 2 = 12: "[ New ]" at columns 22..28, frame line everywhere else.
  std::string expected(31, static_cast<char>(0xC4));
  expected[0] = static_cast<char>(0xDA);
  expected[30] = static_cast<char>(0xBF);
  expected.replace(12, 7, "[ New ]");
  EXPECT_EQ(RowText(5, 10, 40), expected);
  EXPECT_EQ(AttrAt(22, 5), 0x1C);
  EXPECT_EQ(AttrAt(21, 5), 0x1E);
}

TEST_F(TextWindowTest, WriteFooterUsesTheBottomFrameLine) {
  TextWindow window;
  window.Init(1, 1, 21, 6, 15, 1, "", false, 0);
  window.Open();
  window.WriteFooter("Esc", 14);
  EXPECT_EQ(RowText(6, 1, 21), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD[ Esc ]\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
}

TEST_F(TextWindowTest, ClearInsideBlanksOnlyTheInside) {
  TextWindow window;
  window.Init(5, 5, 15, 8, 15, 2, "", false, 0);
  window.Open();
  window.WriteText(1, 1, "123456789", 14);
  window.WriteText(1, 2, "abc", 14);
  window.ClearInside();
  EXPECT_EQ(RowText(6, 5, 15), "\xBA         \xBA");
  EXPECT_EQ(RowText(7, 5, 15), "\xBA         \xBA");
  EXPECT_EQ(AttrAt(6, 6), 0x2F);
}

TEST_F(TextWindowTest, ReadCharAtKeepsTheCursor) {
  tui::WriteAt(30, 12, "Q");
  platform::GotoXY(3, 4);
  EXPECT_EQ(tui::ReadCharAt(30, 12), 'Q');
  EXPECT_EQ(platform::CursorColumn(), 3);
  EXPECT_EQ(platform::CursorRow(), 4);
}

TEST_F(TextWindowTest, ScreenOffsetIsRowMajorTwoBytesACell) {
  EXPECT_EQ(tui::ScreenOffset(1, 1), 0);
  EXPECT_EQ(tui::ScreenOffset(80, 1), 158);
  EXPECT_EQ(tui::ScreenOffset(1, 2), 160);
  EXPECT_EQ(tui::ScreenOffset(80, 25), 3998);
}

TEST_F(TextWindowTest, MousePointerIsHiddenWhileAWindowIsDrawn) {
  tui::MouseShowPointer();
  ASSERT_TRUE(platform::MousePointerShown());
  TextWindow window;
  window.Init(5, 5, 15, 8, 15, 2, "", true, 0);
  window.Open();
  EXPECT_TRUE(platform::MousePointerShown());
  window.Close();
  EXPECT_TRUE(platform::MousePointerShown());
}

}  // namespace
}  // namespace tuitest
