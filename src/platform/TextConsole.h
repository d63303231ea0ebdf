// The 80 x 25 colour text screen in the B800h layout, with the BIOS and CRT services on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextMemoryBytes = kTextColumns * kTextRows * 2;

// Where the cell of column 1..80 and row 1..25 starts in screen memory (its character; the
// attribute follows). Pre: both lie on the screen.
constexpr std::size_t TextCellOffset(int column, int row) noexcept {
  return static_cast<std::size_t>((row - 1) * kTextColumns + (column - 1)) * 2;
}

// Screen memory: row after row, character then attribute. Writers use TextMemoryForWrite,
// which marks the screen as written.
const std::uint8_t* TextMemory() noexcept;
std::uint8_t* TextMemoryForWrite() noexcept;

// Current attribute: text colour 0..15 in the low nibble (16 or more sets the blink bit and
// keeps the low four bits), background 0..7 in bits 4..6.
void SetTextColour(std::uint8_t colour) noexcept;
void SetTextBackground(std::uint8_t colour) noexcept;
void SetTextAttribute(std::uint8_t attribute) noexcept;
std::uint8_t TextAttribute() noexcept;

// Cursor position, columns 1..80 and rows 1..25; out-of-range requests are clamped.
void GotoXY(int column, int row) noexcept;
int CursorColumn() noexcept;
int CursorRow() noexcept;

// BIOS 10h/01h: cursor shape (2000h hidden, 0607h underline).
void BiosSetCursorShape(std::uint16_t shape) noexcept;
std::uint16_t BiosCursorShape() noexcept;

// BIOS 10h/08h: the character under the cursor.
std::uint8_t BiosReadCharAtCursor() noexcept;

// Writes at the cursor with the current attribute and moves the cursor on, wrapping at the end
// of a row. Writing the bottom-right cell never scrolls. Character 7 rings the bell.
// While graphics output is switched on and a graphics mode is set, the text is drawn into the
// graphics screen instead (8 x 8 font on a 40 x 25 grid in 320 x 200).
void ConsoleWrite(std::string_view text) noexcept;

// Writes a line and a line end as a teletype does (scrolling at the bottom), and echoes it to
// the process's standard output: used for the help screen and the farewell lines.
void ConsoleWriteLine(std::string_view text) noexcept;

// Clears the whole text screen to the current attribute and homes the cursor.
void ConsoleClear() noexcept;

// Route ConsoleWrite to the graphics screen (the colour map editor's BIOS text output).
void SetConsoleGraphicsOutput(bool on) noexcept;
bool ConsoleGraphicsOutput() noexcept;

// CP437 to Unicode, for front ends and text snapshots.
char32_t Cp437ToUnicode(std::uint8_t code) noexcept;

}  // namespace platform
