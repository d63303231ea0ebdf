// The picture view: its keys, the colour cycling, the palette keys, the automatic names of the
// "S" key and the zoom key.
#include "shell/view/PictureView.h"
#include "shell/view/PictureWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/AutoSave.h"
#include "host/headless/HeadlessFrontEnd.h"
#include "platform/VideoCard.h"
#include "shell/PictureViewFixture.h"
#include "shell/view/PictureViewState.h"
#include "shell/view/ViewHistory.h"

namespace shell {
namespace {

using pictureview_test::PictureViewTest;
using pictureview_test::ReadAll;
using pictureview_test::WriteText;

// Each code holds the scan code in the high byte and the character in the low byte, so Space is
// 0x39 and 0x20. The grey arrow keys carry 0xE0 in the low byte and the keypad arrows 0, which
// gives one direction two codes: 0x48E0 and 0x4800 for up.
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kSpace = 0x3920;
constexpr std::uint16_t kUp = 0x48E0;
constexpr std::uint16_t kDown = 0x50E0;
constexpr std::uint16_t kLeft = 0x4BE0;
constexpr std::uint16_t kRight = 0x4DE0;
constexpr std::uint16_t kHome = 0x47E0;
constexpr std::uint16_t kDel = 0x53E0;
constexpr std::uint16_t kPadUp = 0x4800;
constexpr std::uint16_t kPadDown = 0x5000;
constexpr std::uint16_t kPlus = 0x0D2B;
constexpr std::uint16_t kMinus = 0x0C2D;
constexpr std::uint16_t kLowerS = 0x1F73;
constexpr std::uint16_t kUpperP = 0x1950;
constexpr std::uint16_t kUpperZ = 0x2C5A;
constexpr std::uint16_t kLowerZ = 0x2C7A;
constexpr std::uint16_t kUpperM = 0x324D;
constexpr std::uint16_t kLowerM = 0x326D;
constexpr std::uint16_t kUpperI = 0x1749;
constexpr std::uint16_t kLowerR = 0x1372;
constexpr std::uint16_t kUpperL = 0x264C;
constexpr std::uint16_t kOtherKey = 0x2D78;  // x

// Returns a copy of the three bytes at index * 3, so a colour taken before a key or a step can
// still be compared after the DAC has changed. The index must lie in 0 to 255; it is not checked
// here.
std::array<std::uint8_t, 3> Register(int index) {
  const std::uint8_t* dac = platform::DacRegisters();
  return {dac[index * 3], dac[index * 3 + 1], dac[index * 3 + 2]};
}

// Every register a different red, green and blue, 6-bit.
void LoadDistinctDac() {
  graphics::Palette palette;
  for (int i = 0; i < 256; ++i) {
    palette.entries[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i % 64),
                                                    static_cast<std::uint8_t>((i * 5 + 7) % 64),
                                                    static_cast<std::uint8_t>((i * 11 + 3) % 64)};
  }
  graphics::vesaScreen.WriteDacBlock(palette);
}

// Each press moves the pause by 1 ms, up for shorter and down for longer, and stops at the ends: 1
// stays 1 and 2000 stays 2000. The grey arrows and the keypad arrows must act alike, and HandleKey
// returns true because none of these keys ends the view.
TEST_F(PictureViewTest, PauseKeysStayWithinOneToTwoThousand) {
  struct Case {
    std::uint16_t pause;
    std::uint16_t key;
    std::uint16_t expected;
  };
  const Case cases[] = {{1, kUp, 1},         {2, kUp, 1},     {50, kUp, 49},    {2000, kDown, 2000},
                        {1999, kDown, 2000}, {50, kDown, 51}, {50, kPadUp, 49}, {50, kPadDown, 51}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pause " << c.pause << " key " << std::hex << c.key);
    PictureViewState view;
    view.pauseMs = c.pause;
    EXPECT_TRUE(view.HandleKey(c.key));
    EXPECT_EQ(view.pauseMs, c.expected);
  }
}

TEST_F(PictureViewTest, KeysSwitchCyclingAndDirectionAndEndTheView) {
  struct Case {
    const char* name;
    std::uint16_t key;
    bool stays;
    bool cycling;
    bool forward;
  };
  // From cycling off and the backward direction.
  const Case cases[] = {
      {"Space starts cycling", kSpace, true, true, false},
      {"+ goes forward", kPlus, true, false, true},
      {"Left arrow goes forward", kLeft, true, false, true},
      {"- stays backward", kMinus, true, false, false},
      {"Right arrow stays backward", kRight, true, false, false},
      {"another key does nothing", kOtherKey, true, false, false},
      {"M ends", kUpperM, false, false, false},
      {"m ends", kLowerM, false, false, false},
      {"Esc ends", kEsc, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureViewState view;
    // The direction is set to backward by hand, so that "+" and the left arrow show a change while
    // "-" and the right arrow must leave it alone.
    view.forward = false;
    // The result of HandleKey is the view's signal to go on: true stays, false ends it. The ending
    // keys must not alter cycling or direction on their way out.
    EXPECT_EQ(view.HandleKey(c.key), c.stays);
    EXPECT_EQ(view.cycling, c.cycling);
    EXPECT_EQ(view.forward, c.forward);
  }
  // Space is a toggle, so the second press has to switch cycling off again.
  PictureViewState view;
  view.HandleKey(kSpace);
  view.HandleKey(kSpace);
  EXPECT_FALSE(view.cycling);
}

// One Step copies the table entry at source into the register at target, then moves both on. The
// targets run through 1 to 254 and leave out 0 and 255. A pass is 255 steps, entries 0 to 254
// forward or 255 down to 1 backward, one more than there are targets, so each pass ends with the
// colours shifted by one register. The return value follows the source: target 7 with source 254
// gives 8, 0 and true, although the target has not wrapped.
TEST_F(PictureViewTest, CyclingStepsTargetAndSourceAndPausesAfterAPass) {
  struct Case {
    const char* name;
    bool forward;
    std::uint8_t target, source;
    std::uint8_t nextTarget, nextSource;
    bool passEnded;
  };
  const Case cases[] = {
      {"forward", true, 1, 0, 2, 1, false},
      {"forward: register 254 is followed by 1", true, 254, 10, 1, 11, false},
      {"forward: entry 254 ends the pass", true, 7, 254, 8, 0, true},
      {"backward", false, 100, 100, 99, 99, false},
      {"backward: register 2 is followed by 254", false, 2, 50, 254, 49, false},
      {"backward: from register 1 on to 254", false, 1, 50, 254, 49, false},
      {"backward: entry 1 ends the pass", false, 30, 1, 29, 255, true},
      {"backward: from entry 0 on to 255", false, 30, 0, 29, 255, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadDistinctDac();
    PictureViewState view;
    view.Start();
    // The entry is read before Step because Step changes source. Target and source are set after
    // Start, which gives them its own starting values.
    const auto entry = view.red[c.source];
    const auto untouched0 = Register(0);
    const auto untouched255 = Register(255);
    view.target = c.target;
    view.source = c.source;
    EXPECT_EQ(view.Step(c.forward), c.passEnded);
    EXPECT_EQ(view.target, c.nextTarget);
    EXPECT_EQ(view.source, c.nextSource);
    // Red alone is compared here; the other channels are covered by the tests that compare whole
    // registers.
    EXPECT_EQ(Register(c.target)[0], entry);
    EXPECT_EQ(Register(0), untouched0);
    EXPECT_EQ(Register(255), untouched255);
  }
}

TEST_F(PictureViewTest, CyclingRunsUntilAKeyIsWaiting) {
  ShowPicture(1);
  LoadDistinctDac();
  // After Start the target is register 1 and the source entry 0, so the first step must put the
  // old colour of register 0 into register 1. Register 2 is kept to show that no second step
  // followed.
  const auto entry0 = Register(0);
  const auto register2 = Register(2);
  PictureViewState view;
  view.Start();
  EXPECT_TRUE(view.HandleKey(kSpace));
  // A key is already waiting: the cycling writes one register and stops.
  Keys({kOtherKey});
  // Cycle writes before it looks at the keyboard, so a waiting key still lets one step through. It
  // leaves that key in the buffer for the caller to read, which is why one key is still pending
  // below.
  view.Cycle();
  EXPECT_EQ(Register(1), entry0);
  EXPECT_EQ(Register(2), register2);
  EXPECT_EQ(view.target, 2);
  EXPECT_EQ(platform::KeyboardPending(), 1u);
}

// An empty buffer at the end shows that cycling gave way to each waiting key and that the view
// read as far as Esc. Without the Esc at the end of the list nothing here would end the view.
TEST_F(PictureViewTest, TheViewCyclesBetweenKeysAndEndsOnEscape) {
  ShowPicture(1);
  // Space, another key and Esc: the view writes one register before each of the last two.
  Keys({kSpace, kOtherKey, kEsc});
  ViewPicture();
  EXPECT_EQ(platform::KeyboardPending(), 0u);
}

TEST_F(PictureViewTest, InversionsApplyTheTablesMovedOnByOnePlace) {
  struct Case {
    const char* name;
    std::uint16_t key;
    bool red, green, blue;
  };
  const Case cases[] = {{"I inverts all three", kUpperI, true, true, true},
                        {"r inverts red", kLowerR, true, false, false},
                        {"G inverts green", 0x2247, false, true, false},
                        {"b inverts blue", 0x3062, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadDistinctDac();
    std::vector<std::array<std::uint8_t, 3>> before;
    // The colours are copied before the view touches the DAC, since the expected values below are
    // worked out from them.
    for (int i = 0; i < 256; ++i) before.push_back(Register(i));
    PictureViewState view;
    view.Start();
    view.HandleKey(c.key);
    // Builds the colour a register should show for an entry: each inverted channel becomes 63
    // minus its value, the 6-bit complement, so 10 turns into 53. Channels the key does not name
    // stay as they were.
    auto inverted = [&](int entry) {
      std::array<std::uint8_t, 3> colour = before[static_cast<std::size_t>(entry)];
      if (c.red) colour[0] = static_cast<std::uint8_t>(63 - colour[0]);
      if (c.green) colour[1] = static_cast<std::uint8_t>(63 - colour[1]);
      if (c.blue) colour[2] = static_cast<std::uint8_t>(63 - colour[2]);
      return colour;
    };
    // One pass of 255 steps from register 1 and entry 0: register r takes entry r - 1, and
    // register 1 is written twice, last with entry 254.
    EXPECT_EQ(Register(0), before[0]);
    EXPECT_EQ(Register(255), before[255]);
    EXPECT_EQ(Register(1), inverted(254));
    for (int r = 2; r <= 254; ++r) {
      ASSERT_EQ(Register(r), inverted(r - 1)) << "register " << r;
    }
    // 255 steps over 254 registers end one place beyond the start, at register 2, while the source
    // is back at entry 0.
    EXPECT_EQ(view.target, 2);
    EXPECT_EQ(view.source, 0);
    // Entry 0 has red 0 in the loaded palette and would be 63 if inverted. The inversion therefore
    // shows in the registers while this table entry keeps its own colour.
    EXPECT_EQ(view.red[0], before[0][0]);
  }
}

// Home has to undo two changes at once, the inversion with its shift by one place and the grey, so
// it must go back to the palette found by Start and not to the state before the last key. Del and
// Home change the view's tables together with the registers; otherwise the next cycling step would
// write old colours again.
TEST_F(PictureViewTest, HomeBringsBackThePaletteAndDelMakesItGrey) {
  LoadDistinctDac();
  std::vector<std::array<std::uint8_t, 3>> before;
  for (int i = 0; i < 256; ++i) before.push_back(Register(i));
  PictureViewState view;
  view.Start();
  view.HandleKey(kUpperI);
  view.HandleKey(kDel);
  for (int i = 0; i < 256; ++i) {
    const auto grey = Register(i);
    ASSERT_EQ(grey[0], grey[1]) << i;
    ASSERT_EQ(grey[1], grey[2]) << i;
    ASSERT_EQ(view.red[static_cast<std::size_t>(i)], grey[0]) << i;
  }
  view.HandleKey(kHome);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(Register(i), before[static_cast<std::size_t>(i)]) << i;
    ASSERT_EQ(view.blue[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)][2]);
  }
}

TEST_F(PictureViewTest, LoadKeyTakesTheActiveMapOrRingsTheBell) {
  struct Case {
    const char* name;
    const char* mapName;
    const char* fileText;  // null: no file
    bool loads;
  };
  const Case cases[] = {
      {"an existing map is loaded", "GOOD.MAP", "4 8 12\n16 20 24\n", true},
      {"no active map", "", nullptr, false},
      {"the map file is missing", "GONE.MAP", nullptr, false},
      {"the map file is not a map", "BAD.MAP", "4 8 twelve\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadDistinctDac();
    // Brings the screen's own palette in line with the DAC, so that the copy taken next is a true
    // "before" for the cases in which loading fails.
    graphics::vesaScreen.ReadDacBlock(graphics::vesaScreen.palette);
    const graphics::Palette screenPalette = graphics::vesaScreen.palette;
    const auto register1 = Register(1);
    if (c.fileText != nullptr) WriteText(temp.path / c.mapName, c.fileText);
    graphics::activeMapName = std::string_view(c.mapName);
    PictureViewState view;
    view.Start();
    const std::uint32_t bells = platform::BellCount();
    EXPECT_TRUE(view.HandleKey(kUpperL));
    if (c.loads) {
      EXPECT_EQ(platform::BellCount(), bells);
      // Map files hold 8-bit values and the DAC 6-bit ones, so the second line, 16 20 24, becomes
      // 4, 5, 6 in register 1. The file has two lines, and register 2, which has none, turns
      // black. The registers, the screen's palette and the view's tables must all take the new
      // colours.
      EXPECT_EQ(Register(1), (std::array<std::uint8_t, 3>{4, 5, 6}));
      EXPECT_EQ(Register(2), (std::array<std::uint8_t, 3>{0, 0, 0}));
      EXPECT_EQ(graphics::vesaScreen.palette.entries[1].blue, 6);
      EXPECT_EQ(view.green[1], 5);
    } else {
      // A failed load rings once and changes neither the register nor any of the 768 palette
      // bytes. "BAD.MAP" has two good numbers before the bad word, so a map read halfway must not
      // show through either.
      EXPECT_EQ(platform::BellCount(), bells + 1);
      EXPECT_EQ(Register(1), register1);
      EXPECT_EQ(0, std::memcmp(graphics::vesaScreen.palette.bytes(), screenPalette.bytes(), 768));
    }
  }
}

TEST_F(PictureViewTest, SaveKeyWritesTheNextFreeAutomaticName) {
  struct Case {
    const char* name;
    std::vector<std::string> present;
    int presses;
    std::vector<std::string> written;
    std::uint16_t nextNumber;
  };
  std::vector<std::string> first99;
  for (int n = 1; n <= 99; ++n)
    first99.push_back(files::AutoSaveName(static_cast<std::uint16_t>(n)) + ".FRA");
  const Case cases[] = {
      {"no automatic files", {}, 1, {"ZELVA001"}, 2},
      {"the tenth save", {}, 10, {"ZELVA001", "ZELVA010"}, 11},
      {"001 and 002 present, 005 as well",
       {"ZELVA001.FRA", "ZELVA002.FRA", "ZELVA005.FRA"},
       1,
       {"ZELVA003"},
       4},
      {"a later save passes over an existing name",
       {"ZELVA001.FRA", "ZELVA002.FRA", "ZELVA005.FRA"},
       3,
       {"ZELVA003", "ZELVA004", "ZELVA006"},
       7},
      {"a lone picture is not overwritten", {"ZELVA001.PCX"}, 1, {"ZELVA002"}, 3},
      {"001 to 099 present", first99, 1, {"ZELVA100"}, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a directory of its own, because the files saved by one case would count as
    // taken numbers in the next.
    testsupport::TempDirectory directory;
    for (const std::string& file : c.present) WriteText(directory.path / file, "kept");
    ResetShellState();
    // The search looks at the files present, so it has to come after they are written. With 001,
    // 002 and 005 there it finds the gap at 3; three presses then use 3, 4 and 6, since 5 is
    // passed over at the time of saving, and leave the count at 7.
    shellState.autoSaveNumber = files::FindNextAutoSaveNumber();
    ShowPicture(1);
    const std::uint32_t bells = platform::BellCount();
    for (int i = 0; i < c.presses; ++i) Keys({kLowerS});
    // The saves do not end the view, so Esc must follow the last of them.
    Keys({kEsc});
    ViewPicture();
    EXPECT_EQ(platform::BellCount(), bells + static_cast<std::uint32_t>(c.presses));
    EXPECT_EQ(shellState.autoSaveNumber, c.nextNumber);
    EXPECT_EQ(shellState.pendingError, 0);
    for (const std::string& name : c.written) {
      // A PCX file starts with a header of 128 bytes; a larger file has picture data behind it.
      EXPECT_GT(ReadAll(directory.path / (name + ".PCX")).size(), 128u) << name;
      EXPECT_EQ(ReadAll(directory.path / (name + ".FRA")).size(), 2000u) << name;
    }
    for (const std::string& file : c.present) {
      // The files put there beforehand hold the four letters "kept", so any other size means that
      // a save wrote over them.
      EXPECT_EQ(ReadAll(directory.path / file).size(), 4u) << file << " was overwritten";
    }
  }
}

// Three digits are a minimum width and not a limit: 999 is followed by 1000. A picture alone takes
// number 1000, so neither half of a save may go there; the second save moves on to 1001 and leaves
// the count at 1002.
TEST_F(PictureViewTest, AutomaticNamesBeyond999TakeMoreDigitsAndPassOverTakenOnes) {
  WriteText(temp.path / "ZELVA1000.PCX", "kept");
  shellState.autoSaveNumber = 999;
  ShowPicture(1);
  SaveUnderAutoName();
  SaveUnderAutoName();
  EXPECT_EQ(ReadAll(temp.path / "ZELVA999.FRA").size(), 2000u);
  EXPECT_EQ(ReadAll(temp.path / "ZELVA1000.PCX").size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(temp.path / "ZELVA1000.FRA"));
  EXPECT_EQ(ReadAll(temp.path / "ZELVA1001.FRA").size(), 2000u);
  EXPECT_EQ(shellState.autoSaveNumber, 1002);
}

// "S" writes no PNG itself, yet a PNG under a number takes that number for it too. Otherwise a
// .PCX and .FRA with other values could end up beside a picture of the same name.
TEST_F(PictureViewTest, SPassesOverANumberWhosePngExists) {
  WriteText(temp.path / "ZELVA001.PNG", "kept");
  shellState.autoSaveNumber = 1;
  ShowPicture(1);
  SaveUnderAutoName();
  EXPECT_EQ(ReadAll(temp.path / "ZELVA001.PNG").size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(temp.path / "ZELVA001.PCX"));
  EXPECT_EQ(ReadAll(temp.path / "ZELVA002.FRA").size(), 2000u);
  EXPECT_EQ(shellState.autoSaveNumber, 3);
}

TEST_F(PictureViewTest, TheLastAutomaticNumberIsUsedOnceThenTheCountStartsAgain) {
  WriteText(temp.path / "ZELVA001.FRA", "kept");
  shellState.autoSaveNumber = 65535;
  ShowPicture(1);
  SaveUnderAutoName();
  EXPECT_EQ(ReadAll(temp.path / "ZELVA65535.FRA").size(), 2000u);
  // 65535 is the largest 16-bit number, so the count after it is 0. A save that finds 0 looks for
  // a free number from the start: 1 is taken by the file above, 2 is used and the count goes to 3.
  EXPECT_EQ(shellState.autoSaveNumber, 0);
  SaveUnderAutoName();
  EXPECT_EQ(ReadAll(temp.path / "ZELVA002.FRA").size(), 2000u);
  EXPECT_EQ(ReadAll(temp.path / "ZELVA001.FRA").size(), 4u);
  EXPECT_EQ(shellState.autoSaveNumber, 3);
}

TEST_F(PictureViewTest, ZoomKeyWorksOnlyOnAValidPictureThatIsNoSphere) {
  struct Case {
    const char* name;
    bool pictureValid;
    std::uint8_t drawStyle;
    std::uint16_t boxKey;
    bool zoomed;
  };
  const Case cases[] = {
      {"a valid normal picture, box confirmed", true, 0, kEnter, true},
      {"a valid fast picture, box confirmed with a capital Z", true, 1, kEnter, true},
      {"box cancelled", true, 0, kEsc, false},
      {"no valid picture", false, 0, kEnter, false},
      {"a sphere drawing", true, 2, kEnter, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowPicture(1);
    engine::SetDrawStyle(c.drawStyle);
    shellState.pictureValid = c.pictureValid;
    // The cases without a box leave their key in the buffer. It has to be cleared, or the next box
    // would read that key instead of its own.
    platform::KeyboardClear();
    PictureViewState view;
    view.Start();
    Keys({c.boxKey});
    // HandleKey returns true whether or not the box was confirmed; a confirmed zoom is reported
    // through view.zoomed and the box's corners. It also makes pictureValid false, as the screen
    // no longer matches the values.
    EXPECT_TRUE(view.HandleKey(c.drawStyle == 1 ? kUpperZ : kLowerZ));
    const bool boxShown = c.pictureValid && c.drawStyle != 2;
    // Without a box the key meant for it is left unread.
    EXPECT_EQ(platform::KeyboardPending(), boxShown ? 0u : 1u);
    EXPECT_EQ(view.zoomed, c.zoomed);
    EXPECT_EQ(shellState.pictureValid, c.pictureValid && !c.zoomed);
    if (c.zoomed) {
      // The start box of a 320 x 200 window.
      EXPECT_EQ(view.box.x1, 5);
      // The box starts five pixels inside each edge: 319 - 5 is 314 and 199 - 5 is 194.
      EXPECT_EQ(view.box.y1, 5);
      EXPECT_EQ(view.box.x2, 314);
      EXPECT_EQ(view.box.y2, 194);
    }
    if (boxShown && !c.zoomed) {
      // A cancelled box leaves no dots behind.
      for (int x = 0; x < 320; ++x) {
        ASSERT_EQ(graphics::vesaScreen.GetPixel(x, 5)[0], pictureview_test::Pattern(x, 5)[0]);
      }
      for (int y = 0; y < 200; ++y) {
        ASSERT_EQ(graphics::vesaScreen.GetPixel(5, y)[0], pictureview_test::Pattern(5, y)[0]);
      }
    }
  }
}

TEST_F(PictureViewTest, AConfirmedZoomBoxEndsTheViewWithNewCorners) {
  ShowPicture(1);
  engine::SetCorners(-2.0L, -1.5L, 2.0L, 1.5L);
  shellState.pictureValid = true;
  Keys({kLowerZ, 0x49E0, kEnter, kEsc});  // PgUp makes the box (5, 5, 310, 191)
  ViewPicture();
  // Esc is still unread, so it was the zoom that ended the view.
  EXPECT_EQ(platform::KeyboardPending(), 1u) << "the view went on after the zoom";
  EXPECT_FALSE(shellState.pictureValid);
  // A pixel is 4 / 320 = 0.0125 wide, so column 310 gives xMax = 1.875. Rows count down from the
  // top edge at 1.5, each 0.015 high, so row 191 gives yMin = -1.365.
  EXPECT_DOUBLE_EQ(static_cast<double>(engine::fractalParams.xMax), -2.0 + 4.0 / 320 * 310);
  EXPECT_DOUBLE_EQ(static_cast<double>(engine::fractalParams.yMin), 1.5 - 3.0 / 200 * 191);
}

TEST_F(PictureViewTest, WithoutAMouseThePageKeysAndBackspaceStillExplore) {
  ShowPicture(1);
  engine::SetCorners(-2.0L, -1.5L, 2.0L, 1.5L);
  engine::SetMaxIter(20);
  shellState.pictureValid = true;
  // The history is shared by the whole program, so it is emptied before the test, for the count
  // below, and again after it, for the tests that follow.
  viewHistory.Clear();
  // In about the centre, out twice, back once: out once from the start. The keys come one by
  // one as the view waits (a drawing takes the keys typed while it runs).
  std::string error;
  const auto keys = host::MakeHeadlessFrontEnd("PgUp PgDn PgDn Backspace Esc", error);
  ASSERT_TRUE(keys) << error;
  platform::AttachFrontEnd(keys.get());
  ViewPicture();
  // The front end belongs to the local keys object, and AttachFrontEnd was handed a plain pointer
  // to it. It is detached before that object goes away.
  platform::AttachFrontEnd(nullptr);
  EXPECT_TRUE(keys->Script()->Finished());
  // PgUp and the first PgDn cancel out, the second PgDn widens the window and Backspace takes that
  // back, so the corners must be exactly those of the start.
  EXPECT_EQ(engine::fractalParams.xMin, -2.0L);
  EXPECT_EQ(engine::fractalParams.xMax, 2.0L);
  EXPECT_EQ(engine::fractalParams.yMin, -1.5L);
  EXPECT_EQ(engine::fractalParams.yMax, 1.5L);
  // Three moves each store the window they leave, and Backspace takes one out again: 3 - 1 = 2.
  EXPECT_EQ(viewHistory.Size(), 2u);
  EXPECT_TRUE(shellState.pictureValid);
  // The screen holds a drawing of the fractal now, not the pattern.
  BackToThePicture();
  EXPECT_NE(graphics::vesaScreen.GetPixel(3, 3), pictureview_test::Pattern(3, 3));
  viewHistory.Clear();
}

TEST_F(PictureViewTest, SavingUsesTheModeOnTheScreen) {
  // The picture is shown at 640 x 480 while the menu's choice is still 320 x 200.
  ShowPicture(2);
  shellState.selectedMode = 1;
  SavePictureAndValues("WIDE");
  const std::vector<std::uint8_t> picture = ReadAll(temp.path / "WIDE.PCX");
  // Stops the test on a missing or short file, before the header bytes below are read.
  ASSERT_GT(picture.size(), 128u);
  // The PCX header stores the last column and row, low byte first, so 640 x 480 appears as 639 and
  // 479. With the menu's mode it would be 319 and 199.
  EXPECT_EQ(picture[8] | picture[9] << 8, 639);
  EXPECT_EQ(picture[10] | picture[11] << 8, 479);
  EXPECT_EQ(shellState.pendingError, 0);
}

TEST_F(PictureViewTest, SaveFailuresGoToPendingErrorAndTheBellRingsAnyway) {
  struct Case {
    const char* name;
    const char* baseName;
    ErrorCode error;
    std::uint32_t bells;
  };
  const Case cases[] = {
      {"an empty name does nothing", "", 0, 0},
      {"a picture that cannot be written", "NODIR/PIC", error::kDiskWrite, 1},
      {"both files written", "PIC", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowPicture(1);
    // The failing case leaves its error behind, so it is cleared before each save.
    shellState.pendingError = 0;
    const std::uint32_t bells = platform::BellCount();
    SavePictureAndValues(c.baseName);
    EXPECT_EQ(shellState.pendingError, c.error);
    EXPECT_EQ(platform::BellCount(), bells + c.bells);
    // The values are written when the picture was: the failed picture leaves no .FRA behind, and
    // the empty name must not produce a file called just ".FRA".
    EXPECT_EQ(std::filesystem::exists(temp.path / (std::string(c.baseName) + ".FRA")),
              c.error == 0 && c.bells != 0);
  }
}

// Saving now would pair a picture with values that draw a different one. Each key rings once
// instead, keeps the view open, writes nothing and uses up no automatic number. This is a refusal
// and not a disk error, so pendingError stays 0.
TEST_F(PictureViewTest, SAndPRefuseWithTheBellAPictureTheValuesNoLongerDraw) {
  // What a confirmed zoom box leaves: the old picture on the screen, the new corners in the
  // values.
  ShowPicture(1);
  shellState.pictureValid = false;
  const std::uint32_t bells = platform::BellCount();
  PictureViewState view;
  view.Start();
  EXPECT_TRUE(view.HandleKey(kLowerS));
  EXPECT_TRUE(view.HandleKey(kUpperP));
  EXPECT_EQ(platform::BellCount(), bells + 2);
  EXPECT_TRUE(std::filesystem::is_empty(temp.path));
  EXPECT_EQ(shellState.autoSaveNumber, 1);
  EXPECT_EQ(shellState.pendingError, 0);
}

}  // namespace
}  // namespace shell
