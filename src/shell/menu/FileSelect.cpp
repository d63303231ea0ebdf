#include "shell/menu/FileSelect.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/DosFiles.h"
#include "platform/Keyboard.h"
#include "platform/Time.h"
#include "shell/menu/StandardWindows.h"
#include "tui/Input.h"
#include "tui/MouseClicks.h"

namespace shell {

namespace {

constexpr int kGridRows = 23;
constexpr int kGridColumns = 5;
constexpr int kCellWidth = 15;
constexpr std::size_t kCellNameLength = 12;

constexpr std::uint8_t kDirectoryColour = 4;
constexpr std::uint8_t kFileColour = 15;
constexpr std::uint8_t kHighlightBackground = 4;

constexpr std::uint32_t kDirectoryChangeDelayMs = 100;

// Where the directory part of a path ends: after its last "\", "/" or ":".
std::size_t NameStart(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

// The name without directory, split at the last "." into name and extension (dot included).
struct NameParts {
  std::string_view name;
  std::string_view extension;
};

NameParts SplitName(std::string_view path) {
  const std::string_view leaf = path.substr(NameStart(path));
  const std::size_t dot = leaf.rfind('.');
  if (dot == std::string_view::npos) return {leaf, {}};
  return {leaf.substr(0, dot), leaf.substr(dot)};
}

struct Cell {
  std::string name;  // empty: no entry
  std::uint8_t attribute = 0;

  bool IsDirectory() const { return attribute == platform::attribute::kDirectory; }
};

struct Position {
  int row = 0;
  int column = 0;
};

class FileGrid {
 public:
  explicit FileGrid(std::string_view extension) : extension_(extension) {}

  // Lists the current directory's directories and files of the extension, in search order.
  void Fill() {
    choiceWindow.ClearInside();
    for (auto& row : cells_) row.fill(Cell{});
    platform::DosSearch search;
    int count = 0;
    bool found = platform::DosFindFirst("*.*", platform::attribute::kAll, search);
    while (found && count < kGridRows * kGridColumns) {
      // The whole extension is compared: a longer one cut to four characters could pass for
      // the wanted one, and the caller would then open another file than the one listed.
      if (search.attribute == platform::attribute::kDirectory ||
          SplitName(search.name).extension == extension_) {
        const Position at{count / kGridColumns, count % kGridColumns};
        CellAt(at) = Cell{search.name, search.attribute};
        Draw(at, false);
        ++count;
      }
      found = platform::DosFindNext(search);
    }
  }

  Cell& CellAt(Position at) {
    return cells_[static_cast<std::size_t>(at.row)][static_cast<std::size_t>(at.column)];
  }

  // A cell in its normal colour, or highlighted. A long name shows only what fits its cell.
  void Draw(Position at, bool highlighted) {
    const Cell& cell = CellAt(at);
    const std::string shown = cell.name.substr(0, kCellNameLength);
    const int x = at.column * kCellWidth + 2;
    const int y = at.row + 1;
    if (highlighted) {
      choiceWindow.SetColours(kFileColour, kHighlightBackground);
      choiceWindow.WriteText(x, y, shown, kFileColour);
    } else {
      choiceWindow.SetColours(kFileColour, choiceWindow.background);
      choiceWindow.WriteText(x, y, shown, cell.IsDirectory() ? kDirectoryColour : kFileColour);
    }
    choiceWindow.SetColours(choiceWindow.textColour, choiceWindow.background);
  }

 private:
  std::string extension_;
  std::array<std::array<Cell, kGridColumns>, kGridRows> cells_{};
};

// The highlight's next position for a cursor key; wraps at the grid's edges.
Position Moved(Position at, std::uint16_t key) {
  switch (key) {
    case platform::kKeyUp:
      at.row = at.row == 0 ? kGridRows - 1 : at.row - 1;
      break;
    case platform::kKeyDown:
      at.row = at.row == kGridRows - 1 ? 0 : at.row + 1;
      break;
    case platform::kKeyLeft:
      at.column = at.column == 0 ? kGridColumns - 1 : at.column - 1;
      break;
    case platform::kKeyRight:
      at.column = at.column == kGridColumns - 1 ? 0 : at.column + 1;
      break;
    default:
      break;
  }
  return at;
}

}  // namespace

std::string SelectFile(std::string_view extension) {
  choiceWindow.Open();
  FileGrid grid(extension);
  grid.Fill();
  Position current;
  grid.Draw(current, true);
  std::string result = grid.CellAt(current).name;

  // A move of the highlight onto a listed name.
  const auto moveTo = [&](Position next) {
    if ((next.row != current.row || next.column != current.column) &&
        !grid.CellAt(next).name.empty()) {
      grid.Draw(current, false);
      current = next;
      grid.Draw(current, true);
      result = grid.CellAt(current).name;
    }
  };

  tui::ClickReader clicks;
  std::uint16_t key = 0;
  while (key != platform::kKeyEnter && key != platform::kKeyEscape) {
    if (tui::KeyWaiting()) {
      key = tui::ReadKeyCode();
    } else {
      // The mouse: a click moves the highlight to its name, a double click chooses it as Enter
      // does, the wheel moves the highlight a row.
      const tui::MouseAction action = clicks.Poll();
      if (action.kind == tui::MouseAction::Kind::Wheel) {
        for (int n = 0; n < std::abs(action.notches); ++n)
          moveTo(Moved(current, action.notches > 0 ? platform::kKeyUp : platform::kKeyDown));
        continue;
      }
      if (action.kind == tui::MouseAction::Kind::None) continue;
      const int x = action.column - choiceWindow.x1;
      const int y = action.row - choiceWindow.y1;
      const Position clicked{y - 1, (x - 1) / kCellWidth};
      if (x < 1 || clicked.row < 0 || clicked.row >= kGridRows || clicked.column >= kGridColumns ||
          grid.CellAt(clicked).name.empty())
        continue;
      moveTo(clicked);
      if (action.kind != tui::MouseAction::Kind::DoubleClick) continue;
      key = platform::kKeyEnter;
    }
    if (key == platform::kKeyEnter) {
      if (grid.CellAt(current).IsDirectory()) {
        // A directory that cannot be entered leaves the current one; the list is made anew
        // either way.
        platform::DosChangeDirectory(grid.CellAt(current).name);
        grid.Fill();
        current = Position{};
        grid.Draw(current, true);
        result = grid.CellAt(current).name;
        platform::DelayMs(kDirectoryChangeDelayMs);
        key = 0;
      } else {
        result = grid.CellAt(current).name;
      }
    } else if (key == platform::kKeyEscape) {
      result.clear();
    } else {
      moveTo(Moved(current, key));
    }
  }
  choiceWindow.Close();
  // The name is kept whole (not cut to eight characters), so that the caller, appending the
  // extension, opens exactly the listed file.
  return std::string(SplitName(result).name);
}

std::string FileBaseName(std::string_view path) {
  return std::string(SplitName(path).name.substr(0, 8));
}

std::string FileExtension(std::string_view path) {
  return std::string(SplitName(path).extension.substr(0, 4));
}

}  // namespace shell
