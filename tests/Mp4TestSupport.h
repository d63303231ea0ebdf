// MP4 files read back by Debian's ffprobe and ffmpeg, independent of the encoder under test.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace mp4test {

using Frame = std::vector<std::uint8_t>;

inline bool HaveFfmpeg() {
  return std::system("ffmpeg -version >/dev/null 2>&1") == 0 &&
         std::system("ffprobe -version >/dev/null 2>&1") == 0;
}

inline std::string RunCommand(const std::string& command) {
  std::string output;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  ::pclose(pipe);
  return output;
}

struct Probe {
  std::string codec;
  std::string pixelFormat;
  std::string frameRate;
  int width = 0;
  int height = 0;
  int frames = 0;
};

// The first video stream as ffprobe sees it, frames counted by decoding them.
inline Probe ProbeMovie(const std::string& fileName) {
  const std::string output = RunCommand(
      "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
      "stream=codec_name,pix_fmt,width,height,nb_read_frames,r_frame_rate "
      "-of default=noprint_wrappers=1 '" +
      fileName + "' 2>/dev/null");
  std::map<std::string, std::string> fields;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  Probe probe;
  probe.codec = fields["codec_name"];
  probe.pixelFormat = fields["pix_fmt"];
  probe.frameRate = fields["r_frame_rate"];
  probe.width = std::atoi(fields["width"].c_str());
  probe.height = std::atoi(fields["height"].c_str());
  probe.frames = std::atoi(fields["nb_read_frames"].c_str());
  return probe;
}

// Every frame decoded to RGB, 3 bytes a pixel. The conversion from YUV rounds exactly and
// takes each pixel's own colour sample (ffmpeg's default one is off by up to 3 levels).
inline std::vector<Frame> DecodeMovie(const std::string& fileName, int width, int height) {
  const std::string rgb =
      RunCommand("ffmpeg -v error -i '" + fileName +
                 "' -vf scale=flags=accurate_rnd+full_chroma_int -f rawvideo -pix_fmt rgb24 "
                 "-fps_mode passthrough - 2>/dev/null");
  const std::size_t frameBytes =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  std::vector<Frame> frames;
  for (std::size_t offset = 0; offset + frameBytes <= rgb.size(); offset += frameBytes) {
    frames.emplace_back(rgb.begin() + static_cast<std::ptrdiff_t>(offset),
                        rgb.begin() + static_cast<std::ptrdiff_t>(offset + frameBytes));
  }
  return frames;
}

// The mean absolute difference of each channel over two pictures of one size.
inline std::array<double, 3> MeanDifference(const Frame& a, const Frame& b) {
  std::array<double, 3> sums{};
  if (a.size() != b.size() || a.empty()) return {255.0, 255.0, 255.0};
  for (std::size_t i = 0; i < a.size(); ++i) {
    sums[i % 3] += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
  }
  const double pixels = static_cast<double>(a.size() / 3);
  return {sums[0] / pixels, sums[1] / pixels, sums[2] / pixels};
}

}  // namespace mp4test
