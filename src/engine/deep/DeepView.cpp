#include "engine/deep/DeepView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/FractalParams.h"
#include "engine/deep/MpfrReal.h"

namespace engine {

DeepView deepView;

namespace {

// Below this fraction of the coordinates' magnitude the 80-bit pixel grid loses its last
// spare bits and pictures are drawn deep.
constexpr int kDeepSpacingBits = 56;
constexpr long kMarginBits = 64;
constexpr long kLeastBits = 64;
// The reference orbit's precision is held below this; a view that needs more is refused.
constexpr long kMostBits = 1L << 15;
constexpr int kLeastDecimals = 14;
constexpr int kDecimalsBeyondView = 7;

// Precision that holds every digit of a decimal text.
mpfr_prec_t TextBits(std::string_view text) noexcept {
  return static_cast<mpfr_prec_t>(text.size() * 4 + 64);
}

bool ReadNumber(std::string_view text, MpfrReal& value) noexcept {
  if (text.empty()) return false;
  const std::string copy(text);
  char* end = nullptr;
  mpfr_strtofr(value, copy.c_str(), &end, 10, MPFR_RNDN);
  // MPFR also reads "inf" and "nan"; a view needs a finite coordinate written out whole.
  return end == copy.c_str() + copy.size() && mpfr_number_p(value) != 0 &&
         copy.find_first_of("0123456789") != std::string::npos &&
         copy.find_first_not_of("+-.0123456789eE") == std::string::npos;
}

bool ValidMagnification(Extended magnification) noexcept {
  return magnification >= 1.0L / kMostCoordinate && magnification <= kMostMagnification;
}

// Both half sizes within the range the magnification bound gives the height.
bool ValidFactor(Extended magnification, Extended factor) noexcept {
  if (!(factor > 0.0L) || !std::isfinite(factor)) return false;
  const Extended halfWidth = HalfWidthOf(magnification, factor);
  return halfWidth >= 1.0L / kMostMagnification && halfWidth <= kMostCoordinate;
}

Extended Magnitude(std::string_view text) noexcept {
  MpfrReal value(TextBits(text));
  if (!ReadNumber(text, value)) return 0.0L;
  return std::fabs(value.Nearest());
}

bool ValidCoordinate(std::string_view text) noexcept {
  MpfrReal value(TextBits(text));
  if (!ReadNumber(text, value)) return false;
  MpfrReal bound(64);
  mpfr_set_ld(bound, kMostCoordinate, MPFR_RNDN);
  return mpfr_cmpabs(value, bound) <= 0;
}

// The power n of the current type when it is a Julia type the perturbed routines draw: its
// first step squashes the pixels' differences by n |z|^(n-1), so a view near 0 needs more than
// its spacing. 0 for every other type.
int JuliaPower() noexcept {
  const FractalParams& p = fractalParams;
  switch (p.fractalType) {
    case 5:
    case 6:
      return 2;
    case 7:
    case 8: {
      const Extended power = p.params[2];
      if (!(power >= 2.0L)) return 0;
      return power >= 12.0L ? 12 : static_cast<int>(power);
    }
    default:
      return 0;
  }
}

struct Spacing {
  Extended coarse = 0.0L;  // the larger of the two pixel steps
  Extended fine = 0.0L;    // the smaller
};

Spacing SpacingOf(Extended magnification, Extended xMagFactor, std::int32_t width,
                  std::int32_t height) noexcept {
  const Extended x = 2.0L * HalfWidthOf(magnification, xMagFactor) / std::max(width, 1);
  const Extended y = 2.0L * HalfHeightOf(magnification) / std::max(height, 1);
  return Spacing{std::max(x, y), std::min(x, y)};
}

// log2 of the smallest difference the first step of a Julia orbit of power n leaves between
// neighbouring pixels of the view: n r^(n-1) spacing, r the view's least distance from 0 (at
// least one pixel). Logarithms, because r^(n-1) underflows deep down.
Extended JuliaSquashLog2(std::string_view centreX, std::string_view centreY, Extended magnification,
                         Extended xMagFactor, Extended spacing, int power) noexcept {
  const Extended distance =
      std::hypot(Magnitude(centreX), Magnitude(centreY)) -
      std::hypot(HalfWidthOf(magnification, xMagFactor), HalfHeightOf(magnification));
  const Extended r = std::max(distance, spacing);
  return std::log2(static_cast<Extended>(power)) + (power - 1) * std::log2(r) + std::log2(spacing);
}

}  // namespace

void ClearDeepView() noexcept {
  deepView = DeepView{};
}

bool IsDeepCoordinate(std::string_view text) noexcept {
  MpfrReal value(TextBits(text));
  return ReadNumber(text, value);
}

std::string_view DeepViewFault(std::string_view centreX, std::string_view centreY,
                               Extended magnification, Extended xMagFactor) noexcept {
  if (!IsDeepCoordinate(centreX) || !IsDeepCoordinate(centreY)) return kFaultNotANumber;
  if (!ValidCoordinate(centreX) || !ValidCoordinate(centreY)) return kFaultFarCentre;
  if (!(magnification > 0.0L)) return kFaultBadMagnification;
  if (!ValidMagnification(magnification)) return kFaultTooDeep;
  if (!ValidFactor(magnification, xMagFactor)) return kFaultBadFactor;
  return {};
}

bool RecordDeepView(std::string_view centreX, std::string_view centreY, Extended magnification,
                    Extended xMagFactor) noexcept {
  return MakeDeepView(centreX, centreY, magnification, xMagFactor, fractalParams, deepView);
}

bool MakeDeepView(std::string_view centreX, std::string_view centreY, Extended magnification,
                  Extended xMagFactor, const FractalParams& values, DeepView& view) noexcept {
  if (!DeepViewFault(centreX, centreY, magnification, xMagFactor).empty()) return false;
  view.active = true;
  view.centreX = centreX;
  view.centreY = centreY;
  view.magnification = magnification;
  view.xMagFactor = xMagFactor;
  view.xMin = values.xMin;
  view.yMin = values.yMin;
  view.xMax = values.xMax;
  view.yMax = values.yMax;
  return true;
}

Extended HalfHeightOf(Extended magnification) noexcept {
  return 1.0L / magnification;
}

Extended HalfWidthOf(Extended magnification, Extended xMagFactor) noexcept {
  // Divided by the factor only where one is given, so views without it keep their bits.
  const Extended halfWidth = HalfHeightOf(magnification) * 4.0L / 3.0L;
  return xMagFactor == 1.0L ? halfWidth : halfWidth / xMagFactor;
}

bool DeepViewCorners(std::string_view centreX, std::string_view centreY, Extended magnification,
                     Extended xMagFactor, DeepCorners& corners) noexcept {
  if (!DeepViewFault(centreX, centreY, magnification, xMagFactor).empty()) return false;
  MpfrReal x(TextBits(centreX)), y(TextBits(centreY));
  ReadNumber(centreX, x);
  ReadNumber(centreY, y);
  const Extended cx = x.Nearest(), cy = y.Nearest();
  const Extended halfHeight = HalfHeightOf(magnification);
  const Extended halfWidth = HalfWidthOf(magnification, xMagFactor);
  const DeepCorners result{cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight};
  if (!std::isfinite(result.xMin) || !std::isfinite(result.xMax) || !std::isfinite(result.yMin) ||
      !std::isfinite(result.yMax)) {
    return false;
  }
  corners = result;
  return true;
}

bool SetDeepView(std::string_view centreX, std::string_view centreY, Extended magnification,
                 Extended xMagFactor) noexcept {
  DeepCorners corners;
  if (!DeepViewCorners(centreX, centreY, magnification, xMagFactor, corners)) return false;
  SetCorners(corners.xMin, corners.yMin, corners.xMax, corners.yMax);
  return RecordDeepView(centreX, centreY, magnification, xMagFactor);
}

bool DeepViewHeld() noexcept {
  const FractalParams& p = fractalParams;
  const DeepView& v = deepView;
  // Bit-equal corners: a zoom box, a dialog or a loaded value file that moved the window has
  // left the deep view behind.
  return v.active && p.xMin == v.xMin && p.yMin == v.yMin && p.xMax == v.xMax && p.yMax == v.yMax &&
         std::signbit(p.xMin) == std::signbit(v.xMin) &&
         std::signbit(p.yMin) == std::signbit(v.yMin) &&
         std::signbit(p.xMax) == std::signbit(v.xMax) &&
         std::signbit(p.yMax) == std::signbit(v.yMax);
}

Extended DeepHalfHeight() noexcept {
  return HalfHeightOf(deepView.magnification);
}

Extended DeepHalfWidth() noexcept {
  return HalfWidthOf(deepView.magnification, deepView.xMagFactor);
}

bool DeepPlaceIsDeep(std::string_view centreX, std::string_view centreY, Extended magnification,
                     Extended xMagFactor, std::int32_t width, std::int32_t height) noexcept {
  if (width <= 0 || height <= 0 || !ValidMagnification(magnification) ||
      !ValidFactor(magnification, xMagFactor)) {
    return false;
  }
  const Extended spacing = SpacingOf(magnification, xMagFactor, width, height).coarse;
  const Extended magnitude = std::max(Magnitude(centreX), Magnitude(centreY));
  if (spacing < std::ldexp(magnitude, -kDeepSpacingBits)) return true;
  // A Julia orbit's first step: near 0 the 80-bit values after it no longer tell the pixels
  // apart, however small the centre.
  const int power = JuliaPower();
  return power != 0 && JuliaSquashLog2(centreX, centreY, magnification, xMagFactor, spacing,
                                       power) < -kDeepSpacingBits;
}

bool DeepViewIsDeep(std::int32_t width, std::int32_t height) noexcept {
  if (!DeepViewHeld()) return false;
  return DeepPlaceIsDeep(deepView.centreX, deepView.centreY, deepView.magnification,
                         deepView.xMagFactor, width, height);
}

bool DeepViewIsDeepInWindow() noexcept {
  const FractalParams& p = fractalParams;
  const auto side = [](std::int32_t from, std::int32_t to) {
    const std::int64_t length = static_cast<std::int64_t>(to) - from;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(length, 0, INT32_MAX));
  };
  return DeepViewIsDeep(side(p.windowX0, p.windowX1), side(p.windowY0, p.windowY1));
}

