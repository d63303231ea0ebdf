// Drawings on several threads against the same drawings on one: every pixel and the stored
// stop position must agree.
#include <gtest/gtest.h>

#include "engine/EscapeAtPump.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "FreshProgram.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/iterate/ComplexMath.h"
#include "graphics/VesaScreen.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"

namespace {

using engine::fractalParams;

using testsupport::EscapeAtPump;

// Cases are filled in by position, so the order of the fields matters: a field added anywhere but
// at the end shifts the values in the lists below. In MandelFastFromAStoppedRow, {1, 1, 1, 0, 0,
// nullptr, 0, 60, 103} after the name means type 1, Fast, 320 x 200 x 8, no ESC, 60 iterations,
// starting at row 103.
struct DrawCase {
  const char* name;
  std::uint16_t type;
  std::uint8_t style;     // 0 Normal, 1 Fast, 2 Sphere, 3 Preview
  std::uint16_t modeRow;  // 1 = 320 x 200 x 8, 6 x 15, 11 x 16, 16 x 24
  std::uint8_t previewFirst = 0;
  std::uint8_t invert = 0;
  const char* function = nullptr;  // FN1
  int escapePump = 0;              // ESC at this pump, then Draw to End; 0 = none
  std::uint16_t maxIter = 60;
  std::int32_t startY = 0;  // start row (a continued drawing)
};

// A copy of what one drawing left behind. The screen and fractalParams are globals that the next
// Prepare overwrites, so both sides of a comparison have to be copied out before they can be
// compared.
struct Result {
  std::vector<graphics::Colour3> pixels;
  std::int32_t calcPosX = 0, calcPosY = 0;
  std::uint8_t interrupted = 0;
};

// Unlikely to come out of any formula below, so a pixel left undrawn shows.
const graphics::Colour3 kSentinel{201, 7, 99};

class DrawFractalThreadsTest : public ::testing::TestWithParam<DrawCase> {
 protected:
  void SetUp() override {
    testsupport::FreshMachine();
    testsupport::FreshEngine();
    testsupport::FreshScreen();
  }
  void TearDown() override {
    platform::AttachFrontEnd(nullptr);
    // The count is global and Draw leaves its last value set; 0 drops the override, so later tests
    // get the machine's own count again.
    engine::SetDrawingThreadCount(0);
    graphics::vesaScreen.Done();
  }

  // Sets up the case from scratch, so that every drawing starts from the same values.
  static void Prepare(const DrawCase& c) {
    engine::InitEngine();
    engine::InitFractalParams();
    // The mode has to be set first, because the size and the depth used below are read back from
    // the screen. ASSERT_EQ returns from the function it stands in, which is why Prepare has to be
    // void.
    ASSERT_EQ(graphics::vesaScreen.SetModeByIndex(c.modeRow), 0);
    // maxX and maxY are the last valid coordinates, hence the + 1: 319 gives a width of 320.
    const std::int32_t width = graphics::vesaScreen.maxX + 1;
    const std::int32_t height = graphics::vesaScreen.maxY + 1;
    engine::SetFractalType(c.type);
    engine::SetWindow(0, 0, width, height);
    engine::SetVideoMode(static_cast<std::uint8_t>(c.modeRow), graphics::vesaScreen.depth);
    engine::SetDrawStyle(c.style);
    engine::SetPreviewFirst(c.previewFirst);
    engine::SetInvert(c.invert);
    engine::SetMaxIter(c.maxIter);
    if (c.function != nullptr) engine::SetFunction(1, c.function);
    // Formulas that read the count, the point and the last orbit value, so that a wrong
    // coordinate or orbit shows in the colour.
    engine::SetOutsideRed(graphics::vesaScreen.depth <= 8 ? "ITER+ZREAL*3+X*5" : "ITER*7");
    engine::SetOutsideGreen("ZREAL*50+X*20");
    engine::SetOutsideBlue("ZIMAG*50-Y*30");
    // At 8 bits a pixel is a single colour number, carried in the red component. The red formulas
    // for that depth therefore mix in the orbit value themselves instead of leaving it to green
    // and blue.
    engine::SetInsideRed(graphics::vesaScreen.depth <= 8 ? "ZMAG*90+1" : "ZMAG*100");
    engine::SetInsideGreen("X*80");
    engine::SetInsideBlue("Y*80+ITER");
    // A start row other than 0 gives DrawFractal the position that a stopped drawing would have
    // stored, without one having to be stopped first.
    engine::SetCalcPosition(0, c.startY);
    // Covers whatever the previous drawing left, so that a pixel the next one skips cannot pass by
    // still holding the right colour.
    for (int y = 0; y <= graphics::vesaScreen.maxY; ++y) {
      for (int x = 0; x <= graphics::vesaScreen.maxX; ++x) {
        graphics::vesaScreen.PutPixel(
            x, y, graphics::vesaScreen.depth <= 8 ? graphics::Colour3{201, 0, 0} : kSentinel);
      }
    }
  }

