/*
 * Keeps a Julia constant as decimal texts beside its 80-bit roundings and decides when the extra
 * digits change a picture. Making a parameter reads both texts through MPFR and stores the larger
 * rounding error. Later checks compare the stored roundings with a fractal's first two values,
 * then weigh that error against the pixel spacing. The choice of view to draw joins these checks
 * with the depth test for places. The text functions at the end write the pair and read it back
 * through the same making step.
 */
#include "engine/deep/DeepParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/deep/DeepView.h"
#include "engine/deep/DeepViewMoves.h"
#include "engine/deep/MpfrReal.h"

namespace engine {

DeepParameter deepParameter;

namespace {

// The mantissa's significant digits: from the first non-zero digit to the last non-zero one.
int SignificantDigits(std::string_view text) noexcept {
  const std::size_t exponent = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, exponent);
  int digits = 0;
  int pendingZeros = 0;
  bool started = false;
  // Zeros wait in pendingZeros until a later non-zero digit proves them interior, so "0.0120300"
  // counts 4: the digits 1, 2, 0 and 3.
  for (const char c : mantissa) {
    if (c < '0' || c > '9') continue;
    if (c == '0') {
      if (started) ++pendingZeros;
      continue;
    }
    started = true;
    digits += pendingZeros + 1;
    pendingZeros = 0;
  }
  return digits;
}

// The sign test separates 0 from -0, which == treats as equal; a NaN matches nothing.
bool SameBits(Extended a, Extended b) noexcept {
  return a == b && std::signbit(a) == std::signbit(b);
}

// A parameter coordinate: a number IsDeepCoordinate reads, within the coordinates' bound.
bool ReadCoordinate(std::string_view text, Extended& rounded, MpfrReal& exact) noexcept {
  // This comes first because mpfr_set_str would also accept "inf" and "nan".
  if (!IsDeepCoordinate(text)) return false;
  const std::string copy(text);
  if (mpfr_set_str(exact, copy.c_str(), 10, MPFR_RNDN) != 0) return false;
  MpfrReal bound(64);
  mpfr_set_ld(bound, kMostCoordinate, MPFR_RNDN);
  if (mpfr_cmpabs(exact, bound) > 0) return false;
  // As a parameter file's reals are read, correctly rounded.
  rounded = std::strtold(copy.c_str(), nullptr);
  return std::isfinite(rounded);
}

}  // namespace

bool IsDeepParameterText(std::string_view text) noexcept {
  return SignificantDigits(text) >= kDeepParameterDigits && IsDeepCoordinate(text);
}

bool LooksLikeDeepParameterText(std::string_view text) noexcept {
  int digits = 0;
  for (const char c : text.substr(0, text.find_first_of("eE"))) {
    if (c >= '0' && c <= '9') ++digits;
  }
  return digits >= kDeepParameterDigits;
}

bool MakeDeepParameter(std::string_view re, std::string_view im,
                       DeepParameter& parameter) noexcept {
  // Clearing first leaves the parameter inactive on every failure, so re and im must not view its
  // own strings.
  parameter = DeepParameter{};
  try {
    // One deep text is enough; the other may be as short as "0".
    if (!IsDeepParameterText(re) && !IsDeepParameterText(im)) return false;
    // Four bits a character exceed the 3.33 a decimal digit needs; texts of 30 and 25 characters
    // both get 30 * 4 + 64 = 184 bits.
    const auto bits = static_cast<mpfr_prec_t>(std::max(re.size(), im.size()) * 4 + 64);
    MpfrReal exactRe(bits), exactIm(bits);
    DeepParameter made;
    if (!ReadCoordinate(re, made.re80, exactRe) || !ReadCoordinate(im, made.im80, exactIm)) {
      return false;
    }
    made.re = re;
    made.im = im;
    // The rounding errors, exact in the texts' precision.
    MpfrReal error(bits), rounded(64);
    // 64 bits hold an 80-bit real's whole mantissa, so this copy adds no error of its own.
    mpfr_set_ld(rounded, made.re80, MPFR_RNDN);
    mpfr_sub(error, exactRe, rounded, MPFR_RNDN);
    mpfr_abs(error, error, MPFR_RNDN);
    const WideReal errorRe = WideOf(error);
    mpfr_set_ld(rounded, made.im80, MPFR_RNDN);
    mpfr_sub(error, exactIm, rounded, MPFR_RNDN);
    mpfr_abs(error, error, MPFR_RNDN);
    const WideReal errorIm = WideOf(error);
    made.roundingError = errorIm > errorRe ? errorIm : errorRe;
    made.active = true;
    parameter = std::move(made);
  } catch (...) {
    // Without memory for the texts there is no deep parameter.
    parameter = DeepParameter{};
    return false;
  }
  return true;
}

