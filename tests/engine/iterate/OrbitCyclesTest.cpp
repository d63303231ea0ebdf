// Exact cycle detection: the routines that stop early on a cycle against the same routines
// without it, point by point and picture by picture. Counts, lastZ (all ten bytes of each part)
// and everything the colouring reads must agree.
#include "engine/iterate/OrbitCycles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/iterate/ComplexMath.h"
#include "engine/iterate/IterationFormulas.h"
#include "engine/iterate/PairedLoops.h"
#include "graphics/VesaScreen.h"
#include "platform/FrontEnd.h"
#include "platform/Machine.h"
#include "platform/Time.h"

namespace engine {
namespace {

const Extended kInf = std::numeric_limits<Extended>::infinity();
const Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

TEST(CycleWatch, FindsThePeriodOnceTheStateRepeatsBitForBit) {
  // 0, 1, ..., 9, then 10, 11, 12 for ever: a cycle of period 3 entered after 10 steps.
  CycleWatch<Complex> watch;
  std::uint32_t found = 0, foundAt = 0;
  for (std::uint32_t count = 1; count < 200 && found == 0; ++count) {
    const Extended value = count < 10 ? count : 10 + (count - 10) % 3;
    found = watch.Period(Complex{value, 0.5L}, count);
    foundAt = count;
  }
  EXPECT_EQ(found % 3, 0u);
  EXPECT_GT(found, 0u);
  EXPECT_LE(foundAt, 40u);
  // The last value after a limit: from count on the cycle, (limit - count) mod period steps.
  EXPECT_EQ(StepsToLimit(1000, 19, 3), (1000u - 19u) % 3u);
  EXPECT_EQ(StepLimit(0), 65536u);
}

TEST(CycleWatch, ZerosOfOppositeSignAreNoReturn) {
  CycleWatch<Complex> watch;
  EXPECT_EQ(watch.Period(Complex{0.0L, 1.0L}, 8), 0u);  // kept
  EXPECT_EQ(watch.Period(Complex{-0.0L, 1.0L}, 9), 0u);
  EXPECT_EQ(watch.Period(Complex{0.0L, 1.0L}, 10), 2u);
  CycleWatch<Complex> nan;
  EXPECT_EQ(nan.Period(Complex{kNaN, 0.0L}, 8), 0u);
  EXPECT_EQ(nan.Period(Complex{kNaN, 0.0L}, 9), 0u) << "a NaN never equals itself";
}

bool SameBitsOf(const PixelState& a, const PixelState& b) {
  return a.pixelIter == b.pixelIter && a.iterCount == b.iterCount &&
         SameBits(a.lastZ.re, b.lastZ.re) && SameBits(a.lastZ.im, b.lastZ.im);
}

std::string Describe(const PixelState& p) {
  return testing::PrintToString(p.pixelIter) + "/" + testing::PrintToString(p.iterCount) + " (" +
         std::to_string(static_cast<double>(p.lastZ.re)) + ", " +
         std::to_string(static_cast<double>(p.lastZ.im)) + ")";
}

// Points that settle on cycles of several periods, escape at once, sit on the boundary, start
// on signed zeros, or overflow and become undefined; then a grid over the type's window.
std::vector<std::pair<Extended, Extended>> PointsFor(std::uint16_t type) {
  std::vector<std::pair<Extended, Extended>> points = {
      {0.0L, 0.0L},
      {-0.0L, -0.0L},
      {0.0L, -0.0L},
      {-1.0L, 0.0L},
      {-0.75L, 0.0L},
      {0.25L, 0.0L},
      {-1.7548776662466927L, 0.0L},
      {-0.1225611668766536L, 0.7448617666197442L},
      {-0.5L, 0.5L},
      {0.3L, 0.5L},
      {1.0L, 0.0L},
      {3.0L, 0.0L},
      {1e2000L, 0.0L},
      {0.0L, -1e2500L},
      {kInf, 0.0L},
      {0.0L, -kInf},
      {kNaN, 0.0L},
      {0.3L, kNaN},
      {-1e-4000L, 1e-4900L},
      {-0.7453L, 0.1127L},
  };
  const FractalTypeEntry& entry = FractalType(type);
  constexpr int kColumns = 13, kRows = 9;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      points.emplace_back(entry.xMin + (entry.xMax - entry.xMin) * col / (kColumns - 1),
                          entry.yMin + (entry.yMax - entry.yMin) * row / (kRows - 1));
    }
  }
  return points;
}

