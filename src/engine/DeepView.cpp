#include "engine/DeepView.h"

#include <algorithm>
#include <cfloat>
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
  if (text.empty()) return false;
  const std::string copy(text);
  char* end = nullptr;
  mpfr_strtofr(value, copy.c_str(), &end, 10, MPFR_RNDN);
  // MPFR also reads "inf" and "nan"; a view needs a finite coordinate written out whole.
  return end == copy.c_str() + copy.size() && mpfr_number_p(value) != 0 &&
         copy.find_first_of("0123456789") != std::string::npos &&
         copy.find_first_not_of("+-.0123456789eE") == std::string::npos;
}

// log2 of 10^kMostMagnificationDigits, a little under.
constexpr std::int64_t kMostMagnificationExponent =
    static_cast<std::int64_t>(kMostMagnificationDigits * 3.321928094887362L);

bool ValidMagnification(const WideReal& magnification) noexcept {
  // Views larger than the 80-bit range (corners beyond it) stay refused as before.
  return magnification.IsFinite() && magnification > 0.0L &&
         magnification.exponent < kMostMagnificationExponent &&
         std::isfinite(1.0L / magnification.Nearest());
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

bool RecordDeepView(std::string_view centreX, std::string_view centreY,
                    const WideReal& magnification, Extended xMagFactor) noexcept {
  if (!ValidMagnification(magnification) || !ValidFactor(xMagFactor) ||
      !IsDeepCoordinate(centreX) || !IsDeepCoordinate(centreY)) {
    return false;
  }
  deepView.active = true;
  deepView.centreX = centreX;
  deepView.centreY = centreY;
  deepView.magnification = magnification;
  deepView.xMagFactor = xMagFactor;
  deepView.xMin = fractalParams.xMin;
  deepView.yMin = fractalParams.yMin;
  deepView.xMax = fractalParams.xMax;
  deepView.yMax = fractalParams.yMax;
  return true;
}

WideReal HalfHeightOf(const WideReal& magnification) noexcept {
  return WideReal(1.0L) / magnification;
}

WideReal HalfWidthOf(const WideReal& magnification, Extended xMagFactor) noexcept {
  // Divided by the factor only where one is given, so views without it keep their bits. The
  // wide operations round as the 80-bit ones do while the sizes lie in the 80-bit range.
  const WideReal halfWidth = HalfHeightOf(magnification) * WideReal(4.0L) / WideReal(3.0L);
  return xMagFactor == 1.0L ? halfWidth : halfWidth / WideReal(xMagFactor);
}

bool DeepViewCorners(std::string_view centreX, std::string_view centreY,
                     const WideReal& magnification, Extended xMagFactor,
                     DeepCorners& corners) noexcept {
  if (!ValidMagnification(magnification) || !ValidFactor(xMagFactor) ||
      !IsDeepCoordinate(centreX) || !IsDeepCoordinate(centreY)) {
    return false;
  }
  MpfrReal x(TextBits(centreX)), y(TextBits(centreY));
  ReadNumber(centreX, x);
  ReadNumber(centreY, y);
  const Extended cx = x.Nearest(), cy = y.Nearest();
  const Extended halfHeight = HalfHeightOf(magnification).Nearest();
  const Extended halfWidth = HalfWidthOf(magnification, xMagFactor).Nearest();
  const DeepCorners result{cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight};
  if (!std::isfinite(result.xMin) || !std::isfinite(result.xMax) || !std::isfinite(result.yMin) ||
      !std::isfinite(result.yMax)) {
    return false;
  }
  corners = result;
  return true;
}

bool SetDeepView(std::string_view centreX, std::string_view centreY, const WideReal& magnification,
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

WideReal DeepHalfHeight() noexcept {
  return HalfHeightOf(deepView.magnification);
}

WideReal DeepHalfWidth() noexcept {
  return HalfWidthOf(deepView.magnification, deepView.xMagFactor);
}

bool DeepPlaceIsDeep(std::string_view centreX, std::string_view centreY,
                     const WideReal& magnification, Extended xMagFactor, std::int32_t width,
                     std::int32_t height) noexcept {
  if (width <= 0 || height <= 0 || !ValidMagnification(magnification) || !ValidFactor(xMagFactor)) {
    return false;
  }
  const WideReal spacing =
      std::max(WideReal(2.0L) * HalfWidthOf(magnification, xMagFactor) / WideReal(width),
               WideReal(2.0L) * HalfHeightOf(magnification) / WideReal(height));
  const Extended magnitude = std::max(Magnitude(centreX), Magnitude(centreY));
  return spacing < WideReal(magnitude) * WideReal::PowerOfTwo(-kDeepSpacingBits);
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

namespace {

// The finer of the two pixel steps of the held view.
WideReal FineSpacing(std::int32_t width, std::int32_t height) noexcept {
  return std::min(WideReal(2.0L) * DeepHalfWidth() / WideReal(std::max(width, 1)),
                  WideReal(2.0L) * DeepHalfHeight() / WideReal(std::max(height, 1)));
}

}  // namespace

bool DeepViewIsWide(std::int32_t width, std::int32_t height) noexcept {
  return DeepViewIsDeep(width, height) && FineSpacing(width, height).exponent < kWideExponent;
}

long DeepPrecisionBits(std::int32_t width, std::int32_t height) noexcept {
  const WideReal spacing = FineSpacing(width, height);
  const Extended magnitude =
      std::max({Magnitude(deepView.centreX), Magnitude(deepView.centreY), 1.0L});
  const long bits = std::ilogb(magnitude) - static_cast<long>(spacing.exponent);
  return std::max(bits, 0L) + kMarginBits + kLeastBits;
}

bool ParseDeepMagnification(std::string_view text, WideReal& magnification) noexcept {
  if (text.empty() || text.size() > 64) return false;
  const std::string copy(text);
  char* end = nullptr;
  const Extended value = std::strtold(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return false;
  if (std::isfinite(value) && std::fabs(value) >= LDBL_MIN) {
    magnification = value;
    return true;
  }
  // Beyond the 80-bit range: MPFR rounds to the same 64-bit mantissa strtold would give.
  MpfrReal wide(64);
  if (!ReadNumber(text, wide)) return false;
  magnification = WideOf(wide);
  return true;
}

int DeepDecimals() noexcept {
  return DeepDecimalsFor(deepView.magnification);
}

int DeepDecimalsFor(const WideReal& magnification) noexcept {
  // The 80-bit logarithm where it reaches, so that written views keep their digits.
  const Extended digits =
      magnification.FitsExtended()
          ? std::ceil(std::log10(magnification.Nearest()))
          : std::ceil(magnification.Log2() * 0.301029995663981195213738894724493027L);
  const int wanted = std::isfinite(digits)
                         ? static_cast<int>(std::clamp(
                               digits, -10.0L, static_cast<Extended>(kMostMagnificationDigits)))
                         : 0;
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

std::string FormatDeepMagnification(const WideReal& magnification) {
  // The fewest significant digits that read back as the same value.
  char buffer[64];
  if (magnification.FitsExtended()) {
    const Extended value = magnification.Nearest();
    for (int digits = 6; digits <= 21; ++digits) {
      std::snprintf(buffer, sizeof buffer, "%.*Lg", digits, value);
      if (std::strtold(buffer, nullptr) == value) break;
    }
    return buffer;
  }
  MpfrReal value(64);
  SetMpfr(value, magnification);
  for (int digits = 6; digits <= 21; ++digits) {
    mpfr_snprintf(buffer, sizeof buffer, "%.*Rg", digits, value.get());
    WideReal back;
    if (ParseDeepMagnification(buffer, back) && back == magnification) break;
  }
  return buffer;
}

std::string DeepViewText() {
  std::string text = deepView.centreX + "/" + deepView.centreY + "/" +
                     FormatDeepMagnification(deepView.magnification);
  if (deepView.xMagFactor != 1.0L) text += "/" + FormatDeepMagnification(deepView.xMagFactor);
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
  WideReal magnification;
  Extended xMagFactor = 1.0L;
  if (!ParseDeepMagnification(
          text.substr(second + 1, third == std::string_view::npos ? third : third - second - 1),
          magnification)) {
    return false;
  }
  if (third != std::string_view::npos && !real(text.substr(third + 1), xMagFactor)) return false;
  return RecordDeepView(text.substr(0, first), text.substr(first + 1, second - first - 1),
                        magnification, xMagFactor);
}

}  // namespace engine
