// Pictures drawn off-screen: the coordinates of any size, the same pixels as the screen's Normal
// drawing, supersampling as the box average of the larger picture, threads, stopping.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "FreshProgram.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/Perturbation.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/draw/OffscreenRenderer.h"
#include "engine/iterate/ComplexMath.h"
#include "graphics/VesaScreen.h"
#include "platform/FrontEnd.h"
#include "platform/Machine.h"
#include "platform/VideoCard.h"

namespace {

using engine::fractalParams;
using engine::RenderResult;

// Collects the bands into one picture and checks that they come in order.
class PictureSink : public engine::BandSink {
 public:
  bool TakeBand(const engine::RgbBand& band) noexcept override {
    if (band.firstRow != nextRow) inOrder = false;
    nextRow = band.firstRow + band.rows;
    ++bands;
    rgb.insert(
        rgb.end(), band.rgb,
        band.rgb + static_cast<std::size_t>(band.rows) * static_cast<std::size_t>(band.width) * 3);
    return bands != failAtBand;
  }
  std::vector<std::uint8_t> rgb;
  std::int32_t nextRow = 0;
  int bands = 0;
  int failAtBand = -1;
  bool inOrder = true;
};

class OffscreenRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FreshMachine();
    testsupport::FreshEngine();
    graphics::vesaScreen.Init();
    engine::SetFractalType(1);
    engine::SetMaxIter(40);
    fractalParams.bitsPerPixel = 8;
  }
  void TearDown() override {
    engine::SetDrawingThreadCount(0);
    graphics::vesaScreen.Done();
  }

  // Formulas that read the count, the point and the orbit, so a wrong coordinate shows.
  static void UseTellingFormulas(std::uint8_t depth) {
    fractalParams.bitsPerPixel = depth;
    engine::SetOutsideRed(depth <= 8 ? "ITER+ZREAL*3+X*5" : "ITER*7");
    engine::SetOutsideGreen("ZREAL*50+X*20");
    engine::SetOutsideBlue("ZIMAG*50-Y*30");
    engine::SetInsideRed(depth <= 8 ? "ZMAG*90+1" : "ZMAG*100");
    engine::SetInsideGreen("X*80");
    engine::SetInsideBlue("Y*80+ITER");
  }

  static std::vector<std::uint8_t> Render(std::int32_t width, std::int32_t height,
                                          std::int32_t n = 1, unsigned threads = 1,
                                          RenderResult expected = RenderResult::Complete) {
    engine::RenderRequest request;
    request.width = width;
    request.height = height;
    request.supersampling = n;
    request.threads = threads;
    PictureSink sink;
    EXPECT_EQ(engine::RenderPicture(request, sink), expected);
    EXPECT_TRUE(sink.inOrder);
    return sink.rgb;
  }
};

struct SizeCase {
  std::int32_t width;
  std::int32_t height;
};

// The samples' points follow the Normal style's rule at the picture's own size: x by repeated
// addition of stepX along a row, y by repeated subtraction of stepY from row to row.
TEST_F(OffscreenRendererTest, SamplePointsFollowTheNormalRuleAtAnySize) {
  const SizeCase cases[] = {{1, 1},    {7, 3},     {3840, 2160}, {1281, 5},
                            {5, 1281}, {40000, 2}, {2, 40000},   {65535, 3}};
  engine::SetCorners(-2.25L, -1.1L, 0.75L, 1.3L);
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    engine::PrepareOffscreenDrawing();
    auto source = engine::MakeStandardSampleSource();
    ASSERT_TRUE(source->Begin(c.width, c.height));
    const engine::Extended stepX = (fractalParams.xMax - fractalParams.xMin) / c.width;
    const engine::Extended stepY = (fractalParams.yMax - fractalParams.yMin) / c.height;
    std::vector<engine::Extended> columnX;
    for (engine::Extended x = fractalParams.xMin; columnX.size() < std::size_t(c.width);
         x += stepX) {
      columnX.push_back(x);
    }
    engine::Extended y = fractalParams.yMax;
    std::vector<engine::PixelState> pixels(static_cast<std::size_t>(c.width));
    std::vector<std::uint8_t> blank(static_cast<std::size_t>(c.width));
    for (std::int32_t row = 0; row < c.height; ++row, y -= stepY) {
      // The first rows, the last one and a few between.
      if (row > 2 && row != c.height - 1 && row % 997 != 0) continue;
      source->ComputeRow(row, 0, c.width, pixels.data(), blank.data());
      for (std::int32_t col = 0; col < c.width; ++col) {
        const auto i = static_cast<std::size_t>(col);
        ASSERT_EQ(blank[i], 0);
        ASSERT_EQ(pixels[i].pointX, columnX[i]) << "column " << col << " row " << row;
        ASSERT_EQ(pixels[i].pointY, y) << "column " << col << " row " << row;
      }
    }
  }
}