struct PointCase {
  const char* name;
  std::uint16_t type;
  std::uint16_t maxIter;
  Extended bailout = kNaN;          // NaN here: the type's default (see bailoutIsNaN)
  bool bailoutIsNaN = false;        // the bailout itself is a NaN
  const char* test = nullptr;       // bailout test, else the type's
  Extended power = 0;               // POWER (p1 or p3), 0: the type's default
  const char* function = nullptr;   // FN1
  Extended kRe = kNaN, kIm = kNaN;  // Julia constant, NaN: the default
};

class OrbitCyclePoints : public testing::TestWithParam<PointCase> {
 protected:
  void SetUp() override {
    InitComplex();
    InitEngine();
    InitFractalParams();
  }

  // The type set up as a drawing does it, and its routine with or without cycle checks.
  static IterationRoutine Select(const PointCase& c, bool checks) {
    InitEngine();
    InitFractalParams();
    SetFractalType(c.type);
    SetMaxIter(c.maxIter);
    if (c.bailoutIsNaN) {
      SetBailout(kNaN);
    } else if (!std::isnan(c.bailout)) {
      SetBailout(c.bailout);
    }
    if (c.test != nullptr) SetBailoutTest(c.test);
    if (c.function != nullptr) SetFunction(1, c.function);
    std::array<Extended, 4> p = fractalParams.params;
    if (c.power != 0) p[c.type == 3 || c.type == 4 ? 0 : 2] = c.power;
    if (!std::isnan(c.kRe)) p[0] = c.kRe;
    if (!std::isnan(c.kIm)) p[1] = c.kIm;
    SetParams(p[0], p[1], p[2], p[3]);
    engineState.maxIter = fractalParams.maxIter;
    engineState.bailout = fractalParams.bailout;
    engineState.workParams = fractalParams.params;
    engineState.cycleChecks = checks;
    SelectFormula();
    return engineState.formulaRoutine;
  }
};

