// DOS file services over the Linux file system.
//
// DOS names are case-insensitive while Linux names are not, so every name is resolved part by
// part against what is on disk (HostPath). A leading drive ("C:") stands for the root of the
// host file system when a separator follows it, and for the current directory otherwise.
#include "platform/DosFiles.h"
#include "platform/AsciiCase.h"

#include "platform/DosNames.h"
#include "platform/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <vector>

namespace platform {

namespace {

// The DOS name with "/" as separator and its drive taken away.
std::string NormaliseName(std::string_view dosName) {
  std::string name(dosName);
  std::replace(name.begin(), name.end(), '\\', '/');
  const bool hasDrive = name.size() >= 2 && name[1] == ':' &&
                        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (hasDrive) name.erase(0, 2);
  return name;
}

bool EntryExists(const std::string& path) noexcept {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The name in `directory` that equals `part` ignoring case: the exact spelling when it exists,
// otherwise the alphabetically first variant (so the choice does not depend on disk order).
std::string FindPartNoCase(const std::string& directory, const std::string& part) {
  if (EntryExists(JoinPath(directory, part))) return part;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return {};
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate(entry->d_name);
    if (!EqualNoCase(candidate, part)) continue;
    if (best.empty() || candidate < best) best = std::string(candidate);
  }
  ::closedir(dir);
  return best;
}

}  // namespace

std::string JoinPath(const std::string& directory, std::string_view part) {
  if (directory.empty()) return std::string(part);
  if (directory.back() == '/') return directory + std::string(part);
  return directory + "/" + std::string(part);
}

// Splits a DOS name into its resolved directory and its last part.
SplitName SplitDosName(std::string_view dosName) {
  const std::string name = NormaliseName(dosName);
  const std::size_t slash = name.find_last_of('/');
  SplitName split;
  if (slash == std::string::npos) {
    split.leaf = name;
    return split;
  }
  // The directory part ends in "/", so its host path is never empty.
  split.directory = HostPath(std::string_view(name).substr(0, slash + 1));
  split.leaf.assign(name, slash + 1, std::string::npos);
  return split;
}

namespace {

bool IsRegularFile(const std::string& path) noexcept {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Opens a host file for reading only when it is a regular file: a directory does not open,
// and a FIFO or device never blocks the program.
int OpenRegularForRead(const std::string& path) noexcept {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

std::string LeafForWriting(const std::string& directory, const std::string& leaf) {
  if (EntryExists(JoinPath(directory, leaf))) return leaf;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return leaf;
  std::string only;
  std::size_t spellings = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate(entry->d_name);
    if (!EqualNoCase(candidate, leaf)) continue;
    ++spellings;
    only = std::string(candidate);
  }
  ::closedir(dir);
  return spellings == 1 ? only : leaf;
}

namespace {

// Creates (or truncates) a file in place under the name given; gives the descriptor or
// -1. Only for a file that does not exist yet: replacing one goes through ReplacingFile.
int CreateInPlace(const SplitName& split, int extraFlags) noexcept {
  if (split.leaf.empty() || split.leaf == "." || split.leaf == "..") return -1;
  for (const char c : split.leaf) {
    if (IsWildcardOrControl(c)) return -1;
  }
  const std::string path = JoinPath(split.directory, split.leaf);
  return ::open(path.c_str(), O_CREAT | O_TRUNC | O_CLOEXEC | extraFlags, 0666);
}

}  // namespace

std::string HostPath(std::string_view dosName) {
  const std::string name = NormaliseName(dosName);
  if (name.empty()) return {};
  std::string resolved = name.front() == '/' ? "/" : "";
  bool searching = true;  // false once a part is missing: the rest stays as spelled
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    const bool trailing = end == name.size();
    if (!part.empty()) {
      std::string onDisk = part;
      if (searching && part != "." && part != "..") {
        const std::string found = FindPartNoCase(resolved, part);
        if (found.empty()) {
          searching = false;
        } else {
          onDisk = found;
        }
      }
      resolved = JoinPath(resolved, onDisk);
    }
    if (!trailing && !resolved.empty() && resolved.back() != '/') resolved += '/';
    start = end + 1;
  }
  return resolved;
}

// ---------------------------------------------------------------------------------------------
// Binary files

// A file opened for reading has its descriptor; a created one is written through a
// ReplacingFile, which Close commits and destruction without Close abandons.
struct DosFile::Impl {
  int fd = -1;
  ReplacingFile out;
  int Descriptor() const noexcept { return out.IsOpen() ? out.Descriptor() : fd; }
};

DosFile::DosFile() : impl_(std::make_unique<Impl>()) {}

DosFile::~DosFile() {
  if (impl_->fd >= 0) ::close(impl_->fd);
}

bool DosFile::Create(std::string_view name) noexcept {
  Close();
  return impl_->out.Open(name);
}

bool DosFile::OpenRead(std::string_view name) noexcept {
  Close();
  impl_->out.Abandon();
  if (name.empty()) return false;
  impl_->fd = OpenRegularForRead(HostPath(name));
  return impl_->fd >= 0;
}

// With `got`, a short read at the end of the file succeeds and reports the count; without it,
// anything less than `count` bytes is a failure.
bool DosFile::Read(void* buffer, std::size_t count, std::size_t* got) noexcept {
  if (got != nullptr) *got = 0;
  const int fd = impl_->Descriptor();
  if (fd < 0) return false;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::size_t total = 0;
  while (total < count) {
    const ssize_t n = ::read(fd, bytes + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (got != nullptr) *got = total;
      return false;
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  if (got != nullptr) {
    *got = total;
    return true;
  }
  return total == count;
}

bool DosFile::Write(const void* buffer, std::size_t count) noexcept {
  return impl_->out.Write(buffer, count);
}

bool DosFile::Seek(std::uint64_t offset) noexcept {
  if (impl_->out.IsOpen()) return impl_->out.Seek(offset);
  if (impl_->fd < 0 || offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
  return ::lseek(impl_->fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::int64_t DosFile::Size() noexcept {
  const int fd = impl_->Descriptor();
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

std::int64_t DosFile::Position() noexcept {
  const int fd = impl_->Descriptor();
  if (fd < 0) return -1;
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

bool DosFile::Close() noexcept {
  if (impl_->out.IsOpen()) return impl_->out.Commit();
  if (impl_->fd < 0) return false;
  const int result = ::close(impl_->fd);
  impl_->fd = -1;
  return result == 0;
}

void DosFile::Abandon() noexcept {
  impl_->out.Abandon();
}

bool DosFile::IsOpen() const noexcept {
  return impl_->Descriptor() >= 0;
}

// ---------------------------------------------------------------------------------------------
// Text files

// A file read or appended to goes through stdio; a created one is gathered in `pending` and
// written through a ReplacingFile, which Close commits and destruction without Close abandons.
struct DosTextFile::Impl {
  std::FILE* file = nullptr;
  bool failed = false;
  ReplacingFile out;
  std::string pending;

  bool Flush() noexcept {
    if (!pending.empty() && !out.Write(pending.data(), pending.size())) failed = true;
    pending.clear();
    return !failed;
  }
};

DosTextFile::DosTextFile() : impl_(std::make_unique<Impl>()) {}

DosTextFile::~DosTextFile() {
  if (impl_->file != nullptr) std::fclose(impl_->file);
}

bool DosTextFile::OpenRead(std::string_view name) noexcept {
  Close();
  impl_->out.Abandon();
  if (name.empty()) return false;
  const int fd = OpenRegularForRead(HostPath(name));
  if (fd < 0) return false;
  impl_->file = ::fdopen(fd, "rb");
  if (impl_->file == nullptr) ::close(fd);
  impl_->failed = false;
  return impl_->file != nullptr;
}

bool DosTextFile::Create(std::string_view name) noexcept {
  Close();
  impl_->failed = false;
  impl_->pending.clear();
  return impl_->out.Open(name);
}

// An append never replaces: a missing file is created in place, so a log grows as it is
// written even when the run is cut short.
bool DosTextFile::Append(std::string_view name) noexcept {
  Close();
  impl_->out.Abandon();
  if (name.empty()) return false;
  SplitName split = SplitDosName(name);
  split.leaf = LeafForWriting(split.directory, split.leaf);
  const std::string path = JoinPath(split.directory, split.leaf);
  impl_->failed = false;
  if (!EntryExists(path)) {
    const int fd = CreateInPlace(split, O_WRONLY | O_APPEND);
    if (fd < 0) return false;
    impl_->file = ::fdopen(fd, "ab");
    if (impl_->file == nullptr) ::close(fd);
    return impl_->file != nullptr;
  }
  if (!IsRegularFile(path)) return false;
  impl_->file = std::fopen(path.c_str(), "ab");
  return impl_->file != nullptr;
}

bool DosTextFile::Write(std::string_view text) noexcept {
  if (impl_->out.IsOpen()) {
    if (impl_->failed) return false;
    try {
      impl_->pending.append(text);
    } catch (const std::exception&) {
      impl_->failed = true;
      return false;
    }
    return impl_->pending.size() < 8192 || impl_->Flush();
  }
  if (impl_->file == nullptr) return false;
  if (text.empty()) return !impl_->failed;
  if (std::fwrite(text.data(), 1, text.size(), impl_->file) != text.size()) impl_->failed = true;
  return !impl_->failed;
}

bool DosTextFile::WriteLine(std::string_view text) noexcept {
  Write(text);
  return Write("\r\n");
}

bool DosTextFile::ReadLine(std::string& line, std::size_t maxLength) noexcept {
  line.clear();
  if (impl_->file == nullptr) return false;
  bool readAny = false;
  bool pendingCr = false;  // a CR is held back until we know whether LF follows
  auto keep = [&](char c) {
    if (line.size() < maxLength) line.push_back(c);
  };
  for (;;) {
    const int c = std::fgetc(impl_->file);
    if (c == EOF) {
      if (std::ferror(impl_->file)) impl_->failed = true;
      break;
    }
    readAny = true;
    if (c == '\n') {
      pendingCr = false;
      break;
    }
    if (pendingCr) keep('\r');
    pendingCr = c == '\r';
    if (!pendingCr) keep(static_cast<char>(c));
  }
  if (pendingCr) keep('\r');
  return readAny && !impl_->failed;
}

bool DosTextFile::AtEnd() noexcept {
  if (impl_->file == nullptr) return true;
  const int c = std::fgetc(impl_->file);
  if (c == EOF) return true;
  std::ungetc(c, impl_->file);
  return false;
}

bool DosTextFile::Close() noexcept {
  if (impl_->out.IsOpen()) {
    if (!impl_->Flush()) impl_->out.Fail();
    return impl_->out.Commit();
  }
  if (impl_->file == nullptr) return false;
  const bool closed = std::fclose(impl_->file) == 0;
  impl_->file = nullptr;
  return closed && !impl_->failed;
}

bool DosTextFile::IsOpen() const noexcept {
  return impl_->file != nullptr || impl_->out.IsOpen();
}

bool DosTextFile::Failed() const noexcept {
  return impl_->failed;
}

// ---------------------------------------------------------------------------------------------
// Directory search

struct DosSearch::State {
  struct Entry {
    std::string name;
    std::uint8_t attribute = 0;
    std::uint64_t size = 0;
  };
  std::vector<Entry> entries;
  std::size_t next = 0;
};

namespace {

bool HasWildcard(std::string_view text) noexcept {
  return text.find_first_of("*?") != std::string_view::npos;
}

bool GlobMatch(std::string_view mask, std::string_view name) noexcept {
  // Iterative '*' matching with one backtrack point: linear in practice, never recursive.
  std::size_t m = 0, n = 0;
  std::size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || UpperAscii(mask[m]) == UpperAscii(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool FillEntry(const std::string& directory, const std::string& name, bool special,
               DosSearch::State::Entry& entry) {
  const std::string path = JoinPath(directory, name);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;  // a dangling link names nothing
  const bool isDirectory = S_ISDIR(info.st_mode);
  if (!isDirectory && !S_ISREG(info.st_mode)) return false;  // no devices, FIFOs or sockets
  entry.name = UpperAscii(name);
  entry.size = isDirectory ? 0 : static_cast<std::uint64_t>(info.st_size);
  entry.attribute = isDirectory ? attribute::kDirectory : attribute::kArchive;
  // "." and ".." are plain directories, as DOS reports them; only other entries carry the
  // read-only and hidden bits, so the parent can always be entered.
  if (!special) {
    if (::access(path.c_str(), W_OK) != 0) entry.attribute |= attribute::kReadOnly;
    if (name.front() == '.') entry.attribute |= attribute::kHidden;
  }
  return true;
}

bool Wanted(std::uint8_t entryAttribute, std::uint8_t attributes) noexcept {
  if ((entryAttribute & attribute::kDirectory) && !(attributes & attribute::kDirectory)) {
    return false;
  }
  if ((entryAttribute & attribute::kHidden) && !(attributes & attribute::kHidden)) {
    return false;
  }
  return true;
}

void TakeEntry(DosSearch& search) {
  const DosSearch::State::Entry& entry = search.state->entries[search.state->next++];
  search.name = entry.name;
  search.attribute = entry.attribute;
  search.size = entry.size;
}

}  // namespace

bool IsDosName(std::string_view name) noexcept {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (IsWildcardOrControl(c)) return false;
    if (std::string_view("\"+,;<=>[]|/\\:").find(c) != std::string_view::npos) return false;
  }
  return true;
}

bool DosWildcardMatch(std::string_view mask, std::string_view name) noexcept {
  if (mask == "*.*" || mask == "*") return !name.empty();
  if (GlobMatch(mask, name)) return true;
  // "NAME.*" also finds NAME without any extension, as DOS does.
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return GlobMatch(mask.substr(0, mask.size() - 2), name);
  }
  return false;
}

bool DosFindFirst(std::string_view mask, std::uint8_t attributes, DosSearch& search) noexcept {
  search.state = std::make_shared<DosSearch::State>();
  search.name.clear();
  search.attribute = 0;
  search.size = 0;
  const SplitName split = SplitDosName(mask);
  if (split.leaf.empty()) return false;
  const std::string directory = split.directory;
  const std::string pattern = UpperAscii(split.leaf);

  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (HasWildcard(pattern) ? DosWildcardMatch(pattern, UpperAscii(name))
                             : EqualNoCase(pattern, name)) {
      names.emplace_back(name);
    }
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string upperA = UpperAscii(a), upperB = UpperAscii(b);
    return upperA != upperB ? upperA < upperB : a < b;
  });

  auto& entries = search.state->entries;
  if (attributes & attribute::kDirectory) {
    for (const char* special : {".", ".."}) {
      if (!DosWildcardMatch(pattern, special) && pattern != special) continue;
      DosSearch::State::Entry entry;
      if (FillEntry(directory, special, true, entry)) entries.push_back(entry);
    }
  }
  for (const std::string& name : names) {
    DosSearch::State::Entry entry;
    if (FillEntry(directory, name, false, entry) && Wanted(entry.attribute, attributes)) {
      entries.push_back(entry);
    }
  }
  if (entries.empty()) return false;
  TakeEntry(search);
  return true;
}

bool DosFindNext(DosSearch& search) noexcept {
  if (!search.state || search.state->next >= search.state->entries.size()) return false;
  TakeEntry(search);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Files and directories

bool DosDeleteFile(std::string_view name) noexcept {
  if (name.empty()) return false;
  const std::string path = HostPath(name);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

std::string DosCurrentDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool DosChangeDirectory(std::string_view path) noexcept {
  if (path.empty()) return false;
  const std::string host = HostPath(path);
  if (host.empty()) return true;  // a bare drive ("C:") names the current directory
  return ::chdir(host.c_str()) == 0;
}

std::uint64_t DosFreeDiskBytes() noexcept {
  struct statvfs info {};
  if (::statvfs(".", &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

}  // namespace platform
