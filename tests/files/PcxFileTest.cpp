#include <gtest/gtest.h>
#include <algorithm>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDirectory.h"
#include "files/PcxFile.h"
#include "graphics/GraphicsTestMachine.h"
#include "graphics/VesaScreen.h"
#include "platform/VideoCard.h"

namespace {

using files::MemorySink;
using files::MemorySource;
using files::pcxFile;
using files::PcxHeader;
using graphics::Colour3;
using graphics::vesaScreen;
using Bytes = std::vector<std::uint8_t>;

void Start(const platform::MachineProfile& profile = {}) {
  graphics_test::StartMachine(profile);
  pcxFile.Init();
}

std::uint16_t Word(const Bytes& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// An asymmetric picture with runs (bands of equal colour) and single pixels.
Colour3 Picture(int x, int y, int depth) {
  if (depth == 8)
    return {static_cast<std::uint8_t>((x / 7) * 13 + y + (x % 11 == 0 ? 0xC3 : 0)), 0, 0};
  return {static_cast<std::uint8_t>(x / 5 + y), static_cast<std::uint8_t>(255 - (x / 9) * 3),
          static_cast<std::uint8_t>(x % 3 == 0 ? x + y : 0xC7)};
}

Colour3 Stored(Colour3 c, int depth) {
  switch (depth) {
    case 8:
      return {c[0], 0, 0};
    case 15:
      return {std::uint8_t(c[0] & 0xF8), std::uint8_t(c[1] & 0xF8), std::uint8_t(c[2] & 0xF8)};
    case 16:
      return {std::uint8_t(c[0] & 0xF8), std::uint8_t(c[1] & 0xFC), std::uint8_t(c[2] & 0xF8)};
    default:
      return c;
  }
}

void DrawPicture(int width, int height, int depth) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) vesaScreen.PutPixel(x, y, Picture(x, y, depth));
  }
}

// A distinct 6-bit palette: red, green, blue differ in every entry.
graphics::Palette TestPalette() {
  graphics::Palette palette;
  for (std::size_t i = 0; i < 256; ++i) {
    palette.entries[i] = {std::uint8_t(i % 64), std::uint8_t((i * 5 + 7) % 64),
                          std::uint8_t((255 - i) % 64)};
  }
  return palette;
}

// The coded rows of a saved one-plane picture (between the header and the palette tail).
Bytes RowData(const Bytes& file, bool tail) {
  return Bytes(file.begin() + 128, file.end() - (tail ? 769 : 0));
}

Bytes SaveRow(const std::vector<std::uint8_t>& row) {
  Start();
  EXPECT_EQ(vesaScreen.SetMode(320, 200, 8), 0);
  for (std::size_t x = 0; x < row.size(); ++x) vesaScreen.PutPixel(int(x), 0, {row[x], 0, 0});
  MemorySink sink;
  EXPECT_EQ(pcxFile.SavePicture(0, 0, std::uint16_t(row.size() - 1), 0, sink, 8), 0);
  return RowData(sink.bytes, true);
}