TEST_P(OrbitCyclePoints, CheckedRoutineGivesTheReferenceResults) {
  const PointCase& c = GetParam();
  const IterationRoutine reference = Select(c, false);
  EXPECT_FALSE(ChecksCycles(reference));
  const IterationRoutine checked = Select(c, true);
  ASSERT_NE(checked, nullptr);
  // Both were selected from the same values; what SelectFormula left in engineState is the
  // same for both.
  for (const auto& [x, y] : PointsFor(c.type)) {
    PixelState expected, actual;
    expected.pixelIter = reference(x, y, expected);
    actual.pixelIter = checked(x, y, actual);
    ASSERT_TRUE(SameBitsOf(expected, actual))
        << "point (" << static_cast<double>(x) << ", " << static_cast<double>(y) << "): reference "
        << Describe(expected) << ", checked " << Describe(actual);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, OrbitCyclePoints,
    testing::Values(
        PointCase{"Mandel", 1, 1000}, PointCase{"MandelLimit2", 1, 2},
        PointCase{"MandelLargestLimit", 1, 65535}, PointCase{"MandelBailoutZero", 1, 100, 0.0L},
        PointCase{"MandelBailoutInfinite", 1, 300, kInf},
        PointCase{"MandelBailoutNaN", 1, 100, kNaN, true},
        PointCase{"MandelTestOr", 1, 1000, kNaN, false, "OR"}, PointCase{"MandelBio", 2, 500},
        PointCase{"MandelPower2", 3, 1000},
        PointCase{"MandelPower3", 3, 1000, kNaN, false, nullptr, 3},
        PointCase{"MandelPower4Manh", 3, 700, kNaN, false, "MANH", 4},
        PointCase{"MandelPower7Real", 3, 400, kNaN, false, "REAL", 7},
        PointCase{"MandelPower1", 3, 300, kNaN, false, nullptr, 1},
        PointCase{"MandelPower2LargestLimit", 3, 65535},
        PointCase{"MandelPowerAnd", 3, 500, kNaN, false, "AND"},
        PointCase{"MandelPowerImag", 3, 500, kNaN, false, "IMAG"},
        PointCase{"MandelPowerManr", 3, 500, kNaN, false, "MANR"},
        PointCase{"MandelBioPower3", 4, 300, kNaN, false, nullptr, 3}, PointCase{"Julia", 5, 1000},
        PointCase{"JuliaLargestLimit", 5, 65535}, PointCase{"JuliaBailoutInfinite", 5, 300, kInf},
        PointCase{"JuliaZeroConstant", 5, 500, kNaN, false, nullptr, 0, nullptr, 0.0L, 0.0L},
        PointCase{"JuliaNegativeZeroConstant", 5, 500, kNaN, false, nullptr, 0, nullptr, -0.0L,
                  -0.0L},
        PointCase{"JuliaRabbit", 5, 3000, kNaN, false, nullptr, 0, nullptr, -0.1225611668766536L,
                  0.7448617666197442L},
        PointCase{"JuliaTestManr", 5, 500, kNaN, false, "MANR"}, PointCase{"JuliaBio", 6, 300},
        PointCase{"JuliaPower3", 7, 800, kNaN, false, nullptr, 3},
        PointCase{"JuliaBioPower2", 8, 300}, PointCase{"Skat", 9, 300},
        PointCase{"HalfChaos", 10, 300}, PointCase{"HalfChaosHighLimit", 10, 20000},
        PointCase{"Chaos", 11, 300}, PointCase{"ChaosLargestLimit", 11, 65535},
        PointCase{"SkatHighLimit", 9, 20000}, PointCase{"Newton", 12, 300},
        PointCase{"Spider", 13, 2000}, PointCase{"MandelSphere", 14, 500},
        PointCase{"MandelDual", 15, 500}, PointCase{"NewtonBasin", 16, 300},
        PointCase{"MandelFnSin", 17, 300},
        PointCase{"LambdaFnSin", 18, 500, kNaN, false, nullptr, 0, "SIN"},
        PointCase{"LambdaFnExp", 18, 300, kNaN, false, nullptr, 0, "EXP"},
        PointCase{"SqrFnIdent", 19, 500}, PointCase{"SqrRecipFn", 20, 300},
        PointCase{"Lambda", 21, 3000}, PointCase{"LambdaBio", 21, 400, kNaN, false, "BIO"},
        PointCase{"Tetrate", 22, 200}, PointCase{"JuliaFnZSqrd", 23, 300},
        PointCase{"JuliaFnExp", 24, 200}, PointCase{"FnZSquared", 25, 300},
        PointCase{"FnTimesFn", 26, 300}),
    [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

// The routines compiled for one escape test and one power compute what the routine with the
// test called through its reference and the power read at run time computes.
TEST_P(OrbitCyclePoints, SpecialisedRoutineGivesTheUnspecialisedResults) {
  const PointCase& c = GetParam();
  const IterationRoutine specialised = Select(c, true);
  const Formula formula = FormulaOf(engineState.innerRoutine);
  if (formula == Formula::FastMandelbrot || formula == Formula::FastJulia) return;
  const IterationRoutine unspecialised = UnspecialisedRoutineFor(formula, false);
  for (const auto& [x, y] : PointsFor(c.type)) {
    PixelState expected, actual;
    expected.pixelIter = unspecialised(x, y, expected);
    actual.pixelIter = specialised(x, y, actual);
    ASSERT_TRUE(SameBitsOf(expected, actual))
        << "point (" << static_cast<double>(x) << ", " << static_cast<double>(y)
        << "): unspecialised " << Describe(expected) << ", specialised " << Describe(actual);
  }
}

// Every routine whose state between steps is its orbit alone watches for cycles; SPIDER's
// state includes the value it adds, which is compared too. NEWTON and NEWTONBASIN stop where
// their orbits settle and are left alone.
TEST(OrbitCycleRoutines, TheOrbitOnlyRoutinesWatchForCycles) {
  InitComplex();
  InitEngine();
  for (const Formula formula :
       {Formula::FastMandelbrot, Formula::FastJulia, Formula::MandelbrotPower, Formula::JuliaPower,
        Formula::Spider, Formula::MandelSphere, Formula::MandelDual, Formula::MandelFn,
        Formula::LambdaFn, Formula::SqrFn, Formula::SqrRecipFn, Formula::Lambda, Formula::Tetrate,
        Formula::JuliaFnZSqrd, Formula::JuliaFnExp, Formula::FnZSquared, Formula::FnTimesFn}) {
    SCOPED_TRACE(static_cast<int>(formula));
    EXPECT_TRUE(ChecksCycles(RoutineFor(formula, true)));
    EXPECT_FALSE(ChecksCycles(RoutineFor(formula, false)));
    EXPECT_EQ(FormulaOf(RoutineFor(formula, true)), formula);
  }
  EXPECT_FALSE(ChecksCycles(RoutineFor(Formula::Newton, true)));
  EXPECT_FALSE(ChecksCycles(RoutineFor(Formula::NewtonBasin, true)));
}

// Whole pictures of every type: drawn with the checked routines (and the paired loops where the
// type has them) against the reference routines one point at a time.
class OrbitCyclePictures : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResetMachine();
    platform::AttachFrontEnd(nullptr);
    InitComplex();
    InitEngine();
    InitFractalParams();
    graphics::vesaScreen.Init();
  }
  void TearDown() override {
    SetDrawingThreadCount(0);
    graphics::vesaScreen.Done();
  }

  struct Picture {
    std::vector<graphics::Colour3> pixels;
    std::int32_t calcPosX = 0, calcPosY = 0;
  };

  // A 64 x 48 window of a 320 x 200 x 24 screen, with formulas that read the count, the
  // point, lastZ, the potential and the decomposition.
  static Picture Draw(std::uint16_t type, std::uint8_t style, std::uint16_t maxIter, bool checks,
                      unsigned threads, std::uint8_t invert = 0) {
    SetDrawingThreadCount(threads);
    InitEngine();
    InitFractalParams();
    EXPECT_EQ(graphics::vesaScreen.SetModeByIndex(16), 0);
    SetFractalType(type);
    SetWindow(0, 0, 64, 48);
    SetVideoMode(16, graphics::vesaScreen.depth);
    SetDrawStyle(style);
    SetInvert(invert);
    SetMaxIter(maxIter);
    SetOutsideRed("ITER*7+POT");
    SetOutsideGreen("ZREAL*50+X*20+DECOM");
    SetOutsideBlue("ZIMAG*50-Y*30+SMURF");
    SetInsideRed("ZMAG*100+ZREAL*1000");
    SetInsideGreen("ZIMAG*1000+X*80");
    SetInsideBlue("Y*80+ITER+DECOM");
    SetCalcPosition(0, 0);
    engineState.cycleChecks = checks;
    DrawFractal();
    Picture picture;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) picture.pixels.push_back(graphics::vesaScreen.GetPixel(x, y));
    }
    picture.calcPosX = fractalParams.calcPosX;
    picture.calcPosY = fractalParams.calcPosY;
    return picture;
  }

  static void ExpectSame(const Picture& expected, const Picture& actual) {
    EXPECT_EQ(actual.calcPosX, expected.calcPosX);
    EXPECT_EQ(actual.calcPosY, expected.calcPosY);
    for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
      ASSERT_EQ(actual.pixels[i], expected.pixels[i])
          << "pixel (" << i % 64 << ", " << i / 64 << ")";
    }
  }
};

