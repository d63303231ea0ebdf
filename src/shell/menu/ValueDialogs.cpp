#include "shell/menu/ValueDialogs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/deep/DeepView.h"
#include "graphics/ColourMap.h"
#include "graphics/VideoModeTable.h"
#include "platform/AsciiCase.h"
#include "platform/DosFiles.h"
#include "platform/Extended.h"
#include "platform/Keyboard.h"
#include "shell/menu/FileSelect.h"
#include "shell/menu/StandardWindows.h"
#include "shell/program/ShellState.h"
#include "tui/EditField.h"
#include "tui/Input.h"
#include "tui/MouseClicks.h"
#include "tui/TextHelpers.h"

namespace shell {

namespace {

using engine::fractalParams;
using platform::Extended;

constexpr std::uint8_t kTextColour = 15;
constexpr std::uint8_t kHeadingColour = 4;
constexpr std::uint8_t kPromptColour = 14;
constexpr std::uint8_t kHighlightBackground = 4;
constexpr char kDegreeSign = '\xF8';

std::string RightAligned(int value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// The row of the video mode table that the menu has chosen; row 1 for a number outside it.
const graphics::VideoMode& SelectedModeRow() {
  const int row = graphics::IsVideoModeRow(shellState.selectedMode) ? shellState.selectedMode : 1;
  return graphics::VideoModeRow(row);
}

// Writes a value line cut to the window's inside: texts from a loaded file can be long, and a
// line running on over the frame would spill outside the window.
void PutLine(const tui::TextWindow& window, int x, int y, std::string_view text,
             std::uint8_t colour = kTextColour) {
  const int room = window.innerWidth + 1 - x;
  if (room <= 0) return;
  window.WriteText(x, y, text.substr(0, static_cast<std::size_t>(room)), colour);
}

// Asks until the answer is not empty and the setter accepts it; the setter stores the text.
void AskFormula(const tui::TextWindow& window, std::string_view prompt, int row,
                std::string_view current, std::uint8_t (*setter)(std::string_view) noexcept) {
  const std::string defaultText(current);
  for (;;) {
    const platform::FixedText<80> answer = window.EditField(prompt, 2, row, 68, defaultText);
    if (!answer.empty() && setter(answer) == 0) return;
  }
}

// Reads keys until one of the style letters or Enter; gives the drawing style.
std::uint8_t AskDrawStyle() {
  for (;;) {
    std::uint8_t key = tui::GetConsoleKey();
    if (key == 0) {
      // The second code of an extended key is a scan code, not a letter (Down gives "P").
      tui::GetConsoleKey();
      continue;
    }
    key = platform::UpperAscii(key);
    switch (key) {
      case platform::kCharEnter:
      case 'F':
        return engine::kFastStyle;
      case 'N':
        return engine::kNormalStyle;
      case 'S':
        return engine::kSphereStyle;
      case 'P':
        return engine::kPreviewStyle;
      default:
        break;
    }
  }
}

// A corner field's answer: the value typed, and whether the field was left as it was offered.
struct CornerAnswer {
  Extended value = 0.0L;
  bool asOffered = false;
};

// A real field as EditReal runs it, `length` characters long, offering the value with that many
// decimals.
CornerAnswer AskReal(const tui::TextWindow& window, std::string_view prompt, int x, int y,
                     std::uint8_t length, int decimals, Extended current) {
  const std::string offered = tui::FormatFixed(current, decimals);
  const platform::FixedText<80> shown(offered);
  CornerAnswer answer;
  for (;;) {
    const platform::FixedText<80> text = window.EditField(prompt, x, y, length, offered);
    if (tui::ParseReal(text.view(), answer.value)) {
      answer.asOffered = text.view() == shown.view();
      return answer;
    }
  }
}

// The corner field, offering the value with 18 decimals.
CornerAnswer AskCorner(const tui::TextWindow& window, std::string_view prompt, int x, int y,
                       Extended current) {
  return AskReal(window, prompt, x, y, 20, 18, current);
}

struct CornerValues {
  Extended xMin = 0.0L, xMax = 0.0L, yMin = 0.0L, yMax = 0.0L;
};

bool HasArea(const CornerValues& c) noexcept {
  return c.xMin != c.xMax && c.yMin != c.yMax;
}

bool SameBits(Extended a, Extended b) noexcept {
  return a == b && std::signbit(a) == std::signbit(b);
}

bool SameCorners(const CornerValues& a, const CornerValues& b) noexcept {
  return SameBits(a.xMin, b.xMin) && SameBits(a.xMax, b.xMax) && SameBits(a.yMin, b.yMin) &&
         SameBits(a.yMax, b.yMax);
}

// Asks the four corners until they give a window with width and height. The texts keep 18
// decimals, which a deep view's window (or one near the 80-bit limit) does not survive: there a
// field left as offered keeps the value it offered, so Enter through the fields keeps the view.
// The offered corners of a held deep view may all be one number; they stand for the view.
CornerValues AskCorners(const tui::TextWindow& window, int row) {
  const CornerValues start{fractalParams.xMin, fractalParams.xMax, fractalParams.yMin,
                           fractalParams.yMax};
  const bool deepHeld = engine::DeepViewHeld();
  CornerValues current = start;
  for (;;) {
    const CornerAnswer xMin = AskCorner(window, "xmin  : ", 2, row, current.xMin);
    const CornerAnswer xMax = AskCorner(window, "xmax  : ", 35, row, current.xMax);
    const CornerAnswer yMin = AskCorner(window, "ymin  : ", 2, row + 1, current.yMin);
    const CornerAnswer yMax = AskCorner(window, "ymax  : ", 35, row + 1, current.yMax);
    const CornerValues typed{xMin.value, xMax.value, yMin.value, yMax.value};
    if (!deepHeld && HasArea(typed)) return typed;
    const CornerValues kept{
        xMin.asOffered ? current.xMin : xMin.value, xMax.asOffered ? current.xMax : xMax.value,
        yMin.asOffered ? current.yMin : yMin.value, yMax.asOffered ? current.yMax : yMax.value};
    if (HasArea(kept) || (deepHeld && SameCorners(kept, start))) return kept;
    messageWindow.Open();
    messageWindow.WriteCentred(2, "These Corners give no Window !", kTextColour);
    messageWindow.WriteCentred(5, "xmin must differ from xmax, ymin from ymax", kPromptColour);
    tui::WaitKeyOrClick();
    messageWindow.Close();
    current = kept;
  }
}

}  // namespace

std::string ResolutionText(int width, int height) {
  return "Resolution    : " + RightAligned(width, 4) + "x" + RightAligned(height, 4);
}

std::string_view DepthText(int bitsPerPixel) noexcept {
  switch (bitsPerPixel) {
    case 8:
      return "256 colors     ";
    case 15:
      return "32678 colors   ";
    case 16:
      return "65355 colors   ";
    case 24:
      return "16.7 mil colors";
    default:
      return "?";
  }
}

void ShowActualValues() noexcept {
  const tui::TextWindow& w = actualValuesWindow;
  const engine::FractalParams& p = fractalParams;
  const engine::FractalTypeEntry& type = engine::FractalType(p.fractalType);
  const graphics::VideoMode& mode = SelectedModeRow();
  constexpr int kLeft = 2;
  constexpr int kRight = 38;

  w.SetColours(w.frameColour, w.background);
  w.ClearInside();

  PutLine(w, kLeft, 1, "Fractal Typ   : " + std::string(type.name));
  PutLine(w, kRight, 1, "Calculation Time : " + FormatCalcTime());
  PutLine(w, kLeft, 2, "Max Iteration : " + std::to_string(p.maxIter));
  PutLine(w, kRight, 2, "Bailout       : " + tui::FormatFixed(p.bailout, 6));
  PutLine(w, kLeft, 3, ResolutionText(mode.width, mode.height));
  PutLine(w, kRight, 3, "Colors        : " + std::string(DepthText(mode.bitsPerPixel)));
  PutLine(w, kLeft, 4, "MAP file      : " + std::string(p.mapFile.view()));
  PutLine(w, kLeft, 5, "Function F1(Z) : " + std::string(engine::FunctionName(p.functionCodes[0])));
  PutLine(w, kRight, 5,
          "Function F2(Z) : " + std::string(engine::FunctionName(p.functionCodes[1])));

  w.WriteCentred(6, "Corner Values", kHeadingColour);
  PutLine(w, kLeft, 7, "xmin : " + tui::FormatFixed(p.xMin, 18));
  PutLine(w, kRight, 7, "xmax : " + tui::FormatFixed(p.xMax, 18));
  PutLine(w, kLeft, 8, "ymin : " + tui::FormatFixed(p.yMin, 18));
  PutLine(w, kRight, 8, "ymax : " + tui::FormatFixed(p.yMax, 18));

  w.WriteCentred(9, "Special Values", kHeadingColour);
  for (std::size_t i = 0; i < 4; ++i) {
    if (type.labels[i].empty()) continue;
    PutLine(w, i % 2 == 0 ? kLeft : kRight, 10 + static_cast<int>(i / 2),
            std::string(type.labels[i]) + tui::FormatFixed(p.params[i], 16));
  }

  w.WriteCentred(12, "Parser String IF calculated Iter < MaxIter OUTSIDE", kHeadingColour);
  PutLine(w, kLeft, 13, "Red   : " + std::string(p.outsideRed.view()));
  PutLine(w, kLeft, 14, "Green : " + std::string(p.outsideGreen.view()));
  PutLine(w, kLeft, 15, "Blue  : " + std::string(p.outsideBlue.view()));
  w.WriteCentred(16, "Parser String IF calculated Iter = MaxIter INSIDE", kHeadingColour);
  PutLine(w, kLeft, 17, "Red   : " + std::string(p.insideRed.view()));
  PutLine(w, kLeft, 18, "Green : " + std::string(p.insideGreen.view()));
  PutLine(w, kLeft, 19, "Blue  : " + std::string(p.insideBlue.view()));

  PutLine(w, kLeft, 20, "Calc at posx : " + std::to_string(p.calcPosX));
  PutLine(w, kRight, 20, "Calc at posy : " + std::to_string(p.calcPosY));
  if (p.drawStyle == engine::kSphereStyle) {
    PutLine(w, kLeft, 21, "X-Axis       : " + tui::FormatFixed(p.rotateX, 8) + kDegreeSign);
    PutLine(w, kRight, 21, "Y-Axis       : " + tui::FormatFixed(p.rotateY, 8) + kDegreeSign);
  }
}

bool InputValuesDialog() noexcept {
  const tui::TextWindow& w = inputValuesWindow;
  engine::FractalParams& p = fractalParams;
  const engine::FractalTypeEntry& type = engine::FractalType(p.fractalType);
  inputValuesWindow.Open();
  int r = 1;

  // The field reads 16 bits: a wider count in force stays when the field is left as it is.
  const std::uint16_t edited =
      tui::EditInteger(w, "Max Iteration  : ", 2, r, 10, std::to_string(p.maxIter));
  const std::uint32_t maxIter =
      p.maxIter > 65535 && edited == static_cast<std::uint16_t>(p.maxIter & 0xFFFFu) ? p.maxIter
                                                                                     : edited;
  const Extended bailout =
      tui::EditReal(w, "Bailout : ", 35, r, 18, tui::FormatFixed(p.bailout, 4));
  r += 2;
  const CornerValues corners = AskCorners(w, r);
  r += 2;

  std::array<platform::FixedText<20>, 4> functions{};
  const std::size_t fnCount = std::min<std::size_t>(type.fnCount, functions.size());
  for (std::size_t slot = 0; slot < fnCount; ++slot) {
    const std::string current(engine::FunctionName(p.functionCodes[slot]));
    platform::FixedText<80> answer;
    do {
      answer = w.EditField("Function to Calc : ", 2, r, 10, current);
    } while (answer.empty());
    functions[slot] = answer.view();
    ++r;
  }

  std::array<Extended, 4> params = p.params;
  if (!type.labels[0].empty()) {
    ++r;
    for (std::size_t i = 0; i < 4; ++i) {
      if (type.labels[i].empty()) continue;
      // A field left as offered keeps the parameter whole (its 14 decimals would round it, and
      // lose a deep Julia parameter's digits).
      const CornerAnswer answer = AskReal(w, type.labels[i], 2, r, 18, 14, p.params[i]);
      params[i] = answer.asOffered ? p.params[i] : answer.value;
      ++r;
    }
  }

  const bool allChannels = SelectedModeRow().bitsPerPixel > 8;
  w.WriteCentred(r, " Parser when calculated Iter < Max Iteration OUTSIDE", kPromptColour);
  ++r;
  AskFormula(w, "Red   : ", r++, p.outsideRed.view(), engine::SetOutsideRed);
  if (allChannels) {
    AskFormula(w, "Green : ", r++, p.outsideGreen.view(), engine::SetOutsideGreen);
    AskFormula(w, "Blue  : ", r++, p.outsideBlue.view(), engine::SetOutsideBlue);
  }
  w.WriteCentred(r, " Parser when calculated Iter = Max Iteration INSIDE", kPromptColour);
  ++r;
  AskFormula(w, "Red   : ", r++, p.insideRed.view(), engine::SetInsideRed);
  if (allChannels) {
    AskFormula(w, "Green : ", r++, p.insideGreen.view(), engine::SetInsideGreen);
    AskFormula(w, "Blue  : ", r++, p.insideBlue.view(), engine::SetInsideBlue);
  }

  w.WriteText(2, r, "Draw (N)ormal, (P)review, (S)phere or (F)ast Style ?   (F)", kTextColour);
  const std::uint8_t style = AskDrawStyle();
  ++r;
  if (style == engine::kNormalStyle || style == engine::kFastStyle) {
    w.WriteText(2, r, "Draw with Preview ? (N)", kTextColour);
    engine::SetPreviewFirst(tui::YesNo(false) ? 1 : 0);
    ++r;
  } else if (style == engine::kSphereStyle) {
    p.rotateX = tui::EditReal(w, "Degree for X-Axis : ", 2, r, 10, tui::FormatFixed(p.rotateX, 8));
    p.rotateY = tui::EditReal(w, "Degree for Y-Axis : ", 35, r, 10, tui::FormatFixed(p.rotateY, 8));
    ++r;
  }
  w.WriteText(2, r, "Drawing Fractal Invers ? (N)", kTextColour);
  engine::SetInvert(tui::YesNo(false) ? 1 : 0);
  ++r;

  shellState.savePictureName = platform::FixedText<8>();
  w.WriteText(2, r, "Save Picture of Fractal ? (N)", kTextColour);
  ++r;
  if (tui::YesNo(false)) {
    // Only the name part counts, as in every name field: the picture goes to the current
    // directory. A name DOS could not create is asked again.
    std::string name;
    do {
      name = FileBaseName(w.EditField("Name of the File : ", 2, r, 8, "").view());
    } while (!platform::IsDosName(name) || tui::FileExists(name + ".PCX"));
    shellState.savePictureName = std::string_view(name);
    ++r;
  }

  w.WriteCentred(r, "Draw Fractal now ? (Y)", kPromptColour);
  if (!tui::YesNo(true)) {
    inputValuesWindow.Close();
    ShowActualValues();
    return false;
  }
  engine::SetMaxIter(maxIter);
  engine::SetBailout(bailout);
  engine::SetCorners(corners.xMin, corners.yMin, corners.xMax, corners.yMax);
  engine::SetParams(params[0], params[1], params[2], params[3]);
  engine::SetDrawStyle(style);
  for (std::size_t slot = 0; slot < fnCount; ++slot) {
    engine::SetFunction(static_cast<std::uint8_t>(slot + 1), functions[slot].view());
  }
  engine::SetMapFile(graphics::activeMapName.view());
  inputValuesWindow.Close();
  return true;
}

void SpecialValuesDialog() noexcept {
  const tui::TextWindow& w = choiceWindow;
  engine::SpecialValues& s = engine::specialValues;
  choiceWindow.Open();
  const std::uint8_t labelColour = w.frameColour;
  w.WriteText(2, 3, "Invert Factor  : ", labelColour);
  w.WriteText(2, 4, "Invert X Axis  : ", labelColour);
  w.WriteText(2, 5, "Invert Y Axis  : ", labelColour);
  w.WriteText(2, 7, "Decomp Colors  : ", labelColour);
  w.WriteText(2, 9, "Biomorph Color : ", labelColour);
  w.WriteCentred(10, "Potential Values", kPromptColour);
  w.WriteText(2, 11, "Maxcolor       : ", labelColour);
  w.WriteText(2, 12, "Slope          : ", labelColour);

  constexpr int kColumn = 20;
  s.invertFactor = tui::EditReal(w, "", kColumn, 3, 12, tui::FormatFixed(s.invertFactor, 8));
  s.invertX = tui::EditReal(w, "", kColumn, 4, 12, tui::FormatFixed(s.invertX, 8));
  s.invertY = tui::EditReal(w, "", kColumn, 5, 12, tui::FormatFixed(s.invertY, 8));
  // Integers keep their low 16 bits, read back as signed values. (The window by its own name,
  // as in DrawAndWriteMovie: clang-tidy 14 misreads a reference to a global inside a lambda.)
  const auto askInteger = [](int row, std::int16_t current) {
    return static_cast<std::int16_t>(
        tui::EditInteger(choiceWindow, "", kColumn, row, 5, std::to_string(current)));
  };
  s.decompColors = askInteger(7, s.decompColors);
  s.biomorphColor = askInteger(9, s.biomorphColor);
  s.potentialMaxColor = askInteger(11, s.potentialMaxColor);
  s.potentialSlope = askInteger(12, s.potentialSlope);
  choiceWindow.Close();
}

std::uint16_t ChooseFractalType() noexcept {
  constexpr int kRows = 23;
  constexpr int kColumns = 4;
  const tui::TextWindow& w = choiceWindow;
  const auto typeAt = [](int row, int column) { return row * kColumns + column + 1; };
  const auto draw = [&](int row, int column, bool highlighted) {
    w.SetColours(kTextColour, highlighted ? kHighlightBackground : w.background);
    w.WriteText(column * 20 + 2, row + 1, engine::FractalType(typeAt(row, column)).name,
                kTextColour);
    w.SetColours(w.textColour, w.background);
  };

  choiceWindow.Open();
  for (int t = 1; t <= engine::kFractalTypeCount; ++t)
    draw((t - 1) / kColumns, (t - 1) % kColumns, false);
  int row = 0;
  int column = 0;
  draw(row, column, true);

  // Moves the highlight; a move onto an empty cell is undone.
  const auto moveTo = [&](int newRow, int newColumn) {
    if ((newRow != row || newColumn != column) &&
        typeAt(newRow, newColumn) <= engine::kFractalTypeCount) {
      draw(row, column, false);
      row = newRow;
      column = newColumn;
      draw(row, column, true);
    }
  };
  const auto moveByKey = [&](std::uint16_t code) {
    switch (code) {
      case platform::kKeyUp:
        moveTo(row == 0 ? kRows - 1 : row - 1, column);
        break;
      case platform::kKeyDown:
        moveTo(row == kRows - 1 ? 0 : row + 1, column);
        break;
      case platform::kKeyLeft:
        moveTo(row, column == 0 ? kColumns - 1 : column - 1);
        break;
      case platform::kKeyRight:
        moveTo(row, column == kColumns - 1 ? 0 : column + 1);
        break;
      default:
        break;
    }
  };

  tui::ClickReader clicks;
  std::uint16_t key = 0;
  while (key != platform::kKeyEnter && key != platform::kKeyEscape) {
    if (tui::KeyWaiting()) {
      key = tui::ReadKeyCode();
      moveByKey(key);
      continue;
    }
    // The mouse: a click moves the highlight to its name, a double click chooses it, the wheel
    // moves the highlight a row.
    const tui::MouseAction action = clicks.Poll();
    if (action.kind == tui::MouseAction::Kind::Wheel) {
      for (int n = 0; n < std::abs(action.notches); ++n)
        moveByKey(action.notches > 0 ? platform::kKeyUp : platform::kKeyDown);
    } else if (action.kind != tui::MouseAction::Kind::None) {
      const int x = action.column - w.x1;
      const int y = action.row - w.y1;
      const int clickedRow = y - 1;
      const int clickedColumn = (x - 1) / 20;
      if (x < 1 || clickedRow < 0 || clickedRow >= kRows || clickedColumn >= kColumns ||
          typeAt(clickedRow, clickedColumn) > engine::kFractalTypeCount)
        continue;
      moveTo(clickedRow, clickedColumn);
      if (action.kind == tui::MouseAction::Kind::DoubleClick) key = platform::kKeyEnter;
    }
  }
  choiceWindow.Close();
  return key == platform::kKeyEnter ? static_cast<std::uint16_t>(typeAt(row, column)) : 0;
}

void ShowOriginalValues(std::uint16_t typeNumber) noexcept {
  const tui::TextWindow& w = originalValuesWindow;
  const engine::FractalTypeEntry& type = engine::FractalType(typeNumber);
  constexpr int kLeft = 2;
  constexpr int kRight = 35;
  originalValuesWindow.Open();
  w.WriteText(kLeft, 2, "Fractal Typ : " + std::string(type.name), kTextColour);
  w.WriteText(kLeft, 3, "Bailout     : " + tui::FormatFixed(type.bailout, 6), kTextColour);
  w.WriteCentred(5, "Corner Values", kPromptColour);
  w.WriteText(kLeft, 6, "xmin : " + tui::FormatFixed(type.xMin, 6), kTextColour);
  w.WriteText(kRight, 6, "xmax : " + tui::FormatFixed(type.xMax, 6), kTextColour);
  w.WriteText(kLeft, 7, "ymin : " + tui::FormatFixed(type.yMin, 6), kTextColour);
  w.WriteText(kRight, 7, "ymax : " + tui::FormatFixed(type.yMax, 6), kTextColour);
  w.WriteCentred(9, "Special Values", kPromptColour);
  for (std::size_t i = 0; i < 4; ++i) {
    if (type.labels[i].empty()) continue;
    w.WriteText(i % 2 == 0 ? kLeft : kRight, 10 + static_cast<int>(i / 2),
                std::string(type.labels[i]) + tui::FormatFixed(type.defaultParams[i], 6),
                kTextColour);
  }
  tui::WaitKeyOrClick();
  originalValuesWindow.Close();
}

std::string AskName() noexcept {
  messageWindow.Open();
  std::string name;
  // An answer that is only a directory ("PICS\") has no name part, and one with a wildcard or
  // another character DOS names do not hold is no name: both are asked again, so the caller
  // always gets a name.
  while (!platform::IsDosName(name)) {
    const platform::FixedText<8> answer = messageWindow.EditField("Name : ", 5, 4, 8, "").view();
    name = answer.empty() ? std::string() : FileBaseName(answer.view());
  }
  messageWindow.Close();
  return name;
}

}  // namespace shell
