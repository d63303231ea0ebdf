// Plays FLI animations on the 320 x 200 x 256 screen, over and over until a key is pressed.
// The chunk decoder is a pure function over the chunk's data, a 64000-byte screen and a
// 768-byte palette; the player around it reads the file, paces the frames by the BIOS clock
// tick and puts the results into screen memory and the DAC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "files/ByteStreams.h"
#include "files/FliWriter.h"
#include "graphics/Palette.h"
#include "platform/ErrorCode.h"

namespace files {

using PaletteSpan = std::span<std::uint8_t, fli::kPaletteBytes>;

struct ChunkEffect {
  std::size_t bytesUsed = 0;  // of the chunk's data (a colour chunk's pad byte included)
  bool screenChanged = false;
  bool paletteChanged = false;  // the palette registers are to be loaded from the table
};

// Decodes one chunk's data (the bytes after its 6-byte header) of the given type into the
// screen and the palette table (6-bit levels; higher bits of a file's levels are dropped).
// Colour (11), delta (12), black (13), byte-run (15) and copy (16) chunks act; other types do
// nothing. Whatever the data holds, nothing is written outside the screen and the palette:
// pixels beyond the end of a row are dropped, rows beyond the last are not decoded, colour
// entries wrap at 256, and decoding stops where the data ends.
ChunkEffect DecodeFliChunk(std::uint16_t type, std::span<const std::uint8_t> data,
                           ScreenSpan screen, PaletteSpan palette) noexcept;

class FliPlayer {
 public:
  // The player's copy of the palette, kept between chunks and between movies.
  graphics::Palette paletteTable;

  void Reset() noexcept;  // the palette table back to all zero

  // Plays the movie until a key is pressed; the key stays waiting for the caller. Gives
  // error::kNone after the key; kMemory when there is no memory for the cache, or a chunk is
  // larger than any cache the player holds (the movie stops there); kDiskRead when the file
  // cannot be opened or its 128-byte header cannot be read. A movie whose frames cannot be read (a
  // truncated file) shows what it can and waits for the key, at most one pass per clock tick.
  ErrorCode PlayMovie(std::string_view fileName) noexcept;
  ErrorCode PlayMovie(ByteSource& source) noexcept;

  // Plays frameCount frames once from the first frame (offset 128), one
  // per clock tick at most, stopping before a frame when a key is waiting. Gives error::kNone,
  // or kMemory for a chunk too large for the cache. Needs the cache of a PlayMovie in progress, or
  // its own.
  ErrorCode PlayFrames(ByteSource& source, std::uint16_t frameCount) noexcept;

  // Frames decoded by the last PlayFrames.
  std::uint32_t framesShown = 0;

 private:
  // Invariant: cache_ holds kMaxChunkDataBytes while a movie plays, and is freed afterwards.
  std::unique_ptr<std::uint8_t[]> cache_;
  std::uint64_t position_ = 0;  // the source's position as the player last left it

  bool ReadAt(ByteSource& source, std::uint64_t offset, void* buffer, std::size_t count) noexcept;
  bool WaitTick(std::uint32_t& tick) noexcept;  // false: a key was pressed
};

extern FliPlayer fliPlayer;

// The menu's entry into the player.
inline ErrorCode PlayMovie(std::string_view fileName) noexcept {
  return fliPlayer.PlayMovie(fileName);
}

}  // namespace files
