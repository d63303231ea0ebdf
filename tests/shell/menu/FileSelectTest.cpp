/*
 * Runs the file selection dialog from key scripts over small directories and checks the grid it
 * draws, how the highlight moves, the name it returns and the current directory it leaves. The
 * files are created before the dialog starts; the snap steps of a script then keep copies of the
 * screen, which the cell helpers read by grid row and column. The current directory is part of the
 * result, because the returned name carries no path. The last test needs no dialog and covers the
 * splitting of paths into base name and extension.
 */
#include "shell/menu/FileSelect.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/DosFiles.h"
#include "shell/DialogFixture.h"

namespace dialogtest {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path) {
  std::ofstream(path) << "x";
}

// choiceWindow (1,1)-(80,25): cell (row, column) starts at screen column column * 15 + 3,
// screen row row + 2, and shows 12 characters.
std::string CellText(const Screen& screen, int row, int column) {
  // Cell (0, 2) covers columns 33 to 44 of screen row 2; the last column of cells starts at 63.
  // Three blank columns separate neighbouring cells.
  const int x = column * 15 + 3;
  return RowText(screen, row + 2, x, x + 11);
}
std::uint8_t CellAttr(const Screen& screen, int row, int column) {
  // AttrAt takes the column before the row, the other way round from RowText.
  return AttrAt(screen, column * 15 + 3, row + 2);
}
std::string Padded(std::string text) {
  // Resizing also cuts a longer name to 12 characters, and an empty text becomes 12 blanks, which
  // is how an unused cell reads.
  text.resize(12, ' ');
  return text;
}

class FileSelectTest : public DialogTest {
 protected:
  // Gives the chosen name without its extension, or an empty string after Escape. Keys left over
  // mean that the dialog ended earlier than the script expected.
  std::string Select(std::string_view script, std::string_view extension = ".PCX") {
    Script(script);
    std::string result = shell::SelectFile(extension);
    EXPECT_TRUE(AllKeysTaken());
    return result;
  }
};

TEST_F(FileSelectTest, ListsDirectoriesInRedAndFilesOfTheExtensionOnly) {
  fs::create_directory("PICS");
  Touch("moon.pcx");  // the directory search gives MOON.PCX
  Touch("SUN.PCX");
  Touch("MOON.FRA");
  Touch("star.pcxx");  // not the extension, although its first four characters match
  Touch("NOEXT");
  const std::string result = Select("snap:list Right Right Enter");
  EXPECT_EQ(result, "MOON");
  const Screen& list = Snap("list");
  EXPECT_EQ(CellText(list, 0, 0), Padded("."));
  EXPECT_EQ(CellText(list, 0, 1), Padded(".."));
  EXPECT_EQ(CellText(list, 0, 2), Padded("MOON.PCX"));
  // Directories are not grouped: PICS stands between MOON.PCX and SUN.PCX in name order.
  EXPECT_EQ(CellText(list, 0, 3), Padded("PICS"));
  EXPECT_EQ(CellText(list, 0, 4), Padded("SUN.PCX"));
  EXPECT_EQ(CellText(list, 1, 0), Padded(""));
  // The "." entry is a directory too, but the highlight colour replaces its red.
  EXPECT_EQ(CellAttr(list, 0, 0), 0x4F);  // the highlight
  EXPECT_EQ(CellAttr(list, 0, 1), 0x14);  // a directory: red on blue
  EXPECT_EQ(CellAttr(list, 0, 2), 0x1F);  // a file: white on blue
  EXPECT_EQ(CellAttr(list, 0, 3), 0x14);
}

TEST_F(FileSelectTest, TheExtensionIsComparedWithItsCase) {
  Touch("MOON.PCX");
  // The file is listed as MOON.PCX, so ".pcx" matches nothing and the cell after ".." stays empty.
  EXPECT_EQ(Select("snap:list Esc", ".pcx"), "");
  EXPECT_EQ(CellText(Snap("list"), 0, 2), Padded(""));
}

