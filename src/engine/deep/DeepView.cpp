#include "engine/deep/DeepView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/FractalParams.h"
#include "engine/deep/DeepDecimals.h"
#include "engine/deep/MpfrReal.h"

namespace engine {

DeepView deepView;

namespace {

// Below this fraction of the coordinates' magnitude the 80-bit pixel grid loses its last
// spare bits and pictures are drawn deep.
constexpr int kDeepSpacingBits = 56;
constexpr long kMarginBits = 64;
constexpr long kLeastBits = 64;
// The reference orbit's precision is held below this (the deepest magnification needs some
// 1.7 million bits); a view that needs more is refused.
constexpr long kMostBits = 1L << 22;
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

// 10^kMostMagnificationDigits, rounded to 64 bits.
const WideReal& MostMagnification() noexcept {
  static const WideReal most = [] {
    MpfrReal value(64);
    mpfr_ui_pow_ui(value, 10, static_cast<unsigned long>(kMostMagnificationDigits), MPFR_RNDN);
    return WideOf(value);
  }();
  return most;
}

bool ValidMagnification(const WideReal& magnification) noexcept {
  return magnification.IsFinite() && magnification >= WideReal(1.0L / kMostCoordinate) &&
         magnification < MostMagnification();
}

// Both half sizes within the range the magnification bound gives the height.
bool ValidFactor(const WideReal& magnification, Extended factor) noexcept {
  if (!(factor > 0.0L) || !std::isfinite(factor)) return false;
  const WideReal halfWidth = HalfWidthOf(magnification, factor);
  return halfWidth.exponent >= -kMostMagnificationExponent - 1 &&
         halfWidth <= WideReal(kMostCoordinate);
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

// The power n of the values' type when it is a Julia type the perturbed routines draw: its
// first step squashes the pixels' differences by n |z|^(n-1), so a view near 0 needs more than
// its spacing. 0 for every other type.
int JuliaPowerOf(const FractalParams& p) noexcept {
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
  WideReal coarse;  // the larger of the two pixel steps
  WideReal fine;    // the smaller
};

Spacing SpacingOf(const WideReal& magnification, Extended xMagFactor, std::int32_t width,
                  std::int32_t height) noexcept {
  // Rounded as the 80-bit steps are while they lie in the 80-bit range.
  const WideReal x =
      WideReal(2.0L) * HalfWidthOf(magnification, xMagFactor) / WideReal(std::max(width, 1));
  const WideReal y = WideReal(2.0L) * HalfHeightOf(magnification) / WideReal(std::max(height, 1));
  return Spacing{std::max(x, y), std::min(x, y)};
}

// log2 of a positive size: the 80-bit logarithm where it reaches, so that views within the
// 80-bit range keep their precision to the bit.
Extended Log2Of(const WideReal& size) noexcept {
  return size.FitsExtended() ? std::log2(size.Nearest()) : size.Log2();
}

// log2 of the smallest difference the first step of a Julia orbit of power n leaves between
// neighbouring pixels of the view: n r^(n-1) spacing, r the view's least distance from 0 (at
// least one pixel). Logarithms, because r^(n-1) underflows deep down.
Extended JuliaSquashLog2(std::string_view centreX, std::string_view centreY,
                         const WideReal& magnification, Extended xMagFactor,
                         const WideReal& spacing, int power) noexcept {
  const Extended distance = std::hypot(Magnitude(centreX), Magnitude(centreY)) -
                            std::hypot(HalfWidthOf(magnification, xMagFactor).Nearest(),
                                       HalfHeightOf(magnification).Nearest());
  const WideReal r = std::max(WideReal(distance), spacing);
  return std::log2(static_cast<Extended>(power)) + (power - 1) * Log2Of(r) + Log2Of(spacing);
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
                               const WideReal& magnification, Extended xMagFactor) noexcept {
  if (!IsDeepCoordinate(centreX) || !IsDeepCoordinate(centreY)) return kFaultNotANumber;
  if (!ValidCoordinate(centreX) || !ValidCoordinate(centreY)) return kFaultFarCentre;
  if (!(magnification > 0.0L)) return kFaultBadMagnification;
  if (!ValidMagnification(magnification)) return kFaultTooDeep;
  if (!ValidFactor(magnification, xMagFactor)) return kFaultBadFactor;
  return {};
}

bool RecordDeepView(std::string_view centreX, std::string_view centreY,
                    const WideReal& magnification, Extended xMagFactor) noexcept {
  return MakeDeepView(centreX, centreY, magnification, xMagFactor, fractalParams, deepView);
}

bool MakeDeepView(std::string_view centreX, std::string_view centreY, const WideReal& magnification,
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
  if (!DeepViewFault(centreX, centreY, magnification, xMagFactor).empty()) return false;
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
  return DeepPlaceIsDeepFor(centreX, centreY, magnification, xMagFactor, width, height,
                            fractalParams);
}

bool DeepPlaceIsDeepFor(std::string_view centreX, std::string_view centreY,
                        const WideReal& magnification, Extended xMagFactor, std::int32_t width,
                        std::int32_t height, const FractalParams& values) noexcept {
  if (width <= 0 || height <= 0 || !ValidMagnification(magnification) ||
      !ValidFactor(magnification, xMagFactor)) {
    return false;
  }
  const WideReal spacing = SpacingOf(magnification, xMagFactor, width, height).coarse;
  const Extended magnitude = std::max(Magnitude(centreX), Magnitude(centreY));
  if (spacing < WideReal(magnitude) * WideReal::PowerOfTwo(-kDeepSpacingBits)) return true;
  // A Julia orbit's first step: near 0 the 80-bit values after it no longer tell the pixels
  // apart, however small the centre.
  const int power = JuliaPowerOf(values);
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

bool DeepViewIsWide(std::int32_t width, std::int32_t height) noexcept {
  return DeepViewIsDeep(width, height) && DeepViewSpacingIsWide(deepView, width, height);
}

bool DeepViewSpacingIsWide(const DeepView& v, std::int32_t width, std::int32_t height) noexcept {
  return SpacingOf(v.magnification, v.xMagFactor, width, height).fine.exponent < kWideExponent;
}

long DeepPrecisionBits(std::int32_t width, std::int32_t height, int juliaPower) noexcept {
  return DeepPrecisionBitsOf(deepView, width, height, juliaPower);
}

long DeepPrecisionBitsOf(const DeepView& v, std::int32_t width, std::int32_t height,
                         int juliaPower) noexcept {
  if (!ValidMagnification(v.magnification) || !ValidFactor(v.magnification, v.xMagFactor)) {
    return kMostBits + 1;
  }
  const WideReal spacing = SpacingOf(v.magnification, v.xMagFactor, width, height).fine;
  // The coordinates are bounded, so both logarithms are whole numbers that fit a long.
  const Extended magnitude = std::max({Magnitude(v.centreX), Magnitude(v.centreY), 1.0L});
  long bits = std::ilogb(magnitude) - static_cast<long>(spacing.exponent);
  if (juliaPower >= 2) {
    // The first step of a Julia orbit near 0: its values must hold the squashed differences.
    const Extended squash =
        JuliaSquashLog2(v.centreX, v.centreY, v.magnification, v.xMagFactor, spacing, juliaPower);
    if (std::isfinite(squash) && squash < 0.0L) {
      bits = std::max(bits, static_cast<long>(std::min(std::ceil(-squash), 1e15L)) + 2);
    }
  }
  return std::max(bits, 0L) + kMarginBits + kLeastBits;
}

long DeepMostPrecisionBits() noexcept {
  return kMostBits;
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

bool ReadDeepCoordinate(const std::string& text, MpfrReal& value) noexcept {
  return IsDeepCoordinate(text) && mpfr_set_str(value, text.c_str(), 10, MPFR_RNDN) == 0;
}

std::string FormatDeepDecimals(mpfr_srcptr value, int decimals) {
  const int size = mpfr_snprintf(nullptr, 0, "%.*Rf", decimals, value);
  if (size <= 0) return "0";
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
  mpfr_snprintf(buffer.data(), buffer.size(), "%.*Rf", decimals, value);
  std::string text(buffer.data());
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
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
  WideReal magnification;
  Extended xMagFactor = 1.0L;
  if (!ParseDeepMagnification(
          text.substr(second + 1, third == std::string_view::npos ? third : third - second - 1),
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
