/*
 * Serves bytes out of a memory block and collects written bytes in a growing vector.
 */
#include "files/ByteStreams.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace files {

bool MemorySource::Read(void* buffer, std::size_t count, std::size_t& got) noexcept {
  // Read and Seek keep position_ at or below size_, so the subtraction cannot wrap; at the end got
  // is 0.
  got = std::min(count, size_ - position_);
  if (got != 0) std::memcpy(buffer, data_ + position_, got);
  position_ += got;
  return true;
}

bool MemorySource::Seek(std::uint64_t offset) noexcept {
  if (offset > size_) return false;
  position_ = static_cast<std::size_t>(offset);
  return true;
}

bool MemorySink::Write(const void* buffer, std::size_t count) noexcept {
  try {
    const auto* first = static_cast<const std::uint8_t*>(buffer);
    bytes.insert(bytes.end(), first, first + count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace files
