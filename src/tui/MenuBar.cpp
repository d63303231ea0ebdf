#include "tui/MenuBar.h"

#include <algorithm>
#include <string>

#include "platform/AsciiCase.h"
#include "platform/Keyboard.h"
#include "platform/TextConsole.h"
#include "platform/Time.h"
#include "tui/Input.h"
#include "tui/TextHelpers.h"

namespace tui {

namespace {

constexpr std::uint8_t kItemColour = 15;
constexpr std::uint8_t kHotColour = 4;
constexpr std::uint8_t kHighlightHotColour = 1;
constexpr std::uint8_t kHighlightBackground = 4;

constexpr std::uint8_t kBlank = 32;

// The character at a 1-based position, or 0 where the entry has none.
char CharAt(const MenuEntry& entry, int position) {
  if (position < 1 || position > static_cast<int>(entry.text.size())) return '\0';
  return entry.text.view()[static_cast<std::size_t>(position - 1)];
}

}  // namespace

void PullDown::Init(int left, int top, int right, const MenuColumn& entries,
                    std::uint8_t background, std::uint8_t highlight) noexcept {
  items = entries;
  itemCount = static_cast<std::uint8_t>(std::count_if(
      items.begin(), items.end(), [](const MenuEntry& e) { return !e.text.empty(); }));
  x1 = static_cast<std::int16_t>(left);
  y1 = static_cast<std::int16_t>(top);
  x2 = static_cast<std::int16_t>(right);
  y2 = static_cast<std::int16_t>(top + itemCount + 1);
  currentItem = 1;
  normalBackground = background;
  highlightBackground = highlight;
  itemColour = kItemColour;
  if (isOpen) Close();
  panel.Init(x1, y1, x2, y2, 15, normalBackground, "", true, 3);
}

void PullDown::WriteItem(int n, std::uint8_t hotColour) const noexcept {
  if (n < 1 || n > itemCount) return;
  const MenuEntry& entry = items[static_cast<std::size_t>(n - 1)];
  panel.WriteText(1, n, entry.text, itemColour);
  const char hot = CharAt(entry, entry.hotPosition);
  if (hot != '\0') panel.WriteText(entry.hotPosition, n, std::string_view(&hot, 1), hotColour);
}

void PullDown::Open() noexcept {
  if (isOpen) return;
  isOpen = true;
  panel.Open();
  for (int i = 1; i <= itemCount; ++i) WriteItem(i, kHotColour);
  Highlight(currentItem);
}

void PullDown::Close() noexcept {
  if (!isOpen) return;
  isOpen = false;
  panel.Close();
}

void PullDown::Highlight(int n) noexcept {
  if (n < 1 || n > itemCount || !isOpen) return;
  panel.SetColours(itemColour, normalBackground);
  WriteItem(currentItem, kHotColour);
  currentItem = static_cast<std::uint8_t>(n);
  panel.SetColours(itemColour, highlightBackground);
  WriteItem(n, kHighlightHotColour);
  panel.SetColours(panel.textColour, panel.background);
}

void PullDown::SelectItem(int n) noexcept {
  if (isOpen && n != currentItem && n >= 1 && n <= itemCount) Highlight(n);
}

void PullDown::MoveHighlight(int direction) noexcept {
  if (!isOpen || itemCount == 0) return;
  int n = currentItem + (direction < 0 ? -1 : 1);
  if (n < 1) n = itemCount;
  if (n > itemCount) n = 1;
  Highlight(n);
}

void MenuBar::Init(int left, int top, int right, int bottom, std::uint8_t background,
                   std::uint8_t count, std::uint16_t width,
                   const std::array<MenuEntry, kMenuColumns>& entries,
                   const std::array<MenuColumn, kMenuColumns>& items) noexcept {
  Done();
  x1 = static_cast<std::int16_t>(left);
  y1 = static_cast<std::int16_t>(top);
  x2 = static_cast<std::int16_t>(right);
  y2 = static_cast<std::int16_t>(bottom);
  barBackground = background;
  columnCount = std::min<std::uint8_t>(count, kMenuColumns);
  pullDownWidth = width;
  titles = entries;
  // No columns means no spacing; the mouse then never finds a column.
  spacing =
      static_cast<std::uint16_t>(columnCount == 0 ? 0 : std::max(0, x2 - x1 - 2) / columnCount);
  isShown = false;
  currentColumn = 1;
  currentItem = 1;
  for (int i = 1; i <= columnCount; ++i) {
    const int edge = x1 + (i - 1) * spacing;
    const int pullLeft = edge + pullDownWidth <= x2 ? edge : x2 - pullDownWidth;
    columns[static_cast<std::size_t>(i - 1)].Init(pullLeft, y2, pullLeft + pullDownWidth,
                                                  items[static_cast<std::size_t>(i - 1)],
                                                  barBackground, kHighlightBackground);
  }
}

void MenuBar::Done() noexcept {
  for (PullDown& column : columns) column.Close();
  isShown = false;
}

void MenuBar::DrawBar() noexcept {
  if (isShown) return;
  isShown = true;
  platform::SetTextColour(kItemColour);
  platform::SetTextBackground(barBackground);
  WriteAt(x1, y1, std::string(static_cast<std::size_t>(std::max(0, x2 - x1 + 1)), ' '));
  for (int i = 1; i <= columnCount; ++i) {
    const MenuEntry& title = titles[static_cast<std::size_t>(i - 1)];
    const int x = x1 + (i - 1) * spacing;
    platform::SetTextColour(kItemColour);
    WriteAt(x, y1, title.text);
    const char hot = CharAt(title, title.hotPosition + 1);
    if (hot != '\0') {
      platform::SetTextColour(kHotColour);
      WriteAt(x + title.hotPosition, y1, std::string_view(&hot, 1));
    }
  }
  ShowMousePointer();
}

void MenuBar::HideBar() noexcept {
  if (!isShown) return;
  isShown = false;
  CloseCurrent();
  HideMousePointer();
}

void MenuBar::OpenCurrent() noexcept {
  HideMousePointer();
  if (!Current().isOpen) Current().Open();
  currentItem = Current().currentItem;
  ShowMousePointer();
}

void MenuBar::CloseCurrent() noexcept {
  HideMousePointer();
  if (Current().isOpen) Current().Close();
  ShowMousePointer();
}

void MenuBar::SelectColumn(int c) noexcept {
  HideMousePointer();
  if (c >= 1 && c <= columnCount && !columns[static_cast<std::size_t>(c - 1)].isOpen) {
    Current().Close();
    currentColumn = static_cast<std::uint8_t>(c);
    Current().Open();
    currentItem = Current().currentItem;
  }
  ShowMousePointer();
}

void MenuBar::SelectItem(int n) noexcept {
  HideMousePointer();
  Current().SelectItem(n);
  currentItem = Current().currentItem;
  ShowMousePointer();
}

void MenuBar::MoveColumn(int direction) noexcept {
  if (!Current().isOpen || columnCount == 0) return;
  Current().Close();
  int c = currentColumn + (direction < 0 ? -1 : 1);
  if (c < 1) c = columnCount;
  if (c > columnCount) c = 1;
  currentColumn = static_cast<std::uint8_t>(c);
  Current().Open();
  currentItem = Current().currentItem;
}

void MenuBar::MoveItem(int direction) noexcept {
  if (!Current().isOpen) return;
  Current().MoveHighlight(direction);
  currentItem = Current().currentItem;
}

bool MenuBar::HandleKey(std::uint8_t key, MenuChoice& choice) noexcept {
  bool done = false;
  if (key == platform::kCharEscape) {
    if (Current().isOpen) {
      CloseCurrent();
    } else {
      choice.column = 0;
      choice.item = 0;
      done = true;
    }
  } else if (key == platform::kCharEnter) {
    if (Current().isOpen) {
      choice.column = currentColumn;
      choice.item = currentItem;
      done = true;
    }
  } else if (key == kBlank) {
    CloseCurrent();
  } else if (key == 0) {
    switch (ReadCharNoEcho()) {
      case platform::kScanRight:
        MoveColumn(+1);
        break;
      case platform::kScanLeft:
        MoveColumn(-1);
        break;
      case platform::kScanDown:
        MoveItem(+1);
        break;
      case platform::kScanUp:
        MoveItem(-1);
        break;
      case platform::kScanDroppedFile:
        choice.column = 0;
        choice.item = 0;
        choice.dropped = true;
        done = true;
        break;
      default:
        break;
    }
  } else if (!Current().isOpen) {
    const char typed = platform::UpperAscii(static_cast<char>(key));
    int match = 0;
    for (int i = 1; i <= columnCount; ++i) {
      const MenuEntry& title = titles[static_cast<std::size_t>(i - 1)];
      const char hot = CharAt(title, title.hotPosition + 1);
      if (hot != '\0' && platform::UpperAscii(hot) == typed) match = i;
    }
    if (match != 0) {
      SelectColumn(match);
      key = 0;
    }
  } else {
    // Item letters are compared in upper case on both sides, as the titles are.
    const char typed = platform::UpperAscii(static_cast<char>(key));
    const PullDown& pull = Current();
    int match = 0;
    for (int i = 1; i <= pull.itemCount; ++i) {
      const MenuEntry& item = pull.items[static_cast<std::size_t>(i - 1)];
      const char hot = CharAt(item, item.hotPosition);
      if (hot != '\0' && platform::UpperAscii(hot) == typed) match = i;
    }
    if (match != 0) {
      SelectItem(match);
      if (Current().isOpen) {
        choice.column = currentColumn;
        choice.item = currentItem;
        key = platform::kCharEnter;
        done = true;
      }
    }
  }
  choice.key = key;
  return done;
}

bool MenuBar::HandleMouse(MenuChoice& choice) noexcept {
  std::uint16_t buttons = 0;
  int x = 0, y = 0;
  MouseState(buttons, x, y);
  const int mx = x / 8 + 1;
  const int my = y / 8 + 1;
  if (buttons == 1) {
    const PullDown& pull = Current();
    if (mx >= x1 && mx <= x2 && my >= y1 && my <= y2) {
      // Columns are counted from the bar's left edge, so each title's first cell is its own.
      if (spacing == 0) return false;
      const int c = (mx - x1) / spacing + 1;
      if (c > columnCount) return false;
      if (c == currentColumn && pull.isOpen) return false;
      CloseCurrent();
      currentColumn = static_cast<std::uint8_t>(c);
      OpenCurrent();
    } else if (pull.isOpen && mx > pull.x1 && mx < pull.x2 && my > pull.y1 && my < pull.y2) {
      SelectItem(my - pull.y1);
      choice.column = currentColumn;
      choice.item = currentItem;
      choice.key = platform::kCharEnter;
      platform::DelayMs(kMouseChoiceDelayMs);
      return true;
    } else {
      CloseCurrent();
    }
  } else if (buttons == 2) {
    CloseCurrent();
  }
  return false;
}

void MenuBar::Run(MenuChoice& choice) noexcept {
  for (;;) {
    if (KeyWaiting() && HandleKey(ReadCharNoEcho(), choice)) return;
    if (MouseUsable() && HandleMouse(choice)) return;
  }
}

}  // namespace tui