long DeepPrecisionBits(std::int32_t width, std::int32_t height, int juliaPower) noexcept {
  const DeepView& v = deepView;
  if (!ValidMagnification(v.magnification) || !ValidFactor(v.magnification, v.xMagFactor)) {
    return kMostBits + 1;
  }
  const Extended spacing = SpacingOf(v.magnification, v.xMagFactor, width, height).fine;
  // The coordinates are bounded, so both logarithms are small whole numbers.
  const Extended magnitude = std::max({Magnitude(v.centreX), Magnitude(v.centreY), 1.0L});
  long bits = std::ilogb(magnitude) - std::ilogb(spacing);
  if (juliaPower >= 2) {
    // The first step of a Julia orbit near 0: its values must hold the squashed differences.
    const Extended squash =
        JuliaSquashLog2(v.centreX, v.centreY, v.magnification, v.xMagFactor, spacing, juliaPower);
    if (std::isfinite(squash) && squash < 0.0L) {
      bits = std::max(bits, static_cast<long>(std::ceil(-squash)) + 2);
    }
  }
  return std::max(bits, 0L) + kMarginBits + kLeastBits;
}

long DeepMostPrecisionBits() noexcept {
  return kMostBits;
}

int DeepDecimals() noexcept {
  return DeepDecimalsFor(deepView.magnification);
}

