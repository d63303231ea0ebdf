/*
 * Checks the fractal parameters, their 2000-byte file form and the setters that change them. A
 * block laid out by hand, independently of the encoder, is decoded, encoded, saved and loaded, so
 * an error made alike in both directions still shows. Failed loads and saves must leave the
 * encoded parameters as they were. The setter tests also watch engineState and specialValues,
 * since choosing a type or bailout test changes more than fractalParams.
 */
#include "engine/core/FractalParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FreshProgram.h"
#include "TempDirectory.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/iterate/EscapeTests.h"

namespace engine {
namespace {

using platform::StoreExtended;

// Low byte first: 0xBEEF at offset 2 puts EF in byte 2 and BE in byte 3.
void Put16(PersistentBlock& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The conversion to unsigned keeps the two's complement bits, so -480 becomes FFFFFE20 and is
// stored as 20 FE FF FF.
void Put32(PersistentBlock& b, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// The length byte and the characters are given separately, so a test can store a length that
// disagrees with the text. Nothing is checked here: the caller must keep the characters inside the
// field, or they overwrite the next one.
void PutText(PersistentBlock& b, std::size_t at, std::uint8_t length, const std::string& chars) {
  b[at] = length;
  std::memcpy(b.data() + at + 1, chars.data(), chars.size());
}

// A block with a distinct value in every field, laid out by hand at the file offsets.
PersistentBlock HandMadeBlock() {
  // Starts from all zeros, so the reserved bytes 146 to 155 and 1720 to 1999 stay zero. The
  // encoding test compares against exactly that.
  PersistentBlock b{};
  Put16(b, 0, 17);
  // A value above 32767 shows that the count is read as unsigned.
  Put16(b, 2, 0xBEEF);
  StoreExtended(64.5L, b.data() + 4);
  StoreExtended(-2.25L, b.data() + 14);
  StoreExtended(-1.125L, b.data() + 24);
  StoreExtended(0.75L, b.data() + 34);
  StoreExtended(1.0625L, b.data() + 44);
  // Four ten-byte numbers at offsets 54, 64, 74 and 84.
  for (int i = 0; i < 4; ++i) StoreExtended(10.0L + i, b.data() + 54 + 10 * i);
  b[94] = 2;
  b[95] = 7;
  b[96] = 16;
  b[97] = 1;
  Put32(b, 98, 1);
  Put32(b, 102, 2);
  Put32(b, 106, 640);
  Put32(b, 110, -480);
  Put32(b, 114, 320);
  Put32(b, 118, 240);
  Put32(b, 122, 239);
  StoreExtended(30.0L, b.data() + 126);
  StoreExtended(-45.0L, b.data() + 136);
  PutText(b, 156, 4, "ITER");
  PutText(b, 412, 3, "ZXY");
  PutText(b, 668, 2, "AB");
  PutText(b, 924, 1, "1xx");  // bytes after the length are kept as they stand
  PutText(b, 1180, 5, "2.000");
  // The longest text a length byte allows: its characters fill 1437 to 1691, right up to the next
  // field at 1692.
  PutText(b, 1436, 255, std::string(255, 'Q'));
  b[1692] = 1;
  Put32(b, 1693, 123);
  Put32(b, 1697, -7);
  b[1701] = 1;
  b[1702] = 8;
  b[1703] = 13;
  b[1704] = 16;
  // The field has room for twelve characters, 1706 to 1717. The length byte of 200 must survive a
  // round trip although the text read from it is cut to twelve.
  PutText(b, 1705, 200, "LONGMAPNAME1");  // a length beyond the capacity stays as loaded
  b[1718] = 1;
  b[1719] = 5;
  return b;
}

void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // anyone reads it.
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A snapshot of the parameters as file bytes, so that one comparison covers all saved fields.
// fileErrorStep is not among them, which lets the failure tests expect it to change while the
// block stays equal.
PersistentBlock Current() {
  PersistentBlock block{};
  EncodePersistentBlock(fractalParams, block);
  return block;
}

// Every test starts from a fresh engine. The files are named without a path while DIR.FRA is
// created under temp.path, so the tests rely on the temporary directory being the current one.
class FractalParamsTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::FreshEngine(); }
  testsupport::TempDirectory temp;
};

TEST_F(FractalParamsTest, DecodingAHandMadeBlockFindsEveryFieldAtItsOffset) {
  FractalParams p;
  DecodePersistentBlock(HandMadeBlock(), p);
  EXPECT_EQ(p.fractalType, 17);
  EXPECT_EQ(p.maxIter, 0xBEEF);
  EXPECT_EQ(p.bailout, 64.5L);
  EXPECT_EQ(p.xMin, -2.25L);
  EXPECT_EQ(p.yMin, -1.125L);
  EXPECT_EQ(p.xMax, 0.75L);
  EXPECT_EQ(p.yMax, 1.0625L);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(p.params[i], 10.0L + static_cast<long double>(i));
  EXPECT_EQ(p.drawStyle, 2);
  EXPECT_EQ(p.modeIndex, 7);
  EXPECT_EQ(p.bitsPerPixel, 16);
  EXPECT_EQ(p.invert, 1);
  EXPECT_EQ(p.windowX0, 1);
  EXPECT_EQ(p.windowY0, 2);
  EXPECT_EQ(p.windowX1, 640);
  EXPECT_EQ(p.windowY1, -480);
  EXPECT_EQ(p.halfWidth, 320);
  EXPECT_EQ(p.halfHeight, 240);
  EXPECT_EQ(p.sphereRadius, 239);
  EXPECT_EQ(p.rotateX, 30.0L);
  EXPECT_EQ(p.rotateY, -45.0L);
  EXPECT_EQ(p.outsideRed.view(), "ITER");
  EXPECT_EQ(p.outsideGreen.view(), "ZXY");
  EXPECT_EQ(p.outsideBlue.view(), "AB");
  EXPECT_EQ(p.insideRed.view(), "1");
  EXPECT_EQ(p.insideGreen.view(), "2.000");
  EXPECT_EQ(p.insideBlue.view(), std::string(255, 'Q'));
  EXPECT_EQ(p.interrupted, 1);
  EXPECT_EQ(p.calcPosX, 123);
  EXPECT_EQ(p.calcPosY, -7);
  EXPECT_EQ(p.functionCodes, (std::array<std::uint8_t, 4>{1, 8, 13, 16}));
  EXPECT_EQ(p.mapFile.view(), "LONGMAPNAME1");
  EXPECT_EQ(p.mapFile.RawLength(), 200);
  EXPECT_EQ(p.previewFirst, 1);
  EXPECT_EQ(p.bailoutTest, 5);
}

TEST_F(FractalParamsTest, EncodingGivesTheDecodedBlockBackWithReservedBytesZero) {
  // Fills both reserved ranges with non-zero bytes before decoding. They must not be carried
  // through, so the result has to equal the block without them.
  PersistentBlock withReserved = HandMadeBlock();
  std::memset(withReserved.data() + 146, 0xAA, 10);
  std::memset(withReserved.data() + 1720, 0xBB, 280);
  FractalParams p;
  DecodePersistentBlock(withReserved, p);
  PersistentBlock encoded{};
  EncodePersistentBlock(p, encoded);
  EXPECT_EQ(encoded, HandMadeBlock());
}

TEST_F(FractalParamsTest, AValueFileSavedAndLoadedGivesTheSame2000Bytes) {
  const PersistentBlock block = HandMadeBlock();
  WriteFile("IN.FRA", std::vector<std::uint8_t>(block.begin(), block.end()));
  // The file was written as IN.FRA, so this also checks that the name is found regardless of case.
  ASSERT_EQ(LoadValues("in.fra"), error::kNone);
  EXPECT_EQ(fractalParams.fractalType, 17);
  EXPECT_EQ(engineState.escapeTest, EscapeTestForCode(5)) << "the loaded test is put in force";
  ASSERT_EQ(SaveValues("OUT.FRA"), error::kNone);
  EXPECT_EQ(ReadFile("OUT.FRA"), std::vector<std::uint8_t>(block.begin(), block.end()));
}

TEST_F(FractalParamsTest, AFileOfTheWrongSizeIsRefusedAndChangesNothing) {
  const PersistentBlock block = HandMadeBlock();
  for (const std::size_t size : {std::size_t{0}, std::size_t{1999}, std::size_t{2001}}) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> bytes(size, 0x55);
    // Copies as much of a valid block as fits, so only the size is wrong. At 2001 bytes the whole
    // block is there, followed by one 0x55.
    std::copy_n(block.begin(), std::min(size, block.size()), bytes.begin());
    WriteFile("BAD.FRA", bytes);
    // Differs from the 0xBEEF in the file, so even a partial load would show in the comparison.
    SetMaxIter(77);
    const PersistentBlock before = Current();
    EXPECT_EQ(LoadValues("BAD.FRA"), error::kNotValueFile);
    EXPECT_EQ(fractalParams.fileErrorStep, 1);
    EXPECT_EQ(Current(), before);
  }
}

TEST_F(FractalParamsTest, FailuresReportTheirCodeAndStep) {
  std::filesystem::create_directory(temp.path / "DIR.FRA");
  struct Case {
    const char* what;
    bool load;
    const char* name;
    ErrorCode code;
    std::uint8_t step;
  };
  const Case cases[] = {
      {"missing file", true, "NONE.FRA", error::kDiskRead, 1},
      {"directory", true, "dir.fra", error::kDiskRead, 1},
      {"missing directory", false, "NOWHERE/X.FRA", error::kDiskWrite, 4},
      {"directory in the way", false, "DIR.FRA", error::kDiskWrite, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each row, so a step left by the row before cannot satisfy the check.
    fractalParams.fileErrorStep = 0;
    const PersistentBlock before = Current();
    EXPECT_EQ(c.load ? LoadValues(c.name) : SaveValues(c.name), c.code);
    EXPECT_EQ(fractalParams.fileErrorStep, c.step);
    EXPECT_EQ(Current(), before);
  }
}

TEST_F(FractalParamsTest, LoadingAnUnknownTestCodeKeepsTheTestInForce) {
  PersistentBlock block = HandMadeBlock();
  // No escape test has code 9, yet the number itself is still stored.
  block[1719] = 9;
  Put16(block, 0, 999);  // a type number outside the table
  WriteFile("ODD.FRA", std::vector<std::uint8_t>(block.begin(), block.end()));
  // AND is code 4, not the starting code 0, so keeping the test in force can be told from
  // resetting it.
  SetBailoutTest("AND");
  ASSERT_EQ(LoadValues("ODD.FRA"), error::kNone);
  EXPECT_EQ(fractalParams.bailoutTest, 9);
  EXPECT_EQ(engineState.escapeTest, EscapeTestForCode(4));
  EXPECT_EQ(FractalType(fractalParams.fractalType).name, "MANDEL");
}

TEST_F(FractalParamsTest, StartValues) {
  EXPECT_EQ(fractalParams.fractalType, 1);
  EXPECT_EQ(fractalParams.maxIter, 50);
  EXPECT_EQ(fractalParams.bailout, 4.0L);
  EXPECT_EQ(fractalParams.xMin, -2.0L);
  EXPECT_EQ(fractalParams.yMax, 1.5L);
  // Still the raw lower-case text: the printed form appears only once the formulas are validated.
  EXPECT_EQ(fractalParams.outsideRed.view(), "iter");
  EXPECT_EQ(fractalParams.outsideBlue.view(), "iter");
  EXPECT_EQ(fractalParams.insideRed.view(), "0");
  EXPECT_EQ(fractalParams.insideBlue.view(), "0");
  EXPECT_TRUE(fractalParams.mapFile.empty());
  EXPECT_EQ(fractalParams.drawStyle, 0);
  EXPECT_EQ(fractalParams.windowX1, 0);
  EXPECT_EQ(engineState.escapeTest, EscapeTestForCode(0));
  EXPECT_TRUE(engineState.fpuPresent);
  EXPECT_EQ(specialValues.invertFactor, 1.0L);
  EXPECT_FALSE(engineState.bioMode);
}

// Moves the fields away from their start values first, so that what the type change resets can be
// told from what it leaves alone.
TEST_F(FractalParamsTest, SetFractalTypeResetsOnlyTheTypesOwnFields) {
  SetMaxIter(500);
  SetDrawStyle(2);
  SetPreviewFirst(1);
  SetMapFile("FIRE.MAP");
  SetWindow(0, 0, 640, 480);
  fractalParams.rotateX = 12.0L;
  fractalParams.outsideGreen.Assign("ITER*2");
  SetInvert(1);
  SetBailoutTest("BIO");
  SetFunction(1, "SIN");
  SetFunction(4, "EXP");
  SetCalcPosition(10, 20);
  specialValues.invertFactor = 3.0L;

  SetFractalType(5);

  EXPECT_EQ(fractalParams.fractalType, 5);
  EXPECT_EQ(fractalParams.maxIter, 500);
  EXPECT_EQ(fractalParams.drawStyle, 2);
  EXPECT_EQ(fractalParams.previewFirst, 1);
  EXPECT_EQ(fractalParams.mapFile.view(), "FIRE.MAP");
  EXPECT_EQ(fractalParams.windowX1, 640);
  EXPECT_EQ(fractalParams.rotateX, 12.0L);
  EXPECT_EQ(fractalParams.outsideGreen.view(), "ITER*2");
  // The factor stays although the invert flag is cleared.
  EXPECT_EQ(specialValues.invertFactor, 3.0L);
  EXPECT_EQ(fractalParams.xMin, -2.0L);
  EXPECT_EQ(fractalParams.yMin, -2.0L);
  EXPECT_EQ(fractalParams.xMax, 2.0L);
  EXPECT_EQ(fractalParams.yMax, 2.0L);
  EXPECT_EQ(fractalParams.params, (std::array<Extended, 4>{0.325L, -0.043L, 0, 0}));
  EXPECT_EQ(fractalParams.bailout, 4.0L);
  EXPECT_EQ(fractalParams.bailoutTest, 0);
  EXPECT_EQ(engineState.escapeTest, EscapeTestForCode(0));
  EXPECT_EQ(fractalParams.invert, 0);
  EXPECT_EQ(engineState.posX, 0);
  EXPECT_EQ(engineState.posY, 0);
  // Code 13 is IDENT, so the functions chosen above are dropped in all four slots.
  EXPECT_EQ(fractalParams.functionCodes, (std::array<std::uint8_t, 4>{13, 13, 13, 13}));
}

TEST_F(FractalParamsTest, SetFunctionFindsNamesIgnoringBlanksAndCase) {
  struct Case {
    std::uint8_t slot;
    const char* name;
    std::uint8_t code;
  };
  // Slots are reused on purpose: slot 1 goes from SIN to SQRT, and the unknown name then has to
  // replace that with 13, IDENT, instead of leaving it.
  const Case cases[] = {
      {1, "  SIN  ", 1}, {2, "cos", 0}, {3, "A S I N", 4}, {4, "tanh", 16},
      {1, "SQRT", 12},   {2, "SQR", 8}, {1, "NOPE", 13},   {2, "", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFunction(c.slot, c.name);
    EXPECT_EQ(fractalParams.functionCodes[c.slot - 1u], c.code);
  }
  // Slots count from 1 while the array counts from 0, so 0 and 5 are the nearest numbers that
  // would fall outside it.
  const auto before = fractalParams.functionCodes;
  SetFunction(0, "SIN");
  SetFunction(5, "SIN");
  EXPECT_EQ(fractalParams.functionCodes, before) << "slots outside 1..4 are ignored";
}

TEST_F(FractalParamsTest, FunctionNameGivesTheFirstRowOfACode) {
  EXPECT_EQ(FunctionName(1), "SIN");
  EXPECT_EQ(FunctionName(4), "ASIN");
  EXPECT_EQ(FunctionName(13), "IDENT");
  EXPECT_EQ(FunctionName(16), "TANH");
  EXPECT_EQ(FunctionName(17), "");
  EXPECT_EQ(FunctionName(255), "");
}

TEST_F(FractalParamsTest, SetBailoutTestStoresTheCodeAndSelectsTheTest) {
  struct Case {
    const char* name;
    std::uint8_t code;
  };
  const Case cases[] = {{"MOD", 0},  {"real", 1}, {" IMAG ", 2}, {"Or", 3}, {"AND", 4},
                        {"MANH", 5}, {"manr", 6}, {"BIO", 7},    {"", 0},   {"XYZ", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets code 7 first, so an empty or unknown name must actively go back to 0 and cannot pass by
    // leaving the code unchanged.
    SetBailoutTest("BIO");
    SetBailoutTest(c.name);
    EXPECT_EQ(fractalParams.bailoutTest, c.code);
    EXPECT_EQ(engineState.escapeTest, EscapeTestForCode(c.code));
  }
  EXPECT_EQ(BailoutTestName(6), "MANR");
  EXPECT_EQ(BailoutTestName(8), "");
}

// Twelve is also the room the map name has in the file block.
TEST_F(FractalParamsTest, SetMapFileKeepsTwelveCharacters) {
  SetMapFile("ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(fractalParams.mapFile.view(), "ABCDEFGHIJKL");
}

}  // namespace
}  // namespace engine
