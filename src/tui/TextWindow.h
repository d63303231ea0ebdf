// Framed text windows that keep a copy of the screen cells they cover, and the primitives for
// writing at screen and window positions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/FixedText.h"

namespace tui {

// The four frame styles: double, single, double vertical with single horizontal, single vertical
// with double horizontal.
struct FrameStyle {
  std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
inline constexpr std::array<FrameStyle, 4> kFrameChars = {{
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
}};

// Handed to the BIOS after every text write: 2000h (hidden) normally, 0607h (underline) while an
// input field is edited.
inline std::uint16_t cursorShape = 0x2000;
constexpr std::uint16_t kCursorHidden = 0x2000;
constexpr std::uint16_t kCursorUnderline = 0x0607;

// Start-up of the window unit: the cursor hidden.
void InitTextWindows() noexcept;

// Byte offset of screen column x, row y (both from 1) in text screen memory.
std::uint16_t ScreenOffset(int x, int y) noexcept;
void SetCursorShape(std::uint16_t shape) noexcept;

// Writes the text at screen column x, row y with the current attribute, then re-applies
// cursorShape. A start outside the screen writes nothing; a long text runs on into the next
// row as the console writes it.
void WriteAt(int x, int y, std::string_view text) noexcept;
// The character at a screen cell, read through the BIOS; the console cursor stays where it was.
std::uint8_t ReadCharAt(int x, int y) noexcept;
// Shows the cells dark grey on black, characters unchanged. Leaves that attribute current.
void ShadeArea(int x1, int y1, int x2, int y2) noexcept;

void HideMousePointer() noexcept;
void ShowMousePointer() noexcept;

constexpr int kSaveBufferBytes = 4000;

class TextWindow {
 public:
  bool isOpen = false;
  bool hasShadow = false;
  std::uint8_t innerWidth = 0;
  std::uint8_t innerHeight = 0;
  std::uint8_t frameStyle = 0;
  std::uint8_t x1 = 1;
  std::uint8_t x2 = 2;
  std::uint8_t y1 = 1;
  std::uint8_t y2 = 2;
  std::uint8_t frameColour = 15;
  std::uint8_t background = 0;
  std::uint8_t textColour = 15;
  // Invariant: allocated exactly while the window is open. Laid out by column: screen column
  // x, row y at byte (x - 1) * 50 + (y - 1) * 2.
  std::unique_ptr<std::uint8_t[]> saveBuffer;
  platform::FixedText<80> title;

  // Corners in either order; x2 is limited to 80 and y2 to 25. Draws nothing.
  void Init(int x1, int y1, int x2, int y2, std::uint8_t frameColour, std::uint8_t background,
            std::string_view title, bool hasShadow, std::uint8_t frameStyle) noexcept;
  void Done() noexcept;

  // Saves the covered cells and draws frame, inside, shadow and title. Nothing when open.
  void Open() noexcept;
  // Puts the covered cells back. Nothing when closed.
  void Close() noexcept;

  void SetColours(std::uint8_t text, std::uint8_t background) const noexcept;
  // Writes at window position (x, y); positions up to one beyond the right and bottom frame
  // lines are written (the shadow lies there), further ones are refused. Works open or closed.
  void WriteText(int x, int y, std::string_view text, std::uint8_t colour) const noexcept;
  // Centred between the frame lines; a text too long to start inside the window is not shown.
  void WriteCentred(int y, std::string_view text, std::uint8_t colour) const noexcept;
  // "[ text ]" centred on row y over a freshly drawn frame line; nothing for an empty text.
  void WriteFrameText(int y, std::string_view text, std::uint8_t colour) const noexcept;
  void WriteFooter(std::string_view text, std::uint8_t colour) const noexcept;
  void ClearInside() const noexcept;

  // Edits one line at window position (x, y) after a prompt; defined in EditField.cpp.
  platform::FixedText<80> EditField(std::string_view prompt, int x, int y, std::uint8_t maxLength,
                                    std::string_view defaultText) const noexcept;

  // The covered rectangle (shadow included), in screen columns and rows.
  int CoveredRight() const noexcept;
  int CoveredBottom() const noexcept;

 private:
  void DrawFrame() const noexcept;
  void CopyCovered(bool toScreen) noexcept;
};

}  // namespace tui
