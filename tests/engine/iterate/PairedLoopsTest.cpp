/*
 * Checks that the routines iterating points two at a time give, bit for bit, what the one-point
 * routines give. Each case puts its limit, bailout and constant into the global engineState, which
 * the routines work from, and then compares pixelIter, iterCount and both parts of lastZ over one
 * list of ordinary and extreme points. The first comparison sets the paired routines against
 * one-point loops without cycle checks. The second takes the paired results as its reference and
 * feeds the same points in consecutive runs, handing one LaneCarry from call to call. The final
 * test pins which one-point routines have a paired counterpart.
 */
#include "engine/iterate/PairedLoops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/iterate/IterationFormulas.h"

namespace {

using engine::Extended;
using engine::PixelState;

// The ten bytes of an extended value, so that NaNs and signed zeros compare exactly.
bool SameBits(Extended a, Extended b) {
  // An extended value takes up more storage than its ten bytes; the rest is padding with
  // unspecified content, so comparing sizeof(Extended) bytes could fail on equal values.
  return std::memcmp(&a, &b, 10) == 0;
}

struct LoopCase {
  const char* name;
  bool julia;
  bool square;  // the power routine with power 2 and MOD, else the fast loop
  std::uint16_t maxIter;
  Extended bailout;
  Extended kRe, kIm;  // Julia constant
};

// Points of a grid over the interesting region, and points whose orbits escape at once,
// never escape, overflow to infinities or become undefined.
std::vector<std::pair<Extended, Extended>> TestPoints() {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  // The huge values overflow at different steps: 1e2000 squared is 1e4000, still finite in
  // extended precision, and overflows when squared again, while 1e2500 squared overflows at once.
  // The tiny pair goes the other way, its squares underflowing to zero.
  std::vector<std::pair<Extended, Extended>> points = {
      {0.0L, 0.0L},  {-0.0L, -0.0L}, {3.0L, 0.0L},    {1.0L, 0.0L},          {-2.0L, 0.0L},
      {0.25L, 0.0L}, {-0.75L, 0.1L}, {1e2000L, 0.0L}, {0.0L, 1e2500L},       {inf, 0.0L},
      {0.0L, -inf},  {nan, 0.0L},    {0.3L, nan},     {-1e-4000L, 1e-4900L},
  };
  // 78 columns by 25 rows give 1950 grid points, 1964 with the 14 special ones ahead of them. The
  // special points must stay in front, because the short counts in the first test take only the
  // start of the list.
  const Extended step = 0.0437L;
  for (Extended y = -1.6L; y <= 1.6L; y += step * 3.0L) {
    for (Extended x = -2.2L; x <= 1.2L; x += step) points.emplace_back(x, y);
  }
  return points;
}

class PairedLoopsTest : public ::testing::TestWithParam<LoopCase> {
 protected:
  // The tests overwrite fields of the global engineState, so each case starts again from
  // InitEngine; the limit, bailout and constant have to be written after it.
  void SetUp() override { engine::InitEngine(); }
};

TEST_P(PairedLoopsTest, GiveTheCountsAndLastZOfTheOnePointLoop) {
  const LoopCase& c = GetParam();
  engine::engineState.maxIter = c.maxIter;
  engine::engineState.bailout = c.bailout;
  engine::engineState.workParams = {c.kRe, c.kIm, 0.0L, 0.0L};
  const auto points = TestPoints();
  std::vector<Extended> xs, ys;
  for (const auto& [x, y] : points) {
    xs.push_back(x);
    ys.push_back(y);
  }
  // The reference: the one-point routine without cycle checks.
  const engine::IterationRoutine one =
      c.square
          ? engine::SquareModRoutine(
                c.julia ? engine::Formula::JuliaPower : engine::Formula::MandelbrotPower, false)
      : c.julia ? &engine::FastJuliaReference
                : &engine::FastMandelbrotReference;
  std::vector<PixelState> singles(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The one-point routine returns pixelIter and fills the other results through its third
    // argument, so the return value has to be stored here before the states can be compared.
    singles[i].pixelIter = one(xs[i], ys[i], singles[i]);
  }
  // The paired routines with cycle checks, and the fast loops' paired routines without.
  std::vector<engine::PairedRoutine> routines;
  // The order within each list matters: index 0 is reported as checked and index 1 as unchecked in
  // the trace below. The square routines have a single entry, the checked one.
  if (c.square) {
    routines = {c.julia ? engine::SquareJuliaPairs : engine::SquareMandelbrotPairs};
  } else if (c.julia) {
    routines = {engine::FastJuliaPairs, engine::FastJuliaPairsReference};
  } else {
    routines = {engine::FastMandelbrotPairs, engine::FastMandelbrotPairsReference};
  }
  // Short runs, so each lane runs out first somewhere, and the whole list, whose points take
  // turns in both lanes.
  for (const std::size_t count :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4}, points.size()}) {
    for (std::size_t r = 0; r < routines.size(); ++r) {
      // A new array for each call, so that results of an earlier routine or count cannot pass for
      // this one's. With count 1 there is no second point to fill the other lane.
      std::vector<PixelState> paired(count);
      routines[r](count, xs.data(), ys.data(), paired.data());
      for (std::size_t i = 0; i < count; ++i) {
        const PixelState& single = singles[i];
        SCOPED_TRACE(testing::Message() << (r == 0 ? "checked " : "unchecked ") << "count " << count
                                        << " point " << i << " (" << static_cast<double>(xs[i])
                                        << ", " << static_cast<double>(ys[i]) << ")");
        ASSERT_EQ(paired[i].pixelIter, single.pixelIter);
        ASSERT_EQ(paired[i].iterCount, single.iterCount);
        ASSERT_TRUE(SameBits(paired[i].lastZ.re, single.lastZ.re));
        ASSERT_TRUE(SameBits(paired[i].lastZ.im, single.lastZ.im));
      }
    }
  }
}

