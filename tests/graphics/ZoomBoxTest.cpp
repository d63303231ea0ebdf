// The zoom box: its keys and their conditions, the dot colour, the picture under the dots and
// the mouse.
#include "graphics/ZoomBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "GraphicsTestMachine.h"
#include "graphics/VesaScreen.h"
#include "host/headless/HeadlessFrontEnd.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"
#include "tui/Input.h"

namespace {

using graphics::Colour3;
using graphics::ScreenBox;
using graphics::vesaScreen;

constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kHome = 0x47E0;
constexpr std::uint16_t kEnd = 0x4FE0;
constexpr std::uint16_t kPgUp = 0x49E0;
constexpr std::uint16_t kPgDn = 0x51E0;
constexpr std::uint16_t kCtrlPgUp = 0x84E0;
constexpr std::uint16_t kCtrlPgDn = 0x76E0;
constexpr std::uint16_t kAltPgUp = 0x9900;
constexpr std::uint16_t kAltPgDn = 0xA100;
constexpr std::uint16_t kUp = 0x48E0;
constexpr std::uint16_t kDown = 0x50E0;
constexpr std::uint16_t kLeft = 0x4BE0;
constexpr std::uint16_t kRight = 0x4DE0;
constexpr std::uint16_t kCtrlUp = 0x8DE0;
constexpr std::uint16_t kCtrlDown = 0x91E0;
constexpr std::uint16_t kCtrlLeft = 0x73E0;
constexpr std::uint16_t kCtrlRight = 0x74E0;
constexpr std::uint16_t kPadUp = 0x4800;  // the numeric keypad's arrow: not a box key

[[noreturn]] void ClosedUnexpectedly() {
  std::fprintf(stderr, "the key script ran out while the zoom box waited\n");
  std::_Exit(86);
}

class ZoomBoxTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::AttachFrontEnd(nullptr);
    platform::SetCloseHandler(nullptr);
    vesaScreen.Done();
  }

  // A fresh machine in the video mode row, with or without a mouse.
  void Start(int row, bool mousePresent) {
    platform::AttachFrontEnd(nullptr);
    platform::MachineProfile profile;
    profile.mousePresent = mousePresent;
    platform::ResetMachine(profile);
    graphics_test::StartMachine(profile);
    tui::ResetInput();
    tui::InitInput();
    platform::SetCloseHandler(&ClosedUnexpectedly);
    ASSERT_EQ(vesaScreen.SetModeByIndex(static_cast<std::uint16_t>(row)), 0);
  }

  static void Keys(const std::vector<std::uint16_t>& codes) {
    for (const std::uint16_t code : codes) platform::KeyboardPush(code);
  }

  void Script(std::string_view text) {
    std::string error;
    frontEnd_ = host::MakeHeadlessFrontEnd(text, error);
    ASSERT_TRUE(frontEnd_) << error;
    platform::AttachFrontEnd(frontEnd_.get());
  }

  std::unique_ptr<host::HeadlessFrontEnd> frontEnd_;
};

struct Bounds {
  std::uint16_t left, top, right, bottom;
};

void ExpectBox(const ScreenBox& box, const ScreenBox& expected) {
  EXPECT_EQ(box.x1, expected.x1);
  EXPECT_EQ(box.y1, expected.y1);
  EXPECT_EQ(box.x2, expected.x2);
  EXPECT_EQ(box.y2, expected.y2);
}

std::vector<std::uint16_t> Repeat(std::uint16_t key, int times) {
  return std::vector<std::uint16_t>(static_cast<std::size_t>(times), key);
}

