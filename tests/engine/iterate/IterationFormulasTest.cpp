#include "engine/iterate/IterationFormulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "FreshProgram.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/iterate/ComplexMath.h"
#include "engine/iterate/IterationConstants.h"
#include "engine/iterate/PairedLoops.h"

namespace engine {
namespace {

// Sets up a type as a drawing does before choosing the routine: the working copies of maxIter,
// bailout and the parameters, then SelectFormula.
class IterationFormulasTest : public testing::Test {
 protected:
  void SetUp() override { testsupport::FreshEngine(); }

  void Select(std::uint16_t type, std::uint16_t maxIter = 50) {
    SetFractalType(type);
    SetMaxIter(maxIter);
    Prepare();
  }

  void Prepare() {
    engineState.maxIter = fractalParams.maxIter;
    engineState.bailout = fractalParams.bailout;
    engineState.workParams = fractalParams.params;
    SelectFormula();
  }

  std::uint32_t Run(Extended x, Extended y) { return engineState.formulaRoutine(x, y, pixel); }

  PixelState pixel;
};

TEST_F(IterationFormulasTest, FastMandelbrotStartsFromZeroAndTestsEveryIterate) {
  Select(1);
  EXPECT_EQ(engineState.formulaRoutine, &FastMandelbrotLoop);
  struct Case {
    Extended x, y;
    std::uint16_t count;
  };
  const Case cases[] = {{1.0L, 0.0L, 2}, {0.0L, 0.0L, 50}, {3.0L, 0.0L, 1}, {-2.0L, 0.0L, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.x) << "," << static_cast<double>(c.y));
    EXPECT_EQ(Run(c.x, c.y), c.count);
    EXPECT_EQ(pixel.iterCount, c.count);
  }
  Run(1.0L, 0.0L);  // iterates 1, 2
  EXPECT_EQ(pixel.lastZ.re, 2.0L);
  EXPECT_EQ(pixel.lastZ.im, 0.0L);
}

TEST_F(IterationFormulasTest, MandelbrotWithAnotherTestUsesThePowerRoutineFromC) {
  Select(1);
  SetBailoutTest("OR");
  Prepare();
  EXPECT_EQ(FormulaOf(engineState.formulaRoutine), Formula::MandelbrotPower);
  EXPECT_EQ(engineState.workParams[0], 2.0L);
  EXPECT_EQ(Run(1.0L, 0.0L), 1);  // first iterate 2: 2^2 reaches 4
  EXPECT_EQ(Run(0.0L, 0.0L), 50);
}

TEST_F(IterationFormulasTest, WithoutACoprocessorTheGeneralRoutinesRun) {
  Select(1);
  engineState.fpuPresent = false;
  Prepare();
  EXPECT_EQ(FormulaOf(engineState.formulaRoutine), Formula::MandelbrotPower);
  Select(5);
  engineState.fpuPresent = false;
  Prepare();
  EXPECT_EQ(FormulaOf(engineState.formulaRoutine), Formula::JuliaPower);
  EXPECT_EQ(engineState.workParams[2], 2.0L);
}

TEST_F(IterationFormulasTest, FastJuliaEscapesOnlyStrictlyAboveTheBailout) {
  Select(5);
  SetParams(0.0L, 0.0L, 0.0L, 0.0L);
  Prepare();
  EXPECT_EQ(engineState.formulaRoutine, &FastJuliaLoop);
  EXPECT_EQ(Run(0.5L, 0.0L), 50);
  EXPECT_NEAR(static_cast<double>(pixel.lastZ.re), 0.0, 1E-300);
  EXPECT_EQ(Run(2.0L, 0.0L), 1);  // 4, and 16 > 4
  // With k = -2 the origin runs -2, 2, 2, ...: always exactly on the bailout, never above it.
  SetParams(-2.0L, 0.0L, 0.0L, 0.0L);
  Prepare();
  EXPECT_EQ(Run(0.0L, 0.0L), 50);
  EXPECT_EQ(pixel.lastZ.re, 2.0L);
}

TEST_F(IterationFormulasTest, MandelbrotBiomorphGivesTheColourOnlyWhenBothPartsAreBeyond) {
  Select(2);
  specialValues.biomorphColor = 7;
  EXPECT_EQ(fractalParams.bailoutTest, 7);  // switched to BIO
  EXPECT_TRUE(engineState.bioMode);
  EXPECT_EQ(Run(10.0L, 10.0L), 1);  // (10, 210): |im| > 64 but |re| = 10
  EXPECT_EQ(Run(100.0L, 100.0L), 7);
  // SetFractalType returns the test to MOD.
  SetFractalType(1);
  EXPECT_EQ(fractalParams.bailoutTest, 0);
}

TEST_F(IterationFormulasTest, MandelbrotPowerUsesTheCappedIntegerPower) {
  Select(3);
  SetParams(1.0L, 0.0L, 0.0L, 0.0L);
  Prepare();
  // z := z + c from z = c = 0.5: 1.0, 1.5, then 2.0 reaches the bailout 4.
  EXPECT_EQ(Run(0.5L, 0.0L), 3);
  EXPECT_EQ(pixel.lastZ.re, 2.0L);

  SetParams(20.0L, 0.0L, 0.0L, 0.0L);
  Prepare();
  // z^12 + c from 1.1: 1.1^12 + 1.1 = 4.24... reaches 4 at the first step.
  EXPECT_EQ(Run(1.1L, 0.0L), 1);
  EXPECT_NEAR(static_cast<double>(pixel.lastZ.re), std::pow(1.1, 12) + 1.1, 1E-12);
  // POWER 20 runs exactly as POWER 12.
  SetParams(12.0L, 0.0L, 0.0L, 0.0L);
  Prepare();
  const std::uint32_t twelve = Run(1.01L, 0.0L);
  const Complex twelveZ = pixel.lastZ;
  SetParams(20.0L, 0.0L, 0.0L, 0.0L);
  Prepare();
  EXPECT_EQ(Run(1.01L, 0.0L), twelve);
  EXPECT_EQ(pixel.lastZ.re, twelveZ.re);
}

TEST_F(IterationFormulasTest, JuliaPowerAndBiomorph) {
  Select(6);
  specialValues.biomorphColor = 9;
  SetParams(0.0L, 0.0L, 0.0L, 0.0L);
  Prepare();
  EXPECT_EQ(FormulaOf(engineState.formulaRoutine), Formula::JuliaPower);
  EXPECT_EQ(engineState.workParams[2], 2.0L);
  EXPECT_EQ(Run(20.0L, 0.0L), 1);   // (400, 0): only re beyond 64
  EXPECT_EQ(Run(20.0L, 10.0L), 9);  // (300, 400)
}

TEST_F(IterationFormulasTest, NewtonBasinReturnsTheRootNumber) {
  Select(16);
  EXPECT_EQ(engineState.rootRadius, 0.23561944901923448L / 4);
  struct Case {
    Extended x, y;
    std::uint16_t root;
  };
  const Case cases[] = {
      {0.9L, 0.05L, 1}, {0.0L, -1.1L, 4}, {0.0L, 1.1L, 2}, {-1.2L, 0.1L, 3}, {0.0L, 0.0L, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.x) << "," << static_cast<double>(c.y));
    EXPECT_EQ(Run(c.x, c.y), c.root);
  }
}

