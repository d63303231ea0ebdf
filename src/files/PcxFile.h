// PCX pictures (ZSoft version 5, run-length coded): one 8-bit plane with a 256-colour palette
// tail for the 256-colour modes, three 8-bit planes (red, green, blue) otherwise.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "files/ByteStreams.h"
#include "platform/ErrorCode.h"

namespace files {

static_assert(std::endian::native == std::endian::little, "the header is stored as it lies");

// The 128-byte file header, little-endian.
#pragma pack(push, 1)
struct PcxHeader {
  std::uint8_t manufacturer = 10;
  std::uint8_t version = 5;
  std::uint8_t encoding = 1;      // run-length
  std::uint8_t bitsPerPixel = 8;  // per plane
  std::uint16_t xMin = 0;
  std::uint16_t yMin = 0;
  std::uint16_t xMax = 0;
  std::uint16_t yMax = 0;
  std::uint16_t horizontalResolution = 0;  // the picture width
  std::uint16_t verticalResolution = 0;    // the picture height
  std::uint8_t egaPalette[48] = {};
  std::uint8_t reserved = 0;
  std::uint8_t planes = 1;
  std::uint16_t bytesPerLine = 0;  // the picture width, not made even
  std::uint16_t paletteInfo = 1;
  std::uint8_t signatureLength = 57;
  char signature[57] = {};
};
#pragma pack(pop)
static_assert(sizeof(PcxHeader) == 128, "the PCX header is 128 bytes");

// The fixed signature text in every header the program writes (no reader looks at it).
extern const char kPcxSignature[58];

// Marks the 256-colour palette at the end of a one-plane file.
constexpr std::uint8_t kPaletteTailMark = 12;

class PcxFile {
 public:
  // Size of the I/O buffer, decided by Init from the free heap: 30720 or 10240 bytes.
  std::uint16_t bufferSize = 0;

  void Init() noexcept;
  void Done() noexcept;

  // Saves the inclusive rectangle of the screen. bitsPerPixel 4 or 8 gives one plane with the
  // DAC as palette tail; 15, 16 or 24 gives three planes. An existing file is overwritten.
  // Gives error::kNone, kMemory (no buffer), kDiskWrite (writing failed) or kVesaMode (the
  // rectangle or depth does not fit the screen; nothing is written).
  ErrorCode SavePicture(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
                        std::string_view fileName, std::uint8_t bitsPerPixel) noexcept;
  ErrorCode SavePicture(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
                        ByteSink& sink, std::uint8_t bitsPerPixel) noexcept;

  // Sets a mode that holds the picture and draws it at the coordinates of its header; a
  // one-plane picture also loads its palette into the DAC. Gives error::kNone, kMemory,
  // kDiskRead (reading failed or no whole header), kNotPcx (not a picture of this program's
  // kind), or the mode setting's code.
  ErrorCode LoadPicture(std::string_view fileName) noexcept;
  ErrorCode LoadPicture(ByteSource& source) noexcept;

 private:
  // Invariant: buffer_ is allocated only during a save or a load (the file forms allocate it
  // before they touch the file; the byte forms use it or allocate it).
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint32_t bufferIndex_ = 0;  // next byte to use (reading) or to fill (writing)
  std::uint32_t bufferFill_ = 0;   // bytes the last read brought
  ByteSource* source_ = nullptr;
  ByteSink* sink_ = nullptr;
  bool ioFailed_ = false;
  bool endOfData_ = false;

  bool AllocateBuffer() noexcept;
  // Why a save of this rectangle and depth cannot be made, or 0.
  ErrorCode SaveRefusal(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
                        std::uint8_t bitsPerPixel) const noexcept;
  void PutPair(std::uint8_t countByte, std::uint8_t value) noexcept;
  void FlushBuffer() noexcept;
  void EncodePlane(const std::uint8_t* line, std::uint32_t first, std::uint32_t last,
                   std::uint32_t plane) noexcept;
  std::uint8_t GetByte() noexcept;
  ErrorCode DecodePicture(const PcxHeader& header) noexcept;
};

extern PcxFile pcxFile;

}  // namespace files
