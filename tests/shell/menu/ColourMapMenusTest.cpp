// The colour map menu entries driven by key scripts: the question, the file and name dialogs,
// the editor on the 320 x 200 screen, and what reaches the map files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/ColourMap.h"
#include "graphics/GraphicsTestMachine.h"
#include "graphics/VesaScreen.h"
#include "platform/DosFiles.h"
#include "platform/FrontEnd.h"
#include "platform/TextConsole.h"
#include "platform/VideoCard.h"
#include "shell/DialogFixture.h"
#include "shell/menu/ColourMapMenus.h"
#include "shell/program/ShellState.h"

namespace {

std::vector<std::string> FileLines(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  std::istringstream text(std::string(std::istreambuf_iterator<char>(in), {}));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void WriteFile(const std::filesystem::path& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

class ColourMapMenus : public dialogtest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    graphics_test::StartMachine();
    shellState.startDirectory = platform::DosCurrentDirectory();
    shellState.mapDirectory = shellState.startDirectory;
  }

  // Runs the entry under the script; the script ends with the entry.
  template <typename Entry>
  void Walk(std::string_view script, Entry entry) {
    Script(script);
    entry();
    EXPECT_TRUE(AllKeysTaken());
    EXPECT_FALSE(platform::ConsoleGraphicsOutput());
  }

  shell::ShellState& shellState = shell::shellState;
};

// The walk of " Color Map Editor" on a new map: named, edited with R, G and B, saved with S.
TEST_F(ColourMapMenus, NewMapIsEditedAndSaved) {
  Walk("snap:question Y snap:name \"NEWMAP\" Enter Right R G B S Esc", shell::ColourMapMenu);
  EXPECT_TRUE(dialogtest::ScreenHolds(Snap("question"), "New Color Map (Y/N) ?"));
  EXPECT_TRUE(dialogtest::ScreenHolds(Snap("name"), "Name : "));
  EXPECT_EQ(graphics::activeMapName.str(), "NEWMAP.MAP");

  const std::vector<std::string> lines = FileLines("NEWMAP.MAP");
  ASSERT_EQ(lines.size(), 256U);
  EXPECT_EQ(lines[0], "0  0  0  ");
  EXPECT_EQ(lines[1], "4  4  172  ");  // standard (0, 0, 42) plus one step each
  EXPECT_EQ(lines[7], "168  168  168  ");
  EXPECT_EQ(lines[15], "252  252  252  ");
  EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Text);
}

TEST_F(ColourMapMenus, MapRoadsFromTheQuestion) {
  WriteFile("OLD.MAP", "0 0 0\r\n40 80 120\r\n");
  WriteFile("BAD.MAP", "0 0 zero\r\n");
  struct Case {
    const char* script;
    const char* activeMap;  // after the walk
    const char* file;       // the map file to look at
    int line;
    const char* text;  // its line
  };
  const Case cases[] = {
      // An existing map (the dialog lists ".", "..", BAD.MAP, OLD.MAP): edits without S stay
      // out of the file, S writes them.
      {"N Right Right Right Enter Right R Esc", "OLD.MAP", "OLD.MAP", 1, "40 80 120"},
      {"N Right Right Right Enter Right R S Esc", "OLD.MAP", "OLD.MAP", 1, "44  80  120  "},
      // Enter answers No.
      {"Enter Right Right Right Enter Right G S Esc", "OLD.MAP", "OLD.MAP", 1, "44  84  120  "},
      // A map that does not read opens no editor.
      {"N Right Right Enter", "BAD.MAP", "BAD.MAP", 0, "0 0 zero"},
      // Escape in the file dialog changes nothing.
      {"N Esc", "BAD.MAP", "OLD.MAP", 1, "44  84  120  "},
      // A new map without S: the mode's standard palette is the map.
      {"Y \"FRESH\" Enter Right R Esc", "FRESH.MAP", "FRESH.MAP", 15, "252  252  252  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::uint32_t bells = platform::BellCount();
    Walk(c.script, shell::ColourMapMenu);
    EXPECT_EQ(graphics::activeMapName.str(), c.activeMap);
    const std::vector<std::string> lines = FileLines(c.file);
    ASSERT_GT(lines.size(), static_cast<std::size_t>(c.line));
    EXPECT_EQ(lines[static_cast<std::size_t>(c.line)], c.text);
    EXPECT_EQ(platform::BellCount(), bells);
  }
}

TEST_F(ColourMapMenus, ChooseActiveMapPicksInTheMapDirectoryAndKeepsWhereTheDialogEnded) {
  std::filesystem::create_directories("maps/more");
  WriteFile("maps/glow.map", "4 4 4\r\n");
  WriteFile("maps/more/deep.map", "4 4 4\r\n");
  const std::filesystem::path maps = std::filesystem::current_path() / "maps";
  struct Case {
    const char* script;
    const char* activeMap;
    std::filesystem::path directory;
  };
  const Case cases[] = {
      // ".", "..", GLOW.MAP, MORE
      {"Right Right Enter", "GLOW.MAP", maps},
      {"Esc", ".MAP", maps},
      {"Right Right Right Enter Right Right Enter", "DEEP.MAP", maps / "more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    shellState.mapDirectory = maps.string();
    std::filesystem::current_path(temp_.path);
    const std::uint64_t dacWrites = platform::DacWriteCount();
    Walk(c.script, shell::ChooseActiveMap);
    EXPECT_EQ(graphics::activeMapName.str(), c.activeMap);
    EXPECT_EQ(std::filesystem::path(shellState.mapDirectory), c.directory);
    EXPECT_EQ(platform::DacWriteCount(), dacWrites);  // nothing is loaded
  }
}

}  // namespace