TEST_F(OffscreenRendererTest, WideAndTallPicturesComeInWholeOrderedBands) {
  const SizeCase cases[] = {{1, 1}, {7, 3}, {65535, 1}, {1, 40000}, {1300, 7}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<std::uint8_t> rgb = Render(c.width, c.height, 1, 3);
    EXPECT_EQ(rgb.size(),
              static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) * 3);
  }
}

struct ScreenCase {
  const char* name;
  std::uint16_t modeRow;
  std::uint8_t style;
  std::uint16_t type;
  bool deep = false;  // a view far beyond the 80-bit corners, drawn by perturbation
};

// At the size of a mode, an off-screen picture holds what the screen's Normal drawing shows
// (at 8 bits through the palette the card starts with, levels times 4); the style of the
// values does not matter off-screen, except the Sphere, whose screen drawing leaves the pixels
// off the sphere at colour 0.
TEST_F(OffscreenRendererTest, PixelsEqualTheScreensNormalDrawing) {
  const ScreenCase cases[] = {{"8-bit Normal", 1, 0, 1},
                              {"24-bit Normal", 16, 0, 1},
                              {"8-bit Fast", 1, 1, 1},
                              {"24-bit Julia", 16, 0, 2},
                              {"8-bit Sphere", 1, 2, 1},
                              {"24-bit Sphere", 16, 2, 1},
                              {"24-bit Preview", 16, 3, 1},
                              {"24-bit deep", 16, 0, 1, true},
                              {"8-bit deep Sphere", 1, 2, 1, true}};
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::InitEngine();
    engine::InitFractalParams();
    engine::SetDrawingThreadCount(4);
    ASSERT_EQ(graphics::vesaScreen.SetModeByIndex(c.modeRow), 0);
    graphics::VesaScreen& screen = graphics::vesaScreen;
    const std::int32_t width = screen.maxX + 1;
    const std::int32_t height = screen.maxY + 1;
    engine::SetFractalType(c.type);
    engine::SetMaxIter(30);
    if (c.deep) {
      ASSERT_TRUE(engine::SetDeepView(
          "-0.77568376800905379746948350393474104572824650461580039479495200140066601722",
          "0.13646736829469012473327440961784876519777211159246769640780019540083566597", 1.0e30L));
      engine::SetMaxIter(400);
    }
    engine::SetWindow(0, 0, width, height);
    engine::SetVideoMode(static_cast<std::uint8_t>(c.modeRow), screen.depth);
    UseTellingFormulas(screen.depth);
    engine::SetDrawStyle(c.style == 2 ? 2 : 0);
    engine::SetCalcPosition(0, 0);
    engine::DrawFractal();
    std::vector<std::uint8_t> expected;
    const std::uint8_t* dac = platform::DacRegisters();
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        const graphics::Colour3 colour = screen.GetPixel(x, y);
        for (std::size_t k = 0; k < 3; ++k) {
          expected.push_back(screen.depth <= 8
                                 ? static_cast<std::uint8_t>(dac[colour[0] * 3u + k] * 4)
                                 : colour[k]);
        }
      }
    }
    engine::SetDrawStyle(c.style);
    // One thread against several is the business of the test below.
    for (const unsigned threads : {3u}) {
      engine::deepDrawing = engine::DeepDrawing{};
      const std::vector<std::uint8_t> rgb = Render(width, height, 1, threads);
      if (c.deep) {
        EXPECT_GT(engine::deepDrawing.referenceRounds, 0u) << "not drawn deep";
      }
      ASSERT_EQ(rgb.size(), expected.size());
      for (std::size_t i = 0; i < rgb.size(); ++i) {
        ASSERT_EQ(rgb[i], expected[i])
            << "threads " << threads << " pixel (" << i / 3 % static_cast<std::size_t>(width)
            << ", " << i / 3 / static_cast<std::size_t>(width) << ") channel " << i % 3;
      }
    }
  }
}

