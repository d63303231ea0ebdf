// The colours of a drawing computed ahead on worker threads. Each style's drawing loop runs on
// the drawing's thread exactly as it does alone, asking for the colour of each pixel, sample or
// block in its own order; these sources answer from what the workers computed for the same
// coordinates, waiting for the row (or block row) that holds it. So positions, ESC between rows,
// plotting order and the Fast style's block decisions stay those of the single-threaded loop.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/draw/DrawWorkers.h"
#include "engine/draw/DrawingPlan.h"
#include "engine/draw/SphereMap.h"
#include "graphics/VesaScreen.h"

namespace engine {

// Whether the window and start position suit the workers; other drawings (a malformed value
// file's window, a start outside it) run on the drawing's thread alone.
bool ParallelDrawingFits(const Drawing& drawing, std::int32_t posX, std::int32_t posY) noexcept;

// Colours the workers write before the drawing's thread reads them, left unset when made: their
// pages are first touched by the workers that fill them, in parallel, instead of all being
// cleared on the drawing's thread before any worker starts.
class UnsetColours {
 public:
  // May throw std::bad_alloc.
  void Allocate(std::size_t count) { colours_.reset(new graphics::Colour3[count]); }
  graphics::Colour3& operator[](std::size_t i) noexcept { return colours_[i]; }

 private:
  std::unique_ptr<graphics::Colour3[]> colours_;
};

// Normal style from (posX, posY): unit u is pixel row posY + u.
class ParallelNormal {
 public:
  ParallelNormal(const Drawing& drawing, std::int32_t posX, std::int32_t posY, unsigned threads);
  bool Ready() const noexcept { return pipeline_ != nullptr; }
  graphics::Colour3 Pixel(std::int32_t col, std::int32_t row) noexcept;

 private:
  void Work(UnitPipeline& pipeline, std::size_t unit) noexcept;
  Drawing drawing_;
  std::int32_t firstRow_ = 0, firstCol_ = 0;
  std::vector<Extended> rowY_;
  UnsetColours colours_;
  std::unique_ptr<UnitPipeline> pipeline_;
};

// Preview style from (posX, posY): unit u is block row (posY div 5) 5 + 5 u.
class ParallelPreview {
 public:
  ParallelPreview(const Drawing& drawing, std::int32_t posX, std::int32_t posY, unsigned threads);
  bool Ready() const noexcept { return pipeline_ != nullptr; }
  graphics::Colour3 Block(std::int32_t col, std::int32_t row) noexcept;

 private:
  void Work(UnitPipeline& pipeline, std::size_t unit) noexcept;
  Drawing drawing_;
  std::int32_t firstRow_ = 0, firstCol_ = 0, blocksPerRow_ = 0;
  std::vector<Extended> rowY_;
  std::vector<graphics::Colour3> colours_;
  std::unique_ptr<UnitPipeline> pipeline_;
};

// Fast style from posY: unit 0 is the first sample row (with the top pixel row when it starts
// at 0), unit j the block row ending at sample row j, and the last unit the rows below the last
// sample row. A unit publishes its sample row before it waits for the previous one, which its
// block decisions compare with.
class ParallelFast {
 public:
  ParallelFast(const Drawing& drawing, std::int32_t posY, unsigned threads);
  bool Ready() const noexcept { return pipeline_ != nullptr; }
  graphics::Colour3 Sample(std::int32_t index, std::int32_t row) noexcept;
  graphics::Colour3 Pixel(std::int32_t col, std::int32_t row) noexcept;

 private:
  void Work(UnitPipeline& pipeline, std::size_t unit) noexcept;
  std::int32_t FirstRow(std::size_t unit) const noexcept;
  Drawing drawing_;
  std::int32_t firstRow_ = 0, sampleColumns_ = 0;
  std::size_t units_ = 0;
  std::vector<Extended> sampleY_;
  std::vector<graphics::Colour3> samples_;
  UnsetColours colours_;
  std::unique_ptr<UnitPipeline> pipeline_;
};

// Sphere style from (posX, posY): unit u is pixel row posY + u.
class ParallelSphere {
 public:
  ParallelSphere(const Drawing& drawing, const SphereGeometry& sphere, std::int32_t posX,
                 std::int32_t posY, unsigned threads);
  bool Ready() const noexcept { return pipeline_ != nullptr; }
  // False for a pixel off the sphere.
  bool Pixel(std::int32_t col, std::int32_t row, graphics::Colour3& colour) noexcept;

 private:
  void Work(UnitPipeline& pipeline, std::size_t unit) noexcept;
  std::int32_t StartCol(std::size_t unit) const noexcept;
  Drawing drawing_;
  SphereGeometry sphere_;
  std::int32_t firstRow_ = 0, firstCol_ = 0;
  std::vector<std::size_t> offset_;
  std::vector<graphics::Colour3> colours_;
  std::vector<std::uint8_t> onSphere_;
  std::unique_ptr<UnitPipeline> pipeline_;
};

}  // namespace engine
