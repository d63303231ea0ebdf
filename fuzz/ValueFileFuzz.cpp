// Value files: the 2000-byte block load, and a small drawing from whatever it loaded.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "FuzzMachine.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/DrawFractal.h"

namespace {

constexpr const char* kFileName = "FUZZ.FRA";

engine::PersistentBlock CurrentBlock() {
  engine::PersistentBlock block{};
  engine::EncodePersistentBlock(engine::fractalParams, block);
  return block;
}

void Fresh() {
  fuzz::StartMachine();
  testsupport::FreshEngine();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::FractalParams& params = engine::fractalParams;
  Fresh();
  if (size != engine::kPersistentBlockSize) {
    // A file of any other size is refused and changes no value.
    const engine::PersistentBlock before = CurrentBlock();
    fuzz::WriteFile(kFileName, data, size);
    if (engine::LoadValues(kFileName) != error::kNotValueFile) std::abort();
    if (CurrentBlock() != before) std::abort();
  }
  // The same bytes cut or padded to a block are loaded and drawn as the batch run draws them.
  std::vector<std::uint8_t> block(data, data + size);
  block.resize(engine::kPersistentBlockSize);
  fuzz::WriteFile(kFileName, block.data(), block.size());
  if (engine::LoadValues(kFileName) != error::kNone) std::abort();
  if (graphics::vesaScreen.SetMode(320, 200, params.bitsPerPixel) != error::kNone) return 0;
  // Only the window and the iteration limit are confined, so that every input draws quickly;
  // everything else (type, style, functions, formulas, map name, stop position) stays.
  const auto small = [](std::int32_t v) { return std::clamp<std::int32_t>(v, -8, 24); };
  engine::SetWindow(small(params.windowX0), small(params.windowY0), small(params.windowX1),
                    small(params.windowY1));
  engine::SetMaxIter(std::min<std::uint32_t>(params.maxIter, 40));
  engine::SetCalcPosition(small(params.calcPosX), small(params.calcPosY));
  engine::DrawFractal();
  return 0;
}
