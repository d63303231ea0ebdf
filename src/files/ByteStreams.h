// The byte source a reader takes its bytes from and the byte sink a writer puts them in, with
// their forms over memory (a file's are in DosFileStreams.h). Every picture and movie coder
// reads and writes through them, so tests and fuzzers need no disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace files {

// Where a reader takes its bytes from: a file or memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to count bytes; got tells how many came (fewer at the end, without failure).
  virtual bool Read(void* buffer, std::size_t count, std::size_t& got) noexcept = 0;
  virtual bool Seek(std::uint64_t offset) noexcept = 0;
  virtual std::int64_t Size() noexcept = 0;  // -1 on failure
};

// Where a writer puts its bytes.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool Write(const void* buffer, std::size_t count) noexcept = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) noexcept : data_(data), size_(size) {}
  explicit MemorySource(const std::vector<std::uint8_t>& bytes) noexcept
      : MemorySource(bytes.data(), bytes.size()) {}
  bool Read(void* buffer, std::size_t count, std::size_t& got) noexcept override;
  bool Seek(std::uint64_t offset) noexcept override;
  std::int64_t Size() noexcept override { return static_cast<std::int64_t>(size_); }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
};

class MemorySink : public ByteSink {
 public:
  bool Write(const void* buffer, std::size_t count) noexcept override;
  std::vector<std::uint8_t> bytes;
};

}  // namespace files
