// The parameter-file entry browser, the view of an entry's lines and " Save in PAR File",
// driven by key scripts against the text screen.
#include "shell/menu/ParDialogs.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "files/ParFile.h"
#include "platform/TextConsole.h"
#include "shell/DialogFixture.h"

namespace dialogtest {
namespace {

namespace fs = std::filesystem;
using engine::fractalParams;

// Every token is followed by a blank, so the result can be joined directly to the next key:
// Repeat("Down", 2) gives "Down Down ". A count of 0 gives an empty string.
std::string Repeat(std::string_view token, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += token;
    out += ' ';
  }
  return out;
}

// Binary mode keeps the "\r\n" pairs as written. The stream is a temporary, so the file is closed
// and complete when the statement ends.
void WriteFile(const fs::path& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Splits at line feeds and drops the carriage return before them. Blank lines are kept, since an
// appended entry is separated by one, but a final line end adds no extra empty line.
std::vector<std::string> FileLines(const fs::path& name) {
  std::istringstream text(ReadFile(name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Entries E01, E02, ... of type MANDEL, each with the comment "comment n".
std::string EntryName(int i) {
  // Pads to two digits, 9 to E09 and 10 to E10, so names are three characters long up to 99.
  return (i < 10 ? "E0" : "E") + std::to_string(i);
}

// Each entry takes three lines. Its maxiter is 100 plus its number, so E07 carries 107 and entries
// can be told apart by content as well as by name.
std::string NumberedEntries(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += EntryName(i) + " {  ; comment " + std::to_string(i) + "\r\n";
    text += "type=mandel maxiter=" + std::to_string(100 + i) + "\r\n }\r\n";
  }
  return text;
}

// choiceWindow and inputValuesWindow both span the screen: window column x, row y is screen
// column x + 1, row y + 1.
std::string ListName(const Screen& screen, int windowRow) {
  // A list row has three cells: the name in columns 3 to 25 (23 wide), the type in 26 to 40 (15
  // wide) and the comment in 41 to 79 (39 wide). Column 80 belongs to the frame.
  return RowText(screen, windowRow + 1, 3, 25);
}
std::string ListType(const Screen& screen, int windowRow) {
  return RowText(screen, windowRow + 1, 26, 40);
}
std::string ListComment(const Screen& screen, int windowRow) {
  return RowText(screen, windowRow + 1, 41, 79);
}
// The colour of the name's first cell tells whether the row is the selected one.
std::uint8_t NameAttr(const Screen& screen, int windowRow) {
  return AttrAt(screen, 3, windowRow + 1);
}
// Cuts as well as pads: text longer than the width loses its end.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

constexpr std::uint8_t kListAttr = 0x1F;      // white on blue
constexpr std::uint8_t kSelectedAttr = 0x14;  // red on blue
constexpr std::uint8_t kStatusAttr = 0x1E;    // yellow on blue
constexpr std::uint8_t kDoubleVertical = 0xBA;

class ParBrowserTest : public DialogTest {
 protected:
  // Runs the browser to its end and returns its result: the entry's position in the file, counted
  // from 1 and including entries the list leaves out, or 0 when nothing was chosen.
  std::uint16_t Browse(std::string_view script, std::string_view fileName = "TEST.PAR") {
    Script(script);
    const std::uint16_t chosen = shell::BrowseParEntries(fileName);
    EXPECT_TRUE(AllKeysTaken());
    return chosen;
  }
};

TEST_F(ParBrowserTest, ShowsTheFirstTwentyRowsAndScrollsOnDownFromTheLastRow) {
  WriteFile("TEST.PAR", NumberedEntries(25));
  // 19 steps from row 1 reach row 20 without scrolling. One more moves the list up by a line, so
  // the selection stays on row 20 and Enter gives 21.
  const std::uint16_t chosen =
      Browse("snap:start " + Repeat("Down", 19) + "snap:lastRow Down snap:scrolled Enter");
  EXPECT_EQ(chosen, 21);

  const Screen& start = Snap("start");
  for (int i = 1; i <= 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ListName(start, i), Padded(EntryName(i), 23));
    EXPECT_EQ(ListType(start, i), Padded("MANDEL", 15));
    // The comment is what follows the ";", including its leading blank.
    EXPECT_EQ(ListComment(start, i), Padded(" comment " + std::to_string(i), 39));
    EXPECT_EQ(NameAttr(start, i), i == 1 ? kSelectedAttr : kListAttr);
    EXPECT_EQ(AttrAt(start, 41, i + 1), i == 1 ? kSelectedAttr : kListAttr);
  }
  // 25 entries exist, but the list stops after 20 rows, so the row below must be empty.
  EXPECT_EQ(ListName(start, 21), Padded("", 23));
  const std::string status = "F2 to get info about entry, ENTER select entry, ESC abort";
  EXPECT_NE(RowText(start, 24).find(status), std::string::npos);
  // find counts from 0 and screen columns from 1.
  const std::size_t statusColumn = RowText(start, 24).find(status) + 1;
  EXPECT_EQ(AttrAt(start, static_cast<int>(statusColumn), 24), kStatusAttr);

  const Screen& lastRow = Snap("lastRow");
  EXPECT_EQ(ListName(lastRow, 1), Padded("E01", 23));
  EXPECT_EQ(NameAttr(lastRow, 1), kListAttr);
  EXPECT_EQ(NameAttr(lastRow, 20), kSelectedAttr);

  const Screen& scrolled = Snap("scrolled");
  for (int i = 1; i <= 20; ++i) {
    SCOPED_TRACE(i);
    // After scrolling by one, row i holds entry i + 1: E02 on top and E21 at the bottom.
    EXPECT_EQ(ListName(scrolled, i), Padded(EntryName(i + 1), 23));
    EXPECT_EQ(NameAttr(scrolled, i), i == 20 ? kSelectedAttr : kListAttr);
  }
  EXPECT_NE(RowText(scrolled, 24).find(status), std::string::npos);
}

// One walk through the list: the keys, the entry Enter must return, and where the list and its
// highlight must stand just before that.
struct MoveCase {
  const char* what;
  int entries;
  std::string keys;  // before the final snap and Enter
  std::uint16_t chosen;
  std::string firstShown;  // the name on window row 1
  int selectedRow;
};

TEST_F(ParBrowserTest, UpAndDownStopAtTheEndsOfTheList) {
  // Down 30 times in 25 entries stops at the last one, on row 20, so the top row shows 25 - 19 =
  // 6. After 21 Downs entry 22 is on row 20 and E03 is on top; 19 Ups reach the top row and the
  // 20th scrolls, leaving E02 there.
  const MoveCase cases[] = {
      {"Up on the first row at the top", 25, "Up Up", 1, "E01", 1},
      {"Down on the last of a short list", 3, Repeat("Down", 5), 3, "E01", 3},
      {"Down on the last of a long list", 25, Repeat("Down", 30), 25, "E06", 20},
      {"Up from the first row scrolls back", 25, Repeat("Down", 21) + Repeat("Up", 20), 2, "E02",
       1},
      {"Up back to the top", 25, Repeat("Down", 21) + Repeat("Up", 25), 1, "E01", 1},
      {"other keys do nothing", 25, "Left Right PgDn Space A", 1, "E01", 1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    Reset({});
    WriteFile("TEST.PAR", NumberedEntries(c.entries));
    EXPECT_EQ(Browse("snap:start " + c.keys + " snap:end Enter"), c.chosen);
    const Screen& end = Snap("end");
    EXPECT_EQ(ListName(end, 1), Padded(c.firstShown, 23));
    // Checks each filled row, so a second highlight left behind by a move would be found. A short
    // list fills fewer than 20 rows.
    for (int i = 1; i <= std::min(c.entries, 20); ++i) {
      EXPECT_EQ(NameAttr(end, i), i == c.selectedRow ? kSelectedAttr : kListAttr) << "row " << i;
    }
  }
}

TEST_F(ParBrowserTest, UpOnTheFirstRowAtTheTopChangesNothingOnTheScreen) {
  WriteFile("TEST.PAR", NumberedEntries(25));
  EXPECT_EQ(Browse("snap:before Up snap:after Esc"), 0);
  // Compares characters and colours of the whole screen, so even a needless change of highlight
  // would show.
  EXPECT_EQ(Snap("before"), Snap("after"));
}

TEST_F(ParBrowserTest, EntriesWithoutAKnownTypeAreSkippedButCounted) {
  // Start lines in file order: NOTYPE 1, BADTYPE 2, OPEN 3, JULIA1 4, ONELINE 5, TIGHT 6. OPEN has
  // no closing brace, so it ends at the next start line and must not borrow the type of JULIA1.
  WriteFile("TEST.PAR",
            "; a { in a comment line starts no entry\r\n"
            "NOTYPE {  ; no type\r\n"
            "maxiter=100\r\n"
            " }\r\n"
            "BADTYPE {  ; unknown type\r\n"
            "type=nosuchtype\r\n"
            " }\r\n"
            "OPEN {  ; its brace is missing\r\n"
            "maxiter=50\r\n"
            "JULIA1 {  ; julia\r\n"
            "type=julia\r\n"
            " }\r\n"
            "ONELINE { type=newton }\r\n"
            "TIGHT{ type=julia }\r\n");
  // The list shows only the last three, and Down moves to ONELINE, whose position in the file is 5
  // although it is on row 2.
  EXPECT_EQ(Browse("snap:list Down Enter"), 5);
  const Screen& list = Snap("list");
  EXPECT_EQ(ListName(list, 1), Padded("JULIA1", 23));
  EXPECT_EQ(ListType(list, 1), Padded("JULIA", 15));
  EXPECT_EQ(ListComment(list, 1), Padded(" julia", 39));
  EXPECT_EQ(ListName(list, 2), Padded("ONELINE", 23));
  EXPECT_EQ(ListType(list, 2), Padded("NEWTON", 15));
  // Without a ";" the comment is the start line's beginning.
  EXPECT_EQ(ListComment(list, 2), Padded("ONELINE { type=newton }", 39));
  // Without a blank before the "{" the name keeps its last letter.
  EXPECT_EQ(ListName(list, 3), Padded("TIGHT", 23));
  EXPECT_EQ(ListName(list, 4), Padded("", 23));

  // Reset leaves TEST.PAR in place, so the same file is listed again; Enter on the first row gives
  // 4, the position of JULIA1.
  Reset({});
  EXPECT_EQ(Browse("Enter"), 4);
}

TEST_F(ParBrowserTest, LongNamesAndCommentsStayInsideTheirCells) {
  const std::string longName(60, 'N');
  const std::string longComment(120, 'C');
  WriteFile("TEST.PAR", longName + " {  ;" + longComment + "\r\ntype=mandel-bio-power\r\n }\r\n" +
                            std::string(200, 'X') + " {\r\ntype=julia\r\n }\r\n");
  EXPECT_EQ(Browse("snap:list Down snap:second Enter"), 2);
  // Both snaps are checked because moving the selection redraws rows, which must be cut to their
  // cells again.
  for (const char* snap : {"list", "second"}) {
    SCOPED_TRACE(snap);
    const Screen& screen = Snap(snap);
    EXPECT_EQ(ListName(screen, 1), std::string(23, 'N'));
    // The full name has 16 characters and the cell 15, so the last letter is lost.
    EXPECT_EQ(ListType(screen, 1), "MANDEL-BIO-POWE");
    // The comment is cut to 38 characters, one fewer than its cell, so a blank remains before the
    // frame.
    EXPECT_EQ(ListComment(screen, 1), std::string(38, 'C') + " ");
    // Without a ";": the line's first 38 characters.
    EXPECT_EQ(ListName(screen, 2), std::string(23, 'X'));
    EXPECT_EQ(ListComment(screen, 2), std::string(38, 'X') + " ");
    // The frame's right edge must be intact on all inner rows, which shows that no long text ran
    // over it.
    for (int y = 2; y <= 24; ++y)
      EXPECT_EQ(screen[platform::TextCellOffset(80, y)], kDoubleVertical);
  }
}

TEST_F(ParBrowserTest, AFileWithoutListableEntriesGivesZeroAtOnce) {
  // An empty file, one without a start line, and one whose only entry has no type.
  const char* const files[] = {"", "no entries here\r\n", "A {\r\nmaxiter=3\r\n }\r\n"};
  for (const char* text : files) {
    SCOPED_TRACE(text);
    Reset({});
    WriteFile("TEST.PAR", text);
    const Screen before = ScreenCopy();
    // The empty script means that the browser must return without asking for a key.
    EXPECT_EQ(Browse(""), 0);
    EXPECT_EQ(ScreenCopy(), before);
    EXPECT_FALSE(shell::choiceWindow.isOpen);
  }
}

TEST_F(ParBrowserTest, EscapeGivesZeroAndPutsTheScreenBack) {
  WriteFile("TEST.PAR", NumberedEntries(3));
  const Screen before = ScreenCopy();
  EXPECT_EQ(Browse("Down Esc"), 0);
  EXPECT_EQ(ScreenCopy(), before);
}

// ---------------------------------------------------------------------------------------------
// F2: the entry's lines

struct LinesCase {
  const char* what;
  std::string file;
  std::vector<std::string> shown;  // window rows 2, 3, ...
};

// The view stops at the closing brace, the next start line, the end of the file or 19 lines,
// whichever comes first.
TEST_F(ParBrowserTest, F2ShowsTheEntrysLinesUpToItsEndAtMostNineteen) {
  std::string longEntry = "LONG {  ; long\r\ntype=mandel\r\n";
  std::vector<std::string> longShown = {"LONG {  ; long", "type=mandel"};
  for (int i = 3; i <= 25; ++i) {
    const std::string line = "maxiter=" + std::to_string(i);
    longEntry += line + "\r\n";
    // The first two lines are already in the list, so the last one expected on the screen is
    // "maxiter=19".
    if (longShown.size() < 19) longShown.push_back(line);
  }
  longEntry += " }\r\n";
  const std::string wide(100, 'W');
  // In the one-line case the brace closes on the start line, so the maxiter line after it is not
  // shown. In the last case 112 characters are cut to the 78 between the frames.
  const LinesCase cases[] = {
      {"a 25-line entry", longEntry, longShown},
      {"up to the closing brace",
       "A {  ; a\r\ntype=mandel\r\n }\r\nbetween entries\r\nB {\r\ntype=julia\r\n }\r\n",
       {"A {  ; a", "type=mandel", " }"}},
      {"up to the next start line",
       "A {  ; a\r\ntype=mandel\r\nB {\r\ntype=julia\r\n }\r\n",
       {"A {  ; a", "type=mandel"}},
      {"up to the end of the file",
       "A {  ; a\r\ntype=mandel\r\nmaxiter=9",
       {"A {  ; a", "type=mandel", "maxiter=9"}},
      {"a one-line entry", "A { type=newton }\r\nmaxiter=9\r\n", {"A { type=newton }"}},
      {"a long line cut to 78",
       "A {\r\ntype=mandel " + wide + "\r\n }\r\n",
       {"A {", ("type=mandel " + wide).substr(0, 78), " }"}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.what);
    Reset({});
    WriteFile("TEST.PAR", c.file);
    EXPECT_EQ(Browse("snap:list F2 snap:lines Space snap:back Enter"), 1);
    const Screen& lines = Snap("lines");
    // Goes through window rows 2 to 22, past the last possible line, so rows after the entry must
    // be blank and show nothing of the list underneath.
    for (std::size_t i = 0; i < 21; ++i) {
      const std::string expected = i < c.shown.size() ? c.shown[i] : "";
      EXPECT_EQ(RowText(lines, static_cast<int>(i) + 3, 2, 79), Padded(expected, 78))
          << "window row " << i + 2;
      EXPECT_EQ(AttrAt(lines, 2, static_cast<int>(i) + 3), kListAttr);
    }
    EXPECT_NE(RowText(lines, 24).find("Press any key to continue !"), std::string::npos);
    EXPECT_TRUE(ScreenHolds(lines, "Input Values"));
    // The frame cell at column 80 of screen row 3, beside the entry's first line, counted from 0
    // with two bytes per cell: (2 * 80 + 79) * 2 = 478.
    EXPECT_EQ(lines[(2 * 80 + 79) * 2], kDoubleVertical);
    EXPECT_EQ(Snap("back"), Snap("list"));
  }
}

TEST_F(ParBrowserTest, F2ShowsTheSelectedEntryAfterScrolling) {
  WriteFile("TEST.PAR", NumberedEntries(25));
  // 22 Downs select entry 23, which stands on row 20 after scrolling, so the view has to go by the
  // entry and not by the screen row. Enter only closes the view; Esc then leaves the browser with
  // 0.
  EXPECT_EQ(Browse(Repeat("Down", 22) + "F2 snap:lines Enter Esc"), 0);
  // 19 columns hold the whole start line but cut the second line just before its "=".
  EXPECT_EQ(RowText(Snap("lines"), 3, 2, 20), Padded("E23 {  ; comment 23", 19));
  EXPECT_EQ(RowText(Snap("lines"), 4, 2, 20), Padded("type=mandel maxiter", 19));
}

// ---------------------------------------------------------------------------------------------
// " Save in PAR File"

class SaveInParFileTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    SetPowerValues();
  }

  // The values that kPowerLines spells out; the two must be changed together. Tests that call
  // Reset and then expect a saved entry set them again.
  static void SetPowerValues() {
    engine::SetFractalType(PowerType());
    engine::SetMaxIter(255);
    engine::SetBailout(4.0L);
    // The arguments are xMin, yMin, xMax, yMax, while the saved corners line runs
    // xMin/xMax/yMin/yMax.
    engine::SetCorners(-2.0L, -1.5L, 2.0L, 1.5L);
    engine::SetParams(3.0L, 0.0L, 0.0L, 0.0L);
  }
  // Looked up by name, so the tests do not depend on the type's number in the table.
  static std::uint16_t PowerType() {
    return static_cast<std::uint16_t>(engine::FractalTypeByName("MANDEL-POWER"));
  }

  // Whatever the script does, the save dialog must take all its keys and put the screen back as it
  // found it.
  void Save(std::string_view script) {
    Script(script);
    const Screen before = ScreenCopy();
    shell::SaveInParFile();
    EXPECT_TRUE(AllKeysTaken());
    EXPECT_EQ(ScreenCopy(), before);
  }
};

// The entry's body for SetPowerValues. Four parameters are set but only the first appears, since
// the zeros after it are not written.
const std::vector<std::string> kPowerLines = {
    "type=MANDEL-POWER   maxiter=255   bailout=4",
    "corners=-2.00000000000000/2.00000000000000/-1.50000000000000/1.50000000000000",
    "params=3.00000000000000",
    " }",
};

std::vector<std::string> EntryLines(const std::string& startLine) {
  std::vector<std::string> lines = {startLine};
  lines.insert(lines.end(), kPowerLines.begin(), kPowerLines.end());
  return lines;
}

TEST_F(SaveInParFileTest, ANewFileGetsTheEntryWithTheBannerAsComment) {
  Save("snap:question N snap:file \"mine\" Enter snap:name \"MYPOWER\" Enter snap:comment Enter");
  const Screen& question = Snap("question");
  EXPECT_EQ(RowText(question, 4, 6, 40), "Append on existing file (Y/N) ? (Y)");
  EXPECT_EQ(AttrAt(question, 6, 4), kListAttr);
  EXPECT_EQ(RowText(Snap("file"), 6, 6, 16), "New file : ");
  EXPECT_EQ(RowText(Snap("name"), 8, 6, 27), "Name of the fractal : ");
  const Screen& comment = Snap("comment");
  EXPECT_EQ(RowText(comment, 10, 6, 27), "Comment to entry    : ");
  // The comment field comes up already filled with the banner, so a plain Enter accepts it.
  EXPECT_EQ(RowText(comment, 10, 29, 28 + static_cast<int>(shell::BannerText().size())),
            shell::BannerText());

  // The name was typed without an extension, and ".PAR" is added to it.
  EXPECT_EQ(FileLines("mine.PAR"), EntryLines("MYPOWER {  ; " + std::string(shell::BannerText())));
  // The entry reads back.
  engine::SetFractalType(1);
  // The type was set to 1 just before, so the values checked below must come from the file. The
  // name is given in another case than the one on disk and must still be found.
  files::ReadParEntry("MINE.PAR", 1);
  EXPECT_EQ(fractalParams.fractalType, PowerType());
  EXPECT_EQ(fractalParams.maxIter, 255);
  EXPECT_EQ(fractalParams.xMin, -2.0L);
  EXPECT_EQ(fractalParams.yMax, 1.5L);
}

struct AppendCase {
  const char* what;
  std::string keys;  // up to the fractal name
};

TEST_F(SaveInParFileTest, AnExistingFileIsAppendedTo) {
  const std::string old = "OLD {  ; old\r\ntype=julia\r\n }\r\n";
  // Five ways to name the same file. Enter alone counts as Y, the default shown in the question.
  const AppendCase cases[] = {
      {"answering N and typing its name", "N \"OLD\" Enter"},
      {"typing its name in another case", "n \"old\" Enter"},
      {"typing it with an extension", "N \"old.par\" Enter"},
      {"choosing it from the list", "Y Right Right Enter"},
      {"choosing it from the list after Enter", "Enter Right Right Enter"},
  };
  for (const AppendCase& c : cases) {
    SCOPED_TRACE(c.what);
    Reset({});
    // Reset does not remove files, so the previous case's output is cleared here; otherwise the
    // entry count and the file count below would be wrong.
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    WriteFile("OLD.PAR", old);
    SetPowerValues();
    // Del clears the banner from the comment field before the new text is typed.
    Save(c.keys + " \"NEW\" Enter Del \"mine\" Enter");
    // The empty string is the blank line written between the old entry and the new one.
    std::vector<std::string> expected = {"OLD {  ; old", "type=julia", " }", ""};
    const std::vector<std::string> entry = EntryLines("NEW {  ; mine");
    expected.insert(expected.end(), entry.begin(), entry.end());
    EXPECT_EQ(FileLines("OLD.PAR"), expected);
    // Still a single file: "old" or "old.par" must reach OLD.PAR and not create a second one
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator{}), 1);
    files::ParList list;
    EXPECT_EQ(files::ListParEntries("OLD.PAR", list), 2);
  }
}

