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

std::uint16_t RoundedIter(std::uint16_t a, std::uint16_t b, Extended t) noexcept {
  const Extended value = std::round(Linear(a, b, t));
  // Between two 16-bit counts for t in [0, 1]; the clamp guards the conversion all the same.
  if (!(value >= 0.0L)) return a;
  if (value >= 65535.0L) return 65535;
  return static_cast<std::uint16_t>(value);
}

// The corners at time t between a's and b's, per axis.
void InterpolateCorners(const FractalParams& a, const FractalParams& b, Extended t,
                        FractalParams& out) noexcept {
  InterpolateAxis(a.xMin, a.xMax, b.xMin, b.xMax, t, out.xMin, out.xMax);
  InterpolateAxis(a.yMin, a.yMax, b.yMin, b.yMax, t, out.yMin, out.yMax);
}

// A key picture's view as a deep place: its deep view when it moves deep, else its corners'
// centre and size.
bool PlaceOf(const Picture& picture, bool movesDeep, DeepPlace& place) {
  if (movesDeep) {
    const DeepView& deep = picture.deep;
    place = DeepPlace{deep.centreX, deep.centreY, deep.magnification, deep.xMagFactor};
    return true;
  }
  const FractalParams& v = picture.values;
  return DeepPlaceOfCorners(v.xMin, v.yMin, v.xMax, v.yMax, place);
}

// The deep place at time t between a and b with the corners it gives; false when a place cannot
// be had (the corners then move as always).
bool DeepFramePlace(const Picture& a, bool aMovesDeep, const Picture& b, bool bMovesDeep,
                    Extended t, DeepPlace& place, DeepCorners& corners) {
  DeepPlace from, to;
  return PlaceOf(a, aMovesDeep, from) && PlaceOf(b, bMovesDeep, to) &&
         DeepInterpolated(from, to, t, place) &&
         DeepViewCorners(place.centreX, place.centreY, place.magnification, place.xMagFactor,
                         corners);
}

// The picture's deep view made again on its corners from its texts (none when they are not
// sound).
void HoldDeepView(Picture& picture) {
  if (!picture.deep.active) return;
  const DeepView given = std::move(picture.deep);
  picture.deep = DeepView{};
  MakeDeepView(given.centreX, given.centreY, given.magnification, given.xMagFactor, picture.values,
               picture.deep);
}

}  // namespace

KeyFrame MakeKeyFrame(std::string name, std::string origin, const FractalParams& values) {
  KeyFrame key;
  key.name = std::move(name);
  key.origin = std::move(origin);
  PersistentBlock block{};
  EncodePersistentBlock(values, block);
  key.picture = PictureFromBlock(block);
  return key;
}

Extended ZoomFraction(Extended ratio, Extended t) noexcept {
  if (!(ratio > 0.0L) || !std::isfinite(ratio)) return t;
  const Extended logRatio = std::log(ratio);
  if (logRatio == 0.0L) return t;
  // expm1 keeps the fraction exact to the last bits for ratios close to 1, where r^t - 1 and
  // r - 1 both lose their leading digits.
  return std::expm1(t * logRatio) / std::expm1(logRatio);
}

void InterpolateValues(const FractalParams& a, const FractalParams& b, Extended t,
                       FractalParams& out) noexcept {
  if (&out != &a) out = a;
  if (t == 0.0L) return;
  InterpolateCorners(a, b, t, out);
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

Picture InterpolatePictures(const Picture& a, const Picture& b, Extended t, bool aMovesDeep,
                            bool bMovesDeep) {
  Picture out = a;
  if (t != 0.0L) {
    out.deep = DeepView{};
    InterpolateValues(a.values, b.values, t, out.values);
    DeepPlace place;
    DeepCorners corners;
    if ((aMovesDeep || bMovesDeep) &&
        DeepFramePlace(a, aMovesDeep, b, bMovesDeep, t, place, corners)) {
      out.values.xMin = corners.xMin;
      out.values.yMin = corners.yMin;
      out.values.xMax = corners.xMax;
      out.values.yMax = corners.yMax;
      out.deep.active = true;
      out.deep.centreX = std::move(place.centreX);
      out.deep.centreY = std::move(place.centreY);
      out.deep.magnification = place.magnification;
      out.deep.xMagFactor = place.xMagFactor;
    }
  }
  HoldDeepView(out);
  return out;
}

namespace {

// The key frame frame `frame` takes its settings from, and the time past it.
std::size_t FrameKey(const std::vector<KeyFrame>& keys, std::int64_t stepsPerKey,
                     std::int64_t frame, std::int64_t& step) noexcept {
  const auto key = static_cast<std::size_t>(frame / stepsPerKey);
  step = frame % stepsPerKey;
  if (step != 0 && key + 1 < keys.size()) return key;
  step = 0;
  return key < keys.size() ? key : keys.size() - 1;
}

}  // namespace

Picture MovieFramePicture(const std::vector<KeyFrame>& keys, std::int64_t stepsPerKey,
                          std::int64_t frame) {
  std::int64_t step = 0;
  const std::size_t key = FrameKey(keys, stepsPerKey, frame, step);
  const KeyFrame& a = keys[key];
  if (step == 0) return InterpolatePictures(a.picture, a.picture, 0.0L);
  const KeyFrame& b = keys[key + 1];
  const Extended t = static_cast<Extended>(step) / static_cast<Extended>(stepsPerKey);
  return InterpolatePictures(a.picture, b.picture, t, a.movesDeep, b.movesDeep);
}

MovieFrame MovieFrameValues(const std::vector<KeyFrame>& keys, std::int64_t stepsPerKey,
                            std::int64_t frame) {
  MovieFrame result;
  std::int64_t step = 0;
  result.key = FrameKey(keys, stepsPerKey, frame, step);
  result.values = BlockOfPicture(MovieFramePicture(keys, stepsPerKey, frame));
  return result;
}

std::optional<std::size_t> FirstTypeMismatch(const std::vector<KeyFrame>& keys) noexcept {
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    if (keys[i].picture.values.fractalType != keys[i + 1].picture.values.fractalType) return i;
  }
  return std::nullopt;
}

}  // namespace engine
