/*
 * Keeps one worker thread drawing the latest requested view and stretches finished frames to
 * whatever view is on the screen. Want and TakeNewest talk to Work through counters under one
 * mutex: a request or a frame is new when its counter differs from the one last seen, so requests
 * that arrive during a drawing collapse into the newest. Pixel buffers are swapped, not copied,
 * between the worker, the published slot and the caller. Start must come before Want can have an
 * effect, and Stop joins the worker. ResampleFrame touches none of this shared state.
 */
#include "shell/view/ExactFrames.h"

#include <cmath>
#include <new>
#include <utility>

#include "engine/draw/Render.h"

namespace shell {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr int kCoarseDivisor = 4;
// The coarse pass comes first only for a view this far from the last whole frame (a scale off
// by more than this factor, or a centre moved by more than this part of the width): nearer
// views look better as the whole frame resampled than as a coarse frame of their own.
constexpr Extended kCoarseScale = 1.25L;
constexpr Extended kCoarseShift = 0.25L;

// With a last width of 4, a view 3 wide has scale 0.75, below 1/1.25, and is far; one 3.5 wide is
// near if its centre moved by less than 1 on both axes, since the vertical shift is measured
// against the width too. The negated comparisons make a NaN count as far. The iteration limit is
// not compared.
bool FarFrom(const FrameView& view, const FrameView& last) noexcept {
  const Extended width = view.xMax - view.xMin;
  const Extended lastWidth = last.xMax - last.xMin;
  if (!(width > 0.0L) || !(lastWidth > 0.0L)) return true;
  const Extended scale = width / lastWidth;
  if (!(scale < kCoarseScale && scale > 1.0L / kCoarseScale)) return true;
  const Extended shiftX = ((view.xMin + view.xMax) - (last.xMin + last.xMax)) / 2.0L;
  const Extended shiftY = ((view.yMin + view.yMax) - (last.yMin + last.yMax)) / 2.0L;
  return !(std::fabs(shiftX) < kCoarseShift * lastWidth &&
           std::fabs(shiftY) < kCoarseShift * lastWidth);
}

// Copies rendered bands into the frame it refers to, whose pixels must already have their full
// size.
class PixelSink final : public engine::BandSink {
 public:
  explicit PixelSink(ExactFrame& frame) : frame_(frame) {}
  bool TakeBand(const engine::RgbBand& band) noexcept override {
    if (band.width != frame_.width || band.firstRow < 0 || band.rows < 0) return false;
    const std::size_t first =
        static_cast<std::size_t>(band.firstRow) * static_cast<std::size_t>(band.width);
    const std::size_t count =
        static_cast<std::size_t>(band.rows) * static_cast<std::size_t>(band.width);
    // Refusing a band that would run past the buffer keeps the writes below within it.
    if (first + count > frame_.pixels.size()) return false;
    const std::uint8_t* rgb = band.rgb;
    for (std::size_t i = 0; i < count; ++i, rgb += 3) {
      // Packs three bytes into 0xAARRGGBB: 255, 128, 0 becomes 0xFFFF8000.
      frame_.pixels[first + i] = kOpaque | (std::uint32_t{rgb[0]} << 16) |
                                 (std::uint32_t{rgb[1]} << 8) | std::uint32_t{rgb[2]};
    }
    return true;
  }

 private:
  ExactFrame& frame_;
};

}  // namespace

// FrameView carries only Extended corners, so a picture whose view needs more than those is
// refused.
bool ExactFrames::CanDraw(const engine::Picture& picture) noexcept {
  return !engine::PictureHoldsDeepView(picture);
}

bool ExactFrames::Start(const engine::Picture& base, int width, int height) noexcept {
  // An earlier worker must be joined before the fields are rewritten, because they are set here
  // without the lock.
  Stop();
  base_ = base;
  width_ = width;
  height_ = height;
  quit_ = false;
  // Work counts from 0 again, so a count left over from an earlier run would make it draw an old
  // view at once.
  wantedCount_ = 0;
  publishedCount_ = 0;
  takenCount_ = 0;
  fullFrames_ = 0;
  stopDrawing_ = false;
  try {
    thread_ = std::thread([this] { Work(); });
  } catch (...) {
    return false;
  }
  return true;
}

void ExactFrames::Want(const FrameView& view) noexcept {
  {
    std::lock_guard lock(mutex_);
    wanted_ = view;
    ++wantedCount_;
  }
  wake_.notify_one();
}

bool ExactFrames::TakeNewest(ExactFrame& frame) noexcept {
  std::lock_guard lock(mutex_);
  if (publishedCount_ == takenCount_) return false;
  takenCount_ = publishedCount_;
  // The caller's old buffer lands in the published slot, but it is not handed out again, as the
  // counts are now equal.
  std::swap(frame, published_);
  return true;
}

void ExactFrames::Stop() noexcept {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  // The render watches this flag, so the join need not wait for a whole frame to finish.
  stopDrawing_ = true;
  wake_.notify_one();
  thread_.join();
}

