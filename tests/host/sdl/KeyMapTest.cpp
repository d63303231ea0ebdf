#include "host/sdl/KeyMap.h"

#include <gtest/gtest.h>

namespace {

SDL_Keysym Key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
  SDL_Keysym key{};
  key.sym = sym;
  key.scancode = scancode;
  key.mod = mod;
  return key;
}

struct KeyCase {
  const char* name;
  SDL_Keysym key;
  host::KeyPress::Kind kind;
  std::uint16_t code;
};

TEST(SdlKeyMap, GivesThePcCodesOfTheKeysTheProgramReads) {
  using Kind = host::KeyPress::Kind;
  const KeyCase cases[] = {
      {"Up", Key(SDLK_UP, SDL_SCANCODE_UP), Kind::Code, 0x48E0},
      {"Down", Key(SDLK_DOWN, SDL_SCANCODE_DOWN), Kind::Code, 0x50E0},
      {"Left", Key(SDLK_LEFT, SDL_SCANCODE_LEFT), Kind::Code, 0x4BE0},
      {"Right", Key(SDLK_RIGHT, SDL_SCANCODE_RIGHT), Kind::Code, 0x4DE0},
      {"Ctrl+Left", Key(SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL), Kind::Code, 0x73E0},
      {"Ctrl+Right", Key(SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_RCTRL), Kind::Code, 0x74E0},
      {"Ctrl+PgUp", Key(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_LCTRL), Kind::Code, 0x84E0},
      {"Ctrl+PgDn", Key(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL), Kind::Code, 0x76E0},
      {"Alt+PgUp", Key(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_LALT), Kind::Code, 0x9900},
      {"Alt+PgDn", Key(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LALT), Kind::Code, 0xA100},
      {"Home", Key(SDLK_HOME, SDL_SCANCODE_HOME), Kind::Code, 0x47E0},
      {"End", Key(SDLK_END, SDL_SCANCODE_END), Kind::Code, 0x4FE0},
      {"Del", Key(SDLK_DELETE, SDL_SCANCODE_DELETE), Kind::Code, 0x53E0},
      {"Ins", Key(SDLK_INSERT, SDL_SCANCODE_INSERT), Kind::Code, 0x52E0},
      {"keypad 8 without Num Lock", Key(SDLK_KP_8, SDL_SCANCODE_KP_8), Kind::Code, 0x4800},
      {"keypad 8 with Num Lock", Key(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM), Kind::Text, 0},
      {"F1", Key(SDLK_F1, SDL_SCANCODE_F1), Kind::Code, 0x3B00},
      {"F10", Key(SDLK_F10, SDL_SCANCODE_F10), Kind::Code, 0x4400},
      {"F11", Key(SDLK_F11, SDL_SCANCODE_F11), Kind::Code, 0x8500},
      {"F12 is the screenshot key", Key(SDLK_F12, SDL_SCANCODE_F12), Kind::Ignore, 0},
      {"Enter", Key(SDLK_RETURN, SDL_SCANCODE_RETURN), Kind::Code, 0x1C0D},
      {"keypad Enter", Key(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), Kind::Code, 0x1C0D},
      {"Esc", Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), Kind::Code, 0x011B},
      {"Tab", Key(SDLK_TAB, SDL_SCANCODE_TAB), Kind::Code, 0x0F09},
      {"Shift+Tab", Key(SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT), Kind::Code, 0x0F00},
      {"Backspace", Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), Kind::Code, 0x0E08},
      {"Ctrl+A", Key(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL), Kind::Code, 0x1E01},
      {"Alt+X", Key(SDLK_x, SDL_SCANCODE_X, KMOD_LALT), Kind::Code, 0x2D00},
      {"Alt+Space", Key(SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_LALT), Kind::Code, 0x3900},
      {"plain letter", Key(SDLK_a, SDL_SCANCODE_A), Kind::Text, 0},
      {"shifted digit", Key(SDLK_1, SDL_SCANCODE_1, KMOD_LSHIFT), Kind::Text, 0},
      {"a modifier alone", Key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), Kind::Text, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const host::KeyPress press = host::MapKeyDown(c.key);
    EXPECT_EQ(static_cast<int>(press.kind), static_cast<int>(c.kind));
    EXPECT_EQ(press.code, c.code);
  }
}

TEST(SdlKeyMap, TypedTextGivesCharactersWithTheirScanCodes) {
  struct TextCase {
    const char* text;
    std::vector<std::uint16_t> codes;
  };
  const TextCase cases[] = {
      {"a", {0x1E61}},
      {"A", {0x1E41}},
      {"1!", {0x0231, 0x0221}},
      {" ", {0x3920}},
      {"\xC3\xA4", {0x0084}},      // a umlaut, 84h in code page 437
      {"\xE2\x96\x91", {0x00B0}},  // light shade
      {"\xE2\x82\xAC", {}},        // the euro sign has no code page 437 character
      {"\xC3", {}},                // a cut sequence
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(host::MapTextInput(c.text), c.codes);
  }
}

}  // namespace
