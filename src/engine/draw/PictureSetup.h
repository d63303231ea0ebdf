// A picture made ready to draw from its own values alone: the program's current fractal, engine
// state and special values are neither read for it nor written, so that drawings of different
// pictures can be set up and run at once.
#pragma once

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/Picture.h"
#include "engine/draw/Colouring.h"
#include "engine/iterate/IterationConstants.h"
#include "graphics/Palette.h"

namespace engine {

// SelectFormula for the given values and engine state: the routine for the values' type, the
// working parameters and roots it needs, a biomorph type's BIO test. With `specialised` the
// instance fixed at compile time for the given state's test and power (as the program's
// drawings take it); without, the fast loops or the instance that reads test and power from
// its constants.
void SelectFormulaFor(FractalParams& values, EngineState& state, bool specialised) noexcept;

struct PictureSetup {
  Picture settled;  // the values as the drawing settles them, formulas tokenised
  EngineState state;
  IterationConstants constants;
  // The palette the MAP formulas read: the screen's as the setup found it.
  graphics::Palette mapPalette{};

  PictureSetup() = default;
  PictureSetup(const PictureSetup&) = delete;
  PictureSetup& operator=(const PictureSetup&) = delete;

  // The colouring's context; it points into this setup.
  ColourContext Colours() const noexcept;
};

// Settles the picture (SettlePicture), chooses its routine on an engine state of its own (the
// program's settings for coprocessor and cycle checks, the picture's escape test or else the
// one in force) and fills its iteration constants. The screen's palette is copied for the MAP
// formulas.
void SetUpPicture(const Picture& picture, PictureSetup& setup) noexcept;

}  // namespace engine
