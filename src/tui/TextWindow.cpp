#include "tui/TextWindow.h"

#include <algorithm>
#include <string>

#include "platform/TextConsole.h"
#include "tui/Input.h"

namespace tui {

namespace {

bool OnScreen(int x, int y) {
  return x >= 1 && x <= platform::kTextColumns && y >= 1 && y <= platform::kTextRows;
}

int SaveOffset(int x, int y) {
  return (x - 1) * 50 + (y - 1) * 2;
}

}  // namespace

void InitTextWindows() noexcept {
  cursorShape = kCursorHidden;
}

std::uint16_t ScreenOffset(int x, int y) noexcept {
  return static_cast<std::uint16_t>(((y - 1) * 80 + (x - 1)) * 2);
}

void SetCursorShape(std::uint16_t shape) noexcept {
  platform::BiosSetCursorShape(shape);
}

void WriteAt(int x, int y, std::string_view text) noexcept {
  // Off the screen the console would clamp the cursor and write over a neighbouring cell.
  if (OnScreen(x, y)) {
    platform::GotoXY(x, y);
    platform::ConsoleWrite(text);
  }
  SetCursorShape(cursorShape);
}

std::uint8_t ReadCharAt(int x, int y) noexcept {
  if (!OnScreen(x, y)) return ' ';
  const int column = platform::CursorColumn();
  const int row = platform::CursorRow();
  platform::GotoXY(x, y);
  const std::uint8_t character = platform::BiosReadCharAtCursor();
  platform::GotoXY(column, row);
  return character;
}

void ShadeArea(int x1, int y1, int x2, int y2) noexcept {
  platform::SetTextColour(8);
  platform::SetTextBackground(0);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const char character = static_cast<char>(ReadCharAt(x, y));
      WriteAt(x, y, std::string_view(&character, 1));
    }
  }
}

void HideMousePointer() noexcept {
  if (MouseUsable()) MouseHidePointer();
}

void ShowMousePointer() noexcept {
  if (MouseUsable()) MouseShowPointer();
}

void TextWindow::Init(int left, int top, int right, int bottom, std::uint8_t frame,
                      std::uint8_t back, std::string_view text, bool shadow,
                      std::uint8_t style) noexcept {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  right = std::clamp(right, 1, platform::kTextColumns);
  bottom = std::clamp(bottom, 1, platform::kTextRows);
  // A frame needs two distinct lines; a window squeezed by the limits keeps its far edge.
  left = std::clamp(left, 0, right - 1);
  top = std::clamp(top, 0, bottom - 1);
  if (isOpen) Close();
  x1 = static_cast<std::uint8_t>(left);
  x2 = static_cast<std::uint8_t>(right);
  y1 = static_cast<std::uint8_t>(top);
  y2 = static_cast<std::uint8_t>(bottom);
  innerWidth = static_cast<std::uint8_t>(x2 - x1 - 1);
  innerHeight = static_cast<std::uint8_t>(y2 - y1 - 1);
  frameColour = frame;
  background = back;
  title = text;
  hasShadow = shadow;
  frameStyle = std::min<std::uint8_t>(style, 3);
  textColour = 15;
  isOpen = false;
}

void TextWindow::Done() noexcept {
  if (isOpen) Close();
  saveBuffer.reset();
}

int TextWindow::CoveredRight() const noexcept {
  return hasShadow ? std::min(x2 + 1, platform::kTextColumns) : x2;
}

int TextWindow::CoveredBottom() const noexcept {
  return hasShadow ? std::min(y2 + 1, platform::kTextRows) : y2;
}

void TextWindow::CopyCovered(bool toScreen) noexcept {
  std::uint8_t* buffer = saveBuffer.get();
  std::uint8_t* screen = toScreen ? platform::TextMemoryForWrite() : nullptr;
  const std::uint8_t* source = toScreen ? nullptr : platform::TextMemory();
  // Column 0 or row 0 (a frame just off the screen) has no cells to keep.
  const int left = std::max<int>(x1, 1);
  const int top = std::max<int>(y1, 1);
  for (int x = left; x <= CoveredRight(); ++x) {
    for (int y = top; y <= CoveredBottom(); ++y) {
      const int cell = ScreenOffset(x, y);
      const int saved = SaveOffset(x, y);
      if (toScreen) {
        screen[cell] = buffer[saved];
        screen[cell + 1] = buffer[saved + 1];
      } else {
        buffer[saved] = source[cell];
        buffer[saved + 1] = source[cell + 1];
      }
    }
  }
}