  static Result Take() {
    Result result;
    for (int y = 0; y <= graphics::vesaScreen.maxY; ++y) {
      for (int x = 0; x <= graphics::vesaScreen.maxX; ++x) {
        // Row after row, so the pixel (x, y) lands at index y * width + x; ExpectSame relies on
        // this order to turn an index back into a point.
        result.pixels.push_back(graphics::vesaScreen.GetPixel(x, y));
      }
    }
    result.calcPosX = fractalParams.calcPosX;
    result.calcPosY = fractalParams.calcPosY;
    result.interrupted = fractalParams.interrupted;
    return result;
  }

  // The case drawn on `threads` threads: the result after the first call, and for a case with
  // ESC also after Draw to End.
  static std::vector<Result> Draw(const DrawCase& c, unsigned threads) {
    engine::SetDrawingThreadCount(threads);
    Prepare(c);
    std::vector<Result> results;
    EscapeAtPump frontEnd(c.escapePump);
    // With no ESC asked for, the front end is built but not attached, and the drawing runs to its
    // end undisturbed.
    if (c.escapePump != 0) platform::AttachFrontEnd(&frontEnd);
    engine::DrawFractal();
    // Detached before the second call, so that no further ESC reaches it, and because frontEnd is
    // a local whose address must not stay registered after the return.
    platform::AttachFrontEnd(nullptr);
    // Taken before Draw to End, which goes on in the same screen without a new Prepare.
    results.push_back(Take());
    if (c.escapePump != 0) {
      engine::DrawFractal();  // Draw to End: continues from the stored position
      results.push_back(Take());
    }
    return results;
  }