// A drawing hands its points over in runs; the lane still running at the end of a run goes on
// in the next. Runs of every length from one point up, so that a carried lane meets runs too
// short to pair it with, lanes carried over several runs, and the last run's end.
TEST_P(PairedLoopsTest, RunsWithTheLastLaneCarriedOnGiveTheOnePointResults) {
  const LoopCase& c = GetParam();
  engine::engineState.maxIter = c.maxIter;
  engine::engineState.bailout = c.bailout;
  engine::engineState.workParams = {c.kRe, c.kIm, 0.0L, 0.0L};
  const engine::PairedRoutine paired =
      c.square ? (c.julia ? engine::SquareJuliaPairs : engine::SquareMandelbrotPairs)
               : (c.julia ? engine::FastJuliaPairs : engine::FastMandelbrotPairs);
  // The lookup goes by the paired routine. A null result means there is no carrying form to test,
  // and the case is skipped before any point is run.
  const engine::CarryingRoutine carrying = engine::CarryingRoutineFor(paired);
  if (carrying == nullptr) GTEST_SKIP() << "the paired loops run point by point here";
  const auto points = TestPoints();
  std::vector<Extended> xs, ys;
  for (const auto& [x, y] : points) {
    xs.push_back(x);
    ys.push_back(y);
  }
  std::vector<PixelState> singles(points.size());
  // The reference here is the paired routine over the whole list in one call; the test above ties
  // those results to the one-point loop.
  paired(points.size(), xs.data(), ys.data(), singles.data());
  for (const std::size_t run :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{64}}) {
    // Sized before the first call and not resized: a point left running in one run is finished by
    // a later call, whose output pointer starts further on, and its result must still land in its
    // own slot.
    std::vector<PixelState> carried(points.size());
    // One carry lives through all the runs of a given length, and the next length starts with a
    // fresh one.
    engine::LaneCarry carry;
    for (std::size_t start = 0; start < points.size(); start += run) {
      // The last run may be short. With 1964 points and runs of 64 it starts at 1920 and holds 44;
      // 1920 + 44 reaches the size, so more becomes false there. For the other lengths more stays
      // true on each call in this loop.
      const std::size_t count = std::min(run, points.size() - start);
      // The longest runs end with a last run; the others leave the last lane to an empty one.
      const bool more = run != 64 || start + count < points.size();
      carrying(count, &xs[start], &ys[start], &carried[start], carry, more);
    }
    // An empty run with more false finishes a lane that is still held. After runs of 64 the last
    // call has already done so, and this one must then leave the results as they are, since they
    // are compared only afterwards.
    carrying(0, xs.data(), ys.data(), carried.data(), carry, false);
    ASSERT_FALSE(carry.running);
    for (std::size_t i = 0; i < points.size(); ++i) {
      SCOPED_TRACE(testing::Message()
                   << "runs of " << run << " point " << i << " (" << static_cast<double>(xs[i])
                   << ", " << static_cast<double>(ys[i]) << ")");
      ASSERT_EQ(carried[i].pixelIter, singles[i].pixelIter);
      ASSERT_EQ(carried[i].iterCount, singles[i].iterCount);
      ASSERT_TRUE(SameBits(carried[i].lastZ.re, singles[i].lastZ.re));
      ASSERT_TRUE(SameBits(carried[i].lastZ.im, singles[i].lastZ.im));
    }
  }
}

const Extended kInf = std::numeric_limits<Extended>::infinity();
// Every ordered comparison with a NaN is false, so a NaN bailout shows whether the paired lanes
// and the one-point loop phrase their escape test the same way round.
const Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

