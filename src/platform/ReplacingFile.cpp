#include "platform/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/DosNames.h"
#include "platform/HostPath.h"

namespace platform {

namespace {

// The directory and leaf of a host path as written.
SplitName SplitHostPath(std::string_view hostPath) {
  SplitName split;
  const std::size_t slash = hostPath.find_last_of('/');
  if (slash == std::string_view::npos) {
    split.leaf.assign(hostPath);
  } else {
    split.directory.assign(hostPath.substr(0, slash + 1));
    split.leaf.assign(hostPath.substr(slash + 1));
  }
  return split;
}

// Temporary files are ".LEAF." and six characters that mkostemp picks from letters and digits.
constexpr std::size_t kRandomPart = 6;

bool IsRandomPart(std::string_view text) noexcept {
  if (text.size() != kRandomPart) return false;
  for (const char c : text) {
    const bool letterOrDigit =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letterOrDigit) return false;
  }
  return true;
}

// The leaf a name of the temporary-file form stands for, or "" for any other name.
std::string TemporaryLeaf(std::string_view name) {
  if (name.size() < kRandomPart + 3 || name.front() != '.') return {};
  const std::size_t dot = name.size() - kRandomPart - 1;
  if (name[dot] != '.' || !IsRandomPart(name.substr(dot + 1))) return {};
  return std::string(name.substr(1, dot - 1));
}

// A writer holds an exclusive lock on its temporary file from creation to rename, and the
// kernel drops it when the writer ends in any way (a crash or kill -9 too). A temporary file
// whose lock can be taken therefore has no live owner; it is removed only when it is still the
// file that was locked, a regular file of this user. Where locks do not work nothing is removed.
void RemoveIfStale(const std::string& path) noexcept {
  // Opened for writing (nothing is written): NFS takes such locks only on a writable file.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat locked {};
  struct stat named {};
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
      locked.st_uid == ::geteuid() && ::lstat(path.c_str(), &named) == 0 &&
      named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
    ::unlink(path.c_str());
  }
  ::close(fd);
}

// Temporary files left in each directory when this process first wrote there, by leaf: each
// directory is read once, and a leaf's files are looked at when that name is written.
class LeftTemporaries {
 public:
  void RemoveStale(const std::string& directory, const std::string& leaf) {
    struct stat info {};
    if (::stat(directory.empty() ? "." : directory.c_str(), &info) != 0) return;
    const std::pair<dev_t, ino_t> key{info.st_dev, info.st_ino};
    std::vector<std::string> names;
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      auto found = directories_.find(key);
      if (found == directories_.end()) found = directories_.emplace(key, Read(directory)).first;
      const auto left = found->second.find(leaf);
      if (left == found->second.end()) return;
      names = std::move(left->second);
      found->second.erase(left);
    }
    for (const std::string& name : names) RemoveIfStale(JoinPath(directory, name));
  }

 private:
  using ByLeaf = std::map<std::string, std::vector<std::string>>;

  static ByLeaf Read(const std::string& directory) {
    ByLeaf byLeaf;
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return byLeaf;
    while (const dirent* entry = ::readdir(dir)) {
      std::string leaf = TemporaryLeaf(entry->d_name);
      if (!leaf.empty()) byLeaf[std::move(leaf)].emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return byLeaf;
  }

  std::mutex mutex_;
  std::map<std::pair<dev_t, ino_t>, ByLeaf> directories_;
};

LeftTemporaries leftTemporaries;

// Creates the locked temporary file for `leaf` in `directory`; gives its descriptor or -1. A
// file that another run's clean-up removed between its creation and the lock is made again.
int CreateTemporary(const std::string& directory, const std::string& leaf, std::string& temporary) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    temporary = JoinPath(directory, "." + leaf + ".XXXXXX");
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Held by a clean-up that is about to remove it; without locks, written unlocked.
      if (errno != EWOULDBLOCK) return fd;
      ::close(fd);
      continue;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_nlink > 0) return fd;
    ::close(fd);
  }
  return -1;
}

}  // namespace

