// Pictures drawn from their own values alone: the same pixels as the program's drawing of the
// same picture, whatever the current fractal holds meanwhile, and two different pictures drawn
// at once on their own threads each as it is drawn alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ostream>
#include <thread>
#include <vector>

#include "FreshProgram.h"
#include "engine/DeepViews.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/Picture.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/Perturbation.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/draw/Render.h"
#include "engine/movie/KeyFrames.h"
#include "graphics/VesaScreen.h"

namespace {

using engine::Extended;
using engine::RenderResult;

class Collector : public engine::BandSink {
 public:
  bool TakeBand(const engine::RgbBand& band) noexcept override {
    rgb.insert(
        rgb.end(), band.rgb,
        band.rgb + static_cast<std::size_t>(band.rows) * static_cast<std::size_t>(band.width) * 3);
    return true;
  }
  std::vector<std::uint8_t> rgb;
};

struct PictureCase {
  const char* name;
  std::uint16_t type;
  std::uint8_t depth;
  std::uint8_t style;
  std::uint8_t invert;
  const char* bailoutTest;
  const char* function;  // FN slot 1, or nullptr
  Extended power;        // the first parameter, or 0 for the type's own
  std::int32_t supersampling;
};

void PrintTo(const PictureCase& c, std::ostream* out) {
  *out << c.name;
}

// Values that touch what a drawing reads besides the point: the count, the orbit, the point,
// the colouring settings, the inversion, the FN slot, the escape test and the power.
engine::Picture MakePicture(const PictureCase& c) {
  engine::InitEngine();
  engine::InitFractalParams();
  engine::SetFractalType(c.type);
  engine::SetMaxIter(60);
  engine::fractalParams.bitsPerPixel = c.depth;
  engine::SetDrawStyle(c.style);
  engine::SetInvert(c.invert);
  if (c.bailoutTest != nullptr) engine::SetBailoutTest(c.bailoutTest);
  if (c.function != nullptr) engine::SetFunction(1, c.function);
  if (c.power != 0.0L) engine::fractalParams.params[0] = c.power;
  engine::specialValues.invertFactor = 1.5L;
  engine::specialValues.invertX = 0.1L;
  engine::specialValues.potentialSlope = 700;
  engine::SetOutsideRed(c.depth <= 8 ? "ITER+ZREAL*3+X*5" : "ITER*7");
  engine::SetOutsideGreen("ZREAL*50+X*20");
  engine::SetOutsideBlue("ZIMAG*50-Y*30+POT");
  engine::SetInsideRed(c.depth <= 8 ? "ZMAG*90+1" : "ZMAG*100");
  engine::SetInsideGreen("X*80");
  engine::SetInsideBlue("Y*80+ITER");
  engine::Picture picture = engine::PictureFromGlobals();
  picture.width = 37;
  picture.height = 29;
  picture.supersampling = c.supersampling;
  return picture;
}

// The picture as the program draws it: through its current fractal.
std::vector<std::uint8_t> ProgramDrawing(const engine::Picture& picture, unsigned threads) {
  Collector sink;
  engine::BandTarget target;
  target.threads = threads;
  EXPECT_EQ(engine::Render(picture, target, sink), RenderResult::Complete);
  return sink.rgb;
}

std::vector<std::uint8_t> DrawnAlone(const engine::Picture& picture, unsigned threads) {
  Collector sink;
  engine::BandTarget target;
  target.threads = threads;
  EXPECT_EQ(engine::RenderAlone(picture, target, sink), RenderResult::Complete);
  return sink.rgb;
}

class RenderTest : public ::testing::TestWithParam<PictureCase> {
 protected:
  void SetUp() override {
    testsupport::FreshMachine();
    testsupport::FreshEngine();
    graphics::vesaScreen.Init();
  }
  void TearDown() override {
    engine::SetDrawingThreadCount(0);
    graphics::vesaScreen.Done();
  }
};

// A current fractal unlike any case: another type, window, limit, formulas and settings.
void DisturbTheGlobals() {
  engine::InitFractalParams();
  engine::SetFractalType(12);
  engine::SetCorners(-0.3L, -0.2L, 0.1L, 0.4L);
  engine::SetMaxIter(9);
  engine::SetOutsideRed("7");
  engine::fractalParams.bitsPerPixel = 16;
  engine::specialValues = engine::SpecialValues{};
  engine::engineState.maxIter = 3;
  engine::engineState.bailout = 1.0L;
}

TEST_P(RenderTest, APictureAloneDrawsAsTheProgramDrawsIt) {
  const PictureCase& c = GetParam();
  const engine::Picture picture = MakePicture(c);
  const std::vector<std::uint8_t> expected = ProgramDrawing(picture, 4);
  ASSERT_EQ(expected.size(), 37u * 29u * 3u);
  DisturbTheGlobals();
  const engine::FractalParams before = engine::fractalParams;
  EXPECT_EQ(DrawnAlone(picture, 4), expected);
  EXPECT_EQ(DrawnAlone(picture, 1), expected);
  // Nothing of the program's fractal moved.
  EXPECT_EQ(engine::fractalParams.fractalType, before.fractalType);
  EXPECT_EQ(engine::fractalParams.maxIter, before.maxIter);
  EXPECT_EQ(engine::engineState.maxIter, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, RenderTest,
    ::testing::Values(PictureCase{"Mandel24", 1, 24, 0, 0, nullptr, nullptr, 0, 2},
                      PictureCase{"PowerThreeRealTest8", 3, 8, 0, 0, "REAL", nullptr, 3, 1},
                      PictureCase{"JuliaInverted8", 5, 8, 0, 1, nullptr, nullptr, 0, 1},
                      PictureCase{"NewtonBasin24", 16, 24, 0, 0, nullptr, nullptr, 0, 1},
                      PictureCase{"MandelFnSin8", 17, 8, 0, 0, nullptr, "SIN", 0, 1},
                      PictureCase{"MandelBio8", 2, 8, 0, 0, nullptr, nullptr, 0, 1},
                      PictureCase{"Sphere24", 1, 24, 2, 0, nullptr, nullptr, 0, 1}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

// The live view draws the next picture while the last is still being drawn: two drawings of
// different pictures at once, each with its own workers, give what each gives alone.
TEST(RenderTwoAtOnce, TwoPicturesDrawnAtOnceEachEqualTheirDrawingAlone) {
  testsupport::FreshMachine();
  testsupport::FreshEngine();
  graphics::vesaScreen.Init();
  const engine::Picture first = MakePicture({"Mandel24", 1, 24, 0, 0, nullptr, nullptr, 0, 2});
  const engine::Picture second =
      MakePicture({"PowerThreeRealTest8", 3, 8, 0, 1, "REAL", nullptr, 3, 1});
  const std::vector<std::uint8_t> firstAlone = DrawnAlone(first, 3);
  const std::vector<std::uint8_t> secondAlone = DrawnAlone(second, 3);
  ASSERT_NE(firstAlone, secondAlone);
  for (int round = 0; round < 3; ++round) {
    std::vector<std::uint8_t> a, b;
    std::thread one([&] { a = DrawnAlone(first, 3); });
    std::thread two([&] { b = DrawnAlone(second, 3); });
    one.join();
    two.join();
    EXPECT_EQ(a, firstAlone) << "round " << round;
    EXPECT_EQ(b, secondAlone) << "round " << round;
  }
  graphics::vesaScreen.Done();
}

// A deep view's picture: its reference orbit and tables are the drawing's own.
engine::Picture MakeDeepPicture(const deepviews::DeepCase& view, std::uint8_t style) {
  engine::InitEngine();
  engine::InitFractalParams();
  engine::SetFractalType(view.type);
  if (view.type == 5) engine::SetParams(deepviews::kJuliaRe, deepviews::kJuliaIm, 0.0L, 0.0L);
  engine::SetMaxIter(view.maxIter);
  engine::fractalParams.bitsPerPixel = 24;
  engine::SetDrawStyle(style);
  EXPECT_TRUE(
      engine::SetDeepView(view.centreX, view.centreY, engine::WideReal(view.magnification)));
  engine::Picture picture = engine::PictureFromGlobals();
  picture.width = 37;
  picture.height = 29;
  return picture;
}

// Two deep pictures at once: each drawing's reference orbit is its own, so each gives what the
// program's drawing of it gives, and the program's deep drawing is left alone.
TEST(RenderTwoAtOnce, TwoDeepPicturesDrawnAtOnceEachEqualTheProgramsDrawing) {
  testsupport::FreshMachine();
  testsupport::FreshEngine();
  graphics::vesaScreen.Init();
  const std::vector<deepviews::DeepCase>& views = deepviews::DeepCases();
  const auto julia = std::find_if(views.begin(), views.end(),
                                  [](const deepviews::DeepCase& v) { return v.type == 5; });
  ASSERT_NE(julia, views.end());
  const engine::Picture first = MakeDeepPicture(views.front(), 0);
  const engine::Picture second = MakeDeepPicture(*julia, 2);
  ASSERT_TRUE(engine::PictureDrawnDeep(first));
  ASSERT_TRUE(engine::PictureDrawnDeep(second));
  const std::vector<std::uint8_t> firstExpected = ProgramDrawing(first, 3);
  const std::vector<std::uint8_t> secondExpected = ProgramDrawing(second, 3);
  ASSERT_EQ(firstExpected.size(), 37u * 29u * 3u);
  ASSERT_NE(firstExpected, secondExpected);
  engine::deepDrawing = engine::DeepDrawing{};
  DisturbTheGlobals();
  for (int round = 0; round < 2; ++round) {
    std::vector<std::uint8_t> a, b;
    std::thread one([&] { a = DrawnAlone(first, 3); });
    std::thread two([&] { b = DrawnAlone(second, 3); });
    one.join();
    two.join();
    EXPECT_EQ(a, firstExpected) << "round " << round;
    EXPECT_EQ(b, secondExpected) << "round " << round;
  }
  EXPECT_EQ(engine::deepDrawing.referenceRounds, 0u);
  EXPECT_TRUE(engine::deepDrawing.main.values.empty());
  graphics::vesaScreen.Done();
}

// A movie's frames reach the renderer as pictures: each frame between two key frames, drawn
// from its own values while another thread keeps rewriting the program's fractal, engine state
// and special values, gives what the program's drawing of that frame gives (under tsan, any
// read of those globals on the way would be reported).
TEST(RenderTwoAtOnce, MovieFramesDrawnAloneWhileTheGlobalsChange) {
  testsupport::FreshMachine();
  testsupport::FreshEngine();
  graphics::vesaScreen.Init();
  std::vector<engine::KeyFrame> keys;
  for (const PictureCase& c : {PictureCase{"Power3", 3, 24, 0, 0, "REAL", nullptr, 3, 1},
                               PictureCase{"Power3Near", 3, 24, 0, 0, "REAL", nullptr, 3, 1}}) {
    const engine::Picture made = MakePicture(c);
    engine::KeyFrame key = engine::MakeKeyFrame(c.name, c.name, made.values);
    key.picture.special = made.special;
    keys.push_back(std::move(key));
  }
  engine::FractalParams& near = keys[1].picture.values;
  near.xMin = -0.4L, near.xMax = 0.2L, near.yMin = -0.1L, near.yMax = 0.35L;
  near.maxIter = 90;
  std::vector<engine::Picture> frames;
  std::vector<std::vector<std::uint8_t>> expected;
  for (std::int64_t frame = 1; frame < 4; ++frame) {
    engine::Picture picture = engine::MovieFramePicture(keys, 4, frame);
    picture.width = 37;
    picture.height = 29;
    ASSERT_FALSE(engine::PictureDrawnDeep(picture));
    expected.push_back(ProgramDrawing(picture, 2));
    frames.push_back(std::move(picture));
  }
  ASSERT_NE(expected[0], expected[2]);
  std::atomic<bool> done{false};
  std::thread scrambler([&] {
    for (int k = 0; !done.load(); ++k) {
      engine::fractalParams.xMin = k;
      engine::fractalParams.maxIter = static_cast<std::uint16_t>(k);
      engine::fractalParams.params[0] = k;
      engine::specialValues.invertFactor = k;
      engine::engineState.maxIter = static_cast<std::uint16_t>(k);
      engine::engineState.bailout = k;
      engine::engineState.workParams[0] = k;
      std::this_thread::yield();
    }
  });
  std::vector<std::vector<std::uint8_t>> drawn;
  for (const engine::Picture& picture : frames) drawn.push_back(DrawnAlone(picture, 2));
  done = true;
  scrambler.join();
  EXPECT_EQ(drawn, expected);
  graphics::vesaScreen.Done();
}

}  // namespace
