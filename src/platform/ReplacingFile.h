// A file that replaces its destination only when it is complete. Everything written goes to a
// temporary file in the destination's directory; Commit closes it and renames it over the
// destination. A failed write, Abandon, or destruction without Commit removes the temporary
// file instead, so an existing destination keeps its old contents and a new one never appears
// half written. A killed process leaves at most the temporary file (".NAME.EXT." and six random
// characters), never a damaged destination; the writer holds a lock on its temporary file for
// as long as it lives, and a later Open of the same name in that directory removes such files
// that no live process holds.
//
// A destination that is a symbolic link is replaced by the new file: the link goes, and what it
// pointed to is never written.
//
// Use: Open, then Write (and Seek, for a format that patches its header) as through any byte
// sink, then Commit and check its result. A library that writes by itself can write to
// TemporaryPath() (or Descriptor()) and then Commit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct SplitName;

class ReplacingFile {
 public:
  ReplacingFile() noexcept = default;
  ~ReplacingFile();  // abandons an uncommitted file
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // A DOS name (case-insensitive): where exactly one spelling of the name is on disk, that file
  // is replaced under its own spelling; otherwise the file gets the name as spelled, and other
  // spellings stay as they are. Fails, writing nothing, when the destination is a directory or
  // another non-file, or an existing file the user cannot write.
  bool Open(std::string_view dosName) noexcept;
  // A host path taken as it is (screenshots named by the front end).
  bool OpenHostPath(std::string_view hostPath) noexcept;

  bool Write(const void* buffer, std::size_t count) noexcept;
  bool Seek(std::uint64_t offset) noexcept;
  std::int64_t Position() noexcept;  // -1 on failure
  std::int64_t Size() noexcept;      // -1 on failure

  // Closes the file and, when every write and the close succeeded, puts it in place of the
  // destination. False: nothing was replaced and the temporary file is gone.
  bool Commit() noexcept;
  void Abandon() noexcept;

  // Marks the file as failed (a writer that found its own error); Commit then refuses.
  void Fail() noexcept { failed_ = true; }
  bool Failed() const noexcept { return failed_; }
  bool IsOpen() const noexcept { return fd_ >= 0; }
  int Descriptor() const noexcept { return fd_; }
  const std::string& TemporaryPath() const noexcept { return temporary_; }

 private:
  bool OpenIn(const SplitName& name, const std::string& existing, bool dosName) noexcept;
  void ReleaseLock() noexcept;

  int fd_ = -1;
  int lockFd_ = -1;  // the same open file, kept until the rename so the lock outlives close
  bool failed_ = false;
  std::string directory_;  // host directory of the destination ("" for the current one)
  std::string leaf_;       // the destination's last part
  std::string temporary_;  // host path of the temporary file
};

}  // namespace platform
