#include "engine/movie/KeyFrames.h"

#include <cmath>
#include <utility>

#include "engine/deep/DeepViewMoves.h"

namespace engine {

namespace {

Extended Linear(Extended a, Extended b, Extended t) noexcept {
  return a + (b - a) * t;
}

// One axis: both ends of A's interval move by the same fraction of their way to B's.
void InterpolateAxis(Extended aMin, Extended aMax, Extended bMin, Extended bMax, Extended t,
                     Extended& outMin, Extended& outMax) noexcept {
  const Extended fraction = ZoomFraction((bMax - bMin) / (aMax - aMin), t);
  outMin = aMin + (bMin - aMin) * fraction;
  outMax = aMax + (bMax - aMax) * fraction;
}

std::uint32_t RoundedIter(std::uint32_t a, std::uint32_t b, Extended t) noexcept {
  const Extended value = std::round(Linear(a, b, t));
  // Between the two counts for t in [0, 1]; the clamp guards the conversion all the same.
  if (!(value >= 0.0L)) return a;
  if (value >= 4294967295.0L) return 4294967295u;
  return static_cast<std::uint32_t>(value);
}

// A key frame's view as a deep place: its deep view, or its corners' centre and size.
bool PlaceOf(const KeyFrameView& view, DeepPlace& place) {
  if (view.movesDeep) {
    place = DeepPlace{view.deep.centreX, view.deep.centreY, view.deep.magnification,
                      view.deep.xMagFactor};
    return true;
  }
  return DeepPlaceOfCorners(view.xMin, view.yMin, view.xMax, view.yMax, place);
}

// The view at time t between a and b moved by their deep places; false when a place cannot be
// had (the corners then move as always).
bool DeepFrameView(const KeyFrameView& a, const KeyFrameView& b, Extended t, KeyFrameView& view) {
  DeepPlace from, to, place;
  DeepCorners corners;
  if (!PlaceOf(a, from) || !PlaceOf(b, to) || !DeepInterpolated(from, to, t, place) ||
      !DeepViewCorners(place.centreX, place.centreY, place.magnification, place.xMagFactor,
                       corners)) {
    return false;
  }
  view = KeyFrameView{};
  view.xMin = corners.xMin;
  view.yMin = corners.yMin;
  view.xMax = corners.xMax;
  view.yMax = corners.yMax;
  view.movesDeep = true;
  DeepView& deep = view.deep;
  deep.active = true;
  deep.centreX = std::move(place.centreX);
  deep.centreY = std::move(place.centreY);
  deep.magnification = place.magnification;
  deep.xMagFactor = place.xMagFactor;
  deep.xMin = corners.xMin;
  deep.yMin = corners.yMin;
  deep.xMax = corners.xMax;
  deep.yMax = corners.yMax;
  return true;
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
  key.maxIter = values.maxIter;
  key.view = ViewOfValues(values);
  return key;
}

FractalParams KeyFrameParams(const KeyFrame& key) noexcept {
  FractalParams values;
  DecodePersistentBlock(key.values, values);
  if (key.maxIter != 0) values.maxIter = key.maxIter;
  return values;
}

Extended ZoomFraction(Extended ratio, Extended t) noexcept {
  if (!(ratio > 0.0L) || !std::isfinite(ratio)) return t;
  const Extended logRatio = std::log(ratio);
  if (logRatio == 0.0L) return t;
  // expm1 keeps the fraction exact to the last bits for ratios close to 1, where r^t - 1 and
  // r - 1 both lose their leading digits.
  return std::expm1(t * logRatio) / std::expm1(logRatio);
}

KeyFrameView InterpolateView(const KeyFrameView& a, const KeyFrameView& b, Extended t) noexcept {
  KeyFrameView view;
  InterpolateAxis(a.xMin, a.xMax, b.xMin, b.xMax, t, view.xMin, view.xMax);
  InterpolateAxis(a.yMin, a.yMax, b.yMin, b.yMax, t, view.yMin, view.yMax);
  return view;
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
    result.maxIter = keys[result.key].maxIter;
    result.view = keys[result.key].view;
    return result;
  }
  result.key = key;
  const FractalParams a = KeyFrameParams(keys[key]);
  const FractalParams b = KeyFrameParams(keys[key + 1]);
  FractalParams out;
  const Extended t = static_cast<Extended>(step) / static_cast<Extended>(stepsPerKey);
  InterpolateValues(a, b, t, out);
  const KeyFrameView& from = keys[key].view;
  const KeyFrameView& to = keys[key + 1].view;
  if (!((from.movesDeep || to.movesDeep) && DeepFrameView(from, to, t, result.view))) {
    result.view = InterpolateView(from, to, t);
  }
  ApplyView(result.view, out);
  EncodePersistentBlock(out, result.values);
  result.maxIter = out.maxIter;
  return result;
}

Picture MovieFramePicture(const std::vector<KeyFrame>& keys, std::int64_t stepsPerKey,
                          std::int64_t frame) {
  const MovieFrame values = MovieFrameValues(keys, stepsPerKey, frame);
  const KeyFrame& key = keys[values.key];
  Picture picture = PictureFromBlock(values.values);
  if (values.maxIter != 0) picture.values.maxIter = values.maxIter;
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
