// The BIOS keyboard queue of 16-bit key codes (scan code high, character low; E0h in the low
// byte for the separate cursor block) and the four ways the program reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Characters (the low byte) of keys the program reads through DOS or CRT ReadKey.
inline constexpr std::uint8_t kCharBackspace = 8;
inline constexpr std::uint8_t kCharTab = 9;
inline constexpr std::uint8_t kCharEnter = 13;
inline constexpr std::uint8_t kCharEscape = 27;
// DOS 07h and CRT ReadKey give this first for an extended key, then its scan code.
inline constexpr std::uint8_t kExtendedPrefix = 0;

// Scan codes (the high byte) of the cursor keys, alike in the grey block and the keypad.
inline constexpr std::uint8_t kScanHome = 0x47;
inline constexpr std::uint8_t kScanUp = 0x48;
inline constexpr std::uint8_t kScanLeft = 0x4B;
inline constexpr std::uint8_t kScanRight = 0x4D;
inline constexpr std::uint8_t kScanDown = 0x50;
inline constexpr std::uint8_t kScanDel = 0x53;
inline constexpr std::uint8_t kScanPgUp = 0x49;
inline constexpr std::uint8_t kScanPgDn = 0x51;

// Whole INT 16h/10h codes; the cursor keys are those of the separate grey block.
inline constexpr std::uint16_t kKeyEnter = 0x1C0D;
inline constexpr std::uint16_t kKeyEscape = 0x011B;
inline constexpr std::uint16_t kKeyF1 = 0x3B00;
inline constexpr std::uint16_t kKeyF2 = 0x3C00;
inline constexpr std::uint16_t kKeyF11 = 0x8500;
inline constexpr std::uint16_t kKeyBackspace = 0x0E08;
inline constexpr std::uint16_t kKeyHome = 0x47E0;
inline constexpr std::uint16_t kKeyEnd = 0x4FE0;
inline constexpr std::uint16_t kKeyPgUp = 0x49E0;
inline constexpr std::uint16_t kKeyPgDn = 0x51E0;
inline constexpr std::uint16_t kKeyUp = 0x48E0;
inline constexpr std::uint16_t kKeyDown = 0x50E0;
inline constexpr std::uint16_t kKeyLeft = 0x4BE0;
inline constexpr std::uint16_t kKeyRight = 0x4DE0;
inline constexpr std::uint16_t kKeyCtrlPgUp = 0x84E0;
inline constexpr std::uint16_t kKeyCtrlPgDn = 0x76E0;
inline constexpr std::uint16_t kKeyAltPgUp = 0x9900;
inline constexpr std::uint16_t kKeyAltPgDn = 0xA100;
inline constexpr std::uint16_t kKeyCtrlUp = 0x8DE0;
inline constexpr std::uint16_t kKeyCtrlDown = 0x91E0;
inline constexpr std::uint16_t kKeyCtrlLeft = 0x73E0;
inline constexpr std::uint16_t kKeyCtrlRight = 0x74E0;
// Not a key: the code a front end queues when a file was dropped on its window (no PC key has
// scan code FFh), so that a program waiting for a key wakes up to open it (DroppedFile).
inline constexpr std::uint8_t kScanDroppedFile = 0xFF;
inline constexpr std::uint16_t kKeyDroppedFile = 0xFF00;

// A key without a character: the low byte is 0, or E0h for the separate cursor block.
constexpr bool IsExtendedKey(std::uint16_t code) noexcept {
  const auto low = static_cast<std::uint8_t>(code & 0xFF);
  return low == 0 || (low == 0xE0 && (code >> 8) != 0);
}

// Front end side.
void KeyboardPush(std::uint16_t code) noexcept;
// The same with whether Shift was held, which the program asks after reading the key.
void KeyboardPush(std::uint16_t code, bool shifted) noexcept;
void KeyboardClear() noexcept;
// Takes every queued key of that code out of the queue (a signal that is no longer needed).
void KeyboardDiscard(std::uint16_t code) noexcept;
std::size_t KeyboardPending() noexcept;
// A key went down and stays down (queued as KeyboardPush queues it) until KeyboardHoldEnd: a
// front end that sees keys come up tells both, so that the program can act while a key is held.
void KeyboardHoldStart(std::uint16_t code, bool shifted) noexcept;
void KeyboardHoldEnd() noexcept;

// Program side; every call pumps the front end first.
bool DosInputStatus() noexcept;             // DOS 0Bh: a key is waiting
std::uint8_t DosReadCharNoEcho() noexcept;  // DOS 07h: extended keys give 0, then the scan code
std::uint16_t BiosReadKey() noexcept;       // INT 16h/10h: the whole code, waits
bool BiosKeyAvailable() noexcept;           // INT 16h/11h
std::uint16_t KeyboardPeek() noexcept;      // the next whole code, left queued; 0 for none
std::uint8_t ConsoleReadKey() noexcept;     // CRT ReadKey: 0 then the scan code for every
                                            // extended key, E0h keys included
// Whether Shift was held for the key the last whole-code read (BiosReadKey) or other read
// took from the queue: Shift+Backspace and Backspace deliver one code.
bool LastKeyShifted() noexcept;
// Whether the key of this code is held down, as of the last pump (reading it does not pump, so
// that nothing else comes in with the news of the release). False for a front end that does not
// tell when keys come up.
bool KeyHeldDown(std::uint16_t code) noexcept;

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
// The same, with the modifiers the name holds.
bool ParsePcKeyName(std::string_view name, std::uint16_t& code, KeyModifiers& mods) noexcept;

}  // namespace platform
