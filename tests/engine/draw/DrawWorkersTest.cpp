// The pipeline's workers come from threads that outlive a drawing: the next pipeline runs on
// the same threads, a pipeline dropped before its units are done gives its workers back, and
// threads started ahead take nothing from the pipelines.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

#include "engine/draw/DrawWorkers.h"

namespace {

// Set on the threads that computed a unit of the earlier pipeline.
thread_local int mark = 0;

TEST(DrawWorkersThreads, TheNextPipelineRunsOnTheSameThreads) {
  // Three units that wait for each other run on three threads at once, so each of the
  // pipeline's threads is marked.
  {
    std::atomic<int> waiting{0};
    engine::UnitPipeline first(3, 3, [&](engine::UnitPipeline&, std::size_t) {
      mark = 1;
      ++waiting;
      while (waiting.load() < 3) std::this_thread::yield();
    });
    for (std::size_t unit = 0; unit < 3; ++unit) first.WaitFor(unit);
  }
  constexpr std::size_t kUnits = 64;
  std::atomic<std::size_t> onFreshThreads{0};
  std::atomic<std::size_t> done{0};
  {
    engine::UnitPipeline second(kUnits, 3, [&](engine::UnitPipeline&, std::size_t) {
      if (mark != 1) ++onFreshThreads;
      ++done;
    });
    for (std::size_t unit = 0; unit < kUnits; ++unit) second.WaitFor(unit);
  }
  EXPECT_EQ(done.load(), kUnits);
  EXPECT_EQ(onFreshThreads.load(), 0u);
}

TEST(DrawWorkersThreads, APipelineDroppedEarlyGivesItsWorkersBack) {
  std::atomic<std::size_t> started{0};
  for (int round = 0; round < 20; ++round) {
    // Long units, most never started: the pipeline ends with the first ones under way.
    const std::size_t before = started.load();
    engine::UnitPipeline dropped(1000, 4, [&](engine::UnitPipeline& pipeline, std::size_t) {
      ++started;
      while (!pipeline.Cancelled()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    });
    while (started.load() == before) std::this_thread::yield();
  }
  EXPECT_GE(started.load(), 20u);
  std::atomic<std::size_t> done{0};
  {
    engine::UnitPipeline after(100, 4, [&](engine::UnitPipeline&, std::size_t) { ++done; });
    for (std::size_t unit = 0; unit < 100; ++unit) after.WaitFor(unit);
  }
  EXPECT_EQ(done.load(), 100u);
}

// While threads are started ahead in the background, pipelines that start meanwhile still get
// every worker they ask for: units that each wait for all the others finish only when they run
// at once.
TEST(DrawWorkersThreads, ThreadsStartedAheadLeaveEveryPipelineItsWorkers) {
  constexpr std::size_t kWorkers = 6;
  for (int round = 0; round < 10; ++round) {
    engine::StartDrawingWorkers(static_cast<unsigned>(kWorkers + static_cast<std::size_t>(round)));
    std::atomic<std::size_t> waiting{0};
    engine::UnitPipeline together(kWorkers, kWorkers, [&](engine::UnitPipeline&, std::size_t) {
      ++waiting;
      while (waiting.load() < kWorkers) std::this_thread::yield();
    });
    for (std::size_t unit = 0; unit < kWorkers; ++unit) together.WaitFor(unit);
    EXPECT_EQ(waiting.load(), kWorkers);
  }
  engine::StartDrawingWorkers(1);  // nothing to start
  engine::StartDrawingWorkers(0);
}

}  // namespace