ReplacingFile::~ReplacingFile() {
  Abandon();
}

bool ReplacingFile::Open(std::string_view dosName) noexcept {
  Abandon();
  try {
    SplitName split = SplitDosName(dosName);
    split.leaf = LeafForWriting(split.directory, split.leaf);
    const std::string path = JoinPath(split.directory, split.leaf);
    return OpenIn(split, path, true);
  } catch (const std::exception&) {
    return false;
  }
}

bool ReplacingFile::OpenHostPath(std::string_view hostPath) noexcept {
  Abandon();
  try {
    const SplitName split = SplitHostPath(hostPath);
    return OpenIn(split, std::string(hostPath), false);
  } catch (const std::exception&) {
    return false;
  }
}

bool ReplacingFile::OpenIn(const SplitName& name, const std::string& existing,
                           bool dosName) noexcept {
  if (name.leaf.empty() || name.leaf == "." || name.leaf == "..") return false;
  // A DOS name with a wildcard would later match other names; a control character no DOS
  // name holds.
  if (dosName) {
    for (const char c : name.leaf) {
      if (IsWildcardOrControl(c)) return false;
    }
  }
  try {
    // What replacing could not do in place is refused before anything is written: an existing
    // directory or device, or a file the user may not write (a read-only picture stays). A
    // symbolic link is replaced as a name: its target is neither looked at nor written.
    mode_t mode = 0666;
    bool exists = false;
    struct stat info {};
    if (::lstat(existing.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
      if (!S_ISREG(info.st_mode) || ::access(existing.c_str(), W_OK) != 0) return false;
      mode = info.st_mode & 07777;
      exists = true;
    }
    leftTemporaries.RemoveStale(name.directory, name.leaf);
    std::string directory = name.directory;
    std::string leaf = name.leaf;
    std::string temporary;
    const int fd = CreateTemporary(name.directory, name.leaf, temporary);
    if (fd < 0) return false;
    // The new file keeps the old one's permissions; a new name gets the usual ones.
    if (exists) {
      ::fchmod(fd, mode);
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, 0666 & ~mask);
    }
    fd_ = fd;
    lockFd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    failed_ = false;
    directory_ = std::move(directory);
    leaf_ = std::move(leaf);
    temporary_ = std::move(temporary);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ReplacingFile::Write(const void* buffer, std::size_t count) noexcept {
  if (fd_ < 0 || failed_) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  while (count > 0) {
    const ssize_t written = ::write(fd_, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failed_ = true;
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool ReplacingFile::Seek(std::uint64_t offset) noexcept {
  if (fd_ < 0 || failed_) return false;
  if (offset > static_cast<std::uint64_t>(INT64_MAX) ||
      ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    failed_ = true;
    return false;
  }
  return true;
}

std::int64_t ReplacingFile::Position() noexcept {
  if (fd_ < 0) return -1;
  const off_t position = ::lseek(fd_, 0, SEEK_CUR);
  return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

std::int64_t ReplacingFile::Size() noexcept {
  if (fd_ < 0) return -1;
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

bool ReplacingFile::Commit() noexcept {
  if (fd_ < 0) return false;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  try {
    const std::string destination = JoinPath(directory_, leaf_);
    if (failed_ || !closed || ::rename(temporary_.c_str(), destination.c_str()) != 0) {
      ::unlink(temporary_.c_str());
      temporary_.clear();
      ReleaseLock();
      return false;
    }
    temporary_.clear();
    ReleaseLock();
    return true;
  } catch (const std::exception&) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
    ReleaseLock();
    return false;
  }
}

void ReplacingFile::Abandon() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  ReleaseLock();
}

void ReplacingFile::ReleaseLock() noexcept {
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

}  // namespace platform
