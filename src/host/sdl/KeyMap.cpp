#include "host/sdl/KeyMap.h"

#include "platform/Cp437Table.h"
#include "platform/Keyboard.h"

namespace host {

namespace {

using platform::PcKey;

KeyPress Code(std::uint16_t code) {
  return code != 0 ? KeyPress{KeyPress::Kind::Code, code} : KeyPress{KeyPress::Kind::Ignore, 0};
}

// The separate cursor block and the other named keys, by SDL key code.
bool NamedKey(SDL_Keycode sym, PcKey& key) {
  switch (sym) {
    // The keypad's Enter works as Enter: the program compares with the main keyboard's code.
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      key = PcKey::Enter;
      return true;
    case SDLK_ESCAPE:
      key = PcKey::Esc;
      return true;
    case SDLK_TAB:
      key = PcKey::Tab;
      return true;
    case SDLK_BACKSPACE:
      key = PcKey::Backspace;
      return true;
    case SDLK_UP:
      key = PcKey::Up;
      return true;
    case SDLK_DOWN:
      key = PcKey::Down;
      return true;
    case SDLK_LEFT:
      key = PcKey::Left;
      return true;
    case SDLK_RIGHT:
      key = PcKey::Right;
      return true;
    case SDLK_HOME:
      key = PcKey::Home;
      return true;
    case SDLK_END:
      key = PcKey::End;
      return true;
    case SDLK_PAGEUP:
      key = PcKey::PgUp;
      return true;
    case SDLK_PAGEDOWN:
      key = PcKey::PgDn;
      return true;
    case SDLK_INSERT:
      key = PcKey::Ins;
      return true;
    case SDLK_DELETE:
      key = PcKey::Del;
      return true;
    case SDLK_F1:
      key = PcKey::F1;
      return true;
    case SDLK_F2:
      key = PcKey::F2;
      return true;
    case SDLK_F3:
      key = PcKey::F3;
      return true;
    case SDLK_F4:
      key = PcKey::F4;
      return true;
    case SDLK_F5:
      key = PcKey::F5;
      return true;
    case SDLK_F6:
      key = PcKey::F6;
      return true;
    case SDLK_F7:
      key = PcKey::F7;
      return true;
    case SDLK_F8:
      key = PcKey::F8;
      return true;
    case SDLK_F9:
      key = PcKey::F9;
      return true;
    case SDLK_F10:
      key = PcKey::F10;
      return true;
    case SDLK_F11:
      key = PcKey::F11;
      return true;
    default:
      return false;
  }
}

// The numeric keypad's cursor keys while Num Lock is off.
bool KeypadCursorKey(SDL_Scancode scancode, PcKey& key) {
  switch (scancode) {
    case SDL_SCANCODE_KP_8:
      key = PcKey::Up;
      return true;
    case SDL_SCANCODE_KP_2:
      key = PcKey::Down;
      return true;
    case SDL_SCANCODE_KP_4:
      key = PcKey::Left;
      return true;
    case SDL_SCANCODE_KP_6:
      key = PcKey::Right;
      return true;
    case SDL_SCANCODE_KP_7:
      key = PcKey::Home;
      return true;
    case SDL_SCANCODE_KP_1:
      key = PcKey::End;
      return true;
    case SDL_SCANCODE_KP_9:
      key = PcKey::PgUp;
      return true;
    case SDL_SCANCODE_KP_3:
      key = PcKey::PgDn;
      return true;
    case SDL_SCANCODE_KP_0:
      key = PcKey::Ins;
      return true;
    case SDL_SCANCODE_KP_PERIOD:
      key = PcKey::Del;
      return true;
    default:
      return false;
  }
}

// Decodes one UTF-8 sequence; malformed bytes give U+FFFD and advance by one.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x06 ? 2
                             : (lead >> 4) == 0x0E ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0 || at + length > text.size()) {
    ++at;
    return U'\uFFFD';
  }
  char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return U'\uFFFD';
    }
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  at += length;
  return codePoint;
}

}  // namespace

KeyPress MapKeyDown(const SDL_Keysym& key) {
  platform::KeyModifiers mods;
  mods.ctrl = (key.mod & KMOD_CTRL) != 0;
  mods.alt = (key.mod & KMOD_ALT) != 0;
  mods.shift = (key.mod & KMOD_SHIFT) != 0;

  if (key.sym == SDLK_F12) return {};
  PcKey named = PcKey::Character;
  if (NamedKey(key.sym, named)) return Code(platform::PcKeyCode(named, mods));

  if ((key.mod & KMOD_NUM) == 0 && KeypadCursorKey(key.scancode, named)) {
    // The keypad's keys give their scan code with 00h (the grey block's give E0h); Alt with the
    // keypad enters a character code on the PC, which this keyboard does not offer.
    if (mods.alt) return {};
    return Code(platform::PcKeyCode(named, mods) & 0xFF00);
  }

  // Ctrl and Alt with a character key: the layout's unshifted character names the key.
  if ((mods.ctrl || mods.alt) && key.sym >= 0x20 && key.sym < 0x7F) {
    return Code(platform::PcKeyCode(PcKey::Character, mods, static_cast<char>(key.sym)));
  }
  return {KeyPress::Kind::Text, 0};
}

std::vector<std::uint16_t> MapTextInput(std::string_view utf8) {
  std::vector<std::uint16_t> codes;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const char32_t codePoint = NextCodePoint(utf8, at);
    if (codePoint >= 0x20 && codePoint < 0x7F) {
      const std::uint16_t code =
          platform::PcKeyCode(PcKey::Character, {}, static_cast<char>(codePoint));
      if (code != 0) codes.push_back(code);
      continue;
    }
    // Other characters of code page 437 arrive without a scan code, as typed on the keypad.
    for (std::size_t cp437 = 0x80; cp437 < 0x100; ++cp437) {
      if (platform::kCp437Unicode[cp437] == codePoint) {
        codes.push_back(static_cast<std::uint16_t>(cp437));
        break;
      }
    }
  }
  return codes;
}

}  // namespace host