// The values aim at edges. With constant 1 + 1i and bailout 2, the point (0, 0) steps to 1 + 1i,
// whose squared modulus is exactly 2, so a strict and a non-strict test would differ. 1e400 and
// 1e-4000 would become infinity and zero if they passed through a double. 65535 is the largest
// limit the 16-bit maxIter holds, where a 16-bit counter stepping past it would wrap.
INSTANTIATE_TEST_SUITE_P(
    Cases, PairedLoopsTest,
    ::testing::Values(
        LoopCase{"MandelDefault", false, false, 1000, 4.0L, 0, 0},
        LoopCase{"MandelOneStep", false, false, 1, 4.0L, 0, 0},
        LoopCase{"MandelTwoSteps", false, false, 2, 4.0L, 0, 0},
        LoopCase{"MandelBailoutZero", false, false, 50, 0.0L, 0, 0},
        LoopCase{"MandelBailoutOddFraction", false, false, 300, 4.1L, 0, 0},
        LoopCase{"MandelBailoutInfinite", false, false, 200, kInf, 0, 0},
        LoopCase{"MandelBailoutNaN", false, false, 50, kNaN, 0, 0},
        LoopCase{"MandelLargestLimit", false, false, 65535, 4.0L, 0, 0},
        LoopCase{"JuliaDefault", true, false, 1000, 4.0L, -0.75L, 0.1L},
        LoopCase{"JuliaZeroConstant", true, false, 100, 4.0L, 0.0L, 0.0L},
        LoopCase{"JuliaOneStep", true, false, 1, 4.0L, 0.3L, 0.5L},
        LoopCase{"JuliaBailoutExactlyReached", true, false, 30, 2.0L, 1.0L, 1.0L},
        LoopCase{"JuliaBailoutNaN", true, false, 40, kNaN, 0.1L, 0.1L},
        LoopCase{"JuliaInfiniteConstant", true, false, 40, 4.0L, kInf, 0.0L},
        LoopCase{"JuliaNaNConstant", true, false, 40, 4.0L, 0.0L, kNaN},
        LoopCase{"JuliaNegativeZeroConstant", true, false, 40, 4.0L, -0.0L, -0.0L},
        LoopCase{"JuliaConstantBeyondDoubleRange", true, false, 40, 4.0L, 1e-4000L, 1e400L},
        LoopCase{"JuliaBailoutOddFraction", true, false, 300, 4.1L, -0.75L, 0.1L},
        LoopCase{"JuliaLargestLimit", true, false, 65535, 4.0L, 0.285L, 0.01L},
        LoopCase{"SquareMandelDefault", false, true, 1000, 4.0L, 0, 0},
        LoopCase{"SquareMandelTwoSteps", false, true, 2, 4.0L, 0, 0},
        LoopCase{"SquareMandelBailoutZero", false, true, 50, 0.0L, 0, 0},
        LoopCase{"SquareMandelBailoutInfinite", false, true, 200, kInf, 0, 0},
        LoopCase{"SquareMandelBailoutNaN", false, true, 50, kNaN, 0, 0},
        LoopCase{"SquareMandelLargestLimit", false, true, 65535, 4.0L, 0, 0},
        LoopCase{"SquareJuliaDefault", true, true, 1000, 4.0L, -0.75L, 0.1L},
        LoopCase{"SquareJuliaBailoutExactlyReached", true, true, 30, 2.0L, 1.0L, 1.0L},
        LoopCase{"SquareJuliaNegativeZeroConstant", true, true, 40, 4.0L, -0.0L, -0.0L},
        LoopCase{"SquareJuliaConstantBeyondDoubleRange", true, true, 40, 4.0L, 1e-4000L, 1e400L},
        LoopCase{"SquareJuliaLargestLimit", true, true, 65535, 4.0L, 0.285L, 0.01L}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

// The pairing depends on the exact routine and not on its formula: the general MandelbrotPower
// routine gives null, while the square MOD routine of the same formula has a pair. The reference
// loop gives null too, although FastMandelbrotPairsReference exists and is called directly in the
// first test.
TEST(PairedRoutine, ExistsForTheFastLoopsAndTheSquarePowerRoutinesWithCycleChecks) {
  EXPECT_EQ(engine::PairedRoutineFor(&engine::FastMandelbrotLoop), &engine::FastMandelbrotPairs);
  EXPECT_EQ(engine::PairedRoutineFor(&engine::FastJuliaLoop), &engine::FastJuliaPairs);
  EXPECT_EQ(engine::PairedRoutineFor(engine::RoutineFor(engine::Formula::MandelbrotPower, true)),
            nullptr);
  EXPECT_EQ(engine::PairedRoutineFor(&engine::InversionWrapper), nullptr);
  EXPECT_EQ(engine::PairedRoutineFor(&engine::FastMandelbrotReference), nullptr);
  EXPECT_EQ(
      engine::PairedRoutineFor(engine::SquareModRoutine(engine::Formula::MandelbrotPower, true)),
      &engine::SquareMandelbrotPairs);
  EXPECT_EQ(engine::PairedRoutineFor(engine::SquareModRoutine(engine::Formula::JuliaPower, true)),
            &engine::SquareJuliaPairs);
}

}  // namespace