// The grid has 23 rows of 5 cells, 115 in all. Up from row 0 wraps to row 22 and Left from column
// 0 to column 4, so these two keys reach cell 22 * 5 + 4 = 114, the last one counted from 0.
TEST_F(FileSelectTest, ShowsTheFirst115EntriesOfALongDirectory) {
  for (int i = 0; i < 120; ++i) {
    char name[16];
    // The leading zeros make name order the same as number order, so the file in a given cell can
    // be worked out.
    std::snprintf(name, sizeof name, "F%03d.PCX", i);
    Touch(name);
  }
  // "." and ".." come first, so the last cell holds the 113th file.
  EXPECT_EQ(Select("snap:list Up Left snap:last Enter"), "F112");
  const Screen& list = Snap("list");
  EXPECT_EQ(CellText(list, 22, 4), Padded("F112.PCX"));
  EXPECT_FALSE(ScreenHolds(list, "F113.PCX"));
  EXPECT_EQ(CellAttr(Snap("last"), 22, 4), 0x4F);
}

struct MoveCase {
  const char* keys;
  const char* result;
};

// A move wraps at the edges and is taken back if it lands on an empty cell; it does not go on to
// the next filled one. In "Down Down" the second step aims at row 2, which is empty, so the
// highlight stays on D instead of coming round to ".".
TEST_F(FileSelectTest, MovesOntoEmptyCellsAreUndone) {
  Touch("A.PCX");
  Touch("B.PCX");
  Touch("C.PCX");
  Touch("D.PCX");
  // Row 0: . .. A B C; row 1: D.
  const MoveCase cases[] = {
      {"Right Right Up Enter", "A"},          // row 22 is empty
      {"Down Right Enter", "D"},              // right of the last entry of row 1
      {"Down Down Enter", "D"},               // below row 1
      {"Left Enter", "C"},                    // from column 0 to column 4
      {"Right Right Right Down Enter", "B"},  // row 1 column 3 is empty
      {"Down Up Right Right Enter", "A"},
      {"Right Right Esc", ""},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.keys);
    Reset({});
    EXPECT_EQ(Select(c.keys), c.result);
  }
}

TEST_F(FileSelectTest, EnterOnDotDotListsTheParentWithTheHighlightOnItsFirstEntry) {
  fs::create_directory("SUB");
  Touch("SUB/INNER.PCX");
  Touch("OUTER.PCX");
  const std::string parent = platform::DosCurrentDirectory();
  // Without this step the dialog would start in the outer directory and ".." would lead above it.
  ASSERT_TRUE(platform::DosChangeDirectory("SUB"));
  EXPECT_EQ(Select("snap:inner Right Enter snap:outer Esc"), "");
  EXPECT_EQ(CellText(Snap("inner"), 0, 2), Padded("INNER.PCX"));
  const Screen& outer = Snap("outer");
  EXPECT_EQ(CellText(outer, 0, 2), Padded("OUTER.PCX"));
  EXPECT_EQ(CellText(outer, 0, 3), Padded("SUB"));
  // Enter was pressed on cell 1. In the new list the highlight is back on cell 0, and cell 1 has
  // its directory colour again.
  EXPECT_EQ(CellAttr(outer, 0, 0), 0x4F);
  EXPECT_EQ(CellAttr(outer, 0, 1), 0x14);
  // The directory entered stays the current one.
  EXPECT_EQ(platform::DosCurrentDirectory(), parent);
}

TEST_F(FileSelectTest, AFileChosenInASubdirectoryIsOpenedFromThere) {
  fs::create_directory("SUB");
  Touch("SUB/INNER.PCX");
  EXPECT_EQ(Select("Right Right Enter Right Right Enter"), "INNER");
  // The caller gets only "INNER", so the file can be found only if the dialog leaves SUB as the
  // current directory.
  EXPECT_TRUE(fs::equivalent(fs::current_path(), temp_.path / "SUB"));
}

