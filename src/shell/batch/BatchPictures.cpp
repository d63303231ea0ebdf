/*
 * Turns the picture options into settings and draws one fractal off-screen, timed and with a
 * progress line. IsPictureOption recognises an option by its form alone, and ApplyPictureOption
 * then checks its value and stores it. DrawOffscreenPicture copies the global values into a
 * picture, renders that copy, then writes the settled values back to the globals for the log and
 * the value file. While it renders, a callback feeds the progress line and a stop flag can end the
 * drawing. The progress line is built from the public clock formatters and goes to standard error.
 */
#include "shell/batch/BatchPictures.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/core/FractalParams.h"
#include "engine/draw/OffscreenRenderer.h"
#include "engine/draw/Render.h"
#include "files/PngPicture.h"
#include "platform/AsciiCase.h"
#include "shell/batch/PngDrawing.h"
#include "shell/program/ShellState.h"

namespace shell {

namespace {

constexpr std::string_view kPngOption = "/PNG";
constexpr std::string_view kSizeOption = "/SIZE=";
constexpr std::string_view kSupersamplingOption = "/AA=";
constexpr std::string_view kStretchOption = "/STRETCH";

// A whole number of decimal digits within 1..most; no sign, no blanks.
bool ParseCount(std::string_view text, std::int32_t most, std::int32_t& value) {
  // Six digits keep the result at 999999 or less, so the sum below cannot overflow. Leading zeros
  // count too: "000640" is 640, "0000640" is refused.
  if (text.empty() || text.size() > 6) return false;
  std::int32_t result = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  if (result < 1 || result > most) return false;
  // Written only on success; a refused text leaves the caller's value as it was.
  value = result;
  return true;
}

// The total time of a picture, to the hundredth: 1:02.37.
std::string TotalTime(double seconds) {
  // Rounds once, before splitting into seconds and hundredths, so a carry reaches the clock:
  // 59.996 becomes 6000 hundredths and shows as 1:00.00.
  const auto hundredths = static_cast<long>(std::floor(seconds * 100.0 + 0.5));
  const long wholeSeconds = hundredths / 100;
  char text[40];
  std::snprintf(text, sizeof text, "%s.%02ld",
                FormatClock(static_cast<double>(wholeSeconds)).c_str(), hundredths % 100);
  return text;
}

// Stands in for a file when nothing is to be saved: the picture is still calculated and timed, and
// its bands are dropped.
class DiscardBands : public engine::BandSink {
 public:
  bool TakeBand(const engine::RgbBand&) noexcept override { return true; }
};

// The progress line on a terminal: redrawn in place at most ten times a second.
class ProgressLine {
 public:
  explicit ProgressLine(std::string_view name)
      : name_(name), shown_(isatty(STDERR_FILENO) == 1), start_(Now()) {}

  void Update(std::uint64_t done, std::uint64_t total) {
    if (!shown_) return;
    const double now = Now();
    // The last update skips the time limit, so the line reaches 100% even right after another
    // redraw.
    if (done < total && now - lastDrawn_ < 0.1) return;
    lastDrawn_ = now;
    // The carriage return goes back to the start of the line, and the escape sequence erases what
    // a longer earlier text left behind.
    std::fprintf(stderr, "\r%s\x1b[K",
                 FormatProgressLine(name_, done, total, now - start_).c_str());
    std::fflush(stderr);
  }

  void End(std::string_view how) {
    if (!shown_) return;
    std::fprintf(stderr, "\r%s  %.*s %s\x1b[K\n", name_.c_str(), static_cast<int>(how.size()),
                 how.data(), TotalTime(Now() - start_).c_str());
    std::fflush(stderr);
  }

