#include "platform/Keyboard.h"

#include <array>
#include <cctype>
#include <deque>
#include <string>

#include "platform/AsciiCase.h"
#include "platform/FrontEnd.h"
#include "platform/MachineReset.h"

namespace platform {

namespace {

std::deque<std::uint16_t> queue;
// Parallel to the queue: whether Shift was held for each key, which the codes of a few keys
// (Backspace) do not tell.
std::deque<bool> queueShifted;
bool lastKeyShifted = false;
// DOS 07h and CRT ReadKey hand out an extended key in two reads.
int pendingDosScan = -1;
int pendingConsoleScan = -1;
// The key held down now, as the front end last told; 0 for none.
std::uint16_t heldKey = 0;

// Waits until the queue holds a key; a front end that cannot deliver more input closes.
std::uint16_t TakeKey() {
  while (queue.empty()) {
    PumpFrontEnd(true);
    if (queue.empty() && AttachedFrontEnd() == nullptr) RequestClose();
  }
  const std::uint16_t code = queue.front();
  queue.pop_front();
  lastKeyShifted = !queueShifted.empty() && queueShifted.front();
  if (!queueShifted.empty()) queueShifted.pop_front();
  return code;
}

// Scan codes of the main keyboard for the printable characters, unshifted and shifted.
struct CharKey {
  char plain;
  char shifted;
  std::uint8_t scan;
};
constexpr std::array<CharKey, 47> kCharKeys = {{
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19},  {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20},  {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25},  {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},
}};

std::uint16_t CharacterCode(char c, KeyModifiers mods) {
  for (const CharKey& key : kCharKeys) {
    if (key.plain != c && key.shifted != c) continue;
    const std::uint16_t scan = key.scan;
    const bool letter = std::isalpha(static_cast<unsigned char>(key.plain)) != 0;
    if (mods.alt) {
      if (letter) return static_cast<std::uint16_t>(scan << 8);
      if (scan >= 0x02 && scan <= 0x0D) return static_cast<std::uint16_t>((scan + 0x76) << 8);
      return 0;
    }
    if (mods.ctrl) {
      if (letter) return static_cast<std::uint16_t>(scan << 8 | (key.shifted - 'A' + 1));
      if (key.plain == '2') return 0x0300;
      if (key.plain == '6') return 0x071E;
      if (key.plain == '-') return 0x0C1F;
      if (key.plain == '[') return 0x1A1B;
      if (key.plain == ']') return 0x1B1D;
      if (key.plain == '\\') return 0x2B1C;
      return 0;
    }
    char produced = c;
    if (mods.shift && key.plain == c) produced = key.shifted;
    return static_cast<std::uint16_t>(scan << 8 | static_cast<std::uint8_t>(produced));
  }
  if (c == ' ') return mods.alt ? 0x3900 : 0x3920;
  return 0;
}

// The grey cursor block: plain (and shifted), with Ctrl, with Alt.
struct CursorKey {
  PcKey key;
  std::uint16_t plain, ctrl, alt;
};
constexpr std::array<CursorKey, 10> kCursorKeys = {{
    {PcKey::Home, 0x47E0, 0x77E0, 0x9700},
    {PcKey::Up, 0x48E0, 0x8DE0, 0x9800},
    {PcKey::PgUp, 0x49E0, 0x84E0, 0x9900},
    {PcKey::Left, 0x4BE0, 0x73E0, 0x9B00},
    {PcKey::Right, 0x4DE0, 0x74E0, 0x9D00},
    {PcKey::End, 0x4FE0, 0x75E0, 0x9F00},
    {PcKey::Down, 0x50E0, 0x91E0, 0xA000},
    {PcKey::PgDn, 0x51E0, 0x76E0, 0xA100},
    {PcKey::Ins, 0x52E0, 0x92E0, 0xA200},
    {PcKey::Del, 0x53E0, 0x93E0, 0xA300},
}};

std::uint16_t FunctionKeyCode(int n, KeyModifiers mods) {
  // F1..F10 scan 3Bh..44h; shifted 54h.., Ctrl 5Eh.., Alt 68h..; F11/F12 85h/86h and up.
  if (n <= 10) {
    int scan = 0x3B + n - 1;
    if (mods.alt)
      scan = 0x68 + n - 1;
    else if (mods.ctrl)
      scan = 0x5E + n - 1;
    else if (mods.shift)
      scan = 0x54 + n - 1;
    return static_cast<std::uint16_t>(scan << 8);
  }
  int scan = 0x85 + n - 11;
  if (mods.alt)
    scan = 0x8B + n - 11;
  else if (mods.ctrl)
    scan = 0x89 + n - 11;
  else if (mods.shift)
    scan = 0x87 + n - 11;
  return static_cast<std::uint16_t>(scan << 8);
}

}  // namespace

