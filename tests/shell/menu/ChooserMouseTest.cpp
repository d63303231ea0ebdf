// Clicks, double clicks and the wheel in the type chooser, the file dialog, the parameter-entry
// browser and the colour map editor, walked with key scripts through the built program. In
// text mode the mouse's plane is 640 x 200: screen cell (column, row) starts at
// ((column - 1) * 8, (row - 1) * 8).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDirectory.h"
#include "shell/ProgramRunner.h"

namespace {

using programrun::ReadFile;
using programrun::RunKeys;
using programrun::SnapLines;

// The mouse on screen cell (column, row) of the text screen.
std::string At(int column, int row) {
  return "mouse:" + std::to_string((column - 1) * 8) + "," + std::to_string((row - 1) * 8) + " ";
}
const std::string kClick = "press:left release ";
const std::string kDoubleClick = kClick + kClick;

// The fractal type the Actual Values window names in a snapshot.
std::string TypeShown(const std::string& snap) {
  for (const std::string& line : SnapLines(snap)) {
    const std::size_t at = line.find("Fractal Typ   : ");
    if (at == std::string::npos) continue;
    const std::string rest = line.substr(at + 16);
    return rest.substr(0, rest.find(' '));
  }
  return "";
}

TEST(ChooserMouse, TheTypeChooserTakesClicksDoubleClicksAndTheWheel) {
  // The chooser lists four types a row from screen row 2; JULIA-BIO (type 6) starts at column
  // 23 of row 3, and row 8 holds only two types.
  struct Case {
    const char* name;
    std::string keys;
    const char* type;
  };
  const Case cases[] = {
      {"a double click chooses", At(23, 3) + kDoubleClick, "JULIA-BIO"},
      {"a click moves the highlight", At(25, 3) + kClick + "Enter", "JULIA-BIO"},
      {"the wheel moves a row each notch", "wheel:down wheel:down Enter", "SKAT"},
      {"up and down again", "wheel:down wheel:up Enter", "MANDEL"},
      {"an empty cell takes no click", At(45, 8) + kClick + "Enter", "MANDEL"},
      {"two cells are two single clicks", At(3, 3) + kClick + At(23, 3) + kClick + "Esc", "MANDEL"},
      {"clicks 600 ms apart are no double click", At(23, 3) + kClick + "wait:600 " + kClick + "Esc",
       "MANDEL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDirectory temp;
    RunKeys("F C " + c.keys + " snap:after quit");
    EXPECT_EQ(TypeShown("after"), c.type);
  }
}

TEST(ChooserMouse, TheFileDialogEntersADirectoryAndChoosesAFileByDoubleClicks) {
  testsupport::TempDirectory temp;
  // A value file of JULIA, kept in a directory of its own.
  RunKeys("F C Down Enter W S \"JUL\" Enter quit");
  ASSERT_TRUE(std::filesystem::exists("JUL.FRA"));
  std::filesystem::create_directory("SUB");
  std::filesystem::rename("JUL.FRA", "SUB/JUL.FRA");
  // The dialog lists ".", ".." and SUB in row 2, five cells of 15 columns from column 3.
  // After a change of directory the dialog pauses a moment without reading the mouse.
  RunKeys("W L " + At(33, 2) + kDoubleClick + "snap:inside wait:200 " + At(33, 2) + kDoubleClick +
          "snap:after quit");
  // The program works in the directory entered from then on; the snapshots go there too.
  const std::vector<std::string> inside = SnapLines("SUB/inside");
  ASSERT_GT(inside.size(), 2u);
  EXPECT_NE(inside[1].find("JUL.FRA"), std::string::npos) << inside[1];
  EXPECT_EQ(TypeShown("SUB/after"), "JULIA");
}

TEST(ChooserMouse, TheEntryBrowserSelectsAndChoosesRowsByMouse) {
  constexpr std::string_view kParFile =
      "FIRST {  ; a julia\r\n"
      "type=julia corners=-1.5/1.5/-1/1 params=0.3/0.6\r\n"
      " }\r\n"
      "SECOND {  ; a small mandel\r\n"
      "type=mandel corners=-0.75/-0.25/0.1/0.5\r\n"
      " }\r\n";
  struct Case {
    const char* name;
    std::string keys;
    const char* type;
  };
  // The browser shows FIRST on screen row 2 and SECOND on row 3.
  const Case cases[] = {
      {"a double click chooses", At(5, 3) + kDoubleClick, "MANDEL"},
      {"a click selects", At(5, 3) + kClick + At(5, 2) + kClick + "Enter", "JULIA"},
      {"the wheel moves the selection", "wheel:down Enter", "MANDEL"},
      {"a row without an entry takes no click", At(5, 10) + kClick + "Enter", "JULIA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDirectory temp;
    std::ofstream("TEST.PAR", std::ios::binary) << kParFile;
    // The file dialog lists ".", ".." and TEST.PAR; the drawn entry ends in the picture view.
    RunKeys("M D " + At(33, 2) + kDoubleClick + c.keys + " M snap:after quit");
    EXPECT_EQ(TypeShown("after"), c.type);
  }
}

std::vector<std::string> MapLines(const std::string& fileName) {
  std::istringstream text(ReadFile(fileName));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

TEST(ChooserMouse, AClickOnTheColourMapEditorsGridMovesItsCursor) {
  testsupport::TempDirectory temp;
  // A new map is the mode's palette; R raises the red of the register under the cursor.
  RunKeys("W C Y \"PLAIN\" Enter Esc quit");
  // Cells are 11 pixels apart from column 13: (15, 2) is register 2 * 16 + 2 = 34.
  RunKeys("W C Y \"CLICKED\" Enter mouse:170,27 press:left release R S Esc quit");
  const std::vector<std::string> plain = MapLines("PLAIN.MAP");
  const std::vector<std::string> clicked = MapLines("CLICKED.MAP");
  ASSERT_EQ(plain.size(), 256u);
  ASSERT_EQ(clicked.size(), 256u);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == 34) {
      EXPECT_NE(clicked[i], plain[i]);
    } else {
      EXPECT_EQ(clicked[i], plain[i]);
    }
  }
}

}  // namespace
