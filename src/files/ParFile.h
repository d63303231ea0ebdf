// Parameter files: text files of named entries, each a name and a "{" followed by key=value
// tokens up to a "}". One global reader scans them line by line; entries are read into the
// current fractal, listed for batch runs and appended from the current values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DosFiles.h"
#include "platform/Extended.h"
#include "platform/FixedText.h"

namespace engine {
struct Picture;
}  // namespace engine

namespace files {

using platform::Extended;

// Token codes: the keyword table's codes, and 5, 6 and 10, which the scanner gives itself.
namespace parcode {
constexpr std::uint8_t kType = 0;
constexpr std::uint8_t kMaxIter = 1;
constexpr std::uint8_t kCorners = 2;
constexpr std::uint8_t kParams = 3;
constexpr std::uint8_t kColors = 4;
constexpr std::uint8_t kComment = 5;  // a token that starts with ";"
constexpr std::uint8_t kUnknown = 6;  // a key that is not in the table
constexpr std::uint8_t kEntryEnd = 7;
constexpr std::uint8_t kFunction = 8;
constexpr std::uint8_t kPotential = 9;
constexpr std::uint8_t kLineEnd = 10;
constexpr std::uint8_t kEntryStart = 11;
constexpr std::uint8_t kCenterMag = 12;
constexpr std::uint8_t kBailout = 13;
constexpr std::uint8_t kInside = 14;
constexpr std::uint8_t kOutside = 15;
constexpr std::uint8_t kMap = 16;
constexpr std::uint8_t kBiomorph = 17;
constexpr std::uint8_t kDecomp = 18;
constexpr std::uint8_t kBailoutTest = 19;
constexpr std::uint8_t kReset = 20;
constexpr std::uint8_t kInvert = 21;
}  // namespace parcode

struct ParKeyword {
  std::string_view key;  // at most 25 characters
  std::uint8_t code;
};

// Keyword table, looked up by exact match of the upper-cased key, rows 1..20 in this order.
constexpr std::array<ParKeyword, 20> kParKeywords = {{
    {"TYPE", parcode::kType},         {"MAXITER", parcode::kMaxIter},
    {"CORNERS", parcode::kCorners},   {"CENTER-MAG", parcode::kCenterMag},
    {"PARAMS", parcode::kParams},     {"COLORS", parcode::kColors},
    {"BAILOUT", parcode::kBailout},   {"INSIDE", parcode::kInside},
    {"OUTSIDE", parcode::kOutside},   {"MAP", parcode::kMap},
    {"BIOMORPH", parcode::kBiomorph}, {"INVERT", parcode::kInvert},
    {"FUNCTION", parcode::kFunction}, {"POTENTIAL", parcode::kPotential},
    {"DECOMP", parcode::kDecomp},     {"BAILOUTEST", parcode::kBailoutTest},
    {"RESET", parcode::kReset},       {";", parcode::kComment},
    {"}", parcode::kEntryEnd},        {"{", parcode::kEntryStart},
}};

constexpr std::size_t kParLineLength = 255;
constexpr std::size_t kLongestParLine = std::size_t{1} << 20;
using ParText = platform::FixedText<kParLineLength>;

// The one parameter-file reader.
// Invariant: atEnd is set whenever no file is open; every reading loop stops on it.
struct ParFile {
  platform::DosTextFile file;
  bool open = false;
  bool atEnd = true;
  ParText line;                // the current line; characters beyond the 255th are lost
  std::uint16_t position = 1;  // 1-based scan position in the line
  std::uint8_t code = parcode::kLineEnd;
  ParText key;    // key of the last token, upper-cased
  ParText value;  // value of the last token, upper-cased
  // The whole current line, and the whole value of a CENTER-MAG or PARAMS token: a deep view's
  // centre and a deep Julia parameter may need far more digits than a line keeps (the
  // characters beyond the 255th of any other token are lost).
  std::string fullLine;
  std::string longValue;
  // The current line starts another entry: the entry before it ends there, and the next
  // ReadParLine serves this line again so that a listing still finds that entry.
  bool lineHeld = false;
  // Why the last entry read names a view this program does not draw (a `center-mag` that is
  // not X/Y/MAG[/XMAG] numbers, or a view beyond the bounds) or a `params` it cannot read (a
  // field of a deep parameter's digits that is no number); empty when it names none.
  std::string entryFault;
};

extern ParFile parFile;

// Closes a file that is still open and puts every field back to its start value.
void ResetParFile() noexcept;

// Opens the named text file for reading. A file that cannot be opened (missing, a directory)
// reads as an empty file: atEnd is set at once.
void OpenParFile(std::string_view fileName) noexcept;
void CloseParFile() noexcept;
// Reads the next line and sets position to 1; at the end of the file (or on a read error)
// sets atEnd and leaves an empty line.
void ReadParLine() noexcept;
// Moves position to the first ";" or "{" from position on; true when it stands on a "{".
bool FindEntryStart() noexcept;
// Scans the next token from position: code, key and value.
void NextToken() noexcept;
// Applies the tokens from position on to the current fractal until "}", the start line of
// another entry or the end of the file.
void ParseEntry() noexcept;
// For the current line, an entry's start line with position on its "{": the type named by the
// entry's first TYPE key (on the start line after the "{" or on a following line), or "NO"
// when there is none or its value is not a type name.
std::string GetEntryType();

// Entry n (1-based) of the file applied on top of the current values; keys the entry does
// not name keep their values. An entry number beyond the last entry applies nothing. A refused
// `center-mag` leaves the window as it was, a refused `params` the parameters, and either is
// said in parFile.entryFault. A `params` whose first two fields have 20 or more significant
// digits records them whole as the deep parameter (engine::deepParameter).
void ReadParEntry(std::string_view fileName, int entryNumber) noexcept;

struct ParListRow {
  std::uint16_t entryNumber = 0;  // for ReadParEntry
  platform::FixedText<20> name;
};
constexpr std::size_t kParListRows = 100;
using ParList = std::array<ParListRow, kParListRows>;

// The entries with a known type, for batch runs; gives the count of rows filled. Entries
// without a known type are counted in the entry numbers but not listed.
int ListParEntries(std::string_view fileName, ParList& list);

struct ParEntryName {
  int entryNumber = 0;  // for ReadParEntry
  std::string name;     // as ListParEntries gives it
};
// Every entry with a known type, as ListParEntries lists them but without its limit of rows
// (the key frames of a movie).
std::vector<ParEntryName> ListEveryParEntry(std::string_view fileName);

// Appends the current values as a new entry (creates the file when it does not exist).
// A write failure is not reported.
void WriteParEntry(std::string_view fileName, std::string_view entryName,
                   std::string_view comment) noexcept;
// The lines of that entry, without line ends.
std::vector<std::string> ParEntryLines(std::string_view entryName, std::string_view comment);
// The same for the given picture's values and deep view.
std::vector<std::string> ParEntryLines(const engine::Picture& picture, std::string_view entryName,
                                       std::string_view comment);

// Numbers in values convert as the numeric input fields do (tui::ParseInteger keeps the low
// 16 bits; tui::ParseReal refuses numbers beyond the extended range).

struct ParNumbers {
  std::array<Extended, 6> numbers{};
  int count = 1;
};
// "a/b/c...": up to six reals; an invalid text in front of a "/" is skipped (the next number
// takes its slot), an invalid or missing last number is 0.0.
ParNumbers SplitNumbers(std::string_view value) noexcept;

struct ParNames {
  std::array<platform::FixedText<25>, 6> names;
  int count = 1;
};
// "a/b/c...": up to six texts of at most 25 characters.
ParNames SplitNames(std::string_view value) noexcept;

// The name of an entry in a listing, made from its start line.
std::string ListingName(std::string_view startLine);

// A real as the writer stores it: fixed-point with 14 decimals.
std::string FormatParReal(Extended value);

}  // namespace files
