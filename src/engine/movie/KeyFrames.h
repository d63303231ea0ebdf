// Key frames of a movie and the frames between them. From each key frame to the next the view
// moves as one similarity of the plane, so a zoom runs at constant speed and stays on the point
// it zooms into; the other real values move linearly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/Picture.h"
#include "engine/core/ViewMoves.h"
#include "engine/deep/DeepView.h"
#include "graphics/Palette.h"

namespace engine {

// A key frame: the picture it draws (its values, the special values value files do not hold,
// its deep view held on its corners, and the palette it is coloured through when it has one of
// its own, so that its colours do not depend on the colour map file being at hand). The frames
// from this key frame to the next take its special values and palette.
struct KeyFrame {
  std::string name;    // the file's base name or the entry's name
  std::string origin;  // where it came from, for messages ("A.PAR, entry ZOOM")
  Picture picture;
  // The deep view is deep at the movie's size: the frames from and to this key frame then
  // move by their deep places, so that they stay exact however deep.
  bool movesDeep = false;
};

// A key frame's values, with its full Max Iteration.
FractalParams KeyFrameParams(const KeyFrame& key) noexcept;

// The key frame of the given values as a value block holds them (no deep view, the start
// special values, no palette).
KeyFrame MakeKeyFrame(std::string name, std::string origin, const FractalParams& values);

// The values at time t between key frames a and b: the corners as InterpolatedView, the
// parameters, bailout and rotations linearly, maxIter linearly rounded to the nearest; the type,
// functions, formulas, style, colour map and every other field as a holds them. t = 0 gives a
// exactly.
void InterpolateValues(const FractalParams& a, const FractalParams& b, Extended t,
                       FractalParams& out) noexcept;

// The number of frames of a movie of `keyCount` key frames and `stepsPerKey` frames from each
// key frame to the next: stepsPerKey (keyCount - 1) + 1. Pre: keyCount >= 2, stepsPerKey >= 1.
std::int64_t MovieFrameCount(std::size_t keyCount, std::int64_t stepsPerKey) noexcept;

// The picture at time t in [0, 1] between key pictures a and b: the values as
// InterpolateValues gives them, the special values, escape test and palette of a. The corners
// move as one similarity per axis; when a or b moves deep (aMovesDeep, bMovesDeep) the view is
// the deep place on the way (a shallow key's place its corners' centre and size), held on the
// corners it gives. t = 0 gives a, its deep view held on its corners when its texts are sound.
// No size is set.
Picture InterpolatePictures(const Picture& a, const Picture& b, Extended t, bool aMovesDeep = false,
                            bool bMovesDeep = false);

// Frame `frame` (0-based, below MovieFrameCount) as a picture: key frame k for frame k N, the
// frames between InterpolatePictures of their pair at t = j / N. No size is set.
Picture MovieFramePicture(const std::vector<KeyFrame>& keys, std::int64_t stepsPerKey,
                          std::int64_t frame);

// The value block of that frame's picture, and the key frame whose special values and palette
// it takes (the pair's first, or the key frame itself).
struct MovieFrame {
  PersistentBlock values{};
  std::uint32_t maxIter =
      0;  // the frame's whole Max Iteration, which the block keeps only to 65535
  std::size_t key = 0;
};
MovieFrame MovieFrameValues(const std::vector<KeyFrame>& keys, std::int64_t stepsPerKey,
                            std::int64_t frame);

// The first pair of neighbouring key frames whose fractal types differ (the index of its first
// key frame), or nothing when all agree.
std::optional<std::size_t> FirstTypeMismatch(const std::vector<KeyFrame>& keys) noexcept;

}  // namespace engine
