/*
 * Turns a picture into everything a drawing needs, each stage feeding the next: settled values,
 * then an engine state, then the iteration constants, with the colouring's context pointing into
 * the result.
 */
#include "engine/draw/PictureSetup.h"

#include "graphics/VesaScreen.h"

namespace engine {

// Valid only while this setup lives, since params and palette are addresses of its own members.
ColourContext PictureSetup::Colours() const noexcept {
  ColourContext context;
  context.params = &settled.values;
  context.maxIter = state.maxIter;
  context.bailout = state.bailout;
  context.potentialMaxColor = settled.special.potentialMaxColor;
  context.potentialSlope = settled.special.potentialSlope;
  context.decompColors = settled.special.decompColors;
  context.palette = &mapPalette;
  return context;
}

void SetUpPicture(const Picture& picture, PictureSetup& setup) noexcept {
  try {
    setup.settled = picture;
  } catch (...) {
    // Without memory for the deep view's texts the picture draws from its 80-bit corners.
    Picture& settled = setup.settled;
    // The failed copy may have assigned some fields and not others, so each is written again, the
    // deep texts as empty.
    settled.values = picture.values;
    settled.special = picture.special;
    settled.deep = DeepView{};
    settled.parameter = DeepParameter{};
    settled.escapeTest = picture.escapeTest;
    settled.hasPalette = picture.hasPalette;
    settled.palette = picture.palette;
    settled.width = picture.width;
    settled.height = picture.height;
    settled.supersampling = picture.supersampling;
  }
  SettlePicture(setup.settled);
  FractalParams& values = setup.settled.values;
  EngineState& state = setup.state;
  // Clears whatever an earlier use of this setup left behind.
  state = EngineState{};
  state.fpuPresent = engineState.fpuPresent;
  state.cycleChecks = engineState.cycleChecks;
  state.escapeTest =
      setup.settled.escapeTest != nullptr ? setup.settled.escapeTest : engineState.escapeTest;
  state.maxIter = values.maxIter;
  state.bailout = values.bailout;
  state.workParams = values.params;
  // Needs the escape test set above, and comes before the constants because it sets working
  // parameters they are built from.
  SelectFormulaFor(values, state, true);
  setup.constants = IterationConstantsOf(state, values, setup.settled.special);
  setup.mapPalette = graphics::vesaScreen.palette;
}

}  // namespace engine
