// The byte source and sink of the picture and movie coders over a DOS file.
#pragma once

#include "files/ByteStreams.h"
#include "platform/DosFiles.h"

namespace files {

class DosFileSource : public ByteSource {
 public:
  explicit DosFileSource(platform::DosFile& file) noexcept : file_(file) {}
  bool Read(void* buffer, std::size_t count, std::size_t& got) noexcept override {
    return file_.Read(buffer, count, &got);
  }
  bool Seek(std::uint64_t offset) noexcept override { return file_.Seek(offset); }
  std::int64_t Size() noexcept override { return file_.Size(); }

 private:
  platform::DosFile& file_;
};

class DosFileSink : public ByteSink {
 public:
  explicit DosFileSink(platform::DosFile& file) noexcept : file_(file) {}
  bool Write(const void* buffer, std::size_t count) noexcept override {
    return file_.Write(buffer, count);
  }

 private:
  platform::DosFile& file_;
};

}  // namespace files
