#include "engine/draw/ParallelColours.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/FractalParams.h"
#include "engine/draw/Colouring.h"
#include "engine/iterate/IterationFormulas.h"

namespace engine {

namespace {

constexpr std::int32_t kBlock = 5;
constexpr std::int32_t kLargestSide = 4096;
constexpr std::size_t kMostColours = std::size_t{1} << 24;

// Points collected on a worker and computed together, so that the paired routines get a run of
// points; each result is coloured into its place in the unit's buffer, in the order the points
// came. A paired routine that carries leaves the point still running at the end of a full run
// to go on beside the next run's points; the points after it wait in their slots (the slots
// hold two runs) and are coloured once it is done.
class PointBatch {
 public:
  PointBatch(const Drawing& drawing, const UnitPipeline& pipeline) noexcept
      : drawing_(drawing), pipeline_(pipeline), carrying_(CarryingRoutineFor(drawing.paired)) {
    for (PixelState& pixel : pixels_) pixel.constants = &drawing.constants;
  }
  ~PointBatch() { Flush(); }
  PointBatch(const PointBatch&) = delete;
  PointBatch& operator=(const PointBatch&) = delete;

  void Add(Extended x, Extended y, graphics::Colour3* colour) noexcept {
    const std::size_t slot = runStart_ + count_;
    xs_[slot] = x;
    ys_[slot] = y;
    colours_[slot] = colour;
    if (++count_ == kRun) Compute(true);
  }

  // Computes and colours every point added so far.
  void Flush() noexcept { Compute(false); }

 private:
  static constexpr std::size_t kRun = 256;
  static constexpr std::size_t kSlots = 2 * kRun;

  void Compute(bool more) noexcept {
    const std::size_t start = runStart_;
    const std::size_t count = count_;
    count_ = 0;
    if (pipeline_.Cancelled()) {
      carry_.running = false;
      runStart_ = uncoloured_ = waiting_ = 0;
      return;
    }
    if (count == 0 && !carry_.running) return;
    const Extended* xs = &xs_[start];
    const Extended* ys = &ys_[start];
    PixelState* pixels = &pixels_[start];
    if (drawing_.paired != nullptr && drawing_.inverted) {
      for (std::size_t i = start; i < start + count; ++i) {
        invertedX_[i] = xs_[i];
        invertedY_[i] = ys_[i];
        InvertPoint(drawing_.constants, invertedX_[i], invertedY_[i]);
      }
      xs = &invertedX_[start];
      ys = &invertedY_[start];
    }
    if (carrying_ != nullptr) {
      carrying_(count, xs, ys, pixels, carry_, more);
      // A point carried out of the run before that is still running after this whole run:
      // its slots are needed for the next run, so it runs out alone.
      if (carry_.running && (carry_.pixel < pixels || carry_.pixel >= pixels + count)) {
        carrying_(0, xs, ys, pixels, carry_, false);
      }
    } else if (drawing_.paired != nullptr) {
      drawing_.paired(count, xs, ys, pixels);
    } else {
      for (std::size_t i = start; i < start + count; ++i) {
        pixels_[i].pixelIter = drawing_.routine(xs_[i], ys_[i], pixels_[i]);
      }
    }
    // Colours the points in order up to the one still running, or to the end of the run.
    const std::size_t waiting =
        carry_.running ? start + count - static_cast<std::size_t>(carry_.pixel - pixels_) : 0;
    std::size_t first = uncoloured_;
    std::size_t left = waiting_ + count - waiting;
    while (left > 0) {
      const std::size_t n = std::min(left, kSlots - first);
      ColourSlots(first, first + n);
      left -= n;
      first = (first + n) % kSlots;
    }
    uncoloured_ = first;
    waiting_ = waiting;
    if (more) {
      runStart_ = (start + kRun) % kSlots;
    } else {
      runStart_ = uncoloured_ = 0;
    }
  }

  void ColourSlots(std::size_t first, std::size_t end) noexcept {
    for (std::size_t i = first; i < end; ++i) {
      pixels_[i].pointX = drawing_.deep ? drawing_.pointX + xs_[i] : xs_[i];
      pixels_[i].pointY = drawing_.deep ? drawing_.pointY + ys_[i] : ys_[i];
      *colours_[i] = ColourOf(drawing_, pixels_[i]);
    }
  }