namespace detail {
void ResetKeyboard() noexcept {
  queue.clear();
  queueShifted.clear();
  lastKeyShifted = false;
  pendingDosScan = -1;
  pendingConsoleScan = -1;
  heldKey = 0;
}
}  // namespace detail

void KeyboardPush(std::uint16_t code) noexcept {
  KeyboardPush(code, false);
}
void KeyboardPush(std::uint16_t code, bool shifted) noexcept {
  queue.push_back(code);
  queueShifted.push_back(shifted);
}
void KeyboardClear() noexcept {
  queue.clear();
  queueShifted.clear();
  pendingDosScan = -1;
  pendingConsoleScan = -1;
}
std::size_t KeyboardPending() noexcept {
  return queue.size();
}

bool DosInputStatus() noexcept {
  PumpFrontEnd(false);
  return pendingDosScan >= 0 || !queue.empty();
}

std::uint8_t DosReadCharNoEcho() noexcept {
  if (pendingDosScan >= 0) {
    const auto scan = static_cast<std::uint8_t>(pendingDosScan);
    pendingDosScan = -1;
    return scan;
  }
  const std::uint16_t code = TakeKey();
  if (IsExtendedKey(code)) {
    pendingDosScan = code >> 8;
    return 0;
  }
  return static_cast<std::uint8_t>(code & 0xFF);
}

std::uint16_t BiosReadKey() noexcept {
  return TakeKey();
}

bool BiosKeyAvailable() noexcept {
  PumpFrontEnd(false);
  return !queue.empty();
}

std::uint16_t KeyboardPeek() noexcept {
  return queue.empty() ? 0 : queue.front();
}

std::uint8_t ConsoleReadKey() noexcept {
  if (pendingConsoleScan >= 0) {
    const auto scan = static_cast<std::uint8_t>(pendingConsoleScan);
    pendingConsoleScan = -1;
    return scan;
  }
  const std::uint16_t code = TakeKey();
  if (IsExtendedKey(code)) {
    pendingConsoleScan = code >> 8;
    return 0;
  }
  return static_cast<std::uint8_t>(code & 0xFF);
}

std::uint16_t PcKeyCode(PcKey key, KeyModifiers mods, char character) noexcept {
  switch (key) {
    case PcKey::Character:
      return CharacterCode(character, mods);
    case PcKey::Space:
      return CharacterCode(' ', mods);
    case PcKey::Enter:
      return mods.alt ? 0x1C00 : mods.ctrl ? 0x1C0A : 0x1C0D;
    case PcKey::Esc:
      return mods.alt ? 0x0100 : 0x011B;
    case PcKey::Tab:
      return mods.alt ? 0xA500 : mods.ctrl ? 0x9400 : mods.shift ? 0x0F00 : 0x0F09;
    case PcKey::Backspace:
      return mods.alt ? 0x0E00 : mods.ctrl ? 0x0E7F : 0x0E08;
    case PcKey::F1:
    case PcKey::F2:
    case PcKey::F3:
    case PcKey::F4:
    case PcKey::F5:
    case PcKey::F6:
    case PcKey::F7:
    case PcKey::F8:
    case PcKey::F9:
    case PcKey::F10:
    case PcKey::F11:
    case PcKey::F12:
      return FunctionKeyCode(static_cast<int>(key) - static_cast<int>(PcKey::F1) + 1, mods);
    default:
      break;
  }
  for (const CursorKey& entry : kCursorKeys) {
    if (entry.key != key) continue;
    if (mods.alt) return entry.alt;
    if (mods.ctrl) return entry.ctrl;
    return entry.plain;
  }
  return 0;
}

