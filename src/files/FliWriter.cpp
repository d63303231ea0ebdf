#include "files/FliWriter.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/DosFiles.h"
#include "platform/FrontEnd.h"
#include "platform/LittleEndian.h"
#include "platform/VideoCard.h"

namespace files {

FliWriter fliWriter;

namespace {

void PutFrameHeader(std::uint8_t* at, std::size_t frameSize, std::uint16_t chunks) noexcept {
  platform::WriteLe32(at, static_cast<std::uint32_t>(frameSize));
  platform::WriteLe16(at + 4, fli::kFrameMagic);
  platform::WriteLe16(at + 6, chunks);
  std::memset(at + 8, 0, 8);
}

void PutChunkHeader(std::uint8_t* at, std::size_t chunkSize, std::uint16_t type) noexcept {
  platform::WriteLe32(at, static_cast<std::uint32_t>(chunkSize));
  platform::WriteLe16(at + 4, type);
}

// The length of the run of equal pixels that starts at x: it ends at a different pixel, at the
// end of the row or at 127 pixels.
std::size_t RunLength(const std::uint8_t* row, std::size_t x) noexcept {
  std::size_t length = 1;
  while (x + length < fli::kWidth && length < 127 && row[x + length] == row[x]) ++length;
  return length;
}

std::size_t EncodeByteRunRow(const std::uint8_t* row, std::uint8_t* out) noexcept {
  std::size_t n = 1;  // out[0] takes the packet count
  unsigned packets = 0;
  std::size_t copyAt = 0;      // the open copy packet's count byte
  std::size_t copyLength = 0;  // 0: no copy packet open
  auto closeCopy = [&] {
    if (copyLength == 0) return;
    out[copyAt] = static_cast<std::uint8_t>(256 - copyLength);
    ++packets;
    copyLength = 0;
  };
  for (std::size_t x = 0; x < fli::kWidth;) {
    const std::uint8_t value = row[x];
    const std::size_t length = RunLength(row, x);
    if (length >= 2) {
      closeCopy();
      out[n++] = static_cast<std::uint8_t>(length);
      out[n++] = value;
      ++packets;
    } else {
      if (copyLength == 127) closeCopy();
      if (copyLength == 0) copyAt = n++;
      out[n++] = value;
      ++copyLength;
    }
    x += length;
  }
  closeCopy();
  // At most two packets per three pixels, so the count fits its byte.
  out[0] = static_cast<std::uint8_t>(packets);
  return n;
}

// One delta row. `previous` is the whole previous screen: a run at the end of a row looks at
// the first pixel of the next row.
std::size_t EncodeDeltaRow(const std::uint8_t* row, const std::uint8_t* previous,
                           std::size_t rowStart, std::uint8_t* out) noexcept {
  const std::uint8_t* previousRow = previous + rowStart;
  std::size_t n = 1;  // out[0] takes the packet count
  if (std::memcmp(row, previousRow, fli::kWidth) == 0) {
    out[0] = 0;
    return n;
  }
  unsigned packets = 0;
  std::size_t skip = 0;        // pixels left as they are before the next packet, at most 255
  std::size_t copyAt = 0;      // the open copy packet's size byte
  std::size_t copyLength = 0;  // 0: no copy packet open
  auto closeCopy = [&] {
    if (copyLength == 0) return;
    out[copyAt] = static_cast<std::uint8_t>(copyLength);
    ++packets;
    copyLength = 0;
  };
  auto packet = [&](std::size_t packetSkip, std::size_t size, std::uint8_t value) {
    out[n++] = static_cast<std::uint8_t>(packetSkip);
    out[n++] = static_cast<std::uint8_t>(size);
    out[n++] = value;
    ++packets;
  };
  for (std::size_t x = 0; x < fli::kWidth;) {
    const std::uint8_t value = row[x];
    const std::size_t length = RunLength(row, x);
    if (length == 1) {
      // Single pixels go into copy packets whether they changed or not.
      if (copyLength == 127) closeCopy();
      if (copyLength == 0) {
        out[n++] = static_cast<std::uint8_t>(skip);
        copyAt = n++;
        skip = 0;
      }
      out[n++] = value;
      ++copyLength;
    } else {
      closeCopy();
      std::size_t same = 0;  // leading pixels of the run that already show the value
      while (same < length && previousRow[x + same] == value) ++same;
      if (same == length) {
        if (skip + length > 255) {
          packet(skip, 1, value);
          skip = length - 1;
        } else {
          skip += length;
        }
      } else if (same > 0) {
        if (skip + same > 255) {
          packet(skip, 1, value);
          skip = same - 1;
          packet(skip, 256 - (length - same), value);
        } else {
          packet(skip + same, 256 - (length - same), value);
        }
        skip = 0;
      } else {
        // Look back from the pixel after the run for positions that already show the value.
        const std::size_t after = rowStart + x + length;
        std::size_t tail = 0;
        while (tail < length - 1 && after - tail < fli::kScreenBytes &&
               previous[after - tail] == value) {
          ++tail;
        }
        if (tail > 0) {
          packet(skip, 256 - (length - tail + 1), value);
          skip = tail - 1;
        } else {
          packet(skip, 256 - length, value);
          skip = 0;
        }
      }
    }
    x += length;
  }
  closeCopy();
  out[0] = static_cast<std::uint8_t>(packets);
  return n;  // a skip still pending at the end of the row is dropped
}

ScreenView LiveScreen() noexcept {
  return ScreenView(platform::VideoWindow(0), fli::kScreenBytes);
}

ScreenSpan LiveScreenForWriting() noexcept {
  return ScreenSpan(platform::VideoWindow(0), fli::kScreenBytes);
}

graphics::Palette ReadDac() noexcept {
  graphics::Palette palette;
  platform::DacGetBlock(0, 256, palette.bytes());
  return palette;
}

// The movie file. A broken movie is dropped when it is finished: a movie of that name made
// before stays as it was.
class DosFileMovieSink : public MovieSink {
 public:
  bool Create(std::string_view fileName) noexcept { return file_.Create(fileName); }
  bool Write(const void* buffer, std::size_t count) noexcept override {
    return file_.Write(buffer, count);
  }
  bool Seek(std::uint64_t offset) noexcept override { return file_.Seek(offset); }
  bool Finish(bool keep) noexcept override {
    if (keep) return file_.Close();
    file_.Abandon();
    return false;
  }

