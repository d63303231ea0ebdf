// The command line: the help screen, or the batch run that draws the named value, picture and
// parameter files one after another without the menu.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/batch/BatchPictures.h"
#include "shell/batch/MinibrotBatch.h"
#include "shell/movie/MovieOptions.h"

namespace shell {

// Keywords of /VIDEO=, rows 1..5; row r selects the 256-colour mode of resolution r.
constexpr std::array<std::string_view, 5> kVideoKeywordTable = {"F3", "SF5", "SF6", "SF7", "SF9"};

struct BatchOptions {
  bool demo = false;        // /DEMO: nothing is saved
  bool log = false;         // /LOG: times and values go to zelvarin.log
  bool videoGiven = false;  // a /VIDEO= option was given
  std::uint8_t videoRow = 1;
  PictureOptions pictures;  // /PNG, /SIZE=, /AA=
  std::string badOption;    // the line for standard error about the first bad value, or empty
};

// True for /H (any case), /?, --help and -h.
bool IsHelpRequest(std::string_view parameter);

// True for --version and -V.
bool IsVersionRequest(std::string_view parameter);

// True for the options /DEMO, /LOG, /VIDEO=..., /PNG, /SIZE=..., /AA=..., /STRETCH in any case,
// /H, /?, --help and -h. Every other parameter names a file or a mask of its own.
bool IsOption(std::string_view parameter);

// True for a parameter written as an option ("/", "-" or "--" and a word, perhaps "=" and a
// value) that is none of this program's and names no existing file: /PGN, -x, --size=3.
bool IsUnknownOption(std::string_view parameter);

// The options among the parameters; a later /VIDEO= overrides an earlier one, and a keyword
// that is not in kVideoKeywordTable selects row 1.
BatchOptions ParseBatchOptions(const std::vector<std::string>& parameters);

// The fourteen lines of the help screen. The picture options' lines follow them
// (PictureHelpLines).
std::vector<std::string> HelpScreenLines();

// What the command line asks for.
enum class RunKind { Pictures, Movie, Help, Version, Find };

// The command line read once, before anything is drawn.
struct CommandRequest {
  RunKind run = RunKind::Pictures;
  BatchOptions options;            // the pictures' options
  MovieOptions movie;              // with /MOVIE=: the movie's options and its key frames
  FindOptions find;                // with /FIND=: the minibrot path's levels, size and start
  std::vector<std::string> masks;  // the parameters that name files, in order
  std::string problem;  // the one line for standard error about a bad command line, or empty
};

// Reads the parameters: the help screen when one asks for it, else the version line, else a
// minibrot path with /FIND=, else a movie with /MOVIE=, else pictures. A problem is an unknown
// option, a bad value, a movie's option without /MOVIE= or no file at all.
CommandRequest ParseCommandLine(const std::vector<std::string>& parameters);

// "zelvarin 2.10": the line --version shows.
std::string VersionLine();

// The batch run's setting-up of one entry of a parameter file, which movies share: the colour
// formulas afresh, the entry's keys, the window and 256-colour mode of /VIDEO= row videoRow, the
// Fast style, drawn from the top.
void LoadBatchParEntry(std::string_view parFile, int entryNumber, std::uint8_t videoRow) noexcept;

// The directory part of a mask as written: everything up to the last "/", "\" or ":".
std::string MaskDirectory(std::string_view mask);

// An entry's name without its extension (from the last dot on), kept whole: ".PAR" gives "", so
// that the base and an extension name the file found again.
std::string EntryBase(std::string_view name);

// What a file is called by what is made from it: the name after its directory (MaskDirectory)
// without its extension; a name whose only dot leads (".FRA") is kept whole, so that it still
// names something.
std::string FileStem(std::string_view path);

// A name that stays one file in the current directory: separators ("/", "\", ":"), wildcards
// and control characters become "_"; an empty name, or one of dots only, is `fallback`.
std::string SafeFileName(std::string_view name, std::string_view fallback);

// Png: a picture of this program drawn again from the values inside it.
enum class BatchKind { ParameterFile, Picture, Values, Png };

// One entry found by a mask: its base name (the entry's name without extension, never cut) and
// the directory of the mask, in which its .PAR, .PCX and .FRA files are read and written.
struct BatchEntry {
  std::string directory;  // the mask's directory part as written, "" for the current directory
  std::string base;
  BatchKind kind = BatchKind::Values;
  std::string found;     // the name the search found, for reports
  bool pngName = false;  // the entry's own name ends in .PNG

  std::string FileName(std::string_view extension) const {
    return directory + base + std::string(extension);
  }
};

// The files one mask finds, in search order, with the mask's directory and their base names;
// directories are left out. Their kind is not known yet.
std::vector<BatchEntry> FindBatchEntries(std::string_view mask);

// The kind of an entry, decided when it is its turn (a drawing before it may have saved a
// picture of the same base): a PNG for an entry named NAME.PNG that exists; otherwise the first
// of base.PAR, base.PCX, base.FRA that exists in the entry's directory; nothing when none does.
std::optional<BatchKind> ClassifyBatchEntry(const BatchEntry& entry);

// Runs the help screen, the version line, the batch run or, with /MOVIE=, a key-frame movie
// (RunMovieBatch, which gives its own status). Each file the run skips (unreadable, malformed,
// a mask that matches nothing) or cannot save gets one line on standard error; the result is
// then 1, else 0 (the process's exit status). A picture stopped with Ctrl+C counts as not saved.
// A request with a problem gives its one line and 2 before anything is drawn.
int RunCommandRequest(const CommandRequest& request);

// ParseCommandLine, then RunCommandRequest.
int RunCommandLine(const std::vector<std::string>& parameters);

}  // namespace shell
