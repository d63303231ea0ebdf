// Evaluating a tokenised formula for one pixel, and printing the tokens back as text.
#pragma once

#include <cstdint>

#include "formula/FormulaParser.h"
#include "graphics/Palette.h"

namespace formula {

// Everything a formula reads for the pixel it colours.
struct FormulaInputs {
  Extended x = 0.0L, y = 0.0L;      // the pixel's point
  Extended zRe = 0.0L, zIm = 0.0L;  // the orbit value where the iteration stopped
  std::uint32_t iter = 0;           // the pixel's count
  std::uint32_t maxIter = 0;
  Extended bailout = 0.0L;
  std::int16_t potentialMaxColor = 256;
  std::int16_t potentialSlope = 1000;
  std::int16_t decompColors = 256;
  const graphics::Palette* palette = nullptr;  // MAPR, MAPG, MAPB; nullptr reads black
  double (*random)() noexcept = nullptr;       // RND; nullptr uses the platform generator
};

// The value of the formula. Works on a cursor of its own, so one parser can be evaluated by
// several workers at once; never allocates.
Extended Evaluate(const FormulaParser& parser, const FormulaInputs& inputs) noexcept;

// The tokens as normalised text: numbers with four decimals, " MOD " and " DIV " with blanks.
platform::FixedText<255> PrintFormula(const FormulaParser& parser);

}  // namespace formula
