#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "GraphicsTestMachine.h"
#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"
#include "platform/VideoCard.h"

namespace {

using graphics::Colour3;
using graphics::vesaScreen;
using graphics_test::StartMachine;

std::uint32_t MemoryWord(std::uint32_t address) {
  const std::uint8_t* memory = platform::VideoMemory();
  return memory[address] | (std::uint32_t{memory[address + 1]} << 8);
}

// A colour that differs per pixel and per channel, so a swap or a skipped pixel shows.
Colour3 Pattern(int x, int y, int depth) {
  if (depth == 8) return {static_cast<std::uint8_t>(x * 7 + y * 3 + 1), 0, 0};
  return {static_cast<std::uint8_t>(x * 5 + y), static_cast<std::uint8_t>(255 - x * 3),
          static_cast<std::uint8_t>(x + y * 11 + 17)};
}

// What the pixel format keeps of a colour.
Colour3 Stored(Colour3 c, int depth) {
  switch (depth) {
    case 8:
      return {c[0], 0, 0};
    case 15:
      return {static_cast<std::uint8_t>(c[0] & 0xF8), static_cast<std::uint8_t>(c[1] & 0xF8),
              static_cast<std::uint8_t>(c[2] & 0xF8)};
    case 16:
      return {static_cast<std::uint8_t>(c[0] & 0xF8), static_cast<std::uint8_t>(c[1] & 0xFC),
              static_cast<std::uint8_t>(c[2] & 0xF8)};
    default:
      return c;
  }
}

TEST(VideoModeTable, RowsFollowDepthTimesFivePlusClass) {
  ASSERT_EQ(graphics::kVideoModeTable.size(), 20u);
  static constexpr int kWidths[5] = {320, 640, 800, 1024, 1280};
  static constexpr int kDepths[4] = {8, 15, 16, 24};
  static constexpr std::uint16_t kModes[20] = {0x013, 0x101, 0x103, 0x105, 0x107, 0x10D, 0x110,
                                               0x113, 0x116, 0x119, 0x10E, 0x111, 0x114, 0x117,
                                               0x11A, 0x10F, 0x112, 0x115, 0x118, 0x11B};
  for (int row = 1; row <= 20; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(graphics::VideoModeRow(row).width, kWidths[(row - 1) % 5]);
    EXPECT_EQ(graphics::VideoModeRow(row).bitsPerPixel, kDepths[(row - 1) / 5]);
    EXPECT_EQ(graphics::VideoModeRow(row).modeNumber, kModes[row - 1]);
  }
  EXPECT_EQ(graphics::VideoModeRow(14).videoMemoryKB, 1024);
  EXPECT_EQ(graphics::VideoModeRow(9).videoMemoryKB, 2048);
}

TEST(VesaScreenSetMode, PicksTheRowOfTheLargerClass) {
  struct Case {
    std::uint16_t width, height;
    std::uint8_t depth;
    ErrorCode code;
    std::uint16_t row, maxX, maxY, bytesPerLine;
  };
  const Case cases[] = {
      {319, 199, 8, 0, 1, 319, 199, 320},    {320, 200, 8, 0, 1, 319, 199, 320},
      {300, 190, 8, 0, 1, 319, 199, 320},    {1024, 600, 16, 0, 14, 1023, 599, 2048},
      {640, 200, 8, 0, 2, 639, 199, 640},    {1280, 1024, 24, 0, 20, 1279, 1023, 3840},
      {801, 100, 15, 0, 9, 1023, 199, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << int{c.depth});
    StartMachine();
    EXPECT_EQ(vesaScreen.SetMode(c.width, c.height, c.depth), c.code);
    EXPECT_EQ(vesaScreen.modeIndex, c.row);
    EXPECT_EQ(vesaScreen.MaxX(), c.maxX);
    EXPECT_EQ(vesaScreen.MaxY(), c.maxY);
    EXPECT_EQ(vesaScreen.bytesPerLine, c.bytesPerLine);
    EXPECT_EQ(platform::CurrentDisplayMode().modeNumber, graphics::VideoModeRow(c.row).modeNumber);
  }
}

TEST(VesaScreenSetMode, RefusesSizesAndDepthsWithoutARowAndSetsNoMode) {
  struct Case {
    std::uint16_t width, height;
    std::uint8_t depth;
  };
  const Case cases[] = {{1281, 200, 8}, {640, 1025, 8}, {640, 480, 32}, {640, 480, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << int{c.depth});
    StartMachine();
    ASSERT_EQ(vesaScreen.SetMode(640, 480, 8), 0);
    EXPECT_EQ(vesaScreen.SetMode(c.width, c.height, c.depth), error::kVesaMode);
    EXPECT_EQ(vesaScreen.modeIndex, 2);  // unchanged
    EXPECT_EQ(platform::CurrentDisplayMode().modeNumber, 0x101);
  }
}

TEST(VesaScreenSetMode, WithoutVbeOnlyRowOneCanBeSet) {
  platform::MachineProfile profile;
  profile.card.vbePresent = false;
  for (int row = 1; row <= 20; ++row) {
    SCOPED_TRACE(row);
    StartMachine(profile);
    EXPECT_EQ(vesaScreen.SetModeByIndex(static_cast<std::uint16_t>(row)),
              row == 1 ? error::kNone : error::kNoVesa);
    EXPECT_EQ(vesaScreen.modeIndex, row == 1 ? 1 : 0);
  }
}

TEST(VesaScreenSetMode, AModeTheCardDoesNotOfferGivesTen) {
  platform::MachineProfile profile;
  profile.card.offeredModes = {0x101};
  StartMachine(profile);
  EXPECT_EQ(vesaScreen.SetMode(800, 600, 8), error::kVesaMode);
  EXPECT_EQ(vesaScreen.modeIndex, 0);
}

TEST(VesaScreenPixels, PackedWordsAtFifteenAndSixteenBits) {
  struct Case {
    std::uint8_t depth;
    Colour3 colour;
    std::uint32_t word;
  };
  const Case cases[] = {{16, {255, 255, 255}, 0xFFFF}, {15, {255, 255, 255}, 0x7FFF},
                        {16, {0xF8, 0, 0}, 0xF800},    {16, {0, 0xFC, 0}, 0x07E0},
                        {15, {0, 0, 0xF8}, 0x001F},    {15, {0x08, 0x10, 0x18}, 0x0443}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.depth});
    StartMachine();
    ASSERT_EQ(vesaScreen.SetMode(640, 480, c.depth), 0);
    vesaScreen.PutPixel(3, 1, c.colour);
    EXPECT_EQ(MemoryWord(1280 + 6), c.word);
    EXPECT_EQ(vesaScreen.GetPixel(3, 1), Stored(c.colour, c.depth));
  }
}

