#include "graphics/ColourMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FakeDac.h"
#include "TempDirectory.h"

namespace {

using graphics::Palette;
using graphics::PaletteEntry;
using testsupport::fakeDac;
using testsupport::FakeDac;

struct Rgb {
  int red, green, blue;
};

std::string Show(const PaletteEntry& entry) {
  return "(" + std::to_string(entry.red) + ", " + std::to_string(entry.green) + ", " +
         std::to_string(entry.blue) + ")";
}

void ExpectRegister(const Palette& palette, int index, Rgb expected) {
  const PaletteEntry& entry = palette.entries[static_cast<std::size_t>(index)];
  EXPECT_EQ(entry.red, expected.red) << "register " << index << " is " << Show(entry);
  EXPECT_EQ(entry.green, expected.green) << "register " << index << " is " << Show(entry);
  EXPECT_EQ(entry.blue, expected.blue) << "register " << index << " is " << Show(entry);
}

// The first register in which the two palettes differ, or -1.
int FirstDifference(const Palette& a, const Palette& b) {
  for (std::size_t i = 0; i < 256; ++i) {
    if (std::memcmp(&a.entries[i], &b.entries[i], sizeof(PaletteEntry)) != 0)
      return static_cast<int>(i);
  }
  return -1;
}

bool AllBlackFrom(const Palette& palette, int first) {
  for (int i = first; i < 256; ++i) {
    const PaletteEntry& entry = palette.entries[static_cast<std::size_t>(i)];
    if (entry.red != 0 || entry.green != 0 || entry.blue != 0) return false;
  }
  return true;
}

Palette Filled(std::uint8_t level) {
  Palette palette;
  for (PaletteEntry& entry : palette.entries) entry = {level, level, level};
  return palette;
}

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- The text form -----------------------------------------------------------------------

struct ParseCase {
  const char* what;
  std::string text;
  ErrorCode result;
  std::vector<std::pair<int, Rgb>> registers;  // checked after the parse
  int blackFrom;                               // registers from here on must be black
};

TEST(ColourMapParse, ReadsNumbersAsTextFilesDo) {
  const std::vector<ParseCase> cases = {
      {"levels are the values shifted right by 2", "255 128 7\r\n", 0, {{0, {63, 32, 1}}}, 1},
      {"only the low 8 bits count",
       "256 0 0\r\n257 511 1023\r\n",
       0,
       {{0, {0, 0, 0}}, {1, {0, 63, 63}}},
       2},
      {"negative numbers in two's complement",
       "-1 -4 -256\r\n-3 -253 -512\r\n",
       0,
       {{0, {63, 63, 0}}, {1, {63, 0, 0}}},
       2},
      {"digits beyond any integer size",
       "99999999999999999999999 -99999999999999999999999 +8",
       0,
       {{0, {63, 0, 2}}},
       1},
      {"tabs and blanks around numbers, junk after the third",
       "\t 8\t\t12   16 ; a comment\r\n4 4 4",
       0,
       {{0, {2, 3, 4}}, {1, {1, 1, 1}}},
       2},
      {"LF line ends", "4 8 12\n16 20 24\n", 0, {{0, {1, 2, 3}}, {1, {4, 5, 6}}}, 2},
      {"CR line ends", "4 8 12 x\r16 20 24\r", 0, {{0, {1, 2, 3}}, {1, {4, 5, 6}}}, 2},
      {"an entry may span lines",
       "4\r\n\r\n8\r\n12 99 99\r\n16 20 24",
       0,
       {{0, {1, 2, 3}}, {1, {4, 5, 6}}},
       2},
      {"a short file leaves the rest black", "4 4 4\r\n8 8 8\r\n", 0, {{1, {2, 2, 2}}}, 2},
      {"an entry cut short by the end keeps its numbers",
       "4 8 12\r\n16 20",
       0,
       {{1, {4, 5, 0}}},
       2},
      {"an empty text is an all-black map", "", 0, {}, 0},
      {"blank lines only", "\r\n \t\r\n\n", 0, {}, 0},
      {"Ctrl-Z ends the text",
       "4 4 4\r\n\x1a"
       "8 8 8\r\n",
       0,
       {{0, {1, 1, 1}}},
       1},
      {"a word that is not a number", "12 abc 3\r\n", 3, {}, 0},
      {"digits followed by letters", "4 4 4\r\n12 5x 3\r\n", 3, {{0, {1, 1, 1}}}, 1},
      {"a sign alone", "- 4 4", 3, {}, 0},
      {"a decimal point", "1.5 2 3", 3, {}, 0},
      {"a hexadecimal number", "$FF 0 0", 3, {}, 0},
      {"a sign inside the number", "4-4 4 4", 3, {}, 0},
      {"binary junk", std::string("\x00\x01\xff\x80", 4), 3, {}, 0},
      {"a text error after good entries keeps them",
       "4 4 4\r\n8 8 8\r\nred",
       3,
       {{0, {1, 1, 1}}, {1, {2, 2, 2}}},
       2},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    Palette palette = Filled(33);  // the parse must clear what was there
    EXPECT_EQ(graphics::ParseColourMap(c.text, palette), c.result);
    for (const auto& [index, rgb] : c.registers) ExpectRegister(palette, index, rgb);
    EXPECT_TRUE(AllBlackFrom(palette, c.blackFrom));
  }
}

TEST(ColourMapParse, StopsAfter256EntriesWhateverFollows) {
  std::string text;
  for (int i = 0; i < 256; ++i) text += std::to_string(i) + " 4 8\r\n";
  text += "this is not a colour\r\n1 2 3\r\n";
  Palette palette;
  EXPECT_EQ(graphics::ParseColourMap(text, palette), 0);
  ExpectRegister(palette, 0, {0, 1, 2});
  ExpectRegister(palette, 255, {63, 1, 2});
}

TEST(ColourMapParse, ToleratesVeryLongLines) {
  const std::string junk(100000, 'x');
  const std::string blanks(70000, ' ');
  Palette palette;
  ASSERT_EQ(graphics::ParseColourMap("4 8 12 " + junk + "\r\n" + blanks + "16 20 24", palette), 0);
  ExpectRegister(palette, 0, {1, 2, 3});
  ExpectRegister(palette, 1, {4, 5, 6});
}

TEST(ColourMapFormat, WritesLevelsTimesFourWithTwoBlanksAndCrLf) {
  Palette palette;
  palette.entries[0] = {63, 32, 1};
  palette.entries[1] = {0, 10, 0};
  palette.entries[255] = {99, 64, 255};  // beyond 6 bits: the DAC keeps only those
  const std::string text = graphics::FormatColourMap(palette);
  EXPECT_EQ(text.substr(0, 30), "252  128  4  \r\n0  40  0  \r\n0  ");
  EXPECT_EQ(text.substr(text.size() - 15), "140  0  252  \r\n");
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    ++count;
    EXPECT_EQ(line.back(), '\r');
  }
  EXPECT_EQ(count, 256);
}