TEST_F(SaveInParFileTest, ATypedNameStaysInTheCurrentDirectory) {
  fs::create_directory("SUB");
  // Working one level down gives "../" a real target inside the test's own directory, where a
  // stray file would be seen.
  fs::current_path("SUB");
  Save("N \"../ESC\" Enter \"X\" Enter Enter");
  EXPECT_TRUE(fs::exists("ESC.PAR"));
  EXPECT_FALSE(fs::exists("../ESC.PAR"));
  // The current directory belongs to the whole process, so it is put back before the test ends.
  fs::current_path("..");
}

TEST_F(SaveInParFileTest, NoNameWritesNothing) {
  // Nothing typed, only blanks, the file list left with Esc, and a path with nothing after its
  // directory part.
  const char* const scripts[] = {"N Enter", "N \"   \" Enter", "Y Esc", "N \"../\" Enter"};
  for (const char* keys : scripts) {
    SCOPED_TRACE(keys);
    Reset({});
    Save(keys);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator{}), 0);
  }
}

TEST_F(SaveInParFileTest, TheFractalNameIsAskedAgainUntilItCanStartAnEntry) {
  // An empty name, one with ";" and one with "{" are refused, as those characters have a meaning
  // in a start line. GOOD is taken, and the last Enter accepts the comment.
  Save("N \"F\" Enter Enter \"A;B\" Enter \"C{\" Enter \"GOOD\" Enter Enter");
  const std::vector<std::string> lines = FileLines("F.PAR");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "GOOD {  ; " + std::string(shell::BannerText()));
  files::ParList list;
  // Exactly one entry, so the refused names left nothing in the file.
  EXPECT_EQ(files::ListParEntries("F.PAR", list), 1);
}

}  // namespace
}  // namespace dialogtest