std::vector<std::uint16_t> Join(std::initializer_list<std::vector<std::uint16_t>> parts) {
  std::vector<std::uint16_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(ZoomBoxTest, KeysChangeTheBoxOnlyWhenTheirConditionHolds) {
  struct Case {
    const char* name;
    Bounds bounds;
    std::vector<std::uint16_t> keys;
    ScreenBox expected;
    bool confirmed;
  };
  const Bounds screen{0, 0, 319, 199};
  const Case cases[] = {
      {"Escape at once", screen, {kEsc}, {5, 5, 314, 194}, false},
      {"Enter at once", screen, {kEnter}, {5, 5, 314, 194}, true},
      {"PgUp on w 6 h 5, twice", {0, 0, 16, 15}, {kPgUp, kPgUp, kEnter}, {5, 5, 7, 7}, true},
      {"PgUp refused when h is 4", {0, 0, 16, 14}, {kPgUp, kEsc}, {5, 5, 11, 9}, false},
      {"PgDn at the start is refused", screen, {kPgDn, kEsc}, {5, 5, 314, 194}, false},
      {"PgDn after PgUp grows back", screen, {kPgUp, kPgDn, kEsc}, {5, 5, 314, 194}, false},
      {"Ctrl+PgUp widens up to the bound",
       screen,
       {kCtrlPgUp, kCtrlPgUp, kEsc},
       {5, 5, 318, 194},
       false},
      {"Ctrl+PgDn narrows while w > 5",
       {0, 0, 16, 15},
       {kCtrlPgDn, kCtrlPgDn, kEsc},
       {5, 5, 7, 10},
       false},
      {"Alt+PgUp makes it taller up to the bound",
       screen,
       {kAltPgUp, kAltPgUp, kEsc},
       {5, 5, 314, 197},
       false},
      {"Alt+PgDn makes it lower while h > 4",
       {0, 0, 16, 15},
       {kAltPgDn, kAltPgDn, kEsc},
       {5, 5, 11, 7},
       false},
      {"Up stops at the top bound",
       {0, 20, 319, 199},
       Join({Repeat(kUp, 6), {kEsc}}),
       {5, 20, 314, 189},
       false},
      {"Down stops at the bottom bound",
       screen,
       Join({Repeat(kDown, 6), {kEsc}}),
       {5, 10, 314, 199},
       false},
      {"Left stops at the left bound",
       {30, 0, 319, 199},
       Join({Repeat(kLeft, 6), {kEsc}}),
       {30, 5, 309, 194},
       false},
      {"Right stops at the right bound",
       screen,
       Join({Repeat(kRight, 6), {kEsc}}),
       {10, 5, 319, 194},
       false},
      {"Ctrl+Up at T + 10 is refused",
       {0, 20, 319, 199},
       Join({Repeat(kDown, 5), {kCtrlUp, kEsc}}),
       {5, 30, 314, 199},
       false},
      {"Ctrl+Up at T + 11 moves by 10",
       {0, 20, 319, 199},
       Join({Repeat(kPgUp, 2), Repeat(kDown, 6), {kCtrlUp, kEsc}}),
       {5, 21, 306, 184},
       false},
      {"Ctrl+Down needs y2 + 10 below the bound",
       screen,
       Join({Repeat(kPgUp, 4), {kCtrlDown, kCtrlDown, kEsc}}),
       {5, 15, 298, 192},
       false},
      {"Ctrl+Left needs x1 - 10 beyond the bound",
       {0, 0, 319, 199},
       Join({Repeat(kPgUp, 2), Repeat(kRight, 6), {kCtrlLeft, kCtrlLeft, kEsc}}),
       {1, 5, 302, 188},
       false},
      {"Ctrl+Right needs x2 + 10 below the bound",
       screen,
       Join({Repeat(kPgUp, 3), {kCtrlRight, kCtrlRight, kEsc}}),
       {15, 5, 312, 185},
       false},
      {"keypad arrows and other keys do nothing",
       screen,
       {kPadUp, 0x1E61, kEsc},
       {5, 5, 314, 194},
       false},
      // w = 39990 is negative as a 16-bit value, so the box cannot shrink or narrow.
      {"width compared as 16-bit signed",
       {0, 0, 40000, 199},
       {kPgUp, kCtrlPgDn, kEsc},
       {5, 5, 39995, 194},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, false);
    Keys(c.keys);
    ScreenBox box;
    EXPECT_EQ(
        graphics::SelectZoomBox(c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom, box),
        c.confirmed);
    ExpectBox(box, c.expected);
  }
}

TEST_F(ZoomBoxTest, GreyKeysSetTheDotColour) {
  struct Case {
    const char* name;
    int row;
    std::vector<std::uint16_t> keys;
    Colour3 dot;
  };
  const Case cases[] = {
      {"256 colours: index 15 at the start", 1, {kEsc}, {15, 0, 0}},
      {"direct colour: white at the start", 16, {kEsc}, {255, 255, 255}},
      {"Home from the start gives level 1", 1, {kHome, kEsc}, {1, 0, 0}},
      {"End from the start gives level 254", 1, {kEnd, kEsc}, {254, 0, 0}},
      {"Home twice gives level 2", 16, {kHome, kHome, kEsc}, {2, 2, 2}},
      {"End then Home goes back to 255", 16, {kEnd, kHome, kEsc}, {255, 255, 255}},
      {"End 255 times reaches 0", 1, Join({Repeat(kEnd, 255), {kEsc}}), {0, 0, 0}},
      {"End 256 times wraps to 255", 1, Join({Repeat(kEnd, 256), {kEsc}}), {255, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.row, false);
    Keys(c.keys);
    ScreenBox box;
    graphics::SelectZoomBox(0, 0, 319, 199, box);
    const Colour3 dot = vesaScreen.GetPixel(box.x1 + 1, box.y1);
    const Colour3 expected = c.dot;
    EXPECT_EQ(dot[0], expected[0]);
    if (c.row != 1) {
      EXPECT_EQ(dot[1], expected[1]);
      EXPECT_EQ(dot[2], expected[2]);
    }
  }
}

// Distinct red, green and blue per pixel, so a swapped channel or a misplaced pixel shows.
Colour3 Pattern(int x, int y) {
  return {static_cast<std::uint8_t>(x * 7 + y * 3 + 1), static_cast<std::uint8_t>(255 - x - y * 5),
          static_cast<std::uint8_t>(x * 3 + y * 11 + 17)};
}

bool IsDot(const ScreenBox& box, int x, int y) {
  const bool onHorizontal =
      (y == box.y1 || y == box.y2) && x > box.x1 && x < box.x2 && (x - box.x1) % 2 == 1;
  const bool onVertical =
      (x == box.x1 || x == box.x2) && y > box.y1 && y < box.y2 && (y - box.y1) % 2 == 1;
  return onHorizontal || onVertical;
}

TEST_F(ZoomBoxTest, MovingTheBoxRestoresThePictureExactlyInEveryDepth) {
  // 640 x 480 in each depth, so the box's edges cross 64 KB banks.
  for (const int row : {2, 7, 12, 17}) {
    SCOPED_TRACE(row);
    Start(row, false);
    const int width = 640;
    const int height = 480;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) vesaScreen.PutPixel(x, y, Pattern(x, y));
    }
    std::vector<Colour3> picture;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) picture.push_back(vesaScreen.GetPixel(x, y));
    }
    // Moves, size changes and a recolouring with the dots over the picture.
    Keys({kPgUp, kPgUp, kPgUp, kRight, kDown, kCtrlRight, kCtrlDown, kHome, kPgUp, kLeft, kUp,
          kAltPgDn, kCtrlPgDn, kEnter});
    ScreenBox box;
    ASSERT_TRUE(graphics::SelectZoomBox(0, 0, 639, 479, box));
    ExpectBox(box, {15, 15, 624, 469});
    int wrong = 0;
    for (int y = 0; y < height && wrong < 5; ++y) {
      for (int x = 0; x < width && wrong < 5; ++x) {
        if (IsDot(box, x, y)) continue;
        const Colour3 now = vesaScreen.GetPixel(x, y);
        const Colour3& was = picture[static_cast<std::size_t>(y * width + x)];
        if (now != was) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") changed";
          ++wrong;
        }
      }
    }
    graphics::EraseZoomBox();
    for (int y = 0; y < height && wrong < 5; ++y) {
      for (int x = 0; x < width && wrong < 5; ++x) {
        if (vesaScreen.GetPixel(x, y) != picture[static_cast<std::size_t>(y * width + x)]) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") not restored by the erase";
          ++wrong;
        }
      }
    }
  }
}

