// The current fractal: its operations, its persistent block and value files.
#include "engine/core/FractalParams.h"

#include <array>
#include <cstring>

#include "engine/core/EngineState.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/iterate/EscapeTests.h"
#include "engine/iterate/FunctionTable.h"
#include "platform/DosFiles.h"
#include "platform/LittleEndian.h"
#include "platform/Time.h"
#include "tui/TextHelpers.h"

namespace engine {

FractalParams fractalParams;

namespace {

using platform::kExtendedBytes;

// Offsets of the persistent block; a value file is exactly this block.
namespace offset {
constexpr std::size_t kFractalType = 0;
constexpr std::size_t kMaxIter = 2;
constexpr std::size_t kBailout = 4;
constexpr std::size_t kXMin = 14;
constexpr std::size_t kYMin = 24;
constexpr std::size_t kXMax = 34;
constexpr std::size_t kYMax = 44;
constexpr std::size_t kParams = 54;
constexpr std::size_t kDrawStyle = 94;
constexpr std::size_t kModeIndex = 95;
constexpr std::size_t kBitsPerPixel = 96;
constexpr std::size_t kInvert = 97;
constexpr std::size_t kWindowX0 = 98;
constexpr std::size_t kWindowY0 = 102;
constexpr std::size_t kWindowX1 = 106;
constexpr std::size_t kWindowY1 = 110;
constexpr std::size_t kHalfWidth = 114;
constexpr std::size_t kHalfHeight = 118;
constexpr std::size_t kSphereRadius = 122;
constexpr std::size_t kRotateX = 126;
constexpr std::size_t kRotateY = 136;
constexpr std::size_t kReserved1 = 146;  // 10 bytes
constexpr std::size_t kOutsideRed = 156;
constexpr std::size_t kOutsideGreen = 412;
constexpr std::size_t kOutsideBlue = 668;
constexpr std::size_t kInsideRed = 924;
constexpr std::size_t kInsideGreen = 1180;
constexpr std::size_t kInsideBlue = 1436;
constexpr std::size_t kInterrupted = 1692;
constexpr std::size_t kCalcPosX = 1693;
constexpr std::size_t kCalcPosY = 1697;
constexpr std::size_t kFunctionCodes = 1701;
constexpr std::size_t kMapFile = 1705;
constexpr std::size_t kPreviewFirst = 1718;
constexpr std::size_t kBailoutTest = 1719;
constexpr std::size_t kReserved2 = 1720;  // 280 bytes, to the end of the block
}  // namespace offset

static_assert(offset::kParams + 4 * kExtendedBytes == offset::kDrawStyle);
static_assert(offset::kRotateY + kExtendedBytes == offset::kReserved1);
static_assert(offset::kReserved1 + 10 == offset::kOutsideRed);
static_assert(offset::kOutsideRed + FormulaText::kStoredSize == offset::kOutsideGreen);
static_assert(offset::kInsideRed + 3 * FormulaText::kStoredSize == offset::kInterrupted);
static_assert(offset::kMapFile + platform::FixedText<12>::kStoredSize == offset::kPreviewFirst);
static_assert(offset::kReserved2 + 280 == kPersistentBlockSize);

// The block's 32-bit fields are signed.
void Put32(std::uint8_t* out, std::int32_t value) noexcept {
  platform::WriteLe32(out, static_cast<std::uint32_t>(value));
}

std::int32_t Get32(const std::uint8_t* in) noexcept {
  return static_cast<std::int32_t>(platform::ReadLe32(in));
}

// Bailout test names by code.
constexpr std::array<std::string_view, 8> kBailoutTestNames = {"MOD", "REAL", "IMAG", "OR",
                                                               "AND", "MANH", "MANR", "BIO"};

}  // namespace

void EncodePersistentBlock(const FractalParams& p, PersistentBlock& block) noexcept {
  block.fill(0);  // the reserved ranges stay zero
  std::uint8_t* b = block.data();
  platform::WriteLe16(b + offset::kFractalType, p.fractalType);
  // The block keeps a 16-bit count: a wider one is stored as the most it holds (the roads that
  // carry the full count keep it beside the block; the value-file saves say what was lost).
  platform::WriteLe16(
      b + offset::kMaxIter,
      static_cast<std::uint16_t>(p.maxIter < kMostBlockMaxIter ? p.maxIter : kMostBlockMaxIter));
  platform::StoreExtended(p.bailout, b + offset::kBailout);
  platform::StoreExtended(p.xMin, b + offset::kXMin);
  platform::StoreExtended(p.yMin, b + offset::kYMin);
  platform::StoreExtended(p.xMax, b + offset::kXMax);
  platform::StoreExtended(p.yMax, b + offset::kYMax);
  for (std::size_t i = 0; i < 4; ++i) {
    platform::StoreExtended(p.params[i], b + offset::kParams + i * kExtendedBytes);
  }
  b[offset::kDrawStyle] = p.drawStyle;
  b[offset::kModeIndex] = p.modeIndex;
  b[offset::kBitsPerPixel] = p.bitsPerPixel;
  b[offset::kInvert] = p.invert;
  Put32(b + offset::kWindowX0, p.windowX0);
  Put32(b + offset::kWindowY0, p.windowY0);
  Put32(b + offset::kWindowX1, p.windowX1);
  Put32(b + offset::kWindowY1, p.windowY1);
  Put32(b + offset::kHalfWidth, p.halfWidth);
  Put32(b + offset::kHalfHeight, p.halfHeight);
  Put32(b + offset::kSphereRadius, p.sphereRadius);
  platform::StoreExtended(p.rotateX, b + offset::kRotateX);
  platform::StoreExtended(p.rotateY, b + offset::kRotateY);
  p.outsideRed.Store(b + offset::kOutsideRed);
  p.outsideGreen.Store(b + offset::kOutsideGreen);
  p.outsideBlue.Store(b + offset::kOutsideBlue);
  p.insideRed.Store(b + offset::kInsideRed);
  p.insideGreen.Store(b + offset::kInsideGreen);
  p.insideBlue.Store(b + offset::kInsideBlue);
  b[offset::kInterrupted] = p.interrupted;
  Put32(b + offset::kCalcPosX, p.calcPosX);
  Put32(b + offset::kCalcPosY, p.calcPosY);
  std::memcpy(b + offset::kFunctionCodes, p.functionCodes.data(), p.functionCodes.size());
  p.mapFile.Store(b + offset::kMapFile);
  b[offset::kPreviewFirst] = p.previewFirst;
  b[offset::kBailoutTest] = p.bailoutTest;
}

void DecodePersistentBlock(const PersistentBlock& block, FractalParams& p) noexcept {
  const std::uint8_t* b = block.data();
  p.fractalType = platform::ReadLe16(b + offset::kFractalType);
  p.maxIter = platform::ReadLe16(b + offset::kMaxIter);
  p.bailout = platform::LoadExtended(b + offset::kBailout);
  p.xMin = platform::LoadExtended(b + offset::kXMin);
  p.yMin = platform::LoadExtended(b + offset::kYMin);
  p.xMax = platform::LoadExtended(b + offset::kXMax);
  p.yMax = platform::LoadExtended(b + offset::kYMax);
  for (std::size_t i = 0; i < 4; ++i) {
    p.params[i] = platform::LoadExtended(b + offset::kParams + i * kExtendedBytes);
  }
  p.drawStyle = b[offset::kDrawStyle];
  p.modeIndex = b[offset::kModeIndex];
  p.bitsPerPixel = b[offset::kBitsPerPixel];
  p.invert = b[offset::kInvert];
  p.windowX0 = Get32(b + offset::kWindowX0);
  p.windowY0 = Get32(b + offset::kWindowY0);
  p.windowX1 = Get32(b + offset::kWindowX1);
  p.windowY1 = Get32(b + offset::kWindowY1);
  p.halfWidth = Get32(b + offset::kHalfWidth);
  p.halfHeight = Get32(b + offset::kHalfHeight);
  p.sphereRadius = Get32(b + offset::kSphereRadius);
  p.rotateX = platform::LoadExtended(b + offset::kRotateX);
  p.rotateY = platform::LoadExtended(b + offset::kRotateY);
  p.outsideRed.Load(b + offset::kOutsideRed);
  p.outsideGreen.Load(b + offset::kOutsideGreen);
  p.outsideBlue.Load(b + offset::kOutsideBlue);
  p.insideRed.Load(b + offset::kInsideRed);
  p.insideGreen.Load(b + offset::kInsideGreen);
  p.insideBlue.Load(b + offset::kInsideBlue);
  p.interrupted = b[offset::kInterrupted];
  p.calcPosX = Get32(b + offset::kCalcPosX);
  p.calcPosY = Get32(b + offset::kCalcPosY);
  std::memcpy(p.functionCodes.data(), b + offset::kFunctionCodes, p.functionCodes.size());
  p.mapFile.Load(b + offset::kMapFile);
  p.previewFirst = b[offset::kPreviewFirst];
  p.bailoutTest = b[offset::kBailoutTest];
}

void InitFractalParams() noexcept {
  fractalParams = FractalParams{};  // constructs the six parsers afresh
  engineState.fpuPresent = (platform::BiosEquipmentWord() & 0x0002) != 0;
  // Raw start texts; the first ValidateFormulas tokenises them.
  fractalParams.outsideRed.Assign("iter");
  fractalParams.outsideGreen.Assign("iter");
  fractalParams.outsideBlue.Assign("iter");
  fractalParams.insideRed.Assign("0");
  fractalParams.insideGreen.Assign("0");
  fractalParams.insideBlue.Assign("0");
  fractalParams.mapFile.Assign("");
  fractalParams.previewFirst = 0;
  fractalParams.maxIter = 50;
  SetFractalType(1);
}

void DoneFractalParams() noexcept {
  for (formula::FormulaParser* parser :
       {&fractalParams.insideRedParser, &fractalParams.insideGreenParser,
        &fractalParams.insideBlueParser, &fractalParams.outsideRedParser,
        &fractalParams.outsideGreenParser, &fractalParams.outsideBlueParser}) {
    *parser = formula::FormulaParser{};
  }
}

void SetFractalType(std::uint16_t type) noexcept {
  const FractalTypeEntry& entry = FractalType(type);
  fractalParams.fractalType = type;
  fractalParams.params = entry.defaultParams;
  fractalParams.xMin = entry.xMin;
  fractalParams.yMin = entry.yMin;
  fractalParams.xMax = entry.xMax;
  fractalParams.yMax = entry.yMax;
  fractalParams.bailout = entry.bailout;
  SetBailoutTest("MOD");
  fractalParams.invert = 0;
  SetCalcPosition(0, 0);
  fractalParams.functionCodes.fill(kIdentFunction);
}

void SetCorners(Extended xMin, Extended yMin, Extended xMax, Extended yMax) noexcept {
  fractalParams.xMin = xMin;
  fractalParams.yMin = yMin;
  fractalParams.xMax = xMax;
  fractalParams.yMax = yMax;
}

void SetParams(Extended p1, Extended p2, Extended p3, Extended p4) noexcept {
  fractalParams.params = {p1, p2, p3, p4};
}

void SetMaxIter(std::uint32_t maxIter) noexcept {
  fractalParams.maxIter = maxIter;
}

void SetBailout(Extended bailout) noexcept {
  fractalParams.bailout = bailout;
}

void SetWindow(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) noexcept {
  fractalParams.windowX0 = x0;
  fractalParams.windowY0 = y0;
  fractalParams.windowX1 = x1;
  fractalParams.windowY1 = y1;
}

void SetVideoMode(std::uint8_t modeIndex, std::uint8_t bitsPerPixel) noexcept {
  fractalParams.modeIndex = modeIndex;
  fractalParams.bitsPerPixel = bitsPerPixel;
}

void SetDrawStyle(std::uint8_t style) noexcept {
  fractalParams.drawStyle = style;
}

void SetInvert(std::uint8_t invert) noexcept {
  fractalParams.invert = invert;
}

void SetPreviewFirst(std::uint8_t previewFirst) noexcept {
  fractalParams.previewFirst = previewFirst;
}

void SetMapFile(std::string_view name) noexcept {
  fractalParams.mapFile = name;
}

// A slot outside 1..4 is ignored.
void SetFunction(std::uint8_t slot, std::string_view name) noexcept {
  if (slot < 1 || slot > fractalParams.functionCodes.size()) return;
  fractalParams.functionCodes[slot - 1u] = FunctionCodeByName(tui::StripBlanksUpper(name));
}

std::string_view FunctionName(std::uint8_t code) noexcept {
  return FunctionNameOfCode(code);
}

std::uint8_t BailoutTestCode(std::string_view name) noexcept {
  const std::string wanted = tui::StripBlanksUpper(name);
  for (std::size_t i = 0; i < kBailoutTestNames.size(); ++i) {
    if (kBailoutTestNames[i] == wanted) return static_cast<std::uint8_t>(i);
  }
  return 0;
}

void SetBailoutTest(std::string_view name) noexcept {
  const std::uint8_t code = BailoutTestCode(name);
  fractalParams.bailoutTest = code;
  engineState.escapeTest = EscapeTestForCode(code);
}

std::string_view BailoutTestName(std::uint8_t code) noexcept {
  return code < kBailoutTestNames.size() ? kBailoutTestNames[code] : std::string_view{};
}

// The block is replaced only once the whole file has been read and closed, so a failed load
// leaves the current fractal as it was. fileErrorStep is written only when a step fails.
ErrorCode LoadValues(std::string_view fileName) noexcept {
  platform::DosFile file;
  if (!file.OpenRead(fileName)) {
    fractalParams.fileErrorStep = 1;
    return error::kDiskRead;
  }
  if (file.Size() != static_cast<std::int64_t>(kPersistentBlockSize)) {
    file.Close();
    fractalParams.fileErrorStep = 1;
    return error::kNotValueFile;
  }
  PersistentBlock buffer{};
  if (!file.Read(buffer.data(), buffer.size())) {
    fractalParams.fileErrorStep = 2;
    return error::kDiskRead;
  }
  if (!file.Close()) {
    fractalParams.fileErrorStep = 3;
    return error::kDiskRead;
  }
  LoadValuesBlock(buffer);
  return error::kNone;
}

void LoadValuesBlock(const PersistentBlock& block) noexcept {
  DecodePersistentBlock(block, fractalParams);
  // A test code outside 0..7 leaves the test in force.
  if (const EscapeTest test = EscapeTestForCode(fractalParams.bailoutTest)) {
    engineState.escapeTest = test;
  }
}

ErrorCode SaveValues(std::string_view fileName) noexcept {
  PersistentBlock block{};
  EncodePersistentBlock(fractalParams, block);
  platform::DosFile file;
  if (!file.Create(fileName)) {
    fractalParams.fileErrorStep = 4;
    return error::kDiskWrite;
  }
  if (!file.Write(block.data(), block.size())) {
    file.Close();
    fractalParams.fileErrorStep = 5;
    return error::kDiskWrite;
  }
  if (!file.Close()) {
    fractalParams.fileErrorStep = 6;
    return error::kDiskWrite;
  }
  return error::kNone;
}

}  // namespace engine
