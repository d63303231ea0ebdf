#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Machine.h"
#include "platform/MachineReset.h"
#include "platform/VideoCard.h"

namespace {

using platform::VbeBlock;

std::uint16_t Word(const VbeBlock& block, std::size_t offset) {
  return static_cast<std::uint16_t>(block[offset] | (block[offset + 1] << 8));
}

void ResetCard(const platform::CardProfile& card = {}) {
  platform::detail::ResetVideoCard(card);
}

TEST(VideoCard, StartsInTextModeWithTheDefaultPalette) {
  ResetCard();
  EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Text);
  EXPECT_EQ(platform::CurrentDisplayMode().modeNumber, 3);
  struct Case {
    int index;
    std::uint8_t red, green, blue;
  };
  const Case cases[] = {{0, 0, 0, 0},     {1, 0, 0, 42},     {6, 42, 21, 0},   {9, 21, 21, 63},
                        {15, 63, 63, 63}, {16, 0, 0, 0},     {23, 24, 24, 24}, {31, 63, 63, 63},
                        {32, 0, 0, 63},   {37, 63, 0, 47},   {45, 47, 63, 0},  {55, 0, 16, 63},
                        {57, 39, 31, 63}, {80, 45, 45, 63},  {104, 0, 0, 28},  {130, 21, 14, 28},
                        {176, 0, 0, 16},  {247, 11, 12, 16}, {248, 0, 0, 0},   {255, 0, 0, 0}};
  const std::uint8_t* dac = platform::DacRegisters();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(dac[c.index * 3], c.red);
    EXPECT_EQ(dac[c.index * 3 + 1], c.green);
    EXPECT_EQ(dac[c.index * 3 + 2], c.blue);
  }
}

TEST(VideoCard, ControllerInfoCarriesTheSignatureOnlyWithVbe) {
  ResetCard();
  VbeBlock block{};
  EXPECT_EQ(platform::VbeControllerInfo(block), 0x004F);
  EXPECT_EQ(std::memcmp(block.data(), "VESA", 4), 0);

  platform::CardProfile noVbe;
  noVbe.vbePresent = false;
  ResetCard(noVbe);
  VbeBlock untouched{};
  EXPECT_NE(platform::VbeControllerInfo(untouched), 0x004F);
  EXPECT_NE(std::memcmp(untouched.data(), "VESA", 4), 0);
  EXPECT_NE(platform::VbeSetMode(0x101), 0x004F);
}

TEST(VideoCard, ModeInfoGivesTheFieldsTheDriverReads) {
  struct Case {
    std::uint16_t mode;
    std::uint16_t bytesPerLine;
    std::uint8_t bitsPerPixel;
  };
  const Case cases[] = {{0x101, 640, 8}, {0x110, 1280, 15}, {0x117, 2048, 16}, {0x11B, 3840, 24}};
  platform::CardProfile profile;
  profile.granularityKB = 4;
  ResetCard(profile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    VbeBlock block{};
    ASSERT_EQ(platform::VbeModeInfo(c.mode, block), 0x004F);
    EXPECT_EQ(block[0] & 0x01, 0x01);
    EXPECT_EQ(block[2] & 0x04, 0x04);
    EXPECT_EQ(Word(block, 4), 4);
    EXPECT_EQ(Word(block, 6), 64);
    EXPECT_EQ(Word(block, 8), 0xA000);
    EXPECT_EQ(Word(block, 16), c.bytesPerLine);
    EXPECT_EQ(block[25], c.bitsPerPixel);
  }
}

TEST(VideoCard, ModesBeyondTheMemoryOrNotOfferedAreRefused) {
  platform::CardProfile profile;
  profile.memoryKB = 1024;
  profile.offeredModes = {0x101, 0x11B};
  ResetCard(profile);
  VbeBlock block{};
  ASSERT_EQ(platform::VbeModeInfo(0x11B, block), 0x004F);
  EXPECT_EQ(block[0] & 0x01, 0x00);  // 3840 x 1024 bytes do not fit 1 MB
  EXPECT_NE(platform::VbeSetMode(0x11B), 0x004F);
  EXPECT_NE(platform::VbeModeInfo(0x103, block), 0x004F);
  EXPECT_EQ(platform::VbeSetMode(0x101), 0x004F);
  EXPECT_EQ(platform::CurrentDisplayMode().width, 640);
}

TEST(VideoCard, WindowBIsWriteableWhenWindowAIsNot) {
  platform::CardProfile profile;
  profile.windowAWritable = false;
  ResetCard(profile);
  VbeBlock block{};
  ASSERT_EQ(platform::VbeModeInfo(0x101, block), 0x004F);
  EXPECT_EQ(block[2] & 0x04, 0);
  EXPECT_EQ(block[3] & 0x04, 0x04);
  EXPECT_EQ(Word(block, 10), 0xA000);
}

