/*
 * Moves the settings of one drawing between the globals, a self-contained value and the persistent
 * block, and readies such a value for drawing. The block's encoder and decoder carry the
 * persistent fields, while special values, deep view and deep parameter are copied beside them.
 * Running out of memory during those deep copies costs only the deep data.
 */
#include "engine/core/Picture.h"

#include <cmath>

#include "engine/core/FractalTypeTable.h"
#include "engine/iterate/EscapeTests.h"

namespace engine {

namespace {

// The sign bit is compared as well because 0.0 == -0.0 holds; a NaN corner matches nothing, not
// even itself.
bool SameCorner(Extended a, Extended b) noexcept {
  return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

Picture PictureFromGlobals() noexcept {
  Picture picture;
  picture.values = fractalParams;
  picture.special = specialValues;
  picture.escapeTest = engineState.escapeTest;
  try {
    picture.deep = deepView;
    picture.parameter = deepParameter;
  } catch (...) {
    // Without memory for the texts the picture draws from its 80-bit corners and parameters.
    picture.deep = DeepView{};
    // Both are reset together, since the first copy may have succeeded before the second failed.
    picture.parameter = DeepParameter{};
  }
  return picture;
}

void ApplyPictureToGlobals(const Picture& picture) noexcept {
  // Going through the block, not assigning the whole struct, leaves the globals' derived sizes and
  // parsers untouched.
  DecodePersistentBlock(BlockOfPicture(picture), fractalParams);
  // The block keeps 65535 at most; the picture's count is whole.
  fractalParams.maxIter = picture.values.maxIter;
  if (picture.escapeTest != nullptr) engineState.escapeTest = picture.escapeTest;
  specialValues = picture.special;
  try {
    deepView = picture.deep;
    deepParameter = picture.parameter;
  } catch (...) {
    ClearDeepView();
    deepParameter = DeepParameter{};
  }
}

Picture PictureFromBlock(const PersistentBlock& block) noexcept {
  Picture picture;
  DecodePersistentBlock(block, picture.values);
  picture.escapeTest = EscapeTestForCode(picture.values.bailoutTest);
  return picture;
}

PersistentBlock BlockOfPicture(const Picture& picture) noexcept {
  PersistentBlock block{};
  EncodePersistentBlock(picture.values, block);
  return block;
}

void SettlePicture(Picture& picture) noexcept {
  FractalParams& values = picture.values;
  ValidateFormulas(values);
  if (values.maxIter < 2) values.maxIter = 2;
  // Negative zero compares equal too, so it also becomes 0.01.
  if (values.rotateX == 0.0L) values.rotateX = 0.01L;
  if (values.rotateY == 0.0L) values.rotateY = 0.01L;
  // An out-of-range type reads as MANDEL here, which is no biomorph, so its bailout test stays.
  if (FractalType(values.fractalType).routines.biomorph) {
    values.bailoutTest = BailoutTestCode("BIO");
    picture.escapeTest = EscapeTestForCode(values.bailoutTest);
  }
}

bool PictureHoldsDeepView(const Picture& picture) noexcept {
  const FractalParams& p = picture.values;
  const DeepView& v = picture.deep;
  return v.active && SameCorner(p.xMin, v.xMin) && SameCorner(p.yMin, v.yMin) &&
         SameCorner(p.xMax, v.xMax) && SameCorner(p.yMax, v.yMax);
}

bool PictureHoldsDeepParameter(const Picture& picture) noexcept {
  return DeepParameterHeld(picture.parameter, picture.values);
}

}  // namespace engine