void KeyboardDiscard(std::uint16_t code) noexcept {
  for (std::size_t i = queue.size(); i-- > 0;) {
    if (queue[i] != code) continue;
    queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < queueShifted.size())
      queueShifted.erase(queueShifted.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Half read by DOS 07h or CRT ReadKey: the scan code still to come goes too.
  const int scan = code >> 8;
  if ((code & 0xFF) == 0 && pendingDosScan == scan) pendingDosScan = -1;
  if ((code & 0xFF) == 0 && pendingConsoleScan == scan) pendingConsoleScan = -1;
}

bool LastKeyShifted() noexcept {
  return lastKeyShifted;
}

void KeyboardHoldStart(std::uint16_t code, bool shifted) noexcept {
  KeyboardPush(code, shifted);
  heldKey = code;
}

void KeyboardHoldEnd() noexcept {
  heldKey = 0;
}

bool KeyHeldDown(std::uint16_t code) noexcept {
  return code != 0 && heldKey == code;
}

bool ParsePcKeyName(std::string_view name, std::uint16_t& code) noexcept {
  KeyModifiers mods;
  return ParsePcKeyName(name, code, mods);
}

bool ParsePcKeyName(std::string_view name, std::uint16_t& code, KeyModifiers& mods) noexcept {
  mods = {};
  for (;;) {
    const std::string lower = LowerAscii(name.substr(0, std::min<std::size_t>(name.size(), 6)));
    if (name.size() > 5 && lower.starts_with("ctrl+")) {
      mods.ctrl = true;
      name.remove_prefix(5);
    } else if (name.size() > 4 && lower.starts_with("alt+")) {
      mods.alt = true;
      name.remove_prefix(4);
    } else if (name.size() > 6 && lower.starts_with("shift+")) {
      mods.shift = true;
      name.remove_prefix(6);
    } else {
      break;
    }
  }
  if (name.size() == 1) {
    code = PcKeyCode(PcKey::Character, mods, name[0]);
    return code != 0;
  }
  static const std::array<std::pair<const char*, PcKey>, 27> kNames = {{
      {"enter", PcKey::Enter}, {"esc", PcKey::Esc},
      {"tab", PcKey::Tab},     {"backspace", PcKey::Backspace},
      {"space", PcKey::Space}, {"up", PcKey::Up},
      {"down", PcKey::Down},   {"left", PcKey::Left},
      {"right", PcKey::Right}, {"home", PcKey::Home},
      {"end", PcKey::End},     {"pgup", PcKey::PgUp},
      {"pgdn", PcKey::PgDn},   {"ins", PcKey::Ins},
      {"del", PcKey::Del},     {"f1", PcKey::F1},
      {"f2", PcKey::F2},       {"f3", PcKey::F3},
      {"f4", PcKey::F4},       {"f5", PcKey::F5},
      {"f6", PcKey::F6},       {"f7", PcKey::F7},
      {"f8", PcKey::F8},       {"f9", PcKey::F9},
      {"f10", PcKey::F10},     {"f11", PcKey::F11},
      {"f12", PcKey::F12},
  }};
  const std::string lower = LowerAscii(name);
  for (const auto& [keyName, key] : kNames) {
    if (lower == keyName) {
      code = PcKeyCode(key, mods);
      return code != 0;
    }
  }
  return false;
}

}  // namespace platform
