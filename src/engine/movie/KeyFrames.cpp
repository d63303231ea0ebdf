/*
 * Works out any frame of a movie from its list of key frames. FrameKey splits a frame number into
 * a key index and a step, MovieFramePicture turns the step into a time t, and InterpolatePictures
 * mixes the two key pictures at that time. The plain numbers go through InterpolateValues first;
 * the corners it gives are then replaced by those of a view move that may be deep. Nothing is kept
 * between calls, so frames can be asked for in any order.
 */
#include "engine/movie/KeyFrames.h"

#include <cmath>
#include <utility>

#include "engine/core/ViewMoves.h"

namespace engine {

namespace {

Extended Linear(Extended a, Extended b, Extended t) noexcept {
  return a + (b - a) * t;
}

std::uint32_t RoundedIter(std::uint32_t a, std::uint32_t b, Extended t) noexcept {
  // The counts widen to Extended before the subtraction, so b below a does not wrap. Halves round
  // away from zero: 100 and 201 at t = 0.5 give 150.5 and so 151.
  const Extended value = std::round(Linear(a, b, t));
  // Between the two counts for t in [0, 1]; the clamp guards the conversion all the same.
  if (!(value >= 0.0L)) return a;
  // The test above is negated so that a NaN returns a as well. Converting a value outside the
  // integer's range is undefined, so the top end is caught before the cast.
  if (value >= 4294967295.0L) return 4294967295u;
  return static_cast<std::uint32_t>(value);
}

// A key picture's view as the view moves take it: deep when it moves deep.
PictureView MovingView(const Picture& picture, bool movesDeep) {
  const FractalParams& v = picture.values;
  PictureView moving{v.xMin, v.yMin, v.xMax, v.yMax, movesDeep, {}};
  if (movesDeep) {
    const DeepView& deep = picture.deep;
    moving.place = DeepPlace{deep.centreX, deep.centreY, deep.magnification, deep.xMagFactor};
  }
  return moving;
}

// The picture's deep view made again on its corners from its texts (none when they are not
// sound).
void HoldDeepView(Picture& picture) {
  if (!picture.deep.active) return;
  // The texts are moved out first because MakeDeepView writes into picture.deep while it reads
  // them.
  const DeepView given = std::move(picture.deep);
  picture.deep = DeepView{};
  MakeDeepView(given.centreX, given.centreY, given.magnification, given.xMagFactor, picture.values,
               picture.deep);
}

// The key frame frame `frame` takes its settings from, and the steps past it (0 on a key
// frame and past the last).
std::size_t FrameKey(const std::vector<KeyFrame>& keys, std::int64_t stepsPerKey,
                     std::int64_t frame, std::int64_t& step) noexcept {
  // With 10 steps per key and 3 keys, frame 13 gives key 1 and step 3, and frame 20 gives key 2
  // and step 0. Frame 23 has no key after it, so it becomes key 2 with step 0. The list must not
  // be empty and stepsPerKey must not be 0.
  const auto key = static_cast<std::size_t>(frame / stepsPerKey);
  step = frame % stepsPerKey;
  if (step != 0 && key + 1 < keys.size()) return key;
  step = 0;
  return key < keys.size() ? key : keys.size() - 1;
}

}  // namespace

KeyFrame MakeKeyFrame(std::string name, std::string origin, const FractalParams& values) {
  KeyFrame key;
  key.name = std::move(name);
  key.origin = std::move(origin);
  // The round trip through a block leaves just what a block can hold, as if the values had been
  // read from one.
  PersistentBlock block{};
  EncodePersistentBlock(values, block);
  key.picture = PictureFromBlock(block);
  // The block cuts the count at 65535, so the full one is put back.
  key.picture.values.maxIter = values.maxIter;
  return key;
}

FractalParams KeyFrameParams(const KeyFrame& key) noexcept {
  return key.picture.values;
}

void InterpolateValues(const FractalParams& a, const FractalParams& b, Extended t,
                       FractalParams& out) noexcept {
  // out may be a itself, but not b: this copy would overwrite b before it is read.
  if (&out != &a) out = a;
  if (t == 0.0L) return;
  // Views of corners hold no texts, so nothing here allocates.
  const PictureView from{a.xMin, a.yMin, a.xMax, a.yMax, false, {}};
  const PictureView to{b.xMin, b.yMin, b.xMax, b.yMax, false, {}};
  const PictureView view = InterpolatedView(from, to, t);
  out.xMin = view.xMin;
  out.yMin = view.yMin;
  out.xMax = view.xMax;
  out.yMax = view.yMax;
  for (std::size_t i = 0; i < out.params.size(); ++i) {
    out.params[i] = Linear(a.params[i], b.params[i], t);
  }
  out.bailout = Linear(a.bailout, b.bailout, t);
  out.rotateX = Linear(a.rotateX, b.rotateX, t);
  out.rotateY = Linear(a.rotateY, b.rotateY, t);
  out.maxIter = RoundedIter(a.maxIter, b.maxIter, t);
}

std::int64_t MovieFrameCount(std::size_t keyCount, std::int64_t stepsPerKey) noexcept {
  // Three keys with 10 steps give 10 * 2 + 1 = 21 frames, numbered 0 to 20.
  return stepsPerKey * static_cast<std::int64_t>(keyCount - 1) + 1;
}

Picture InterpolatePictures(const Picture& a, const Picture& b, Extended t, bool aMovesDeep,
                            bool bMovesDeep) {
  Picture out = a;
  if (t != 0.0L) {
    // The copied deep view describes a's place, not the one on the way. It stays empty unless the
    // move below is deep.
    out.deep = DeepView{};
    // A deep Julia parameter stays on the way only between key frames that both hold it.
    const bool sameParameter = PictureHoldsDeepParameter(a) && PictureHoldsDeepParameter(b) &&
                               a.parameter.re == b.parameter.re && a.parameter.im == b.parameter.im;
    if (!sameParameter) out.parameter = DeepParameter{};
    InterpolateValues(a.values, b.values, t, out.values);
    PictureView moved = InterpolatedView(MovingView(a, aMovesDeep), MovingView(b, bMovesDeep), t);
    out.values.xMin = moved.xMin;
    out.values.yMin = moved.yMin;
    out.values.xMax = moved.xMax;
    out.values.yMax = moved.yMax;
    if (moved.deep) {
      DeepView& deep = out.deep;
      deep.active = true;
      deep.centreX = std::move(moved.place.centreX);
      deep.centreY = std::move(moved.place.centreY);
      deep.magnification = moved.place.magnification;
      deep.xMagFactor = moved.place.xMagFactor;
    }
  }
  // This also runs for t = 0, where the deep view copied from a is made again on a's corners.
  HoldDeepView(out);
  return out;
}

Picture MovieFramePicture(const std::vector<KeyFrame>& keys, std::int64_t stepsPerKey,
                          std::int64_t frame) {
  std::int64_t step = 0;
  const std::size_t key = FrameKey(keys, stepsPerKey, frame, step);
  const KeyFrame& a = keys[key];
  if (step == 0) return InterpolatePictures(a.picture, a.picture, 0.0L);
  const KeyFrame& b = keys[key + 1];
  // A step other than 0 means that FrameKey found a following key, and t lies strictly between 0
  // and 1: step 3 of 10 gives 0.3.
  const Extended t = static_cast<Extended>(step) / static_cast<Extended>(stepsPerKey);
  return InterpolatePictures(a.picture, b.picture, t, a.movesDeep, b.movesDeep);
}

MovieFrame MovieFrameValues(const std::vector<KeyFrame>& keys, std::int64_t stepsPerKey,
                            std::int64_t frame) {
  MovieFrame result;
  std::int64_t step = 0;
  // MovieFramePicture calls FrameKey with the same arguments, so this key is the one its picture
  // is built from.
  result.key = FrameKey(keys, stepsPerKey, frame, step);
  const Picture picture = MovieFramePicture(keys, stepsPerKey, frame);
  result.values = BlockOfPicture(picture);
  result.maxIter = picture.values.maxIter;
  return result;
}

std::optional<std::size_t> FirstTypeMismatch(const std::vector<KeyFrame>& keys) noexcept {
  // Adding 1 to i, rather than taking 1 from the size, keeps an empty list from wrapping around.
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    if (keys[i].picture.values.fractalType != keys[i + 1].picture.values.fractalType) return i;
  }
  return std::nullopt;
}

}  // namespace engine
