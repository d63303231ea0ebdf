#include "engine/DrawFractal.h"

#include <algorithm>
#include <array>

#include "engine/Colouring.h"
#include "engine/DrawingColourMap.h"
#include "engine/EngineState.h"
#include "engine/FractalParams.h"
#include "engine/IterationFormulas.h"
#include "engine/SphereMap.h"
#include "platform/Keyboard.h"

namespace engine {

namespace {

constexpr std::int32_t kBlock = 5;
constexpr std::int32_t kMaxSampleColumns = 1281 / kBlock + 2;

// Values fixed for one drawing.
struct Drawing {
  std::uint8_t depth = 8;
  std::int32_t width = 0;
  std::int32_t height = 0;
  Extended xMin = 0.0L;
  Extended yMax = 0.0L;
  Extended stepX = 0.0L;
  Extended stepY = 0.0L;
};

graphics::Colour3 ColourAt(const Drawing& drawing, Extended x, Extended y) noexcept {
  PixelState& pixel = engineState.pixel;
  pixel.pointX = x;
  pixel.pointY = y;
  pixel.pixelIter = engineState.formulaRoutine(x, y, pixel);
  return ComputeColour(fractalParams, pixel, drawing.depth);
}

void ComputeAndPlot(const Drawing& drawing, Extended x, Extended y) noexcept {
  PlotPixel(ColourAt(drawing, x, y));
}

// Pixel rows rowFirst..rowLast, columns colFirst..colLast, clipped to the window, each pixel
// computed at its own coordinates.
void ComputeRect(const Drawing& drawing, std::int32_t colFirst, std::int32_t colLast,
                 std::int32_t rowFirst, std::int32_t rowLast) noexcept {
  colLast = std::min(colLast, drawing.width - 1);
  rowLast = std::min(rowLast, drawing.height - 1);
  for (std::int32_t row = std::max(rowFirst, 0); row <= rowLast; ++row) {
    const Extended y = drawing.yMax - row * drawing.stepY;
    for (std::int32_t col = std::max(colFirst, 0); col <= colLast; ++col) {
      engineState.posX = col;
      engineState.posY = row;
      ComputeAndPlot(drawing, drawing.xMin + col * drawing.stepX, y);
    }
  }
}

// The same rectangle filled with one colour.
void FillRect(const Drawing& drawing, std::int32_t colFirst, std::int32_t colLast,
              std::int32_t rowFirst, std::int32_t rowLast, graphics::Colour3 colour) noexcept {
  colLast = std::min(colLast, drawing.width - 1);
  rowLast = std::min(rowLast, drawing.height - 1);
  for (std::int32_t row = std::max(rowFirst, 0); row <= rowLast; ++row) {
    for (std::int32_t col = std::max(colFirst, 0); col <= colLast; ++col) {
      engineState.posX = col;
      engineState.posY = row;
      PlotPixel(colour);
    }
  }
}

void DrawNormal(const Drawing& drawing) noexcept {
  EngineState& state = engineState;
  Extended y = drawing.yMax - state.posY * drawing.stepY;
  while (state.posY < drawing.height) {
    Extended x = drawing.xMin + state.posX * drawing.stepX;
    while (state.posX < drawing.width) {
      ComputeAndPlot(drawing, x, y);
      ++state.posX;
      x += drawing.stepX;
    }
    state.posX = 0;
    ++state.posY;
    y -= drawing.stepY;
    if (CheckEscapeKey()) return;
  }
}

void DrawPreview(const Drawing& drawing) noexcept {
  EngineState& state = engineState;
  std::int32_t row = state.posY / kBlock * kBlock;
  std::int32_t col = state.posX / kBlock * kBlock;
  Extended y = drawing.yMax - row * drawing.stepY;
  Extended x = drawing.xMin + col * drawing.stepX;
  while (row < drawing.height) {
    while (col < drawing.width) {
      const graphics::Colour3 colour = ColourAt(drawing, x, y);
      FillRect(drawing, col, col + kBlock - 1, row, row + kBlock - 1, colour);
      x += kBlock * drawing.stepX;
      col += kBlock;
    }
    y -= kBlock * drawing.stepY;
    x = drawing.xMin;
    col = 0;
    if (CheckEscapeKey()) {
      state.posY = row;
      return;
    }
    row += kBlock;
  }
}

bool SameColour(const graphics::Colour3& a, const graphics::Colour3& b) noexcept { return a == b; }

// The grid covers only whole blocks between samples; the pixels it never reaches (the top row,
// the left column, the columns right of the last sample and the rows below the last sample row)
// are computed here, so a picture never keeps what the screen held before.
void DrawFast(const Drawing& drawing) noexcept {
  EngineState& state = engineState;
  std::array<graphics::Colour3, kMaxSampleColumns> buffer{};
  const std::int32_t sampleColumns =
      drawing.width > 0 ? std::min((drawing.width - 1) / kBlock + 1, kMaxSampleColumns) : 0;
  const std::int32_t lastSampled = (sampleColumns - 1) * kBlock;

  std::int32_t row = state.posY / kBlock * kBlock;
  Extended y = drawing.yMax - row * drawing.stepY;
  for (std::int32_t i = 0; i < sampleColumns; ++i) {
    buffer[i] = ColourAt(drawing, drawing.xMin + i * kBlock * drawing.stepX, y);
  }
  if (row == 0) ComputeRect(drawing, 0, drawing.width - 1, 0, 0);

  for (;;) {
    row += kBlock;
    if (row >= drawing.height) {
      ComputeRect(drawing, 0, drawing.width - 1, row - kBlock + 1, drawing.height - 1);
      return;
    }
    y -= kBlock * drawing.stepY;
    graphics::Colour3 left = ColourAt(drawing, drawing.xMin, y);
    for (std::int32_t i = 1; i < sampleColumns; ++i) {
      const std::int32_t col = i * kBlock;
      const graphics::Colour3 right = ColourAt(drawing, drawing.xMin + col * drawing.stepX, y);
      if (SameColour(buffer[i - 1], right) && SameColour(buffer[i], left) && SameColour(left, right)) {
        FillRect(drawing, col - kBlock + 1, col, row - kBlock + 1, row, right);
      } else {
        ComputeRect(drawing, col - kBlock + 1, col, row - kBlock + 1, row);
      }
      buffer[i - 1] = left;
      left = right;
    }
    if (sampleColumns > 0) buffer[sampleColumns - 1] = left;
    ComputeRect(drawing, 0, 0, row - kBlock + 1, row);
    ComputeRect(drawing, lastSampled + 1, drawing.width - 1, row - kBlock + 1, row);
    if (CheckEscapeKey()) {
      state.posY = row;
      return;
    }
  }
}

void DrawSphere(const Drawing& drawing, const SphereGeometry& sphere) noexcept {
  EngineState& state = engineState;
  while (state.posY < sphere.halfHeight + sphere.radius) {
    while (state.posX < sphere.halfWidth + sphere.radius) {
      Extended x = 0.0L, y = 0.0L;
      if (SphereMap(sphere, state.posX, state.posY, x, y)) ComputeAndPlot(drawing, x, y);
      ++state.posX;
    }
    ++state.posY;
    state.posX = sphere.halfWidth - sphere.radius;
    if (CheckEscapeKey()) return;
  }
}

std::int32_t Difference(std::int32_t a, std::int32_t b) noexcept {
  const std::int64_t d = static_cast<std::int64_t>(a) - b;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(d, INT32_MIN, INT32_MAX));
}

}  // namespace

