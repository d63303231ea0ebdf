// Exact frames drawn continuously while a picture view moves: a worker thread draws the newest
// view it is given from the picture's own values (RenderAlone, on all cores), first at a quarter
// of the size when the view is far from the last whole frame, then at its full size, and
// publishes each finished frame with the plane rectangle it shows; the view's thread resamples
// the newest one to the view of the moment.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Picture.h"
#include "platform/Extended.h"

namespace shell {

using platform::Extended;

// A plane rectangle and the iteration limit a frame shows.
struct FrameView {
  Extended xMin = 0.0L;
  Extended yMin = 0.0L;
  Extended xMax = 0.0L;
  Extended yMax = 0.0L;
  std::uint32_t maxIter = 0;
};

struct ExactFrame {
  int width = 0;
  int height = 0;
  FrameView view;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row after row
};

class ExactFrames {
 public:
  // Whether the picture can be drawn away from the program's state (no deep view at its size).
  static bool CanDraw(const engine::Picture& picture) noexcept;

  // Starts the worker for pictures like `base` at width x height. False when no thread starts.
  bool Start(const engine::Picture& base, int width, int height) noexcept;
  // The newest view to draw.
  void Want(const FrameView& view) noexcept;
  // The newest finished frame, when it is newer than the one taken last.
  bool TakeNewest(ExactFrame& frame) noexcept;
  // Stops the drawing under way and the worker.
  void Stop() noexcept;
  ~ExactFrames() { Stop(); }

  std::uint64_t FullFrames() const noexcept { return fullFrames_.load(); }

 private:
  void Work() noexcept;

  engine::Picture base_;
  int width_ = 0;
  int height_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  FrameView wanted_;
  std::uint64_t wantedCount_ = 0;
  bool quit_ = false;
  ExactFrame published_;
  std::uint64_t publishedCount_ = 0;
  std::uint64_t takenCount_ = 0;
  std::atomic<bool> stopDrawing_{false};
  std::atomic<std::uint64_t> fullFrames_{0};
  std::thread thread_;
};

// Resamples `frame` to `view` at width x height (each pixel the frame's nearest pixel; black
// where the frame does not reach).
void ResampleFrame(const ExactFrame& frame, const FrameView& view, int width, int height,
                   std::vector<std::uint32_t>& out) noexcept;

}  // namespace shell
