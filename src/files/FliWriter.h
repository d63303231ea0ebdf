// FLI animations of the 320 x 200 x 256 screen (magic AF11h): a 128-byte header, then frames
// made of chunks, every number little-endian. The coders are pure functions over screens of
// 64000 bytes (row after row, one byte per pixel); FliWriter adds the movie file, the frame
// buffer and the copy of the previous screen.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "files/ByteStreams.h"
#include "graphics/Palette.h"
#include "platform/ErrorCode.h"

namespace files {

namespace fli {

constexpr std::size_t kWidth = 320;
constexpr std::size_t kHeight = 200;
constexpr std::size_t kScreenBytes = kWidth * kHeight;
constexpr std::size_t kPaletteBytes = 768;

constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kFrameHeaderBytes = 16;
constexpr std::size_t kChunkHeaderBytes = 6;
constexpr std::uint16_t kFileMagic = 0xAF11;
constexpr std::uint16_t kFrameMagic = 0xF1FA;

// Chunk types.
constexpr std::uint16_t kColourChunk = 11;
constexpr std::uint16_t kDeltaChunk = 12;
constexpr std::uint16_t kBlackChunk = 13;
constexpr std::uint16_t kByteRunChunk = 15;
constexpr std::uint16_t kCopyChunk = 16;

// The colour chunk as written: header, one packet (skip 0, count 0 = 256), 256 entries.
constexpr std::size_t kColourChunkBytes = kChunkHeaderBytes + 4 + kPaletteBytes;
static_assert(kColourChunkBytes == 778);

// Worst cases of the coders. A byte-run row costs at most two bytes a pixel (a copy packet's
// count byte goes with its first pixel, a run of two or more pixels takes two bytes), a delta
// row at most three (a copy packet's skip and size bytes go with its first pixel, a run packet
// takes three bytes for two pixels or more, and the split packets of a long skip three for
// two), each plus the row's packet count.
constexpr std::size_t kMaxByteRunRowBytes = 1 + 2 * kWidth;
constexpr std::size_t kMaxDeltaRowBytes = 1 + 3 * kWidth;
constexpr std::size_t kMaxByteRunBytes = kHeight * kMaxByteRunRowBytes;
constexpr std::size_t kMaxDeltaBytes = 4 + kHeight * kMaxDeltaRowBytes;

// Frame layout: the first frame holds the colour chunk at 16 and the byte-run chunk at 794;
// the other frames hold one chunk at 16.
constexpr std::size_t kFirstFrameByteRunAt = kFrameHeaderBytes + kColourChunkBytes;
static_assert(kFirstFrameByteRunAt == 794);
constexpr std::size_t kSingleChunkDataAt = kFrameHeaderBytes + kChunkHeaderBytes;

// The largest chunk data and frame the writer can make; a frame is built whole in a buffer of
// kFrameBufferBytes, and a player that caches kMaxChunkDataBytes plays every movie made here.
constexpr std::size_t kMaxChunkDataBytes = std::max(kMaxByteRunBytes, kMaxDeltaBytes);
constexpr std::size_t kFrameBufferBytes =
    std::max(kFirstFrameByteRunAt + kChunkHeaderBytes + kMaxByteRunBytes,
             kSingleChunkDataAt + kMaxDeltaBytes);

// The first picture waits in this file, in the current directory, until the ring frame.
constexpr char kTempScreenFile[] = "1$$$$$$.$$$";

}  // namespace fli

using ScreenView = std::span<const std::uint8_t, fli::kScreenBytes>;
using ScreenSpan = std::span<std::uint8_t, fli::kScreenBytes>;

// Byte-run data of a whole screen (200 rows); gives its size. `out` holds kMaxByteRunBytes.
std::size_t EncodeByteRun(ScreenView screen, std::uint8_t* out) noexcept;

// Delta data of `screen` against `previous` (rows to skip 0, rows 200, then the rows); gives
// its size. `out` holds kMaxDeltaBytes.
std::size_t EncodeDelta(ScreenView screen, ScreenView previous, std::uint8_t* out) noexcept;

// Whole frames, headers included; each gives the frame size. `out` holds kFrameBufferBytes.
std::size_t BuildFirstFrame(ScreenView screen, const graphics::Palette& palette,
                            std::uint8_t* out) noexcept;
std::size_t BuildDeltaFrame(ScreenView screen, ScreenView previous, std::uint8_t* out) noexcept;
std::size_t BuildFullFrame(ScreenView screen, std::uint8_t* out) noexcept;

// The 128-byte file header.
void BuildFliHeader(std::uint32_t fileSize, std::uint16_t frameCount, std::uint8_t* out) noexcept;

// Where a movie goes: written front to back, with one seek back to the header at the end.
class MovieSink : public ByteSink {
 public:
  virtual bool Seek(std::uint64_t offset) noexcept = 0;
  // Ends the output. With keep false (the movie is broken) whatever was written is removed.
  // Gives false when the output could not be completed, or was removed.
  virtual bool Finish(bool keep) noexcept = 0;
};

// A movie in memory.
class MemoryMovieSink : public MovieSink {
 public:
  bool Write(const void* buffer, std::size_t count) noexcept override;
  bool Seek(std::uint64_t offset) noexcept override;
  bool Finish(bool keep) noexcept override;

