#include "tui/MenuBar.h"

#include "TuiFixture.h"

namespace tuitest {
namespace {

using tui::MenuBar;
using tui::MenuChoice;
using tui::MenuEntry;

// The main menu's layout: bar (1,1)-(80,2) on grey, six columns, pull-downs 20 wide.
class MenuBarTest : public TuiTest {
 protected:
  void SetUp() override {
    TuiTest::SetUp();
    BuildBar();
  }

  void BuildBar() {
    std::array<MenuEntry, tui::kMenuColumns> titles{};
    const char* names[] = {" Differents", " Fractales", " Resolution",
                           " Colors",     " Work",      " Movie & PAR"};
    for (std::size_t i = 0; i < 6; ++i) titles[i] = {names[i], 1};
    std::array<tui::MenuColumn, tui::kMenuColumns> items{};
    items[0] = {{{" About            ", 2}, {" Screenshot       ", 2}, {" Quit             ", 2}}};
    items[1] = {{{" Type             ", 2}, {" Values           ", 2}}};
    items[2] = {{{" 320 x  200      ", 9},
                 {" 640 x  480      ", 9},
                 {" 800 x  600      ", 9},
                 {" 1024 x  768     ", 10},
                 {" 1280 x 1024     ", 9}}};
    items[3] = {{{" Load map         ", 2}, {" Edit map         ", 2}}};
    // Two items share the hot letter "D": the later one wins.
    items[4] = {{{" Draw             ", 2}, {" Continue         ", 2}, {" Draw to end      ", 2}}};
    items[5] = {{{" Make movie       ", 2}, {" Play movie       ", 2}}};
    bar.Init(1, 1, 80, 2, 7, 6, 20, titles, items);
    bar.DrawBar();
  }

  MenuChoice RunScript(std::string_view script) {
    Script(script);
    MenuChoice choice;
    bar.Run(choice);
    return choice;
  }

