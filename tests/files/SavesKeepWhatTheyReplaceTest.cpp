// Every save of a picture, values, colour map, parameter file or screenshot on a disk that
// fills up during the write: the file it would replace stays as it was, and a new name leaves
// nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "TempDirectory.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/iterate/ComplexMath.h"
#include "files/ParFile.h"
#include "files/PcxFile.h"
#include "graphics/GraphicsTestMachine.h"
#include "graphics/VesaScreen.h"
#include "platform/PngWriter.h"

namespace {

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Entries(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

struct SaveCase {
  const char* name;
  const char* file;
  std::function<bool()> save;  // true when the save reports success
  rlim_t room = 1024;          // bytes a file may grow to on the full disk
};

class SavesKeepWhatTheyReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    graphics_test::StartMachine();
    files::pcxFile.Init();
    engine::InitComplex();
    engine::InitEngine();
    engine::InitFractalParams();
    ASSERT_EQ(graphics::vesaScreen.SetModeByIndex(1), 0);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        graphics::vesaScreen.PutPixel(x, y, {static_cast<std::uint8_t>(x * 7 + y), 0, 0});
      }
    }
  }
  void TearDown() override {
    files::pcxFile.Done();
    graphics::vesaScreen.Done();
  }
};

TEST_F(SavesKeepWhatTheyReplace, AFullDiskKeepsTheOldFileAndLeavesNoNewOne) {
  const std::vector<std::uint32_t> pixels(64 * 64, 0x00123456u);
  const SaveCase cases[] = {
      {"picture", "PIC.PCX",
       [] { return files::pcxFile.SavePicture(0, 0, 319, 199, "PIC.PCX", 8) == error::kNone; }},
      {"values", "VAL.FRA", [] { return engine::SaveValues("VAL.FRA") == error::kNone; }},
      {"colour map", "COL.MAP",
       [] { return graphics::vesaScreen.SaveColourMap("COL.MAP") == error::kNone; }},
      {"parameter file", "NEW.PAR",
       [] {
         files::WriteParEntry("NEW.PAR", "ENTRY", "a comment");
         return std::filesystem::exists("NEW.PAR");
       },
       32},
      {"screenshot", "SHOT.png",
       [&pixels] { return platform::WritePng("SHOT.png", 64, 64, pixels.data()); },
       64},  // a compressed screenshot of one colour is small
  };
  const std::string old(5000, 'o');
  for (const SaveCase& c : cases) {
    for (const bool existing : {false, true}) {
      // A parameter file that exists is appended to, not replaced.
      if (existing && std::string(c.file) == "NEW.PAR") continue;
      SCOPED_TRACE(testing::Message() << c.name << (existing ? " over an old file" : " new"));
      testsupport::TempDirectory temp;
      if (existing) std::ofstream(temp.path / c.file, std::ios::binary) << old;
      bool saved = true;
      {
        testsupport::FileSizeLimit full(c.room);
        saved = c.save();
      }
      EXPECT_FALSE(saved);
      if (existing) {
        EXPECT_EQ(Contents(temp.path / c.file), old);
        EXPECT_EQ(Entries(temp.path), std::vector<std::string>{c.file});
      } else {
        EXPECT_TRUE(Entries(temp.path).empty());
      }
      // With room on the disk the same save replaces the file.
      EXPECT_TRUE(c.save());
      EXPECT_NE(Contents(temp.path / c.file), old);
      EXPECT_EQ(Entries(temp.path), std::vector<std::string>{c.file});
    }
  }
}

}  // namespace