  // The position and the flag use EXPECT, so that all three are reported together. The pixels use
  // ASSERT and stop at the first difference; a shifted picture of 320 x 200 could otherwise print
  // up to 64000 messages.
  static void ExpectSame(const Result& alone, const Result& workers) {
    EXPECT_EQ(workers.calcPosX, alone.calcPosX);
    EXPECT_EQ(workers.calcPosY, alone.calcPosY);
    EXPECT_EQ(workers.interrupted, alone.interrupted);
    ASSERT_EQ(workers.pixels.size(), alone.pixels.size());
    // The screen is still in the mode of the last drawing, which is the mode of both results, as
    // they come from the same case.
    const auto width = static_cast<std::size_t>(graphics::vesaScreen.maxX + 1);
    for (std::size_t i = 0; i < alone.pixels.size(); ++i) {
      // At a width of 320, index 650 is reported as pixel (10, 2).
      ASSERT_EQ(workers.pixels[i], alone.pixels[i])
          << "pixel (" << i % width << ", " << i / width << ")";
    }
  }
};

TEST_P(DrawFractalThreadsTest, SeveralThreadsDrawWhatOneDraws) {
  const DrawCase& c = GetParam();
  const std::vector<Result> alone = Draw(c, 1);
  if (c.escapePump != 0) {
    // If the drawing finished before the chosen pump, the case would compare two complete pictures
    // and test neither stopping nor continuing.
    ASSERT_EQ(alone[0].interrupted, 1) << "the ESC must stop the drawing";
  }
  for (const unsigned threads : {2u, 5u}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    const std::vector<Result> workers = Draw(c, threads);
    ASSERT_EQ(workers.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
      // Index 1 exists just for the cases with ESC, where Draw returns a second result.
      SCOPED_TRACE(i == 0 ? "first call" : "after Draw to End");
      ExpectSame(alone[i], workers[i]);
    }
  }
}

// The lambda makes each case's name part of the test's name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawFractalThreadsTest,
    ::testing::Values(DrawCase{"MandelNormal8", 1, 0, 1}, DrawCase{"MandelNormal15", 1, 0, 6},
                      DrawCase{"MandelNormal16", 1, 0, 11}, DrawCase{"MandelNormal24", 1, 0, 16},
                      DrawCase{"MandelFast8", 1, 1, 1}, DrawCase{"MandelFast24", 1, 1, 16},
                      DrawCase{"MandelFastNearTheAxis", 1, 1, 1, 0, 0, nullptr, 0, 200},
                      DrawCase{"MandelSphere8", 1, 2, 1}, DrawCase{"MandelSphere16", 1, 2, 11},
                      DrawCase{"MandelPreview8", 1, 3, 1}, DrawCase{"MandelPreview15", 1, 3, 6},
                      DrawCase{"MandelNormalInverted", 1, 0, 16, 0, 1},
                      DrawCase{"MandelFastPreviewFirst", 1, 1, 11, 1},
                      DrawCase{"MandelNormalPreviewFirst", 1, 0, 1, 1},
                      DrawCase{"MandelNormalEscapeAndContinue", 1, 0, 1, 0, 0, nullptr, 37},
                      DrawCase{"MandelFastEscapeAndContinue", 1, 1, 16, 0, 0, nullptr, 9},
                      DrawCase{"MandelPreviewEscapeAndContinue", 1, 3, 1, 0, 0, nullptr, 12},
                      DrawCase{"MandelSphereEscapeAndContinue", 1, 2, 6, 0, 0, nullptr, 50},
                      DrawCase{"MandelPreviewFirstEscape", 1, 0, 1, 1, 0, nullptr, 5},
                      DrawCase{"MandelFastFromAStoppedRow", 1, 1, 1, 0, 0, nullptr, 0, 60, 103},
                      DrawCase{"MandelNormalFromAStoppedRow", 1, 0, 1, 0, 0, nullptr, 0, 60, 77},
                      DrawCase{"JuliaNormal8", 5, 0, 1}, DrawCase{"JuliaFast16", 5, 1, 11},
                      DrawCase{"JuliaSphere24", 5, 2, 16}, DrawCase{"JuliaInverted", 5, 0, 1, 0, 1},
                      DrawCase{"JuliaHighLimit", 5, 0, 1, 0, 0, nullptr, 0, 2000},
                      DrawCase{"NewtonBasinNormal8", 16, 0, 1},
                      DrawCase{"NewtonBasinFast24", 16, 1, 16},
                      DrawCase{"NewtonBasinPreview16", 16, 3, 11},
                      DrawCase{"LambdaFnSinNormal8", 18, 0, 1, 0, 0, "SIN"},
                      DrawCase{"LambdaFnSinFast15", 18, 1, 6, 0, 0, "SIN"},
                      DrawCase{"LambdaFnSinSphereInverted", 18, 2, 1, 0, 1, "SIN"},
                      DrawCase{"MandelBioNormal24", 2, 0, 16}, DrawCase{"MandelBioFast8", 2, 1, 1}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

// Every fractal type, drawn in the Normal style at 8 bits.
class EveryTypeThreadsTest : public DrawFractalThreadsTest {};

// Borrows Draw and ExpectSame from the fixture but has no parameter, so GetParam must not be
// called here.
TEST_F(EveryTypeThreadsTest, EveryTypeDrawsTheSameOnSeveralThreads) {
  for (std::uint16_t type = 1; type <= engine::kFractalTypeCount; ++type) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    // Spreads style and inversion over the types: even types are Normal and odd ones Fast, and
    // multiples of 3 are inverted. Type 6 is drawn Normal and inverted, type 9 Fast and inverted.
    const DrawCase c{"",      type, static_cast<std::uint8_t>(type % 2 == 0 ? 0 : 1),
                     1,       0,    static_cast<std::uint8_t>(type % 3 == 0 ? 1 : 0),
                     nullptr, 0,    40};
    const std::vector<Result> alone = Draw(c, 1);
    const std::vector<Result> workers = Draw(c, 4);
    ExpectSame(alone[0], workers[0]);
  }
}

TEST(DrawingThreadCount, OverrideWinsAndZeroGoesBackToTheMachine) {
  engine::SetDrawingThreadCount(3);
  EXPECT_EQ(engine::DrawingThreadCount(), 3u);
  engine::SetDrawingThreadCount(0);
  // The machine's count differs from one computer to the next, so the test asks for no more than
  // one thread.
  EXPECT_GE(engine::DrawingThreadCount(), 1u);
}

TEST(DrawingThreadCount, AnUnusableEnvironmentValueIsReportedAndAllCoresAreUsed) {
  // An override left in place would hide the environment variable.
  engine::SetDrawingThreadCount(0);
  struct Case {
    const char* text;
    unsigned threads;  // 0: every core
  };
  // 256 and 257 lie on either side of the upper limit, the run of nines does not fit in 64 bits,
  // and "3x" starts with a valid number but must be refused as a whole.
  for (const Case& c :
       {Case{"4", 4}, Case{"256", 256}, Case{"abc", 0}, Case{"0", 0}, Case{"257", 0},
        Case{"99999999999999999999", 0}, Case{"3x", 0}, Case{"-2", 0}}) {
    SCOPED_TRACE(c.text);
    ::setenv("ZELVARIN_THREADS", c.text, 1);
    testing::internal::CaptureStderr();
    // The variable changes on each round, so this passes just when the count is worked out anew at
    // each call, not remembered from the first.
    const unsigned threads = engine::DrawingThreadCount();
    const std::string report = testing::internal::GetCapturedStderr();
    if (c.threads != 0) {
      EXPECT_EQ(threads, c.threads);
      EXPECT_EQ(report, "");
    } else {
      // hardware_concurrency may return 0 when the number of cores is unknown, which becomes 1; a
      // machine with 512 would give 256.
      EXPECT_EQ(threads, std::min(std::max(std::thread::hardware_concurrency(), 1u), 256u));
      EXPECT_EQ(report, std::string("zelvarin: ZELVARIN_THREADS=") + c.text +
                            " is not a number from 1 to 256; all cores are used\n");
    }
  }
  ::unsetenv("ZELVARIN_THREADS");
}

}  // namespace
