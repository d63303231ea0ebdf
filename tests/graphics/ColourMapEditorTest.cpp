// The colour map editor on the emulated card: keys queued before it starts, Escape last; the
// grid, the cursor and the DAC read back from video memory and the DAC registers.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TempDirectory.h"
#include "graphics/ColourMap.h"
#include "graphics/ColourMapEditor.h"
#include "graphics/GraphicsTestMachine.h"
#include "graphics/VesaScreen.h"
#include "host/headless/HeadlessFrontEnd.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"
#include "platform/TextConsole.h"
#include "platform/VideoCard.h"

#include "platform/Font8x8.h"

namespace {

using graphics::vesaScreen;

struct Rgb {
  int red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& rgb) {
  return out << "(" << rgb.red << ", " << rgb.green << ", " << rgb.blue << ")";
}

Rgb CardRegister(int index) {
  const std::uint8_t* rgb = platform::DacRegisters() + 3 * index;
  return {rgb[0], rgb[1], rgb[2]};
}

void SetCardRegister(int index, Rgb rgb) {
  vesaScreen.SetDacColour(static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(rgb.red),
                          static_cast<std::uint8_t>(rgb.green),
                          static_cast<std::uint8_t>(rgb.blue));
}

std::uint8_t Pixel(int x, int y) {
  return vesaScreen.GetPixel(x, y)[0];
}

std::string ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FileLines(const char* name) {
  std::istringstream in(ReadFile(name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The colour of the cursor outline around cell (column, row), or -1 when its 40 pixels differ.
int FrameColour(int column, int row) {
  const int x = 11 * column;
  const int y = 11 * row;
  const int colour = Pixel(x, y);
  for (int i = 0; i <= 10; ++i) {
    for (const auto& [px, py] : std::array<std::pair<int, int>, 4>{
             {{x + i, y}, {x + i, y + 10}, {x, y + i}, {x + 10, y + i}}}) {
      if (Pixel(px, py) != colour) return -1;
    }
  }
  return colour;
}

class ColourMapEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AttachFrontEnd(nullptr);
    platform::ResetMachine();
    graphics_test::StartMachine();
    graphics::ResetColourMaps();
    ASSERT_EQ(vesaScreen.SetMode(319, 199, 8), 0);
    std::memcpy(standardPalette.data(), platform::DacRegisters(), standardPalette.size());
    platform::SetConsoleGraphicsOutput(true);
  }
  void TearDown() override { platform::SetConsoleGraphicsOutput(false); }

  // A freshly set mode: cleared screen, standard palette.
  void Fresh() { ASSERT_EQ(vesaScreen.SetMode(319, 199, 8), 0); }

  // Queues the keys (key-script names separated by blanks) and Escape, then runs the editor.
  void Run(const std::string& keys, const char* fileName = "EDIT.MAP") {
    std::istringstream names(keys);
    for (std::string name; names >> name;) {
      std::uint16_t code = 0;
      ASSERT_TRUE(platform::ParsePcKeyName(name, code)) << name;
      platform::KeyboardPush(code);
    }
    platform::KeyboardPush(0x011B);
    graphics::ColourMapEditor(fileName);
    EXPECT_EQ(platform::KeyboardPending(), 0U);
  }

  Rgb Standard(int index) const {
    const auto at = static_cast<std::size_t>(3 * index);
    return {standardPalette[at], standardPalette[at + 1], standardPalette[at + 2]};
  }

  testsupport::TempDirectory directory;
  std::array<std::uint8_t, 768> standardPalette{};
};

TEST_F(ColourMapEditorTest, DrawsEachRegisterInItsCellWithTheCursorOnTheFirst) {
  Run("");
  for (int row = 0; row <= 15; ++row) {
    for (int column = 13; column <= 28; ++column) {
      const int k = 16 * row + column - 13;
      SCOPED_TRACE("cell " + std::to_string(k));
      for (int y = 11 * row + 1; y <= 11 * row + 9; ++y) {
        for (int x = 11 * column + 1; x <= 11 * column + 9; ++x) ASSERT_EQ(Pixel(x, y), k);
      }
      EXPECT_EQ(FrameColour(column, row), k == 0 ? 7 : 0);
    }
  }
  // Nothing beyond the grid's right edge.
  EXPECT_EQ(Pixel(318, 1), 0);
  EXPECT_EQ(Pixel(319, 100), 0);
}

TEST_F(ColourMapEditorTest, RegistersZeroAndSevenAreForcedAfterTheFirstDrawLoadSaveAndRamp) {
  {
    std::ofstream out("EDIT.MAP", std::ios::binary);
    out << "252 252 252\r\n4 8 12\r\n0 0 0\r\n0 0 0\r\n0 0 0\r\n0 0 0\r\n0 0 0\r\n4 4 4\r\n";
  }
  struct Case {
    const char* keys;
  };
  const Case cases[] = {{""}, {"L"}, {"S"}, {"3"}, {"8"}, {"R S"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("keys \"") + c.keys + "\"");
    SetCardRegister(0, {10, 20, 30});
    SetCardRegister(7, {1, 2, 3});
    Run(c.keys, std::string(c.keys).find('S') != std::string::npos ? "SAVED.MAP" : "EDIT.MAP");
    EXPECT_EQ(CardRegister(0), (Rgb{0, 0, 0}));
    EXPECT_EQ(CardRegister(7), (Rgb{42, 42, 42}));
  }
  // The save before the reset kept the colour R gave register 0.
  EXPECT_EQ(FileLines("SAVED.MAP").at(0), "4  0  0  ");
}

TEST_F(ColourMapEditorTest, RampKeysFillTheDac) {
  struct Case {
    const char* key;
    int index;
    Rgb expected;
  };
  const Case cases[] = {
      {"1", 100, {25, 0, 0}}, {"1", 255, {63, 1, 1}},   {"2", 100, {0, 25, 0}},
      {"3", 254, {0, 0, 63}}, {"4", 40, {10, 10, 0}},   {"5", 40, {10, 0, 10}},
      {"6", 40, {0, 10, 10}}, {"7", 200, {50, 50, 50}}, {"7", 3, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("key ") + c.key + ", register " + std::to_string(c.index));
    Run(c.key);
    EXPECT_EQ(CardRegister(c.index), c.expected);
    EXPECT_EQ(CardRegister(0), (Rgb{0, 0, 0}));
    EXPECT_EQ(CardRegister(7), (Rgb{42, 42, 42}));
  }
}

// Key 8: each channel is i div d for one divisor d of 1..8 (the card keeps the low 6 bits).
TEST_F(ColourMapEditorTest, RandomRampUsesOneDivisorPerChannel) {
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Run("8");
    for (int channel = 0; channel < 3; ++channel) {
      int matching = 0;
      for (int d = 1; d <= 8; ++d) {
        bool all = true;
        for (int i = 1; i < 256; ++i) {
          if (i == 7) continue;
          all = all && platform::DacRegisters()[3 * i + channel] == ((i / d) & 63);
        }
        if (all) ++matching;
      }
      EXPECT_EQ(matching, 1) << "channel " << channel;
    }
  }
}

TEST_F(ColourMapEditorTest, CursorKeysMoveTheOutlineWithWrapAndRActsOnTheNewCell) {
  struct Case {
    const char* keys;
    int column, row;
  };
  const Case cases[] = {
      {"Left", 28, 0},
      {"Up", 13, 15},
      {"Right", 14, 0},
      {"Down", 13, 1},
      {"Left Up", 28, 15},
      {"Right Right Right Right Right Right Right Right Right Right Right Right Right Right "
       "Right Right",
       13, 0},
      {"Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up", 13, 0},
      {"Down Down Right F1", 14, 2},  // another extended key leaves the cursor
      {"Home", 13, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("keys \"") + c.keys + "\"");
    Fresh();
    const int k = 16 * c.row + c.column - 13;
    Run(std::string(c.keys) + " R");
    EXPECT_EQ(FrameColour(c.column, c.row), 7);
    if (c.column != 13 || c.row != 0) {
      EXPECT_EQ(FrameColour(13, 0), 0);
    }
    Rgb expected = k == 0 ? Rgb{0, 0, 0} : Standard(k);
    expected.red = expected.red == 63 ? 0 : expected.red + 1;
    EXPECT_EQ(CardRegister(k), expected) << "register " << k;
  }
}

TEST_F(ColourMapEditorTest, ColourKeysStepWithWrapInEitherCase) {
  // Register 1 of the standard palette is (0, 0, 42).
  struct Case {
    const char* key;
    int presses;
    Rgb expected;
  };
  const Case cases[] = {
      {"R", 1, {1, 0, 42}},  {"R", 63, {63, 0, 42}}, {"R", 64, {0, 0, 42}},
      {"r", 65, {1, 0, 42}}, {"G", 64, {0, 0, 42}},  {"g", 2, {0, 2, 42}},
      {"B", 21, {0, 0, 63}}, {"b", 22, {0, 0, 0}},   {"B", 64, {0, 0, 42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " x " + std::to_string(c.presses));
    Fresh();
    std::string keys = "Right";
    for (int i = 0; i < c.presses; ++i) keys += std::string(" ") + c.key;
    Run(keys);
    EXPECT_EQ(CardRegister(1), c.expected);
  }
}

TEST_F(ColourMapEditorTest, SaveWritesTheEditedDac) {
  Run("Right R R g S");
  const std::vector<std::string> lines = FileLines("EDIT.MAP");
  ASSERT_EQ(lines.size(), 256U);
  EXPECT_EQ(lines[0], "0  0  0  ");
  EXPECT_EQ(lines[1], "8  4  168  ");
  EXPECT_EQ(lines[7], "168  168  168  ");
  EXPECT_EQ(lines[15], "252  252  252  ");
  EXPECT_EQ(vesaScreen.palette.entries[1].red, 2);
  EXPECT_EQ(platform::BellCount(), 0U);
}

TEST_F(ColourMapEditorTest, LoadPutsTheFileBackOverEdits) {
  {
    std::ofstream out("EDIT.MAP", std::ios::binary);
    out << "252 252 252\r\n4 8 12\r\n16 20 24\r\n";
  }
  Run("Right R R R L");
  EXPECT_EQ(CardRegister(1), (Rgb{1, 2, 3}));
  EXPECT_EQ(CardRegister(2), (Rgb{4, 5, 6}));
  EXPECT_EQ(CardRegister(15), (Rgb{0, 0, 0}));
  EXPECT_EQ(CardRegister(0), (Rgb{0, 0, 0}));
  // The palette holds the map as loaded, register 0 included.
  EXPECT_EQ(vesaScreen.palette.entries[0].red, 63);

  // After a load the cursor keys read the loaded colours.
  Run("Right Right R");
  EXPECT_EQ(CardRegister(2), (Rgb{5, 5, 6}));
}

TEST_F(ColourMapEditorTest, FailedLoadOrSaveRingsTheBellAndKeepsTheDac) {
  struct Case {
    const char* keys;
    const char* fileName;
    std::uint32_t bells;
  };
  const Case cases[] = {
      {"L", "MISSING.MAP", 1},
      {"S", "NO-SUCH-DIR/NEW.MAP", 1},
      {"L L", "NO-SUCH-DIR/NEW.MAP", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " on " + c.fileName);
    Fresh();
    const std::uint32_t before = platform::BellCount();
    Run(c.keys, c.fileName);
    EXPECT_EQ(platform::BellCount() - before, c.bells);
    EXPECT_EQ(CardRegister(15), Standard(15));
    EXPECT_EQ(CardRegister(100), Standard(100));
  }
}

// Keys from a key script through the headless front end, which hands each one over only when
// the editor's polling loop sits idle; the snapshot shows the editor's screen.
TEST_F(ColourMapEditorTest, RunsFromAKeyScriptAndItsScreenCanBeSnapped) {
  std::string error;
  auto frontEnd = host::MakeHeadlessFrontEnd(
      "Right Right Right R R R G Down snap:editor Up Left B S Esc", error);
  ASSERT_TRUE(frontEnd) << error;
  platform::AttachFrontEnd(frontEnd.get());
  // The script ends with the editor; running out of keys earlier is a failure, not an exit.
  platform::SetCloseHandler([] {
    std::fprintf(stderr, "the key script ran out while the editor waited\n");
    std::_Exit(86);
  });
  graphics::ColourMapEditor("EDIT.MAP");
  platform::SetCloseHandler(nullptr);
  platform::AttachFrontEnd(nullptr);

  EXPECT_TRUE(std::filesystem::exists("editor.txt"));
  EXPECT_GT(std::filesystem::file_size("editor.png"), 0U);
  // Register 3, standard (0, 42, 42), got three reds and a green; register 2 one blue.
  const std::vector<std::string> lines = FileLines("EDIT.MAP");
  ASSERT_EQ(lines.size(), 256U);
  EXPECT_EQ(lines[3], "12  172  168  ");
  EXPECT_EQ(lines[2], "0  168  4  ");
}

// The character drawn at a cell of the 40 x 25 grid, matched against the font; '?' when no
// glyph matches and '#' when a pixel of it is not in the text colour 7.
char CellChar(int column, int row) {
  const int x0 = (column - 1) * 8;
  const int y0 = (row - 1) * 8;
  std::array<std::uint8_t, 8> bits{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t p = Pixel(x0 + x, y0 + y);
      if (p == 0) continue;
      if (p != 7) return '#';
      bits[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
    }
  }
  for (int code = 32; code < 127; ++code) {
    if (std::memcmp(&platform::kFont8x8[static_cast<std::size_t>(code) * 8], bits.data(), 8) == 0) {
      return static_cast<char>(code);
    }
  }
  return '?';
}

std::string RowText(int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) text.push_back(CellChar(column, row));
  return text;
}

TEST_F(ColourMapEditorTest, TextsStandAtTheirRowsInGrey) {
  Run("");
  struct Case {
    int row;
    std::string text;
  };
  const Case cases[] = {
      {1, "ESC = END"},     {2, ""},
      {3, "L = LOAD"},      {5, "S = SAVE"},
      {7, "UPDATE COLORS"}, {9, "R = RED"},
      {11, "G = GREEN"},    {13, "B = BLUE"},
      {15, "1..7 = PAL"},   {17, "8 = RANDOM"},
      {19, "MOVE IT WITH"}, {21, "CURSOR KEYS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    // Columns 1..17 lie left of the grid.
    EXPECT_EQ(RowText(c.row, 1, 17), c.text + std::string(17 - c.text.size(), ' '));
  }
  EXPECT_EQ(RowText(24, 1, 40), "COLOR:     RED:    GREEN:    BLUE:      ");
}

TEST_F(ColourMapEditorTest, ValueFieldsShowTheCellAndAreClearedBeforeEachWrite) {
  struct Case {
    const char* keys;
    std::string row24;
  };
  const Case cases[] = {
      {"", "COLOR:     RED:    GREEN:    BLUE:      "},
      {"Left", "COLOR: 15  RED: 63 GREEN: 63 BLUE:  63  "},
      {"Up Left", "COLOR: 255 RED: 0  GREEN: 0  BLUE:  0   "},
      {"Up Left Down Right", "COLOR: 0   RED: 0  GREEN: 0  BLUE:  0   "},
      {"Left R", "COLOR: 15  RED: 0  GREEN: 63 BLUE:  63  "},
      {"Right b b b", "COLOR: 1   RED: 0  GREEN: 0  BLUE:  45  "},
      {"Left 7", "COLOR: 15  RED: 63 GREEN: 63 BLUE:  63  "},  // a ramp leaves the fields
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("keys \"") + c.keys + "\"");
    Fresh();
    Run(c.keys);
    EXPECT_EQ(RowText(24, 1, 40), c.row24);
  }
}

}  // namespace