TEST_F(IterationFormulasTest, NewtonBasinLimitsTheRootsToTwelve) {
  Select(16);
  SetParams(30.0L, 0.0L, 0.0L, 0.0L);
  Prepare();
  EXPECT_EQ(engineState.workParams[0], 12.0L);
  EXPECT_EQ(fractalParams.params[0], 30.0L);  // the user's value is kept
  EXPECT_EQ(engineState.rootRadius, 0.23561944901923448L / 12);
  EXPECT_EQ(Run(1.0L, 0.0L), 1);

  SetParams(0.0L, 0.0L, 0.0L, 0.0L);
  Prepare();
  EXPECT_EQ(Run(0.9L, 0.05L), 0);  // no root exists
  SetParams(-5.0L, 0.0L, 0.0L, 0.0L);
  Prepare();
  EXPECT_EQ(Run(0.9L, 0.05L), 0);
}

TEST_F(IterationFormulasTest, NewtonConvergesAndStopsOnTheResidual) {
  Select(12);
  const std::uint32_t count = Run(0.9L, 0.05L);
  EXPECT_GT(count, 1);
  EXPECT_LT(count, 50);
  EXPECT_NEAR(static_cast<double>(pixel.lastZ.re), 1.0, 1E-3);
  // At 0 the step divides by zero and the undefined orbit runs on to maxIter.
  EXPECT_EQ(Run(0.0L, 0.0L), 50);
}

