#include "files/PcxFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"
#include "platform/Time.h"

namespace files {

PcxFile pcxFile;

// 57 characters: the program's name, then the credit, padded with blanks.
const char kPcxSignature[58] = " -*- Zelvarin -*- made by the Zelvarin developers        ";
static_assert(sizeof(kPcxSignature) == 58, "the signature text is 57 characters");

namespace {

constexpr std::uint8_t kRunMark = 0xC0;
constexpr std::uint32_t kMaxRun = 63;
constexpr std::size_t kPaletteBytes = 768;
// A palette tail needs the byte 12 and 768 palette bytes behind a whole header.
constexpr std::int64_t kSmallestFileWithTail = sizeof(PcxHeader) + 1 + kPaletteBytes;

}  // namespace

void PcxFile::Init() noexcept {
  bufferSize = platform::FreeHeapBytes() > 30720 ? 30720 : 10240;
}

void PcxFile::Done() noexcept {
  buffer_.reset();
}

bool PcxFile::AllocateBuffer() noexcept {
  if (bufferSize == 0) Init();
  buffer_.reset(new (std::nothrow) std::uint8_t[bufferSize]);
  bufferIndex_ = 0;
  bufferFill_ = 0;
  ioFailed_ = false;
  endOfData_ = false;
  return buffer_ != nullptr;
}

void PcxFile::FlushBuffer() noexcept {
  if (bufferIndex_ != 0 && !sink_->Write(buffer_.get(), bufferIndex_)) ioFailed_ = true;
  bufferIndex_ = 0;
}

// A run of one below C0h is the bare byte; every other run is a count byte and the value.
void PcxFile::PutPair(std::uint8_t countByte, std::uint8_t value) noexcept {
  if (bufferIndex_ + 2 > bufferSize) FlushBuffer();
  if (countByte == (kRunMark | 1) && value < kRunMark) {
    buffer_[bufferIndex_++] = value;
  } else {
    buffer_[bufferIndex_++] = countByte;
    buffer_[bufferIndex_++] = value;
  }
}

// Codes byte `plane` of the pixels first..last of a line (3 bytes per pixel). Runs never
// continue into the next plane or row.
void PcxFile::EncodePlane(const std::uint8_t* line, std::uint32_t first, std::uint32_t last,
                          std::uint32_t plane) noexcept {
  std::uint8_t value = line[first * 3 + plane];
  std::uint32_t run = 1;
  for (std::uint32_t x = first + 1; x <= last; ++x) {
    const std::uint8_t next = line[x * 3 + plane];
    if (next == value && run < kMaxRun) {
      ++run;
      continue;
    }
    PutPair(static_cast<std::uint8_t>(kRunMark | run), value);
    value = next;
    run = 1;
  }
  PutPair(static_cast<std::uint8_t>(kRunMark | run), value);
}

ErrorCode PcxFile::SaveRefusal(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2,
                               std::uint16_t y2, std::uint8_t bitsPerPixel) const noexcept {
  switch (bitsPerPixel) {
    case 4:
    case 8:
    case 15:
    case 16:
    case 24:
      break;
    default:
      return error::kVesaMode;
  }
  // Only a rectangle of the screen that is shown can be read back.
  const graphics::VesaScreen& screen = graphics::vesaScreen;
  if (!graphics::IsVideoModeRow(screen.modeIndex)) return error::kVesaMode;
  const graphics::VideoMode& mode = graphics::VideoModeRow(screen.modeIndex);
  if (x1 > x2 || y1 > y2 || x2 >= mode.width || y2 >= mode.height || x2 >= graphics::kLinePixels) {
    return error::kVesaMode;
  }
  return error::kNone;
}

ErrorCode PcxFile::SavePicture(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2,
                               std::uint16_t y2, ByteSink& output,
                               std::uint8_t bitsPerPixel) noexcept {
  const ErrorCode refusal = SaveRefusal(x1, y1, x2, y2, bitsPerPixel);
  if (refusal != error::kNone) {
    buffer_.reset();
    return refusal;
  }
  if (!buffer_ && !AllocateBuffer()) return error::kMemory;
  graphics::VesaScreen& screen = graphics::vesaScreen;
  const std::uint8_t planes = bitsPerPixel <= 8 ? 1 : 3;
  sink_ = &output;

  graphics::Palette dac;
  screen.ReadDacBlock(dac);

  PcxHeader header;
  header.xMin = x1;
  header.yMin = y1;
  header.xMax = x2;
  header.yMax = y2;
  const auto width = static_cast<std::uint16_t>(x2 - x1 + 1);
  header.horizontalResolution = width;
  header.verticalResolution = static_cast<std::uint16_t>(y2 - y1 + 1);
  header.planes = planes;
  header.bytesPerLine = width;
  std::memcpy(header.signature, kPcxSignature, sizeof header.signature);
  if (!sink_->Write(&header, sizeof header)) ioFailed_ = true;

  std::uint8_t line[3 * graphics::kLinePixels];  // red, green, blue (or the index) per column
  for (std::uint32_t y = y1; y <= y2 && !ioFailed_; ++y) {
    for (std::uint32_t x = x1; x <= x2; ++x) {
      const graphics::Colour3 colour =
          screen.GetPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
      std::memcpy(line + static_cast<std::size_t>(x) * 3, colour.data(), 3);
    }
    for (std::uint32_t plane = 0; plane < planes; ++plane) EncodePlane(line, x1, x2, plane);
  }
  FlushBuffer();

  if (planes == 1 && !ioFailed_) {
    std::uint8_t tail[1 + kPaletteBytes];
    tail[0] = kPaletteTailMark;
    for (std::size_t i = 0; i < kPaletteBytes; ++i) {
      tail[1 + i] = static_cast<std::uint8_t>((dac.bytes()[i] & 0x3F) * 4);
    }
    if (!sink_->Write(tail, sizeof tail)) ioFailed_ = true;
  }
  buffer_.reset();
  sink_ = nullptr;
  return ioFailed_ ? error::kDiskWrite : error::kNone;
}

// Past the end of the data the picture continues in zeros.
std::uint8_t PcxFile::GetByte() noexcept {
  if (bufferIndex_ >= bufferFill_) {
    if (endOfData_) return 0;
    std::size_t got = 0;
    if (!source_->Read(buffer_.get(), bufferSize, got)) ioFailed_ = true;
    bufferFill_ = static_cast<std::uint32_t>(got);
    bufferIndex_ = 0;
    if (got == 0) {
      endOfData_ = true;
      return 0;
    }
  }
  return buffer_[bufferIndex_++];
}

ErrorCode PcxFile::DecodePicture(const PcxHeader& header) noexcept {
  graphics::VesaScreen& screen = graphics::vesaScreen;
  const std::uint32_t planes = header.planes;

  if (planes == 1) {
    const std::int64_t size = source_->Size();
    if (size < 0) return error::kDiskRead;
    if (size >= kSmallestFileWithTail) {
      std::uint8_t tail[1 + kPaletteBytes];
      std::size_t got = 0;
      if (!source_->Seek(static_cast<std::uint64_t>(size - 769)) ||
          !source_->Read(tail, sizeof tail, got) || got != sizeof tail) {
        return error::kDiskRead;
      }
      if (tail[0] == kPaletteTailMark) {
        graphics::Palette dac;
        for (std::size_t i = 0; i < kPaletteBytes; ++i) dac.bytes()[i] = tail[1 + i] >> 2;
        screen.WriteDacBlock(dac);
      }
    }
  }
  if (!source_->Seek(sizeof(PcxHeader))) return error::kDiskRead;
  bufferIndex_ = 0;
  bufferFill_ = 0;

  // Where plane p of column x goes in the line: red to 3x + 2, green to 3x + 1, blue (or the
  // only plane) to 3x.
  static constexpr std::uint32_t kPlaneByte[3] = {2, 1, 0};
  const std::uint32_t xMin = header.xMin, xMax = header.xMax;
  graphics::RgbLine line{};
  for (std::uint32_t y = header.yMin; y <= header.yMax; ++y) {
    // Rows below the screen are not drawn, and nothing after them is.
    if (y > screen.MaxY()) break;
    for (std::uint32_t plane = 0; plane < planes; ++plane) {
      const std::uint32_t offset = planes == 1 ? 0 : kPlaneByte[plane];
      std::uint32_t x = xMin;
      while (x <= xMax) {
        const std::uint8_t b = GetByte();
        if (b > kRunMark) {
          const std::uint8_t value = GetByte();
          // A run beyond the end of the plane row is cut there.
          const std::uint32_t end = std::min(x + (b & 0x3Fu), xMax + 1);
          for (; x < end; ++x) line[x * 3 + offset] = value;
        } else {
          line[x * 3 + offset] = b;
          ++x;
        }
      }
    }
    if (ioFailed_) return error::kDiskRead;
    // Columns beyond the screen are not drawn.
    if (xMin <= screen.MaxX()) {
      screen.PutRgbLine(static_cast<std::int32_t>(y), static_cast<std::int32_t>(xMin),
                        static_cast<std::int32_t>(std::min<std::uint32_t>(xMax, screen.MaxX())),
                        line);
    }
  }
  return ioFailed_ ? error::kDiskRead : error::kNone;
}

ErrorCode PcxFile::LoadPicture(ByteSource& input) noexcept {
  if (!buffer_ && !AllocateBuffer()) return error::kMemory;
  source_ = &input;
  const ErrorCode code = [&]() -> ErrorCode {
    PcxHeader header;
    std::size_t got = 0;
    if (!source_->Seek(0) || !source_->Read(&header, sizeof header, got) || got != sizeof header) {
      return error::kDiskRead;
    }
    if (header.manufacturer != 10 || header.bitsPerPixel != 8) return error::kNotPcx;
    // A picture whose corners are the wrong way round is no picture this program wrote.
    if (header.xMin > header.xMax || header.yMin > header.yMax) return error::kNotPcx;
    graphics::VesaScreen& screen = graphics::vesaScreen;
    ErrorCode modeCode = error::kVesaMode;
    if (header.planes == 3) {
      // The depths a three-plane picture can be shown in, best first.
      static constexpr std::uint8_t kDepths[] = {24, 16, 15, 8};
      for (const std::uint8_t depth : kDepths) {
        modeCode = screen.SetMode(header.xMax, header.yMax, depth);
        if (modeCode == 0) break;
      }
    } else if (header.planes == 1) {
      modeCode = screen.SetMode(header.xMax, header.yMax, 8);
    }
    if (modeCode != 0) return modeCode;
    // A mode was set, so Xmax lies in its width class: at most 1280, inside the line buffer.
    if (header.xMax >= graphics::kLinePixels) return error::kVesaMode;
    return DecodePicture(header);
  }();
  buffer_.reset();
  source_ = nullptr;
  return code;
}

}  // namespace files
