#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

#include "FliTestSupport.h"
#include "TempDirectory.h"
#include "files/FliPlayer.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"
#include "platform/Time.h"
#include "platform/VideoCard.h"

namespace {

using namespace fli_test;
using files::fliPlayer;

void Append(Bytes& to, const Bytes& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}
void AppendWord(Bytes& to, std::uint32_t value) {
  to.push_back(static_cast<std::uint8_t>(value));
  to.push_back(static_cast<std::uint8_t>(value >> 8));
}
void AppendLong(Bytes& to, std::uint32_t value) {
  AppendWord(to, value & 0xFFFF);
  AppendWord(to, value >> 16);
}

Bytes Chunk(std::uint16_t type, const Bytes& data, std::optional<std::uint32_t> size = {}) {
  Bytes chunk;
  AppendLong(chunk, size.value_or(static_cast<std::uint32_t>(data.size() + 6)));
  AppendWord(chunk, type);
  Append(chunk, data);
  return chunk;
}

Bytes Frame(const std::vector<Bytes>& chunks, std::optional<std::uint32_t> size = {},
            std::optional<std::uint16_t> count = {}) {
  Bytes body;
  for (const Bytes& chunk : chunks) Append(body, chunk);
  Bytes frame;
  AppendLong(frame, size.value_or(static_cast<std::uint32_t>(body.size() + 16)));
  AppendWord(frame, 0xF1FA);
  AppendWord(frame, count.value_or(static_cast<std::uint16_t>(chunks.size())));
  frame.resize(16, 0);
  Append(frame, body);
  return frame;
}

Bytes Movie(std::uint16_t frameCount, const std::vector<Bytes>& frames, std::uint16_t width = 320,
            std::uint16_t height = 200, std::uint16_t magic = 0xAF11) {
  Bytes file;
  AppendLong(file, 0);
  AppendWord(file, magic);
  AppendWord(file, frameCount);
  AppendWord(file, width);
  AppendWord(file, height);
  AppendWord(file, 8);
  file.resize(128, 0);
  for (const Bytes& frame : frames) Append(file, frame);
  const auto size = static_cast<std::uint32_t>(file.size());
  for (std::size_t i = 0; i < 4; ++i) file[i] = static_cast<std::uint8_t>(size >> (8 * i));
  return file;
}

Bytes ColourData(std::vector<std::pair<int, int>> packets, std::uint8_t level = 20) {
  Bytes data;
  AppendWord(data, static_cast<std::uint32_t>(packets.size()));
  unsigned entries = 0;
  for (auto [skip, count] : packets) {
    data.push_back(static_cast<std::uint8_t>(skip));
    data.push_back(static_cast<std::uint8_t>(count));
    for (int i = 0; i < (count == 0 ? 256 : count) * 3; ++i) {
      data.push_back(static_cast<std::uint8_t>(level + i % 3));
    }
    entries += static_cast<unsigned>(count == 0 ? 256 : count);
  }
  if (entries % 2 != 0) data.push_back(0xEE);
  return data;
}

Bytes Screen() {
  const std::uint8_t* window = platform::VideoWindow(0);
  return Bytes(window, window + kScreenBytes);
}

Bytes Dac() {
  const std::uint8_t* dac = platform::DacRegisters();
  return Bytes(dac, dac + 768);
}

// Puts a key into the queue once the given number of clock ticks has passed.
class KeyAfterTicks : public platform::FrontEnd {
 public:
  explicit KeyAfterTicks(std::uint32_t ticks) : start(platform::BiosTickCount()), ticks_(ticks) {
    platform::AttachFrontEnd(this);
  }
  ~KeyAfterTicks() override { platform::AttachFrontEnd(nullptr); }
  void Pump(bool, bool) override {
    if (!pushed && platform::BiosTickCount() - start >= ticks_) {
      platform::KeyboardPush(0x011B);  // Esc
      pushed = true;
    }
  }
  void Present() override {}
  void Bell() override {}
  std::uint32_t Elapsed() const { return platform::BiosTickCount() - start; }

  const std::uint32_t start;
  bool pushed = false;

