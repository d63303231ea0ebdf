#include "engine/deep/MinibrotFinder.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/deep/DeepDecimals.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/MpfrReal.h"
#include "engine/deep/ReferenceOrbit.h"
#include "engine/iterate/IterationFormulas.h"

namespace engine {

namespace {

constexpr int kLeastPower = 2;
constexpr int kMostPower = 12;
// Beyond |z| = 2 no orbit of a point of the set goes, for any power.
constexpr Extended kSetRadius = 2.0L;
// The ball's orbit is followed until |z|^2 reaches this, far past the set, so that a ball that
// left the set is seen to have left it.
constexpr Extended kBallBailout = 1e40L;
// Bits beyond the ones that resolve the pixel spacing or the minibrot's size.
constexpr long kMarginBits = 96;
constexpr long kLeastBits = 128;
constexpr long kMostBits = 1L << 20;
// Newton stops when a step moves the point less than 2^-(bits - kSettledBits).
constexpr long kSettledBits = 40;
constexpr int kMostNewtonSteps = 100;
// Periods the ball gives that are tried by Newton's method before the search gives up.
constexpr int kCandidates = 4;
// Starts of Newton's method per period: the point, and two rings of points around it.
constexpr int kRingStarts = 6;
constexpr int kStarts = 1 + 2 * kRingStarts;

// The orbit of 0 that the ball test, Newton's method and the size follow: `limit` steps, or
// until |z|^2 reaches the ball's bailout.
OrbitFormula BallOrbitFormula(int power, std::int64_t limit) {
  OrbitFormula formula;
  formula.power = power;
  formula.rule.kind = EscapeRule::Kind::ModAtLeast;
  formula.rule.bailout = kBallBailout;
  formula.limit = static_cast<std::size_t>(limit);
  return formula;
}
// Periods of the atom domains a start lies in that are tried.
constexpr std::size_t kRecordCandidates = 3;
constexpr Extended kPi = 3.141592653589793238462643383279502884L;
// A nucleus found further than this many radii from the point is no minibrot near it.
constexpr Extended kReachRadii = 4.0L;

using Wide = std::complex<Extended>;

// The caller's stop request, polled now and then; once it has asked, it stays asked.
struct StopLatch {
  const std::function<bool()>* asked = nullptr;
  bool stopped = false;
  bool operator()() {
    if (!stopped && asked != nullptr && *asked && (*asked)()) stopped = true;
    return stopped;
  }
};

struct MpComplex {
  explicit MpComplex(mpfr_prec_t bits) noexcept : re(bits), im(bits) {}
  MpfrReal re, im;
};

// The scratch values of the MPFR complex arithmetic.
class MpArithmetic {
 public:
  explicit MpArithmetic(mpfr_prec_t bits) noexcept : t1_(bits), t2_(bits), t3_(bits) {}

  // out := a * b (out may be a or b).
  void Multiply(MpComplex& out, const MpComplex& a, const MpComplex& b) noexcept {
    mpfr_mul(t1_, a.re, b.re, MPFR_RNDN);
    mpfr_mul(t2_, a.im, b.im, MPFR_RNDN);
    mpfr_mul(t3_, a.re, b.im, MPFR_RNDN);
    mpfr_mul(out.im, a.im, b.re, MPFR_RNDN);
    mpfr_add(out.im, out.im, t3_, MPFR_RNDN);
    mpfr_sub(out.re, t1_, t2_, MPFR_RNDN);
  }

  // out := a / b; false for b = 0.
  bool Divide(MpComplex& out, const MpComplex& a, const MpComplex& b) noexcept {
    // a conj(b) / |b|^2
    mpfr_sqr(t1_, b.re, MPFR_RNDN);
    mpfr_sqr(t2_, b.im, MPFR_RNDN);
    mpfr_add(t3_, t1_, t2_, MPFR_RNDN);
    if (mpfr_zero_p(t3_) || mpfr_number_p(t3_) == 0) return false;
    mpfr_mul(t1_, a.re, b.re, MPFR_RNDN);
    mpfr_mul(t2_, a.im, b.im, MPFR_RNDN);
    mpfr_add(t1_, t1_, t2_, MPFR_RNDN);
    mpfr_mul(t2_, a.im, b.re, MPFR_RNDN);
    mpfr_mul(out.im, a.re, b.im, MPFR_RNDN);
    mpfr_sub(out.im, t2_, out.im, MPFR_RNDN);
    mpfr_div(out.im, out.im, t3_, MPFR_RNDN);
    mpfr_div(out.re, t1_, t3_, MPFR_RNDN);
    return true;
  }