TEST(ColourMapFormat, ParsesBackToTheSameLevels) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 50; ++round) {
    Palette palette;
    for (PaletteEntry& entry : palette.entries) {
      entry = {static_cast<std::uint8_t>(random() % 64), static_cast<std::uint8_t>(random() % 64),
               static_cast<std::uint8_t>(random() % 64)};
    }
    Palette back = Filled(1);
    ASSERT_EQ(graphics::ParseColourMap(graphics::FormatColourMap(palette), back), 0);
    ASSERT_EQ(FirstDifference(palette, back), -1) << "round " << round;
  }
}

// Random texts over an alphabet weighted toward what a map holds, plus any byte.
std::string RandomText(std::mt19937& random, std::size_t maxLength) {
  static const std::string kAlphabet = "0123456789012345678901234567890123456789  \t\r\n\n+--\x1a";
  std::string text(random() % (maxLength + 1), ' ');
  for (char& c : text) {
    c = random() % 20 == 0 ? static_cast<char>(random() % 256)
                           : kAlphabet[random() % kAlphabet.size()];
  }
  return text;
}

TEST(ColourMapParse, RandomTextsGiveValidLevelsOrAnError) {
  std::mt19937 random(7);
  int accepted = 0;
  for (int round = 0; round < 5000; ++round) {
    const std::string text = RandomText(random, round % 10 == 0 ? 20000 : 600);
    Palette palette;
    const ErrorCode result = graphics::ParseColourMap(text, palette);
    ASSERT_TRUE(result == 0 || result == 3) << "round " << round;
    for (const PaletteEntry& entry : palette.entries) {
      ASSERT_LE(entry.red, 63);
      ASSERT_LE(entry.green, 63);
      ASSERT_LE(entry.blue, 63);
    }
    if (result == 0) {
      ++accepted;
      Palette back;
      ASSERT_EQ(graphics::ParseColourMap(graphics::FormatColourMap(palette), back), 0);
      ASSERT_EQ(FirstDifference(palette, back), -1) << "round " << round;
    }
  }
  EXPECT_GT(accepted, 0);  // the alphabet does produce valid maps, so both roads ran
}