  std::vector<std::uint8_t> bytes;

 private:
  std::size_t position_ = 0;
};

class FliWriter {
 public:
  void Init() noexcept;  // no movie open, nothing allocated
  void Done() noexcept;  // an open movie is abandoned and its file removed

  // Gets the buffers, creates the file and writes the provisional header (file size 128, one
  // frame). Gives error::kNone, or kMemory when there is no memory for the buffers or the file
  // cannot be created or written. An open movie is abandoned first.
  ErrorCode CreateMovie(std::string_view fileName) noexcept;
  ErrorCode CreateMovie(MovieSink& sink) noexcept;

  // The frame writers give error::kNone or kDiskWrite: the frame could not be written (or an
  // earlier one failed, or no movie is open). After a failure the movie is broken and CloseMovie
  // removes it. The forms without arguments read the screen memory and the DAC.
  ErrorCode WriteFirstFrame() noexcept;
  ErrorCode WriteFirstFrame(ScreenView screen, const graphics::Palette& palette) noexcept;
  ErrorCode WriteDeltaFrame() noexcept;
  ErrorCode WriteDeltaFrame(ScreenView screen) noexcept;
  ErrorCode WriteFullFrame() noexcept;  // the ring frame
  ErrorCode WriteFullFrame(ScreenView screen) noexcept;

  // The screen becomes the previous screen of the next delta frame.
  void KeepScreen() noexcept;
  void KeepScreen(ScreenView screen) noexcept;

  // The first picture's parking file. Saving gives error::kNone or kDiskWrite; restoring
  // gives kNone or kDiskRead (missing or short file: the screen is left as it was) and removes the
  // file in either case.
  ErrorCode SaveScreenToTemp() noexcept;
  ErrorCode SaveScreenToTemp(ScreenView screen) noexcept;
  ErrorCode RestoreScreenFromTemp() noexcept;
  ErrorCode RestoreScreenFromTemp(ScreenSpan screen) noexcept;

  void ClearScreen() noexcept;  // all 64000 screen bytes to 0

  // Writes the header again with the final file size and frameCount, closes the output and
  // frees the buffers. Gives error::kNone, or kDiskWrite when this or any earlier write failed;
  // the broken movie is then removed (its file deleted). Without an open movie it gives kNone.
  ErrorCode CloseMovie(std::uint16_t frameCount) noexcept;

  bool MovieOpen() const noexcept { return sink_ != nullptr; }
  std::uint32_t FileSize() const noexcept { return fileSize_; }

 private:
  // Invariant: the buffers are allocated exactly while a movie is open (sink_ != nullptr).
  std::unique_ptr<std::uint8_t[]> frameBuffer_;
  std::unique_ptr<std::uint8_t[]> previousScreen_;
  std::uint32_t fileSize_ = 0;  // bytes written so far, header included
  MovieSink* sink_ = nullptr;
  std::unique_ptr<MovieSink> fileSink_;  // the sink of a movie made by name
  bool failed_ = false;

  ErrorCode StartMovie(MovieSink& output) noexcept;
  ErrorCode WriteFrame(std::size_t frameSize) noexcept;
  void ReleaseMovie() noexcept;
};

extern FliWriter fliWriter;

}  // namespace files