TEST(PcxEncode, RunsSplitAt63AndSingleHighBytesGetACount) {
  struct Case {
    const char* name;
    Bytes row;
    Bytes coded;
  };
  const Case cases[] = {
      {"100 x 05h", Bytes(100, 0x05), {0xFF, 0x05, 0xE5, 0x05}},
      {"one C0h", {0xC0}, {0xC1, 0xC0}},
      {"one BFh", {0xBF}, {0xBF}},
      {"64 x 10h", Bytes(64, 0x10), {0xFF, 0x10, 0x10}},
      {"63 x C5h", Bytes(63, 0xC5), {0xFF, 0xC5}},
      {"mixed", {1, 1, 2, 0xC5, 0xC5, 0xC5, 0xFF}, {0xC2, 1, 2, 0xC3, 0xC5, 0xC1, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SaveRow(c.row), c.coded);
  }
}

TEST(PcxEncode, RowsOnePixelWideCodeEachPlaneByItself) {
  Start();
  ASSERT_EQ(vesaScreen.SetMode(320, 200, 24), 0);
  vesaScreen.PutPixel(7, 3, {0xC8, 0x05, 0x06});
  vesaScreen.PutPixel(7, 4, {0xC8, 0x05, 0x06});
  MemorySink sink;
  ASSERT_EQ(pcxFile.SavePicture(7, 3, 7, 4, sink, 24), 0);
  EXPECT_EQ(RowData(sink.bytes, false), (Bytes{0xC1, 0xC8, 0x05, 0x06, 0xC1, 0xC8, 0x05, 0x06}));
}

TEST(PcxSave, HeaderOfAFullScreenAndThePaletteTail) {
  struct Case {
    std::uint8_t depth;
    std::uint8_t planes;
  };
  for (const Case c : {Case{8, 1}, Case{24, 3}}) {
    SCOPED_TRACE(int{c.depth});
    Start();
    ASSERT_EQ(vesaScreen.SetMode(640, 480, c.depth), 0);
    const graphics::Palette palette = TestPalette();
    vesaScreen.WriteDacBlock(palette);
    DrawPicture(640, 480, c.depth);
    MemorySink sink;
    ASSERT_EQ(pcxFile.SavePicture(0, 0, 639, 479, sink, c.depth), 0);
    const Bytes& file = sink.bytes;
    ASSERT_GT(file.size(), 128u + 769u);
    EXPECT_EQ(file[0], 10);
    EXPECT_EQ(file[1], 5);
    EXPECT_EQ(file[2], 1);
    EXPECT_EQ(file[3], 8);
    EXPECT_EQ(Word(file, 4), 0);
    EXPECT_EQ(Word(file, 6), 0);
    EXPECT_EQ(Word(file, 8), 639);
    EXPECT_EQ(Word(file, 10), 479);
    EXPECT_EQ(Word(file, 12), 640);
    EXPECT_EQ(Word(file, 14), 480);
    for (std::size_t i = 16; i <= 64; ++i) EXPECT_EQ(file[i], 0) << i;
    EXPECT_EQ(file[65], c.planes);
    EXPECT_EQ(Word(file, 66), 640);
    EXPECT_EQ(Word(file, 68), 1);
    EXPECT_EQ(file[70], 57);
    const std::string signature(file.begin() + 71, file.begin() + 128);
    EXPECT_EQ(signature.substr(0, 17), " -*- Zelvarin -*-");
    const std::size_t tail = file.size() - 769;
    if (c.planes == 1) {
      EXPECT_EQ(file[tail], 12);
      for (std::size_t i = 0; i < 768; ++i)
        ASSERT_EQ(file[tail + 1 + i], palette.bytes()[i] * 4) << i;
    } else {
      // No tail: the rows run to the end. Decoding them all consumes the whole file.
      MemorySource source(file);
      Start();
      EXPECT_EQ(pcxFile.LoadPicture(source), 0);
    }
  }
}

TEST(PcxSave, RefusesARectangleOutsideTheScreen) {
  struct Case {
    std::uint16_t x1, y1, x2, y2;
    std::uint8_t depth;
  };
  const Case cases[] = {{0, 0, 320, 199, 8},
                        {0, 0, 319, 200, 8},
                        {5, 0, 4, 10, 8},
                        {0, 9, 10, 8, 8},
                        {0, 0, 10, 10, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
    Start();
    ASSERT_EQ(vesaScreen.SetMode(320, 200, 8), 0);
    MemorySink sink;
    EXPECT_EQ(pcxFile.SavePicture(c.x1, c.y1, c.x2, c.y2, sink, c.depth), error::kVesaMode);
    EXPECT_TRUE(sink.bytes.empty());
  }
  Start();  // text mode: nothing to read back
  MemorySink sink;
  EXPECT_EQ(pcxFile.SavePicture(0, 0, 10, 10, sink, 8), error::kVesaMode);
}

TEST(PcxLoad, ReproducesTheSavedPictureInEveryDepth) {
  struct Case {
    std::uint16_t width, height;
    std::uint8_t depth;
    std::uint16_t x1, y1, x2, y2;
  };
  // Odd rectangles, lines crossing banks, last column and line included.
  const Case cases[] = {{640, 480, 8, 3, 1, 638, 479},
                        {640, 480, 24, 0, 30, 639, 40},
                        {800, 600, 16, 1, 80, 799, 90},
                        {320, 200, 15, 0, 0, 319, 199}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.depth});
    Start();
    ASSERT_EQ(vesaScreen.SetMode(c.width, c.height, c.depth), 0);
    vesaScreen.WriteDacBlock(TestPalette());
    DrawPicture(c.width, c.height, c.depth);
    MemorySink sink;
    ASSERT_EQ(pcxFile.SavePicture(c.x1, c.y1, c.x2, c.y2, sink, c.depth), 0);

    Start();
    MemorySource source(sink.bytes);
    ASSERT_EQ(pcxFile.LoadPicture(source), 0);
    EXPECT_EQ(vesaScreen.depth, c.depth == 8 ? 8 : 24);
    for (int y = 0; y <= vesaScreen.MaxY(); ++y) {
      for (int x = 0; x <= vesaScreen.MaxX(); ++x) {
        const bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
        const Colour3 expected =
            inside ? Stored(Picture(x, y, c.depth), c.depth) : Colour3{0, 0, 0};
        ASSERT_EQ(vesaScreen.GetPixel(x, y), expected) << "x " << x << " y " << y;
      }
    }
    if (c.depth == 8) {
      graphics::Palette dac;
      vesaScreen.ReadDacBlock(dac);
      EXPECT_EQ(std::memcmp(dac.bytes(), TestPalette().bytes(), 768), 0);
    }
  }
}