// From (0.1, 0.1) the orbit lands on the fixed point (-10, -10), where |a b| = 100 is never
// above the bailout 100.
TEST_F(IterationFormulasTest, ChaosReturnsOneMoreThanMaxIterForAPointThatStays) {
  Select(11);
  EXPECT_EQ(Run(0.1L, 0.1L), 51);
  EXPECT_EQ(pixel.lastZ.re, -10.0L);
  EXPECT_EQ(Run(2.0L, 2.0L), 1);  // (-11.9, -11.9) at once: 141.61 > 100
}

TEST_F(IterationFormulasTest, ChaosEndsWithTheLargestMaxIter) {
  Select(11, 65535);
  EXPECT_EQ(Run(0.1L, 0.1L), 65535);
}

TEST_F(IterationFormulasTest, SkatLeavesTheSquaresInLastZ) {
  Select(9);
  const std::uint32_t count = Run(2.0L, 0.0L);
  // u' = 2, su = 4, sv = 0: 4 is not above 4; next u' = 2 + 2 = 4, su = 16.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(pixel.lastZ.re, 16.0L);
  EXPECT_EQ(pixel.lastZ.im, 0.0L);
  EXPECT_EQ(Run(0.0L, 0.0L), 50);
}

TEST_F(IterationFormulasTest, HalfChaosUsesItsOwnStartAndTest) {
  Select(10);
  // a + b = 1.5 < 4 at the start; a point far out escapes after one step.
  EXPECT_EQ(Run(-10.0L, 0.0L), 1);
  const std::uint32_t inner = Run(0.0L, 0.0L);
  EXPECT_GE(inner, 1);
  EXPECT_LE(inner, 50);
}

TEST_F(IterationFormulasTest, InversionIteratesTheInvertedPoint) {
  Select(1);
  SetInvert(1);
  Prepare();
  EXPECT_EQ(engineState.formulaRoutine, &InversionWrapper);
  EXPECT_EQ(engineState.innerRoutine, &FastMandelbrotLoop);
  PixelState direct;
  // (2, 0) is iterated as (0.5, 0).
  EXPECT_EQ(Run(2.0L, 0.0L), FastMandelbrotLoop(0.5L, 0.0L, direct));
  EXPECT_EQ(pixel.lastZ.re, direct.lastZ.re);
  // (0, 0) as (1000000, 1000000): escapes at once.
  EXPECT_EQ(Run(0.0L, 0.0L), 1);
  EXPECT_EQ(pixel.lastZ.re, 1000000.0L);
  EXPECT_EQ(pixel.lastZ.im, 1000000.0L);
}

TEST(InvertPoint, MapsZToOneOverFactorTimesZ) {
  InitEngine();
  struct Case {
    Extended factor, x, y, expectedX, expectedY;
  };
  const Case cases[] = {
      {1.0L, 2.0L, 0.0L, 0.5L, -0.0L},
      {1.0L, 0.0L, 0.0L, 1000000.0L, 1000000.0L},
      {1.0L, 0.0L, 2.0L, 0.0L, -0.5L},
      {2.0L, 1.0L, 1.0L, 0.25L, -0.25L},
      {0.0L, 1.0L, 1.0L, 1000000.0L, 1000000.0L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.x) << "," << static_cast<double>(c.y));
    specialValues.invertFactor = c.factor;
    Extended x = c.x, y = c.y;
    InvertPoint(x, y);
    EXPECT_EQ(x, c.expectedX);
    EXPECT_EQ(y, c.expectedY);
  }
  InitEngine();
}

