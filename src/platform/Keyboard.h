// The BIOS keyboard queue of 16-bit key codes (scan code high, character low; E0h in the low
// byte for the separate cursor block) and the four ways the program reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Front end side.
void KeyboardPush(std::uint16_t code) noexcept;
void KeyboardClear() noexcept;
std::size_t KeyboardPending() noexcept;

// Program side; every call pumps the front end first.
bool DosInputStatus() noexcept;             // DOS 0Bh: a key is waiting
std::uint8_t DosReadCharNoEcho() noexcept;  // DOS 07h: extended keys give 0, then the scan code
std::uint16_t BiosReadKey() noexcept;       // INT 16h/10h: the whole code, waits
bool BiosKeyAvailable() noexcept;           // INT 16h/11h
std::uint8_t ConsoleReadKey() noexcept;     // CRT ReadKey: 0 then the scan code for every
                                            // extended key, E0h keys included

// Keys by name, as key scripts and the window front end name them.
enum class PcKey : std::uint8_t {
  Character,  // a printable character, given separately
  Enter,
  Esc,
  Tab,
  Backspace,
  Space,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

// The code a PC keyboard delivers through INT 16h/10h for the key; the cursor keys are those of
// the separate grey block. Gives 0 for a combination that produces no code.
std::uint16_t PcKeyCode(PcKey key, KeyModifiers modifiers, char character = '\0') noexcept;

// Parses a key name as written in key scripts ("Enter", "Ctrl+Up", "a", "Alt+PgUp", "F2").
// Gives false for an unknown name.
bool ParsePcKeyName(std::string_view name, std::uint16_t& code) noexcept;

}  // namespace platform