 private:
  platform::DosFile file_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The coders

std::size_t EncodeByteRun(ScreenView screen, std::uint8_t* out) noexcept {
  std::size_t n = 0;
  for (std::size_t y = 0; y < fli::kHeight; ++y) {
    n += EncodeByteRunRow(screen.data() + y * fli::kWidth, out + n);
  }
  return n;
}

std::size_t EncodeDelta(ScreenView screen, ScreenView previous, std::uint8_t* out) noexcept {
  platform::WriteLe16(out, 0);  // rows to skip
  platform::WriteLe16(out + 2, static_cast<std::uint16_t>(fli::kHeight));
  std::size_t n = 4;
  for (std::size_t y = 0; y < fli::kHeight; ++y) {
    const std::size_t rowStart = y * fli::kWidth;
    n += EncodeDeltaRow(screen.data() + rowStart, previous.data(), rowStart, out + n);
  }
  return n;
}

std::size_t BuildFirstFrame(ScreenView screen, const graphics::Palette& palette,
                            std::uint8_t* out) noexcept {
  std::uint8_t* colour = out + fli::kFrameHeaderBytes;
  PutChunkHeader(colour, fli::kColourChunkBytes, fli::kColourChunk);
  platform::WriteLe16(colour + 6, 1);  // one packet
  colour[8] = 0;                       // skip
  colour[9] = 0;                       // count 0: all 256 entries
  const std::uint8_t* levels = palette.bytes();
  for (std::size_t i = 0; i < fli::kPaletteBytes; ++i) colour[10 + i] = levels[i] & 0x3F;

  std::uint8_t* byteRun = out + fli::kFirstFrameByteRunAt;
  const std::size_t dataSize = EncodeByteRun(screen, byteRun + fli::kChunkHeaderBytes);
  const std::size_t frameSize = fli::kFirstFrameByteRunAt + fli::kChunkHeaderBytes + dataSize;
  PutChunkHeader(byteRun, frameSize - fli::kFirstFrameByteRunAt, fli::kByteRunChunk);
  PutFrameHeader(out, frameSize, 2);
  return frameSize;
}

std::size_t BuildDeltaFrame(ScreenView screen, ScreenView previous, std::uint8_t* out) noexcept {
  const std::size_t frameSize =
      fli::kSingleChunkDataAt + EncodeDelta(screen, previous, out + fli::kSingleChunkDataAt);
  PutChunkHeader(out + fli::kFrameHeaderBytes, frameSize - fli::kFrameHeaderBytes,
                 fli::kDeltaChunk);
  PutFrameHeader(out, frameSize, 1);
  return frameSize;
}

std::size_t BuildFullFrame(ScreenView screen, std::uint8_t* out) noexcept {
  const std::size_t frameSize =
      fli::kSingleChunkDataAt + EncodeByteRun(screen, out + fli::kSingleChunkDataAt);
  PutChunkHeader(out + fli::kFrameHeaderBytes, frameSize - fli::kFrameHeaderBytes,
                 fli::kByteRunChunk);
  PutFrameHeader(out, frameSize, 1);
  return frameSize;
}

void BuildFliHeader(std::uint32_t fileSize, std::uint16_t frameCount, std::uint8_t* out) noexcept {
  std::memset(out, 0, fli::kHeaderBytes);
  platform::WriteLe32(out, fileSize);
  platform::WriteLe16(out + 4, fli::kFileMagic);
  platform::WriteLe16(out + 6, frameCount);
  platform::WriteLe16(out + 8, static_cast<std::uint16_t>(fli::kWidth));
  platform::WriteLe16(out + 10, static_cast<std::uint16_t>(fli::kHeight));
  platform::WriteLe16(out + 12, 8);  // bits per pixel; flags and speed stay 0
}

// ---------------------------------------------------------------------------------------------
// MemoryMovieSink

bool MemoryMovieSink::Write(const void* buffer, std::size_t count) noexcept {
  try {
    if (position_ + count > bytes.size()) bytes.resize(position_ + count);
  } catch (...) {
    return false;
  }
  if (count != 0) std::memcpy(bytes.data() + position_, buffer, count);
  position_ += count;
  return true;
}

bool MemoryMovieSink::Seek(std::uint64_t offset) noexcept {
  if (offset > bytes.size()) return false;
  position_ = static_cast<std::size_t>(offset);
  return true;
}

bool MemoryMovieSink::Finish(bool keep) noexcept {
  position_ = 0;
  if (keep) return true;
  bytes.clear();
  return false;
}

// ---------------------------------------------------------------------------------------------
// FliWriter

void FliWriter::Init() noexcept {
  ReleaseMovie();
  fileSink_.reset();
}

void FliWriter::Done() noexcept {
  if (sink_ != nullptr) sink_->Finish(false);
  ReleaseMovie();
  fileSink_.reset();
}

void FliWriter::ReleaseMovie() noexcept {
  frameBuffer_.reset();
  previousScreen_.reset();
  sink_ = nullptr;
  fileSize_ = 0;
  failed_ = false;
}

ErrorCode FliWriter::CreateMovie(std::string_view fileName) noexcept {
  Done();
  // The buffers come first, so a lack of memory leaves no file behind.
  frameBuffer_.reset(new (std::nothrow) std::uint8_t[fli::kFrameBufferBytes]);
  previousScreen_.reset(new (std::nothrow) std::uint8_t[fli::kScreenBytes]());
  auto* output = new (std::nothrow) DosFileMovieSink;
  fileSink_.reset(output);
  if (!frameBuffer_ || !previousScreen_ || output == nullptr) {
    Done();
    return error::kMemory;
  }
  if (!output->Create(fileName)) {
    Done();
    return error::kMemory;  // the file cannot be created
  }
  return StartMovie(*output);
}

ErrorCode FliWriter::CreateMovie(MovieSink& output) noexcept {
  Done();
  frameBuffer_.reset(new (std::nothrow) std::uint8_t[fli::kFrameBufferBytes]);
  previousScreen_.reset(new (std::nothrow) std::uint8_t[fli::kScreenBytes]());
  if (!frameBuffer_ || !previousScreen_) {
    Done();
    return error::kMemory;
  }
  return StartMovie(output);
}

ErrorCode FliWriter::StartMovie(MovieSink& output) noexcept {
  sink_ = &output;
  failed_ = false;
  fileSize_ = static_cast<std::uint32_t>(fli::kHeaderBytes);
  std::uint8_t header[fli::kHeaderBytes];
  BuildFliHeader(fileSize_, 1, header);
  if (!sink_->Write(header, sizeof header)) {
    Done();
    return error::kMemory;  // created, but not even the header could be written
  }
  return error::kNone;
}

ErrorCode FliWriter::WriteFrame(std::size_t frameSize) noexcept {
  // The header's size field is 32 bits; a movie that would outgrow it is refused.
  if (frameSize > std::numeric_limits<std::uint32_t>::max() - fileSize_ ||
      !sink_->Write(frameBuffer_.get(), frameSize)) {
    failed_ = true;
    return error::kDiskWrite;
  }
  fileSize_ += static_cast<std::uint32_t>(frameSize);
  return error::kNone;
}

ErrorCode FliWriter::WriteFirstFrame() noexcept {
  return WriteFirstFrame(LiveScreen(), ReadDac());
}

ErrorCode FliWriter::WriteFirstFrame(ScreenView screen, const graphics::Palette& palette) noexcept {
  if (sink_ == nullptr || failed_) return error::kDiskWrite;
  return WriteFrame(BuildFirstFrame(screen, palette, frameBuffer_.get()));
}

ErrorCode FliWriter::WriteDeltaFrame() noexcept {
  return WriteDeltaFrame(LiveScreen());
}

ErrorCode FliWriter::WriteDeltaFrame(ScreenView screen) noexcept {
  if (sink_ == nullptr || failed_) return error::kDiskWrite;
  const ScreenView previous(previousScreen_.get(), fli::kScreenBytes);
  return WriteFrame(BuildDeltaFrame(screen, previous, frameBuffer_.get()));
}

ErrorCode FliWriter::WriteFullFrame() noexcept {
  return WriteFullFrame(LiveScreen());
}

ErrorCode FliWriter::WriteFullFrame(ScreenView screen) noexcept {
  if (sink_ == nullptr || failed_) return error::kDiskWrite;
  return WriteFrame(BuildFullFrame(screen, frameBuffer_.get()));
}

void FliWriter::KeepScreen() noexcept {
  KeepScreen(LiveScreen());
}

void FliWriter::KeepScreen(ScreenView screen) noexcept {
  if (previousScreen_) std::memcpy(previousScreen_.get(), screen.data(), fli::kScreenBytes);
}

ErrorCode FliWriter::SaveScreenToTemp() noexcept {
  return SaveScreenToTemp(LiveScreen());
}

ErrorCode FliWriter::SaveScreenToTemp(ScreenView screen) noexcept {
  platform::DosFile file;
  if (!file.Create(fli::kTempScreenFile)) return error::kDiskWrite;
  const bool written = file.Write(screen.data(), fli::kScreenBytes);
  if (!file.Close() || !written) {
    platform::DosDeleteFile(fli::kTempScreenFile);
    return error::kDiskWrite;
  }
  return error::kNone;
}

ErrorCode FliWriter::RestoreScreenFromTemp() noexcept {
  const ErrorCode code = RestoreScreenFromTemp(LiveScreenForWriting());
  if (code == error::kNone) platform::NoteScreenWrite();
  return code;
}

ErrorCode FliWriter::RestoreScreenFromTemp(ScreenSpan screen) noexcept {
  platform::DosFile file;
  if (!file.OpenRead(fli::kTempScreenFile)) return error::kDiskRead;
  // Read aside first, so a short file leaves the screen as it was.
  std::unique_ptr<std::uint8_t[]> saved(new (std::nothrow) std::uint8_t[fli::kScreenBytes]);
  const bool read = saved && file.Read(saved.get(), fli::kScreenBytes);
  file.Close();
  platform::DosDeleteFile(fli::kTempScreenFile);
  if (!saved) return error::kMemory;
  if (!read) return error::kDiskRead;
  std::memcpy(screen.data(), saved.get(), fli::kScreenBytes);
  return error::kNone;
}

void FliWriter::ClearScreen() noexcept {
  std::memset(platform::VideoWindow(0), 0, fli::kScreenBytes);
  platform::NoteScreenWrite();
}

ErrorCode FliWriter::CloseMovie(std::uint16_t frameCount) noexcept {
  if (sink_ == nullptr) return error::kNone;
  bool good = !failed_;
  if (good) {
    std::uint8_t header[fli::kHeaderBytes];
    BuildFliHeader(fileSize_, frameCount, header);
    good = sink_->Seek(0) && sink_->Write(header, sizeof header);
  }
  good = sink_->Finish(good) && good;
  ReleaseMovie();
  fileSink_.reset();
  return good ? error::kNone : error::kDiskWrite;
}

}  // namespace files
