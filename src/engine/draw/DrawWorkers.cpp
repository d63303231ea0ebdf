#include "engine/draw/DrawWorkers.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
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

// Threads kept for the life of the program, so that a drawing hands its units to threads that
// are already running instead of starting and joining its own (the view draws many frames a
// second). A task goes to an idle thread, the one that finished last first (its stack and
// caches are warm); when none is idle a new thread joins, so every pipeline gets every worker
// it asks for, also when several drawings run at once, and no task ever waits for another.
class WorkerPool {
 public:
  // Runs `work` on a thread of the pool, then `finish` once that thread is idle again (under
  // the pool's lock, so a pipeline that has seen all its workers finish and starts the next
  // drawing finds them idle); false when no thread could be started for it.
  bool Run(std::function<void()>&& work, std::function<void()>&& finish) noexcept {
    try {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!idle_.empty()) {
        Slot* slot = idle_.back();
        idle_.pop_back();
        slot->work = std::move(work);
        slot->finish = std::move(finish);
        slot->wake.notify_one();
        return true;
      }
      auto slot = std::make_unique<Slot>();
      slot->work = std::move(work);
      slot->finish = std::move(finish);
      StartThread(std::move(slot));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  // Adds idle threads one at a time until the pool has `count`; stops early when a thread
  // cannot be started (a drawing then starts its own, as without this).
  void Grow(std::size_t count) noexcept {
    try {
      for (;;) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (threads_ >= count) return;
        Slot* slot = StartThread(std::make_unique<Slot>());
        idle_.push_back(slot);
      }
    } catch (const std::exception&) {
      // Fewer threads ready ahead; none is lost.
    }
  }

 private:
  struct Slot {
    std::condition_variable wake;
    std::function<void()> work;  // under mutex_
    std::function<void()> finish;
  };

  // Under mutex_: a thread for the slot, which it owns from here on (the pool is never
  // destroyed, nor its threads). May throw; the slot is then freed and nothing changes.
  Slot* StartThread(std::unique_ptr<Slot> slot) {
    // Room in the idle list for every thread, so going back to it never fails.
    idle_.reserve(threads_ + 1);
    Slot* raw = slot.get();
    std::thread([this, raw] { Loop(raw); }).detach();
    static_cast<void>(slot.release());
    ++threads_;
    return raw;
  }

  [[noreturn]] void Loop(Slot* slot) noexcept {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      slot->wake.wait(lock, [slot] { return static_cast<bool>(slot->work); });
      std::function<void()> work = std::move(slot->work);
      std::function<void()> finish = std::move(slot->finish);
      slot->work = nullptr;
      slot->finish = nullptr;
      lock.unlock();
      work();
      work = nullptr;
      lock.lock();
      idle_.push_back(slot);
      finish();
    }
  }

  std::mutex mutex_;
  std::vector<Slot*> idle_;
  std::size_t threads_ = 0;
};

// Made on first use, in storage of its own (no allocation that could fail here), and never
// destroyed: its threads may still be asleep in it when the program ends.
WorkerPool& Pool() noexcept {
  alignas(WorkerPool) static unsigned char storage[sizeof(WorkerPool)];
  static WorkerPool* const pool = new (storage) WorkerPool;
  return *pool;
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

void StartDrawingWorkers(unsigned count) noexcept {
  if (count <= 1) return;
  try {
    std::thread([count] { Pool().Grow(count); }).detach();
  } catch (const std::exception&) {
    // The drawing starts its workers itself.
  }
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
  // Fewer workers than asked for when the pool cannot start more (none: then WaitFor computes
  // the units itself).
  for (unsigned i = 0; i < threads && i < units_; ++i) {
    const std::uint64_t seed = base + 0x9E3779B97F4A7C15ull * (i + 1);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++running_;
    }
    const bool started = Pool().Run([this, seed] { WorkerLoop(seed); },
                                    [this] {
                                      // Notified under the lock: once it is released the
                                      // pipeline may be gone.
                                      std::lock_guard<std::mutex> lock(mutex_);
                                      --running_;
                                      changed_.notify_all();
                                    });
    if (!started) {
      std::lock_guard<std::mutex> lock(mutex_);
      --running_;
      break;
    }
    ++workers_;
  }
}

UnitPipeline::~UnitPipeline() {
  cancelled_.store(true, std::memory_order_relaxed);
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.notify_all();
  changed_.wait(lock, [this] { return running_ == 0; });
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
  if (options_.ahead == 0 || workers_ == 0) return;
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
  if (workers_ == 0) {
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
