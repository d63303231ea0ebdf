#include "engine/deep/BilinearApprox.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine {

namespace {

int bilinearBits = kBilinearBits;

Extended Abs(const Complex& z) noexcept {
  return std::hypot(z.re, z.im);
}

Complex Mul(const Complex& a, const Complex& b) noexcept {
  return Complex{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

Complex Add(const Complex& a, const Complex& b) noexcept {
  return Complex{a.re + b.re, a.im + b.im};
}

Complex PowerOf(const Complex& z, int n) noexcept {
  Complex result{1.0L, 0.0L};
  for (int i = 0; i < n; ++i) result = Mul(result, z);
  return result;
}

}  // namespace

void SetBilinearBits(int bits) noexcept {
  bilinearBits = bits;
}

void BilinearTable::Build(const std::vector<Complex>& orbit, int power, bool withPoint,
                          Extended dcMax) {
  levels_.clear();
  stretches_.clear();
  stretchAt_.clear();
  runs_.clear();
  origin_ = 0;
  if (orbit.size() < 2 || bilinearBits <= 0) return;
  // The higher-order terms a skipped run may leave out, relative to the linear ones.
  const Extended epsilon = std::ldexp(1.0L, -bilinearBits);
  const std::size_t steps = orbit.size() - 1;  // the step from m goes to m + 1 <= last
  std::vector<LinearStep> level(steps);
  const Extended n = power;
  for (std::size_t m = 0; m < steps; ++m) {
    const Complex& z = orbit[m];
    LinearStep& step = level[m];
    const Complex zn1 = PowerOf(z, power - 1);
    step.a = Complex{n * zn1.re, n * zn1.im};
    step.b = withPoint ? Complex{1.0L, 0.0L} : Complex{};
    const Extended radius = epsilon * 2.0L * Abs(z) / (n - 1.0L);
    step.radius2 = std::isfinite(radius) ? radius * radius : 0.0L;
    step.length = 1;
  }
  if (orbit[0].re == 0.0L && orbit[0].im == 0.0L) origin_ = 1;
  levels_.push_back(std::move(level));
  // The first merge pairs the single steps from origin_ on.
  std::size_t first = origin_;
  while (levels_.back().size() >= first + 2) {
    const std::vector<LinearStep>& below = levels_.back();
    std::vector<LinearStep> merged((below.size() - first) / 2);
    for (std::size_t j = 0; j < merged.size(); ++j) {
      const LinearStep& x = below[first + 2 * j];
      const LinearStep& y = below[first + 2 * j + 1];
      LinearStep& step = merged[j];
      step.a = Mul(y.a, x.a);
      step.b = Add(Mul(y.a, x.b), y.b);
      // After x the delta is about A_x z + B_x dc; it must then lie within y's radius.
      const Extended ry = std::sqrt(y.radius2);
      const Extended ax = Abs(x.a);
      Extended through = (ry - Abs(x.b) * dcMax) / ax;
      if (!(through > 0.0L) || !std::isfinite(through)) through = 0.0L;
      const Extended radius = std::min(std::sqrt(x.radius2), through);
      // Never above the first half's, also where the square rounds up (Find relies on it).
      step.radius2 = std::min(radius * radius, x.radius2);
      step.length = x.length + y.length;
    }
    levels_.push_back(std::move(merged));
    first = 0;
  }
  // The stretches only speed the lookup: without the memory for them the tree serves alone.
  try {
    BuildStretches(dcMax);
  } catch (const std::bad_alloc&) {
    stretches_ = {};
    stretchAt_ = {};
    runs_ = {};
  }
}

void BilinearTable::BuildStretches(Extended dcMax) {
  const std::vector<LinearStep>& single = levels_[0];
  const std::size_t steps = single.size();
  // The indices must fit the 32-bit entries.
  if (steps >= kNoStretch) return;
  stretchAt_.assign(steps, kNoStretch);
  runs_.reserve(steps);
  const Extended drop = std::ldexp(1.0L, -kStretchDrop);
  std::size_t start = origin_;
  while (start < steps) {
    if (!(single[start].radius2 > 0.0L)) {
      ++start;
      continue;
    }
    Stretch stretch;
    stretch.first = static_cast<std::uint32_t>(runs_.size());
    LinearStep run = single[start];
    runs_.push_back(run);
    std::size_t j = start + 1;
    for (; j < steps; ++j) {
      // The run so far followed by the step from j, merged as the tree merges two runs.
      const LinearStep& y = single[j];
      LinearStep next;
      next.a = Mul(y.a, run.a);
      next.b = Add(Mul(y.a, run.b), y.b);
      const Extended ry = std::sqrt(y.radius2);
      const Extended ax = Abs(run.a);
      Extended through = (ry - Abs(run.b) * dcMax) / ax;
      if (!(through > 0.0L) || !std::isfinite(through)) through = 0.0L;
      const Extended radius = std::min(std::sqrt(run.radius2), through);
      next.radius2 = std::min(radius * radius, run.radius2);
      next.length = run.length + 1;
      if (!(next.radius2 > run.radius2 * drop * drop)) break;
      run = next;
      runs_.push_back(run);
    }
    stretch.count = static_cast<std::uint32_t>(runs_.size() - stretch.first);
    stretchAt_[start] = static_cast<std::uint32_t>(stretches_.size());
    stretches_.push_back(stretch);
    // The step from j (the value near 0) is taken alone; the next stretch starts after it.
    start = j + 1;
  }
}

void WideBilinearTable::Build(const std::vector<WideComplex>& orbit, int power, bool withPoint,
                              const WideReal& dcMax) {
  levels_.clear();
  if (orbit.size() < 2 || bilinearBits <= 0) return;
  const std::size_t steps = orbit.size() - 1;
  std::vector<WideLinearStep> level(steps);
  const WideComplex n = WideOf(Complex{static_cast<Extended>(power), 0.0L});
  const WideReal epsilon = WideReal(std::ldexp(1.0L, -bilinearBits) * 2.0L / (power - 1.0L));
  for (std::size_t m = 0; m < steps; ++m) {
    const WideComplex& z = orbit[m];
    WideLinearStep& step = level[m];
    WideComplex zn1 = WideOf(Complex{1.0L, 0.0L});
    for (int i = 1; i < power; ++i) zn1 = zn1 * z;
    step.a = n * zn1;
    step.b = withPoint ? WideOf(Complex{1.0L, 0.0L}) : WideComplex{};
    const WideReal radius = epsilon * Abs(z);
    step.radius2 = radius * radius;
    step.length = 1;
  }
  levels_.push_back(std::move(level));
  while (levels_.back().size() >= 2) {
    const std::vector<WideLinearStep>& below = levels_.back();
    std::vector<WideLinearStep> merged(below.size() / 2);
    for (std::size_t j = 0; j < merged.size(); ++j) {
      const WideLinearStep& x = below[2 * j];
      const WideLinearStep& y = below[2 * j + 1];
      WideLinearStep& step = merged[j];
      step.a = y.a * x.a;
      step.b = y.a * x.b + y.b;
      const WideReal ry = Sqrt(y.radius2);
      const WideReal ax = Abs(x.a);
      WideReal through = ax.IsZero() ? WideReal{} : (ry - Abs(x.b) * dcMax) / ax;
      if (!(through > WideReal{}) || !through.IsFinite()) through = WideReal{};
      const WideReal radius = Min(Sqrt(x.radius2), through);
      step.radius2 = radius * radius;
      step.length = x.length + y.length;
    }
    levels_.push_back(std::move(merged));
  }
}

}  // namespace engine
