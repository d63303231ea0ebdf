// The colour maps shipped in examples/ load with the program's reader and are written exactly
// as the program writes a map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FakeDac.h"
#include "graphics/ColourMap.h"

namespace {

using graphics::Palette;
using graphics::PaletteEntry;

struct ExampleCase {
  const char* name;
  PaletteEntry first;
  PaletteEntry last;
  bool cyclic;  // runs smoothly from register 255 on into register 0, for colour cycling
};

int Step(const PaletteEntry& a, const PaletteEntry& b) {
  return std::max(
      {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

TEST(ExampleMaps, LoadAndAreWrittenAsTheProgramWritesThem) {
  const ExampleCase cases[] = {
      {"FIRE.MAP", {0, 0, 0}, {63, 63, 63}, false},
      {"OCEAN.MAP", {0, 0, 8}, {63, 63, 63}, false},
      {"RAINBOW.MAP", {63, 16, 16}, {63, 15, 16}, true},
      {"GREY.MAP", {0, 0, 0}, {63, 63, 63}, false},
      {"SUNSET.MAP", {4, 0, 16}, {63, 60, 34}, false},
      {"ICE.MAP", {0, 0, 0}, {63, 63, 63}, false},
  };
  for (const ExampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = std::filesystem::path(ZELVARIN_EXAMPLES_DIR) / c.name;
    testsupport::FillFakeDacWithPattern();
    Palette palette;
    ASSERT_EQ(graphics::LoadColourMap(path.string(), palette, testsupport::FakeDac()), 0);
    EXPECT_EQ(testsupport::fakeDac.blockWrites, 1);

    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, graphics::FormatColourMap(palette));

    EXPECT_EQ(Step(palette.entries[0], c.first), 0);
    EXPECT_EQ(Step(palette.entries[255], c.last), 0);
    int largestStep = 0;
    for (std::size_t i = 0; i + 1 < 256; ++i) {
      largestStep = std::max(largestStep, Step(palette.entries[i], palette.entries[i + 1]));
    }
    if (c.cyclic)
      largestStep = std::max(largestStep, Step(palette.entries[255], palette.entries[0]));
    EXPECT_LE(largestStep, 2) << "neighbouring registers jump";
  }
}

}  // namespace