TEST_F(OrbitCyclePictures, EveryTypeDrawsTheReferencePicture) {
  for (std::uint16_t type = 1; type <= kFractalTypeCount; ++type) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    const Picture reference = Draw(type, 0, 400, false, 1);
    for (const unsigned threads : {1u, 3u}) {
      SCOPED_TRACE(testing::Message() << threads << " threads");
      ExpectSame(reference, Draw(type, 0, 400, true, threads));
    }
  }
}

TEST_F(OrbitCyclePictures, EveryStyleAtHighLimitsDrawsTheReferencePicture) {
  struct Case {
    std::uint16_t type;
    std::uint8_t style;
    std::uint16_t maxIter;
    std::uint8_t invert;
  };
  for (const Case& c : {Case{1, 0, 20000, 0}, Case{1, 1, 5000, 0}, Case{1, 2, 5000, 0},
                        Case{1, 3, 5000, 0}, Case{1, 0, 3000, 1}, Case{5, 0, 20000, 0},
                        Case{5, 1, 3000, 1}, Case{3, 0, 5000, 0}, Case{21, 0, 5000, 0}}) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " style " << int{c.style} << " maxIter "
                                    << c.maxIter << " invert " << int{c.invert});
    const Picture reference = Draw(c.type, c.style, c.maxIter, false, 1, c.invert);
    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(testing::Message() << threads << " threads");
      ExpectSame(reference, Draw(c.type, c.style, c.maxIter, true, threads, c.invert));
    }
  }
}