  const Drawing& drawing_;
  const UnitPipeline& pipeline_;
  std::size_t count_ = 0;  // the points of the run being collected so far
  // The slots first, where they were before the carry: their placement in the object shows in
  // the colouring's speed (measured: a fifth slower with the carry's fields before them).
  Extended xs_[kSlots];
  Extended ys_[kSlots];
  Extended invertedX_[kSlots];
  Extended invertedY_[kSlots];
  PixelState pixels_[kSlots];
  graphics::Colour3* colours_[kSlots];
  const CarryingRoutine carrying_;
  LaneCarry carry_;
  std::size_t runStart_ = 0;    // the slot of the run being collected
  std::size_t uncoloured_ = 0;  // the first slot not coloured yet
  std::size_t waiting_ = 0;     // the points from there on not coloured after the last run
};

// The pixels of the rows below rows.rowAbove up to rowLast, columns colFirst..colLast, clipped
// to the window, at the coordinates the Fast loop computes them at, into a buffer of whole
// window rows starting at bufferRow.
void AddRect(PointBatch& batch, const Drawing& drawing, std::int32_t colFirst, std::int32_t colLast,
             const FastRows& rows, std::int32_t rowLast, graphics::Colour3* buffer,
             std::int32_t bufferRow) noexcept {
  ForEachPixel(drawing, colFirst, colLast, rows, rowLast,
               [&](std::int32_t col, std::int32_t row, Extended x, Extended y) {
                 batch.Add(
                     x, y,
                     &buffer[static_cast<std::ptrdiff_t>(row - bufferRow) * drawing.width + col]);
               });
}

std::unique_ptr<UnitPipeline> StartPipeline(std::size_t units, unsigned threads,
                                            UnitPipeline::Work work) {
  return std::make_unique<UnitPipeline>(units, threads, std::move(work));
}

}  // namespace

bool ParallelDrawingFits(const Drawing& drawing, std::int32_t posX, std::int32_t posY) noexcept {
  return drawing.width > 0 && drawing.height > 0 && drawing.width <= kLargestSide &&
         drawing.height <= kLargestSide && posX >= 0 && posY >= 0 && posX <= kLargestSide &&
         posY <= kLargestSide && drawing.routine != nullptr;
}

// Normal.

ParallelNormal::ParallelNormal(const Drawing& drawing, std::int32_t posX, std::int32_t posY,
                               unsigned threads)
    : drawing_(drawing), firstRow_(posY), firstCol_(posX) {
  const std::size_t units =
      posY < drawing.height ? static_cast<std::size_t>(drawing.height - posY) : 0;
  // Row by row as the loop walks them: y by repeated subtraction.
  Extended y = drawing.yMax - posY * drawing.stepY;
  for (std::size_t u = 0; u < units; ++u) {
    rowY_.push_back(y);
    y -= drawing.stepY;
  }
  colours_.Allocate(units * static_cast<std::size_t>(drawing.width));
  pipeline_ = StartPipeline(
      units, threads, [this](UnitPipeline& pipeline, std::size_t unit) { Work(pipeline, unit); });
}

void ParallelNormal::Work(UnitPipeline& pipeline, std::size_t unit) noexcept {
  PointBatch batch(drawing_, pipeline);
  const std::int32_t startCol = unit == 0 ? firstCol_ : 0;
  graphics::Colour3* row = &colours_[unit * static_cast<std::size_t>(drawing_.width)];
  // x by repeated addition along the row, as the loop does.
  Extended x = drawing_.xMin + startCol * drawing_.stepX;
  for (std::int32_t col = startCol; col < drawing_.width; ++col) {
    batch.Add(x, rowY_[unit], &row[col]);
    x += drawing_.stepX;
  }
}

graphics::Colour3 ParallelNormal::Pixel(std::int32_t col, std::int32_t row) noexcept {
  const auto unit = static_cast<std::size_t>(row - firstRow_);
  pipeline_->WaitFor(unit);
  return colours_[unit * static_cast<std::size_t>(drawing_.width) + static_cast<std::size_t>(col)];
}

// Preview.

ParallelPreview::ParallelPreview(const Drawing& drawing, std::int32_t posX, std::int32_t posY,
                                 unsigned threads)
    : drawing_(drawing),
      firstRow_(posY / kBlock * kBlock),
      firstCol_(posX / kBlock * kBlock),
      blocksPerRow_((drawing.width + kBlock - 1) / kBlock) {
  std::size_t units = 0;
  Extended y = drawing.yMax - firstRow_ * drawing.stepY;
  for (std::int32_t row = firstRow_; row < drawing.height; row += kBlock) {
    rowY_.push_back(y);
    y -= kBlock * drawing.stepY;
    ++units;
  }
  colours_.resize(units * static_cast<std::size_t>(blocksPerRow_));
  pipeline_ = StartPipeline(
      units, threads, [this](UnitPipeline& pipeline, std::size_t unit) { Work(pipeline, unit); });
}

void ParallelPreview::Work(UnitPipeline& pipeline, std::size_t unit) noexcept {
  PointBatch batch(drawing_, pipeline);
  std::int32_t col = unit == 0 ? firstCol_ : 0;
  Extended x = unit == 0 ? drawing_.xMin + firstCol_ * drawing_.stepX : drawing_.xMin;
  graphics::Colour3* row = &colours_[unit * static_cast<std::size_t>(blocksPerRow_)];
  while (col < drawing_.width) {
    batch.Add(x, rowY_[unit], &row[col / kBlock]);
    x += kBlock * drawing_.stepX;
    col += kBlock;
  }
}

graphics::Colour3 ParallelPreview::Block(std::int32_t col, std::int32_t row) noexcept {
  const auto unit = static_cast<std::size_t>((row - firstRow_) / kBlock);
  pipeline_->WaitFor(unit);
  return colours_[unit * static_cast<std::size_t>(blocksPerRow_) +
                  static_cast<std::size_t>(col / kBlock)];
}

// Fast.

ParallelFast::ParallelFast(const Drawing& drawing, std::int32_t posY, unsigned threads)
    : drawing_(drawing),
      firstRow_(posY / kBlock * kBlock),
      sampleColumns_((drawing.width - 1) / kBlock + 1) {
  // Sample rows as the loop walks them: y by repeated subtraction of five steps.
  Extended y = drawing.yMax - firstRow_ * drawing.stepY;
  sampleY_.push_back(y);
  units_ = 1;
  for (std::int32_t row = firstRow_ + kBlock;; row += kBlock) {
    ++units_;
    if (row >= drawing.height) break;
    y -= kBlock * drawing.stepY;
    sampleY_.push_back(y);
  }
  samples_.resize(sampleY_.size() * static_cast<std::size_t>(sampleColumns_));
  colours_.Allocate(units_ * kBlock * static_cast<std::size_t>(drawing.width));
  pipeline_ = StartPipeline(
      units_, threads, [this](UnitPipeline& pipeline, std::size_t unit) { Work(pipeline, unit); });
}

std::int32_t ParallelFast::FirstRow(std::size_t unit) const noexcept {
  return unit == 0 ? firstRow_
                   : firstRow_ + static_cast<std::int32_t>(unit) * kBlock - (kBlock - 1);
}

void ParallelFast::Work(UnitPipeline& pipeline, std::size_t unit) noexcept {
  PointBatch batch(drawing_, pipeline);
  graphics::Colour3* pixels = &colours_[unit * kBlock * static_cast<std::size_t>(drawing_.width)];
  const std::int32_t bufferRow = FirstRow(unit);
  const std::int32_t width = drawing_.width;
  if (unit == 0) {
    graphics::Colour3* samples = &samples_[0];
    for (std::int32_t i = 0; i < sampleColumns_; ++i) {
      batch.Add(drawing_.xMin + i * kBlock * drawing_.stepX, sampleY_[0], &samples[i]);
    }
    batch.Flush();
    pipeline.Publish(0);
    if (firstRow_ == 0) {
      AddRect(batch, drawing_, 0, width - 1, FastRows{-1, sampleY_[0], 0, sampleY_[0]}, 0, pixels,
              bufferRow);
    }
    return;
  }
  const std::int32_t row = firstRow_ + static_cast<std::int32_t>(unit) * kBlock;
  const FastRows above{row - kBlock, sampleY_[unit - 1], -1, sampleY_[unit - 1]};
  if (row >= drawing_.height) {
    AddRect(batch, drawing_, 0, width - 1, above, drawing_.height - 1, pixels, bufferRow);
    return;
  }
  graphics::Colour3* current = &samples_[unit * static_cast<std::size_t>(sampleColumns_)];
  const Extended y = sampleY_[unit];
  const FastRows block{above.rowAbove, above.yAbove, row, y};
  batch.Add(drawing_.xMin, y, &current[0]);
  for (std::int32_t i = 1; i < sampleColumns_; ++i) {
    batch.Add(drawing_.xMin + i * kBlock * drawing_.stepX, y, &current[i]);
  }
  batch.Flush();
  pipeline.Publish(unit);
  if (!pipeline.AwaitPublished(unit - 1)) return;
  const graphics::Colour3* previous =
      &samples_[(unit - 1) * static_cast<std::size_t>(sampleColumns_)];
  // The loop's decisions: a block whose four corners agree is filled by the drawing's thread;
  // every other block is computed pixel by pixel.
  for (std::int32_t i = 1; i < sampleColumns_; ++i) {
    const graphics::Colour3& left = current[i - 1];
    const graphics::Colour3& right = current[i];
    if (!(previous[i - 1] == right && previous[i] == left && left == right)) {
      const std::int32_t col = i * kBlock;
      AddRect(batch, drawing_, col - kBlock + 1, col, block, row, pixels, bufferRow);
    }
  }
  const std::int32_t lastSampled = (sampleColumns_ - 1) * kBlock;
  AddRect(batch, drawing_, 0, 0, block, row, pixels, bufferRow);
  AddRect(batch, drawing_, lastSampled + 1, width - 1, block, row, pixels, bufferRow);
}

graphics::Colour3 ParallelFast::Sample(std::int32_t index, std::int32_t row) noexcept {
  const auto unit = static_cast<std::size_t>((row - firstRow_) / kBlock);
  pipeline_->WaitFor(unit);
  return samples_[unit * static_cast<std::size_t>(sampleColumns_) +
                  static_cast<std::size_t>(index)];
}

graphics::Colour3 ParallelFast::Pixel(std::int32_t col, std::int32_t row) noexcept {
  const auto unit = static_cast<std::size_t>((row - firstRow_ + kBlock - 1) / kBlock);
  pipeline_->WaitFor(unit);
  return colours_[(unit * kBlock + static_cast<std::size_t>(row - FirstRow(unit))) *
                      static_cast<std::size_t>(drawing_.width) +
                  static_cast<std::size_t>(col)];
}

// Sphere.

ParallelSphere::ParallelSphere(const Drawing& drawing, const SphereGeometry& sphere,
                               std::int32_t posX, std::int32_t posY, unsigned threads)
    : drawing_(drawing), sphere_(sphere), firstRow_(posY), firstCol_(posX) {
  // A sphere far larger than any screen (a malformed window) is not Ready: drawn alone.
  if (std::max({std::abs(sphere.halfWidth), std::abs(sphere.halfHeight), std::abs(sphere.radius)}) >
      kLargestSide) {
    return;
  }
  const std::int64_t endRow = static_cast<std::int64_t>(sphere.halfHeight) + sphere.radius;
  const std::size_t units = posY < endRow ? static_cast<std::size_t>(endRow - posY) : 0;
  std::size_t total = 0;
  const std::int64_t endCol = static_cast<std::int64_t>(sphere.halfWidth) + sphere.radius;
  for (std::size_t u = 0; u < units; ++u) {
    offset_.push_back(total);
    const std::int64_t start = StartCol(u);
    if (start < endCol) total += static_cast<std::size_t>(endCol - start);
    if (total > kMostColours) return;  // not Ready: drawn on the drawing's thread
  }
  offset_.push_back(total);
  colours_.resize(total);
  onSphere_.resize(total);
  pipeline_ = StartPipeline(
      units, threads, [this](UnitPipeline& pipeline, std::size_t unit) { Work(pipeline, unit); });
}

std::int32_t ParallelSphere::StartCol(std::size_t unit) const noexcept {
  return unit == 0 ? firstCol_ : sphere_.halfWidth - sphere_.radius;
}

void ParallelSphere::Work(UnitPipeline& pipeline, std::size_t unit) noexcept {
  PointBatch batch(drawing_, pipeline);
  const std::int32_t row = firstRow_ + static_cast<std::int32_t>(unit);
  const std::int32_t start = StartCol(unit);
  const std::size_t count = offset_[unit + 1] - offset_[unit];
  for (std::size_t i = 0; i < count; ++i) {
    Extended x = 0.0L, y = 0.0L;
    const std::int32_t col = start + static_cast<std::int32_t>(i);
    if (SphereMap(sphere_, col, row, x, y)) {
      onSphere_[offset_[unit] + i] = 1;
      batch.Add(x, y, &colours_[offset_[unit] + i]);
    }
  }
}

bool ParallelSphere::Pixel(std::int32_t col, std::int32_t row, graphics::Colour3& colour) noexcept {
  const auto unit = static_cast<std::size_t>(row - firstRow_);
  pipeline_->WaitFor(unit);
  const std::size_t index = offset_[unit] + static_cast<std::size_t>(col - StartCol(unit));
  if (onSphere_[index] == 0) return false;
  colour = colours_[index];
  return true;
}

}  // namespace engine