TEST(InvertPoint, TheAxesMoveTheCentreOfTheInversion) {
  InitEngine();
  specialValues.invertX = 1.0L;
  specialValues.invertY = -1.0L;
  Extended x = 3.0L, y = -1.0L;  // 2 to the right of the centre
  InvertPoint(x, y);
  EXPECT_EQ(x, 1.5L);
  EXPECT_EQ(y, -1.0L);
  x = 1.0L;
  y = -1.0L;  // the centre itself
  InvertPoint(x, y);
  EXPECT_EQ(x, 1000001.0L);
  EXPECT_EQ(y, 999999.0L);
  InitEngine();
}

TEST_F(IterationFormulasTest, EveryTypeHasARoutineThatEnds) {
  for (std::uint16_t type = 0; type <= kFractalTypeCount + 1; ++type) {
    SCOPED_TRACE(type);
    Select(type, 200);
    ASSERT_NE(engineState.formulaRoutine, nullptr);
    for (const Extended x : {-1.5L, -0.3L, 0.0L, 0.4L, 2.5L}) {
      for (const Extended y : {-1.0L, 0.0L, 0.7L}) {
        Run(x, y);
        EXPECT_LE(pixel.iterCount, 201);
      }
    }
  }
}

TEST_F(IterationFormulasTest, FunctionTypesReadTheirSlots) {
  Select(19);  // SQR(FN), bailout 64
  EXPECT_EQ(Run(0.5L, 0.0L), 50);
  EXPECT_EQ(Run(1.5L, 0.0L), 3);  // IDENT: 2.25, 5.06, 25.6 (656 >= 64)
  SetFunction(1, "SQRT");         // sqrt(z)^2 = z: stays at 1.5
  Prepare();
  EXPECT_EQ(Run(1.5L, 0.0L), 50);
  EXPECT_NEAR(static_cast<double>(pixel.lastZ.re), 1.5, 1E-15);
}

// Two drawings of different pictures at once: each routine reads the constants its pixel
// states carry, so what one drawing's thread computes does not depend on the other's, nor on
// the globals changing meanwhile.
TEST_F(IterationFormulasTest, TwoDrawingsIterateAtOnceEachOnItsOwnConstants) {
  struct Picture {
    IterationConstants constants;
    IterationRoutine routine = nullptr;
    PairedRoutine paired = nullptr;
  };
  const auto choose = [this](std::uint16_t type, std::uint16_t maxIter, const char* test,
                             std::uint8_t invert) {
    testsupport::FreshEngine();
    SetFractalType(type);
    SetMaxIter(maxIter);
    if (test != nullptr) SetBailoutTest(test);
    SetInvert(invert);
    Prepare();
    Picture picture{CurrentIterationConstants(), engineState.formulaRoutine,
                    PairedRoutineFor(engineState.formulaRoutine)};
    return picture;
  };
  const Picture pictures[] = {choose(1, 700, nullptr, 0), choose(5, 300, nullptr, 0),
                              choose(17, 200, "OR", 1)};
  std::vector<Extended> xs, ys;
  for (int row = 0; row < 24; ++row) {
    for (int col = 0; col < 40; ++col) {
      xs.push_back(-2.0L + col * 0.07L);
      ys.push_back(-1.2L + row * 0.1L);
    }
  }
  const auto compute = [&](const Picture& picture) {
    std::vector<PixelState> pixels(xs.size());
    for (PixelState& pixel : pixels) pixel.constants = &picture.constants;
    if (picture.paired != nullptr) {
      picture.paired(xs.size(), xs.data(), ys.data(), pixels.data());
    } else {
      for (std::size_t i = 0; i < xs.size(); ++i) {
        pixels[i].pixelIter = picture.routine(xs[i], ys[i], pixels[i]);
      }
    }
    return pixels;
  };
  std::vector<std::vector<PixelState>> alone;
  for (const Picture& picture : pictures) alone.push_back(compute(picture));
  std::vector<std::vector<PixelState>> together(std::size(pictures));
  {
    std::vector<std::thread> threads;
    for (std::size_t p = 0; p < std::size(pictures); ++p) {
      threads.emplace_back([&, p] {
        for (int round = 0; round < 3; ++round) together[p] = compute(pictures[p]);
      });
    }
    for (int round = 0; round < 50; ++round) {
      InitEngine();
      InitFractalParams();
    }
    for (std::thread& thread : threads) thread.join();
  }
  for (std::size_t p = 0; p < std::size(pictures); ++p) {
    for (std::size_t i = 0; i < xs.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "picture " << p << " point " << i);
      ASSERT_EQ(together[p][i].pixelIter, alone[p][i].pixelIter);
      ASSERT_EQ(together[p][i].iterCount, alone[p][i].iterCount);
      ASSERT_EQ(std::memcmp(&together[p][i].lastZ.re, &alone[p][i].lastZ.re, 10), 0);
      ASSERT_EQ(std::memcmp(&together[p][i].lastZ.im, &alone[p][i].lastZ.im, 10), 0);
    }
  }
}

