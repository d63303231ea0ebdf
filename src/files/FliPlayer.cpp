#include "files/FliPlayer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "files/DosFileStreams.h"
#include "platform/DosFiles.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/LittleEndian.h"
#include "platform/Time.h"
#include "platform/VideoCard.h"

namespace files {

FliPlayer fliPlayer;

namespace {

// Reads chunk data front to back; every read checks what is left.
class DataReader {
 public:
  explicit DataReader(std::span<const std::uint8_t> data) noexcept : data_(data) {}

  bool Byte(std::uint8_t& value) noexcept {
    if (used_ >= data_.size()) return false;
    value = data_[used_++];
    return true;
  }
  bool Word(std::uint16_t& value) noexcept {
    if (data_.size() - used_ < 2) return false;
    value = platform::ReadLe16(data_.data() + used_);
    used_ += 2;
    return true;
  }
  // Takes up to count bytes; gives how many there were.
  std::span<const std::uint8_t> Take(std::size_t count) noexcept {
    const std::size_t taken = std::min(count, data_.size() - used_);
    const auto part = data_.subspan(used_, taken);
    used_ += taken;
    return part;
  }
  std::size_t Used() const noexcept { return used_; }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t used_ = 0;
};

// One screen row being decoded; pixels beyond its end are dropped.
class RowWriter {
 public:
  explicit RowWriter(std::uint8_t* row) noexcept : row_(row) {}

  void Skip(std::size_t count) noexcept { x_ += count; }
  void Fill(std::size_t count, std::uint8_t value) noexcept {
    if (x_ < fli::kWidth) std::memset(row_ + x_, value, std::min(count, fli::kWidth - x_));
    x_ += count;
  }
  void Copy(std::span<const std::uint8_t> pixels) noexcept {
    if (x_ < fli::kWidth && !pixels.empty()) {
      std::memcpy(row_ + x_, pixels.data(), std::min(pixels.size(), fli::kWidth - x_));
    }
    x_ += pixels.size();
  }

