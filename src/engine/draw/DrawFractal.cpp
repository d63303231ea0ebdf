#include "engine/draw/DrawFractal.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <utility>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/core/Picture.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/Perturbation.h"
#include "engine/draw/Colouring.h"
#include "engine/draw/DistanceColouring.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/draw/DrawingColourMap.h"
#include "engine/draw/DrawingPlan.h"
#include "engine/draw/ParallelColours.h"
#include "engine/draw/Render.h"
#include "engine/draw/SphereMap.h"
#include "engine/iterate/IterationFormulas.h"
#include "engine/iterate/PairedLoops.h"
#include "platform/Keyboard.h"
#include "platform/StopSignals.h"
#include "platform/WindowCaption.h"

namespace engine {

namespace {

constexpr std::int32_t kBlock = 5;
constexpr std::int32_t kMaxSampleColumns = 1281 / kBlock + 2;

// Set while DrawFractal runs: its escape checks also report how far it has got.
bool drawingRuns = false;

// The share of rows done, from the row the styles have reached.
void ReportProgress() noexcept {
  const FractalParams& params = fractalParams;
  std::int64_t first = 0;
  std::int64_t rows = params.height;
  if (params.drawStyle == kSphereStyle) {
    first = static_cast<std::int64_t>(params.halfHeight) - params.sphereRadius;
    rows = 2 * static_cast<std::int64_t>(params.sphereRadius);
  }
  if (rows <= 0) return;
  const std::int64_t done = std::clamp<std::int64_t>(engineState.posY - first, 0, rows);
  platform::SetDrawingProgress(static_cast<int>(done * 100 / rows));
}

graphics::Colour3 ColourAt(const Drawing& drawing, Extended x, Extended y) noexcept {
  PixelState& pixel = engineState.pixel;
  pixel.constants = &drawing.constants;
  if (drawing.deep) {
    pixel.pointX = drawing.pointX + x;
    pixel.pointY = drawing.pointY + y;
    pixel.pixelIter = drawing.routine(x, y, pixel);
    return ColourOf(drawing, pixel);
  }
  pixel.pointX = x;
  pixel.pointY = y;
  pixel.pixelIter = drawing.routine(x, y, pixel);
  return ColourOf(drawing, pixel);
}

// The styles below ask a colour source for every colour they plot. Alone, the drawing's thread
// computes each one when asked; with workers, the colours were computed ahead for the same
// coordinates and the source hands them over in the order asked.
struct ComputedColours {
  const Drawing& drawing;
  graphics::Colour3 Pixel(std::int32_t, std::int32_t, Extended x, Extended y) noexcept {
    return ColourAt(drawing, x, y);
  }
  graphics::Colour3 Sample(std::int32_t, std::int32_t, Extended x, Extended y) noexcept {
    return ColourAt(drawing, x, y);
  }
  graphics::Colour3 Block(std::int32_t, std::int32_t, Extended x, Extended y) noexcept {
    return ColourAt(drawing, x, y);
  }
  bool Sphere(const SphereGeometry& sphere, std::int32_t col, std::int32_t row,
              graphics::Colour3& colour) noexcept {
    Extended x = 0.0L, y = 0.0L;
    if (!SphereMap(sphere, col, row, x, y)) return false;
    colour = ColourAt(drawing, x, y);
    return true;
  }
};

template <typename Parallel>
struct WorkerColours {
  Parallel& parallel;
  graphics::Colour3 Pixel(std::int32_t col, std::int32_t row, Extended, Extended) noexcept {
    return parallel.Pixel(col, row);
  }
  graphics::Colour3 Sample(std::int32_t index, std::int32_t row, Extended, Extended) noexcept {
    return parallel.Sample(index, row);
  }
  graphics::Colour3 Block(std::int32_t col, std::int32_t row, Extended, Extended) noexcept {
    return parallel.Block(col, row);
  }
  bool Sphere(const SphereGeometry&, std::int32_t col, std::int32_t row,
              graphics::Colour3& colour) noexcept {
    return parallel.Pixel(col, row, colour);
  }
};

// Pixel rows below rows.rowAbove up to rowLast, columns colFirst..colLast, clipped to the
// window, each pixel computed at its own coordinates: x by repeated addition of stepX from the
// first column, y as the Fast block rows walk it.
template <typename Source>
void ComputeRect(const Drawing& drawing, Source& source, std::int32_t colFirst,
                 std::int32_t colLast, const FastRows& rows, std::int32_t rowLast) noexcept {
  ForEachPixel(drawing, colFirst, colLast, rows, rowLast,
               [&](std::int32_t col, std::int32_t row, Extended x, Extended y) {
                 engineState.posX = col;
                 engineState.posY = row;
                 PlotPixel(source.Pixel(col, row, x, y));
               });
}

// Pixel rows rowFirst..rowLast (rowFirst >= 0), columns colFirst..colLast, clipped to the
// window, filled with one colour.
void FillRect(const Drawing& drawing, std::int32_t colFirst, std::int32_t colLast,
              std::int32_t rowFirst, std::int32_t rowLast, graphics::Colour3 colour) noexcept {
  ForEachPixel(drawing, colFirst, colLast, FastRows{rowFirst - 1}, rowLast,
               [&](std::int32_t col, std::int32_t row, Extended, Extended) {
                 engineState.posX = col;
                 engineState.posY = row;
                 PlotPixel(colour);
               });
}

template <typename Source>
void DrawNormal(const Drawing& drawing, Source& source) noexcept {
  EngineState& state = engineState;
  state.posX = std::max(state.posX, 0);
  Extended y = drawing.yMax - state.posY * drawing.stepY;
  while (state.posY < drawing.height) {
    Extended x = drawing.xMin + state.posX * drawing.stepX;
    while (state.posX < drawing.width) {
      PlotPixel(source.Pixel(state.posX, state.posY, x, y));
      ++state.posX;
      x += drawing.stepX;
    }
    state.posX = 0;
    ++state.posY;
    y -= drawing.stepY;
    if (CheckEscapeKey()) return;
  }
  // The rows of a window taller than the screen are not walked; the drawing still ends below
  // the window's last row.
  if (state.posY < drawing.windowHeight) state.posY = drawing.windowHeight;
}

template <typename Source>
void DrawPreview(const Drawing& drawing, Source& source) noexcept {
  EngineState& state = engineState;
  const std::int32_t startRow = state.posY / kBlock * kBlock;
  std::int32_t row = startRow;
  std::int32_t col = std::max(state.posX, 0) / kBlock * kBlock;
  Extended y = drawing.yMax - row * drawing.stepY;
  Extended x = drawing.xMin + col * drawing.stepX;
  while (row < drawing.height) {
    while (col < drawing.width) {
      const graphics::Colour3 colour = source.Block(col, row, x, y);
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
  // A window larger than the screen ends, as its whole walk would, on its last pixel.
  const bool clipped = drawing.width < drawing.windowWidth || drawing.height < drawing.windowHeight;
  if (clipped && drawing.windowWidth > 0 && startRow < drawing.windowHeight) {
    state.posX = drawing.windowWidth - 1;
    state.posY = drawing.windowHeight - 1;
  }
}

bool SameColour(const graphics::Colour3& a, const graphics::Colour3& b) noexcept {
  return a == b;
}

std::int32_t SampleColumns(const Drawing& drawing) noexcept {
  return drawing.width > 0 ? std::min((drawing.width - 1) / kBlock + 1, kMaxSampleColumns) : 0;
}

// The grid covers only whole blocks between samples; the pixels it never reaches (the top row,
// the left column, the columns right of the last sample and the rows below the last sample row)
// are computed here, so a picture never keeps what the screen held before.
template <typename Source>
void DrawFast(const Drawing& drawing, Source& source) noexcept {
  EngineState& state = engineState;
  std::array<graphics::Colour3, kMaxSampleColumns> buffer{};
  const std::int32_t sampleColumns = SampleColumns(drawing);
  const std::int32_t lastSampled = (sampleColumns - 1) * kBlock;

  std::int32_t row = state.posY / kBlock * kBlock;
  Extended y = drawing.yMax - row * drawing.stepY;
  for (std::int32_t i = 0; i < sampleColumns; ++i) {
    buffer[static_cast<std::size_t>(i)] =
        source.Sample(i, row, drawing.xMin + i * kBlock * drawing.stepX, y);
  }
  if (row == 0) ComputeRect(drawing, source, 0, drawing.width - 1, FastRows{-1, y, 0, y}, 0);

  for (;;) {
    const FastRows above{row, y, -1, y};
    row += kBlock;
    if (row >= drawing.height) {
      ComputeRect(drawing, source, 0, drawing.width - 1, above, drawing.height - 1);
      return;
    }
    y -= kBlock * drawing.stepY;
    const FastRows block{above.rowAbove, above.yAbove, row, y};
    graphics::Colour3 left = source.Sample(0, row, drawing.xMin, y);
    for (std::int32_t i = 1; i < sampleColumns; ++i) {
      const std::int32_t col = i * kBlock;
      const graphics::Colour3 right = source.Sample(i, row, drawing.xMin + col * drawing.stepX, y);
      graphics::Colour3& before = buffer[static_cast<std::size_t>(i - 1)];
      if (SameColour(before, right) && SameColour(buffer[static_cast<std::size_t>(i)], left) &&
          SameColour(left, right)) {
        FillRect(drawing, col - kBlock + 1, col, row - kBlock + 1, row, right);
      } else {
        ComputeRect(drawing, source, col - kBlock + 1, col, block, row);
      }
      before = left;
      left = right;
    }
    if (sampleColumns > 0) buffer[static_cast<std::size_t>(sampleColumns - 1)] = left;
    ComputeRect(drawing, source, 0, 0, block, row);
    ComputeRect(drawing, source, lastSampled + 1, drawing.width - 1, block, row);
    if (CheckEscapeKey()) {
      state.posY = row;
      return;
    }
  }
}

// Only the rows and columns that reach the screen are walked (PlotPixel would drop the others);
// a complete drawing still ends where the whole sphere's walk ends.
template <typename Source>
void DrawSphere(const SphereGeometry& sphere, Source& source) noexcept {
  EngineState& state = engineState;
  const std::int32_t rowEnd = sphere.halfHeight + sphere.radius;
  const std::int32_t colStart = sphere.halfWidth - sphere.radius;
  const std::int32_t colEnd = sphere.halfWidth + sphere.radius;
  const std::int32_t visibleRowEnd = std::min(rowEnd, graphics::vesaScreen.maxY + 1);
  const std::int32_t visibleColEnd = std::min(colEnd, graphics::vesaScreen.maxX + 1);
  while (state.posY < visibleRowEnd) {
    state.posX = std::max(state.posX, 0);
    while (state.posX < visibleColEnd) {
      graphics::Colour3 colour{};
      if (source.Sphere(sphere, state.posX, state.posY, colour)) PlotPixel(colour);
      ++state.posX;
    }
    ++state.posY;
    state.posX = colStart;
    if (CheckEscapeKey()) return;
  }
  if (state.posY < rowEnd) {
    state.posY = rowEnd;
    state.posX = colStart;
  }
}

// Each style runs with workers when there are several threads and the drawing suits them
// (the sources allocate their buffers up front; without the memory the drawing's thread draws
// alone), and on the drawing's thread alone otherwise. On one thread a routine with a paired
// form still goes through the sources, which then compute each unit on the drawing's thread
// when it is first needed: the paired loop gets the unit's points as one run.
bool UseSources(const Drawing& drawing, unsigned threads) noexcept {
  return threads > 1 || drawing.paired != nullptr;
}

unsigned Workers(unsigned threads) noexcept {
  return threads > 1 ? threads : 0;
}

template <typename Parallel, typename Style, typename... Args>
bool DrawWithWorkers(unsigned threads, Style style, Args&&... args) noexcept {
  try {
    Parallel parallel(std::forward<Args>(args)..., threads);
    if (!parallel.Ready()) return false;
    WorkerColours<Parallel> source{parallel};
    style(source);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void RunNormal(const Drawing& drawing, unsigned threads) noexcept {
  EngineState& state = engineState;
  if (UseSources(drawing, threads) && ParallelDrawingFits(drawing, state.posX, state.posY) &&
      DrawWithWorkers<ParallelNormal>(
          Workers(threads), [&](auto& source) { DrawNormal(drawing, source); }, drawing, state.posX,
          state.posY)) {
    return;
  }
  ComputedColours source{drawing};
  DrawNormal(drawing, source);
}

void RunPreview(const Drawing& drawing, unsigned threads) noexcept {
  EngineState& state = engineState;
  if (UseSources(drawing, threads) && ParallelDrawingFits(drawing, state.posX, state.posY) &&
      DrawWithWorkers<ParallelPreview>(
          Workers(threads), [&](auto& source) { DrawPreview(drawing, source); }, drawing,
          state.posX, state.posY)) {
    return;
  }
  ComputedColours source{drawing};
  DrawPreview(drawing, source);
}

void RunFast(const Drawing& drawing, unsigned threads) noexcept {
  EngineState& state = engineState;
  // The workers keep every sample column; a window wider than the sample buffer is drawn alone.
  const bool fits = ParallelDrawingFits(drawing, state.posX, state.posY) &&
                    (drawing.width - 1) / kBlock + 1 <= kMaxSampleColumns;
  if (UseSources(drawing, threads) && fits &&
      DrawWithWorkers<ParallelFast>(
          Workers(threads), [&](auto& source) { DrawFast(drawing, source); }, drawing,
          state.posY)) {
    return;
  }
  ComputedColours source{drawing};
  DrawFast(drawing, source);
}

void RunSphere(const Drawing& drawing, const SphereGeometry& sphere, unsigned threads) noexcept {
  EngineState& state = engineState;
  if (UseSources(drawing, threads) && ParallelDrawingFits(drawing, state.posX, state.posY) &&
      DrawWithWorkers<ParallelSphere>(
          Workers(threads), [&](auto& source) { DrawSphere(sphere, source); }, drawing, sphere,
          state.posX, state.posY)) {
    return;
  }
  ComputedColours source{drawing};
  DrawSphere(sphere, source);
}

std::int32_t Difference(std::int32_t a, std::int32_t b) noexcept {
  const std::int64_t d = static_cast<std::int64_t>(a) - b;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(d, INT32_MIN, INT32_MAX));
}

}  // namespace

bool CheckEscapeKey() noexcept {
  if (drawingRuns) ReportProgress();
  // A batch run asked to stop by a signal stops as Esc stops it.
  if (platform::StopSignals::Requested()) {
    engineState.interrupted = 1;
    return true;
  }
  if (!platform::DosInputStatus()) return false;
  if (platform::DosReadCharNoEcho() != platform::kCharEscape) return false;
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

void DescribePicturePlane() noexcept {
  const FractalParams& params = fractalParams;
  const std::int64_t width = static_cast<std::int64_t>(params.windowX1) - params.windowX0;
  const std::int64_t height = static_cast<std::int64_t>(params.windowY1) - params.windowY0;
  // A sphere is no flat window of the plane; an empty window has no pixels.
  if (params.drawStyle == kSphereStyle || width <= 0 || height <= 0 || width > 65535 ||
      height > 65535) {
    platform::ForgetPicturePlane();
    return;
  }
  platform::PicturePlane plane;
  plane.xMin = params.xMin;
  plane.yMax = params.yMax;
  plane.stepX = (params.xMax - params.xMin) / static_cast<Extended>(width);
  plane.stepY = (params.yMax - params.yMin) / static_cast<Extended>(height);
  Extended shownWidth = params.xMax - params.xMin;
  if (DeepViewIsDeep(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height))) {
    // The 80-bit corners of a deep view may all be one number: its steps and zoom come from
    // the view's size, the points from the centre as far as 80 bits tell it.
    shownWidth = 2.0L * DeepHalfWidth().Nearest();
    plane.stepX = shownWidth / static_cast<Extended>(width);
    plane.stepY = 2.0L * DeepHalfHeight().Nearest() / static_cast<Extended>(height);
    plane.xMin = std::strtold(deepView.centreX.c_str(), nullptr) - DeepHalfWidth().Nearest();
    plane.yMax = std::strtold(deepView.centreY.c_str(), nullptr) + DeepHalfHeight().Nearest();
  }
  plane.windowX0 = params.windowX0;
  plane.windowY0 = params.windowY0;
  plane.width = static_cast<int>(width);
  plane.height = static_cast<int>(height);
  const Extended startWidth =
      IsValidFractalType(params.fractalType)
          ? FractalType(params.fractalType).xMax - FractalType(params.fractalType).xMin
          : 0.0L;
  plane.zoom = shownWidth != 0.0L && startWidth != 0.0L ? startWidth / shownWidth : 1.0L;
  if (startWidth != 0.0L &&
      DeepViewIsDeep(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height))) {
    // Past the 80-bit range: the zoom as a mantissa and a power of ten.
    const WideReal zoom = Abs(WideReal(startWidth) / (WideReal(2.0L) * DeepHalfWidth()));
    if (!zoom.FitsExtended()) DecimalParts(zoom, plane.zoom, plane.zoomTens);
  }
  plane.maxIter = params.maxIter;
  platform::DescribePicturePlane(plane);
}

namespace {

// The classic drawing of the current fractal from engineState's position.
void DrawCurrentFractal() noexcept {
  FractalParams& params = fractalParams;
  EngineState& state = engineState;

  SettleDrawingValues();

  params.width = Difference(params.windowX1, params.windowX0);
  params.height = Difference(params.windowY1, params.windowY0);
  params.halfWidth = params.width / 2;
  params.halfHeight = params.height / 2;
  params.sphereRadius = params.halfHeight;

  params.stepX = (params.xMax - params.xMin) / params.width;
  params.stepY = (params.yMax - params.yMin) / params.height;

  params.centreX = (params.xMax - params.xMin) / 2.0L + params.xMin;
  params.centreY = (params.yMax - params.yMin) / 2.0L + params.yMin;
  params.sphereScale = 1.0L / (3.0L / (params.xMax - params.xMin));

  SelectFormula();
  LoadDrawingColourMap();

  state.interrupted = 0;
  DescribePicturePlane();
  drawingRuns = true;
  ReportProgress();

  // Only pixels on the screen are computed: a window wider or taller than the screen (a value
  // file may hold any window) is walked only as far as the screen reaches, so the work follows
  // the visible pixels and no pixel position overflows. A start above the window starts at
  // its top.
  // The palette the MAP formulas read, as the colour map left it.
  const graphics::Palette mapPalette = graphics::vesaScreen.palette;
  Drawing drawing = PlanDrawing(params, state, CurrentColourContext(params, &mapPalette),
                                CurrentIterationConstants(), params.width, params.height,
                                std::clamp(params.width, 0, graphics::vesaScreen.maxX + 1),
                                std::clamp(params.height, 0, graphics::vesaScreen.maxY + 1));
  drawing.depth = graphics::vesaScreen.depth;
  const std::unique_ptr<const DrawingColours> colours =
      DrawingColours::Make(drawing.colourContext, drawing.depth);
  drawing.colours = colours.get();
  state.posY = std::max(state.posY, 0);
  PrepareDeepDrawing(drawing);
  PlanDistanceColouring(drawing, params, drawing.depth, 1);
  const unsigned threads = DrawingThreadCount();

  if (params.previewFirst == 1 && params.drawStyle != kSphereStyle &&
      params.drawStyle != kPreviewStyle) {
    RunPreview(drawing, threads);
    SetCalcPosition(0, 0);
  }

  switch (params.drawStyle) {
    case kFastStyle:
      if (state.interrupted != 1) RunFast(drawing, threads);
      break;
    case kSphereStyle:
      RunSphere(drawing, PlanSphere(params, drawing), threads);
      break;
    case kPreviewStyle:
      RunPreview(drawing, threads);
      break;
    default:
      // Normal; a style code outside 0..3 (a malformed value file) draws as Normal too.
      if (state.interrupted != 1) RunNormal(drawing, threads);
      break;
  }

  drawingRuns = false;
  platform::SetDrawingProgress(-1);
  params.calcPosX = state.posX;
  params.calcPosY = state.posY;
  params.interrupted = static_cast<std::uint8_t>(state.interrupted);
}

}  // namespace

void Render(const Picture& picture, ScreenTarget& target) noexcept {
  ApplyPictureToGlobals(picture);
  SetCalcPosition(target.startX, target.startY);
  DrawCurrentFractal();
  target.stopX = engineState.posX;
  target.stopY = engineState.posY;
  target.interrupted = engineState.interrupted == 1;
}

void DrawFractal() noexcept {
  ScreenTarget target;
  target.startX = engineState.posX;
  target.startY = engineState.posY;
  Render(PictureFromGlobals(), target);
}

}  // namespace engine