TEST(VesaScreenPixels, TwentyFourBitPixelsSplitAcrossBanks) {
  // 640 x 3 = 1920 bytes a line; line 34 starts at 65280. Pixel 85 of it lies at 65535 (FFFFh);
  // on line 68 (130560) pixel 170 lies at 131070 (FFFEh of bank 1).
  struct Case {
    int x, y;
    std::uint32_t address;
  };
  const Case cases[] = {{85, 34, 65535}, {170, 68, 131070}, {84, 34, 65532}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    StartMachine();
    ASSERT_EQ(vesaScreen.SetMode(640, 480, 24), 0);
    const Colour3 colour = {0x11, 0x22, 0x33};
    vesaScreen.PutPixel(c.x, c.y, colour);
    const std::uint8_t* memory = platform::VideoMemory();
    EXPECT_EQ(memory[c.address], 0x33);
    EXPECT_EQ(memory[c.address + 1], 0x22);
    EXPECT_EQ(memory[c.address + 2], 0x11);
    EXPECT_EQ(vesaScreen.currentBank, (c.address + 2) >> 16);  // stays on the higher bank
    vesaScreen.SetBank(0);
    EXPECT_EQ(vesaScreen.GetPixel(c.x, c.y), colour);
  }
}

TEST(VesaScreenBanks, TheCacheSwitchesOnlyOnABankChange) {
  StartMachine();
  ASSERT_EQ(vesaScreen.SetMode(640, 480, 8), 0);
  const std::uint32_t start = platform::BankSwitchCount();
  for (int x = 0; x < 640; ++x) vesaScreen.PutPixel(x, 0, {1, 0, 0});
  EXPECT_EQ(platform::BankSwitchCount(), start);
  vesaScreen.PutPixel(0, 200, {1, 0, 0});  // bank 1
  vesaScreen.PutPixel(1, 200, {1, 0, 0});
  EXPECT_EQ(platform::BankSwitchCount(), start + 1);
  EXPECT_EQ(vesaScreen.bankPosition, 1);
}

TEST(VesaScreenBanks, PositionIsInGranularityUnitsThroughTheWriteableWindow) {
  platform::MachineProfile profile;
  profile.card.granularityKB = 16;
  profile.card.windowAWritable = false;
  StartMachine(profile);
  ASSERT_EQ(vesaScreen.SetMode(640, 480, 8), 0);
  EXPECT_EQ(vesaScreen.window, 1);
  vesaScreen.PutPixel(5, 300, {9, 0, 0});  // 192005: bank 2, position 8
  EXPECT_EQ(vesaScreen.bankPosition, 8);
  EXPECT_EQ(platform::VideoMemory()[300 * 640 + 5], 9);
}

TEST(VesaScreenLines, ALineCrossingABankMovesInTwoPieces) {
  StartMachine();
  ASSERT_EQ(vesaScreen.SetMode(640, 480, 8), 0);
  graphics::LineBuffer line{};
  line[0] = 8;
  for (std::size_t x = 0; x < 640; ++x) line[1 + x] = static_cast<std::uint8_t>(x * 3 + 1);
  vesaScreen.SetBank(0);
  const std::uint32_t start = platform::BankSwitchCount();
  vesaScreen.PutLine(102, 0, 639, line);
  EXPECT_EQ(platform::BankSwitchCount(), start + 1);  // bank 0 is mapped, bank 1 once
  const std::uint8_t* memory = platform::VideoMemory();
  // Line 102 starts at 65280: pixels 0..255 end bank 0, pixels 256..639 start bank 1.
  EXPECT_EQ(memory[65535], line[1 + 255]);
  EXPECT_EQ(memory[65536], line[1 + 256]);
  EXPECT_EQ(std::memcmp(memory + 65280, line.data() + 1, 640), 0);
}