// A file of one header and the given rows.
Bytes MakeFile(std::uint16_t xMin, std::uint16_t yMin, std::uint16_t xMax, std::uint16_t yMax,
               std::uint8_t planes, const Bytes& rows) {
  PcxHeader header;
  header.xMin = xMin;
  header.yMin = yMin;
  header.xMax = xMax;
  header.yMax = yMax;
  header.planes = planes;
  Bytes file(sizeof header + rows.size());
  std::memcpy(file.data(), &header, sizeof header);
  std::copy(rows.begin(), rows.end(), file.begin() + sizeof header);
  return file;
}

TEST(PcxLoad, RefusesFilesOfAnotherKind) {
  struct Case {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
    ErrorCode code;
  };
  const Case cases[] = {
      {"manufacturer 11", 0, 11, error::kNotPcx}, {"1 bit per plane", 3, 1, error::kNotPcx},
      {"4 bits per plane", 3, 4, error::kNotPcx}, {"2 planes", 65, 2, error::kVesaMode},
      {"4 planes", 65, 4, error::kVesaMode},      {"0 planes", 65, 0, error::kVesaMode}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Bytes file = MakeFile(0, 0, 9, 9, 1, Bytes(200, 0x05));
    file[c.offset] = c.value;
    MemorySource source(file);
    EXPECT_EQ(pcxFile.LoadPicture(source), c.code);
    EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Text);
  }
}

TEST(PcxLoad, ThreePlanesFallBackToTheDeepestModeTheCardHas) {
  struct Case {
    std::vector<std::uint16_t> modes;
    std::uint8_t depth;
  };
  const Case cases[] = {{{0x111, 0x110, 0x101}, 16}, {{0x110, 0x101}, 15}, {{0x101}, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.depth});
    platform::MachineProfile profile;
    profile.card.offeredModes = c.modes;
    Start(profile);
    // One row of 2 pixels at the right edge of 640 x 480: red 0xF0, 0x10; green 0x20, 0x30; blue
    // 0x40, 0x50.
    const Bytes file = MakeFile(638, 0, 639, 0, 3, {0xC1, 0xF0, 0x10, 0x20, 0x30, 0x40, 0x50});
    MemorySource source(file);
    ASSERT_EQ(pcxFile.LoadPicture(source), 0);
    EXPECT_EQ(vesaScreen.depth, c.depth);
    EXPECT_EQ(vesaScreen.modeIndex, c.depth == 8 ? 2 : c.depth == 15 ? 7 : 12);
    const Colour3 expected = c.depth == 8 ? Colour3{0x40, 0, 0} : Colour3{0xF0, 0x20, 0x40};
    EXPECT_EQ(vesaScreen.GetPixel(638, 0), expected);  // at 8 bits blue is the index
  }
  platform::MachineProfile none;
  none.card.offeredModes = {0x103};
  Start(none);
  const Bytes file = MakeFile(638, 0, 639, 0, 3, Bytes(6, 1));
  MemorySource source(file);
  EXPECT_EQ(pcxFile.LoadPicture(source), error::kVesaMode);
}

TEST(PcxLoad, ByteC0IsALiteral) {
  Start();
  const Bytes file = MakeFile(0, 0, 2, 0, 1, {0xC0, 0xC2, 0x07});
  MemorySource source(file);
  ASSERT_EQ(pcxFile.LoadPicture(source), 0);
  EXPECT_EQ(vesaScreen.GetPixel(0, 0)[0], 0xC0);
  EXPECT_EQ(vesaScreen.GetPixel(1, 0)[0], 0x07);
  EXPECT_EQ(vesaScreen.GetPixel(2, 0)[0], 0x07);
}

