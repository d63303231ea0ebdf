#include "engine/draw/DrawWorkers.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>

#include "engine/draw/Colouring.h"
#include "platform/Time.h"

namespace engine {

namespace {

constexpr unsigned kMostThreads = 256;

// Set and read on the drawing's thread only.
unsigned threadOverride = 0;

// Set and read on the drawing's thread only: the text last reported as unusable.
std::string reportedThreads;

// A whole number 1..256, else 0; an unusable value is reported once on standard error.
unsigned ThreadsFromEnvironment() noexcept {
  const char* text = std::getenv("ZELVARIN_THREADS");
  if (text == nullptr || *text == '\0') return 0;
  unsigned value = 0;
  for (const char* p = text; *p != '\0' && value <= kMostThreads; ++p) {
    if (*p < '0' || *p > '9') {
      value = 0;
      break;
    }
    value = value * 10 + static_cast<unsigned>(*p - '0');
  }
  if (value >= 1 && value <= kMostThreads) return value;
  try {
    if (reportedThreads != text) {
      reportedThreads = text;
      std::fprintf(stderr,
                   "zelvarin: ZELVARIN_THREADS=%s is not a number from 1 to %u; all cores are "
                   "used\n",
                   text, kMostThreads);
    }
  } catch (const std::exception&) {
    // Without memory for the note the value is still ignored.
  }
  return 0;
}

}  // namespace

unsigned DrawingThreadCount() noexcept {
  if (threadOverride != 0) return threadOverride;
  const unsigned fromEnvironment = ThreadsFromEnvironment();
  if (fromEnvironment != 0) return fromEnvironment;
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores == 0) return 1;
  return cores < kMostThreads ? cores : kMostThreads;
}

void SetDrawingThreadCount(unsigned count) noexcept {
  threadOverride = count < kMostThreads ? count : kMostThreads;
}

UnitPipeline::UnitPipeline(std::size_t units, unsigned threads, Work work,
                           PipelineOptions options) noexcept
    : units_(units), work_(std::move(work)), options_(options) {
  state_.reset(new (std::nothrow) std::atomic<std::uint8_t>[units_ > 0 ? units_ : 1]);
  if (!state_) {
    // Without room for the bookkeeping the units are computed on the drawing's thread.
    units_ = 0;
    return;
  }
  for (std::size_t i = 0; i < units_; ++i) state_[i].store(Pending, std::memory_order_relaxed);
  // Without workers the drawing's thread computes the units with its own generator.
  if (threads == 0) return;
  // The seeds come from the platform generator, so a seeded run colours RND the same way on
  // the same number of threads; each worker then draws from its own generator.
  const auto base = options_.seedWorkers
                        ? static_cast<std::uint64_t>(platform::RandomUniform() * 9007199254740992.0)
                        : 0;
  try {
    workers_.reserve(threads);
    for (unsigned i = 0; i < threads && i < units_; ++i) {
      const std::uint64_t seed = base + 0x9E3779B97F4A7C15ull * (i + 1);
      workers_.emplace_back([this, seed] { WorkerLoop(seed); });
    }
  } catch (const std::exception&) {
    // Fewer workers than asked for (or none: then WaitFor computes the units itself).
  }
}

UnitPipeline::~UnitPipeline() {
  cancelled_.store(true, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
  }
  for (std::thread& worker : workers_) worker.join();
}

void UnitPipeline::WorkerLoop(std::uint64_t seed) noexcept {
  if (options_.seedWorkers) UseThreadRandom(seed);
  for (;;) {
    if (Cancelled()) return;
    const std::size_t unit = next_.fetch_add(1, std::memory_order_relaxed);
    if (unit >= units_) return;
    if (!AwaitWindow(unit)) return;
    work_(*this, unit);
    SetState(unit, Done);
  }
}

bool UnitPipeline::AwaitWindow(std::size_t unit) noexcept {
  if (options_.ahead == 0) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return unit < released_ + options_.ahead || Cancelled(); });
  return !Cancelled();
}

void UnitPipeline::Release(std::size_t unit) noexcept {
  if (options_.ahead == 0 || workers_.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = unit + 1;
  }
  changed_.notify_all();
}

void UnitPipeline::SetState(std::size_t unit, std::uint8_t state) noexcept {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_[unit].store(state, std::memory_order_release);
  }
  changed_.notify_all();
}

void UnitPipeline::WaitFor(std::size_t unit) noexcept {
  if (unit >= units_) return;
  if (state_[unit].load(std::memory_order_acquire) == Done) return;
  if (workers_.empty()) {
    while (inlineNext_ <= unit) {
      work_(*this, inlineNext_);
      state_[inlineNext_].store(Done, std::memory_order_relaxed);
      ++inlineNext_;
    }
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return state_[unit].load(std::memory_order_acquire) == Done; });
}

void UnitPipeline::Publish(std::size_t unit) noexcept {
  if (unit < units_) SetState(unit, Published);
}

bool UnitPipeline::AwaitPublished(std::size_t unit) noexcept {
  if (unit >= units_) return true;
  if (state_[unit].load(std::memory_order_acquire) != Pending) return true;
  // Without workers the units run in order on the drawing's thread, so an earlier unit has
  // always published by now and the wait below is never reached.
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(
      lock, [&] { return state_[unit].load(std::memory_order_acquire) != Pending || Cancelled(); });
  return state_[unit].load(std::memory_order_acquire) != Pending;
}

}  // namespace engine