// --- Files -------------------------------------------------------------------------------

TEST(ColourMapLoad, ShortFileLoadsAllRegistersWithTheRestBlack) {
  testsupport::TempDirectory directory;
  std::string text;
  for (int i = 0; i < 10; ++i) text += std::to_string(4 * i + 4) + "  8  12  \r\n";
  WriteFile("TEN.MAP", text);
  testsupport::FillFakeDacWithPattern();
  Palette palette = Filled(5);
  ASSERT_EQ(graphics::LoadColourMap("TEN.MAP", palette, FakeDac()), 0);
  EXPECT_EQ(fakeDac.blockWrites, 1);
  ExpectRegister(fakeDac.registers, 0, {1, 2, 3});
  ExpectRegister(fakeDac.registers, 9, {10, 2, 3});
  EXPECT_TRUE(AllBlackFrom(fakeDac.registers, 10));
  EXPECT_EQ(FirstDifference(palette, fakeDac.registers), -1);
}

TEST(ColourMapLoad, FailureGivesReadErrorAndLeavesTheDac) {
  struct FailCase {
    const char* what;
    const char* name;
    std::optional<std::string> bytes;  // nullopt: the name is made a directory, or is missing
    bool directory;
  };
  const std::vector<FailCase> cases = {
      {"a missing file", "NONE.MAP", std::nullopt, false},
      {"a directory", "DIR.MAP", std::nullopt, true},
      {"a word that is not a number", "WORD.MAP", "4 4 4\r\nred green blue\r\n", false},
      {"binary junk", "JUNK.MAP", std::string("\x89PNG\r\n\x1a\n\0\0", 10), false},
      {"an empty name", "", std::nullopt, false},
  };
  testsupport::TempDirectory directory;
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bytes) WriteFile(c.name, *c.bytes);
    if (c.directory) std::filesystem::create_directory(c.name);
    testsupport::FillFakeDacWithPattern();
    const Palette before = fakeDac.registers;
    Palette palette = Filled(9);
    EXPECT_EQ(graphics::LoadColourMap(c.name, palette, FakeDac()), 3);
    EXPECT_EQ(fakeDac.blockWrites, 0);
    EXPECT_EQ(FirstDifference(before, fakeDac.registers), -1);
    EXPECT_NE(FirstDifference(palette, Filled(9)), -1) << "the palette is cleared first";
  }
}

TEST(ColourMapLoad, EmptyFileLoadsAnAllBlackMap) {
  testsupport::TempDirectory directory;
  WriteFile("EMPTY.MAP", "");
  testsupport::FillFakeDacWithPattern();
  Palette palette;
  EXPECT_EQ(graphics::LoadColourMap("EMPTY.MAP", palette, FakeDac()), 0);
  EXPECT_EQ(fakeDac.blockWrites, 1);
  EXPECT_TRUE(AllBlackFrom(fakeDac.registers, 0));
}

