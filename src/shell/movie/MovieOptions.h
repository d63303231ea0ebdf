// The command line of a key-frame movie: "KEY1 KEY2 ... /MOVIE=N [/SIZE=WxH [/STRETCH]] [/AA=n]
// [/FPS=f] [/FRAMES=a-b]". Options in any case, anywhere among the parameters; every other
// parameter names key frames (a file, or a mask of its own).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

constexpr std::int64_t kMostMovieSteps = 100000;
// Frame numbers are written with at least five digits (NAME_00001.PNG).
constexpr int kFrameNumberDigits = 5;

struct MovieOptions {
  std::int64_t stepsPerKey = 0;  // /MOVIE=N: frames from one key frame to the next
  std::int32_t width = 1280;     // /SIZE=WxH
  std::int32_t height = 720;
  bool sizeGiven = false;          // /SIZE= was given: the key frames get square pixels...
  bool stretch = false;            // ...unless /STRETCH keeps their rectangles
  std::int32_t supersampling = 1;  // /AA=n
  double framesPerSecond = 30.0;   // /FPS=f
  bool framesGiven = false;        // /FRAMES=a-b (1-based, inclusive)
  std::int64_t firstFrame = 1;
  std::int64_t lastFrame = 0;
  std::vector<std::string> keys;  // the parameters that name key frames, in order

  bool SquarePixels() const noexcept { return sizeGiven && !stretch; }
};

// True for /MOVIE=..., /FPS=... and /FRAMES=... in any case: options only movies take.
bool IsMovieOption(std::string_view parameter);

// True when some parameter is a /MOVIE= option: the run is a key-frame movie.
bool IsMovieRequest(const std::vector<std::string>& parameters);

// Reads the options and key-frame parameters. "" when all are sound, else the one line that
// says which value is wrong and what it accepts.
std::string ParseMovieOptions(const std::vector<std::string>& parameters, MovieOptions& options);

// The lines the help screen shows for movies, after the pictures' lines (all of them fit the
// 25 rows of the text screen).
std::vector<std::string> MovieHelpLines();

// Checks the /FRAMES range against the movie's frame count and fills in the whole movie when
// no range was given; "" or the line that says what is wrong.
std::string ResolveFrameRange(MovieOptions& options, std::int64_t frameCount);

// "NAME_00001.PNG": the frame's number (1-based) with at least five digits, more when the movie
// has more frames.
std::string FrameFileName(std::string_view name, std::int64_t frame, std::int64_t frameCount);

}  // namespace shell
