// The entry browser, the view of an entry's lines and " Save in PAR File".
#include "shell/menu/ParDialogs.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "files/ParFile.h"
#include "platform/DosFiles.h"
#include "platform/Keyboard.h"
#include "shell/menu/FileSelect.h"
#include "shell/menu/StandardWindows.h"
#include "shell/program/ShellState.h"
#include "tui/Input.h"
#include "tui/MouseClicks.h"

namespace shell {

namespace {

constexpr std::uint8_t kListColour = 15;
constexpr std::uint8_t kSelectedColour = 4;
constexpr std::uint8_t kStatusColour = 14;
constexpr std::uint8_t kPromptColour = 15;

constexpr int kNameColumn = 2;
constexpr int kTypeColumn = 25;
constexpr int kCommentColumn = 40;
constexpr int kStatusRow = 23;
constexpr std::size_t kCommentLength = 38;

constexpr int kFirstLineRow = 2;
constexpr int kLastLineRow = 20;
constexpr std::size_t kShownLineLength = 78;

// Entry numbers are 16-bit: start lines beyond the 65535th are not looked at.
constexpr int kLastEntryNumber = 65535;

constexpr std::string_view kParExtension = ".PAR";

// Reads lines up to the next entry's start line, with position on its "{"; false at the end of
// the file.
bool SkipToEntryStart() noexcept {
  for (;;) {
    files::ReadParLine();
    if (files::parFile.atEnd) return false;
    if (files::FindEntryStart()) return true;
  }
}

// Opens the file at the start line of entry n (1-based), as ReadParEntry finds it; false when
// the file has fewer entries. The file stays open either way.
bool OpenAtEntry(std::string_view fileName, int entryNumber) noexcept {
  files::OpenParFile(fileName);
  bool found = entryNumber >= 1;
  for (int i = 0; found && i < entryNumber; ++i) found = SkipToEntryStart();
  return found;
}

// The start line before its "{" without the blanks in front of the "{". The writer puts one
// blank there; a hand-written "NAME{" keeps its last letter. Pre: brace (1-based) stands on
// the "{".
std::string_view EntryName(std::string_view startLine, std::size_t brace) {
  std::string_view name = startLine.substr(0, brace >= 1 ? brace - 1 : 0);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

// The characters after the first ";" of the start line, or the line's first ones without one.
std::string_view EntryComment(std::string_view startLine) {
  const std::size_t semicolon = startLine.find(';');
  const std::string_view from =
      semicolon == std::string_view::npos ? startLine : startLine.substr(semicolon + 1);
  return from.substr(0, std::min(from.size(), kCommentLength));
}

// The text cut to what fits from window column x to the window's right edge, so that a long
// text from a file never runs past the frame.
std::string_view FitFrom(const tui::TextWindow& window, int x, std::string_view text,
                         std::size_t width) {
  const int room = window.innerWidth - x + 1;
  const std::size_t fits = room > 0 ? std::min(width, static_cast<std::size_t>(room)) : 0;
  return text.substr(0, std::min(text.size(), fits));
}

class EntryBrowser {
 public:
  explicit EntryBrowser(std::string_view fileName) : fileName_(fileName) {}

  // Collects the entries of known type; the file is closed afterwards.
  void Fill() {
    files::OpenParFile(fileName_);
    int entryNumber = 0;
    while (count_ < kBrowserRows && !files::parFile.atEnd && entryNumber < kLastEntryNumber) {
      if (!SkipToEntryStart()) break;
      ++entryNumber;
      ParEntryRow row;
      row.entryNumber = static_cast<std::uint16_t>(entryNumber);
      const std::string_view line = files::parFile.line.view();
      row.name = EntryName(line, files::parFile.position);
      row.comment = EntryComment(line);
      // GetEntryType reads on, so the start line is taken apart first.
      const std::string type = files::GetEntryType();
      if (type == "NO") continue;
      row.typeName = type;
      rows_[static_cast<std::size_t>(count_++)] = row;
    }
    files::CloseParFile();
    visible_ = std::min(count_, kBrowserVisibleRows);
  }

  bool Empty() const { return count_ == 0; }

  // The chosen entry's number, or 0 after Escape.
  std::uint16_t Run() {
    DrawList();
    tui::ClickReader clicks;
    for (;;) {
      // With a mouse the browser polls it between keys: a click selects its row, a double
      // click chooses it as Enter does, the wheel moves the selection a row.
      if (tui::MouseUsable() && !tui::KeyWaiting()) {
        const tui::MouseAction action = clicks.Poll();
        if (action.kind == tui::MouseAction::Kind::Wheel) {
          for (int n = 0; n < std::abs(action.notches); ++n) action.notches > 0 ? Up() : Down();
        } else if (action.kind != tui::MouseAction::Kind::None && Select(action.row)) {
          if (action.kind == tui::MouseAction::Kind::DoubleClick) return Selected().entryNumber;
        }
        continue;
      }
      switch (tui::ReadKeyCode()) {
        case platform::kKeyUp:
          Up();
          break;
        case platform::kKeyDown:
          Down();
          break;
        case platform::kKeyF2:
          ShowEntryLines(fileName_, Selected().entryNumber);
          break;
        case platform::kKeyEnter:
          return Selected().entryNumber;
        case platform::kKeyEscape:
          return 0;
        default:
          break;
      }
    }
  }

 private:
  const ParEntryRow& Selected() const {
    return rows_[static_cast<std::size_t>(top_ + selected_ - 1)];
  }

  // Selects the list row shown on screen row `screenRow`; false when none is shown there.
  bool Select(int screenRow) {
    const int i = screenRow - choiceWindow.y1;
    if (i < 1 || i > visible_) return false;
    if (i != selected_) {
      DrawRow(selected_, kListColour);
      selected_ = i;
      DrawRow(selected_, kSelectedColour);
    }
    return true;
  }

  // Invariant: 1 <= selected_ <= visible_ and top_ + visible_ <= count_ while the list shows.
  void Up() {
    if (selected_ > 1) {
      DrawRow(selected_, kListColour);
      --selected_;
      DrawRow(selected_, kSelectedColour);
    } else if (top_ > 0) {
      --top_;
      selected_ = 1;
      DrawList();
    }
  }

  void Down() {
    if (top_ + selected_ >= count_) return;
    if (selected_ < visible_) {
      DrawRow(selected_, kListColour);
      ++selected_;
      DrawRow(selected_, kSelectedColour);
    } else {
      ++top_;
      selected_ = visible_;
      DrawList();
    }
  }

  void DrawList() const {
    choiceWindow.ClearInside();
    for (int i = 1; i <= visible_; ++i) DrawRow(i, kListColour);
    choiceWindow.WriteCentred(
        kStatusRow, "F2 to get info about entry, ENTER select entry, ESC abort", kStatusColour);
    DrawRow(selected_, kSelectedColour);
  }

  // Window row i shows row top + i, each field cut at the next field's column.
  void DrawRow(int i, std::uint8_t colour) const {
    const ParEntryRow& row = rows_[static_cast<std::size_t>(top_ + i - 1)];
    choiceWindow.WriteText(
        kNameColumn, i,
        FitFrom(choiceWindow, kNameColumn, row.name.view(), kTypeColumn - kNameColumn), colour);
    choiceWindow.WriteText(
        kTypeColumn, i,
        FitFrom(choiceWindow, kTypeColumn, row.typeName.view(), kCommentColumn - kTypeColumn),
        colour);
    choiceWindow.WriteText(
        kCommentColumn, i,
        FitFrom(choiceWindow, kCommentColumn, row.comment.view(), row.comment.kCapacity), colour);
  }

  std::string fileName_;
  std::array<ParEntryRow, kBrowserRows> rows_{};
  int count_ = 0;
  int visible_ = 0;
  int top_ = 0;       // rows scrolled away above the window
  int selected_ = 1;  // window row, 1-based
};

// The typed name of a new file, kept to a name in the current directory: drive, directories
// and extension are dropped, as are blanks around it.
std::string NewFileName(std::string_view typed) {
  std::string name = FileBaseName(typed);
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = name.find_last_not_of(' ');
  return name.substr(first, last - first + 1);
}

// A ";" or "{" in the name would make the written start line no start line, or hide the name
// from the browser.
bool UsableEntryName(std::string_view name) {
  return !name.empty() && name.find_first_of(";{") == std::string_view::npos;
}

}  // namespace

std::uint16_t BrowseParEntries(std::string_view fileName) {
  choiceWindow.Open();
  EntryBrowser browser(fileName);
  browser.Fill();
  const std::uint16_t chosen = browser.Empty() ? 0 : browser.Run();
  choiceWindow.Close();
  return chosen;
}

void ShowEntryLines(std::string_view fileName, std::uint16_t entryNumber) {
  inputValuesWindow.Open();
  if (OpenAtEntry(fileName, entryNumber)) {
    for (int row = kFirstLineRow;; ++row) {
      const std::string_view line = files::parFile.line.view();
      inputValuesWindow.WriteText(1, row, FitFrom(inputValuesWindow, 1, line, kShownLineLength),
                                  kListColour);
      const bool closed = line.find('}') != std::string_view::npos;
      files::ReadParLine();
      if (closed || row + 1 > kLastLineRow || files::FindEntryStart() || files::parFile.atEnd) {
        break;
      }
    }
  }
  files::CloseParFile();
  inputValuesWindow.WriteCentred(kStatusRow, "Press any key to continue !", kStatusColour);
  tui::WaitKeyOrClick();
  inputValuesWindow.Close();
}

void SaveInParFile() noexcept {
  inputValuesWindow.Open();
  inputValuesWindow.WriteText(5, 3, "Append on existing file (Y/N) ? (Y)", kPromptColour);
  std::string fileName;
  if (tui::YesNo(true)) {
    fileName = SelectFile(kParExtension);
  } else {
    // No name leaves the dialog; a name DOS could not create is asked again.
    do {
      fileName = NewFileName(inputValuesWindow.EditField("New file : ", 5, 5, 8, "").view());
    } while (!fileName.empty() && !platform::IsDosName(fileName));
  }
  if (!fileName.empty()) {
    platform::FixedText<80> entryName;
    do {
      entryName = inputValuesWindow.EditField("Name of the fractal : ", 5, 7, 18, "");
    } while (!UsableEntryName(entryName.view()));
    const platform::FixedText<80> comment =
        inputValuesWindow.EditField("Comment to entry    : ", 5, 9, 50, BannerText());
    // Whether the entry is appended or a new file is made depends only on whether the file
    // exists, not on the answer above.
    files::WriteParEntry(fileName + std::string(kParExtension), entryName.view(), comment.view());
  }
  inputValuesWindow.Close();
}

}  // namespace shell
