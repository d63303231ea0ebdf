#include "files/AutoSave.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "TempDirectory.h"

namespace files {
namespace {

TEST(AutoSaveName, HasThreeDigitsZeroFilled) {
  EXPECT_EQ(AutoSaveName(1), "ZELVA001");
  EXPECT_EQ(AutoSaveName(42), "ZELVA042");
  EXPECT_EQ(AutoSaveName(999), "ZELVA999");
  EXPECT_EQ(AutoSaveName(1000), "ZELVA1000");
}

TEST(FindNextAutoSaveNumber, StopsAtTheFirstGap) {
  struct Case {
    const char* what;
    std::vector<std::string> present;
    std::uint16_t next;
  };
  std::vector<std::string> first99;
  for (int n = 1; n <= 99; ++n)
    first99.push_back(AutoSaveName(static_cast<std::uint16_t>(n)) + ".FRA");
  const Case cases[] = {
      {"none", {}, 1},
      {"gap at three", {"ZELVA001.FRA", "ZELVA002.FRA", "ZELVA004.FRA"}, 3},
      {"only pictures count not", {"ZELVA001.PCX"}, 1},
      {"lower case on disk", {"zelva001.fra", "Zelva002.Fra"}, 3},
      {"series from two", {"ZELVA002.FRA"}, 1},
      {"ninety-nine", first99, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDirectory temp;
    for (const std::string& name : c.present) std::ofstream(temp.path / name) << "x";
    EXPECT_EQ(FindNextAutoSaveNumber(), c.next);
  }
}

}  // namespace
}  // namespace files