TEST(VideoCard, WindowShowsPositionTimesGranularityAndCountsSwitches) {
  platform::CardProfile profile;
  profile.granularityKB = 4;
  ResetCard(profile);
  ASSERT_EQ(platform::VbeSetMode(0x112), 0x004F);
  const std::uint32_t before = platform::BankSwitchCount();
  platform::VbeSetWindowPosition(0, 16);  // 16 x 4 KB = bank 1
  EXPECT_EQ(platform::BankSwitchCount(), before + 1);
  platform::VideoWindow(0)[5] = 0x5A;
  EXPECT_EQ(platform::VideoMemory()[65536 + 5], 0x5A);
  // A window placed past the memory still has 64 KB behind it.
  platform::VbeSetWindowPosition(0, 0xFFFF);
  platform::VideoWindow(0)[65535] = 1;
}

TEST(VideoCard, ModeSetClearsMemoryAndReloadsTheDefaultPalette) {
  ResetCard();
  ASSERT_EQ(platform::VbeSetMode(0x101), 0x004F);
  platform::VideoWindow(0)[100] = 7;
  const std::uint8_t red[3] = {1, 2, 3};
  platform::DacSetBlock(0, 1, red);
  platform::BiosSetVideoMode(0x13);
  EXPECT_EQ(platform::VideoMemory()[100], 0);
  EXPECT_EQ(platform::DacRegisters()[2], 0);
  EXPECT_EQ(platform::CurrentDisplayMode().bytesPerLine, 320);
  platform::VideoWindow(0)[100] = 7;
  platform::BiosSetVideoMode(0x80 | 0x13);  // bit 7 keeps the memory
  EXPECT_EQ(platform::VideoMemory()[100], 7);
  platform::BiosSetVideoMode(3);
  EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Text);
}

TEST(VideoCardDac, PortsWriteAndReadTriplesWithAutoIncrement) {
  ResetCard();
  const std::uint64_t writes = platform::DacWriteCount();
  platform::PortOut(0x3C8, 254);
  const std::uint8_t levels[] = {10, 20, 30, 40, 50, 0x7F};
  for (const std::uint8_t level : levels) platform::PortOut(0x3C9, level);
  EXPECT_GT(platform::DacWriteCount(), writes);
  platform::PortOut(0x3C7, 254);
  std::uint8_t read[6];
  for (std::uint8_t& level : read) level = platform::PortIn(0x3C9);
  const std::uint8_t expected[6] = {10, 20, 30, 40, 50, 0x3F};  // 6-bit registers
  EXPECT_EQ(std::memcmp(read, expected, 6), 0);
}

TEST(VideoCardDac, BlocksAndGreySums) {
  ResetCard();
  const std::uint8_t table[9] = {63, 0, 0, 0, 63, 0, 10, 20, 30};
  platform::DacSetBlock(100, 3, table);
  std::uint8_t back[9];
  platform::DacGetBlock(100, 3, back);
  EXPECT_EQ(std::memcmp(back, table, 9), 0);
  platform::DacSumToGrey(100, 3);
  platform::DacGetBlock(100, 3, back);
  // 30/59/11 weights, rounded: 18.9 -> 19, 37.17 -> 37, 18.1 -> 18.
  const std::uint8_t grey[9] = {19, 19, 19, 37, 37, 37, 18, 18, 18};
  EXPECT_EQ(std::memcmp(back, grey, 9), 0);
}

TEST(VideoCard, RendersThroughTheDacOrThePixelFormat) {
  ResetCard();
  platform::BiosSetVideoMode(0x13);
  const std::uint8_t entry[3] = {32, 63, 1};
  platform::DacSetBlock(5, 1, entry);
  platform::VideoWindow(0)[321] = 5;
  std::vector<std::uint32_t> pixels(320 * 200);
  platform::RenderGraphics(pixels.data());
  EXPECT_EQ(pixels[321], 0xFF81FF04u);  // 32*255/63 = 129, 1*255/63 = 4

  ASSERT_EQ(platform::VbeSetMode(0x10E), 0x004F);  // 320x200x16
  std::uint8_t* window = platform::VideoWindow(0);
  window[2] = 0x1F;  // pixel 1: blue at full level
  window[3] = 0xF8;  // red at full level
  pixels.assign(320 * 200, 0);
  platform::RenderGraphics(pixels.data());
  EXPECT_EQ(pixels[1], 0xFFFF00FFu);
}

}  // namespace
