// The batch run's pictures beyond the screen: the options /PNG, /SIZE=WxH and /AA=N, the
// off-screen drawing of one picture with its progress line, and Ctrl+C, which stops the run
// without leaving a half-written picture.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Palette.h"
#include "platform/ErrorCode.h"
#include "platform/StopSignals.h"

namespace shell {

struct PictureOptions {
  bool png = false;        // /PNG: pictures are saved as NAME.PNG
  bool sizeGiven = false;  // /SIZE=WxH
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool supersamplingGiven = false;  // /AA=N
  std::int32_t supersampling = 1;
  bool stretch = false;  // /STRETCH: /SIZE= keeps the values' rectangle, pixels need not be square

  // /SIZE= widens the values' rectangle about its centre to the picture's shape (square
  // pixels) unless /STRETCH is given.
  bool SquarePixels() const noexcept { return sizeGiven && !stretch; }

  // /SIZE= and /AA= draw off-screen; both imply /PNG.
  bool Offscreen() const noexcept { return sizeGiven || supersamplingGiven; }
  bool Png() const noexcept { return png || Offscreen(); }
};

// True for /PNG, /SIZE=..., /AA=... and /STRETCH in any case (valid or not).
bool IsPictureOption(std::string_view parameter);

// Applies one picture option to `options`. Gives an empty text, or for a bad value the line for
// standard error naming the option and what it accepts.
std::string ApplyPictureOption(std::string_view parameter, PictureOptions& options);

// The lines the help screen shows after its own.
std::vector<std::string> PictureHelpLines();

// Ctrl+C, SIGTERM or SIGHUP while a batch run draws: the first asks the run to stop (a picture
// being drawn off-screen is dropped, one drawn on the screen is saved as Esc leaves it, saved
// ones stay); a second one ends the program at once.
using BatchInterrupt = platform::StopSignals;

// How one off-screen picture of the batch ended.
enum class PictureOutcome : std::uint8_t { Saved, Failed, Stopped };

// Draws the current fractal off-screen at width x height with supersampling into fileName
// (nothing is written when `save` is false), with the calculation timer around the drawing and,
// when standard error is a terminal, a progress line under `shownName`. calcPosX, calcPosY and
// interrupted of the values then tell a complete drawing as the Normal style leaves one. A 4- or
// 8-bit picture colours through `palette` when one is given (a picture drawn again).
PictureOutcome DrawOffscreenPicture(std::string_view fileName, std::string_view shownName,
                                    std::string_view entryName, std::int32_t width,
                                    std::int32_t height, std::int32_t supersampling, bool save,
                                    const graphics::Palette* palette = nullptr);

// How a time in seconds becomes the whole seconds a clock shows.
enum class ClockRounding : std::uint8_t { Down, Nearest };

// "1:05" below an hour, "2:03:07" from an hour on; "--:--" for a time that is negative, not a
// number or more than 10^7 seconds (an estimate that means nothing).
std::string FormatClock(double seconds, ClockRounding rounding = ClockRounding::Down);

// "NAME  37%  0:05 elapsed  0:09 left": the line a terminal shows while a picture is drawn.
std::string FormatProgressLine(std::string_view name, std::uint64_t done, std::uint64_t total,
                               double elapsedSeconds);

// One line on standard error, after "zelvarin: ".
void ReportBatchProblem(std::string_view line);

}  // namespace shell
