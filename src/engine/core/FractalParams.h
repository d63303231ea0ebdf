// The one current fractal: type, window onto the plane, iteration limit, parameters, FN
// functions, the six colouring formulas, drawing style, rotation, colour map and stop position.
// Its persistent block is exactly a value file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/iterate/Complex.h"
#include "formula/FormulaParser.h"
#include "platform/ErrorCode.h"
#include "platform/FixedText.h"

namespace engine {

constexpr std::size_t kPersistentBlockSize = 2000;
using PersistentBlock = std::array<std::uint8_t, kPersistentBlockSize>;

using FormulaText = platform::FixedText<255>;

// The draw styles, as the value file stores them.
inline constexpr std::uint8_t kNormalStyle = 0;
inline constexpr std::uint8_t kFastStyle = 1;
inline constexpr std::uint8_t kSphereStyle = 2;
inline constexpr std::uint8_t kPreviewStyle = 3;

// The most Max Iteration the 16-bit word of a value block (a value file's) holds.
inline constexpr std::uint32_t kMostBlockMaxIter = 65535;

struct FractalParams {
  std::uint8_t fileErrorStep = 0;  // which step of the last value-file load or save failed

  // The persistent block, in file order.
  std::uint16_t fractalType = 1;
  std::uint32_t maxIter = 50;  // the block keeps kMostBlockMaxIter at most
  Extended bailout = 0.0L;
  Extended xMin = 0.0L, yMin = 0.0L, xMax = 0.0L, yMax = 0.0L;
  std::array<Extended, 4> params{};
  std::uint8_t drawStyle = 0;  // kNormalStyle .. kPreviewStyle
  std::uint8_t modeIndex = 0;
  std::uint8_t bitsPerPixel = 0;
  std::uint8_t invert = 0;
  std::int32_t windowX0 = 0, windowY0 = 0, windowX1 = 0, windowY1 = 0;
  std::int32_t halfWidth = 0, halfHeight = 0, sphereRadius = 0;
  Extended rotateX = 0.0L, rotateY = 0.0L;
  FormulaText outsideRed, outsideGreen, outsideBlue;
  FormulaText insideRed, insideGreen, insideBlue;
  std::uint8_t interrupted = 0;
  std::int32_t calcPosX = 0, calcPosY = 0;
  std::array<std::uint8_t, 4> functionCodes{13, 13, 13, 13};
  platform::FixedText<12> mapFile;
  std::uint8_t previewFirst = 0;
  std::uint8_t bailoutTest = 0;

  // Derived values, recomputed at every drawing start.
  Extended stepX = 0.0L, stepY = 0.0L;
  std::int32_t width = 0, height = 0;
  Extended centreX = 0.0L, centreY = 0.0L;
  Extended sphereScale = 0.0L;

  // The tokenised formulas: inside red, green, blue, then outside red, green, blue.
  formula::FormulaParser insideRedParser, insideGreenParser, insideBlueParser;
  formula::FormulaParser outsideRedParser, outsideGreenParser, outsideBlueParser;
};

extern FractalParams fractalParams;

// The persistent block as stored in a value file, and back. Decoding takes every field as it
// stands (type numbers, codes and text lengths are not checked).
void EncodePersistentBlock(const FractalParams& params, PersistentBlock& block) noexcept;
void DecodePersistentBlock(const PersistentBlock& block, FractalParams& params) noexcept;

// Operations on the current fractal.
void InitFractalParams() noexcept;
void DoneFractalParams() noexcept;
void SetFractalType(std::uint16_t type) noexcept;
void SetCorners(Extended xMin, Extended yMin, Extended xMax, Extended yMax) noexcept;
void SetParams(Extended p1, Extended p2, Extended p3, Extended p4) noexcept;
void SetMaxIter(std::uint32_t maxIter) noexcept;
void SetBailout(Extended bailout) noexcept;
void SetWindow(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) noexcept;
void SetVideoMode(std::uint8_t modeIndex, std::uint8_t bitsPerPixel) noexcept;
void SetDrawStyle(std::uint8_t style) noexcept;
void SetInvert(std::uint8_t invert) noexcept;
void SetPreviewFirst(std::uint8_t previewFirst) noexcept;
void SetMapFile(std::string_view name) noexcept;
void SetFunction(std::uint8_t slot, std::string_view name) noexcept;
std::string_view FunctionName(std::uint8_t code) noexcept;
void SetBailoutTest(std::string_view name) noexcept;
// The code of a bailout test's name (blanks and case ignored); 0 (MOD) for a name not known.
std::uint8_t BailoutTestCode(std::string_view name) noexcept;
std::string_view BailoutTestName(std::uint8_t code) noexcept;

// The formula setters: tokenise into the channel's parser, store the printed form (also when
// tokenising failed), and give 0 for a valid formula, 1 for an invalid one.
std::uint8_t SetOutsideRed(std::string_view text) noexcept;
std::uint8_t SetOutsideGreen(std::string_view text) noexcept;
std::uint8_t SetOutsideBlue(std::string_view text) noexcept;
std::uint8_t SetInsideRed(std::string_view text) noexcept;
std::uint8_t SetInsideGreen(std::string_view text) noexcept;
std::uint8_t SetInsideBlue(std::string_view text) noexcept;
// The six formulas as they start: "ITER" outside, "0.0" inside.
void ResetColourFormulas() noexcept;
// Re-tokenises the six texts; an invalid one is replaced by "ITER" (outside) or "0.0" (inside).
void ValidateFormulas() noexcept;
// The same for the formulas of the given values.
void ValidateFormulas(FractalParams& params) noexcept;

// Value files: loading gives error::kNone, kDiskRead or kNotValueFile; saving gives kNone or
// kDiskWrite.
ErrorCode LoadValues(std::string_view fileName) noexcept;
// The current fractal from a value block held elsewhere (a picture's values), as LoadValues
// takes the file's block.
void LoadValuesBlock(const PersistentBlock& block) noexcept;
ErrorCode SaveValues(std::string_view fileName) noexcept;

}  // namespace engine