 private:
  std::uint32_t ticks_;
};

// A memory source that counts the passes (each starts with a seek to the first frame).
class CountingSource : public files::MemorySource {
 public:
  using MemorySource::MemorySource;
  bool Seek(std::uint64_t offset) noexcept override {
    if (offset == 128) ++passes;
    return MemorySource::Seek(offset);
  }
  unsigned passes = 0;
};

class FliPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetMachine();
    platform::BiosSetVideoMode(0x13);
    fliPlayer.Reset();
  }
};

// ---------------------------------------------------------------------------------------------
// The chunk decoder

TEST(FliDecoder, ActsOnEachKindOfChunk) {
  Bytes deltaRow5;
  AppendWord(deltaRow5, 5);
  AppendWord(deltaRow5, 1);
  Append(deltaRow5, {2, 3, 2, 7, 8, 0, 0xFE, 9});  // copy 7 8 at 3, then 9 9 at 5
  Bytes deltaPastTheEnd;
  AppendWord(deltaPastTheEnd, 198);
  AppendWord(deltaPastTheEnd, 300);
  for (int row = 0; row < 10; ++row) Append(deltaPastTheEnd, {1, 0, 0x80, 6});
  Bytes deltaSkipPastTheRow;
  AppendWord(deltaSkipPastTheRow, 0);
  AppendWord(deltaSkipPastTheRow, 1);
  Append(deltaSkipPastTheRow, {2, 255, 100});
  deltaSkipPastTheRow.resize(deltaSkipPastTheRow.size() + 100, 4);
  Append(deltaSkipPastTheRow, {200, 0x81, 5});  // at column 555: nothing lands
  const Bytes runPastTheRow = {3, 127, 1, 127, 2, 127, 3};
  Bytes copyPastTheRow = {3};
  for (const std::uint8_t value : std::to_array<std::uint8_t>({1, 2, 3})) {
    copyPastTheRow.push_back(0x81);  // copy 127 pixels
    copyPastTheRow.resize(copyPastTheRow.size() + 127, value);
  }
  Bytes fullCopy = Noise(3);

  struct Case {
    const char* name;
    std::uint16_t type;
    Bytes data;
    std::size_t used;
    std::function<void(Bytes& screen, Bytes& palette)> expect;  // from the prior state
  };
  const Case cases[] = {
      {"colour (skip 0, count 0) sets all 256 entries", 11, ColourData({{0, 0}}), 772,
       [](Bytes&, Bytes& p) {
         for (std::size_t i = 0; i < 768; ++i) p[i] = static_cast<std::uint8_t>(20 + i % 3);
       }},
      {"colour (skip 10, count 5) sets entries 10 to 14 and reads a pad byte", 11,
       ColourData({{10, 5}}), 20,
       [](Bytes&, Bytes& p) {
         for (std::size_t i = 30; i < 45; ++i) p[i] = static_cast<std::uint8_t>(20 + i % 3);
       }},
      {"colour packets move on from where the last one ended", 11, ColourData({{2, 1}, {3, 2}}, 40),
       2 + 5 + 8 + 1,
       [](Bytes&, Bytes& p) {
         for (const std::size_t i : {6u, 7u, 8u, 18u, 19u, 20u, 21u, 22u, 23u})
           p[i] = static_cast<std::uint8_t>(40 + i % 3);
       }},
      {"colour entries wrap at 256", 11, ColourData({{254, 4}}), 2 + 2 + 12,
       [](Bytes&, Bytes& p) {
         for (const std::size_t i : {762u, 763u, 764u, 765u, 766u, 767u, 0u, 1u, 2u, 3u, 4u, 5u}) {
           p[i] = static_cast<std::uint8_t>(20 + (i + 768 - 762) % 3);
         }
       }},
      {"colour levels keep their low 6 bits",
       11,
       {1, 0, 1, 1, 0xFF, 0x40, 0x7F, 0xEE},
       8,
       [](Bytes&, Bytes& p) {
         p[3] = 0x3F;
         p[4] = 0;
         p[5] = 0x3F;
       }},
      {"colour packets beyond the data stop there",
       11,
       {0xFF, 0xFF, 0, 1, 9, 9},
       6,
       [](Bytes&, Bytes&) {}},
      {"delta (first row 5, count 1) changes only row 5", 12, deltaRow5, deltaRow5.size(),
       [](Bytes& s, Bytes&) {
         s[5 * 320 + 3] = 7;
         s[5 * 320 + 4] = 8;
         s[5 * 320 + 5] = 9;
         s[5 * 320 + 6] = 9;
       }},
      {"delta rows past the last row are not decoded", 12, deltaPastTheEnd, 4 + 2 * 4,
       [](Bytes& s, Bytes&) {
         std::fill(s.begin() + 198 * 320, s.begin() + 198 * 320 + 128, 6);
         std::fill(s.begin() + 199 * 320, s.begin() + 199 * 320 + 128, 6);
       }},
      {"delta pixels past the end of the row are dropped", 12, deltaSkipPastTheRow,
       deltaSkipPastTheRow.size(),
       [](Bytes& s, Bytes&) { std::fill(s.begin() + 255, s.begin() + 320, 4); }},
      {"byte-run runs past the end of the row are dropped", 15, runPastTheRow, 7,
       [](Bytes& s, Bytes&) {
         std::fill(s.begin(), s.begin() + 127, 1);
         std::fill(s.begin() + 127, s.begin() + 254, 2);
         std::fill(s.begin() + 254, s.begin() + 320, 3);
       }},
      {"byte-run copies past the end of the row are dropped", 15, copyPastTheRow, 385,
       [](Bytes& s, Bytes&) {
         std::fill(s.begin(), s.begin() + 127, 1);
         std::fill(s.begin() + 127, s.begin() + 254, 2);
         std::fill(s.begin() + 254, s.begin() + 320, 3);
       }},
      {"black clears the screen", 13, {}, 0, [](Bytes& s, Bytes&) { s = Filled(0); }},
      {"copy fills the screen", 16, fullCopy, kScreenBytes,
       [&](Bytes& s, Bytes&) { s = fullCopy; }},
      {"a short copy fills what it holds",
       16,
       {9, 8, 7},
       3,
       [](Bytes& s, Bytes&) {
         s[0] = 9;
         s[1] = 8;
         s[2] = 7;
       }},
      {"other types are passed over", 4, ColourData({{0, 0}}), 0, [](Bytes&, Bytes&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes screen(kScreenBytes, 0x55);
    Bytes palette(768, 33);
    Bytes expectedScreen = screen;
    Bytes expectedPalette = palette;
    c.expect(expectedScreen, expectedPalette);
    const auto effect =
        files::DecodeFliChunk(c.type, c.data, files::ScreenSpan(screen.data(), kScreenBytes),
                              files::PaletteSpan(palette.data(), 768));
    EXPECT_EQ(effect.bytesUsed, c.used);
    EXPECT_EQ(effect.paletteChanged, c.type == 11);
    EXPECT_TRUE(screen == expectedScreen);
    EXPECT_EQ(palette, expectedPalette);
  }
}

// Random chunks, and real chunks with random damage: the sanitizers see every access outside
// the screen and the palette, which lie in buffers of exactly their size.
TEST(FliDecoder, RandomChunksStayWithinTheScreenAndThePalette) {
  std::mt19937 random(2024);
  std::vector<Bytes> real;
  {
    Bytes out(files::fli::kMaxDeltaBytes);
    out.resize(files::EncodeDelta(View(Pattern(2)), View(Noise(1)), out.data()));
    real.push_back(out);
    out.assign(files::fli::kMaxByteRunBytes, 0);
    out.resize(files::EncodeByteRun(View(SinglesAndPairs()), out.data()));
    real.push_back(out);
    real.push_back(ColourData({{0, 0}, {7, 9}}));
  }
  const std::uint16_t types[] = {11, 12, 13, 15, 16, 4, 7, 0xFFFF};
  auto screen = std::make_unique<std::uint8_t[]>(kScreenBytes);
  auto palette = std::make_unique<std::uint8_t[]>(768);
  for (int round = 0; round < 20000; ++round) {
    const std::uint16_t type = types[random() % std::size(types)];
    Bytes data;
    if (round % 3 == 0) {
      data = real[random() % real.size()];
      const auto flips = static_cast<unsigned>(1 + random() % 20);
      for (unsigned f = 0; f < flips && !data.empty(); ++f) {
        data[random() % data.size()] = static_cast<std::uint8_t>(random());
      }
      data.resize(random() % (data.size() + 1));
    } else {
      data.resize(random() % (round % 10 == 0 ? 70000 : 2000));
      for (auto& byte : data) byte = static_cast<std::uint8_t>(random() % (round % 2 ? 256 : 4));
    }
    const auto effect =
        files::DecodeFliChunk(type, data, files::ScreenSpan(screen.get(), kScreenBytes),
                              files::PaletteSpan(palette.get(), 768));
    ASSERT_LE(effect.bytesUsed, data.size());
    for (std::size_t i = 0; i < 768; ++i) ASSERT_LE(palette[i], 63);
  }
}

// ---------------------------------------------------------------------------------------------
// The player

TEST_F(FliPlayerTest, PlaysTheCountedFramesOnceAndNeverTheRingFrame) {
  const std::vector<Bytes> pictures = {Pattern(1), Noise(2), Pattern(4)};
  const graphics::Palette palette = TestPalette();
  Bytes file = MakeMovie(pictures, palette);
  file[6] = 2;  // two frames counted: the third picture is not played
  files::MemorySource source(file);
  EXPECT_EQ(fliPlayer.PlayFrames(source, 2), 0);
  EXPECT_EQ(fliPlayer.framesShown, 2u);
  EXPECT_TRUE(Screen() == pictures[1]);
  EXPECT_EQ(Dac(), Bytes(palette.bytes(), palette.bytes() + 768));
  EXPECT_EQ(Bytes(fliPlayer.paletteTable.bytes(), fliPlayer.paletteTable.bytes() + 768), Dac());

  EXPECT_EQ(fliPlayer.PlayFrames(source, 3), 0);
  EXPECT_TRUE(Screen() == pictures[2]);
}

TEST_F(FliPlayerTest, AFrameCountOfZeroShowsNothingAndWaitsForAKey) {
  std::memset(platform::VideoWindow(0), 0x5A, kScreenBytes);
  const Bytes file = MakeMovie({Pattern(1)}, TestPalette());
  Bytes counted = file;
  counted[6] = 0;
  const std::uint64_t dacWrites = platform::DacWriteCount();
  CountingSource source(counted);
  KeyAfterTicks keys(3);
  EXPECT_EQ(fliPlayer.PlayMovie(source), 0);
  EXPECT_TRUE(keys.pushed);
  EXPECT_GE(keys.Elapsed(), 3u);
  EXPECT_LE(source.passes, keys.Elapsed() + 2);
  EXPECT_TRUE(Screen() == Bytes(kScreenBytes, 0x5A));
  EXPECT_EQ(platform::DacWriteCount(), dacWrites);
  EXPECT_EQ(platform::KeyboardPending(), 1u);  // the key is left for the caller
}

TEST_F(FliPlayerTest, LoopsOverTheMovieUntilAKeyIsPressed) {
  const Bytes file = MakeMovie({Pattern(1), Pattern(2)}, TestPalette());
  CountingSource source(file);
  KeyAfterTicks keys(7);
  EXPECT_EQ(fliPlayer.PlayMovie(source), 0);
  EXPECT_GE(source.passes, 2u);
  EXPECT_LE(source.passes, keys.Elapsed() / 2 + 2);  // one frame per tick at most
  EXPECT_TRUE(Screen() == Pattern(1) || Screen() == Pattern(2));
  EXPECT_EQ(platform::KeyboardPending(), 1u);
}

TEST_F(FliPlayerTest, APaletteTableIsKeptBetweenMoviesUntilReset) {
  const Bytes movie = Movie(1, {Frame({Chunk(11, ColourData({{10, 5}}))})});
  files::MemorySource first(movie);
  EXPECT_EQ(fliPlayer.PlayFrames(first, 1), 0);
  const Bytes second = Movie(1, {Frame({Chunk(11, ColourData({{100, 1}}, 50))})});
  files::MemorySource again(second);
  EXPECT_EQ(fliPlayer.PlayFrames(again, 1), 0);
  EXPECT_EQ(fliPlayer.paletteTable.entries[12].green, 21);
  EXPECT_EQ(fliPlayer.paletteTable.entries[100].red, 50);
  EXPECT_EQ(platform::DacRegisters()[12 * 3 + 1], 21);
  fliPlayer.Reset();
  EXPECT_EQ(fliPlayer.paletteTable.entries[12].green, 0);
}

TEST_F(FliPlayerTest, DamagedMoviesNeitherCrashNorSpinAndAKeyEndsThem) {
  const Bytes made = MakeMovie({Pattern(1), Noise(2), Pattern(3)}, TestPalette());
  const Bytes colour = Chunk(11, ColourData({{0, 0}}, 30));
  Bytes wideRows;  // byte-run rows of 640 pixels, as an FLC of another size holds them
  for (int row = 0; row < 480; ++row)
    Append(wideRows, {6, 127, 1, 127, 2, 127, 3, 127, 4, 127, 5, 5, 6});
  Bytes hugeDelta(files::fli::kMaxChunkDataBytes + 1, 0);

  struct Case {
    const char* name;
    Bytes file;
    ErrorCode code;
    bool waitsForKey;
  };
  const Case cases[] = {
      {"the header only, five frames counted", Movie(5, {}), 0, true},
      {"cut off within the first frame", Bytes(made.begin(), made.begin() + 700), 0, true},
      {"cut off within a delta frame", Bytes(made.begin(), made.end() - 30000), 0, true},
      {"frame size 0", Movie(2, {Frame({colour}, 0), Frame({colour}, 0)}), 0, true},
      {"frame size beyond the file", Movie(3, {Frame({colour}, 0x7FFFFFFF), Frame({colour})}), 0,
       true},
      {"chunk size 0", Movie(2, {Frame({Chunk(15, {}, 0), colour})}), 0, true},
      {"chunk size beyond the file", Movie(2, {Frame({Chunk(15, {1, 2, 3}, 0xFFFFFFF0)})}), 0,
       true},
      {"more chunks counted than there are", Movie(2, {Frame({colour}, {}, 65535)}), 0, true},
      {"unknown chunk types",
       Movie(1, {Frame({Chunk(4, {1, 2, 3}), Chunk(18, Bytes(100, 7)), colour})}), 0, true},
      {"an FLC of 640 x 480", Movie(1, {Frame({Chunk(15, wideRows)})}, 640, 480, 0xAF12), 0, true},
      {"a delta chunk larger than the cache", Movie(1, {Frame({Chunk(12, hugeDelta)})}), 1, false},
      {"a header shorter than 128 bytes", Bytes(made.begin(), made.begin() + 100), 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::KeyboardClear();
    CountingSource source(c.file);
    KeyAfterTicks keys(2);
    EXPECT_EQ(fliPlayer.PlayMovie(source), c.code);
    EXPECT_EQ(keys.pushed, c.waitsForKey);
    EXPECT_LE(source.passes, keys.Elapsed() + 2);
  }
}

TEST_F(FliPlayerTest, UnknownChunksArePassedOverWithinAFrame) {
  const Bytes file = Movie(1, {Frame({Chunk(4, {1, 2, 3}), Chunk(18, Bytes(101, 7)),
                                      Chunk(11, ColourData({{0, 0}}, 30)), Chunk(13, {})})});
  files::MemorySource source(file);
  std::memset(platform::VideoWindow(0), 9, kScreenBytes);
  EXPECT_EQ(fliPlayer.PlayFrames(source, 1), 0);
  EXPECT_EQ(platform::DacRegisters()[3], 30);
  EXPECT_TRUE(Screen() == Filled(0));
}

TEST_F(FliPlayerTest, AMissingFileGivesCodeThree) {
  testsupport::TempDirectory directory;
  EXPECT_EQ(fliPlayer.PlayMovie("NOFILM.FLI"), 3);
  std::ofstream(directory.path / "SHORT.FLI") << "too short for a header";
  EXPECT_EQ(fliPlayer.PlayMovie("SHORT.FLI"), 3);
}

TEST_F(FliPlayerTest, PlaysAMovieFileMadeByTheWriter) {
  testsupport::TempDirectory directory;
  const Bytes file = MakeMovie({Noise(5)}, TestPalette());
  std::ofstream(directory.path / "ONE.FLI", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  KeyAfterTicks keys(2);
  EXPECT_EQ(files::PlayMovie("one.fli"), 0);
  EXPECT_TRUE(Screen() == Noise(5));
}

}  // namespace