bool DeepParameterHeld(const DeepParameter& parameter, const FractalParams& values) noexcept {
  return parameter.active && SameBits(values.params[0], parameter.re80) &&
         SameBits(values.params[1], parameter.im80);
}

bool DeepParameterHeldNow() noexcept {
  return DeepParameterHeld(deepParameter, fractalParams);
}

bool TypeTakesJuliaParameter(const FractalParams& values) noexcept {
  // JULIA, JULIA-BIO, JULIA-POWER, JULIA-BIO-POWER.
  return values.fractalType >= 5 && values.fractalType <= 8;
}

// With an error of 2^-66 the spacing must fall below 2^-46, about 1.4e-14: at 800 x 600 and width
// factor 1, magnification 1e12 (3.3e-15) passes and 1e11 (3.3e-14) does not.
bool DeepParameterMatters(const DeepParameter& parameter, const WideReal& magnification,
                          Extended xMagFactor, std::int32_t width, std::int32_t height) noexcept {
  // A zero error means the 80-bit values already equal the texts, so depth would gain nothing.
  if (!parameter.active || width <= 0 || height <= 0 || parameter.roundingError.IsZero()) {
    return false;
  }
  const WideReal x = WideReal(2.0L) * HalfWidthOf(magnification, xMagFactor) / WideReal(width);
  const WideReal y = WideReal(2.0L) * HalfHeightOf(magnification) / WideReal(height);
  const WideReal spacing = std::min(x, y);
  return parameter.roundingError * WideReal::PowerOfTwo(kParameterMarginBits) > spacing;
}

bool DeepViewToDraw(const FractalParams& values, const DeepView& view, bool viewHeld,
                    const DeepParameter& parameter, std::int32_t width, std::int32_t height,
                    DeepView& drawn) {
  // The place's own depth is tested first and needs no deep parameter; viewHeld is the caller's
  // word and is not checked against the values here.
  if (viewHeld && DeepPlaceIsDeepFor(view.centreX, view.centreY, view.magnification,
                                     view.xMagFactor, width, height, values)) {
    drawn = view;
    return true;
  }
  if (!TypeTakesJuliaParameter(values) || !DeepParameterHeld(parameter, values)) return false;
  if (viewHeld) {
    if (!DeepParameterMatters(parameter, view.magnification, view.xMagFactor, width, height)) {
      return false;
    }
    drawn = view;
    return true;
  }
  // With no held view, the place comes from the corners; drawn is written only when the result is
  // true.
  DeepPlace place;
  if (!DeepPlaceOfCorners(values.xMin, values.yMin, values.xMax, values.yMax, place) ||
      !DeepParameterMatters(parameter, place.magnification, place.xMagFactor, width, height)) {
    return false;
  }
  return MakeDeepView(place.centreX, place.centreY, place.magnification, place.xMagFactor, values,
                      drawn);
}

std::string DeepParameterText(const DeepParameter& parameter) {
  return parameter.re + "/" + parameter.im;
}

bool ParseDeepParameterText(std::string_view text, DeepParameter& parameter) noexcept {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    parameter = DeepParameter{};
    return false;
  }
  // Only the first slash splits, so a second one ends up in the imaginary text, which is then
  // refused as a number.
  return MakeDeepParameter(text.substr(0, slash), text.substr(slash + 1), parameter);
}

}  // namespace engine
