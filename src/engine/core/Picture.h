// What one drawing draws, as a value: the fractal's values (type, corners, iterations, bailout,
// parameters, functions, colouring formulas, style, window, colour map name), the inversion and
// colouring settings value files leave out, a deep view beyond the 80-bit corners, a Julia
// parameter with more digits than 80 bits, the palette
// an off-screen picture colours through, and the size and supersampling of an off-screen
// picture. Roads that draw build one and hand it to Render; the globals the menu, the dialogs
// and the classic drawing read are converted to and from it in one place each way.
#pragma once

#include <cstdint>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/DeepParameter.h"
#include "engine/deep/DeepView.h"
#include "graphics/Palette.h"

namespace engine {

struct Picture {
  // The persistent fields are the picture's; the derived fields and the tokenised formulas
  // are recomputed by the drawing.
  FractalParams values;
  SpecialValues special;
  // Held only while its corners are still those of `values` (as the global deep view).
  DeepView deep;
  // A Julia parameter with more digits than 80 bits: held only while the values' first two
  // parameters are still its roundings (as the global deep parameter).
  DeepParameter parameter;
  // The escape test the values' code names; nullptr leaves the test in force (a code outside
  // the table, as a loaded value file does).
  EscapeTest escapeTest = nullptr;
  // The palette of a 4- or 8-bit off-screen picture; without one it colours through the
  // colour map its values name, else the standard palette.
  bool hasPalette = false;
  graphics::Palette palette{};
  // An off-screen picture's size in pixels and its N x N samples per pixel; the screen draws
  // the values' window.
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t supersampling = 1;
};

// The current fractal, its escape test, special values, deep view and deep parameter as a picture
// (no palette, no off-screen size).
Picture PictureFromGlobals() noexcept;

// Puts the picture's persistent values in force as loading its value block does (but its Max
// Iteration whole, which a block keeps to 65535), its escape test (when it names one), its
// special values, its deep view and its deep parameter. The globals' derived fields, tokenised
// formulas and file error step are left to the drawing that follows.
void ApplyPictureToGlobals(const Picture& picture) noexcept;

// The file boundary: a value block into a picture (its escape test the code's, special values
// and deep view as they start), and a picture's values back into a block.
Picture PictureFromBlock(const PersistentBlock& block) noexcept;
PersistentBlock BlockOfPicture(const Picture& picture) noexcept;

// The picture's values made ready for a drawing as the drawing itself makes them: valid colour
// formulas, at least two iterations, no rotation of exactly zero, and a biomorph type's BIO
// test. A writer that stores the values ahead of the pixels settles them first.
void SettlePicture(Picture& picture) noexcept;

// The picture's deep view is held: active, and its corners are still the values' own.
bool PictureHoldsDeepView(const Picture& picture) noexcept;

// The picture's deep parameter is held: active, and the values' first two parameters are still
// its 80-bit roundings.
bool PictureHoldsDeepParameter(const Picture& picture) noexcept;

}  // namespace engine