bool CheckEscapeKey() noexcept {
  if (!platform::DosInputStatus()) return false;
  if (platform::DosReadCharNoEcho() != 27) return false;
  engineState.interrupted = 1;
  return true;
}

void PlotPixel(graphics::Colour3 colour) noexcept {
  graphics::VesaScreen& screen = graphics::vesaScreen;
  const std::int32_t x = engineState.posX;
  const std::int32_t y = engineState.posY;
  if (x < 0 || y < 0 || x > screen.maxX || y > screen.maxY) return;
  if (screen.depth <= 8) {
    colour[1] = 0;
    colour[2] = 0;
  }
  screen.PutPixel(x, y, colour);
}

void DrawFractal() noexcept {
  FractalParams& params = fractalParams;
  EngineState& state = engineState;

  ValidateFormulas();
  if (params.maxIter < 2) params.maxIter = 2;
  state.maxIter = params.maxIter;
  state.bailout = params.bailout;

  params.width = Difference(params.windowX1, params.windowX0);
  params.height = Difference(params.windowY1, params.windowY0);
  params.halfWidth = params.width / 2;
  params.halfHeight = params.height / 2;
  params.sphereRadius = params.halfHeight;

  state.workParams = params.params;
  params.stepX = (params.xMax - params.xMin) / params.width;
  params.stepY = (params.yMax - params.yMin) / params.height;

  if (params.rotateX == 0.0L) params.rotateX = 0.01L;
  if (params.rotateY == 0.0L) params.rotateY = 0.01L;

  params.centreX = (params.xMax - params.xMin) / 2.0L + params.xMin;
  params.centreY = (params.yMax - params.yMin) / 2.0L + params.yMin;
  params.sphereScale = 1.0L / (3.0L / (params.xMax - params.xMin));

  SelectFormula();
  LoadDrawingColourMap();

  state.interrupted = 0;

  Drawing drawing;
  drawing.depth = graphics::vesaScreen.depth;
  drawing.width = params.width;
  drawing.height = params.height;
  drawing.xMin = params.xMin;
  drawing.yMax = params.yMax;
  drawing.stepX = params.stepX;
  drawing.stepY = params.stepY;

  if (params.previewFirst == 1 && params.drawStyle != 2 && params.drawStyle != 3) {
    DrawPreview(drawing);
    SetCalcPosition(0, 0);
  }

  switch (params.drawStyle) {
    case 1:
      if (state.interrupted != 1) DrawFast(drawing);
      break;
    case 2: {
      SphereGeometry sphere;
      sphere.halfWidth = params.halfWidth;
      sphere.halfHeight = params.halfHeight;
      sphere.radius = params.sphereRadius;
      sphere.centreX = params.centreX;
      sphere.centreY = params.centreY;
      sphere.scale = params.sphereScale;
      sphere.rx = RotationX(params.rotateX);
      sphere.ry = RotationY(params.rotateY);
      DrawSphere(drawing, sphere);
      break;
    }
    case 3:
      DrawPreview(drawing);
      break;
    default:
      // Normal; a style code outside 0..3 (a malformed value file) draws as Normal too.
      if (state.interrupted != 1) DrawNormal(drawing);
      break;
  }

  params.calcPosX = state.posX;
  params.calcPosY = state.posY;
  params.interrupted = static_cast<std::uint8_t>(state.interrupted);
}

}  // namespace engine
