// The pull-down menu bar: titles on one row, a framed pull-down per column, driven by keys and
// the mouse.
#pragma once

#include <array>
#include <cstdint>

#include "platform/FixedText.h"
#include "tui/TextWindow.h"

namespace tui {

// A title or an item; an empty text means the entry is absent. The hot letter of an item is the
// character at hotPosition (counted from 1), that of a title the one after it.
struct MenuEntry {
  platform::FixedText<25> text;
  std::uint8_t hotPosition = 0;
};

constexpr int kMenuColumns = 10;
constexpr int kMenuItems = 10;
using MenuColumn = std::array<MenuEntry, kMenuItems>;

class PullDown {
 public:
  std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::uint8_t itemCount = 0;
  MenuColumn items{};
  std::uint8_t currentItem = 1;
  std::uint8_t normalBackground = 7;
  std::uint8_t highlightBackground = 4;
  std::uint8_t itemColour = 15;
  bool isOpen = false;
  TextWindow panel;

  // The window spans (left, top)-(right, top + itemCount + 1).
  void Init(int left, int top, int right, const MenuColumn& entries, std::uint8_t background,
            std::uint8_t highlight) noexcept;
  void Open() noexcept;
  void Close() noexcept;
  void Highlight(int n) noexcept;
  void SelectItem(int n) noexcept;
  void MoveHighlight(int direction) noexcept;

 private:
  void WriteItem(int n, std::uint8_t hotColour) const noexcept;
};

// What Run returns: column 0 and item 0 for Escape at the bar; key 13 for a choice.
struct MenuChoice {
  std::uint8_t column = 0;
  std::uint8_t item = 0;
  std::uint8_t key = 0;
  bool dropped = false;  // a file was dropped on the window (platform::DropFile): no choice
};

class MenuBar {
 public:
  std::int16_t x1 = 1, y1 = 1, x2 = 80, y2 = 2;
  std::array<MenuEntry, kMenuColumns> titles{};
  std::uint8_t barBackground = 7;
  std::uint8_t columnCount = 0;
  bool isShown = false;
  std::uint8_t currentColumn = 1;
  std::uint8_t currentItem = 1;
  std::array<PullDown, kMenuColumns> columns{};
  std::uint16_t spacing = 0;
  std::uint16_t pullDownWidth = 0;

  void Init(int left, int top, int right, int bottom, std::uint8_t background,
            std::uint8_t columnCount, std::uint16_t pullDownWidth,
            const std::array<MenuEntry, kMenuColumns>& titles,
            const std::array<MenuColumn, kMenuColumns>& items) noexcept;
  // Closes every pull-down (the screen under them comes back).
  void Done() noexcept;

  void DrawBar() noexcept;
  void HideBar() noexcept;
  void OpenCurrent() noexcept;
  void CloseCurrent() noexcept;
  void SelectColumn(int c) noexcept;
  void SelectItem(int n) noexcept;
  void MoveColumn(int direction) noexcept;
  void MoveItem(int direction) noexcept;

  // Polls keyboard and mouse until a choice is made: Enter on the highlighted item, an item's
  // hot letter or a left click in the open pull-down; or Escape with no pull-down open;
  // or a file dropped on the window (choice.dropped).
  // `choice` keeps its column and item unless one of those happens.
  void Run(MenuChoice& choice) noexcept;

 private:
  PullDown& Current() noexcept { return columns[currentColumn - 1]; }
  // Returns true when the key ended the run.
  bool HandleKey(std::uint8_t key, MenuChoice& choice) noexcept;
  bool HandleMouse(MenuChoice& choice) noexcept;
};

// Pause after a choice by mouse, so a held button does not run into the next menu.
constexpr std::uint32_t kMouseChoiceDelayMs = 100;

}  // namespace tui