// Rows wider than one run of the paired loop: the point still running at the end of a run is
// carried into the next one. The picture is the reference's, and on one thread the points are
// coloured in the order the reference colours them, so RND draws the same numbers for them.
TEST_F(OrbitCyclePictures, RowsOfSeveralRunsDrawTheReferencePicture) {
  struct Case {
    std::uint16_t type;
    bool corners;
    Extended xMin, yMin, xMax, yMax;
    std::uint16_t maxIter;
  };
  const Case cases[] = {
      // Near the boundary, where the last point of a run is often a long escaping one.
      {1, true, -0.7454L, 0.1125L, -0.7434L, 0.1140L, 5000},
      {3, true, -0.7454L, 0.1125L, -0.7434L, 0.1140L, 5000},
      {5, false, 0, 0, 0, 0, 5000},
      // Along the real axis from just beyond the cusp: the first point of each row escapes
      // after about 10000 steps, every other one within a few dozen, so it outlasts the run
      // after its own.
      {1, true, 0.2500001L, -1e-12L, 8.0L, 1e-12L, 30000},
  };
  const auto draw = [](const Case& c, bool checks) {
    SetDrawingThreadCount(1);
    InitEngine();
    InitFractalParams();
    EXPECT_EQ(graphics::vesaScreen.SetModeByIndex(17), 0);  // 640 x 480 x 24
    SetFractalType(c.type);
    if (c.corners) SetCorners(c.xMin, c.yMin, c.xMax, c.yMax);
    SetWindow(0, 0, 640, 24);
    SetVideoMode(17, graphics::vesaScreen.depth);
    SetMaxIter(c.maxIter);
    SetOutsideRed("ITER*7+RND*40");
    SetOutsideGreen("ZREAL*50+X*20");
    SetInsideBlue("ZIMAG*1000+RND*90");
    SetCalcPosition(0, 0);
    engineState.cycleChecks = checks;
    platform::SetRandomSeed(12345);
    DrawFractal();
    std::vector<graphics::Colour3> pixels;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 640; ++x) pixels.push_back(graphics::vesaScreen.GetPixel(x, y));
    }
    return pixels;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "type " << c.type << " from " << static_cast<double>(c.xMin));
    const std::vector<graphics::Colour3> reference = draw(c, false);
    const std::vector<graphics::Colour3> checked = draw(c, true);
    for (std::size_t i = 0; i < reference.size(); ++i) {
      ASSERT_EQ(checked[i], reference[i]) << "pixel (" << i % 640 << ", " << i / 640 << ")";
    }
  }
}

}  // namespace
}  // namespace engine
