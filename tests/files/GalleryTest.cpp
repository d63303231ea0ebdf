// The example gallery in examples/GALLERY.PAR: every type has an entry, every entry reads
// cleanly and names a colour map that is shipped beside it.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "files/ParFile.h"

namespace files {
namespace {

using engine::fractalParams;

const std::filesystem::path kExamples = ZELVARIN_EXAMPLES_DIR;
const std::string kGallery = (kExamples / "GALLERY.PAR").string();

// Formulas that no gallery entry uses, set before each entry is read: an entry whose formula
// does not parse leaves them standing.
constexpr const char* kOutsideMarker = "12345";
constexpr const char* kInsideMarker = "54321";

class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(kGallery)) << kGallery;
    engine::InitEngine();
    engine::InitFractalParams();
    ResetParFile();
    count = ListParEntries(kGallery, list);
  }
  void TearDown() override { ResetParFile(); }

  ParList list{};
  int count = 0;
};

TEST_F(GalleryTest, ListsAnEntryForEveryFractalType) {
  ASSERT_GE(count, engine::kFractalTypeCount);
  std::set<int> types;
  for (std::size_t i = 0; std::cmp_less(i, count); ++i) {
    ReadParEntry(kGallery, list[i].entryNumber);
    types.insert(fractalParams.fractalType);
  }
  for (int type = 1; type <= engine::kFractalTypeCount; ++type) {
    EXPECT_EQ(types.count(type), 1U) << "no entry of type " << engine::FractalType(type).name;
  }
}

TEST_F(GalleryTest, EntryNamesAreDistinctUpperCaseDosNames) {
  std::set<std::string> names;
  for (std::size_t i = 0; std::cmp_less(i, count); ++i) {
    const std::string name = list[i].name.str();
    SCOPED_TRACE(name);
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 8U);
    for (const char c : name) {
      EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c)) ||
                  std::isdigit(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(names.insert(name).second) << "the name is used twice";
  }
}

TEST_F(GalleryTest, EveryEntrySetsValidFormulasAndAShippedMap) {
  for (std::size_t i = 0; std::cmp_less(i, count); ++i) {
    SCOPED_TRACE(list[i].name.str());
    engine::SetFractalType(1);
    engine::SetMapFile("");
    for (auto* set : {engine::SetOutsideRed, engine::SetOutsideGreen, engine::SetOutsideBlue}) {
      ASSERT_EQ(set(kOutsideMarker), 0);
    }
    for (auto* set : {engine::SetInsideRed, engine::SetInsideGreen, engine::SetInsideBlue}) {
      ASSERT_EQ(set(kInsideMarker), 0);
    }
    const std::string outsideMarker = fractalParams.outsideRed.str();
    const std::string insideMarker = fractalParams.insideRed.str();

    ReadParEntry(kGallery, list[i].entryNumber);

    EXPECT_NE(fractalParams.outsideRed.str(), outsideMarker);
    EXPECT_NE(fractalParams.insideRed.str(), insideMarker);
    EXPECT_EQ(fractalParams.outsideGreen.str(), fractalParams.outsideRed.str());
    EXPECT_EQ(fractalParams.insideBlue.str(), fractalParams.insideRed.str());
    const std::string map = fractalParams.mapFile.str();
    ASSERT_FALSE(map.empty());
    EXPECT_TRUE(std::filesystem::exists(kExamples / map)) << map;
  }
}

}  // namespace
}  // namespace files
