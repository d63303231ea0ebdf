// Pictures and a small movie reader for the FLI tests. The reader walks frames and chunks by
// their sizes and decodes them with the player's chunk decoder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "files/FliPlayer.h"
#include "files/FliWriter.h"
#include "graphics/Palette.h"

namespace fli_test {

using Bytes = std::vector<std::uint8_t>;
using files::fli::kHeight;
using files::fli::kScreenBytes;
using files::fli::kWidth;

inline std::uint16_t Word(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}
inline std::uint32_t Long(const Bytes& bytes, std::size_t at) {
  return Word(bytes, at) | (static_cast<std::uint32_t>(Word(bytes, at + 2)) << 16);
}

inline files::ScreenView View(const Bytes& screen) {
  return files::ScreenView(screen.data(), kScreenBytes);
}

inline Bytes Filled(std::uint8_t colour) {
  return Bytes(kScreenBytes, colour);
}

// An asymmetric picture: bands, a diagonal and scattered single pixels, different per seed.
inline Bytes Pattern(int seed) {
  Bytes screen(kScreenBytes);
  for (std::size_t y = 0; y < kHeight; ++y) {
    for (std::size_t x = 0; x < kWidth; ++x) {
      int value = static_cast<int>(x / static_cast<std::size_t>(7 + seed) + y / 3) * (seed + 1);
      if ((x + 2 * y + static_cast<std::size_t>(seed)) % 29 == 0) value ^= 0xA5;
      if (x == y + static_cast<std::size_t>(seed)) value = 255;
      screen[y * kWidth + x] = static_cast<std::uint8_t>(value);
    }
  }
  return screen;
}

inline Bytes Noise(unsigned seed) {
  std::mt19937 random(seed);
  Bytes screen(kScreenBytes);
  for (auto& pixel : screen) pixel = static_cast<std::uint8_t>(random());
  return screen;
}

// A single pixel then a pair, over and over (a, b, b, c, d, d ...): against a screen that shows
// none of these values this needs about 640 bytes of delta per row, far beyond 64512 in all.
inline Bytes SinglesAndPairs() {
  Bytes screen(kScreenBytes);
  for (std::size_t y = 0; y < kHeight; ++y) {
    for (std::size_t x = 0; x < kWidth; ++x) {
      const std::size_t group = x / 3;
      const std::size_t within = x % 3;
      screen[y * kWidth + x] =
          static_cast<std::uint8_t>(1 + (2 * group + (within == 0 ? 0 : 1) + y) % 200);
    }
  }
  return screen;
}

// A palette whose red, green and blue differ in every entry and use all 64 levels.
inline graphics::Palette TestPalette() {
  graphics::Palette palette;
  for (std::size_t i = 0; i < 256; ++i) {
    palette.entries[i] = {static_cast<std::uint8_t>(i % 64),
                          static_cast<std::uint8_t>((i * 5 + 7) % 64),
                          static_cast<std::uint8_t>((255 - i) % 64)};
  }
  return palette;
}

struct Decoded {
  std::uint16_t headerFrames = 0;
  std::vector<Bytes> screens;  // the screen after every frame in the file, ring frame included
  std::vector<std::size_t> frameSizes;
  Bytes palette = Bytes(768, 0);
};

// Reads the whole movie; fails the test on a frame or chunk that does not fit the file.
inline Decoded DecodeMovie(const Bytes& file) {
  Decoded movie;
  EXPECT_GE(file.size(), 128u);
  if (file.size() < 128) return movie;
  EXPECT_EQ(Long(file, 0), file.size());
  EXPECT_EQ(Word(file, 4), 0xAF11);
  movie.headerFrames = Word(file, 6);
  Bytes screen(kScreenBytes, 0);
  std::size_t at = 128;
  while (at < file.size()) {
    const std::uint32_t frameSize = Long(file, at);
    EXPECT_EQ(Word(file, at + 4), 0xF1FA);
    EXPECT_LE(at + frameSize, file.size());
    if (frameSize < 16 || at + frameSize > file.size()) break;
    const std::uint16_t chunks = Word(file, at + 6);
    std::size_t chunkAt = at + 16;
    for (unsigned c = 0; c < chunks; ++c) {
      const std::uint32_t chunkSize = Long(file, chunkAt);
      EXPECT_LE(chunkAt + chunkSize, at + frameSize);
      const std::span<const std::uint8_t> data(file.data() + chunkAt + 6, chunkSize - 6);
      const auto effect = files::DecodeFliChunk(Word(file, chunkAt + 4), data,
                                                files::ScreenSpan(screen.data(), kScreenBytes),
                                                files::PaletteSpan(movie.palette.data(), 768));
      EXPECT_EQ(effect.bytesUsed, data.size()) << "chunk at " << chunkAt;
      chunkAt += chunkSize;
    }
    EXPECT_EQ(chunkAt, at + frameSize);
    movie.screens.push_back(screen);
    movie.frameSizes.push_back(frameSize);
    at += frameSize;
  }
  return movie;
}

// Writes a movie as the movie maker does: first frame, deltas, ring frame, header.
inline Bytes MakeMovie(const std::vector<Bytes>& pictures, const graphics::Palette& palette) {
  files::MemoryMovieSink sink;
  auto& writer = files::fliWriter;
  EXPECT_EQ(writer.CreateMovie(sink), 0);
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    const auto view = View(pictures[k]);
    EXPECT_EQ(k == 0 ? writer.WriteFirstFrame(view, palette) : writer.WriteDeltaFrame(view), 0);
    writer.KeepScreen(view);
  }
  EXPECT_EQ(writer.WriteFullFrame(View(pictures.front())), 0);
  EXPECT_EQ(writer.CloseMovie(static_cast<std::uint16_t>(pictures.size())), 0);
  return sink.bytes;
}

}  // namespace fli_test
