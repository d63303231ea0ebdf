#include "engine/DeepView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/FractalParams.h"
#include "engine/MpfrReal.h"

namespace engine {

DeepView deepView;

namespace {

// Below this fraction of the coordinates' magnitude the 80-bit pixel grid loses its last
// spare bits and pictures are drawn deep.
constexpr int kDeepSpacingBits = 56;
constexpr long kMarginBits = 64;
constexpr long kLeastBits = 64;
constexpr int kLeastDecimals = 14;
constexpr int kDecimalsBeyondView = 7;

// Precision that holds every digit of a decimal text.
mpfr_prec_t TextBits(std::string_view text) noexcept {
  return static_cast<mpfr_prec_t>(text.size() * 4 + 64);
}

bool ReadNumber(std::string_view text, MpfrReal& value) noexcept {
  if (text.empty() || text.size() > 100000) return false;
  const std::string copy(text);
  char* end = nullptr;
  mpfr_strtofr(value, copy.c_str(), &end, 10, MPFR_RNDN);
  // MPFR also reads "inf" and "nan"; a view needs a finite coordinate written out whole.
  return end == copy.c_str() + copy.size() && mpfr_number_p(value) != 0 &&
         copy.find_first_of("0123456789") != std::string::npos &&
         copy.find_first_not_of("+-.0123456789eE") == std::string::npos;
}

bool ValidMagnification(Extended magnification) noexcept {
  return std::isfinite(magnification) && magnification > 0.0L &&
         std::isfinite(1.0L / magnification) && 1.0L / magnification > 0.0L;
}

bool ValidFactor(Extended factor) noexcept {
  return std::isfinite(factor) && factor > 0.0L && std::isfinite(4.0L / 3.0L / factor) &&
         4.0L / 3.0L / factor > 0.0L;
}

Extended Magnitude(std::string_view text) noexcept {
  MpfrReal value(TextBits(text));
  if (!ReadNumber(text, value)) return 0.0L;
  return std::fabs(value.Nearest());
}

}  // namespace

void ClearDeepView() noexcept {
  deepView = DeepView{};
}

bool IsDeepCoordinate(std::string_view text) noexcept {
  MpfrReal value(TextBits(text));
  return ReadNumber(text, value);
}

bool RecordDeepView(std::string_view centreX, std::string_view centreY, Extended magnification,
                    Extended xMagFactor) noexcept {
  return MakeDeepView(centreX, centreY, magnification, xMagFactor, fractalParams, deepView);
}

bool MakeDeepView(std::string_view centreX, std::string_view centreY, Extended magnification,
                  Extended xMagFactor, const FractalParams& values, DeepView& view) noexcept {
  if (!ValidMagnification(magnification) || !ValidFactor(xMagFactor) ||
      !IsDeepCoordinate(centreX) || !IsDeepCoordinate(centreY)) {
    return false;
  }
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
  if (!ValidMagnification(magnification) || !ValidFactor(xMagFactor) ||
      !IsDeepCoordinate(centreX) || !IsDeepCoordinate(centreY)) {
    return false;
  }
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
  if (width <= 0 || height <= 0 || !ValidMagnification(magnification) || !ValidFactor(xMagFactor)) {
    return false;
  }
  const Extended spacing = std::max(2.0L * HalfWidthOf(magnification, xMagFactor) / width,
                                    2.0L * HalfHeightOf(magnification) / height);
  const Extended magnitude = std::max(Magnitude(centreX), Magnitude(centreY));
  return spacing < std::ldexp(magnitude, -kDeepSpacingBits);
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

long DeepPrecisionBits(std::int32_t width, std::int32_t height) noexcept {
  const Extended spacing = std::min(2.0L * DeepHalfWidth() / std::max(width, 1),
                                    2.0L * DeepHalfHeight() / std::max(height, 1));
  const Extended magnitude =
      std::max({Magnitude(deepView.centreX), Magnitude(deepView.centreY), 1.0L});
  const long bits = std::ilogb(magnitude) - std::ilogb(spacing);
  return std::max(bits, 0L) + kMarginBits + kLeastBits;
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

bool RecordDeepViewText(std::string_view text) noexcept {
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
  return RecordDeepView(text.substr(0, first), text.substr(first + 1, second - first - 1),
                        magnification, xMagFactor);
}

}  // namespace engine
