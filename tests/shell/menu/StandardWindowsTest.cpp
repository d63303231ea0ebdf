/*
 * Checks the layout with which the shell's shared windows are built, and that disposing of them
 * while they are open restores the screen in the right order.
 */
#include "shell/menu/StandardWindows.h"

#include "shell/DialogFixture.h"

namespace dialogtest {
namespace {

class StandardWindowsTest : public DialogTest {};

TEST_F(StandardWindowsTest, AreBuiltClosedWithTheirLayout) {
  struct Case {
    // Points at the global window itself, so the test reads the state the fixture left it in.
    const tui::TextWindow* window;
    const char* title;
    int x1, y1, x2, y2, frame, background;
    bool shadow;
    int style;
  };
  const Case cases[] = {
      {&shell::actualValuesWindow, "Actual Values", 1, 2, 80, 25, 15, 1, false, 0},
      {&shell::movieEditorWindow, "Movie Editor", 1, 2, 80, 25, 15, 1, false, 0},
      {&shell::inputValuesWindow, "Input Values", 1, 1, 80, 25, 15, 1, false, 0},
      {&shell::messageWindow, "", 15, 5, 65, 15, 8, 7, true, 3},
      {&shell::infoWindow, "Informations", 2, 5, 78, 20, 1, 4, true, 3},
      {&shell::originalValuesWindow, "Original Values of the Fractal", 5, 5, 75, 20, 1, 4, true, 0},
      {&shell::choiceWindow, "It's Your Choice !", 1, 1, 80, 25, 15, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const tui::TextWindow& w = *c.window;
    EXPECT_EQ(w.title.view(), c.title);
    EXPECT_EQ(w.x1, c.x1);
    EXPECT_EQ(w.y1, c.y1);
    EXPECT_EQ(w.x2, c.x2);
    EXPECT_EQ(w.y2, c.y2);
    EXPECT_EQ(w.frameColour, c.frame);
    EXPECT_EQ(w.background, c.background);
    EXPECT_EQ(w.hasShadow, c.shadow);
    EXPECT_EQ(w.frameStyle, c.style);
    EXPECT_EQ(w.textColour, 15);
    EXPECT_FALSE(w.isOpen);
  }
}

TEST_F(StandardWindowsTest, DisposalPutsBackTheScreenOfOpenWindowsInNestingOrder) {
  std::uint8_t* memory = platform::TextMemoryForWrite();
  // Gives values from 1 to 97, never 0, so a cell that was cleared and not restored shows up. The
  // pattern does not repeat from row to row, since 97 does not divide the 160 bytes of a row.
  for (int i = 0; i < platform::kTextMemoryBytes; ++i)
    memory[i] = static_cast<std::uint8_t>(i % 97 + 1);
  const Screen before = ScreenCopy();
  // Opened in the reverse of the disposal order, so each is disposed before what lies under it.
  shell::choiceWindow.Open();
  shell::infoWindow.Open();
  shell::messageWindow.Open();
  shell::actualValuesWindow.Open();
  // Each window puts back what it covered, so the one opened last has to go first.
  shell::DoneStandardWindows();
  EXPECT_EQ(ScreenCopy(), before);
  EXPECT_FALSE(shell::choiceWindow.isOpen);
  EXPECT_FALSE(shell::actualValuesWindow.isOpen);
}

}  // namespace
}  // namespace dialogtest