  MenuBar bar;
};

TEST_F(MenuBarTest, InitPlacesPullDownsUnderTheirTitlesWithinTheBar) {
  EXPECT_EQ(bar.spacing, 12);
  EXPECT_EQ(bar.columns[2].x1, 25);
  EXPECT_EQ(bar.columns[2].x2, 45);
  EXPECT_EQ(bar.columns[2].y1, 2);
  EXPECT_EQ(bar.columns[2].y2, 8);
  EXPECT_EQ(bar.columns[2].itemCount, 5);
  // The last column would pass the bar's end: it is moved left to end there.
  EXPECT_EQ(bar.columns[5].x1, 60);
  EXPECT_EQ(bar.columns[5].x2, 80);
}

TEST_F(MenuBarTest, DrawBarShowsTitlesWithRedHotLetters) {
  EXPECT_EQ(RowText(1, 1, 12), " Differents ");
  EXPECT_EQ(RowText(1, 25, 35), " Resolution");
  EXPECT_EQ(RowText(1, 61, 72), " Movie & PAR");
  EXPECT_EQ(AttrAt(26, 1), 0x74);  // "R" red on grey
  EXPECT_EQ(AttrAt(27, 1), 0x7F);
  EXPECT_EQ(AttrAt(80, 1), 0x7F);
}

TEST_F(MenuBarTest, HotLetterOfTitleThenOfItemChoosesIt) {
  const MenuChoice choice = RunScript("r 7");
  EXPECT_EQ(choice.column, 3);
  EXPECT_EQ(choice.item, 4);
  EXPECT_EQ(choice.key, 13);
  // The chosen item is highlighted: white on red, its hot letter blue.
  EXPECT_EQ(RowText(6, 26, 42), " 1024 x  768     ");
  EXPECT_EQ(AttrAt(26, 6), 0x4F);
  EXPECT_EQ(AttrAt(35, 6), 0x41);
  EXPECT_EQ(AttrAt(26, 3), 0x7F);
  EXPECT_EQ(AttrAt(34, 3), 0x74);  // hot letter "2" of " 320 x  200"
}

TEST_F(MenuBarTest, KeysMoveThroughColumnsAndItems) {
  struct Case {
    const char* script;
    int column, item, key;
  };
  const Case cases[] = {
      {"r Enter", 3, 1, 13},
      {"d Left Enter", 6, 1, 13},   // Left from column 1 wraps to the last
      {"m Right Enter", 1, 1, 13},  // Right from the last wraps to column 1
      {"r Up Enter", 3, 5, 13},     // Up from item 1 to the last item
      {"r Down Down Down Down Down Down Enter", 3, 2, 13},
      {"R Right Down Enter", 4, 2, 13},
      {"w d", 5, 3, 13},  // the last item with a matching letter wins
      {"Esc", 0, 0, 27},
      {"r Esc Esc", 0, 0, 27},                   // the first Escape only closes the pull-down
      {"Enter Down Right Space Esc", 0, 0, 27},  // nothing opens from the bare bar
      {"r Space Enter x Esc", 0, 0, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    const MenuChoice choice = RunScript(c.script);
    EXPECT_EQ(choice.column, c.column);
    EXPECT_EQ(choice.item, c.item);
    EXPECT_EQ(choice.key, c.key);
  }
}

TEST_F(MenuBarTest, ClosingThePullDownRestoresTheScreenUnderIt) {
  const auto before = ScreenCopy();
  RunScript("r Down Esc Esc");
  EXPECT_EQ(ScreenCopy(), before);
}

TEST_F(MenuBarTest, TheMenuReopensWhereItWasLeft) {
  RunScript("r Down Down Esc Esc");
  const MenuChoice choice = RunScript("r Enter");
  EXPECT_EQ(choice.column, 3);
  EXPECT_EQ(choice.item, 3);
}

TEST_F(MenuBarTest, ClickRightOfTheLastTitleChangesNothing) {
  const auto before = ScreenCopy();
  // Column 76 of row 1: (76 - 1) div 12 + 1 = 7, beyond the six columns.
  const MenuChoice choice = RunScript("mouse:600,0 press:left release Esc");
  EXPECT_EQ(choice.column, 0);
  EXPECT_EQ(ScreenCopy(), before);
}

TEST_F(MenuBarTest, ClickOnATitleOpensItsColumnAndEnterTakesItsOwnItem) {
  RunScript("r Down Down Esc Esc");  // column 3 left at item 3
  // Column 14 of row 1 lies on " Fractales".
  const MenuChoice choice = RunScript("mouse:104,0 press:left release Enter");
  EXPECT_EQ(choice.column, 2);
  EXPECT_EQ(choice.item, 1);
}

TEST_F(MenuBarTest, ClickInsideTheOpenPullDownChoosesTheItemUnderThePointer) {
  // Row 5 is item 3 of column 3; column 30 lies inside its frame. The trailing wait keeps the
  // script alive through the pause after a mouse choice.
  const MenuChoice choice = RunScript("r mouse:232,32 press:left release wait:60000");
  EXPECT_EQ(choice.column, 3);
  EXPECT_EQ(choice.item, 3);
  EXPECT_EQ(choice.key, 13);
}

TEST_F(MenuBarTest, RightClickOrClickElsewhereClosesThePullDown) {
  for (const char* script :
       {"r mouse:232,32 press:right release Esc", "r mouse:400,160 press:left release Esc"}) {
    SCOPED_TRACE(script);
    SetUp();
    const MenuChoice choice = RunScript(script);
    EXPECT_EQ(choice.column, 0);  // the pull-down was closed, so Escape ended the run
  }
}

TEST_F(MenuBarTest, WithoutAMouseDriverTheMouseIsLeftAlone) {
  Reset({.card = {}, .mousePresent = false});
  BuildBar();
  ASSERT_FALSE(tui::MouseUsable());
  const MenuChoice choice = RunScript("r 7");
  EXPECT_EQ(choice.item, 4);
}

TEST_F(MenuBarTest, HideBarClosesThePullDownAndLeavesTheBarOnTheScreen) {
  const auto before = ScreenCopy();
  bar.SelectColumn(3);
  ASSERT_TRUE(bar.columns[2].isOpen);
  bar.HideBar();
  EXPECT_FALSE(bar.isShown);
  EXPECT_FALSE(bar.columns[2].isOpen);
  EXPECT_EQ(ScreenCopy(), before);
  bar.DrawBar();
  EXPECT_TRUE(bar.isShown);
}

TEST_F(MenuBarTest, SelectColumnBeyondTheColumnCountDoesNothing) {
  bar.SelectColumn(7);
  EXPECT_EQ(bar.currentColumn, 1);
  EXPECT_FALSE(bar.columns[0].isOpen);
}

}  // namespace
}  // namespace tuitest
