// A movie made here, decoded by an independent FLI decoder (ffmpeg), must show every picture
// with the palette's colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FliTestSupport.h"
#include "TempDirectory.h"

namespace {

using namespace fli_test;

// ffmpeg widens a 6-bit level by repeating its top bits below it.
std::uint8_t Widened(std::uint8_t level) {
  return static_cast<std::uint8_t>((level << 2) | (level >> 4));
}

bool HaveFfmpeg() {
  return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

Bytes RunFfmpeg(const std::string& fileName) {
  const std::string command = "ffmpeg -v error -i " + fileName +
                              " -f rawvideo -pix_fmt rgb24 -fps_mode passthrough - 2>/dev/null";
  Bytes output;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::uint8_t buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.insert(output.end(), buffer, buffer + got);
  }
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return output;
}

TEST(FliFfmpeg, DecodesEveryPictureAndTheRingFrame) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  testsupport::TempDirectory directory;
  const std::vector<Bytes> pictures = {Pattern(0),        Pattern(3),  Noise(7),   Noise(8),
                                       SinglesAndPairs(), Filled(200), Pattern(3), Pattern(6)};
  const graphics::Palette palette = TestPalette();
  auto& writer = files::fliWriter;
  ASSERT_EQ(writer.CreateMovie("FFMPEG.FLI"), 0);
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    const auto view = View(pictures[k]);
    ASSERT_EQ(k == 0 ? writer.WriteFirstFrame(view, palette) : writer.WriteDeltaFrame(view), 0);
    writer.KeepScreen(view);
  }
  ASSERT_EQ(writer.WriteFullFrame(View(pictures.front())), 0);
  ASSERT_EQ(writer.CloseMovie(static_cast<std::uint16_t>(pictures.size())), 0);

  const Bytes rgb = RunFfmpeg("FFMPEG.FLI");
  const std::size_t frameBytes = kScreenBytes * 3;
  ASSERT_EQ(rgb.size() % frameBytes, 0u);
  ASSERT_EQ(rgb.size() / frameBytes, pictures.size() + 1);
  for (std::size_t k = 0; k <= pictures.size(); ++k) {
    const Bytes& picture = k < pictures.size() ? pictures[k] : pictures.front();
    std::size_t wrong = 0;
    std::size_t firstWrong = 0;
    for (std::size_t i = 0; i < kScreenBytes; ++i) {
      const graphics::PaletteEntry& entry = palette.entries[picture[i]];
      const std::uint8_t* shown = rgb.data() + k * frameBytes + i * 3;
      if (shown[0] != Widened(entry.red) || shown[1] != Widened(entry.green) ||
          shown[2] != Widened(entry.blue)) {
        if (wrong++ == 0) firstWrong = i;
      }
    }
    EXPECT_EQ(wrong, 0u) << "frame " << k << ", first wrong pixel at x " << firstWrong % kWidth
                         << " y " << firstWrong / kWidth;
  }
}

}  // namespace
