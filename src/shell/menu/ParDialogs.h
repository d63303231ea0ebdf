// The parameter-file dialogs: the entry browser with its view of an entry's lines, and the
// menu entries that draw an entry of a file and save the current values as a new entry.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/FixedText.h"

namespace shell {

// One listed entry of the browser.
struct ParEntryRow {
  std::uint16_t entryNumber = 0;     // the entry's number in the file, for ReadParEntry
  platform::FixedText<25> name;      // the start line before the blank in front of the "{"
  platform::FixedText<25> typeName;  // as GetEntryType gives it
  platform::FixedText<50> comment;   // from the start line
};

constexpr int kBrowserRows = 100;
constexpr int kBrowserVisibleRows = 20;

// Lists the entries of known type of the file in the choice window and lets the user pick one
// (Up, Down, F2 for the entry's lines, Enter). Gives the chosen entry's number in the file, or
// 0 after Escape or when the file lists nothing.
std::uint16_t BrowseParEntries(std::string_view fileName);

// Shows the first lines of the entry (at most 19, up to its "}") in the Input Values window
// until a key or a click.
void ShowEntryLines(std::string_view fileName, std::uint16_t entryNumber);

// " Draw PAR File   ": picks a file from the parameter directory and one of its entries, draws
// it in the selected mode in the fast style, saves it when a picture name is set and shows it.
void DrawParFile() noexcept;

// " Save in PAR File": appends the current values as a named entry with a comment to a chosen
// or a new parameter file in the current directory.
void SaveInParFile() noexcept;

}  // namespace shell