TEST_F(ZoomBoxTest, CornersAreNotDrawnAndDotsFallOnEverySecondPixel) {
  Start(16, false);
  Keys({kEsc});
  ScreenBox box;
  graphics::SelectZoomBox(0, 0, 319, 199, box);
  const Colour3 black{0, 0, 0};
  const Colour3 white{255, 255, 255};
  EXPECT_EQ(vesaScreen.GetPixel(5, 5), black);
  EXPECT_EQ(vesaScreen.GetPixel(314, 194), black);
  EXPECT_EQ(vesaScreen.GetPixel(6, 5), white);
  EXPECT_EQ(vesaScreen.GetPixel(7, 5), black);
  EXPECT_EQ(vesaScreen.GetPixel(312, 194), white);
  EXPECT_EQ(vesaScreen.GetPixel(313, 194), black);
  EXPECT_EQ(vesaScreen.GetPixel(5, 6), white);
  EXPECT_EQ(vesaScreen.GetPixel(314, 192), white);
  EXPECT_EQ(vesaScreen.GetPixel(314, 193), black);
}

TEST_F(ZoomBoxTest, BoundsBeyondTheScreenDrawOnlyWhatIsOnIt) {
  // The start box reaches far outside the 320 x 200 screen and the save areas; the dots that
  // fit are drawn and put back, nothing else is touched.
  Start(16, false);
  Keys({kRight, kDown, kEsc});
  ScreenBox box;
  EXPECT_FALSE(graphics::SelectZoomBox(0, 0, 65535, 65535, box));
  ExpectBox(box, {6, 6, 65531, 65531});
  EXPECT_EQ(vesaScreen.GetPixel(7, 6), (Colour3{255, 255, 255}));
  graphics::EraseZoomBox();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(vesaScreen.GetPixel(x, y), (Colour3{0, 0, 0}));
  }
}

