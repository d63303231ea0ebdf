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

// The part of a key frame's values that moves as a similarity: its corners, and the view held
// beyond them when the key frame has one. A record of its own, so that the frames between key
// frames can move beyond the 80-bit corners by extending it.
struct KeyFrameView {
  Extended xMin = 0.0L, yMin = 0.0L, xMax = 0.0L, yMax = 0.0L;
  // The key frame's own deep view, when it has one.
  DeepView deep;
  // The deep view is deep at the movie's size: the frames from and to this key frame then
  // move by their deep places (DeepInterpolated), so that they stay exact however deep.
  bool movesDeep = false;
};

KeyFrameView ViewOfValues(const FractalParams& values) noexcept;
void ApplyView(const KeyFrameView& view, FractalParams& values) noexcept;

struct KeyFrame {
  std::string name;    // the file's base name or the entry's name
  std::string origin;  // where it came from, for messages ("A.PAR, entry ZOOM")
  PersistentBlock values{};
  KeyFrameView view;  // the corners of `values`, and the deep view
  // What value files do not hold: the inversion and colouring settings, and the palette a
  // picture was coloured through (a PNG key frame's own, so its colours do not depend on the
  // colour map file being at hand). The frames from this key frame to the next take them.
  SpecialValues special;
  bool hasPalette = false;
  graphics::Palette palette{};
};

// The key frame made from the given values (no deep view, the start special values).
KeyFrame MakeKeyFrame(std::string name, std::string origin, const FractalParams& values);

// The view at time t between a and b, per axis (InterpolatedView of their corners).
KeyFrameView InterpolateView(const KeyFrameView& a, const KeyFrameView& b, Extended t) noexcept;

// The values at time t between key frames a and b: the corners as InterpolateView, the
// parameters, bailout and rotations linearly, maxIter linearly rounded to the nearest; the type,
// functions, formulas, style, colour map and every other field as a holds them. t = 0 gives a
// exactly.
void InterpolateValues(const FractalParams& a, const FractalParams& b, Extended t,
                       FractalParams& out) noexcept;

// The number of frames of a movie of `keyCount` key frames and `stepsPerKey` frames from each
// key frame to the next: stepsPerKey (keyCount - 1) + 1. Pre: keyCount >= 2, stepsPerKey >= 1.
std::int64_t MovieFrameCount(std::size_t keyCount, std::int64_t stepsPerKey) noexcept;

// The values and view of frame `frame` (0-based, below MovieFrameCount): key frame k for frame
// k N, the frames between interpolated at t = j / N. `key` is the key frame whose other
// settings (special values, palette) the frame takes: the pair's first, or the key frame itself.
// Between two key frames of which one moves deep the frame's view is the deep place on the way
// (a shallow key frame's place its corners' centre and size), its corners those the place
// gives.
struct MovieFrame {
  PersistentBlock values{};
  KeyFrameView view;
  std::size_t key = 0;
};
MovieFrame MovieFrameValues(const std::vector<KeyFrame>& keys, std::int64_t stepsPerKey,
                            std::int64_t frame);

// Frame `frame` as a picture: the values and view of MovieFrameValues (its deep view held on
// the frame's corners), and the special values and palette of the key frame it takes them
// from. No size is set.
Picture MovieFramePicture(const std::vector<KeyFrame>& keys, std::int64_t stepsPerKey,
                          std::int64_t frame);

// The first pair of neighbouring key frames whose fractal types differ (the index of its first
// key frame), or nothing when all agree.
std::optional<std::size_t> FirstTypeMismatch(const std::vector<KeyFrame>& keys) noexcept;

}  // namespace engine
