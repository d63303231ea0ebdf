#include "engine/movie/KeyFrames.h"

#include <cmath>
#include <utility>

#include "engine/core/ViewMoves.h"

namespace engine {

namespace {

Extended Linear(Extended a, Extended b, Extended t) noexcept {
  return a + (b - a) * t;
}

std::uint16_t RoundedIter(std::uint16_t a, std::uint16_t b, Extended t) noexcept {
  const Extended value = std::round(Linear(a, b, t));
  // Between two 16-bit counts for t in [0, 1]; the clamp guards the conversion all the same.
  if (!(value >= 0.0L)) return a;
  if (value >= 65535.0L) return 65535;
  return static_cast<std::uint16_t>(value);
}

// A key frame's view as the view moves take it: deep when it moves deep.
PictureView MovingView(const KeyFrameView& view) {
  PictureView moving{view.xMin, view.yMin, view.xMax, view.yMax, view.movesDeep, {}};
  if (view.movesDeep) {
    moving.place = DeepPlace{view.deep.centreX, view.deep.centreY, view.deep.magnification,
                             view.deep.xMagFactor};
  }
  return moving;
}

// The key-frame view of a moved view: its corners, and a deep one's place as its deep view.
KeyFrameView KeyFrameViewOf(PictureView moved) {
  KeyFrameView view;
  view.xMin = moved.xMin;
  view.yMin = moved.yMin;
  view.xMax = moved.xMax;
  view.yMax = moved.yMax;
  if (!moved.deep) return view;
  view.movesDeep = true;
  DeepView& deep = view.deep;
  deep.active = true;
  deep.centreX = std::move(moved.place.centreX);
  deep.centreY = std::move(moved.place.centreY);
  deep.magnification = moved.place.magnification;
  deep.xMagFactor = moved.place.xMagFactor;
  deep.xMin = moved.xMin;
  deep.yMin = moved.yMin;
  deep.xMax = moved.xMax;
  deep.yMax = moved.yMax;
  return view;
}

}  // namespace

KeyFrameView ViewOfValues(const FractalParams& values) noexcept {
  KeyFrameView view;
  view.xMin = values.xMin;
  view.yMin = values.yMin;
  view.xMax = values.xMax;
  view.yMax = values.yMax;
  return view;
}

void ApplyView(const KeyFrameView& view, FractalParams& values) noexcept {
  values.xMin = view.xMin;
  values.yMin = view.yMin;
  values.xMax = view.xMax;
  values.yMax = view.yMax;
}

KeyFrame MakeKeyFrame(std::string name, std::string origin, const FractalParams& values) {
  KeyFrame key;
  key.name = std::move(name);
  key.origin = std::move(origin);
  EncodePersistentBlock(values, key.values);
  key.view = ViewOfValues(values);
  return key;
}

KeyFrameView InterpolateView(const KeyFrameView& a, const KeyFrameView& b, Extended t) noexcept {
  // Views of corners hold no texts, so nothing here allocates.
  PictureView from{a.xMin, a.yMin, a.xMax, a.yMax, false, {}};
  PictureView to{b.xMin, b.yMin, b.xMax, b.yMax, false, {}};
  return KeyFrameViewOf(InterpolatedView(from, to, t));
}

void InterpolateValues(const FractalParams& a, const FractalParams& b, Extended t,
                       FractalParams& out) noexcept {
  if (&out != &a) out = a;
  if (t == 0.0L) return;
  ApplyView(InterpolateView(ViewOfValues(a), ViewOfValues(b), t), out);
  for (std::size_t i = 0; i < out.params.size(); ++i) {
    out.params[i] = Linear(a.params[i], b.params[i], t);
  }
  out.bailout = Linear(a.bailout, b.bailout, t);
  out.rotateX = Linear(a.rotateX, b.rotateX, t);
  out.rotateY = Linear(a.rotateY, b.rotateY, t);
  out.maxIter = RoundedIter(a.maxIter, b.maxIter, t);
}

std::int64_t MovieFrameCount(std::size_t keyCount, std::int64_t stepsPerKey) noexcept {
  return stepsPerKey * static_cast<std::int64_t>(keyCount - 1) + 1;
}

MovieFrame MovieFrameValues(const std::vector<KeyFrame>& keys, std::int64_t stepsPerKey,
                            std::int64_t frame) {
  const auto key = static_cast<std::size_t>(frame / stepsPerKey);
  const std::int64_t step = frame % stepsPerKey;
  MovieFrame result;
  if (step == 0 || key + 1 >= keys.size()) {
    result.key = key < keys.size() ? key : keys.size() - 1;
    result.values = keys[result.key].values;
    result.view = keys[result.key].view;
    return result;
  }
  result.key = key;
  FractalParams a, b, out;
  DecodePersistentBlock(keys[key].values, a);
  DecodePersistentBlock(keys[key + 1].values, b);
  const Extended t = static_cast<Extended>(step) / static_cast<Extended>(stepsPerKey);
  InterpolateValues(a, b, t, out);
  const KeyFrameView& from = keys[key].view;
  const KeyFrameView& to = keys[key + 1].view;
  result.view = KeyFrameViewOf(InterpolatedView(MovingView(from), MovingView(to), t));
  ApplyView(result.view, out);
  EncodePersistentBlock(out, result.values);
  return result;
}

Picture MovieFramePicture(const std::vector<KeyFrame>& keys, std::int64_t stepsPerKey,
                          std::int64_t frame) {
  const MovieFrame values = MovieFrameValues(keys, stepsPerKey, frame);
  const KeyFrame& key = keys[values.key];
  Picture picture = PictureFromBlock(values.values);
  picture.special = key.special;
  picture.hasPalette = key.hasPalette;
  picture.palette = key.palette;
  const DeepView& deep = values.view.deep;
  if (deep.active) {
    MakeDeepView(deep.centreX, deep.centreY, deep.magnification, deep.xMagFactor, picture.values,
                 picture.deep);
  }
  return picture;
}

std::optional<std::size_t> FirstTypeMismatch(const std::vector<KeyFrame>& keys) noexcept {
  FractalParams first, second;
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    DecodePersistentBlock(keys[i].values, first);
    DecodePersistentBlock(keys[i + 1].values, second);
    if (first.fractalType != second.fractalType) return i;
  }
  return std::nullopt;
}

}  // namespace engine
