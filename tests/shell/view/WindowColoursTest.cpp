// The window view's colours: indices read back from a drawing's pixels, and the colour keys on
// the window's own palette.
#include "shell/view/WindowColours.h"

#include <gtest/gtest.h>

#include "platform/Keyboard.h"

namespace {

using shell::WindowColours;

// A palette whose entries differ: entry i is (i mod 64, (i / 4) mod 64, 63 - i mod 64).
graphics::Palette Distinct() {
  graphics::Palette palette;
  for (std::size_t i = 0; i < 256; ++i) {
    palette.entries[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 4 % 64),
                          static_cast<std::uint8_t>(63 - i % 64)};
  }
  return palette;
}

TEST(WindowColours, EveryIndexIsReadBackFromItsPixelAsTheRendererColoursIt) {
  const graphics::Palette& index = WindowColours::IndexPalette();
  for (unsigned i = 0; i < 256; ++i) {
    // Level x 4, as the renderer gives an 8-bit picture's channels.
    const std::uint32_t pixel = (std::uint32_t{index.entries[i].red} * 4u) << 16 |
                                (std::uint32_t{index.entries[i].green} * 4u) << 8 |
                                std::uint32_t{index.entries[i].blue} * 4u;
    EXPECT_EQ(WindowColours::IndexOfPixel(pixel), i);
  }
}

TEST(WindowColours, KeysChangeTheWindowsPaletteAndHomeGivesTheDrawingsBack) {
  WindowColours colours;
  const graphics::Palette drawn = Distinct();
  colours.Follow(drawn);
  EXPECT_FALSE(colours.Changed());
  EXPECT_EQ(colours.PixelOf(5), 0xFF000000u | (5u * 4u) << 16 | (1u * 4u) << 8 | (58u * 4u));

  // A cycling pass forward moves every colour of 1..254 on by one register.
  EXPECT_EQ(colours.HandleKey(' '), WindowColours::KeyOutcome::Taken);
  EXPECT_TRUE(colours.cycling);
  colours.CyclePass();
  EXPECT_TRUE(colours.Changed());
  for (std::size_t i = 2; i < 255; ++i) {
    EXPECT_EQ(colours.Colours().entries[i].red, drawn.entries[i - 1].red) << i;
  }
  EXPECT_EQ(colours.Colours().entries[0].red, drawn.entries[0].red);
  // A drawing's palette no longer replaces colours a key has changed.
  colours.Follow(graphics::Palette{});
  EXPECT_EQ(colours.Colours().entries[2].red, drawn.entries[1].red);

  EXPECT_EQ(colours.HandleKey(platform::kKeyHome), WindowColours::KeyOutcome::Recoloured);
  EXPECT_EQ(colours.Colours().entries[7].blue, drawn.entries[7].blue);
  EXPECT_EQ(colours.Colours().entries[7].red, drawn.entries[7].red);

  EXPECT_EQ(colours.HandleKey(static_cast<std::uint16_t>(platform::kScanDel << 8 | 0xE0)),
            WindowColours::KeyOutcome::Recoloured);
  for (const graphics::PaletteEntry& entry : colours.Colours().entries) {
    EXPECT_EQ(entry.red, entry.green);
    EXPECT_EQ(entry.red, entry.blue);
  }

  // Up and Down keep the pause within its range; keys of no colour meaning are left alone.
  colours.pauseMs = WindowColours::kShortestPauseMs;
  EXPECT_EQ(colours.HandleKey(platform::kKeyUp), WindowColours::KeyOutcome::Taken);
  EXPECT_EQ(colours.pauseMs, WindowColours::kShortestPauseMs);
  EXPECT_EQ(colours.HandleKey('x'), WindowColours::KeyOutcome::NotColourKey);
  EXPECT_EQ(colours.HandleKey(platform::kKeyPgUp), WindowColours::KeyOutcome::NotColourKey);
}

}  // namespace
