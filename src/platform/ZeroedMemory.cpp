#include "platform/ZeroedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace platform {

namespace {

// Below this a buffer is cleared by writing; above it the pages are given back, which costs
// only what was written since.
constexpr std::size_t kWriteClearLimit = std::size_t{64} * 1024;

std::size_t PageSize() noexcept {
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

}  // namespace

ZeroedMemory::~ZeroedMemory() {
  Release();
}

ZeroedMemory::ZeroedMemory(ZeroedMemory&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

ZeroedMemory& ZeroedMemory::operator=(ZeroedMemory&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

bool ZeroedMemory::Allocate(std::size_t size) noexcept {
  Release();
  if (size == 0) return true;
  const std::size_t page = PageSize();
  if (size > SIZE_MAX - page) return false;
  const std::size_t length = (size + page - 1) / page * page;
  // Anonymous private pages read as zero and are backed only once written.
  void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return false;
  bytes_ = static_cast<std::uint8_t*>(mapping);
  size_ = size;
  mapped_ = length;
  return true;
}

void ZeroedMemory::Clear() noexcept {
  if (bytes_ == nullptr) return;
  if (size_ <= kWriteClearLimit || madvise(bytes_, mapped_, MADV_DONTNEED) != 0) {
    std::memset(bytes_, 0, size_);
  }
}

void ZeroedMemory::Release() noexcept {
  if (bytes_ != nullptr) munmap(bytes_, mapped_);
  bytes_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

}  // namespace platform
