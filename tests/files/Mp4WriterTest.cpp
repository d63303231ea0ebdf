// Movies made here, decoded by an independent decoder (Debian's ffprobe and ffmpeg), must hold
// every frame at its size, close to the RGB pictures after yuv420p.
#include "files/Mp4Writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Mp4TestSupport.h"
#include "TempDirectory.h"

namespace {

using mp4test::Frame;

// An asymmetric picture with distinct red, green and blue that moves with k: red along x,
// green along y, a blue square walking to the right on the 2 x 2 grid of the colour samples.
Frame Pattern(int width, int height, int k) {
  Frame rgb(static_cast<std::size_t>(width * height * 3));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
      const bool square = x >= 4 + 4 * k && x < 20 + 4 * k && y >= 8 && y < 24;
      p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
      p[1] = static_cast<std::uint8_t>(40 + y * 150 / (height - 1));
      p[2] = square ? 230 : 20;
    }
  }
  return rgb;
}

TEST(Mp4Writer, DecodesToEveryFrameCloseToItsPicture) {
  if (!mp4test::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  testsupport::TempDirectory directory;
  const int width = 96, height = 64, frames = 7;
  std::vector<Frame> pictures;
  for (int k = 0; k < frames; ++k) pictures.push_back(Pattern(width, height, k));

  files::Mp4Writer writer;
  files::Mp4Settings settings;
  settings.width = width;
  settings.height = height;
  settings.framesPerSecond = 24.0;
  ASSERT_TRUE(writer.Open("MOVIE.MP4", settings)) << writer.Error();
  for (const Frame& picture : pictures) ASSERT_TRUE(writer.WriteFrame(picture.data()));
  ASSERT_TRUE(writer.Finish()) << writer.Error();
  EXPECT_EQ(writer.FramesWritten(), frames);

  const mp4test::Probe probe = mp4test::ProbeMovie("MOVIE.MP4");
  EXPECT_EQ(probe.codec, "h264");
  EXPECT_EQ(probe.pixelFormat, "yuv420p");
  EXPECT_EQ(probe.width, width);
  EXPECT_EQ(probe.height, height);
  EXPECT_EQ(probe.frames, frames);
  EXPECT_EQ(probe.frameRate, "24/1");

  const std::vector<Frame> decoded = mp4test::DecodeMovie("MOVIE.MP4", width, height);
  ASSERT_EQ(decoded.size(), pictures.size());
  for (std::size_t k = 0; k < decoded.size(); ++k) {
    const std::array<double, 3> difference = mp4test::MeanDifference(pictures[k], decoded[k]);
    for (std::size_t channel = 0; channel < 3; ++channel) {
      EXPECT_LT(difference[channel], 3.0) << "frame " << k + 1 << " channel " << channel;
    }
  }
}

TEST(Mp4Writer, RefusesSizesYuv420pCannotHold) {
  testsupport::TempDirectory directory;
  struct Case {
    int width, height;
    const char* message;
  };
  const Case cases[] = {
      {65, 48, "width is odd"}, {64, 47, "height is odd"},    {3, 5, "width and height are odd"},
      {0, 48, "sizes of 2 to"}, {20000, 48, "sizes of 2 to"},
  };
  for (const Case& c : cases) {
    files::Mp4Writer writer;
    files::Mp4Settings settings;
    settings.width = c.width;
    settings.height = c.height;
    EXPECT_FALSE(writer.Open("ODD.MP4", settings)) << c.width << "x" << c.height;
    EXPECT_NE(writer.Error().find(c.message), std::string::npos)
        << c.width << "x" << c.height << ": " << writer.Error();
    EXPECT_FALSE(std::filesystem::exists("ODD.MP4"));
  }
}

TEST(Mp4Writer, AbandonedMovieLeavesNoFile) {
  testsupport::TempDirectory directory;
  files::Mp4Settings settings;
  settings.width = 32;
  settings.height = 32;
  const Frame picture = Pattern(32, 32, 0);
  {
    files::Mp4Writer writer;
    ASSERT_TRUE(writer.Open("GONE.MP4", settings)) << writer.Error();
    ASSERT_TRUE(writer.WriteFrame(picture.data()));
  }
  EXPECT_FALSE(std::filesystem::exists("GONE.MP4"));

  files::Mp4Writer writer;
  EXPECT_FALSE(writer.Open("no-such-directory/X.MP4", settings));
  EXPECT_NE(writer.Error().find("cannot create"), std::string::npos) << writer.Error();
}

}  // namespace
