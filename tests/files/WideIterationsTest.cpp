// Max Iteration past the 16-bit word of the value block: read from parameter files, written
// back by the entry writer, carried by the PNG values chunk beside the block.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "TempDirectory.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/DeepView.h"
#include "files/ParFile.h"
#include "files/PngPicture.h"

namespace files {
namespace {

using engine::fractalParams;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

class WideIterationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::InitEngine();
    engine::InitFractalParams();
    engine::ClearDeepView();
    ResetParFile();
    engine::SetWindow(0, 0, 640, 480);
  }
  void TearDown() override { ResetParFile(); }

  void ReadEntryText(const std::string& text) {
    WriteBytes("I.PAR", "I {\r\n type=mandel " + text + "\r\n }\r\n");
    engine::InitFractalParams();
    ReadParEntry("I.PAR", 1);
  }

  testsupport::TempDirectory dir;
};

TEST_F(WideIterationsTest, MaxiterIsReadAsTheCountItSays) {
  struct Case {
    const char* text;
    std::uint32_t want;
  };
  for (const Case& c : {Case{"maxiter=200000", 200000}, Case{"maxiter=2147483647", 2147483647},
                        Case{"maxiter=65535", 65535}, Case{"maxiter=65536", 65536},
                        // Beyond 2^31 - 1 the most there is; signed values read as the dialog's
                        // 16-bit field reads them.
                        Case{"maxiter=99999999999999", 2147483647}, Case{"maxiter=-1", 65535},
                        Case{"maxiter=+70000", 70000}, Case{"maxiter=-65537", 65535}}) {
    SCOPED_TRACE(c.text);
    ReadEntryText(std::string(c.text));
    EXPECT_EQ(fractalParams.maxIter, c.want);
  }
}

// The entry's count goes through the entry writer and the PNG chunk whole; the value block
// beside it keeps 65535, and a count that fits writes no field of its own.
TEST_F(WideIterationsTest, AWideCountRoundTripsThroughTheEntryWriterAndThePngChunk) {
  ReadEntryText("maxiter=200000");
  ASSERT_EQ(fractalParams.maxIter, 200000u);
  WriteParEntry("W.PAR", "WIDE", "");
  EXPECT_NE(ReadBytes("W.PAR").find("maxiter=200000"), std::string::npos) << ReadBytes("W.PAR");

  const PictureValues values = CurrentPictureValues(64, 48, 1, PictureOrigin::Offscreen);
  EXPECT_EQ(values.maxIter, 200000u);
  engine::FractalParams inBlock;
  engine::DecodePersistentBlock(values.block, inBlock);
  EXPECT_EQ(inBlock.maxIter, 65535u);
  const std::vector<std::uint8_t> chunk = EncodePictureValues(values);
  PictureValues back;
  ASSERT_EQ(DecodePictureValues(chunk, back), PngReadStatus::Ok);
  EXPECT_EQ(back.maxIter, 200000u);
  EXPECT_TRUE(back.otherFields.empty());
  engine::InitFractalParams();
  ApplyPictureValues(back);
  EXPECT_EQ(fractalParams.maxIter, 200000u);

  engine::InitFractalParams();
  ReadParEntry("W.PAR", 1);
  EXPECT_EQ(fractalParams.maxIter, 200000u);

  // 65535 is the block's own: no ITER field, the chunk as it has always been.
  engine::SetMaxIter(65535);
  const PictureValues narrow = CurrentPictureValues(64, 48, 1, PictureOrigin::Offscreen);
  EXPECT_EQ(narrow.maxIter, 0u);
  const std::vector<std::uint8_t> narrowChunk = EncodePictureValues(narrow);
  EXPECT_EQ(std::string(narrowChunk.begin(), narrowChunk.end()).find("ITER"), std::string::npos);
  EXPECT_EQ(chunk.size(), narrowChunk.size() + 12);
}

// A damaged ITER field refuses the values rather than drawing another count.
TEST_F(WideIterationsTest, AnIterFieldOfTheWrongSizeOrRangeIsRefused) {
  engine::SetMaxIter(200000);
  const std::vector<std::uint8_t> chunk =
      EncodePictureValues(CurrentPictureValues(8, 8, 1, PictureOrigin::Offscreen));
  const std::size_t at = std::string(chunk.begin(), chunk.end()).find("ITER");
  ASSERT_NE(at, std::string::npos);
  struct Case {
    const char* name;
    std::uint32_t length;
    std::uint32_t value;
  };
  for (const Case& c :
       {Case{"three bytes", 3, 200000}, Case{"a count that fits the block", 4, 65535},
        Case{"past 2^31 - 1", 4, 2147483648u}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bad(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(at));
    for (const char t : {'I', 'T', 'E', 'R'}) bad.push_back(static_cast<std::uint8_t>(t));
    for (int shift = 0; shift < 32; shift += 8) {
      bad.push_back(static_cast<std::uint8_t>(c.length >> shift));
    }
    for (std::uint32_t i = 0; i < c.length; ++i) {
      bad.push_back(static_cast<std::uint8_t>(c.value >> (8 * i)));
    }
    PictureValues values;
    EXPECT_EQ(DecodePictureValues(bad, values), PngReadStatus::BadValues);
  }
}

}  // namespace
}  // namespace files