// The file is read in blocks; a text that crosses block ends reads as the same text in memory.
TEST(ColourMapLoad, FileReadsAsItsTextDoes) {
  testsupport::TempDirectory directory;
  std::mt19937 random(99);
  for (int round = 0; round < 200; ++round) {
    std::string text = RandomText(random, 12000);
    if (round % 2 == 0) {  // mostly valid maps with long padding, so entries cross block ends
      text.clear();
      for (int i = 0; i < 256; ++i) {
        text += std::string(random() % 40, ' ') + std::to_string(random() % 300) + " " +
                std::to_string(random() % 300) + "\t" + std::to_string(random() % 300) +
                std::string(random() % 30, 'z') + (random() % 2 ? "\r\n" : "\n");
      }
    }
    WriteFile("R.MAP", text);
    Palette fromText;
    const ErrorCode textResult = graphics::ParseColourMap(text, fromText);
    testsupport::FillFakeDacWithPattern();
    Palette fromFile;
    ASSERT_EQ(graphics::LoadColourMap("R.MAP", fromFile, FakeDac()), textResult) << round;
    ASSERT_EQ(FirstDifference(fromText, fromFile), -1) << "round " << round;
  }
}

TEST(ColourMapSave, WritesTheDacAsItIsNow) {
  testsupport::TempDirectory directory;
  testsupport::FillFakeDacWithPattern();
  Palette palette;
  ASSERT_EQ(graphics::SaveColourMap("NOW.MAP", palette, FakeDac()), 0);
  EXPECT_EQ(FirstDifference(palette, fakeDac.registers), -1);
  EXPECT_EQ(ReadFile("NOW.MAP"), graphics::FormatColourMap(fakeDac.registers));
  EXPECT_EQ(ReadFile("NOW.MAP").substr(0, 31), "0  84  168  \r\n4  88  172  \r\n8  ");
}

TEST(ColourMapSave, LoadThenSaveReproducesMultiplesOfFour) {
  testsupport::TempDirectory directory;
  std::string text;
  Palette expected;
  for (int i = 0; i < 256; ++i) {
    const int red = (i * 4) % 256, green = 252 - red, blue = (i * 12) % 256;
    text += std::to_string(red) + "\t" + std::to_string(green) + " " + std::to_string(blue) +
            (i % 3 == 0 ? "\n" : " old layout\r\n");
    expected.entries[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(red / 4),
                                                     static_cast<std::uint8_t>(green / 4),
                                                     static_cast<std::uint8_t>(blue / 4)};
  }
  WriteFile("IN.MAP", text);
  testsupport::FillFakeDacWithPattern();
  Palette palette;
  ASSERT_EQ(graphics::LoadColourMap("IN.MAP", palette, FakeDac()), 0);
  ASSERT_EQ(graphics::SaveColourMap("OUT.MAP", palette, FakeDac()), 0);
  EXPECT_EQ(FirstDifference(expected, palette), -1);
  EXPECT_EQ(ReadFile("OUT.MAP"), graphics::FormatColourMap(expected));
  // Saved again over itself, the file does not change.
  ASSERT_EQ(graphics::LoadColourMap("OUT.MAP", palette, FakeDac()), 0);
  ASSERT_EQ(graphics::SaveColourMap("OUT.MAP", palette, FakeDac()), 0);
  EXPECT_EQ(ReadFile("OUT.MAP"), graphics::FormatColourMap(expected));
}

