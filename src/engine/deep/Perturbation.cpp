#include "engine/deep/Perturbation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/core/Picture.h"
#include "engine/deep/DeepParameter.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/MpfrReal.h"
#include "engine/iterate/IterationFormulas.h"

namespace engine {

DeepDrawing deepDrawing;

namespace {

constexpr int kMostPower = 12;
constexpr int kProbeSide = 16;
constexpr int kMostReferenceRounds = 4;
constexpr std::int64_t kDeltaExponent = -12000;

// The drawing of the pixel's constants, else the program's one.
const DeepDrawing& DeepOf(const PixelState& pixel) noexcept {
  const IterationConstants* constants = pixel.constants;
  return constants != nullptr && constants->deep != nullptr ? *constants->deep : deepDrawing;
}

const DeepDrawing& DeepOf(std::size_t count, const PixelState* pixels) noexcept {
  return count > 0 ? DeepOf(pixels[0]) : deepDrawing;
}

Extended Norm(const Complex& z) noexcept {
  return z.re * z.re + z.im * z.im;
}

// Below this squared size a delta's norm nears the end of the 80-bit exponent (views deeper
// than about 1e-2400); the rebase test then compares the values scaled up, exactly.
constexpr Extended kTinyNorm = 0x1p-16000L;
constexpr Extended kTinyScale = 0x1p8000L;

// |w| < |z|, also where both squares underflow.
inline bool NearerZero(const Complex& w, const Complex& z, Extended zNorm) noexcept {
  if (zNorm >= kTinyNorm) return Norm(w) < zNorm;
  const Complex sw{w.re * kTinyScale, w.im * kTinyScale};
  const Complex sz{z.re * kTinyScale, z.im * kTinyScale};
  return Norm(sw) < Norm(sz);
}

// The whole power of a parameter as the power routines take it (ComplexPowerInt caps the
// exponent at 12); 0 for a power the perturbed formula does not cover.
int WholePower(Extended value) noexcept {
  if (!(value >= 2.0L)) return 0;
  if (value >= kMostPower) return kMostPower;
  return static_cast<int>(value);
}

// One pixel's delta on its way along an orbit.
struct Lane {
  const PerturbedOrbit* orbit = nullptr;
  std::size_t m = 0;      // index into the orbit
  std::size_t i = 0;      // the pixel's own orbit index
  Complex z;              // the delta
  Complex dc;             // the point's offset from the reference (0 for Julia)
  Complex w;              // the full orbit value Z_m + z
  Complex d;              // with a derivative: that of w, times the pixel width
  Extended width = 0.0L;  // the width the derivative adds per step (Mandelbrot types)
  PixelState* pixel = nullptr;
};

void StartLane(const DeepDrawing& deep, Lane& lane, Extended dx, Extended dy,
               PixelState* pixel) noexcept {
  lane.orbit = &deep.main;
  lane.m = 0;
  lane.i = 0;
  lane.pixel = pixel;
  const Complex offset{dx - deep.refX, dy - deep.refY};
  if (deep.julia) {
    lane.z = offset;
    lane.dc = Complex{};
  } else {
    lane.z = Complex{};
    lane.dc = offset;
  }
  const Complex& start = deep.main.values[0];
  lane.w = Complex{start.re + lane.z.re, start.im + lane.z.im};
  // Mandelbrot orbits start at 0, whatever the point; Julia orbits at the point itself.
  lane.d = deep.julia ? Complex{deep.pixelWidth, 0.0L} : Complex{};
  lane.width = deep.pixelWidth;
}

// The derivative over one exact step from the full value w: d -> n w^(n-1) d + width (the
// Mandelbrot types, by c) or n w^(n-1) d (the Julia types, by z0).
inline Complex DerivativeStep(const DeepDrawing& deep, const Complex& w, const Complex& d,
                              Extended width) noexcept {
  Complex slope = w;
  for (int k = 2; k < deep.power; ++k) {
    slope = Complex{slope.re * w.re - slope.im * w.im, slope.re * w.im + slope.im * w.re};
  }
  const Extended n = deep.power;
  const Complex nSlope{n * slope.re, n * slope.im};
  const Extended add = deep.julia ? 0.0L : width;
  return Complex{nSlope.re * d.re - nSlope.im * d.im + add, nSlope.re * d.im + nSlope.im * d.re};
}

// The exact perturbed step from index m: z' = (Z + z)^n - Z^n + dc, with the difference of
// powers taken as z (w^(n-1) + w^(n-2) Z + ... + Z^(n-1)) so that no large terms cancel.
inline Complex ExactStep(const Complex& bigZ, const Complex& z, const Complex& dc,
                         int power) noexcept {
  if (power == 2) {
    const Extended sRe = 2.0L * bigZ.re + z.re;
    const Extended sIm = 2.0L * bigZ.im + z.im;
    return Complex{z.re * sRe - z.im * sIm + dc.re, z.re * sIm + z.im * sRe + dc.im};
  }
  const Complex w{bigZ.re + z.re, bigZ.im + z.im};
  Complex s{1.0L, 0.0L};
  Complex zp{1.0L, 0.0L};
  for (int k = 1; k < power; ++k) {
    zp = Complex{zp.re * bigZ.re - zp.im * bigZ.im, zp.re * bigZ.im + zp.im * bigZ.re};
    s = Complex{s.re * w.re - s.im * w.im + zp.re, s.re * w.im + s.im * w.re + zp.im};
  }
  return Complex{z.re * s.re - z.im * s.im + dc.re, z.re * s.im + z.im * s.re + dc.im};
}

// The orbit a rebased delta follows: that of 0, which for the Mandelbrot types is the main
// orbit itself (so its values and table are not held twice).
inline const PerturbedOrbit* RebaseOrbit(const DeepDrawing& deep) noexcept {
  return deep.julia ? &deep.base : &deep.main;
}

std::size_t EndIndex(const DeepDrawing& deep) noexcept {
  return static_cast<std::size_t>(deep.maxIter) + deep.offset;
}

// Advances the lane by one exact step or one skipped run; true when its pixel is finished.
// With kDerivative the lane's derivative follows (the delta's steps are the same either way).
template <bool kDerivative>
inline bool Advance(const DeepDrawing& deep, Lane& lane, std::size_t end) noexcept {
  const PerturbedOrbit& orbit = *lane.orbit;
  const LinearStep* run = orbit.table.FindLongest(lane.m, Norm(lane.z), end - lane.i);
  if (run != nullptr) {
    const Complex& a = run->a;
    const Complex& b = run->b;
    if constexpr (kDerivative) {
      // The run's linear map z -> A z + B dc, differentiated: d -> A d + B width.
      const Complex d = lane.d;
      const Extended width = deep.julia ? 0.0L : lane.width;
      lane.d = Complex{a.re * d.re - a.im * d.im + b.re * width,
                       a.re * d.im + a.im * d.re + b.im * width};
    }
    const Complex z = lane.z;
    lane.z = Complex{a.re * z.re - a.im * z.im + b.re * lane.dc.re - b.im * lane.dc.im,
                     a.re * z.im + a.im * z.re + b.re * lane.dc.im + b.im * lane.dc.re};
    lane.m += run->length;
    lane.i += run->length;
  } else {
    if constexpr (kDerivative) lane.d = DerivativeStep(deep, lane.w, lane.d, lane.width);
    lane.z = ExactStep(orbit.values[lane.m], lane.z, lane.dc, deep.power);
    ++lane.m;
    ++lane.i;
  }
  const Complex& bigZ = orbit.values[lane.m];
  lane.w = Complex{bigZ.re + lane.z.re, bigZ.im + lane.z.im};
  if (lane.i > deep.offset && deep.rule.Escaped(lane.w)) return true;
  if (lane.i >= end) return true;
  // Rebase: the full value is nearer the orbit's start (0) than the reference, or the
  // reference ends here.
  if (lane.m >= orbit.last || NearerZero(lane.w, lane.z, Norm(lane.z))) {
    lane.orbit = RebaseOrbit(deep);
    lane.m = 0;
    lane.z = lane.w;
  }
  return false;
}

template <bool kDerivative = false>
std::uint32_t Finish(const DeepDrawing& deep, const Lane& lane, PixelState& pixel) noexcept {
  const auto count = static_cast<std::uint32_t>(lane.i - deep.offset);
  // A pixel that reached the end did not escape: no distance.
  if constexpr (kDerivative) pixel.derivative = lane.i >= EndIndex(deep) ? Complex{} : lane.d;
  pixel.lastZ = lane.w;
  pixel.iterCount = count;
  if (deep.bioMode && std::fabs(lane.w.re) >= deep.rule.bailout &&
      std::fabs(lane.w.im) >= deep.rule.bailout) {
    return static_cast<std::uint16_t>(deep.biomorphColor);
  }
  return count;
}

void SetFromExtended(MpfrReal& target, Extended value) noexcept {
  mpfr_set_ld(target, value, MPFR_RNDN);
}

// The Julia constant K at the orbits' precision: the deep parameter's digits where there is
// one, else the 80-bit parameter.
void SetJuliaConstant(const DeepDrawing& deep, MpfrReal& kx, MpfrReal& ky) noexcept {
  if (!deep.juliaKRe.empty() && mpfr_set_str(kx, deep.juliaKRe.c_str(), 10, MPFR_RNDN) == 0 &&
      mpfr_set_str(ky, deep.juliaKIm.c_str(), 10, MPFR_RNDN) == 0) {
    return;
  }
  SetFromExtended(kx, deep.juliaK.re);
  SetFromExtended(ky, deep.juliaK.im);
}

// The drawing's formula and escape rule for an orbit, tested from index firstTested.
OrbitFormula DeepOrbitFormula(const DeepDrawing& deep, std::size_t firstTested) noexcept {
  OrbitFormula formula;
  formula.power = deep.power;
  formula.rule = deep.rule;
  formula.firstTested = firstTested;
  formula.limit = EndIndex(deep);
  return formula;
}

// A wide drawing's wide values: which lie too near 0, and their table.
void BuildWide(PerturbedOrbit& orbit, int power, bool withPoint, const WideReal& dcMax) {
  orbit.tiny.assign(orbit.wideValues.size(), 0);
  for (std::size_t m = 0; m < orbit.wideValues.size(); ++m) {
    const WideComplex& z = orbit.wideValues[m];
    orbit.tiny[m] = !z.IsZero() && z.exponent < kWideExponent ? 1 : 0;
  }
  orbit.wideTable.Build(orbit.wideValues, power, withPoint, dcMax);
}

// The reference orbit from the point at delta (refX, refY): Mandelbrot orbits start at 0 with
// c at the point, Julia orbits at the point with c = K.
void ComputeMainOrbit(DeepDrawing& deep, const MpfrReal& centreX, const MpfrReal& centreY,
                      Extended dcMax) {
  const auto bits = static_cast<mpfr_prec_t>(deep.bits);
  MpfrReal px(bits), py(bits), zero(bits), kx(bits), ky(bits);
  mpfr_set_ld(px, deep.refX, MPFR_RNDN);
  mpfr_mul_2si(px, px, static_cast<long>(-deep.deltaShift), MPFR_RNDN);
  mpfr_add(px, px, centreX, MPFR_RNDN);
  mpfr_set_ld(py, deep.refY, MPFR_RNDN);
  mpfr_mul_2si(py, py, static_cast<long>(-deep.deltaShift), MPFR_RNDN);
  mpfr_add(py, py, centreY, MPFR_RNDN);
  mpfr_set_zero(zero, 1);
  SetJuliaConstant(deep, kx, ky);
  const OrbitFormula formula = DeepOrbitFormula(deep, deep.offset + 1);
  Complex last;
  std::vector<WideComplex>* wideValues = deep.wide ? &deep.main.wideValues : nullptr;
  if (deep.julia) {
    deep.main.last =
        IterateOrbit(px, py, kx, ky, formula, bits, last, &deep.main.values, nullptr, wideValues);
  } else {
    deep.main.last = IterateOrbit(zero, zero, px, py, formula, bits, last, &deep.main.values,
                                  nullptr, wideValues);
  }
  if (!deep.wide) {
    deep.main.table.Build(deep.main.values, deep.power, !deep.julia, dcMax);
    return;
  }
  // dcMax is in the drawing's deltas.
  const WideReal wideDcMax = WideReal(dcMax) * WideReal::PowerOfTwo(-deep.deltaShift);
  deep.main.table.Build(deep.main.values, deep.power, !deep.julia, wideDcMax.Nearest());
  BuildWide(deep.main, deep.power, !deep.julia, wideDcMax);
}

// Julia deltas rebase onto the orbit of 0, with the same K as the main orbit.
void ComputeJuliaBase(DeepDrawing& deep) {
  const auto bits = static_cast<mpfr_prec_t>(deep.bits);
  MpfrReal zero(bits), kx(bits), ky(bits);
  mpfr_set_zero(zero, 1);
  SetJuliaConstant(deep, kx, ky);
  const OrbitFormula formula = DeepOrbitFormula(deep, 1);
  Complex last;
  deep.base.last = IterateOrbit(zero, zero, kx, ky, formula, bits, last, &deep.base.values, nullptr,
                                deep.wide ? &deep.base.wideValues : nullptr);
  deep.base.table.Build(deep.base.values, deep.power, false, 0.0L);
  if (deep.wide) BuildWide(deep.base, deep.power, false, WideReal{});
}

template <bool kDerivative = false>
std::uint32_t RunLane(const DeepDrawing& deep, Lane& lane) noexcept {
  const std::size_t end = EndIndex(deep);
  while (!Advance<kDerivative>(deep, lane, end)) {
  }
  return Finish<kDerivative>(deep, lane, *lane.pixel);
}

// RunLane without the derivative, its state in locals so that the compiler keeps it in
// registers, and each square size computed once: the same operations on the same values as
// Advance, so the same bits.
std::uint32_t RunPlainLane(const DeepDrawing& deep, Lane& lane) noexcept {
  const std::size_t end = EndIndex(deep);
  const PerturbedOrbit* orbit = lane.orbit;
  const PerturbedOrbit* const rebase = RebaseOrbit(deep);
  std::size_t m = lane.m, i = lane.i;
  Complex z = lane.z;
  const Complex dc = lane.dc;
  Complex w = lane.w;
  const int power = deep.power;
  const std::size_t offset = deep.offset;
  const EscapeRule& rule = deep.rule;
  Extended zNorm = Norm(z);
  for (;;) {
    const LinearStep* run = orbit->table.FindLongest(m, zNorm, end - i);
    if (run != nullptr) {
      const Complex& a = run->a;
      const Complex& b = run->b;
      z = Complex{a.re * z.re - a.im * z.im + b.re * dc.re - b.im * dc.im,
                  a.re * z.im + a.im * z.re + b.re * dc.im + b.im * dc.re};
      m += run->length;
      i += run->length;
    } else {
      z = ExactStep(orbit->values[m], z, dc, power);
      ++m;
      ++i;
    }
    const Complex& bigZ = orbit->values[m];
    w = Complex{bigZ.re + z.re, bigZ.im + z.im};
    // EscapeRule::Escaped, with the square size it takes kept for the rebase test.
    const Extended wNorm = Norm(w);
    if (i > offset) {
      bool escaped = false;
      switch (rule.kind) {
        case EscapeRule::Kind::ModAtLeast:
          escaped = !(wNorm < rule.bailout);
          break;
        case EscapeRule::Kind::ModAbove:
          escaped = !(wNorm <= rule.bailout);
          break;
        case EscapeRule::Kind::Test:
        default:
          escaped = rule.test(w, rule.bailout);
          break;
      }
      if (escaped) break;
    }
    if (i >= end) break;
    zNorm = Norm(z);
    const bool nearer = zNorm >= kTinyNorm ? wNorm < zNorm : NearerZero(w, z, zNorm);
    if (m >= orbit->last || nearer) {
      orbit = rebase;
      m = 0;
      z = w;
      zNorm = wNorm;
    }
  }
  lane.orbit = orbit;
  lane.m = m;
  lane.i = i;
  lane.z = z;
  lane.w = w;
  return Finish(deep, lane, *lane.pixel);
}

template <bool kDerivative>
std::uint32_t LoneRoutine(Extended dx, Extended dy, PixelState& pixel) noexcept {
  const DeepDrawing& deep = DeepOf(pixel);
  Lane lane;
  StartLane(deep, lane, dx, dy, &pixel);
  return RunLane<kDerivative>(deep, lane);
}

template <bool kDerivative>
void Pairs(std::size_t count, const Extended* xs, const Extended* ys, PixelState* pixels) noexcept {
  const DeepDrawing& deep = DeepOf(count, pixels);
  const std::size_t end = EndIndex(deep);
  Lane lanes[2];
  bool busy[2] = {false, false};
  std::size_t next = 0;
  for (int k = 0; k < 2 && next < count; ++k, ++next) {
    StartLane(deep, lanes[k], xs[next], ys[next], &pixels[next]);
    busy[k] = true;
  }
  // Both lanes step in the same loop turn, so the two independent chains overlap; a lane
  // that finishes takes the next point at once.
  while (busy[0] || busy[1]) {
    for (int k = 0; k < 2; ++k) {
      if (!busy[k]) continue;
      if (Advance<kDerivative>(deep, lanes[k], end)) {
        PixelState& pixel = *lanes[k].pixel;
        pixel.pixelIter = Finish<kDerivative>(deep, lanes[k], pixel);
        if (next < count) {
          StartLane(deep, lanes[k], xs[next], ys[next], &pixels[next]);
          ++next;
        } else {
          busy[k] = false;
        }
      }
    }
  }
}

// A pixel of a wide drawing: its delta in wide numbers while it (or the orbit value it
// follows) is too small for 80 bits, then the 80-bit lane exactly as in other deep drawings.
struct WideLane {
  Lane narrow;
  bool wide = true;
  WideComplex z;   // the delta while wide
  WideComplex dc;  // the point's offset from the reference (0 for Julia)
  // With a derivative: the pixel's true width (the drawing's one without the delta shift), the
  // derivative while wide, and while in 80 bits its scale: the derivative is narrow.d times
  // 2^dExponent, and narrow.width the true width over 2^dExponent.
  WideReal width;
  WideComplex d;
  std::int64_t dExponent = 0;
};

// Below this squared size an 80-bit delta goes wide again.
constexpr Extended kNarrowNorm = 0x1p-14000L;
static_assert(kWideExponent == -7000, "kNarrowNorm is 2^(2 kWideExponent)");

const WideComplex kWideOne = WideOf(Complex{1.0L, 0.0L});

template <bool kDerivative = false>
void StartWideLane(const DeepDrawing& deep, WideLane& lane, Extended dx, Extended dy,
                   PixelState* pixel) noexcept {
  Lane& n = lane.narrow;
  n.orbit = &deep.main;
  n.m = 0;
  n.i = 0;
  n.pixel = pixel;
  const WideComplex offset =
      Scaled(WideOf(Complex{dx - deep.refX, dy - deep.refY}), -deep.deltaShift);
  if (deep.julia) {
    lane.z = offset;
    lane.dc = WideComplex{};
  } else {
    lane.z = WideComplex{};
    lane.dc = offset;
  }
  lane.wide = true;
  n.dc = lane.dc.Nearest();
  n.z = Complex{};
  n.w = (deep.main.wideValues[0] + lane.z).Nearest();
  if constexpr (kDerivative) {
    lane.width = WideReal(deep.pixelWidth) * WideReal::PowerOfTwo(-deep.deltaShift);
    lane.d = deep.julia ? NormalizedComplex(lane.width.mantissa, 0.0L, lane.width.exponent)
                        : WideComplex{};
  }
}

// The derivative's 80-bit scale after a step in 80 bits: the scale moves with the derivative
// whenever it leaves 2^-4096 .. 2^4096, so the products never leave the 80-bit range.
constexpr int kDerivativeBand = 4096;

void ScaleNarrowDerivative(WideLane& lane, std::int64_t exponent) noexcept {
  lane.dExponent = exponent;
  lane.narrow.width = (lane.width * WideReal::PowerOfTwo(-exponent)).Nearest();
}

void KeepNarrowDerivative(WideLane& lane) noexcept {
  Complex& d = lane.narrow.d;
  const Extended larger = std::max(std::fabs(d.re), std::fabs(d.im));
  if (larger == 0.0L || !std::isfinite(larger)) return;
  const int k = wide::ExponentOf(larger);
  if (k > -kDerivativeBand && k < kDerivativeBand) return;
  d = Complex{std::ldexp(d.re, -k), std::ldexp(d.im, -k)};
  ScaleNarrowDerivative(lane, lane.dExponent + k);
}

// The lane's derivative (times the true pixel width) in wide numbers, wherever it is held.
WideComplex WideDerivative(const WideLane& lane) noexcept {
  if (lane.wide) return lane.d;
  return Scaled(NormalizedComplex(lane.narrow.d.re, lane.narrow.d.im, 0), lane.dExponent);
}

// The derivative over one exact step in wide numbers from the full value w, as DerivativeStep
// takes it.
inline WideComplex WideDerivativeStep(const DeepDrawing& deep, const WideComplex& w,
                                      const WideComplex& d, const WideReal& width) noexcept {
  WideComplex slope = w;
  for (int k = 2; k < deep.power; ++k) slope = slope * w;
  const WideComplex n = WideOf(Complex{static_cast<Extended>(deep.power), 0.0L});
  const WideComplex step = n * slope * d;
  if (deep.julia) return step;
  return step + NormalizedComplex(width.mantissa, 0.0L, width.exponent);
}

// The exact perturbed step in wide numbers, as ExactStep takes it.
inline WideComplex WideExactStep(const WideComplex& bigZ, const WideComplex& z,
                                 const WideComplex& dc, int power) noexcept {
  if (power == 2) return z * (Scaled(bigZ, 1) + z) + dc;
  const WideComplex w = bigZ + z;
  WideComplex s = kWideOne;
  WideComplex zp = kWideOne;
  for (int k = 1; k < power; ++k) {
    zp = zp * bigZ;
    s = s * w + zp;
  }
  return z * s + dc;
}

// Advances a wide lane by one step or skipped run, in wide numbers or in 80 bits as its sizes
// ask; true when its pixel is finished.
template <bool kDerivative = false>
inline bool AdvanceWide(const DeepDrawing& deep, WideLane& lane, std::size_t end) noexcept {
  Lane& n = lane.narrow;
  if (!lane.wide) {
    if (Advance<kDerivative>(deep, n, end)) return true;
    if constexpr (kDerivative) KeepNarrowDerivative(lane);
    if (Norm(n.z) < kNarrowNorm || n.orbit->tiny[n.m] != 0) {
      if constexpr (kDerivative) lane.d = WideDerivative(lane);
      lane.wide = true;
      lane.z = WideOf(n.z);
    }
    return false;
  }
  const PerturbedOrbit& orbit = *n.orbit;
  const WideLinearStep* run = orbit.wideTable.Find(n.m, Norm(lane.z), end - n.i);
  if constexpr (kDerivative) {
    // As in 80 bits: through a run d -> A d + B width, through a step n w^(n-1) d + width.
    const WideReal width = deep.julia ? WideReal{} : lane.width;
    if (run != nullptr) {
      lane.d = run->a * lane.d + run->b * NormalizedComplex(width.mantissa, 0.0L, width.exponent);
    } else {
      lane.d = WideDerivativeStep(deep, orbit.wideValues[n.m] + lane.z, lane.d, lane.width);
    }
  }
  if (run != nullptr) {
    lane.z = run->a * lane.z + run->b * lane.dc;
    n.m += run->length;
    n.i += run->length;
  } else {
    lane.z = WideExactStep(orbit.wideValues[n.m], lane.z, lane.dc, deep.power);
    ++n.m;
    ++n.i;
  }
  const WideComplex w = orbit.wideValues[n.m] + lane.z;
  n.w = w.Nearest();
  if (n.i > deep.offset && deep.rule.Escaped(n.w)) return true;
  if (n.i >= end) return true;
  if (n.m >= orbit.last || Norm(w) < Norm(lane.z)) {
    n.orbit = RebaseOrbit(deep);
    n.m = 0;
    lane.z = w;
  }
  if (lane.z.exponent >= kWideExponent && n.orbit->tiny[n.m] == 0) {
    lane.wide = false;
    n.z = lane.z.Nearest();
    if constexpr (kDerivative) {
      n.d = lane.d.IsZero() ? Complex{} : Complex{lane.d.re, lane.d.im};
      ScaleNarrowDerivative(lane, lane.d.IsZero() ? 0 : lane.d.exponent);
    }
  }
  return false;
}

// The pixel's count and last value, and with a derivative that of its full orbit value times
// the true pixel width (0 for a pixel that did not escape).
template <bool kDerivative = false>
std::uint32_t FinishWide(const DeepDrawing& deep, const WideLane& lane,
                         PixelState& pixel) noexcept {
  const std::uint32_t result = Finish(deep, lane.narrow, pixel);
  if constexpr (kDerivative) {
    pixel.derivative = lane.narrow.i >= EndIndex(deep) ? Complex{} : WideDerivative(lane).Nearest();
  }
  return result;
}

template <bool kDerivative = false>
std::uint32_t RunWideLane(const DeepDrawing& deep, WideLane& lane) noexcept {
  const std::size_t end = EndIndex(deep);
  while (!AdvanceWide<kDerivative>(deep, lane, end)) {
  }
  return FinishWide<kDerivative>(deep, lane, *lane.narrow.pixel);
}

// The orbit index a probe pixel reaches.
std::size_t ProbeIndex(const DeepDrawing& deep, Extended dx, Extended dy) noexcept {
  PixelState pixel;
  if (deep.wide) {
    WideLane lane;
    StartWideLane(deep, lane, dx, dy, &pixel);
    RunWideLane(deep, lane);
    return lane.narrow.i;
  }
  Lane lane;
  StartLane(deep, lane, dx, dy, &pixel);
  RunLane(deep, lane);
  return lane.i;
}

// Chooses the reference: the centre first; while it escapes before the deepest of a grid of
// probe pixels, the deepest probe (the one nearest the centre among equals) takes its place.
void ChooseReference(DeepDrawing& deep, const MpfrReal& centreX, const MpfrReal& centreY,
                     Extended halfWidth, Extended halfHeight) {
  const Extended dcBase = std::hypot(halfWidth, halfHeight);
  deep.refX = 0.0L;
  deep.refY = 0.0L;
  deep.referenceRounds = 0;
  for (int round = 0; round < kMostReferenceRounds; ++round) {
    const Extended dcMax = dcBase + std::hypot(deep.refX, deep.refY);
    ComputeMainOrbit(deep, centreX, centreY, dcMax);
    if (deep.julia) {
      deep.base.values.clear();
      ComputeJuliaBase(deep);
    } else {
      deep.base = PerturbedOrbit{};
    }
    ++deep.referenceRounds;
    if (deep.main.last >= EndIndex(deep)) return;
    std::size_t bestIndex = deep.main.last;
    Extended bestX = 0.0L, bestY = 0.0L, bestDistance = 0.0L;
    for (int row = 0; row < kProbeSide; ++row) {
      for (int col = 0; col < kProbeSide; ++col) {
        const Extended dx = halfWidth * (2.0L * (col + 0.5L) / kProbeSide - 1.0L);
        const Extended dy = halfHeight * (2.0L * (row + 0.5L) / kProbeSide - 1.0L);
        const std::size_t index = ProbeIndex(deep, dx, dy);
        const Extended distance = std::hypot(dx, dy);
        if (index > bestIndex ||
            (index == bestIndex && index > deep.main.last && distance < bestDistance)) {
          bestIndex = index;
          bestX = dx;
          bestY = dy;
          bestDistance = distance;
        }
      }
    }
    if (bestIndex <= deep.main.last) return;
    deep.refX = bestX;
    deep.refY = bestY;
  }
}

}  // namespace

bool FormulaDrawsDeep() noexcept {
  const EngineState& state = engineState;
  if (fractalParams.invert == 1) return false;
  const Formula formula = FormulaOf(state.formulaRoutine);
  if (formula == Formula::FastMandelbrot || formula == Formula::FastJulia) return true;
  if (formula == Formula::MandelbrotPower) {
    return WholePower(state.workParams[0]) != 0 && state.escapeTest != nullptr;
  }
  if (formula == Formula::JuliaPower) {
    return WholePower(state.workParams[2]) != 0 && state.escapeTest != nullptr;
  }
  return false;
}

namespace {

// The values' perturbed drawing of the view at width x height into `target`, which the drawing
// then reads (constants.deep); false (and the drawing unchanged) when the values' type is not
// drawn deep or the orbit finds no memory. The caller has found the view deep there.
bool PrepareDeep(Drawing& drawing, const FractalParams& params, const EngineState& state,
                 const SpecialValues& special, const DeepView& view, const DeepParameter& parameter,
                 std::int32_t width, std::int32_t height,
                 std::shared_ptr<DeepDrawing> target) noexcept {
  if (params.invert == 1) return false;

  DeepDrawing deep;
  const Formula formula = FormulaOf(state.formulaRoutine);
  if (formula == Formula::FastMandelbrot) {
    deep.rule.kind = EscapeRule::Kind::ModAtLeast;
  } else if (formula == Formula::FastJulia) {
    deep.julia = true;
    deep.rule.kind = EscapeRule::Kind::ModAbove;
  } else if (formula == Formula::MandelbrotPower) {
    deep.power = WholePower(state.workParams[0]);
    deep.offset = 1;
    deep.rule.kind = EscapeRule::Kind::Test;
  } else if (formula == Formula::JuliaPower) {
    deep.julia = true;
    deep.power = WholePower(state.workParams[2]);
    deep.rule.kind = EscapeRule::Kind::Test;
  } else {
    return false;
  }
  if (deep.power == 0) return false;
  if (deep.rule.kind == EscapeRule::Kind::Test) {
    if (state.escapeTest == nullptr) return false;
    deep.rule.test = state.escapeTest;
    deep.bioMode = state.bioMode;
  }
  deep.rule.bailout = state.bailout;
  deep.maxIter = state.maxIter;
  deep.biomorphColor = special.biomorphColor;
  deep.juliaK = Complex{state.workParams[0], state.workParams[1]};
  deep.bits = DeepPrecisionBitsOf(view, width, height, deep.julia ? deep.power : 0);
  if (deep.bits > DeepMostPrecisionBits()) return false;

  try {
    deep.centreX = view.centreX;
    deep.centreY = view.centreY;
    // The drawing's K is the parameter's exact value when its roundings are the parameters the
    // drawing takes.
    if (deep.julia && parameter.active && parameter.re80 == deep.juliaK.re &&
        parameter.im80 == deep.juliaK.im && DeepParameterHeld(parameter, params)) {
      deep.juliaKRe = parameter.re;
      deep.juliaKIm = parameter.im;
    }
    const auto bits = static_cast<mpfr_prec_t>(deep.bits);
    MpfrReal centreX(bits), centreY(bits);
    mpfr_set_str(centreX, deep.centreX.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(centreY, deep.centreY.c_str(), 10, MPFR_RNDN);
    // A wide drawing's deltas are scaled so that the view's half height lies near
    // 2^kDeltaExponent: far below the centre's last digits, so the colouring's point is the
    // centre, yet with the whole 80-bit precision around the pixels.
    const WideReal halfHeightOfView = HalfHeightOf(view.magnification);
    deep.wide = DeepViewSpacingIsWide(view, width, height);
    deep.deltaShift = deep.wide ? kDeltaExponent - halfHeightOfView.exponent : 0;
    const WideReal scale = WideReal::PowerOfTwo(deep.deltaShift);
    const Extended halfWidth = (HalfWidthOf(view.magnification, view.xMagFactor) * scale).Nearest();
    const Extended halfHeight = (halfHeightOfView * scale).Nearest();
    deep.halfWidth = halfWidth;
    deep.halfHeight = halfHeight;
    *target = DeepDrawing{};
    ChooseReference(deep, centreX, centreY, halfWidth, halfHeight);
    const bool wide = deep.wide;
    *target = std::move(deep);

    drawing.xMin = -halfWidth;
    drawing.yMax = halfHeight;
    drawing.stepX = 2.0L * halfWidth / drawing.windowWidth;
    drawing.stepY = 2.0L * halfHeight / drawing.windowHeight;
    drawing.routine = wide ? &WidePerturbedRoutine : &PerturbedRoutine;
    drawing.paired = wide ? &WidePerturbedPairs : &PerturbedPairs;
    drawing.inverted = false;
    drawing.deep = true;
    drawing.pointX = centreX.Nearest();
    drawing.pointY = centreY.Nearest();
    drawing.constants.deep = target.get();
    drawing.deepState = std::move(target);
  } catch (...) {
    // Without the memory for the orbit the picture is drawn from its 80-bit corners.
    *target = DeepDrawing{};
    return false;
  }
  return true;
}

}  // namespace

bool PrepareDeepDrawing(Drawing& drawing) noexcept {
  const FractalParams& params = fractalParams;
  DeepView view;
  try {
    if (!DeepViewToDraw(params, deepView, DeepViewHeld(), deepParameter, params.width,
                        params.height, view)) {
      return false;
    }
  } catch (...) {
    return false;
  }
  // The program's drawing, which the screen and the yardsticks read after it: not owned.
  return PrepareDeep(drawing, params, engineState, specialValues, view, deepParameter, params.width,
                     params.height,
                     std::shared_ptr<DeepDrawing>(std::shared_ptr<DeepDrawing>{}, &deepDrawing));
}

bool PrepareDeepDrawing(Drawing& drawing, const Picture& picture,
                        const EngineState& state) noexcept {
  const std::int32_t width = drawing.windowWidth, height = drawing.windowHeight;
  DeepView view;
  std::shared_ptr<DeepDrawing> own;
  try {
    if (!DeepViewToDraw(picture.values, picture.deep, PictureHoldsDeepView(picture),
                        picture.parameter, width, height, view)) {
      return false;
    }
    own = std::make_shared<DeepDrawing>();
  } catch (...) {
    return false;
  }
  return PrepareDeep(drawing, picture.values, state, picture.special, view, picture.parameter,
                     width, height, std::move(own));
}

std::string DeepDrawingFault(std::int32_t width, std::int32_t height) {
  if (!DeepViewIsDeep(width, height)) return {};
  // The parameters as a drawing takes them, then its formula.
  engineState.workParams = fractalParams.params;
  SelectFormula();
  if (fractalParams.invert == 1) return "an inverted picture cannot be drawn this deep";
  if (!FormulaDrawsDeep()) {
    return std::string(FractalType(fractalParams.fractalType).name) +
           " cannot be drawn this deep (only MANDEL, JULIA and their power and BIO types can)";
  }
  const Formula formula = FormulaOf(engineState.formulaRoutine);
  int juliaPower = 0;
  if (formula == Formula::FastJulia) juliaPower = 2;
  if (formula == Formula::JuliaPower) juliaPower = WholePower(engineState.workParams[2]);
  if (DeepPrecisionBits(width, height, juliaPower) > DeepMostPrecisionBits()) {
    return "the view needs more than " + std::to_string(DeepMostPrecisionBits()) +
           " bits of precision, more than this program gives";
  }
  return {};
}

std::uint32_t PerturbedRoutine(Extended dx, Extended dy, PixelState& pixel) noexcept {
  const DeepDrawing& deep = DeepOf(pixel);
  Lane lane;
  StartLane(deep, lane, dx, dy, &pixel);
  return RunPlainLane(deep, lane);
}

void PerturbedPairs(std::size_t count, const Extended* xs, const Extended* ys,
                    PixelState* pixels) noexcept {
  const DeepDrawing& deep = DeepOf(count, pixels);
  for (std::size_t k = 0; k < count; ++k) {
    Lane lane;
    StartLane(deep, lane, xs[k], ys[k], &pixels[k]);
    pixels[k].pixelIter = RunPlainLane(deep, lane);
  }
}

std::uint32_t PerturbedDistanceRoutine(Extended dx, Extended dy, PixelState& pixel) noexcept {
  return LoneRoutine<true>(dx, dy, pixel);
}

void PerturbedDistancePairs(std::size_t count, const Extended* xs, const Extended* ys,
                            PixelState* pixels) noexcept {
  Pairs<true>(count, xs, ys, pixels);
}

bool TrackDeepDistance(Drawing& drawing, Extended pixelWidth) noexcept {
  DeepDrawing* deep = drawing.deepState != nullptr ? drawing.deepState.get() : &deepDrawing;
  deep->pixelWidth = pixelWidth;
  drawing.routine = deep->wide ? &WidePerturbedDistanceRoutine : &PerturbedDistanceRoutine;
  drawing.paired = deep->wide ? &WidePerturbedDistancePairs : &PerturbedDistancePairs;
  return true;
}

namespace {

template <bool kDerivative>
std::uint32_t WideLoneRoutine(Extended dx, Extended dy, PixelState& pixel) noexcept {
  const DeepDrawing& deep = DeepOf(pixel);
  WideLane lane;
  StartWideLane<kDerivative>(deep, lane, dx, dy, &pixel);
  return RunWideLane<kDerivative>(deep, lane);
}

template <bool kDerivative>
void WidePairs(std::size_t count, const Extended* xs, const Extended* ys,
               PixelState* pixels) noexcept {
  const DeepDrawing& deep = DeepOf(count, pixels);
  const std::size_t end = EndIndex(deep);
  WideLane lanes[2];
  bool busy[2] = {false, false};
  std::size_t next = 0;
  for (int k = 0; k < 2 && next < count; ++k, ++next) {
    StartWideLane<kDerivative>(deep, lanes[k], xs[next], ys[next], &pixels[next]);
    busy[k] = true;
  }
  while (busy[0] || busy[1]) {
    for (int k = 0; k < 2; ++k) {
      if (!busy[k]) continue;
      if (AdvanceWide<kDerivative>(deep, lanes[k], end)) {
        PixelState& pixel = *lanes[k].narrow.pixel;
        pixel.pixelIter = FinishWide<kDerivative>(deep, lanes[k], pixel);
        if (next < count) {
          StartWideLane<kDerivative>(deep, lanes[k], xs[next], ys[next], &pixels[next]);
          ++next;
        } else {
          busy[k] = false;
        }
      }
    }
  }
}

}  // namespace

std::uint32_t WidePerturbedRoutine(Extended dx, Extended dy, PixelState& pixel) noexcept {
  return WideLoneRoutine<false>(dx, dy, pixel);
}

void WidePerturbedPairs(std::size_t count, const Extended* xs, const Extended* ys,
                        PixelState* pixels) noexcept {
  WidePairs<false>(count, xs, ys, pixels);
}

std::uint32_t WidePerturbedDistanceRoutine(Extended dx, Extended dy, PixelState& pixel) noexcept {
  return WideLoneRoutine<true>(dx, dy, pixel);
}

void WidePerturbedDistancePairs(std::size_t count, const Extended* xs, const Extended* ys,
                                PixelState* pixels) noexcept {
  WidePairs<true>(count, xs, ys, pixels);
}

std::uint32_t ExactDeepPixel(Extended dx, Extended dy, PixelState& pixel) noexcept {
  const DeepDrawing& deep = DeepOf(pixel);
  const auto bits = static_cast<mpfr_prec_t>(deep.bits);
  MpfrReal px(bits), py(bits), zero(bits), kx(bits), ky(bits), d(bits);
  mpfr_set_str(px, deep.centreX.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(py, deep.centreY.c_str(), 10, MPFR_RNDN);
  mpfr_set_ld(d, dx, MPFR_RNDN);
  mpfr_mul_2si(d, d, static_cast<long>(-deep.deltaShift), MPFR_RNDN);
  mpfr_add(px, px, d, MPFR_RNDN);
  mpfr_set_ld(d, dy, MPFR_RNDN);
  mpfr_mul_2si(d, d, static_cast<long>(-deep.deltaShift), MPFR_RNDN);
  mpfr_add(py, py, d, MPFR_RNDN);
  mpfr_set_zero(zero, 1);
  SetJuliaConstant(deep, kx, ky);
  OrbitFormula formula;
  formula.power = deep.power;
  formula.rule = deep.rule;
  formula.firstTested = deep.offset + 1;
  formula.limit = EndIndex(deep);
  Complex last;
  const std::size_t index = deep.julia
                                ? IterateOrbit(px, py, kx, ky, formula, bits, last, nullptr)
                                : IterateOrbit(zero, zero, px, py, formula, bits, last, nullptr);
  Lane lane;
  lane.i = index;
  lane.w = last;
  return Finish(deep, lane, pixel);
}

}  // namespace engine
