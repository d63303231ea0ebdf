// The file forms of the PCX operations: DOS files as byte source and sink.
#include "files/PcxFile.h"

#include "files/DosFileStreams.h"
#include "platform/DosFiles.h"

namespace files {

ErrorCode PcxFile::SavePicture(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2,
                               std::uint16_t y2, std::string_view fileName,
                               std::uint8_t bitsPerPixel) noexcept {
  // Everything that can be refused is refused before an existing file is overwritten.
  const ErrorCode refusal = SaveRefusal(x1, y1, x2, y2, bitsPerPixel);
  if (refusal != error::kNone) return refusal;
  if (!AllocateBuffer()) return error::kMemory;
  platform::DosFile file;
  if (!file.Create(fileName)) {
    buffer_.reset();
    return error::kDiskWrite;
  }
  DosFileSink output(file);
  const ErrorCode code = SavePicture(x1, y1, x2, y2, output, bitsPerPixel);
  if (code != error::kNone) {
    file.Abandon();
    return code;
  }
  return file.Close() ? error::kNone : error::kDiskWrite;
}

ErrorCode PcxFile::LoadPicture(std::string_view fileName) noexcept {
  if (!AllocateBuffer()) return error::kMemory;
  platform::DosFile file;
  if (!file.OpenRead(fileName)) {
    buffer_.reset();
    return error::kDiskRead;
  }
  DosFileSource input(file);
  const ErrorCode code = LoadPicture(input);
  file.Close();
  return code;
}

}  // namespace files