 private:
  std::uint8_t* row_;
  std::size_t x_ = 0;  // may run past the row; it only grows by byte-sized steps
};

void DecodeColour(DataReader& in, PaletteSpan palette, ChunkEffect& effect) noexcept {
  effect.paletteChanged = true;  // the registers are loaded from the table in any case
  std::uint16_t packets = 0;
  if (!in.Word(packets)) return;
  unsigned index = 0;
  unsigned entries = 0;
  for (unsigned p = 0; p < packets; ++p) {
    std::uint8_t skip = 0;
    std::uint8_t count = 0;
    if (!in.Byte(skip) || !in.Byte(count)) break;
    index = (index + skip) & 0xFF;
    unsigned n = count;
    if (count == 0) {
      n = 256;
      index = 0;
    }
    bool complete = true;
    for (unsigned k = 0; k < n; ++k) {
      const auto rgb = in.Take(3);
      if (rgb.size() < 3) {
        complete = false;
        break;
      }
      for (unsigned c = 0; c < 3; ++c) palette[index * 3 + c] = rgb[c] & 0x3F;
      index = (index + 1) & 0xFF;
      ++entries;
    }
    if (!complete) return;
  }
  if (entries % 2 != 0) in.Take(1);  // the pad byte that keeps the chunk even
}

void DecodeByteRun(DataReader& in, ScreenSpan screen) noexcept {
  for (std::size_t y = 0; y < fli::kHeight; ++y) {
    std::uint8_t packets = 0;
    if (!in.Byte(packets)) return;
    RowWriter row(screen.data() + y * fli::kWidth);
    for (unsigned p = 0; p < packets; ++p) {
      std::uint8_t count = 0;
      if (!in.Byte(count)) return;
      if (count < 128) {
        std::uint8_t value = 0;
        if (!in.Byte(value)) return;
        row.Fill(count, value);
      } else {
        const std::size_t length = 256 - count;
        const auto pixels = in.Take(length);
        row.Copy(pixels);
        if (pixels.size() < length) return;
      }
    }
  }
}

void DecodeDelta(DataReader& in, ScreenSpan screen) noexcept {
  std::uint16_t firstRow = 0;
  std::uint16_t rows = 0;
  if (!in.Word(firstRow) || !in.Word(rows)) return;
  const std::size_t endRow = std::min<std::size_t>(std::size_t{firstRow} + rows, fli::kHeight);
  for (std::size_t y = firstRow; y < endRow; ++y) {
    std::uint8_t packets = 0;
    if (!in.Byte(packets)) return;
    RowWriter row(screen.data() + y * fli::kWidth);
    for (unsigned p = 0; p < packets; ++p) {
      std::uint8_t skip = 0;
      std::uint8_t size = 0;
      if (!in.Byte(skip) || !in.Byte(size)) return;
      row.Skip(skip);
      if (size < 128) {
        const auto pixels = in.Take(size);
        row.Copy(pixels);
        if (pixels.size() < size) return;
      } else {
        std::uint8_t value = 0;
        if (!in.Byte(value)) return;
        row.Fill(256 - std::size_t{size}, value);
      }
    }
  }
}

// Chunks whose data the player reads into its cache.
bool ReadsData(std::uint16_t type) noexcept {
  return type == fli::kColourChunk || type == fli::kDeltaChunk || type == fli::kByteRunChunk ||
         type == fli::kCopyChunk;
}

constexpr std::uint64_t kUnknownPosition = std::numeric_limits<std::uint64_t>::max();

}  // namespace

ChunkEffect DecodeFliChunk(std::uint16_t type, std::span<const std::uint8_t> data,
                           ScreenSpan screen, PaletteSpan palette) noexcept {
  ChunkEffect effect;
  DataReader in(data);
  switch (type) {
    case fli::kColourChunk:
      DecodeColour(in, palette, effect);
      break;
    case fli::kDeltaChunk:
      DecodeDelta(in, screen);
      effect.screenChanged = true;
      break;
    case fli::kBlackChunk:
      std::memset(screen.data(), 0, fli::kScreenBytes);
      effect.screenChanged = true;
      break;
    case fli::kByteRunChunk:
      DecodeByteRun(in, screen);
      effect.screenChanged = true;
      break;
    case fli::kCopyChunk: {
      const auto pixels = in.Take(fli::kScreenBytes);
      if (!pixels.empty()) std::memcpy(screen.data(), pixels.data(), pixels.size());
      effect.screenChanged = true;
      break;
    }
    default:
      break;
  }
  effect.bytesUsed = in.Used();
  return effect;
}

void FliPlayer::Reset() noexcept {
  paletteTable = graphics::Palette{};
  cache_.reset();
  framesShown = 0;
  position_ = kUnknownPosition;
}

bool FliPlayer::ReadAt(ByteSource& source, std::uint64_t offset, void* buffer,
                       std::size_t count) noexcept {
  if (offset != position_) {
    position_ = kUnknownPosition;
    if (!source.Seek(offset)) return false;
    position_ = offset;
  }
  std::size_t got = 0;
  const bool read = source.Read(buffer, count, got);
  position_ += got;
  return read && got == count;
}

bool FliPlayer::WaitTick(std::uint32_t& tick) noexcept {
  for (;;) {
    if (platform::DosInputStatus()) return false;
    const std::uint32_t now = platform::BiosTickCount();
    if (now != tick) {
      tick = now;
      return true;
    }
  }
}

ErrorCode FliPlayer::PlayFrames(ByteSource& source, std::uint16_t frameCount) noexcept {
  const bool ownCache = !cache_;
  if (ownCache) {
    cache_.reset(new (std::nothrow) std::uint8_t[fli::kMaxChunkDataBytes]);
    if (!cache_) return error::kMemory;
  }
  const ScreenSpan screen(platform::VideoWindow(0), fli::kScreenBytes);
  const PaletteSpan palette(paletteTable.bytes(), fli::kPaletteBytes);

  framesShown = 0;
  position_ = kUnknownPosition;  // the first read seeks to the first frame
  ErrorCode code = error::kNone;
  bool keyPressed = false;
  bool waited = false;
  std::uint32_t tick = platform::BiosTickCount();
  std::uint64_t cursor = fli::kHeaderBytes;  // where the next frame or chunk is read
  std::uint64_t frameEnd = cursor;
  for (unsigned frame = 0; frame < frameCount; ++frame) {
    if (platform::DosInputStatus()) {
      keyPressed = true;
      break;
    }
    // A frame whose chunks ended early goes on at the end its header gives; a position beyond
    // that end stays.
    if (frame > 0 && cursor < frameEnd) cursor = frameEnd;
    std::uint8_t header[fli::kFrameHeaderBytes];
    if (!ReadAt(source, cursor, header, sizeof header)) break;  // the file ends: pass over
    frameEnd = cursor + platform::ReadLe32(header);
    cursor += sizeof header;
    const std::uint16_t chunks = platform::ReadLe16(header + 6);

    bool broken = false;  // the rest of the file cannot be read
    for (unsigned c = 0; c < chunks && !broken; ++c) {
      const std::uint64_t chunkStart = cursor;
      std::uint8_t chunkHeader[fli::kChunkHeaderBytes];
      if (!ReadAt(source, chunkStart, chunkHeader, sizeof chunkHeader)) {
        broken = true;
        break;
      }
      const std::uint32_t chunkSize = platform::ReadLe32(chunkHeader);
      const std::uint16_t type = platform::ReadLe16(chunkHeader + 4);
      // A chunk smaller than its own header leaves nothing sensible in this frame.
      if (chunkSize < fli::kChunkHeaderBytes) break;
      cursor = chunkStart + chunkSize;
      const std::size_t dataSize = chunkSize - fli::kChunkHeaderBytes;

      std::size_t readSize = 0;
      if (ReadsData(type)) {
        readSize = dataSize;
        if (dataSize > fli::kMaxChunkDataBytes) {
          const std::int64_t fileSize = source.Size();
          if (fileSize >= 0 && cursor > static_cast<std::uint64_t>(fileSize)) {
            broken = true;  // a size beyond the file: the file is cut short or damaged
            break;
          }
          if (type == fli::kDeltaChunk || type == fli::kByteRunChunk) {
            code = error::kMemory;  // the cache is too small for this chunk
            break;
          }
          readSize = fli::kMaxChunkDataBytes;  // a colour or copy chunk needs no more
        }
        if (!ReadAt(source, chunkStart + fli::kChunkHeaderBytes, cache_.get(), readSize)) {
          broken = true;
          break;
        }
      } else if (type != fli::kBlackChunk) {
        continue;  // passed over
      }
      const ChunkEffect effect = DecodeFliChunk(
          type, std::span<const std::uint8_t>(cache_.get(), readSize), screen, palette);
      if (effect.screenChanged) platform::NoteScreenWrite();
      if (effect.paletteChanged) platform::DacSetBlock(0, 256, paletteTable.bytes());
    }
    if (code != error::kNone) break;
    ++framesShown;
    waited = true;
    if (!WaitTick(tick)) {
      keyPressed = true;
      break;
    }
    if (broken) break;
  }
  // Every pass takes a clock tick at least, so a movie without readable frames does not spin.
  if (code == error::kNone && !keyPressed && !waited) WaitTick(tick);
  if (ownCache) cache_.reset();
  return code;
}

ErrorCode FliPlayer::PlayMovie(ByteSource& source) noexcept {
  cache_.reset(new (std::nothrow) std::uint8_t[fli::kMaxChunkDataBytes]);
  if (!cache_) return error::kMemory;
  position_ = kUnknownPosition;
  std::uint8_t header[fli::kHeaderBytes];
  if (!ReadAt(source, 0, header, sizeof header)) {
    cache_.reset();
    return error::kDiskRead;
  }
  const std::uint16_t frameCount = platform::ReadLe16(header + 6);
  ErrorCode code = error::kNone;
  do {
    code = PlayFrames(source, frameCount);
  } while (code == error::kNone && !platform::DosInputStatus());
  cache_.reset();
  return code;
}

ErrorCode FliPlayer::PlayMovie(std::string_view fileName) noexcept {
  platform::DosFile file;
  if (!file.OpenRead(fileName)) return error::kDiskRead;
  DosFileSource source(file);
  const ErrorCode code = PlayMovie(source);
  file.Close();
  return code;
}

}  // namespace files
