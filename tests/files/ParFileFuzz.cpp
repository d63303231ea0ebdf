// The checks of the parameter-file reader over arbitrary bytes, shared by the random-text test
// and the fuzz target (fuzz/ParFileFuzz.cpp). It writes FUZZ.PAR into the current directory.
#include "ParFileFuzz.h"

#include <cstdint>
#include <fstream>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "files/ParFile.h"

namespace files {

namespace {

constexpr const char* kFileName = "FUZZ.PAR";

// Fields that no key of an entry may change, set to values no reader would produce.
void MarkUntouchableFields() {
  engine::FractalParams& p = engine::fractalParams;
  p.drawStyle = 3;
  p.modeIndex = 17;
  p.bitsPerPixel = 24;
  engine::SetWindow(0, 0, 1024, 768);
  p.halfWidth = 512;
  p.halfHeight = 384;
  p.sphereRadius = 383;
  p.rotateX = 12.5L;
  p.rotateY = -7.25L;
  p.interrupted = 1;
  p.calcPosX = 33;
  p.calcPosY = 44;
  p.previewFirst = 1;
}

std::string CheckValues() {
  const engine::FractalParams& p = engine::fractalParams;
  if (!engine::IsValidFractalType(p.fractalType)) return "type out of range";
  if (p.bailoutTest > 7) return "bailout test out of range";
  for (const std::uint8_t code : p.functionCodes) {
    if (engine::FunctionName(code).empty()) return "FN code not in the table";
  }
  if (p.drawStyle != 3 || p.modeIndex != 17 || p.bitsPerPixel != 24 || p.windowX1 != 1024 ||
      p.windowY1 != 768 || p.halfWidth != 512 || p.halfHeight != 384 || p.sphereRadius != 383 ||
      p.rotateX != 12.5L || p.rotateY != -7.25L || p.interrupted != 1 || p.calcPosX != 33 ||
      p.calcPosY != 44 || p.previewFirst != 1) {
    return "a field no key names was changed";
  }
  if (parFile.open || !parFile.atEnd) return "the reader was left open";
  return {};
}

std::string ReadEntry(int entryNumber) {
  engine::InitEngine();
  engine::InitFractalParams();
  MarkUntouchableFields();
  ReadParEntry(kFileName, entryNumber);
  std::string failure = CheckValues();
  if (!failure.empty()) failure += " (entry " + std::to_string(entryNumber) + ")";
  return failure;
}

}  // namespace

std::string RunParFileInput(std::string_view bytes) {
  {
    std::ofstream out(kFileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ResetParFile();
  ParList list;
  const int rows = ListParEntries(kFileName, list);
  if (rows < 0 || rows > static_cast<int>(list.size())) return "row count out of range";
  if (parFile.open || !parFile.atEnd) return "the listing left the reader open";
  int previous = 0;
  for (int i = 0; i < rows; ++i) {
    const ParListRow& row = list[static_cast<std::size_t>(i)];
    if (row.entryNumber <= previous) return "entry numbers not increasing";
    previous = row.entryNumber;
    if (row.name.size() > 8) return "listing name longer than 8";
    // A listed entry has a known type, and reading it must select that type.
    if (std::string failure = ReadEntry(row.entryNumber); !failure.empty()) return failure;
  }
  for (const int n : {0, 1, 2, 3, previous + 1}) {
    if (std::string failure = ReadEntry(n); !failure.empty()) return failure;
  }
  return {};
}

}  // namespace files
