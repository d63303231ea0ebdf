#include "platform/TextConsole.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/FrontEnd.h"
#include "platform/MachineReset.h"
#include "platform/VideoCard.h"

namespace platform {

namespace {

struct Console {
  std::array<std::uint8_t, kTextMemoryBytes> memory{};
  std::uint8_t attribute = 0x07;
  int column = 1;
  int row = 1;
  std::uint16_t cursorShape = 0x0607;
  bool graphicsOutput = false;
};
Console console;

void PutCell(int column, int row, std::uint8_t character) {
  const int offset = ((row - 1) * kTextColumns + (column - 1)) * 2;
  console.memory[offset] = character;
  console.memory[offset + 1] = console.attribute;
}

void ScrollUp() {
  std::memmove(console.memory.data(), console.memory.data() + kTextColumns * 2,
               (kTextRows - 1) * kTextColumns * 2);
  for (int column = 1; column <= kTextColumns; ++column) PutCell(column, kTextRows, ' ');
}

}  // namespace

namespace detail {
void ResetTextConsole() noexcept {
  console = Console{};
  for (int i = 0; i < kTextMemoryBytes; i += 2) {
    console.memory[i] = ' ';
    console.memory[i + 1] = 0x07;
  }
}
}  // namespace detail

const std::uint8_t* TextMemory() noexcept { return console.memory.data(); }

std::uint8_t* TextMemoryForWrite() noexcept {
  NoteScreenWrite();
  return console.memory.data();
}

void SetTextColour(std::uint8_t colour) noexcept {
  const std::uint8_t blink = colour >= 16 ? 0x80 : 0x00;
  console.attribute = static_cast<std::uint8_t>((console.attribute & 0x70) | blink | (colour & 0x0F));
}

void SetTextBackground(std::uint8_t colour) noexcept {
  console.attribute = static_cast<std::uint8_t>((console.attribute & 0x8F) | ((colour & 0x07) << 4));
}

void SetTextAttribute(std::uint8_t attribute) noexcept { console.attribute = attribute; }
std::uint8_t TextAttribute() noexcept { return console.attribute; }

void GotoXY(int column, int row) noexcept {
  console.column = std::clamp(column, 1, kTextColumns);
  console.row = std::clamp(row, 1, kTextRows);
}

int CursorColumn() noexcept { return console.column; }
int CursorRow() noexcept { return console.row; }

void BiosSetCursorShape(std::uint16_t shape) noexcept { console.cursorShape = shape; }
std::uint16_t BiosCursorShape() noexcept { return console.cursorShape; }

std::uint8_t BiosReadCharAtCursor() noexcept {
  return console.memory[((console.row - 1) * kTextColumns + (console.column - 1)) * 2];
}

void ConsoleWrite(std::string_view text) noexcept {
  if (console.graphicsOutput && CurrentDisplayMode().kind == DisplayKind::Graphics) {
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::size_t bell = rest.find('\a');
      detail::DrawGraphicsText(rest.substr(0, bell), console.attribute & 0x0F);
      if (bell == std::string_view::npos) break;
      RingBell();
      rest.remove_prefix(bell + 1);
    }
    return;
  }
  NoteScreenWrite();
  for (const char c : text) {
    if (c == '\a') {
      RingBell();
      continue;
    }
    PutCell(console.column, console.row, static_cast<std::uint8_t>(c));
    if (console.column < kTextColumns) {
      ++console.column;
    } else if (console.row < kTextRows) {
      console.column = 1;
      ++console.row;
    }
    // At the bottom-right cell the cursor stays: the screen never scrolls from a cell write.
  }
}

void ConsoleWriteLine(std::string_view text) noexcept {
  NoteScreenWrite();
  for (const char c : text) {
    if (c == '\a') {
      RingBell();
      continue;
    }
    PutCell(console.column, console.row, static_cast<std::uint8_t>(c));
    if (++console.column > kTextColumns) {
      console.column = 1;
      if (console.row == kTextRows) ScrollUp(); else ++console.row;
    }
  }
  console.column = 1;
  if (console.row == kTextRows) ScrollUp(); else ++console.row;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void ConsoleClear() noexcept {
  NoteScreenWrite();
  for (int i = 0; i < kTextMemoryBytes; i += 2) {
    console.memory[i] = ' ';
    console.memory[i + 1] = console.attribute;
  }
  console.column = 1;
  console.row = 1;
}

void SetConsoleGraphicsOutput(bool on) noexcept { console.graphicsOutput = on; }
bool ConsoleGraphicsOutput() noexcept { return console.graphicsOutput; }

char32_t Cp437ToUnicode(std::uint8_t code) noexcept {
  static constexpr char32_t kLow[32] = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
      0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
      0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  static constexpr char32_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
      0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
      0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
      0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
      0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
      0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
      0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
      0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
      0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
      0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
      0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  if (code < 32) return kLow[code];
  if (code == 127) return 0x2302;
  if (code < 128) return code;
  return kHigh[code - 128];
}

}  // namespace platform
