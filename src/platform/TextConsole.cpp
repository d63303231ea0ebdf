#include "platform/TextConsole.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/Cp437Table.h"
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
  const std::size_t offset = TextCellOffset(column, row);
  console.memory[offset] = character;
  console.memory[offset + 1] = console.attribute;
}

void ScrollUp() {
  constexpr std::size_t kRowBytes = TextCellOffset(1, 2);
  std::memmove(console.memory.data(), console.memory.data() + kRowBytes,
               console.memory.size() - kRowBytes);
  for (int column = 1; column <= kTextColumns; ++column) PutCell(column, kTextRows, ' ');
}

}  // namespace

namespace detail {
void ResetTextConsole() noexcept {
  console = Console{};
  for (std::size_t i = 0; i < console.memory.size(); i += 2) {
    console.memory[i] = ' ';
    console.memory[i + 1] = 0x07;
  }
}
}  // namespace detail

const std::uint8_t* TextMemory() noexcept {
  return console.memory.data();
}

std::uint8_t* TextMemoryForWrite() noexcept {
  NoteScreenWrite();
  return console.memory.data();
}

void SetTextColour(std::uint8_t colour) noexcept {
  const std::uint8_t blink = colour >= 16 ? 0x80 : 0x00;
  console.attribute =
      static_cast<std::uint8_t>((console.attribute & 0x70) | blink | (colour & 0x0F));
}

void SetTextBackground(std::uint8_t colour) noexcept {
  console.attribute =
      static_cast<std::uint8_t>((console.attribute & 0x8F) | ((colour & 0x07) << 4));
}

void SetTextAttribute(std::uint8_t attribute) noexcept {
  console.attribute = attribute;
}
std::uint8_t TextAttribute() noexcept {
  return console.attribute;
}

void GotoXY(int column, int row) noexcept {
  console.column = std::clamp(column, 1, kTextColumns);
  console.row = std::clamp(row, 1, kTextRows);
}

int CursorColumn() noexcept {
  return console.column;
}
int CursorRow() noexcept {
  return console.row;
}

void BiosSetCursorShape(std::uint16_t shape) noexcept {
  console.cursorShape = shape;
}
std::uint16_t BiosCursorShape() noexcept {
  return console.cursorShape;
}

std::uint8_t BiosReadCharAtCursor() noexcept {
  return console.memory[TextCellOffset(console.column, console.row)];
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
      if (console.row == kTextRows)
        ScrollUp();
      else
        ++console.row;
    }
  }
  console.column = 1;
  if (console.row == kTextRows)
    ScrollUp();
  else
    ++console.row;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void ConsoleClear() noexcept {
  NoteScreenWrite();
  for (std::size_t i = 0; i < console.memory.size(); i += 2) {
    console.memory[i] = ' ';
    console.memory[i + 1] = console.attribute;
  }
  console.column = 1;
  console.row = 1;
}

void SetConsoleGraphicsOutput(bool on) noexcept {
  console.graphicsOutput = on;
}
bool ConsoleGraphicsOutput() noexcept {
  return console.graphicsOutput;
}

char32_t Cp437ToUnicode(std::uint8_t code) noexcept {
  return kCp437Unicode[code];
}

}  // namespace platform