void ExactFrames::Work() noexcept {
  std::uint64_t drawnCount = 0;
  ExactFrame frame;
  bool haveWhole = false;
  FrameView lastWhole;
  for (;;) {
    FrameView view;
    {
      std::unique_lock lock(mutex_);
      // The count is checked under the lock, so a view wanted while the worker was drawing is
      // noticed even though its notification found nobody waiting.
      wake_.wait(lock, [&] { return quit_ || wantedCount_ != drawnCount; });
      if (quit_) return;
      view = wanted_;
      drawnCount = wantedCount_;
    }
    // Coarse first, so that a view far from the last frame soon has pixels of its own.
    for (const int divisor : {kCoarseDivisor, 1}) {
      if (divisor != 1 && haveWhole && !FarFrom(view, lastWhole)) continue;
      engine::Picture picture = base_;
      picture.values.xMin = view.xMin;
      picture.values.yMin = view.yMin;
      picture.values.xMax = view.xMax;
      picture.values.yMax = view.yMax;
      picture.values.maxIter = view.maxIter;
      // A width of 800 gives a coarse frame of 200; the lower bound of 1 covers sizes below the
      // divisor.
      picture.width = std::max(1, width_ / divisor);
      picture.height = std::max(1, height_ / divisor);
      picture.supersampling = 1;
      frame.width = picture.width;
      frame.height = picture.height;
      frame.view = view;
      try {
        frame.pixels.assign(
            static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height),
            kOpaque);
      } catch (const std::bad_alloc&) {
        // Ends the worker for good; later views go undrawn until the next Start, and Stop can
        // still join the thread.
        return;
      }
      engine::BandTarget target;
      target.stop = &stopDrawing_;
      PixelSink sink(frame);
      // An incomplete frame is dropped unpublished, and the view is not tried again unless it is
      // wanted anew.
      if (engine::RenderAlone(picture, target, sink) != engine::RenderResult::Complete) break;
      if (divisor == 1) {
        ++fullFrames_;
        haveWhole = true;
        lastWhole = view;
      }
      // The lock is taken only for the swap, never during the drawing, so Want and TakeNewest wait
      // briefly at most. The swap also gives the worker an old buffer to reuse.
      std::lock_guard lock(mutex_);
      std::swap(published_, frame);
      ++publishedCount_;
    }
  }
}

void ResampleFrame(const ExactFrame& frame, const FrameView& view, int width, int height,
                   std::vector<std::uint32_t>& out) noexcept {
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // A buffer of the right size is not cleared first, since the loops below write every pixel.
  if (out.size() != size) {
    try {
      out.assign(size, kOpaque);
    } catch (const std::bad_alloc&) {
      out.clear();
      return;
    }
  }
  const Extended frameWidth = frame.view.xMax - frame.view.xMin;
  const Extended frameHeight = frame.view.yMax - frame.view.yMin;
  if (frame.width <= 0 || frame.height <= 0 || frame.pixels.empty() || !(frameWidth != 0.0L) ||
      !(frameHeight != 0.0L)) {
    std::fill(out.begin(), out.end(), kOpaque);
    return;
  }
  // Where each column and row of the view falls in the frame; -1 outside it.
  std::vector<int> columns;
  std::vector<int> rows;
  try {
    columns.resize(static_cast<std::size_t>(width));
    rows.resize(static_cast<std::size_t>(height));
  } catch (const std::bad_alloc&) {
    return;
  }
  const Extended stepX = (view.xMax - view.xMin) / static_cast<Extended>(width);
  const Extended stepY = (view.yMax - view.yMin) / static_cast<Extended>(height);
  for (int x = 0; x < width; ++x) {
    // Samples at pixel centres. For a frame spanning 0 to 4 in 400 columns and a view from 1 to 3
    // in 200, x = 0 lies at 1.005 and takes column 100, and x = 199 at 2.995 takes column 299.
    const Extended planeX = view.xMin + (static_cast<Extended>(x) + 0.5L) * stepX;
    const Extended at = (planeX - frame.view.xMin) / frameWidth * frame.width;
    // The range is tested before the cast, because truncation would turn -0.5 into column 0.
    columns[static_cast<std::size_t>(x)] =
        at >= 0.0L && at < static_cast<Extended>(frame.width) ? static_cast<int>(at) : -1;
  }
  for (int y = 0; y < height; ++y) {
    // Row 0 is the top of the picture, so rows count down from yMax.
    const Extended planeY = view.yMax - (static_cast<Extended>(y) + 0.5L) * stepY;
    const Extended at = (frame.view.yMax - planeY) / frameHeight * frame.height;
    rows[static_cast<std::size_t>(y)] =
        at >= 0.0L && at < static_cast<Extended>(frame.height) ? static_cast<int>(at) : -1;
  }
  for (int y = 0; y < height; ++y) {
    std::uint32_t* line =
        out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    const int row = rows[static_cast<std::size_t>(y)];
    if (row < 0) {
      std::fill(line, line + width, kOpaque);
      continue;
    }
    // A row that takes the same frame row as the one above (the frame enlarged) is its copy.
    if (y > 0 && rows[static_cast<std::size_t>(y) - 1] == row) {
      std::copy_n(line - width, width, line);
      continue;
    }
    const std::uint32_t* source =
        frame.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.width);
    for (int x = 0; x < width; ++x) {
      const int column = columns[static_cast<std::size_t>(x)];
      line[x] = column < 0 ? kOpaque : source[column];
    }
  }
}

}  // namespace shell
