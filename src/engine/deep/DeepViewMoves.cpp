/*
 * Computes new deep views from old ones, or from a window's corners, by moving the centre in MPFR.
 * The moves read the centre's decimal texts at a precision chosen from their length and the
 * magnification, shift it by fractions of the half width and half height, and hand it to one last
 * step that formats it and checks the view. Results are texts again, so a chain of moves rounds
 * once per move to the decimals its magnification calls for. Only the held view is shared state,
 * and it is only read here.
 */
#include "engine/deep/DeepViewMoves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/deep/DeepDecimals.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/MpfrReal.h"

namespace engine {

namespace {

constexpr mpfr_prec_t kMarginBits = 96;
// Caps the precision at 2^23, or 8388608 bits, so an extreme magnification or text cannot ask for
// unbounded memory.
constexpr mpfr_prec_t kMostBits = 1 << 23;

// Enough bits for every digit of the texts and for the pixels of the deepest magnification.
mpfr_prec_t PlaceBits(const DeepPlace& place, const WideReal& magnification) noexcept {
  // A decimal digit carries about 3.33 bits, so 4 per character is enough; sign and point only add
  // slack. A text of 50 characters gives 200 bits, 296 with the margin.
  const auto textBits =
      static_cast<mpfr_prec_t>(std::max(place.centreX.size(), place.centreY.size()) * 4);
  // The binary exponent of the magnification is roughly how many bits below 1 the view's size
  // lies. Views at magnification 1 or less need none.
  const auto depth =
      static_cast<mpfr_prec_t>(magnification.IsFinite() && magnification > 1.0L
                                   ? std::min<std::int64_t>(magnification.exponent, kMostBits)
                                   : 0);
  return std::clamp<mpfr_prec_t>(std::max<mpfr_prec_t>(textBits, depth) + kMarginBits, 128,
                                 kMostBits);
}

// The value with the decimals a view of that magnification needs, trailing zeros dropped.
std::string Format(const MpfrReal& value, const WideReal& magnification) {
  return FormatDeepDecimals(value, DeepDecimalsFor(magnification));
}

// Shared last step of the moves. `place` is written only on success, after the inputs have been
// used, so a caller may pass the same object as source and result and keeps it unchanged on
// failure.
bool Finish(const MpfrReal& x, const MpfrReal& y, const WideReal& magnification,
            Extended xMagFactor, DeepPlace& place) {
  if (mpfr_number_p(x) == 0 || mpfr_number_p(y) == 0) return false;
  DeepPlace result;
  result.centreX = Format(x, magnification);
  result.centreY = Format(y, magnification);
  result.magnification = magnification;
  result.xMagFactor = xMagFactor;
  DeepCorners corners;
  // The check runs on the formatted texts, not on x and y, so what is accepted is what the caller
  // will hold. The corners themselves are discarded.
  if (!DeepViewCorners(result.centreX, result.centreY, magnification, xMagFactor, corners)) {
    return false;
  }
  place = std::move(result);
  return true;
}

}  // namespace

// A snapshot with its own strings: later changes to the held view do not reach it.
DeepPlace HeldDeepPlace() {
  return DeepPlace{deepView.centreX, deepView.centreY, deepView.magnification, deepView.xMagFactor};
}

bool DeepPlaceOfCorners(Extended xMin, Extended yMin, Extended xMax, Extended yMax,
                        DeepPlace& place) {
  const Extended width = xMax - xMin;
  const Extended height = yMax - yMin;
  // The negated comparisons also refuse NaN, which a plain `width <= 0` would let through.
  if (!(width > 0.0L) || !(height > 0.0L) || !std::isfinite(width) || !std::isfinite(height)) {
    return false;
  }
  const Extended magnification = 2.0L / height;
  // A 4:3 window has factor 1: width 4 and height 3 give 12 / 12, with magnification 2/3. A
  // narrower window gets a larger factor.
  Extended xMagFactor = 4.0L * height / (3.0L * width);
  // A window of the standard shape but for the corners' last bits keeps the factor 1.
  if (std::fabs(xMagFactor - 1.0L) < 0x1p-40L) xMagFactor = 1.0L;
  // The exact midpoints: enough bits for both corners' bits and the gap between them.
  const auto spread = [](Extended a, Extended b) {
    const int ea = a == 0.0L ? 0 : std::ilogb(a);
    const int eb = b == 0.0L ? 0 : std::ilogb(b);
    // Corners -2 and 2^-50 have exponents 1 and -50, so the sum gets 51 + 136 = 187 bits.
    return static_cast<mpfr_prec_t>(std::abs(ea - eb)) + 2 * mpfr_prec_t{64} + 8;
  };
  MpfrReal x(std::min(spread(xMin, xMax), kMostBits)), y(std::min(spread(yMin, yMax), kMostBits));
  mpfr_set_ld(x, xMin, MPFR_RNDN);
  MpfrReal other(64);
  mpfr_set_ld(other, xMax, MPFR_RNDN);
  mpfr_add(x, x, other, MPFR_RNDN);
  // Halving changes only the exponent, so it adds no rounding to the sum.
  mpfr_div_2ui(x, x, 1, MPFR_RNDN);
  mpfr_set_ld(y, yMin, MPFR_RNDN);
  mpfr_set_ld(other, yMax, MPFR_RNDN);
  mpfr_add(y, y, other, MPFR_RNDN);
  mpfr_div_2ui(y, y, 1, MPFR_RNDN);
  return Finish(x, y, magnification, xMagFactor, place);
}

// Moves the centre by (1 - factor) times the pixel's offset from it. With width 800, px 600 and
// factor 0.5, the offset is 0.5 half widths and the centre moves 0.25; the remaining 0.25 is again
// 0.5 of the new, halved half width.
bool DeepZoomedAboutPixel(const DeepPlace& from, std::int64_t px, std::int64_t py,
                          std::int32_t width, std::int32_t height, Extended factor,
                          DeepPlace& place) {
  if (width <= 0 || height <= 0 || !(factor > 0.0L) || !std::isfinite(factor)) return false;
  const WideReal magnification = from.magnification / WideReal(factor);
  // The deeper of the two views sets the precision, so zooming out does not read the old centre
  // too coarsely.
  const mpfr_prec_t bits = PlaceBits(from, std::max(magnification, from.magnification));
  MpfrReal x(bits), y(bits), offset(bits), keep(bits);
  if (!ReadDeepCoordinate(from.centreX, x) || !ReadDeepCoordinate(from.centreY, y)) return false;
  // The pixel's point lies (2 px - w) / w half widths right of the centre and (h - 2 py) / h
  // half heights above it; the new centre keeps it under the pixel.
  mpfr_set_ld(keep, factor, MPFR_RNDN);
  mpfr_ui_sub(keep, 1, keep, MPFR_RNDN);
  SetMpfr(offset, HalfWidthOf(from.magnification, from.xMagFactor));
  mpfr_mul_si(offset, offset, static_cast<long>(2 * px - width), MPFR_RNDN);
  mpfr_div_si(offset, offset, width, MPFR_RNDN);
  mpfr_mul(offset, offset, keep, MPFR_RNDN);
  mpfr_add(x, x, offset, MPFR_RNDN);
  SetMpfr(offset, HalfHeightOf(from.magnification));
  mpfr_mul_si(offset, offset, static_cast<long>(height - 2 * py), MPFR_RNDN);
  mpfr_div_si(offset, offset, height, MPFR_RNDN);
  mpfr_mul(offset, offset, keep, MPFR_RNDN);
  mpfr_add(y, y, offset, MPFR_RNDN);
  return Finish(x, y, magnification, from.xMagFactor, place);
}

// A drag of dx pixels is 2 dx / w half widths: 400 pixels on a width of 800 move the centre by one
// half width. The signs differ for x and y because rows count downwards while the plane's y grows
// upwards.
bool DeepDragged(const DeepPlace& from, std::int64_t dx, std::int64_t dy, std::int32_t width,
                 std::int32_t height, DeepPlace& place) {
  if (width <= 0 || height <= 0) return false;
  const mpfr_prec_t bits = PlaceBits(from, from.magnification);
  MpfrReal x(bits), y(bits), offset(bits);
  if (!ReadDeepCoordinate(from.centreX, x) || !ReadDeepCoordinate(from.centreY, y)) return false;
  // Dragging right shows what lay to the left; dragging down shows what lay above.
  SetMpfr(offset, HalfWidthOf(from.magnification, from.xMagFactor));
  mpfr_mul_si(offset, offset, static_cast<long>(2 * dx), MPFR_RNDN);
  mpfr_div_si(offset, offset, width, MPFR_RNDN);
  mpfr_sub(x, x, offset, MPFR_RNDN);
  SetMpfr(offset, HalfHeightOf(from.magnification));
  mpfr_mul_si(offset, offset, static_cast<long>(2 * dy), MPFR_RNDN);
  mpfr_div_si(offset, offset, height, MPFR_RNDN);
  mpfr_add(y, y, offset, MPFR_RNDN);
  return Finish(x, y, from.magnification, from.xMagFactor, place);
}

bool DeepBoxed(const DeepPlace& from, std::int64_t x1, std::int64_t y1, std::int64_t x2,
               std::int64_t y2, std::int32_t width, std::int32_t height, DeepPlace& place) {
  // An empty or reversed box is refused here, which keeps both shares below positive before they
  // divide.
  if (width <= 0 || height <= 0 || x2 <= x1 || y2 <= y1) return false;
  const Extended heightShare = static_cast<Extended>(y2 - y1) / height;
  const Extended widthShare = static_cast<Extended>(x2 - x1) / width;
  const WideReal magnification = from.magnification / WideReal(heightShare);
  // A box of 200 x 300 pixels in an 800 x 600 picture has shares 0.25 and 0.5: the magnification
  // doubles, and so does the factor, since the box is narrower in shape.
  Extended xMagFactor = from.xMagFactor * heightShare / widthShare;
  if (std::fabs(xMagFactor - 1.0L) < 0x1p-40L) xMagFactor = 1.0L;
  const mpfr_prec_t bits = PlaceBits(from, std::max(magnification, from.magnification));
  MpfrReal x(bits), y(bits), offset(bits);
  if (!ReadDeepCoordinate(from.centreX, x) || !ReadDeepCoordinate(from.centreY, y)) return false;
  // The box's centre lies (x1 + x2 - w) / w half widths right of the view's centre and
  // (h - y1 - y2) / h half heights above it.
  SetMpfr(offset, HalfWidthOf(from.magnification, from.xMagFactor));
  // For x1 = 200, x2 = 400 and width 800 this is -200 / 800, a quarter of a half width to the
  // left.
  mpfr_mul_si(offset, offset, static_cast<long>(x1 + x2 - width), MPFR_RNDN);
  mpfr_div_si(offset, offset, width, MPFR_RNDN);
  mpfr_add(x, x, offset, MPFR_RNDN);
  SetMpfr(offset, HalfHeightOf(from.magnification));
  mpfr_mul_si(offset, offset, static_cast<long>(height - y1 - y2), MPFR_RNDN);
  mpfr_div_si(offset, offset, height, MPFR_RNDN);
  mpfr_add(y, y, offset, MPFR_RNDN);
  return Finish(x, y, magnification, xMagFactor, place);
}

// From magnification 1 to 100, r is 0.01; at t = 0.5 the magnification is 10 and the centre has
// gone 0.9 / 0.99, about 0.91, of its way.
bool DeepInterpolated(const DeepPlace& a, const DeepPlace& b, Extended t, DeepPlace& place) {
  if (!(t >= 0.0L && t <= 1.0L)) return false;
  // The start is copied as it stands, keeping its texts digit for digit; t = 1 is computed and
  // formatted like the times between.
  if (t == 0.0L) {
    place = a;
    return true;
  }
  const WideReal deepest = std::max(a.magnification, b.magnification);
  // Both ends are read at the same precision, fit for the deeper one, because their difference is
  // taken below.
  const mpfr_prec_t bits = std::max(PlaceBits(a, deepest), PlaceBits(b, deepest));
  MpfrReal ax(bits), ay(bits), bx(bits), by(bits);
  if (!ReadDeepCoordinate(a.centreX, ax) || !ReadDeepCoordinate(a.centreY, ay) ||
      !ReadDeepCoordinate(b.centreX, bx) || !ReadDeepCoordinate(b.centreY, by)) {
    return false;
  }
  // The ratio and its logarithm need both magnifications above zero.
  if (!(a.magnification > 0.0L) || !(b.magnification > 0.0L)) return false;
  MpfrReal logRatio(bits), scaled(bits), fraction(bits), whole(bits), time(bits);
  // The size ratio r = size(b) / size(a) = mag(a) / mag(b), and its logarithm.
  SetMpfr(logRatio, a.magnification);
  SetMpfr(scaled, b.magnification);
  mpfr_div(logRatio, logRatio, scaled, MPFR_RNDN);
  mpfr_log(logRatio, logRatio, MPFR_RNDN);
  mpfr_set_ld(time, t, MPFR_RNDN);
  // Equal magnifications make the logarithm 0, and the quotient below would be 0 / 0; the limit
  // for a pan is t itself.
  if (mpfr_zero_p(logRatio)) {
    mpfr_set(fraction, time, MPFR_RNDN);
  } else {
    // (r^t - 1) / (r - 1) through expm1, exact to the last bits for ratios near 1 too.
    mpfr_mul(scaled, logRatio, time, MPFR_RNDN);
    mpfr_expm1(fraction, scaled, MPFR_RNDN);
    mpfr_expm1(whole, logRatio, MPFR_RNDN);
    mpfr_div(fraction, fraction, whole, MPFR_RNDN);
  }
  // centre = a + (b - a) f
  mpfr_sub(bx, bx, ax, MPFR_RNDN);
  mpfr_mul(bx, bx, fraction, MPFR_RNDN);
  mpfr_add(ax, ax, bx, MPFR_RNDN);
  mpfr_sub(by, by, ay, MPFR_RNDN);
  mpfr_mul(by, by, fraction, MPFR_RNDN);
  mpfr_add(ay, ay, by, MPFR_RNDN);
  // mag(t) = mag(a) / r^t
  mpfr_mul(scaled, logRatio, time, MPFR_RNDN);
  // Negating the exponent gives r^-t, so the division by r^t becomes a product.
  mpfr_neg(scaled, scaled, MPFR_RNDN);
  mpfr_exp(scaled, scaled, MPFR_RNDN);
  SetMpfr(whole, a.magnification);
  mpfr_mul(scaled, scaled, whole, MPFR_RNDN);
  const WideReal magnification = WideOf(scaled);
  const Extended xMagFactor = a.xMagFactor == b.xMagFactor
                                  ? a.xMagFactor
                                  : a.xMagFactor + (b.xMagFactor - a.xMagFactor) * t;
  return Finish(ax, ay, magnification, xMagFactor, place);
}

}  // namespace engine