 private:
  static double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  std::string name_;
  bool shown_ = false;
  double start_ = 0.0;
  double lastDrawn_ = -1.0;
};

}  // namespace

std::string FormatClock(double seconds, ClockRounding rounding) {
  // Written as a negation so that NaN, which fails every comparison, is caught too. The upper
  // limit also keeps infinity away from the integer cast.
  if (!(seconds >= 0.0) || seconds > 1e7) return "--:--";
  // For Down the cast itself drops the fraction: 59.6 gives 0:59, while Nearest gives 1:00.
  const auto whole = static_cast<long long>(
      rounding == ClockRounding::Nearest ? std::floor(seconds + 0.5) : seconds);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

std::string FormatProgressLine(std::string_view name, std::uint64_t done, std::uint64_t total,
                               double elapsedSeconds) {
  // With nothing to do the part is 1, which avoids a division by zero and shows 100% without a
  // time left.
  const double part = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
  std::string line(name);
  char percent[16];
  std::snprintf(percent, sizeof percent, "  %3d%%", static_cast<int>(part * 100.0));
  line += percent;
  line += "  " + FormatClock(elapsedSeconds) + " elapsed";
  if (part > 0.0 && part < 1.0) {
    // Assumes a steady pace: 30 seconds for a quarter gives 120 in total, so 1:30 is left.
    line += "  " + FormatClock(elapsedSeconds / part - elapsedSeconds) + " left";
  }
  return line;
}

bool IsPictureOption(std::string_view parameter) {
  const std::string upper = platform::UpperAscii(parameter);
  return upper == kPngOption || upper == kStretchOption || upper.starts_with(kSizeOption) ||
         upper.starts_with(kSupersamplingOption);
}

std::string ApplyPictureOption(std::string_view parameter, PictureOptions& options) {
  const std::string upper = platform::UpperAscii(parameter);
  // A view into `upper`, which must stay alive as long as it is used. The upper case also means
  // only "X" has to be searched for below.
  const std::string_view text(upper);
  if (text == kPngOption) {
    options.png = true;
  } else if (text == kStretchOption) {
    options.stretch = true;
  } else if (text.starts_with(kSizeOption)) {
    const std::string_view value = text.substr(kSizeOption.size());
    const std::size_t cross = value.find('X');
    std::int32_t width = 0, height = 0;
    // Splits at the first X, so "640x480x2" fails on its second part, "480X2". Both sides go into
    // locals first, so a bad size changes nothing in the options.
    if (cross == std::string_view::npos ||
        !ParseCount(value.substr(0, cross), engine::kLargestPictureSide, width) ||
        !ParseCount(value.substr(cross + 1), engine::kLargestPictureSide, height)) {
      return std::string(parameter) + ": /SIZE= takes WxH, each a whole number 1 to 65535";
    }
    options.sizeGiven = true;
    options.width = width;
    options.height = height;
  } else if (text.starts_with(kSupersamplingOption)) {
    std::int32_t n = 0;
    if (!ParseCount(text.substr(kSupersamplingOption.size()), engine::kMostSupersampling, n)) {
      return std::string(parameter) + ": /AA= takes a whole number 1 to 8";
    }
    options.supersamplingGiven = true;
    options.supersampling = n;
  }
  return {};
}

// Each line shorter than 80 characters: a full or longer line takes two rows of the text screen.
std::vector<std::string> PictureHelpLines() {
  return {
      "",
      "         - Pictures    /PNG        Save pictures as NAME.PNG, values inside",
      "                       /SIZE=WxH   Draw pictures off-screen at W x H (1..65535)",
      "                       /AA=N       Each pixel the mean of N x N samples (1..8)",
      "                       /SIZE=, /AA= imply /PNG; /STRETCH: values' shape kept",
      "         - Example : ZELVARIN GALLERY.PAR /SIZE=3840x2160 /AA=3",
      "                     ZELVARIN PICTURE.PNG   draws it again from its values",
  };
}

void ReportBatchProblem(std::string_view line) {
  std::fprintf(stderr, "zelvarin: %.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

PictureOutcome DrawOffscreenPicture(std::string_view fileName, std::string_view shownName,
                                    std::string_view entryName, std::int32_t width,
                                    std::int32_t height, std::int32_t supersampling, bool save,
                                    const graphics::Palette* palette) {
  engine::FractalParams& params = engine::fractalParams;
  ProgressLine progress(shownName);
  // The current fractal as the picture to draw; the drawing reads only the picture.
  engine::Picture picture = engine::PictureFromGlobals();
  picture.width = width;
  picture.height = height;
  picture.supersampling = supersampling;
  // Without a given palette the picture keeps what PictureFromGlobals put there.
  if (palette != nullptr) {
    picture.hasPalette = true;
    picture.palette = *palette;
  }
  engine::BandTarget target;
  target.stop = &BatchInterrupt::Flag();
  // Holds a reference to `progress`, which therefore has to outlive the drawing.
  target.progress = [&progress](std::uint64_t done, std::uint64_t total) {
    progress.Update(done, total);
  };

  shellState.calcTotal = 0.0L;
  StartCalcTimer();
  // A saved drawing can fail in two ways, through the render result or through the error code, so
  // both are checked further down.
  engine::RenderResult result = engine::RenderResult::Complete;
  ErrorCode code = error::kNone;
  if (save) {
    code = DrawPngPicture(fileName, entryName, picture, target, &result);
  } else {
    DiscardBands discard;
    result = engine::RenderOwnValues(picture, target, discard);
  }
  StopCalcTimer();
  // The drawing read only the picture; the log and the value file that follow read the current
  // fractal, which takes the values as the drawing settled them.
  engine::SettlePicture(picture);
  engine::LeaveAsRendered(picture, result);

  // Tested before the error code, so a stopped drawing counts as stopped even if saving it also
  // gave an error.
  if (result == engine::RenderResult::Stopped) {
    progress.End("stopped, not saved, after");
    return PictureOutcome::Stopped;
  }
  if (result != engine::RenderResult::Complete || code != error::kNone) {
    progress.End("failed after");
    return PictureOutcome::Failed;
  }
  // What a complete Normal drawing leaves in the values.
  params.calcPosX = 0;
  // The window's height, subtracted in 64 bits because extreme corners would overflow 32, then
  // clamped. A window from 0 to 480 gives 480, one past its last row counted from 0.
  params.calcPosY = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      std::int64_t{params.windowY1} - params.windowY0, INT32_MIN, INT32_MAX));
  // AfterDrawing in the command line reads this to decide whether the run goes on.
  params.interrupted = 0;
  progress.End("done in");
  // Also the outcome of a complete drawing with `save` false, where no file was written.
  return PictureOutcome::Saved;
}

}  // namespace shell