TEST(VesaScreenLines, GetLineThenPutLineReproducesEveryDepth) {
  for (const std::uint8_t depth : std::to_array<std::uint8_t>({8, 15, 16, 24})) {
    SCOPED_TRACE(int{depth});
    StartMachine();
    ASSERT_EQ(vesaScreen.SetMode(640, 480, depth), 0);
    // Line 102 crosses a bank at every depth (at 24 bits line 34 does, pixel 85 split).
    for (const int y : {102, 34, 479}) {
      for (int x = 0; x <= 639; ++x) vesaScreen.PutPixel(x, y, Pattern(x, y, depth));
      graphics::LineBuffer line{};
      vesaScreen.GetLine(y, 0, 639, line);
      EXPECT_EQ(line[0], depth);
      for (int x = 0; x <= 639; ++x) vesaScreen.PutPixel(x, y, {0, 0, 0});
      vesaScreen.PutLine(y, 0, 639, line);
      for (int x = 0; x <= 639; ++x) {
        ASSERT_EQ(vesaScreen.GetPixel(x, y), Stored(Pattern(x, y, depth), depth))
            << "x " << x << " y " << y;
      }
    }
  }
}

TEST(VesaScreenLines, PutRgbLineConvertsBlueGreenRedEntries) {
  for (const std::uint8_t depth : std::to_array<std::uint8_t>({8, 15, 16, 24})) {
    SCOPED_TRACE(int{depth});
    StartMachine();
    ASSERT_EQ(vesaScreen.SetMode(640, 480, depth), 0);
    graphics::RgbLine rgb{};
    const int y = depth == 24 ? 34 : 102;  // crosses a bank
    for (int x = 3; x <= 638; ++x) {
      const Colour3 c = Pattern(x, y, depth);
      const auto at = static_cast<std::size_t>(x * 3);
      rgb[at] = depth == 8 ? c[0] : c[2];
      rgb[at + 1] = c[1];
      rgb[at + 2] = depth == 8 ? c[2] : c[0];
    }
    vesaScreen.PutRgbLine(y, 3, 638, rgb);
    for (int x = 0; x <= 639; ++x) {
      const Colour3 expected =
          x < 3 || x > 638 ? Colour3{0, 0, 0} : Stored(Pattern(x, y, depth), depth);
      ASSERT_EQ(vesaScreen.GetPixel(x, y), expected) << "x " << x;
    }
  }
}

TEST(VesaScreen, VideoMemoryKBIsTheLargestOfTheOfferedRows) {
  struct Case {
    std::vector<std::uint16_t> modes;
    bool vbe;
    std::uint16_t kb;
  };
  const Case cases[] = {{{0x101, 0x105}, true, 1024},
                        {{0x013}, true, 256},
                        {{0x200}, true, 0},
                        {{}, false, 0},
                        {{}, true, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kb);
    platform::MachineProfile profile;
    profile.card.offeredModes = c.modes;
    profile.card.vbePresent = c.vbe;
    StartMachine(profile);
    EXPECT_EQ(graphics::VideoMemoryKB(), c.kb);
  }
}

TEST(VesaScreen, ColourCountFollowsTheDepth) {
  StartMachine();
  const std::pair<std::uint8_t, std::uint32_t> cases[] = {
      {8, 256}, {15, 32768}, {16, 65536}, {24, 16777216}};
  for (const auto& [depth, count] : cases) {
    ASSERT_EQ(vesaScreen.SetMode(320, 200, depth), 0);
    EXPECT_EQ(vesaScreen.ColourCount(), count);
  }
}

TEST(VesaScreenDac, ColoursThroughPortsBlocksAndGreySum) {
  StartMachine();
  vesaScreen.SetDacColour(200, 10, 20, 30);
  std::uint8_t red = 0, green = 0, blue = 0;
  vesaScreen.GetDacColour(200, red, green, blue);
  EXPECT_EQ(red, 10);
  EXPECT_EQ(green, 20);
  EXPECT_EQ(blue, 30);
  graphics::Palette palette;
  for (std::size_t i = 0; i < 256; ++i)
    palette.entries[i] = {std::uint8_t(i % 64), std::uint8_t(63 - i % 64), 5};
  vesaScreen.WriteDacBlock(palette);
  graphics::Palette back;
  vesaScreen.ReadDacBlock(back);
  EXPECT_EQ(std::memcmp(back.bytes(), palette.bytes(), 768), 0);
  vesaScreen.GreySum(1, 1);  // (1, 62, 5): 30 + 3658 + 55 = 3743 -> 37
  vesaScreen.GetDacColour(1, red, green, blue);
  EXPECT_EQ(red, 37);
  EXPECT_EQ(blue, 37);
  vesaScreen.GetDacColour(2, red, green, blue);
  EXPECT_EQ(green, 61);  // untouched
}

}  // namespace