int DeepDecimalsFor(Extended magnification) noexcept {
  const Extended digits = std::ceil(std::log10(magnification));
  const int wanted =
      std::isfinite(digits) ? static_cast<int>(std::clamp(digits, -10.0L, 20000.0L)) : 0;
  return std::max(kLeastDecimals, wanted + kDecimalsBeyondView);
}

std::string FormatDeepCoordinate(std::string_view text, int decimals) {
  MpfrReal value(TextBits(text) + static_cast<mpfr_prec_t>(decimals) * 4);
  if (!ReadNumber(text, value)) return std::string(text);
  if (mpfr_zero_p(value)) mpfr_set_zero(value, 1);  // -0 is written as 0
  const int size = mpfr_snprintf(nullptr, 0, "%.*Rf", decimals, value.get());
  if (size <= 0) return std::string(text);
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
  mpfr_snprintf(buffer.data(), buffer.size(), "%.*Rf", decimals, value.get());
  return std::string(buffer.data());
}

std::string FormatDeepMagnification(Extended magnification) {
  // The fewest significant digits that read back as the same 80-bit value.
  char buffer[64];
  for (int digits = 6; digits <= 21; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*Lg", digits, magnification);
    if (std::strtold(buffer, nullptr) == magnification) break;
  }
  return buffer;
}

std::string DeepViewText() {
  return DeepViewTextOf(deepView);
}

std::string DeepViewTextOf(const DeepView& view) {
  std::string text =
      view.centreX + "/" + view.centreY + "/" + FormatDeepMagnification(view.magnification);
  if (view.xMagFactor != 1.0L) text += "/" + FormatDeepMagnification(view.xMagFactor);
  return text;
}

bool ParseDeepViewText(std::string_view text, DeepViewTextFields& fields) noexcept {
  const std::size_t first = text.find('/');
  const std::size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
  if (second == std::string_view::npos) return false;
  const std::size_t third = text.find('/', second + 1);
  const auto real = [](std::string_view field, Extended& value) {
    if (field.empty() || field.size() > 64) return false;
    const std::string copy(field);
    char* end = nullptr;
    value = std::strtold(copy.c_str(), &end);
    return end == copy.c_str() + copy.size();
  };
  Extended magnification = 0.0L, xMagFactor = 1.0L;
  if (!real(text.substr(second + 1, third == std::string_view::npos ? third : third - second - 1),
            magnification)) {
    return false;
  }
  if (third != std::string_view::npos && !real(text.substr(third + 1), xMagFactor)) return false;
  fields.centreX = text.substr(0, first);
  fields.centreY = text.substr(first + 1, second - first - 1);
  fields.magnification = magnification;
  fields.xMagFactor = xMagFactor;
  return DeepViewFault(fields.centreX, fields.centreY, magnification, xMagFactor).empty();
}

bool RecordDeepViewText(std::string_view text) noexcept {
  DeepViewTextFields fields;
  return ParseDeepViewText(text, fields) &&
         RecordDeepView(fields.centreX, fields.centreY, fields.magnification, fields.xMagFactor);
}

}  // namespace engine