TEST(ColourMapSave, UnwritableNameGivesWriteError) {
  testsupport::TempDirectory directory;
  std::filesystem::create_directory("SUB.MAP");
  testsupport::FillFakeDacWithPattern();
  Palette palette;
  for (const char* name : {"SUB.MAP", "NODIR/X.MAP", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(graphics::SaveColourMap(name, palette, FakeDac()), 4);
  }
}

// --- Generated palettes ------------------------------------------------------------------

TEST(RampPalette, KeyOneIsARedRampWithTheEditorColours) {
  testsupport::FillFakeDacWithPattern();
  graphics::RampPalette(*graphics::RampKeyDivisors('1'), FakeDac());
  ExpectRegister(fakeDac.registers, 100, {25, 0, 0});
  ExpectRegister(fakeDac.registers, 255, {63, 1, 1});
  ExpectRegister(fakeDac.registers, 254, {63, 0, 0});
  ExpectRegister(fakeDac.registers, 0, {0, 0, 0});
  ExpectRegister(fakeDac.registers, 7, {42, 42, 42});
  EXPECT_EQ(fakeDac.blockWrites, 0);
}

TEST(RampPalette, EachKeyRampsItsChannels) {
  struct KeyCase {
    char key;
    Rgb at200;
  };
  const KeyCase cases[] = {
      {'1', {50, 0, 0}},  {'2', {0, 50, 0}},  {'3', {0, 0, 50}},   {'4', {50, 50, 0}},
      {'5', {50, 0, 50}}, {'6', {0, 50, 50}}, {'7', {50, 50, 50}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string("key ") + c.key);
    testsupport::FillFakeDacWithPattern();
    const auto divisors = graphics::RampKeyDivisors(c.key);
    ASSERT_TRUE(divisors.has_value());
    graphics::RampPalette(*divisors, FakeDac());
    ExpectRegister(fakeDac.registers, 200, c.at200);
  }
  for (char key : {'0', '8', '9', 'a', '\0'}) EXPECT_FALSE(graphics::RampKeyDivisors(key));
}

TEST(RampPalette, KeySevenIsAGreyRamp) {
  testsupport::FillFakeDacWithPattern();
  graphics::RampPalette(*graphics::RampKeyDivisors('7'), FakeDac());
  for (int i = 0; i < 256; ++i) {
    const int level = i == 7 ? 42 : i / 4;
    ExpectRegister(fakeDac.registers, i, {level, level, level});
  }
}

TEST(RampPalette, SmallDivisorsGoUnchangedAndZeroNeverDivides) {
  testsupport::FillFakeDacWithPattern();
  graphics::RampPalette({1, 2, 0}, FakeDac());
  ExpectRegister(fakeDac.registers, 200, {200, 100, 200});
  ExpectRegister(fakeDac.registers, 255, {255, 127, 255});
}

std::vector<double> uniformValues;
std::size_t uniformNext = 0;
double ScriptedUniform() noexcept {
  return uniformNext < uniformValues.size() ? uniformValues[uniformNext++] : 0.0;
}

TEST(RampPalette, RandomDivisorsRunFromOneToEightInRedGreenBlueOrder) {
  struct RandomCase {
    std::vector<double> draws;
    Rgb divisors;
  };
  const std::vector<RandomCase> cases = {
      {{0.0, 0.5, 0.9999999999999999}, {1, 5, 8}},
      {{0.125, 0.124, 0.875}, {2, 1, 8}},
      {{1.0, -0.25, std::nan("")}, {8, 1, 1}},  // a generator out of its range is clamped
  };
  for (const RandomCase& c : cases) {
    SCOPED_TRACE(c.draws[0]);
    uniformValues = c.draws;
    uniformNext = 0;
    const graphics::RampDivisors divisors = graphics::RandomRampDivisors(ScriptedUniform);
    EXPECT_EQ(divisors.red, c.divisors.red);
    EXPECT_EQ(divisors.green, c.divisors.green);
    EXPECT_EQ(divisors.blue, c.divisors.blue);
    EXPECT_EQ(uniformNext, 3U);
  }
}

TEST(ActiveMapName, EmptyAfterResetAndCutTo255Characters) {
  graphics::activeMapName = std::string(300, 'A') + ".MAP";
  EXPECT_EQ(graphics::activeMapName.size(), 255U);
  graphics::ResetColourMaps();
  EXPECT_TRUE(graphics::activeMapName.empty());
}

}  // namespace
