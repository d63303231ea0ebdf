// The threads behind a movie run: drawn frames become PNGs, and every frame, drawn or already
// on disk, goes into the MP4 in its order.
#include "files/MovieOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Mp4TestSupport.h"
#include "TempDirectory.h"

namespace files {
namespace {

constexpr std::uint32_t kWidth = 32;
constexpr std::uint32_t kHeight = 24;

// Frame k: one flat colour of its own, far from every other frame's.
std::vector<std::uint8_t> Flat(int k) {
  std::vector<std::uint8_t> rgb(kWidth * kHeight * 3);
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = static_cast<std::uint8_t>(40 * k);
    rgb[i + 1] = static_cast<std::uint8_t>(200 - 30 * k);
    rgb[i + 2] = static_cast<std::uint8_t>(k % 2 == 0 ? 30 : 220);
  }
  return rgb;
}

FrameTarget Target(int k) {
  FrameTarget target;
  target.values.width = kWidth;
  target.values.height = kHeight;
  target.values.block[0] = static_cast<std::uint8_t>(k);
  target.entryText = "F" + std::to_string(k) + " { }\r\n";
  return target;
}

std::string Name(int k) {
  return "F_0000" + std::to_string(k) + ".PNG";
}

MovieOutputSettings Settings(bool encode, std::int64_t frames) {
  MovieOutputSettings settings;
  settings.width = kWidth;
  settings.height = kHeight;
  settings.encode = encode;
  settings.frameCount = frames;
  settings.mp4FileName = "F.MP4";
  settings.mp4.width = kWidth;
  settings.mp4.height = kHeight;
  settings.buffers = 2;
  return settings;
}

TEST(MovieOutput, EncodesDrawnAndExistingFramesInTheirOrder) {
  if (!mp4test::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  testsupport::TempDirectory directory;
  // Frames 1 and 4 are on disk already; 2, 3 and 5 are drawn now.
  for (int k : {1, 4}) ASSERT_TRUE(WriteFramePng(Name(k), Target(k), Flat(k).data()));
  MovieOutput output;
  ASSERT_TRUE(output.Start(Settings(true, 5)));
  for (int k = 1; k <= 5; ++k) {
    if (k == 1 || k == 4) {
      output.AddExistingFrame(Name(k));
      continue;
    }
    FrameBuffer buffer = output.AcquireBuffer();
    ASSERT_NE(buffer, nullptr);
    *buffer = Flat(k);
    output.AddDrawnFrame(Name(k), Target(k), std::move(buffer));
  }
  const MovieOutput::Outcome outcome = output.Finish();
  EXPECT_TRUE(outcome.movieWritten) << outcome.movieError;
  EXPECT_EQ(outcome.framesWritten, 3);
  EXPECT_TRUE(outcome.failedFrames.empty());
  for (int k = 1; k <= 5; ++k) EXPECT_TRUE(FrameIsDone(Name(k), Target(k))) << k;
  EXPECT_FALSE(FrameIsDone(Name(2), Target(3)));

  const std::vector<mp4test::Frame> movie = mp4test::DecodeMovie("F.MP4", kWidth, kHeight);
  ASSERT_EQ(movie.size(), 5u);
  for (int k = 1; k <= 5; ++k) {
    const std::array<double, 3> difference =
        mp4test::MeanDifference(Flat(k), movie[static_cast<std::size_t>(k - 1)]);
    for (std::size_t channel = 0; channel < 3; ++channel) {
      EXPECT_LT(difference[channel], 3.0) << "frame " << k << " channel " << channel;
    }
  }
  // No temporary file of the writers (a hidden name) is left.
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

TEST(MovieOutput, AbandonedOrIncompleteMovieKeepsTheFramesAndWritesNoMp4) {
  testsupport::TempDirectory directory;
  for (const bool abandon : {true, false}) {
    SCOPED_TRACE(abandon ? "abandoned" : "a frame missing");
    MovieOutput output;
    ASSERT_TRUE(output.Start(Settings(true, 3)));
    for (int k = 1; k <= 2; ++k) {
      FrameBuffer buffer = output.AcquireBuffer();
      *buffer = Flat(k);
      output.AddDrawnFrame(Name(k), Target(k), std::move(buffer));
    }
    if (abandon) output.AbandonMovie();
    const MovieOutput::Outcome outcome = output.Finish();
    EXPECT_FALSE(outcome.movieWritten);
    EXPECT_FALSE(outcome.movieError.empty());
    EXPECT_EQ(outcome.framesWritten, 2);
    EXPECT_FALSE(std::filesystem::exists("F.MP4"));
    EXPECT_TRUE(FrameIsDone(Name(2), Target(2)));
  }
}

}  // namespace
}  // namespace files