// Points on the real axis just right of 1/4, where an orbit creeps past the fixed point for a
// long time: the plain loop z := z^2 + c from 0 escapes after 100,000 and 1,000,000 steps.
constexpr Extended kEscapesAt100k = 0x8.00000087a438328p-5L;
constexpr Extended kEscapesAt1M = 0x8.000000015b4124fp-5L;

std::uint32_t PlainLoopCount(Extended c, std::uint32_t limit) {
  Extended re = 0.0L;
  std::uint32_t count = 0;
  for (;;) {
    re = re * re + c;
    ++count;
    if (count == limit || !(re * re < 4.0L)) return count;
  }
}

// Counts past 16 bits: the escaping points get their counts, the point inside (0 for the
// Mandelbrot types, 0 with K = 1/4 for the Julia type) the limit, through the routine with its
// cycle checks and its paired form alike.
TEST_F(IterationFormulasTest, CountsInTheMillionsAreThoseOfThePlainLoop) {
  constexpr std::uint32_t kMaxIter = 2000000;
  ASSERT_EQ(PlainLoopCount(kEscapesAt100k, kMaxIter), 100000u);
  ASSERT_EQ(PlainLoopCount(kEscapesAt1M, kMaxIter), 1000000u);
  // The power routine starts from c where the fast loop starts from 0: one step fewer.
  struct Case {
    const char* name;
    std::uint16_t type;
    bool julia;
    std::uint32_t fewer;
  };
  for (const Case& c : {Case{"MANDEL", 1, false, 0}, Case{"MANDEL-POWER 2", 3, false, 1},
                        Case{"JULIA", 5, true, 0}}) {
    SCOPED_TRACE(c.name);
    for (const Extended point : {kEscapesAt100k, kEscapesAt1M, Extended{0.25L}}) {
      SetFractalType(c.type);
      SetMaxIter(kMaxIter);
      SetBailout(4.0L);
      SetParams(c.julia ? point : 2.0L, 0.0L, 0.0L, 0.0L);
      Prepare();
      // The Mandelbrot types' point c, the Julia type's start 0 with K = c: the same orbit.
      const Extended x = c.julia ? 0.0L : (point == 0.25L ? 0.0L : point);
      const std::uint32_t want =
          point == 0.25L ? kMaxIter : PlainLoopCount(point, kMaxIter) - c.fewer;
      SCOPED_TRACE(testing::Message() << "want " << want);
      EXPECT_EQ(Run(x, 0.0L), want);
      EXPECT_EQ(pixel.iterCount, want);
      const PairedRoutine paired = PairedRoutineFor(engineState.formulaRoutine);
      if (paired == nullptr) continue;
      const Extended xs[2] = {x, 0.0L};
      const Extended ys[2] = {0.0L, 0.0L};
      PixelState pixels[2];
      paired(2, xs, ys, pixels);
      EXPECT_EQ(pixels[0].pixelIter, want);
      EXPECT_EQ(pixels[0].iterCount, want);
    }
  }
}

}  // namespace
}  // namespace engine