TEST_F(FileSelectTest, ReadOnlyAndHiddenDirectoriesAreNotListed) {
  fs::create_directory("PLAIN");
  // A leading dot is what makes a name hidden here.
  fs::create_directory(".HIDDEN");
  fs::create_directory("LOCKED");
  ::chmod("LOCKED", 0555);
  // Asked of the system because the answer depends on the user running the test; mode 0555 alone
  // does not settle it.
  const bool lockedIsReadOnly = ::access("LOCKED", W_OK) != 0;
  EXPECT_EQ(Select("snap:list Esc"), "");
  const Screen& list = Snap("list");
  EXPECT_TRUE(ScreenHolds(list, "PLAIN"));
  EXPECT_FALSE(ScreenHolds(list, ".HIDDEN"));
  if (lockedIsReadOnly) {
    EXPECT_FALSE(ScreenHolds(list, "LOCKED"));
  } else {
    // Root may write everywhere: the directory is not read-only for it.
    EXPECT_TRUE(ScreenHolds(list, "LOCKED"));
  }
  ::chmod("LOCKED", 0755);
}

TEST_F(FileSelectTest, ALongNameIsShownCutAndGivenWhole) {
  Touch("averyverylongname.pcx");
  EXPECT_EQ(Select("snap:list Right Right Enter"), "AVERYVERYLONGNAME");
  // Reads the full 15 columns of the cell, so a thirteenth character running into the gap would be
  // noticed.
  EXPECT_EQ(RowText(Snap("list"), 2, 33, 47), "AVERYVERYLON   ");
}

TEST_F(FileSelectTest, ADirectoryThatCannotBeEnteredLeavesTheCurrentOne) {
  fs::create_directory("GONE");
  Touch("A.PCX");
  const std::string here = platform::DosCurrentDirectory();
  // The directory disappears while it is listed; Enter on it then fails.
  RecordingFrontEnd& recorder =
      Script("Right Right Right snap:remove Enter snap:after Right Right Enter");
  // GONE is the fourth entry, reached by three Rights, and is removed while the highlight is on
  // it. After the failed Enter the directory is listed again without it, from the first cell, so
  // two Rights reach A.PCX.
  recorder.actions["remove"] = [] { fs::remove("GONE"); };
  // Called directly, as Select would install a script of its own and the action could not be
  // attached.
  EXPECT_EQ(shell::SelectFile(".PCX"), "A");
  EXPECT_TRUE(AllKeysTaken());
  EXPECT_EQ(platform::DosCurrentDirectory(), here);
  const Screen& after = Snap("after");
  EXPECT_FALSE(ScreenHolds(after, "GONE"));
  EXPECT_EQ(CellAttr(after, 0, 0), 0x4F);
}

TEST_F(FileSelectTest, TheScreenUnderTheDialogComesBack) {
  Touch("A.PCX");
  const Screen before = ScreenCopy();
  Select("Esc");
  EXPECT_EQ(ScreenCopy(), before);
}

// The last dot splits the name, and only after the last separator, so the dot in DIR.X does not
// count. The base is cut to 8 characters and the extension to 4 with its dot. The dialog does not
// cut its result this way: it returns AVERYVERYLONGNAME whole.
TEST(FileNames, SplitAsDosDoes) {
  struct Case {
    const char* path;
    const char* base;
    const char* extension;
  };
  const Case cases[] = {
      {"C:\\PICS\\MOON.PCX", "MOON", ".PCX"},
      {"MOON", "MOON", ""},
      {"C:MOON.FRA", "MOON", ".FRA"},
      {"A.B.C", "A.B", ".C"},
      {"VERYLONGNAME.PCX", "VERYLONG", ".PCX"},
      {"X.PCXX", "X", ".PCX"},
      {"DIR.X\\FILE", "FILE", ""},
      {"pics/moon.pcx", "moon", ".pcx"},
      {"PICS\\", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(shell::FileBaseName(c.path), c.base);
    EXPECT_EQ(shell::FileExtension(c.path), c.extension);
  }
}

}  // namespace
}  // namespace dialogtest