TEST_F(ZoomBoxTest, BothMouseButtonsConfirm) {
  Start(1, true);
  Script("press:both wait:100");
  ScreenBox box;
  EXPECT_TRUE(graphics::SelectZoomBox(0, 0, 319, 199, box));
  ExpectBox(box, {5, 5, 314, 194});
}

TEST_F(ZoomBoxTest, MouseMovesAndSizesTheBox) {
  struct Case {
    const char* name;
    const char* script;
    ScreenBox expected;
  };
  // Each script ends with a wait, so the program reads the mouse after the last token before
  // the run would end.
  const Case cases[] = {
      {"the box follows the pointer with its corner",
       "mouse:8,7 press:both wait:100",
       {8, 7, 317, 196}},
      {"a move that would leave the bounds is refused",
       "mouse:30,30 press:both wait:100",
       {5, 5, 314, 194}},
      {"a click of the left button shrinks by one step",
       "press:left release Enter",
       {5, 5, 310, 191}},
      {"a click of the right button grows by one step",
       "PgUp PgUp press:right release Enter",
       {5, 5, 310, 191}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, true);
    Script(c.script);
    ScreenBox box;
    graphics::SelectZoomBox(0, 0, 319, 199, box);
    ExpectBox(box, c.expected);
    if (HasFatalFailure()) return;
  }
}

TEST_F(ZoomBoxTest, AHeldButtonGoesOnStepping) {
  // Held, a button steps about every 10 ms; how many steps half a second gives depends on the
  // machine's load, so only the stepping itself is checked.
  struct Case {
    const char* name;
    const char* script;
    bool grows;
  };
  const Case cases[] = {
      {"left button", "press:left wait:500 release Enter", false},
      {"right button", "PgUp PgUp PgUp PgUp PgUp press:right wait:500 release Enter", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, true);
    Script(c.script);
    ScreenBox box;
    graphics::SelectZoomBox(0, 0, 319, 199, box);
    EXPECT_EQ(box.x1, 5);
    EXPECT_EQ(box.y1, 5);
    const int steps = c.grows ? (box.x2 - 294) / 4 : (314 - box.x2) / 4;
    EXPECT_GE(steps, 2);
    EXPECT_LE(steps, c.grows ? 5 : 62);
    EXPECT_EQ(box.y2, c.grows ? 179 + 3 * steps : 194 - 3 * steps);
    EXPECT_EQ((box.x2 - 5) % 4, (314 - 5) % 4);
  }
}

TEST_F(ZoomBoxTest, MouseIsKeptWithinTheBoundsAndOnTheBoxCorner) {
  Start(1, true);
  Keys({kPgUp, kRight, kEnter});
  ScreenBox box;
  graphics::SelectZoomBox(0, 0, 319, 199, box);
  EXPECT_EQ(tui::MouseX(), box.x1);
  EXPECT_EQ(tui::MouseY(), box.y1);
  tui::MouseSetPosition(400, 300);
  EXPECT_EQ(tui::MouseX(), 319);
  EXPECT_EQ(tui::MouseY(), 199);
}

}  // namespace