// Each channel of a supersampled pixel is the sum of the N x N pixels of the picture drawn N
// times as large, divided by N² and rounded half up.
TEST_F(OffscreenRendererTest, SupersamplingIsTheBoxAverageOfTheLargerPicture) {
  UseTellingFormulas(24);
  for (const std::int32_t n : {2, 3}) {
    SCOPED_TRACE("N = " + std::to_string(n));
    const std::int32_t width = 7, height = 5;
    const std::vector<std::uint8_t> large = Render(width * n, height * n);
    const std::vector<std::uint8_t> small = Render(width, height, n, 2);
    ASSERT_EQ(small.size(), static_cast<std::size_t>(width * height * 3));
    bool anyRounded = false;
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        for (int k = 0; k < 3; ++k) {
          unsigned sum = 0;
          for (std::int32_t sy = 0; sy < n; ++sy) {
            for (std::int32_t sx = 0; sx < n; ++sx) {
              sum +=
                  large[static_cast<std::size_t>(((y * n + sy) * width * n + x * n + sx) * 3 + k)];
            }
          }
          const unsigned n2 = static_cast<unsigned>(n * n);
          const unsigned expected = (2 * sum + n2) / (2 * n2);
          if (sum % n2 != 0) anyRounded = true;
          ASSERT_EQ(small[static_cast<std::size_t>((y * width + x) * 3 + k)], expected)
              << "pixel (" << x << ", " << y << ") channel " << k;
        }
      }
    }
    EXPECT_TRUE(anyRounded) << "the fixture should need rounding somewhere";
  }
}

// Several threads give the pixels of one, also with RND in the formulas (each sample row draws
// from its own generator) and for a picture of many bands.
TEST_F(OffscreenRendererTest, ThreadsDrawWhatOneThreadDraws) {
  UseTellingFormulas(24);
  engine::SetOutsideBlue("RND*255");
  const std::vector<std::uint8_t> alone = Render(300, 420, 1, 1);
  // Bands of 5 rows on 5 threads and of one row on 16, against 64 on one.
  for (const unsigned threads : {2u, 5u, 16u}) {
    EXPECT_EQ(Render(300, 420, 1, threads), alone) << threads << " threads";
  }
  engine::SetDrawStyle(2);
  EXPECT_EQ(Render(90, 70, 2, 3), Render(90, 70, 2, 1)) << "Sphere";
}

TEST_F(OffscreenRendererTest, AStopFlagEndsTheDrawingBetweenBands) {
  for (const unsigned threads : {1u, 3u}) {
    std::atomic<bool> stop{false};
    engine::RenderRequest request;
    request.width = 200;
    request.height = 2000;
    request.threads = threads;
    request.stop = &stop;
    std::uint64_t lastDone = 0;
    request.progress = [&](std::uint64_t done, std::uint64_t total) {
      EXPECT_EQ(total, 200u * 2000u);
      EXPECT_GT(done, lastDone);
      lastDone = done;
      stop = true;
    };
    PictureSink sink;
    EXPECT_EQ(engine::RenderPicture(request, sink), RenderResult::Stopped);
    EXPECT_EQ(sink.bands, 1);
    EXPECT_EQ(fractalParams.interrupted, 1);
  }
}

TEST_F(OffscreenRendererTest, ASinkThatFailsStopsTheDrawing) {
  engine::RenderRequest request;
  request.width = 100;
  request.height = 3000;
  request.threads = 2;
  PictureSink sink;
  sink.failAtBand = 2;
  EXPECT_EQ(engine::RenderPicture(request, sink), RenderResult::SinkFailed);
  EXPECT_EQ(sink.bands, 2);
}

TEST_F(OffscreenRendererTest, RefusesSizesSupersamplingAndDepthsOutOfRange) {
  struct Case {
    std::int32_t width, height, n;
    std::uint8_t depth;
  };
  const Case cases[] = {{0, 5, 1, 8},  {5, 0, 1, 8}, {65536, 1, 1, 8}, {1, 65536, 1, 8},
                        {5, 5, 0, 8},  {5, 5, 9, 8}, {5, 5, 1, 0},     {5, 5, 1, 32},
                        {-1, 5, 1, 8}, {5, 5, -3, 8}};
  for (const Case& c : cases) {
    fractalParams.bitsPerPixel = c.depth;
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " N " +
                 std::to_string(c.n) + " depth " + std::to_string(c.depth));
    EXPECT_TRUE(Render(c.width, c.height, c.n, 1, RenderResult::BadRequest).empty());
  }
}

}  // namespace
