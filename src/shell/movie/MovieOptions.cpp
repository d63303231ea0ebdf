/*
 * Turns command-line parameters into a MovieOptions and builds the names of the numbered frame
 * files. ParseMovieOptions walks the parameters once and stops at the first bad value.
 * ResolveFrameRange has to run after it, once the frame count is known, because it relies on the
 * range already starting at 1 or above and being in order. Problems travel as returned text, with
 * an empty string for success, and nothing is kept between calls.
 */
#include "shell/movie/MovieOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "files/Mp4Writer.h"
#include "platform/AsciiCase.h"
#include "shell/batch/BatchPictures.h"

namespace shell {

namespace {

// Upper case because they are compared with upper-cased parameters. The "=" belongs to each
// prefix, so "/FPS" alone does not match.
constexpr std::string_view kMovieOption = "/MOVIE=";
constexpr std::string_view kFpsOption = "/FPS=";
constexpr std::string_view kFramesOption = "/FRAMES=";

// A whole decimal number with nothing else around it.
bool ParseWhole(std::string_view text, std::int64_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // from_chars takes a minus sign but no plus sign or leading blanks, so callers must check the
  // lower bound themselves. A number too large for 64 bits comes back as an error, and the stop
  // test refuses trailing text such as "12x".
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

bool ParseDecimal(std::string_view text, double& value) {
  if (text.empty()) return false;
  // strtod needs a terminating zero, which a view into a longer string does not promise.
  const std::string copy(text);
  char* stop = nullptr;
  value = std::strtod(copy.c_str(), &stop);
  // The finite test refuses "INF", "NAN" and values that overflow, all of which strtod reads to
  // the end.
  return stop == copy.c_str() + copy.size() && std::isfinite(value);
}

std::string OptionLine(std::string_view parameter, std::string_view accepts) {
  return std::string(parameter) + ": " + std::string(accepts);
}

}  // namespace

bool IsMovieOption(std::string_view parameter) {
  const std::string upper = platform::UpperAscii(parameter);
  return upper.starts_with(kMovieOption) || upper.starts_with(kFpsOption) ||
         upper.starts_with(kFramesOption);
}

bool IsMovieRequest(const std::vector<std::string>& parameters) {
  for (const std::string& parameter : parameters) {
    if (platform::UpperAscii(parameter).starts_with(kMovieOption)) return true;
  }
  return false;
}

std::string ParseMovieOptions(const std::vector<std::string>& parameters, MovieOptions& options) {
  // Starting from the defaults keeps values of an earlier call out. After a problem is returned,
  // the options read before it remain set.
  options = MovieOptions{};
  for (const std::string& parameter : parameters) {
    const std::string upper = platform::UpperAscii(parameter);
    const std::string_view text(upper);
    if (text.starts_with(kMovieOption)) {
      std::int64_t steps = 0;
      if (!ParseWhole(text.substr(kMovieOption.size()), steps) || steps < 1 ||
          steps > kMostMovieSteps) {
        return OptionLine(parameter, "the frames from one key frame to the next, 1 to " +
                                         std::to_string(kMostMovieSteps));
      }
      options.stepsPerKey = steps;
    } else if (IsPictureOption(parameter)) {
      // /SIZE= and /AA= as pictures take them; /PNG says what frames are anyway.
      PictureOptions pictures;
      if (std::string problem = ApplyPictureOption(parameter, pictures); !problem.empty()) {
        return problem;
      }
      if (pictures.sizeGiven) {
        options.sizeGiven = true;
        options.width = pictures.width;
        options.height = pictures.height;
      }
      if (pictures.stretch) options.stretch = true;
      if (pictures.supersamplingGiven) options.supersampling = pictures.supersampling;
    } else if (text.starts_with(kFpsOption)) {
      double rate = 0.0;
      if (!ParseDecimal(text.substr(kFpsOption.size()), rate) || !(rate > 0.0) ||
          rate > files::kMostFramesPerSecond) {
        return OptionLine(parameter, "the frames per second, above 0 and at most 1000");
      }
      options.framesPerSecond = rate;
    } else if (text.starts_with(kFramesOption)) {
      const std::string_view range = text.substr(kFramesOption.size());
      const std::size_t dash = range.find('-');
      std::int64_t first = 0, last = 0;
      // A single number is a range of one frame: "7" gives 7 to 7, "3-9" gives 3 to 9. An empty
      // side, as in "5-" or "-5", fails in ParseWhole.
      const bool read = dash == std::string_view::npos
                            ? ParseWhole(range, first) && ParseWhole(range, last)
                            : ParseWhole(range.substr(0, dash), first) &&
                                  ParseWhole(range.substr(dash + 1), last);
      // Only the first number needs a lower bound; the order check below then keeps the last one
      // at 1 or above too.
      if (!read || first < 1) {
        return OptionLine(parameter, "the frames to draw as a-b, 1-based, a at most b");
      }
      if (first > last) {
        return OptionLine(parameter,
                          "the first frame lies after the last; give a-b with a "
                          "at most b");
      }
      options.framesGiven = true;
      options.firstFrame = first;
      options.lastFrame = last;
    } else if (upper == "/DEMO" || upper == "/LOG" || text.starts_with("/VIDEO=")) {
      return OptionLine(parameter,
                        "not used with /MOVIE= (frames are drawn off-screen and "
                        "always saved)");
    } else if (upper == "/H" || parameter == "/?") {
      // The help screen is shown before a movie is looked at.
    } else {
      // The parameter as typed, not its upper-case copy, so file names keep their case.
      options.keys.push_back(parameter);
    }
  }
  return "";
}

std::vector<std::string> MovieHelpLines() {
  return {
      "",
      "         - Movies      KEY1 KEY2 ... /MOVIE=N  N frames from key to key frame",
      "                       /FPS=F  frames a second (30)  /FRAMES=A-B  only A to B",
  };
}

std::string ResolveFrameRange(MovieOptions& options, std::int64_t frameCount) {
  if (!options.framesGiven) {
    options.firstFrame = 1;
    options.lastFrame = frameCount;
    return "";
  }
  // The upper end is enough to test, since parsing has ensured 1 <= firstFrame <= lastFrame.
  if (options.lastFrame > frameCount) {
    return "/FRAMES=" + std::to_string(options.firstFrame) + "-" +
           std::to_string(options.lastFrame) + ": the movie has " + std::to_string(frameCount) +
           " frames (1-" + std::to_string(frameCount) + ")";
  }
  return "";
}

std::string FrameFileName(std::string_view name, std::int64_t frame, std::int64_t frameCount) {
  int digits = 1;
  // The width comes from the frame count, not the frame, so all names of one movie are equally
  // long: with 100000 frames, frame 7 becomes "_000007", with 99999 or fewer "_00007". Runs that
  // share frames must therefore pass the same count.
  for (std::int64_t rest = frameCount; rest >= 10; rest /= 10) ++digits;
  if (digits < kFrameNumberDigits) digits = kFrameNumberDigits;
  std::string number = std::to_string(frame);
  if (number.size() < static_cast<std::size_t>(digits)) {
    number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
  }
  return std::string(name) + "_" + number + ".PNG";
}

}  // namespace shell