TEST(PcxLoad, MalformedFilesStayInsideBuffersAndScreen) {
  struct Case {
    const char* name;
    Bytes file;
    ErrorCode code;
  };
  Bytes hugeRuns(20000, 0xFF);  // every code a run of 63 of value FFh
  const Case cases[] = {
      {"shorter than a header", Bytes(100, 10), error::kDiskRead},
      {"empty", Bytes{}, error::kDiskRead},
      {"header only", MakeFile(0, 0, 99, 99, 1, {}), error::kNone},
      {"Xmin above Xmax", MakeFile(10, 0, 9, 5, 1, Bytes(50, 1)), error::kNotPcx},
      {"Ymin above Ymax", MakeFile(0, 10, 5, 9, 1, Bytes(50, 1)), error::kNotPcx},
      {"Xmax beyond 1280", MakeFile(0, 0, 1281, 0, 1, Bytes(50, 1)), error::kVesaMode},
      {"Xmax 65535", MakeFile(0, 0, 65535, 65535, 3, Bytes(50, 1)), error::kVesaMode},
      {"Ymax beyond 1024", MakeFile(0, 0, 10, 1025, 1, Bytes(50, 1)), error::kVesaMode},
      {"column 1280 and row 1023", MakeFile(0, 1023, 1280, 1023, 3, hugeRuns), error::kNone},
      {"starts beyond the screen", MakeFile(320, 0, 320, 199, 1, hugeRuns), error::kNone},
      {"huge runs", MakeFile(0, 0, 639, 479, 3, hugeRuns), error::kNone},
      {"truncated rows", MakeFile(0, 0, 319, 199, 1, {0xC5, 0x09, 0x04}), error::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    MemorySource source(c.file);
    EXPECT_EQ(pcxFile.LoadPicture(source), c.code);
  }
}

TEST(PcxLoad, DataEndingEarlyLeavesTheRestBlack) {
  Start();
  const Bytes file = MakeFile(0, 0, 319, 199, 1, {0xC5, 0x09, 0x04});
  MemorySource source(file);
  ASSERT_EQ(pcxFile.LoadPicture(source), 0);
  EXPECT_EQ(vesaScreen.GetPixel(4, 0)[0], 0x09);
  EXPECT_EQ(vesaScreen.GetPixel(5, 0)[0], 0x04);
  EXPECT_EQ(vesaScreen.GetPixel(6, 0)[0], 0x00);
  EXPECT_EQ(vesaScreen.GetPixel(319, 199)[0], 0x00);
}

TEST(PcxLoad, WithoutAPaletteTailTheModesPaletteStays) {
  struct Case {
    const char* name;
    std::size_t dataBytes;
    bool mark;
  };
  // 128 + 1 + 768 bytes are the least that can hold a tail; a smaller file has none.
  const Case cases[] = {
      {"no mark", 5000, false}, {"short file", 700, true}, {"just too short", 768, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    ASSERT_EQ(vesaScreen.SetMode(9, 9, 8), 0);
    graphics::Palette modePalette;  // what the mode set leaves in the DAC
    vesaScreen.ReadDacBlock(modePalette);
    Start();
    Bytes rows(c.dataBytes, 0x01);
    if (c.mark) rows[0] = 12;  // a 12 where a tail of a bigger file would start is no tail
    const Bytes file = MakeFile(0, 0, 9, 9, 1, rows);
    if (c.mark) {
      ASSERT_LT(file.size(), 897u);
    }
    MemorySource source(file);
    ASSERT_EQ(pcxFile.LoadPicture(source), 0);
    graphics::Palette dac;
    vesaScreen.ReadDacBlock(dac);
    EXPECT_EQ(std::memcmp(dac.bytes(), modePalette.bytes(), 768), 0);
  }
}

// Files on disk, in a directory of their own.
class PcxDiskTest : public testing::Test {
 protected:
  testsupport::TempDirectory temp_;
};

TEST_F(PcxDiskTest, SavesAndLoadsByName) {
  Start();
  ASSERT_EQ(vesaScreen.SetMode(320, 200, 8), 0);
  DrawPicture(320, 200, 8);
  ASSERT_EQ(pcxFile.SavePicture(0, 0, 319, 199, "PIC.PCX", 8), 0);
  EXPECT_TRUE(std::filesystem::exists(temp_.path / "PIC.PCX"));
  Start();
  ASSERT_EQ(pcxFile.LoadPicture("pic.pcx"), 0);
  EXPECT_EQ(vesaScreen.GetPixel(319, 199), Stored(Picture(319, 199, 8), 8));
  EXPECT_EQ(pcxFile.LoadPicture("MISSING.PCX"), error::kDiskRead);
  EXPECT_EQ(pcxFile.SavePicture(0, 0, 9, 9, "NODIR/PIC.PCX", 8), error::kDiskWrite);
}

TEST_F(PcxDiskTest, ARefusedSaveLeavesAnExistingFileAlone) {
  { std::ofstream("OLD.PCX") << "keep"; }
  Start();  // text mode
  EXPECT_EQ(pcxFile.SavePicture(0, 0, 9, 9, "OLD.PCX", 8), error::kVesaMode);
  EXPECT_EQ(std::filesystem::file_size(temp_.path / "OLD.PCX"), 4u);
}

// Debian's own Pillow decodes the files the program writes.
TEST_F(PcxDiskTest, PillowReadsEveryPixelOfTheSavedFiles) {
  const char* python = "/usr/bin/python3";
  if (!std::filesystem::exists(python)) GTEST_SKIP() << "no /usr/bin/python3";
  if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no PIL for /usr/bin/python3";
  }
  for (const std::uint8_t depth : std::to_array<std::uint8_t>({8, 15, 16, 24})) {
    SCOPED_TRACE(int{depth});
    Start();
    ASSERT_EQ(vesaScreen.SetMode(640, 480, depth), 0);
    vesaScreen.WriteDacBlock(TestPalette());
    DrawPicture(640, 480, depth);
    // Odd width; line 102 crosses a bank at 8 bits.
    const int x1 = 2, y1 = 100, x2 = 638, y2 = 104;
    ASSERT_EQ(pcxFile.SavePicture(x1, y1, x2, y2, "P.PCX", depth), 0);
    const std::string command =
        "/usr/bin/python3 -c \"from PIL import Image\n"
        "im = Image.open('P.PCX').convert('RGB')\n"
        "print(im.size[0], im.size[1])\n"
        "print(' '.join('%d,%d,%d' % p for p in im.getdata()))\" > pixels.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in("pixels.txt");
    int width = 0, height = 0;
    in >> width >> height;
    ASSERT_EQ(width, x2 - x1 + 1);
    ASSERT_EQ(height, y2 - y1 + 1);
    graphics::Palette dac;
    vesaScreen.ReadDacBlock(dac);
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        std::string triple;
        ASSERT_TRUE(in >> triple);
        int red = 0, green = 0, blue = 0;
        ASSERT_EQ(std::sscanf(triple.c_str(), "%d,%d,%d", &red, &green, &blue), 3);
        Colour3 expected = vesaScreen.GetPixel(x, y);
        if (depth == 8) {
          const graphics::PaletteEntry& e = dac.entries[expected[0]];
          expected = {std::uint8_t(e.red * 4), std::uint8_t(e.green * 4), std::uint8_t(e.blue * 4)};
        }
        ASSERT_EQ((Colour3{std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue)}), expected)
            << "x " << x << " y " << y;
      }
    }
  }
}

}  // namespace

namespace {

// Random headers and bodies: whatever the file, the load gives a code and touches nothing
// outside its buffers and the screen (the sanitizer build checks the second half).
TEST(PcxLoad, RandomFilesGiveACodeAndNoStrayAccess) {
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    Start();
    const std::uint16_t xMin = std::uint16_t(next() % 1400), xMax = std::uint16_t(next() % 1400);
    const std::uint16_t yMin = std::uint16_t(next() % 1100), yMax = std::uint16_t(next() % 1100);
    Bytes body(next() % 3000);
    for (std::uint8_t& b : body) b = static_cast<std::uint8_t>(next() % 4 == 0 ? 0xFF : next());
    Bytes file = MakeFile(xMin, yMin, xMax, yMax, next() % 2 == 0 ? 1 : 3, body);
    file.resize(next() % 8 == 0 ? next() % 200 : file.size());
    MemorySource source(file);
    const ErrorCode code = pcxFile.LoadPicture(source);
    EXPECT_TRUE(code == 0 || code == error::kDiskRead || code == error::kNotPcx ||
                code == error::kVesaMode)
        << int{code};
  }
}

}  // namespace
