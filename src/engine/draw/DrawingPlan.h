// The values fixed for one drawing, shared by the drawing loop and its workers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/Colouring.h"
#include "engine/draw/SphereMap.h"
#include "engine/iterate/IterationConstants.h"
#include "engine/iterate/IterationFormulas.h"
#include "engine/iterate/PairedLoops.h"

namespace engine {

class DrawingColours;
struct DeepDrawing;

struct Drawing {
  std::uint8_t depth = 8;
  // The pixels walked: the window as far as it lies on the screen.
  std::int32_t width = 0;
  std::int32_t height = 0;
  // The whole window, where a complete drawing of a window larger than the screen ends.
  std::int32_t windowWidth = 0;
  std::int32_t windowHeight = 0;
  Extended xMin = 0.0L;
  Extended yMax = 0.0L;
  Extended stepX = 0.0L;
  Extended stepY = 0.0L;
  // The routine chosen for the drawing, and its paired form where it has one. With inversion
  // the paired form gets the inverted points, as the inversion wrapper hands them on.
  IterationRoutine routine = nullptr;
  PairedRoutine paired = nullptr;
  bool inverted = false;
  // What the colouring reads besides the pixel, for the formulas' interpreter.
  ColourContext colourContext;
  // What the routines read besides the point; every pixel state of the drawing points here.
  IterationConstants constants;
  // A deep drawing: xMin, yMax and the steps are deltas from the view's centre, and the
  // routines take deltas. The colouring still sees the point, as near as 80 bits hold it.
  bool deep = false;
  Extended pointX = 0.0L;
  Extended pointY = 0.0L;
  // A deep drawing's reference orbits and tables (constants.deep points to them): the
  // drawing's own, or the program's one on the screen's road (not owned then).
  std::shared_ptr<DeepDrawing> deepState;
  // The drawing's compiled colouring, shared by its workers; null colours through the
  // formulas' interpreter.
  const DrawingColours* colours = nullptr;
};

// The drawing's compiled colouring where there is one, else the formulas' interpreter in the
// drawing's context.
inline graphics::Colour3 ColourOf(const Drawing& drawing, const PixelState& pixel) noexcept {
  return drawing.colours != nullptr ? drawing.colours->Colour(pixel)
                                    : ComputeColour(drawing.colourContext, pixel, drawing.depth);
}

// The current fractal's values made ready for a drawing: valid colour formulas, at least two
// iterations, the engine's copies of the limit, bailout and parameters, and no rotation of
// exactly zero (a nudge of 0.01 degrees instead).
inline void SettleDrawingValues() noexcept {
  FractalParams& params = fractalParams;
  EngineState& state = engineState;
  ValidateFormulas();
  if (params.maxIter < 2) params.maxIter = 2;
  state.maxIter = params.maxIter;
  state.bailout = params.bailout;
  state.workParams = params.params;
  if (params.rotateX == 0.0L) params.rotateX = 0.01L;
  if (params.rotateY == 0.0L) params.rotateY = 0.01L;
}

// The drawing of a window of windowWidth x windowHeight pixels onto the values' corners, of
// which width x height pixels are walked, through the routine chosen for `state`, coloured and
// iterated with the context and constants given (the colour context's palette outlives the
// drawing). A deep view then takes it over (PrepareDeepDrawing).
inline Drawing PlanDrawing(const FractalParams& params, const EngineState& state,
                           const ColourContext& colours, const IterationConstants& constants,
                           std::int32_t windowWidth, std::int32_t windowHeight, std::int32_t width,
                           std::int32_t height) noexcept {
  Drawing drawing;
  drawing.colourContext = colours;
  drawing.constants = constants;
  drawing.width = width;
  drawing.height = height;
  drawing.windowWidth = windowWidth;
  drawing.windowHeight = windowHeight;
  drawing.xMin = params.xMin;
  drawing.yMax = params.yMax;
  drawing.stepX = (params.xMax - params.xMin) / windowWidth;
  drawing.stepY = (params.yMax - params.yMin) / windowHeight;
  drawing.routine = state.formulaRoutine;
  drawing.inverted = state.formulaRoutine == &InversionWrapper;
  drawing.paired = PairedRoutineFor(drawing.inverted ? state.innerRoutine : state.formulaRoutine);
  return drawing;
}

// The sphere of the Sphere style over the drawing's whole window: centred, its radius half the
// window's height, showing the values' corners about their centre; a deep drawing's sphere
// shows the deltas around the view's centre, one radius a third of the window's width. Then
// the rotations.
inline SphereGeometry PlanSphere(const FractalParams& params, const Drawing& drawing) noexcept {
  SphereGeometry sphere;
  sphere.halfWidth = drawing.windowWidth / 2;
  sphere.halfHeight = drawing.windowHeight / 2;
  sphere.radius = sphere.halfHeight;
  sphere.centreX = (params.xMax - params.xMin) / 2.0L + params.xMin;
  sphere.centreY = (params.yMax - params.yMin) / 2.0L + params.yMin;
  sphere.scale = 1.0L / (3.0L / (params.xMax - params.xMin));
  if (drawing.deep) {
    sphere.centreX = 0.0L;
    sphere.centreY = 0.0L;
    sphere.scale = 1.0L / (3.0L / (drawing.stepX * drawing.windowWidth));
  }
  sphere.rx = RotationX(params.rotateX);
  sphere.ry = RotationY(params.rotateY);
  return sphere;
}

// The pixel rows of a Fast block row, walked down from the sample row above it: y by repeated
// subtraction of stepY, and the block's last row on the next sample row's own y, so computed
// pixels lie where the grid samples lie. The top pixel row is walked from row -1 with row 0 as
// its sample row; the rows below the last sample row have no next sample row (sampleRow -1).
struct FastRows {
  std::int32_t rowAbove = -1;
  Extended yAbove = 0.0L;
  std::int32_t sampleRow = -1;
  Extended ySample = 0.0L;
};

// Calls visit(col, row, x, y) for the pixels of the rows below rows.rowAbove up to rowLast and
// columns colFirst..colLast, clipped to the window, row by row: x by repeated addition of stepX
// from the first column, y as FastRows walks it. Pre: rows.rowAbove >= -1.
template <typename Visit>
void ForEachPixel(const Drawing& drawing, std::int32_t colFirst, std::int32_t colLast,
                  const FastRows& rows, std::int32_t rowLast, Visit&& visit) noexcept {
  colFirst = std::max(colFirst, 0);
  colLast = std::min(colLast, drawing.width - 1);
  rowLast = std::min(rowLast, drawing.height - 1);
  Extended y = rows.yAbove;
  for (std::int32_t row = rows.rowAbove + 1; row <= rowLast; ++row) {
    y = row == rows.sampleRow ? rows.ySample : y - drawing.stepY;
    Extended x = drawing.xMin + colFirst * drawing.stepX;
    for (std::int32_t col = colFirst; col <= colLast; ++col) {
      visit(col, row, x, y);
      x += drawing.stepX;
    }
  }
}

}  // namespace engine
