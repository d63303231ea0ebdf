#include "files/MovieFrames.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/AsciiCase.h"
#include "platform/DosFiles.h"
#include "platform/PngStream.h"
#include "platform/ReplacingFile.h"

namespace files {

bool FrameIsDone(std::string_view fileName, const FrameTarget& target) noexcept {
  PngPictureInfo info;
  if (ReadPngPicture(fileName, info) != PngReadStatus::Ok) return false;
  if (info.width != target.values.width || info.height != target.values.height) return false;
  // The values chunk as it would be written: every field of it, present and to come, counts.
  try {
    return EncodePictureValues(info.values) == EncodePictureValues(target.values);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

namespace {

class ReplacingFileSink : public ByteSink {
 public:
  explicit ReplacingFileSink(platform::ReplacingFile& file) noexcept : file_(file) {}
  bool Write(const void* buffer, std::size_t count) noexcept override {
    return file_.Write(buffer, count);
  }

 private:
  platform::ReplacingFile& file_;
};

}  // namespace

void FrameListing::Read() noexcept {
  known_ = false;
  names_.clear();
  firstByCase_.clear();
  spellings_.clear();
  try {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(".", error), end; !error && entry != end;
         entry.increment(error)) {
      std::string name = entry->path().filename().string();
      std::string upper = platform::UpperAscii(name);
      ++spellings_[upper];
      const auto [first, added] = firstByCase_.try_emplace(upper, name);
      if (!added && name < first->second) first->second = name;
      names_.insert(std::move(name));
    }
    known_ = !error;
  } catch (const std::exception&) {
  }
  if (!known_) {
    names_.clear();
    firstByCase_.clear();
    spellings_.clear();
  }
}

std::string FrameListing::Spelling(std::string_view name) const {
  std::string own(name);
  if (!known_ || names_.count(own) != 0) return own;
  const auto first = firstByCase_.find(platform::UpperAscii(name));
  return first == firstByCase_.end() ? std::string() : first->second;
}

bool FrameListing::OnlyOwnSpelling(std::string_view name) const {
  if (!known_) return false;
  const auto count = spellings_.find(platform::UpperAscii(name));
  if (count == spellings_.end()) return true;
  return count->second == 1 && names_.count(std::string(name)) != 0;
}

namespace {

// A name that the file services take as it is spelled in the current directory: no directory,
// drive, wildcard or control character.
bool IsPlainName(std::string_view name) noexcept {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (c == '/' || c == '\\' || c == ':' || platform::IsWildcardOrControl(c)) return false;
  }
  return true;
}

bool OpenFrame(platform::ReplacingFile& file, std::string_view fileName, bool asSpelled) noexcept {
  return asSpelled && IsPlainName(fileName) ? file.OpenHostPath(fileName) : file.Open(fileName);
}

}  // namespace

bool FrameCanBeCreated(std::string_view fileName, bool asSpelled) noexcept {
  platform::ReplacingFile file;
  if (!OpenFrame(file, fileName, asSpelled)) return false;
  file.Abandon();
  return true;
}

bool WriteFramePng(std::string_view fileName, const FrameTarget& target, const std::uint8_t* rgb,
                   bool asSpelled) noexcept {
  platform::ReplacingFile file;
  if (!OpenFrame(file, fileName, asSpelled)) return false;
  ReplacingFileSink sink(file);
  PngPictureWriter writer(sink);
  if (!writer.Begin(target.values.width, target.values.height, target.values, target.entryText) ||
      !writer.WriteRows(rgb, target.values.height) || !writer.Finish()) {
    file.Abandon();
    return false;
  }
  return file.Commit();
}

bool ReadFramePixels(std::string_view fileName, std::uint32_t width, std::uint32_t height,
                     std::vector<std::uint8_t>& rgb) noexcept {
  rgb.clear();
  std::vector<std::uint8_t> bytes;
  {
    platform::DosFile file;
    if (!file.OpenRead(fileName)) return false;
    const std::int64_t size = file.Size();
    if (size <= 0) return false;
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    if (!file.Read(bytes.data(), bytes.size(), &got) || got != bytes.size()) return false;
  }
  std::uint32_t foundWidth = 0, foundHeight = 0;
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (!platform::DecodePngRgb(bytes.data(), bytes.size(), foundWidth, foundHeight, rgb, pixels)) {
    return false;
  }
  if (foundWidth != width || foundHeight != height) {
    rgb.clear();
    return false;
  }
  return true;
}

}  // namespace files