 private:
  MpfrReal t1_, t2_, t3_;
};

Extended Magnitude(const Complex& z) noexcept {
  return std::hypot(z.re, z.im);
}

// Bits that resolve `scale` on numbers of the set's magnitude, with the margin.
long BitsFor(const WideReal& scale) noexcept {
  if (!(scale > WideReal{}) || !scale.IsFinite()) return kLeastBits;
  const std::int64_t below = std::clamp<std::int64_t>(-scale.exponent, 0, kMostBits);
  return std::clamp(static_cast<long>(below) + kMarginBits, kLeastBits, kMostBits);
}

// 2^-k as a wide number (0 < k).
WideReal Tiny(long k) noexcept {
  return WideReal::PowerOfTwo(-static_cast<std::int64_t>(k));
}

// x^n for n >= 0: as std::pow on 80 bits where the value and its power lie well inside their
// range, by repeated products otherwise.
WideReal PowerOf(const WideReal& x, int n) noexcept {
  if (n == 0) return WideReal(1.0L);
  if (x.IsZero()) return x;
  if (x.FitsExtended() && std::abs(x.exponent) * n < 16000) {
    return WideReal(std::pow(x.Nearest(), n));
  }
  WideReal result = x;
  for (int k = 1; k < n; ++k) result = result * x;
  return result;
}

// The magnitude of an MPFR complex value.
WideReal MagnitudeOf(const MpComplex& z) noexcept {
  return Abs(WideOf(z.re, z.im));
}

// 1 / z.
WideComplex Reciprocal(const WideComplex& z) noexcept {
  const Extended norm = z.re * z.re + z.im * z.im;
  return NormalizedComplex(z.re / norm, -z.im / norm, -z.exponent);
}

WideComplex PowerOf(const WideComplex& z, int n) noexcept {
  WideComplex result = NormalizedComplex(1.0L, 0.0L, 0);
  for (int k = 0; k < n; ++k) result = result * z;
  return result;
}

// z^(d-1) into `power` and z^d into `next`.
void Powers(MpArithmetic& arithmetic, const MpComplex& z, int d, MpComplex& power,
            MpComplex& next) noexcept {
  mpfr_set(power.re, z.re, MPFR_RNDN);
  mpfr_set(power.im, z.im, MPFR_RNDN);
  for (int k = 2; k < d; ++k) arithmetic.Multiply(power, power, z);
  arithmetic.Multiply(next, power, z);
}

// Newton's method on z_p(c) = 0 from c at `bits` (c is held at those bits), no step longer
// than `longestStep`, so that it stays with the roots near its start rather than leaping to
// far ones. False when it leaves the set's neighbourhood, divides by 0 or does not settle.
bool Newton(MpComplex& c, std::int64_t period, int power, long bits, const WideReal& longestStep,
            StopLatch& stop) noexcept {
  const auto precision = static_cast<mpfr_prec_t>(bits);
  MpArithmetic arithmetic(precision);
  MpComplex z(precision), dz(precision), zPower(precision), step(precision);
  const WideReal settled = Tiny(bits - kSettledBits);
  for (int round = 0; round < kMostNewtonSteps; ++round) {
    mpfr_set_zero(z.re, 1);
    mpfr_set_zero(z.im, 1);
    mpfr_set_zero(dz.re, 1);
    mpfr_set_zero(dz.im, 1);
    for (std::int64_t i = 0; i < period; ++i) {
      if ((i & 1023) == 0 && stop()) {
        return false;
      }
      // dz := d z^(d-1) dz + 1, then z := z^d + c.
      Powers(arithmetic, z, power, zPower, z);
      arithmetic.Multiply(dz, dz, zPower);
      mpfr_mul_si(dz.re, dz.re, power, MPFR_RNDN);
      mpfr_mul_si(dz.im, dz.im, power, MPFR_RNDN);
      mpfr_add_ui(dz.re, dz.re, 1, MPFR_RNDN);
      mpfr_add(z.re, z.re, c.re, MPFR_RNDN);
      mpfr_add(z.im, z.im, c.im, MPFR_RNDN);
    }
    if (!arithmetic.Divide(step, z, dz)) return false;
    WideReal moved = MagnitudeOf(step);
    if (moved > longestStep) {
      SetMpfr(zPower.re, longestStep / moved);
      mpfr_mul(step.re, step.re, zPower.re, MPFR_RNDN);
      mpfr_mul(step.im, step.im, zPower.re, MPFR_RNDN);
      moved = longestStep;
    }
    mpfr_sub(c.re, c.re, step.re, MPFR_RNDN);
    mpfr_sub(c.im, c.im, step.im, MPFR_RNDN);
    const Extended where = std::hypot(c.re.Nearest(), c.im.Nearest());
    if (!moved.IsFinite() || !(where < 2.0L * kSetRadius)) return false;
    if (moved <= settled) return true;
  }
  return false;
}

struct NucleusOrbit {
  std::int64_t period = 0;  // the nucleus's own period (a divisor of the one searched)
  WideReal size;
};

// The nucleus's own period and its minibrot's size, from its orbit rounded to 80 bits, as long
// as the products stay in the 80-bit range.
// `settled` is how far the nucleus may lie from the true one. False when the sums leave the
// 80-bit range.
bool MeasureNucleusIn80Bits(const MpComplex& c, std::int64_t period, int power, long bits,
                            Extended settled, NucleusOrbit& measured) {
  MpfrReal zero(64);
  mpfr_set_zero(zero, 1);
  const OrbitFormula formula = BallOrbitFormula(power, period);
  std::vector<Complex> orbit;
  Complex last;
  IterateOrbit(zero, zero, c.re, c.im, formula, static_cast<mpfr_prec_t>(bits), last, &orbit);
  if (orbit.size() != static_cast<std::size_t>(period) + 1) return false;
  // The smallest divisor q of p whose z_q vanishes as closely as the nucleus is known.
  Wide derivative(0.0L, 0.0L);
  measured.period = period;
  for (std::int64_t q = 1; q < period; ++q) {
    const Wide z(orbit[static_cast<std::size_t>(q - 1)].re,
                 orbit[static_cast<std::size_t>(q - 1)].im);
    derivative = static_cast<Extended>(power) * std::pow(z, power - 1) * derivative + 1.0L;
    const Complex& zq = orbit[static_cast<std::size_t>(q)];
    if (period % q == 0 && Magnitude(zq) <= std::abs(derivative) * settled * 65536.0L) {
      measured.period = q;
      break;
    }
  }
  // l_k and b along the orbit of the nucleus's own period.
  Wide product(1.0L, 0.0L), sum(1.0L, 0.0L);
  for (std::int64_t i = 1; i < measured.period; ++i) {
    const Wide z(orbit[static_cast<std::size_t>(i)].re, orbit[static_cast<std::size_t>(i)].im);
    product *= static_cast<Extended>(power) * std::pow(z, power - 1);
    if (!(std::abs(product) > 0.0L) || !std::isfinite(std::abs(product))) return false;
    sum += 1.0L / product;
  }
  const Extended exponent = static_cast<Extended>(power) / static_cast<Extended>(power - 1);
  const Extended size = 1.0L / (std::abs(sum) * std::pow(std::abs(product), exponent));
  measured.size = WideReal(size);
  return std::isfinite(size) && size > 0.0L;
}

// The nucleus's own period and its minibrot's size, from its orbit rounded to 80-bit mantissas
// with wide exponents, so the products along long periods keep their size. `settled` is how
// far the nucleus may lie from the true one. False when the size is no positive number.
bool MeasureNucleusWide(const MpComplex& c, std::int64_t period, int power, long bits,
                        const WideReal& settled, NucleusOrbit& measured) {
  MpfrReal zero(64);
  mpfr_set_zero(zero, 1);
  const OrbitFormula formula = BallOrbitFormula(power, period);
  std::vector<Complex> orbit;
  std::vector<WideComplex> wideOrbit;
  Complex last;
  IterateOrbit(zero, zero, c.re, c.im, formula, static_cast<mpfr_prec_t>(bits), last, &orbit,
               nullptr, &wideOrbit);
  if (wideOrbit.size() != static_cast<std::size_t>(period) + 1) return false;
  const WideComplex one = NormalizedComplex(1.0L, 0.0L, 0);
  const WideComplex factor = NormalizedComplex(static_cast<Extended>(power), 0.0L, 0);
  // The smallest divisor q of p whose z_q vanishes as closely as the nucleus is known.
  WideComplex derivative;
  measured.period = period;
  const WideReal margin = settled * WideReal(65536.0L);
  for (std::int64_t q = 1; q < period; ++q) {
    const WideComplex& z = wideOrbit[static_cast<std::size_t>(q - 1)];
    derivative = factor * PowerOf(z, power - 1) * derivative + one;
    const WideComplex& zq = wideOrbit[static_cast<std::size_t>(q)];
    if (period % q == 0 && Abs(zq) <= Abs(derivative) * margin) {
      measured.period = q;
      break;
    }
  }
  // l_k and b along the orbit of the nucleus's own period.
  WideComplex product = one, sum = one;
  for (std::int64_t i = 1; i < measured.period; ++i) {
    const WideComplex& z = wideOrbit[static_cast<std::size_t>(i)];
    product = product * factor * PowerOf(z, power - 1);
    if (product.IsZero() || !std::isfinite(product.re) || !std::isfinite(product.im)) return false;
    sum = sum + Reciprocal(product);
  }
  // 1 / (|b| |L|^(d/(d-1))), the power taken on log2 |L| split into whole and fraction.
  const Extended exponent = static_cast<Extended>(power) / static_cast<Extended>(power - 1);
  const Extended logPower = Abs(product).Log2() * exponent;
  const Extended whole = std::floor(logPower);
  if (!std::isfinite(whole) || std::fabs(whole) > 1e15L) return false;
  const WideReal scaled = Normalized(std::exp2(logPower - whole), static_cast<std::int64_t>(whole));
  measured.size = WideReal(1.0L) / (Abs(sum) * scaled);
  return measured.size.IsFinite() && measured.size > WideReal{};
}

// The 80-bit measure where its numbers hold (the sizes of shallower minibrots keep their bits),
// the wide one beyond.
bool MeasureNucleus(const MpComplex& c, std::int64_t period, int power, long bits,
                    NucleusOrbit& measured) {
  if (bits - kSettledBits < 16000 &&
      MeasureNucleusIn80Bits(c, period, power, bits,
                             std::ldexp(1.0L, -static_cast<int>(bits - kSettledBits)), measured)) {
    return true;
  }
  return MeasureNucleusWide(c, period, power, bits, Tiny(bits - kSettledBits), measured);
}

// Newton's method from c for the period, then the nucleus measured and its view made: true
// with `result` filled when c settles on a nucleus near the search's point that the search
// does not pass over.
bool SettleNucleus(const MinibrotSearch& search, const MpfrReal& startX, const MpfrReal& startY,
                   std::int64_t period, long viewBits, MpComplex& c, Minibrot& result,
                   StopLatch& stop) {
  if (!Newton(c, period, search.power, viewBits, search.radius, stop)) return false;
  long bits = viewBits;
  NucleusOrbit measured;
  if (!MeasureNucleus(c, period, search.power, bits, measured)) {
    return false;
  }
  // The view of the minibrot needs the nucleus to a small part of its size.
  if (const long sizeBits = BitsFor(measured.size); sizeBits > bits) {
    bits = sizeBits;
    MpComplex finer(static_cast<mpfr_prec_t>(bits));
    mpfr_set(finer.re, c.re, MPFR_RNDN);
    mpfr_set(finer.im, c.im, MPFR_RNDN);
    if (!Newton(finer, measured.period, search.power, bits, search.radius, stop)) return false;
    if (!MeasureNucleus(finer, measured.period, search.power, bits, measured)) {
      return false;
    }
    mpfr_set_prec(c.re, static_cast<mpfr_prec_t>(bits));
    mpfr_set_prec(c.im, static_cast<mpfr_prec_t>(bits));
    mpfr_set(c.re, finer.re, MPFR_RNDN);
    mpfr_set(c.im, finer.im, MPFR_RNDN);
  }
  // A nucleus of a period passed over (the minibrot the search starts from) is none.
  if (search.skipPeriod > 0 &&
      (measured.period <= search.skipPeriod || measured.period % search.skipPeriod == 0)) {
    return false;
  }
  MpComplex gap(static_cast<mpfr_prec_t>(bits));
  mpfr_sub(gap.re, c.re, startX, MPFR_RNDN);
  mpfr_sub(gap.im, c.im, startY, MPFR_RNDN);
  if (!(MagnitudeOf(gap) <= WideReal(kReachRadii) * search.radius)) return false;

  const WideReal magnification = WideReal(2.0L) / (WideReal(kMinibrotViewSizes) * measured.size);
  if (!magnification.IsFinite() || !(magnification > WideReal{})) return false;
  const int decimals = DeepDecimalsFor(magnification);
  result.view.centreX = FormatDeepDecimals(c.re, decimals);
  result.view.centreY = FormatDeepDecimals(c.im, decimals);
  result.view.magnification = magnification;
  result.view.xMagFactor = search.xMagFactor;
  result.period = measured.period;
  result.size = measured.size;
  result.status = MinibrotStatus::Found;
  return true;
}

// Start `start` of Newton's method: the point, then points half a radius and a radius around
// it, since a
// nucleus of another period at the point itself (the minibrot a deeper search starts from) is
// a poor start.
void StartPoint(const MinibrotSearch& search, const MpfrReal& x, const MpfrReal& y, int start,
                MpComplex& c) noexcept {
  mpfr_set(c.re, x, MPFR_RNDN);
  mpfr_set(c.im, y, MPFR_RNDN);
  if (start == 0) return;
  MpfrReal offset(mpfr_get_prec(x));
  const int ring = (start - 1) / kRingStarts;
  const Extended angle = 2.0L * kPi * ((start - 1) % kRingStarts + 0.5L * ring) / kRingStarts;
  const WideReal distance = WideReal((ring + 1) * 0.5L) * search.radius;
  SetMpfr(offset, distance * WideReal(std::cos(angle)));
  mpfr_add(c.re, c.re, offset, MPFR_RNDN);
  SetMpfr(offset, distance * WideReal(std::sin(angle)));
  mpfr_add(c.im, c.im, offset, MPFR_RNDN);
}

// The first few periods from `first` on (none a multiple of the skipped one) at which the
// orbit of c comes nearer 0 than at any step before.
std::vector<std::int64_t> RecordPeriods(const MpComplex& c, const MinibrotSearch& search,
                                        std::int64_t first, long bits) {
  MpfrReal zero(64);
  mpfr_set_zero(zero, 1);
  OrbitFormula formula;
  formula.power = search.power;
  formula.rule.kind = EscapeRule::Kind::ModAtLeast;
  formula.rule.bailout = 4.0L;
  formula.limit = static_cast<std::size_t>(search.periodLimit);
  std::vector<Complex> orbit;
  std::vector<WideComplex> wideOrbit;
  Complex last;
  const std::size_t end =
      IterateOrbit(zero, zero, c.re, c.im, formula, static_cast<mpfr_prec_t>(bits), last, &orbit,
                   nullptr, &wideOrbit);
  std::vector<std::int64_t> periods;
  WideReal nearest;
  bool anyYet = false;
  for (std::size_t n = 1; n <= end && n < wideOrbit.size() && periods.size() < kRecordCandidates;
       ++n) {
    const WideReal size = Abs(wideOrbit[n]);
    if (anyYet && !(size < nearest)) continue;
    anyYet = true;
    nearest = size;
    const auto period = static_cast<std::int64_t>(n);
    if (period >= first && (search.skipPeriod <= 0 || period % search.skipPeriod != 0)) {
      periods.push_back(period);
    }
  }
  return periods;
}

}  // namespace

std::int64_t BallPeriod(const std::string& cx, const std::string& cy, const WideReal& radius,
                        int power, std::int64_t firstPeriod, std::int64_t skipPeriod,
                        std::int64_t periodLimit, long bits) {
  const auto precision = static_cast<mpfr_prec_t>(std::clamp(bits, kLeastBits, kMostBits));
  MpfrReal x(precision), y(precision), zero(64);
  if (!ReadDeepCoordinate(cx, x) || !ReadDeepCoordinate(cy, y) || periodLimit < 1) return 0;
  mpfr_set_zero(zero, 1);
  const OrbitFormula formula = BallOrbitFormula(power, periodLimit);
  std::vector<Complex> orbit;
  std::vector<WideComplex> wideOrbit;
  Complex last;
  const std::size_t end =
      IterateOrbit(zero, zero, x, y, formula, precision, last, &orbit, nullptr, &wideOrbit);
  // The ball's radius in wide numbers: it starts at the disc's, which may lie below the 80-bit
  // range, as may the orbit's values near 0.
  WideReal rho;
  for (std::size_t n = 0; n < end && n + 1 < wideOrbit.size(); ++n) {
    const WideReal size = Abs(wideOrbit[n]);
    // (|z| + rho)^d - |z|^d as rho times a sum of positive terms, without cancellation.
    WideReal grown, outer(1.0L);
    for (int k = 0; k < power; ++k) {
      grown = grown + outer * PowerOf(size, power - 1 - k);
      outer = outer * (size + rho);
    }
    rho = rho * grown + radius;
    const auto period = static_cast<std::int64_t>(n + 1);
    const WideReal next = Abs(wideOrbit[n + 1]);
    if (!rho.IsFinite()) return 0;
    if (next - rho > WideReal(kSetRadius)) return -1;
    if (next <= rho && period >= firstPeriod && (skipPeriod <= 0 || period % skipPeriod != 0)) {
      return period;
    }
  }
  return 0;
}

bool PointOfPixel(const DeepPlace& place, std::int64_t px, std::int64_t py, std::int32_t width,
                  std::int32_t height, std::string& x, std::string& y) {
  if (width <= 0 || height <= 0 || !(place.magnification > WideReal{})) return false;
  const WideReal halfHeight = HalfHeightOf(place.magnification);
  const WideReal halfWidth = HalfWidthOf(place.magnification, place.xMagFactor);
  const WideReal spacing = WideReal(2.0L) * halfHeight / WideReal(static_cast<Extended>(height));
  const long bits =
      std::max<long>(BitsFor(spacing),
                     static_cast<long>(std::max(place.centreX.size(), place.centreY.size()) * 4));
  const auto precision = static_cast<mpfr_prec_t>(std::clamp(bits, kLeastBits, kMostBits));
  MpfrReal cx(precision), cy(precision), offset(precision);
  if (!ReadDeepCoordinate(place.centreX, cx) || !ReadDeepCoordinate(place.centreY, cy))
    return false;
  // The pixel's corner lies (2 px - w) / w half widths right of the centre and (h - 2 py) / h
  // half heights above it.
  SetMpfr(offset, halfWidth);
  mpfr_mul_si(offset, offset, static_cast<long>(2 * px - width), MPFR_RNDN);
  mpfr_div_si(offset, offset, width, MPFR_RNDN);
  mpfr_add(cx, cx, offset, MPFR_RNDN);
  SetMpfr(offset, halfHeight);
  mpfr_mul_si(offset, offset, static_cast<long>(height - 2 * py), MPFR_RNDN);
  mpfr_div_si(offset, offset, height, MPFR_RNDN);
  mpfr_add(cy, cy, offset, MPFR_RNDN);
  if (mpfr_number_p(cx) == 0 || mpfr_number_p(cy) == 0) return false;
  const int decimals =
      std::max(DeepDecimalsFor(place.magnification), DeepDecimalsFor(WideReal(1.0L) / spacing));
  x = FormatDeepDecimals(cx, decimals);
  y = FormatDeepDecimals(cy, decimals);
  return true;
}

Minibrot FindMinibrot(const MinibrotSearch& search, const std::function<bool()>& stopAsked) {
  StopLatch stop{&stopAsked};
  Minibrot result;
  if (search.power < kLeastPower || search.power > kMostPower || !(search.radius > WideReal{}) ||
      !search.radius.IsFinite() || search.periodLimit < 1 || !IsDeepCoordinate(search.pointX) ||
      !IsDeepCoordinate(search.pointY)) {
    return result;
  }
  const WideReal spacing =
      search.pixelSpacing > WideReal{} ? Min(search.pixelSpacing, search.radius) : search.radius;
  const long viewBits =
      std::max<long>(BitsFor(spacing),
                     static_cast<long>(std::max(search.pointX.size(), search.pointY.size()) * 4));
  const auto precision = static_cast<mpfr_prec_t>(std::clamp(viewBits, kLeastBits, kMostBits));
  MpfrReal startX(precision), startY(precision);
  ReadDeepCoordinate(search.pointX, startX);
  ReadDeepCoordinate(search.pointY, startY);

  // The request is polled only inside Newton's method, where the time goes.
  const auto stopped = [&] {
    if (!stop.stopped) return false;
    result.status = MinibrotStatus::Stopped;
    return true;
  };
  const std::int64_t first = search.skipPeriod > 0 ? search.skipPeriod + 1 : 1;
  // The periods the ball gives, each from the point and the points around it.
  result.status = MinibrotStatus::NoPeriod;
  std::int64_t from = first;
  for (int candidate = 0; candidate < kCandidates; ++candidate) {
    if (stopped()) return result;
    const std::int64_t period =
        BallPeriod(search.pointX, search.pointY, search.radius, search.power, from,
                   search.skipPeriod, search.periodLimit, viewBits);
    if (period < 0 && candidate == 0) {
      result.status = MinibrotStatus::Outside;
      return result;
    }
    if (period <= 0) break;
    from = period + 1;
    result.status = MinibrotStatus::NoNucleus;
    for (int start = 0; start < kStarts; ++start) {
      MpComplex c(precision);
      StartPoint(search, startX, startY, start, c);
      if (SettleNucleus(search, startX, startY, period, viewBits, c, result, stop)) {
        return result;
      }
    }
  }
  if (result.status != MinibrotStatus::NoNucleus) return result;
  // Once the ball has grown past the orbit it holds 0 at every step, and its periods say
  // little. The periods at which the orbit of a start comes nearer 0 than ever before (the
  // atom domains it lies in) have their nuclei near that start.
  for (int start = 0; start < kStarts; ++start) {
    if (stopped()) return result;
    MpComplex c(precision);
    StartPoint(search, startX, startY, start, c);
    for (const std::int64_t period : RecordPeriods(c, search, first, viewBits)) {
      MpComplex tried(precision);
      mpfr_set(tried.re, c.re, MPFR_RNDN);
      mpfr_set(tried.im, c.im, MPFR_RNDN);
      if (SettleNucleus(search, startX, startY, period, viewBits, tried, result, stop)) {
        return result;
      }
    }
  }
  stopped();
  return result;
}

int MinibrotPowerOfFormula() noexcept {
  const EngineState& state = engineState;
  if (fractalParams.invert == 1) return 0;
  const Formula formula = FormulaOf(state.formulaRoutine);
  if (formula == Formula::FastMandelbrot) return 2;
  if (formula != Formula::MandelbrotPower || state.escapeTest == nullptr) return 0;
  // The power routines take the whole part of the power, up to 12, as the deep drawing does.
  const Extended power = state.workParams[0];
  if (!(power >= kLeastPower)) return 0;
  return power >= kMostPower ? kMostPower : static_cast<int>(power);
}

const char* MinibrotStatusText(MinibrotStatus status) noexcept {
  switch (status) {
    case MinibrotStatus::Found:
      return "found";
    case MinibrotStatus::Outside:
      return "no point of the set near";
    case MinibrotStatus::NoPeriod:
      return "no minibrot of a period within Max Iteration near";
    case MinibrotStatus::NoNucleus:
      return "Newton's method found no nucleus near";
    case MinibrotStatus::BadInput:
      return "no minibrot can be searched near";
    case MinibrotStatus::Stopped:
      return "stopped";
  }
  return "";
}

}  // namespace engine
