// DOS file services over the host file system. Names are DOS names: case-insensitive (an
// existing file is found whatever the case of its name on disk), "\" or "/" between
// directories, relative to the current directory. A file written (created, replaced or
// appended to) keeps the one spelling on disk when exactly one exists, and otherwise gets the
// name as spelled; no other spelling is ever removed. Every operation reports failure as its
// result; nothing here throws or stops the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/HostPath.h"

namespace platform {

namespace attribute {
constexpr std::uint8_t kReadOnly = 0x01;
constexpr std::uint8_t kHidden = 0x02;
constexpr std::uint8_t kSystem = 0x04;
constexpr std::uint8_t kVolume = 0x08;
constexpr std::uint8_t kDirectory = 0x10;
constexpr std::uint8_t kArchive = 0x20;
constexpr std::uint8_t kFiles = 0x27;  // ordinary files of any attribute
constexpr std::uint8_t kAll = 0x3F;    // also directories and volume labels
}  // namespace attribute

// A binary file. Closed on destruction.
class DosFile {
 public:
  DosFile();
  ~DosFile();
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Writes a new file that replaces `name` only on a successful Close (see ReplacingFile):
  // until then, and for good after a failed write or Abandon, an existing file stays intact.
  bool Create(std::string_view name) noexcept;
  bool OpenRead(std::string_view name) noexcept;  // a directory does not open
  bool Read(void* buffer, std::size_t count, std::size_t* got = nullptr) noexcept;
  bool Write(const void* buffer, std::size_t count) noexcept;
  bool Seek(std::uint64_t offset) noexcept;
  std::int64_t Size() noexcept;      // -1 on failure
  std::int64_t Position() noexcept;  // -1 on failure
  bool Close() noexcept;
  void Abandon() noexcept;  // drops a created file unwritten; the destination stays as it was
  bool IsOpen() const noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A text file: lines end in CR LF when written; a reader takes CR LF and LF alone. Create
// replaces as DosFile's does; Append adds to the file in place.
class DosTextFile {
 public:
  DosTextFile();
  ~DosTextFile();
  DosTextFile(const DosTextFile&) = delete;
  DosTextFile& operator=(const DosTextFile&) = delete;

  bool OpenRead(std::string_view name) noexcept;
  bool Create(std::string_view name) noexcept;
  bool Append(std::string_view name) noexcept;  // creates the file when it is missing
  bool Write(std::string_view text) noexcept;
  bool WriteLine(std::string_view text) noexcept;  // text, then CR LF
  // Reads the next line without its end; characters beyond maxLength are dropped.
  // Gives false at the end of the file (nothing read) or on an error.
  bool ReadLine(std::string& line, std::size_t maxLength = 255) noexcept;
  bool AtEnd() noexcept;
  bool Close() noexcept;
  bool IsOpen() const noexcept;
  bool Failed() const noexcept;  // an error happened since the file was opened

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Find first / find next. Names come back in upper case; "." and ".." are included when the
// attribute mask asks for directories. Attribute 10h for directories, 01h for entries the user
// cannot write, 02h for names that begin with a dot.
struct DosSearch {
  std::string name;
  std::uint8_t attribute = 0;
  std::uint64_t size = 0;

  struct State;
  std::shared_ptr<State> state;
};
bool DosFindFirst(std::string_view mask, std::uint8_t attributes, DosSearch& search) noexcept;
bool DosFindNext(DosSearch& search) noexcept;

bool DosDeleteFile(std::string_view name) noexcept;
std::string DosCurrentDirectory();  // the host's current directory, absolute
bool DosChangeDirectory(std::string_view path) noexcept;
std::uint64_t DosFreeDiskBytes() noexcept;

// Whether DOS could create a file of this name (a name part with or without extension, no
// directory): not empty, and no wildcard, control character, separator or any of
// " + , ; < = > [ ] |. The dialogs ask again for a name that is not.
bool IsDosName(std::string_view name) noexcept;

// DOS wildcard match of an upper-case name against a mask (* and ?, "*.*" matches every name).
bool DosWildcardMatch(std::string_view mask, std::string_view name) noexcept;

}  // namespace platform
