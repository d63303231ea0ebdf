// PC keyboard codes for SDL key events and text input.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

// The outcome of a key press: a code to queue, nothing to queue, or leave the key to the text
// input event that follows it (plain printable characters, which the keyboard layout shapes).
struct KeyPress {
  enum class Kind : std::uint8_t { Code, Ignore, Text };
  Kind kind = Kind::Ignore;
  std::uint16_t code = 0;
};

// Maps a key-down event. F12 is the front end's own screenshot key and is not mapped.
KeyPress MapKeyDown(const SDL_Keysym& key);

// Maps the UTF-8 text of a text input event to PC codes: characters of code page 437 with the
// scan codes of the main keyboard where it has them; others are dropped.
std::vector<std::uint16_t> MapTextInput(std::string_view utf8);

}  // namespace host
