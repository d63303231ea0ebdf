// The key-frame movie road of the command line: "KEY1 KEY2 ... /MOVIE=N [/SIZE=WxH] [/AA=n]
// [/FPS=f] [/FRAMES=a-b]". Key frames come from value files, Zelvarin PNGs and the entries of
// parameter files; the frames between them are drawn off-screen as NAME_00001.PNG ... in the
// current directory, each with its values inside, and NAME.MP4 is written once all exist.
// A frame whose PNG already carries its values is not drawn again, so a stopped run resumes
// and disjoint /FRAMES ranges can be drawn by several processes at once.
#pragma once

#include <string>
#include <vector>

#include "engine/movie/KeyFrames.h"
#include "shell/movie/MovieOptions.h"

namespace shell {

// Exit statuses of a movie run.
constexpr int kMovieDone = 0;      // the frames asked for exist (and the MP4, when all do)
constexpr int kMovieFailed = 1;    // a frame or the MP4 could not be written
constexpr int kMovieBadInput = 2;  // a bad option or key frame: nothing was drawn
constexpr int kMovieStopped = 1;   // Ctrl+C or a termination signal: finished frames stay

// With a size, each key frame's rectangle is widened about its centre to that shape (square
// pixels, the default of /SIZE=); without one the key frames keep their rectangles.
struct SquareFrames {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The key frames the parameters name, in order, each value file, PNG and parameter-file entry
// applied to the current fractal as a batch run applies them. "" or the one line that says
// which key frame is broken and why.
std::string LoadKeyFrames(const std::vector<std::string>& keyParameters,
                          std::vector<engine::KeyFrame>& keys, const SquareFrames& square = {});

// Runs the movie; messages go to standard error, progress to it when it is a terminal.
int RunMovieBatch(const std::vector<std::string>& parameters);
// The same with the options already read (ParseMovieOptions gave no problem).
int RunMovieBatch(const MovieOptions& options);

}  // namespace shell
