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
  // The derivative of that value by the pixel's point (dz/dc; dz/dz0 for the Julia types),
  // times the width of a pixel: what DIST reads, its parts where the pixel keeps them (pointers,
  // so that a colouring that does not read them costs no 80-bit copies). Null reads 0.
  const Extended* dzRe = nullptr;
  const Extended* dzIm = nullptr;
  std::uint32_t iter = 0;  // the pixel's count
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

// Whether the walk of the formula reads the word (a variable or constant code such as DIST);
// a word in tokens the walk ignores ("X DIST" reads X alone) is not read.
bool FormulaReadsWord(const FormulaParser& parser, std::uint8_t wordCode) noexcept;

// The tokens as normalised text: numbers with four decimals, " MOD " and " DIV " with blanks.
platform::FixedText<255> PrintFormula(const FormulaParser& parser);

}  // namespace formula
