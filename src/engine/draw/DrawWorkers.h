// The worker threads of a drawing: how many there are, and a pipeline that computes a drawing's
// units (rows or block rows) ahead on the workers while the drawing's own thread takes the
// results in order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// The number of threads that compute a drawing: the override set below, else ZELVARIN_THREADS
// (a whole number 1..256; anything else is reported once on standard error and ignored), else
// every core the machine reports.
// 1 draws on the caller's thread alone.
unsigned DrawingThreadCount() noexcept;

// Fixes the count for the following drawings (tests, benchmarks); 0 goes back to the
// environment and the machine.
void SetDrawingThreadCount(unsigned count) noexcept;

// Starts workers in the background until the pool holds `count` threads (none for 1 or fewer),
// so that the first drawing hands its units to threads already running instead of starting
// them one by one on its own thread. Returns at once.
void StartDrawingWorkers(unsigned count) noexcept;

// Units 0..count-1, each computed once by `work`(unit) on one of the workers, taken in
// increasing order. The drawing's thread waits for each unit it needs (WaitFor) and reads its
// results; destroying the pipeline cancels what has not been started and waits for the workers
// to leave it (they go back to a pool of threads that lives as long as the program), so
// units computed ahead of a stop are simply dropped. Each worker colours with its own RND
// generator. A unit may publish an early result (Publish) that a later unit waits for
// (AwaitPublished); since units are started in order, that wait always ends. With 0 threads
// there are no workers: WaitFor computes the units up to the one asked for on the drawing's
// thread, in order.
//
// Options: a window of `ahead` units bounds how far the workers run ahead of what the drawing's
// thread has released (Release), so results can live in a ring of that many slots; and a work
// that seeds its own RND per unit asks for unseeded workers, which leave the platform's
// generator untouched.
struct PipelineOptions {
  std::size_t ahead = 0;  // 0: no bound
  bool seedWorkers = true;
};

class UnitPipeline {
 public:
  using Work = std::function<void(UnitPipeline& pipeline, std::size_t unit)>;

  UnitPipeline(std::size_t units, unsigned threads, Work work,
               PipelineOptions options = {}) noexcept;
  ~UnitPipeline();
  UnitPipeline(const UnitPipeline&) = delete;
  UnitPipeline& operator=(const UnitPipeline&) = delete;

  // Blocks until the unit has been computed. Pre: unit < count.
  void WaitFor(std::size_t unit) noexcept;

  // With a window: the drawing's thread is done with units 0..unit, so workers may start
  // units up to unit + ahead.
  void Release(std::size_t unit) noexcept;

  // For the work: true once the pipeline is being torn down (a long unit may stop early; its
  // results are never read).
  bool Cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }
  void Publish(std::size_t unit) noexcept;
  // Gives false when the pipeline was cancelled before the unit published.
  bool AwaitPublished(std::size_t unit) noexcept;

 private:
  enum UnitState : std::uint8_t { Pending = 0, Published = 1, Done = 2 };

  void WorkerLoop(std::uint64_t seed) noexcept;
  // With a window, waits until the unit lies inside it; false when cancelled first.
  bool AwaitWindow(std::size_t unit) noexcept;
  void SetState(std::size_t unit, std::uint8_t state) noexcept;

  std::size_t units_;
  Work work_;
  PipelineOptions options_;
  std::size_t released_ = 0;  // units the drawing's thread is done with (under mutex_)
  std::unique_ptr<std::atomic<std::uint8_t>[]> state_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned workers_ = 0;        // the workers started from the pool for this pipeline
  unsigned running_ = 0;        // those still inside it (under mutex_)
  std::size_t inlineNext_ = 0;  // units computed on the drawing's thread when no worker started
};

}  // namespace engine