void TextWindow::DrawFrame() const noexcept {
  const FrameStyle& chars = kFrameChars[frameStyle];
  SetColours(frameColour, background);
  const std::string blanks(innerWidth, ' ');
  for (int y = 1; y <= innerHeight; ++y) WriteText(1, y, blanks, frameColour);
  const auto one = [](const std::uint8_t& c) {
    return std::string_view(reinterpret_cast<const char*>(&c), 1);
  };
  const int right = innerWidth + 1;
  const int bottom = innerHeight + 1;
  WriteText(0, 0, one(chars.topLeft), frameColour);
  WriteText(right, 0, one(chars.topRight), frameColour);
  WriteText(0, bottom, one(chars.bottomLeft), frameColour);
  WriteText(right, bottom, one(chars.bottomRight), frameColour);
  const std::string line(innerWidth, static_cast<char>(chars.horizontal));
  WriteText(1, 0, line, frameColour);
  WriteText(1, bottom, line, frameColour);
  for (int i = 1; i <= innerHeight; ++i) {
    WriteText(0, i, one(chars.vertical), frameColour);
    WriteText(right, i, one(chars.vertical), frameColour);
  }
  if (hasShadow) {
    if (y2 < platform::kTextRows) ShadeArea(x1 + 1, y2 + 1, x2, y2 + 1);
    if (x2 < platform::kTextColumns) ShadeArea(x2 + 1, y1 + 1, x2 + 1, y2 + 1);
  }
  SetColours(textColour, background);
}

void TextWindow::Open() noexcept {
  if (isOpen) return;
  HideMousePointer();
  saveBuffer = std::make_unique<std::uint8_t[]>(kSaveBufferBytes);
  CopyCovered(false);
  DrawFrame();
  WriteFrameText(0, title, frameColour);
  isOpen = true;
  ShowMousePointer();
}

void TextWindow::Close() noexcept {
  if (!isOpen) return;
  HideMousePointer();
  CopyCovered(true);
  saveBuffer.reset();
  isOpen = false;
  ShowMousePointer();
}

void TextWindow::SetColours(std::uint8_t text, std::uint8_t back) const noexcept {
  platform::SetTextColour(text);
  platform::SetTextBackground(back);
}

void TextWindow::WriteText(int x, int y, std::string_view text,
                           std::uint8_t colour) const noexcept {
  if (x < 0 || y < 0 || x > innerWidth + 2 || y > innerHeight + 2) return;
  HideMousePointer();
  platform::SetTextColour(colour);
  WriteAt(x1 + x, y1 + y, text);
  ShowMousePointer();
}

void TextWindow::WriteCentred(int y, std::string_view text, std::uint8_t colour) const noexcept {
  text = text.substr(0, std::min<std::size_t>(text.size(), 80));
  // Eight-bit arithmetic: a start left of the window wraps far to the right and is refused.
  const auto x = static_cast<std::uint8_t>((x2 - x1) / 2 - static_cast<int>(text.size()) / 2);
  WriteText(x, y, text, colour);
}

void TextWindow::WriteFrameText(int y, std::string_view text, std::uint8_t colour) const noexcept {
  if (text.empty()) return;
  SetColours(frameColour, background);
  WriteText(1, y, std::string(innerWidth, static_cast<char>(kFrameChars[frameStyle].horizontal)),
            frameColour);
  SetColours(colour, background);
  std::string framed = "[ ";
  framed += text;
  framed += " ]";
  WriteCentred(y, framed, colour);
}

void TextWindow::WriteFooter(std::string_view text, std::uint8_t colour) const noexcept {
  WriteFrameText(innerHeight + 1, text, colour);
}

void TextWindow::ClearInside() const noexcept {
  SetColours(frameColour, background);
  const std::string blanks(innerWidth, ' ');
  for (int y = 1; y <= innerHeight; ++y) WriteText(1, y, blanks, frameColour);
}

}  // namespace tui
