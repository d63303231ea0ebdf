#include "engine/iterate/IterationFormulas.h"

#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

#include "engine/core/FractalParams.h"
#include "engine/iterate/ComplexMath.h"
#include "engine/iterate/EscapeTests.h"
#include "engine/iterate/IterationConstants.h"
#include "engine/iterate/OrbitCycles.h"
#include "platform/RealFunctions.h"

namespace engine {

using platform::kPi;

namespace {

constexpr Extended kNewtonResidual = 0.004L;
constexpr Extended kBasinResidual = 0.001L;
constexpr Extended kBasinCapture = 0.23561944901923448L;  // 3 pi / 40
constexpr int kMostBasinRoots = 12;

// A parameter as a 16-bit exponent or root count. Values beyond the 16-bit range saturate (the
// powers are capped at 12 anyway, so a huge POWER keeps meaning "as high as it goes"); a NaN
// gives 0.
std::int16_t TruncToInt16Saturated(Extended value) noexcept {
  if (std::isnan(value)) return 0;
  if (value <= -32768.0L) return -32768;
  if (value >= 32767.0L) return 32767;
  return static_cast<std::int16_t>(value);
}

// The escape test of a routine: fixed at compile time, or the drawing's test in force.
template <std::uint8_t kCode>
struct FixedTest {
  explicit FixedTest(const IterationConstants&) noexcept {}
  bool operator()(const Complex& z, Extended bailout) const noexcept {
    return Escaped<kCode>(z, bailout);
  }
};

struct DrawingTest {
  explicit DrawingTest(const IterationConstants& constants) noexcept : test(constants.escapeTest) {}
  EscapeTest test;
  bool operator()(const Complex& z, Extended bailout) const noexcept { return test(z, bailout); }
};

// z^n as ComplexPowerInt computes it (repeated multiplication, exponents below 2 give z, above
// 12 are capped), with the exponent fixed at compile time where kPower is not 0.
template <int kPower>
inline Complex PowerInt(const Complex& z, std::int16_t n) noexcept {
  if constexpr (kPower == 0) {
    return ComplexPowerInt(z, n);
  } else {
    Complex w = z;
    for (int k = 2; k <= kPower; ++k) w = ComplexMul(w, z);
    return w;
  }
}

// SPIDER's state: the orbit and the value it adds, both of which the next step reads.
struct SpiderState {
  Complex z;
  Complex d;
};

inline bool SameState(const SpiderState& a, const SpiderState& b) noexcept {
  return engine::SameState(a.z, b.z) && engine::SameState(a.d, b.d);
}

inline const Complex& OrbitOf(const Complex& state) noexcept {
  return state;
}
inline const Complex& OrbitOf(const SpiderState& state) noexcept {
  return state.z;
}

// A pixel state without the drawing's constants: the routine runs on the current ones.
[[gnu::noinline]] std::uint32_t WithCurrentConstants(IterationRoutine routine, Extended x,
                                                     Extended y, PixelState& pixel) noexcept {
  const IterationConstants current = CurrentIterationConstants();
  pixel.constants = &current;
  const std::uint32_t result = routine(x, y, pixel);
  pixel.constants = nullptr;
  return result;
}

// The routine `self` on the constants of its pixel state: body(constants).
template <typename Body>
[[gnu::always_inline]] inline std::uint32_t OnConstants(IterationRoutine self, Extended x,
                                                        Extended y, PixelState& pixel,
                                                        Body&& body) noexcept {
  if (pixel.constants == nullptr) [[unlikely]] {
    return WithCurrentConstants(self, x, y, pixel);
  }
  return body(*pixel.constants);
}

// The orbit loop of every routine that watches for cycles: take a step, count it, and stop
// when the count reaches `limit` or the orbit has escaped. The count is tested first, so the
// state after the last step is never tested. With kDetect the loop ends early on an exact
// cycle of the state, with the state the loop would hold at the limit. `step()` advances the
// orbit, `escaped()` tests it after a step and `state()` gives what the watch compares. Gives
// the number of steps taken.
template <bool kDetect, typename Step, typename Escaped, typename StateOf>
[[gnu::always_inline]] inline std::uint32_t OrbitLoop(std::uint32_t limit, Step&& step,
                                                      Escaped&& escaped, StateOf&& state) noexcept {
  [[maybe_unused]] CycleWatch<std::remove_cvref_t<decltype(state())>> watch;
  std::uint32_t count = 0;
  for (;;) {
    step();
    ++count;
    if (count == limit || escaped()) return count;
    if constexpr (kDetect) {
      if (RunOutCycle(watch, state(), count, limit, step)) return limit;
    }
  }
}

// The routines stop when the count equals maxIter; maxIter 0 keeps the meaning of a 16-bit
// count run all the way round: 65536 steps, stored as 0.
std::uint32_t Finish(const IterationConstants& constants, PixelState& pixel, const Complex& lastZ,
                     std::uint32_t count) noexcept {
  const std::uint32_t result = constants.maxIter == 0 ? count & 0xFFFFu : count;
  pixel.lastZ = lastZ;
  pixel.iterCount = result;
  return result;
}

// The derivative DIST reads, along the orbit of z -> z^n + c: d -> n z^(n-1) d + add, where
// add is the pixel width for the Mandelbrot types (the derivative by c, from d = 0 at z = 0)
// and 0 for the Julia types (the derivative by z0, from d = the pixel width at z0). A step
// takes the z the orbit step starts from.
struct OrbitDerivative {
  Complex d;
  Extended add = 0.0L;

  void Square(Extended re, Extended im) noexcept {
    const Extended nextRe = 2.0L * (re * d.re - im * d.im) + add;
    d.im = 2.0L * (re * d.im + im * d.re);
    d.re = nextRe;
  }

  // The slope n z^(n-1) of z^n as PowerInt takes the exponent: capped at 12, and below 2 the
  // power is z itself (slope 1).
  template <int kPower>
  void Power(const Complex& z, std::int16_t n) noexcept {
    const int exponent = kPower != 0 ? kPower : n > 12 ? 12 : n < 2 ? 1 : n;
    Complex slope = kComplexOne;
    if (exponent >= 2) {
      Complex w = z;
      for (int k = 3; k <= exponent; ++k) w = ComplexMul(w, z);
      slope = Complex{exponent * w.re, exponent * w.im};
    }
    d = ComplexAdd(ComplexMul(slope, d), Complex{add, 0.0L});
  }

  // The pixel keeps the derivative of an escaped orbit; one that reached the limit did not
  // escape (or ran out a cycle, where d is not the limit's), and keeps 0.
  void Keep(PixelState& pixel, std::uint32_t count, std::uint32_t limit) const noexcept {
    pixel.derivative = count == limit ? Complex{} : d;
  }
};

// The generic escape loop: the state stepped by step(state), the escape test on its orbit.
template <bool kDetect, typename Test, typename State, typename Step>
inline std::uint32_t EscapeLoop(const IterationConstants& constants, State state, Step step,
                                PixelState& pixel) noexcept {
  const Extended bailout = constants.bailout;
  const Test test(constants);
  const std::uint32_t count = OrbitLoop<kDetect>(
      StepLimit(constants.maxIter), [&] { step(state); },
      [&] { return test(OrbitOf(state), bailout); }, [&]() -> const State& { return state; });
  return Finish(constants, pixel, OrbitOf(state), count);
}

// The biomorph result of the power routines: a point whose final orbit value has both parts
// beyond the bailout gets the biomorph colour.
std::uint32_t BiomorphResult(const IterationConstants& constants, std::uint32_t count,
                             const Complex& z) noexcept {
  if (!constants.bioMode) return count;
  const Extended bailout = constants.bailout;
  if (std::fabs(z.re) >= bailout && std::fabs(z.im) >= bailout) {
    return static_cast<std::uint16_t>(constants.biomorphColor);
  }
  return count;
}

std::uint8_t FunctionCode(const IterationConstants& constants, std::size_t slot) noexcept {
  return constants.functionCodes[slot - 1];
}

// One Newton step for z^n = 1 with the capped powers; returns the residual Q - 1 of the z before
// the step.
struct NewtonStep {
  Complex a;       // (n - 1, 0)
  Complex n;       // (n, 0)
  std::int16_t m;  // the exponent of z^(n-1)

  Complex operator()(Complex& z) const noexcept {
    const Complex p = ComplexPowerInt(z, m);
    const Complex q = ComplexMul(p, z);
    z = ComplexDiv(ComplexAdd(ComplexMul(a, q), kComplexOne), ComplexMul(n, p));
    return ComplexSub(q, kComplexOne);
  }
};

NewtonStep MakeNewtonStep(Extended root) noexcept {
  const int whole = TruncToInt16Saturated(root);
  const std::int16_t m = static_cast<std::int16_t>(whole > -32768 ? whole - 1 : whole);
  return NewtonStep{Complex{root - 1.0L, 0.0L}, Complex{root, 0.0L}, m};
}

Extended DistanceSquared(const Complex& a, const Complex& b) noexcept {
  const Extended dRe = a.re - b.re;
  const Extended dIm = a.im - b.im;
  return dRe * dRe + dIm * dIm;
}

int BasinRootCount(const std::array<Extended, 4>& params) noexcept {
  const int n = TruncToInt16Saturated(params[0]);
  return n > kMostBasinRoots ? kMostBasinRoots : n;
}

// The orbit lives in plain locals: the squares of one step are the ones tested and the ones the
// next step uses, so each step costs three multiplications. Starts from 0 (its first iterate is
// c) and tests every iterate, the last one included. Ignores escapeTest and bioMode.
// With kDerivative it also tracks the derivative for DIST; the orbit is the same to the bit.
template <bool kDetect, bool kDerivative = false>
std::uint32_t FastMandelbrot(const IterationConstants& constants, Extended x, Extended y,
                             PixelState& pixel) noexcept {
  const Extended bailout = constants.bailout;
  Extended re = 0.0L, im = 0.0L, re2 = 0.0L, im2 = 0.0L;
  [[maybe_unused]] OrbitDerivative derivative{Complex{}, constants.pixelWidth};
  const std::uint32_t limit = StepLimit(constants.maxIter);
  const std::uint32_t count = OrbitLoop<kDetect>(
      limit,
      [&] {
        if constexpr (kDerivative) derivative.Square(re, im);
        im = 2.0L * re * im + y;
        re = re2 - im2 + x;
        re2 = re * re;
        im2 = im * im;
      },
      // A NaN makes the comparison false, so an undefined orbit counts as escaped.
      [&] { return !(re2 + im2 < bailout); },
      [&] {
        return Complex{re, im};
      });
  if constexpr (kDerivative) derivative.Keep(pixel, count, limit);
  return Finish(constants, pixel, Complex{re, im}, count);
}

// Starts from the point itself and escapes only when re^2 + im^2 is strictly above the bailout.
template <bool kDetect, bool kDerivative = false>
std::uint32_t FastJulia(const IterationConstants& constants, Extended x, Extended y,
                        PixelState& pixel) noexcept {
  const Extended bailout = constants.bailout;
  const Extended kRe = constants.params[0];
  const Extended kIm = constants.params[1];
  Extended re = x, im = y, re2 = x * x, im2 = y * y;
  [[maybe_unused]] OrbitDerivative derivative{Complex{constants.pixelWidth, 0.0L}, 0.0L};
  const std::uint32_t limit = StepLimit(constants.maxIter);
  const std::uint32_t count = OrbitLoop<kDetect>(
      limit,
      [&] {
        if constexpr (kDerivative) derivative.Square(re, im);
        im = 2.0L * re * im + kIm;
        re = re2 - im2 + kRe;
        re2 = re * re;
        im2 = im * im;
      },
      [&] { return !(re2 + im2 <= bailout); },
      [&] {
        return Complex{re, im};
      });
  if constexpr (kDerivative) derivative.Keep(pixel, count, limit);
  return Finish(constants, pixel, Complex{re, im}, count);
}

// The generic routines, each over its cycle checks and its escape test (and the power routines
// over the power), all fixed at compile time.

// z := z^2 + k under the MOD test, the escape loop with the squares of one step kept for the
// test and the next step: z.re z.re and z.im z.im are computed once where the plain loop
// computes each twice, and z.re z.im + z.im z.re as one product doubled (the two products are
// the same bits). Every value is the one the escape loop computes.
template <bool kDetect>
std::uint32_t SquareModLoop(const IterationConstants& constants, Complex z, Complex k,
                            PixelState& pixel) noexcept {
  const Extended bailout = constants.bailout;
  Extended rr = z.re * z.re, ii = z.im * z.im;
  const std::uint32_t count = OrbitLoop<kDetect>(
      StepLimit(constants.maxIter),
      [&] {
        const Extended ri = z.re * z.im;
        z = Complex{rr - ii + k.re, ri + ri + k.im};
        rr = z.re * z.re;
        ii = z.im * z.im;
      },
      [&] { return !(rr + ii < bailout); }, [&]() -> const Complex& { return z; });
  return Finish(constants, pixel, z, count);
}

// z := z^n + k with the derivative for DIST, from z and its derivative d: the escape loop's
// orbit to the bit (the squares-kept loop of power 2 gives the same values too).
template <bool kDetect, typename Test, int kPower>
std::uint32_t PowerLoopWithDerivative(const IterationConstants& constants, Complex z, Complex k,
                                      OrbitDerivative derivative, std::int16_t n,
                                      PixelState& pixel) noexcept {
  const Extended bailout = constants.bailout;
  const Test test(constants);
  const std::uint32_t limit = StepLimit(constants.maxIter);
  const std::uint32_t count = OrbitLoop<kDetect>(
      limit,
      [&] {
        derivative.Power<kPower>(z, n);
        z = ComplexAdd(PowerInt<kPower>(z, n), k);
      },
      [&] { return test(z, bailout); }, [&]() -> const Complex& { return z; });
  derivative.Keep(pixel, count, limit);
  return Finish(constants, pixel, z, count);
}

template <bool kDetect, typename Test, int kPower, bool kDerivative = false>
std::uint32_t MandelbrotPower(const IterationConstants& constants, Extended x, Extended y,
                              PixelState& pixel) noexcept {
  const Complex c{x, y};
  if constexpr (kDerivative) {
    // The orbit starts from its first iterate c, whose derivative by c is 1.
    const Extended width = constants.pixelWidth;
    const std::uint32_t count = PowerLoopWithDerivative<kDetect, Test, kPower>(
        constants, c, c, OrbitDerivative{Complex{width, 0.0L}, width},
        TruncToInt16Saturated(constants.params[0]), pixel);
    return BiomorphResult(constants, count, pixel.lastZ);
  } else if constexpr (kPower == 2 && std::is_same_v<Test, FixedTest<0>>) {
    return BiomorphResult(constants, SquareModLoop<kDetect>(constants, c, c, pixel), pixel.lastZ);
  } else {
    const std::int16_t n = TruncToInt16Saturated(constants.params[0]);
    const std::uint32_t count = EscapeLoop<kDetect, Test>(
        constants, c, [&](Complex& z) { z = ComplexAdd(PowerInt<kPower>(z, n), c); }, pixel);
    return BiomorphResult(constants, count, pixel.lastZ);
  }
}

template <bool kDetect, typename Test, int kPower, bool kDerivative = false>
std::uint32_t JuliaPower(const IterationConstants& constants, Extended x, Extended y,
                         PixelState& pixel) noexcept {
  const Complex k{constants.params[0], constants.params[1]};
  if constexpr (kDerivative) {
    const std::uint32_t count = PowerLoopWithDerivative<kDetect, Test, kPower>(
        constants, Complex{x, y}, k, OrbitDerivative{Complex{constants.pixelWidth, 0.0L}, 0.0L},
        TruncToInt16Saturated(constants.params[2]), pixel);
    return BiomorphResult(constants, count, pixel.lastZ);
  } else if constexpr (kPower == 2 && std::is_same_v<Test, FixedTest<0>>) {
    return BiomorphResult(constants, SquareModLoop<kDetect>(constants, Complex{x, y}, k, pixel),
                          pixel.lastZ);
  } else {
    const std::int16_t n = TruncToInt16Saturated(constants.params[2]);
    const std::uint32_t count = EscapeLoop<kDetect, Test>(
        constants, Complex{x, y}, [&](Complex& z) { z = ComplexAdd(PowerInt<kPower>(z, n), k); },
        pixel);
    return BiomorphResult(constants, count, pixel.lastZ);
  }
}

// Its state is z and d: both are compared.
template <bool kDetect, typename Test>
std::uint32_t Spider(const IterationConstants& constants, Extended x, Extended y,
                     PixelState& pixel) noexcept {
  return EscapeLoop<kDetect, Test>(
      constants, SpiderState{Complex{x, y}, Complex{x, y}},
      [](SpiderState& s) {
        s.z = ComplexAdd(ComplexSqr(s.z), s.d);
        s.d = ComplexAdd(Complex{s.d.re / 2.0L, s.d.im / 2.0L}, s.z);
      },
      pixel);
}

template <bool kDetect, typename Test>
std::uint32_t MandelDual(const IterationConstants& constants, Extended x, Extended y,
                         PixelState& pixel) noexcept {
  const Complex c{x, y};
  const Complex c2 = ComplexSqr(c);
  return EscapeLoop<kDetect, Test>(
      constants, c, [&](Complex& z) { z = ComplexSqr(ComplexAdd(z, ComplexDiv(c2, z))); }, pixel);
}

template <bool kDetect, typename Test>
std::uint32_t MandelSphere(const IterationConstants& constants, Extended x, Extended y,
                           PixelState& pixel) noexcept {
  const Complex c{x, y};
  const Complex c2 = ComplexSqr(c);
  return EscapeLoop<kDetect, Test>(
      constants, c,
      [&](Complex& z) { z = ComplexSqr(ComplexMul(ComplexAdd(z, ComplexDiv(c2, z)), c)); }, pixel);
}

template <bool kDetect, typename Test>
std::uint32_t MandelFn(const IterationConstants& constants, Extended x, Extended y,
                       PixelState& pixel) noexcept {
  const Complex c{x, y};
  const std::uint8_t fn1 = FunctionCode(constants, 1);
  return EscapeLoop<kDetect, Test>(
      constants, c, [&](Complex& z) { z = ComplexMul(c, ApplyFunctionCode(fn1, z)); }, pixel);
}

template <bool kDetect, typename Test>
std::uint32_t LambdaFn(const IterationConstants& constants, Extended x, Extended y,
                       PixelState& pixel) noexcept {
  const Complex k{constants.params[0], constants.params[1]};
  const std::uint8_t fn1 = FunctionCode(constants, 1);
  return EscapeLoop<kDetect, Test>(
      constants, Complex{x, y}, [&](Complex& z) { z = ComplexMul(k, ApplyFunctionCode(fn1, z)); },
      pixel);
}

template <bool kDetect, typename Test>
std::uint32_t SqrFn(const IterationConstants& constants, Extended x, Extended y,
                    PixelState& pixel) noexcept {
  const std::uint8_t fn1 = FunctionCode(constants, 1);
  return EscapeLoop<kDetect, Test>(
      constants, Complex{x, y}, [&](Complex& z) { z = ComplexSqr(ApplyFunctionCode(fn1, z)); },
      pixel);
}

template <bool kDetect, typename Test>
std::uint32_t SqrRecipFn(const IterationConstants& constants, Extended x, Extended y,
                         PixelState& pixel) noexcept {
  const std::uint8_t fn1 = FunctionCode(constants, 1);
  return EscapeLoop<kDetect, Test>(
      constants, Complex{x, y},
      [&](Complex& z) { z = ComplexSqr(ComplexDiv(kComplexOne, ApplyFunctionCode(fn1, z))); },
      pixel);
}

template <bool kDetect, typename Test>
std::uint32_t Lambda(const IterationConstants& constants, Extended x, Extended y,
                     PixelState& pixel) noexcept {
  const Complex k{constants.params[0], constants.params[1]};
  return EscapeLoop<kDetect, Test>(
      constants, Complex{x, y},
      [&](Complex& z) { z = ComplexMul(ComplexMul(ComplexSub(kComplexOne, z), z), k); }, pixel);
}

template <bool kDetect, typename Test>
std::uint32_t Tetrate(const IterationConstants& constants, Extended x, Extended y,
                      PixelState& pixel) noexcept {
  const Complex base{x, y};
  return EscapeLoop<kDetect, Test>(
      constants, Complex{constants.params[0], constants.params[1]},
      [&](Complex& z) { z = ComplexPower(base, z); }, pixel);
}

template <bool kDetect, typename Test>
std::uint32_t JuliaFnZSqrd(const IterationConstants& constants, Extended x, Extended y,
                           PixelState& pixel) noexcept {
  const Complex k{constants.params[0], constants.params[1]};
  const std::uint8_t fn1 = FunctionCode(constants, 1);
  return EscapeLoop<kDetect, Test>(
      constants, Complex{x, y},
      [&](Complex& z) { z = ComplexAdd(ComplexAdd(ApplyFunctionCode(fn1, z), ComplexSqr(z)), k); },
      pixel);
}

template <bool kDetect, typename Test>
std::uint32_t JuliaFnExp(const IterationConstants& constants, Extended x, Extended y,
                         PixelState& pixel) noexcept {
  const Complex k{constants.params[0], constants.params[1]};
  const Complex e = complexE;
  const std::uint8_t fn1 = FunctionCode(constants, 1);
  return EscapeLoop<kDetect, Test>(
      constants, Complex{x, y},
      [&](Complex& z) {
        z = ComplexAdd(ComplexAdd(ApplyFunctionCode(fn1, z), ComplexPower(e, z)), k);
      },
      pixel);
}

template <bool kDetect, typename Test>
std::uint32_t FnZSquared(const IterationConstants& constants, Extended x, Extended y,
                         PixelState& pixel) noexcept {
  const std::uint8_t fn1 = FunctionCode(constants, 1);
  return EscapeLoop<kDetect, Test>(
      constants, Complex{x, y}, [&](Complex& z) { z = ApplyFunctionCode(fn1, ComplexMul(z, z)); },
      pixel);
}

template <bool kDetect, typename Test>
std::uint32_t FnTimesFn(const IterationConstants& constants, Extended x, Extended y,
                        PixelState& pixel) noexcept {
  const std::uint8_t fn1 = FunctionCode(constants, 1);
  const std::uint8_t fn2 = FunctionCode(constants, 2);
  return EscapeLoop<kDetect, Test>(
      constants, Complex{x, y},
      [&](Complex& z) { z = ComplexMul(ApplyFunctionCode(fn1, z), ApplyFunctionCode(fn2, z)); },
      pixel);
}

// Own escape test on the sum of the squares; lastZ holds the two squares, not the orbit. The
// state between steps is (u, v): the squares are computed from them.
template <bool kDetect>
std::uint32_t Skat(const IterationConstants& constants, Extended x, Extended y,
                   PixelState& pixel) noexcept {
  const Extended bailout = constants.bailout;
  Extended u = 0.0L, v = 0.0L, su = 0.0L, sv = 0.0L;
  const std::uint32_t count = OrbitLoop<kDetect>(
      StepLimit(constants.maxIter),
      [&] {
        const Extended nextU = (1.0L - sv) * u + x;
        const Extended nextV = (1.0L - su) * v - y;
        su = nextU * nextU;
        sv = nextV * nextV;
        u = nextU;
        v = nextV;
      },
      [&] { return su + sv > bailout; },
      [&] {
        return Complex{u, v};
      });
  return Finish(constants, pixel, Complex{su, sv}, count);
}

// Own test, taken before each step (so a point whose start escapes takes no step, and maxIter
// 0 takes none); where a or b is 0 the value computed from it keeps its previous one. After a
// step p and q equal b and a, so the state between steps is (a, b).
template <bool kDetect>
std::uint32_t HalfChaos(const IterationConstants& constants, Extended x, Extended y,
                        PixelState& pixel) noexcept {
  const Extended bailout = constants.bailout;
  Extended a = 0.75L, b = 0.75L, p = 0.1L, q = 0.1L;
  const auto escaped = [&] { return !(bailout > a + b); };
  std::uint32_t count = 0;
  if (constants.maxIter != 0 && !escaped()) {
    count = OrbitLoop<kDetect>(
        constants.maxIter,
        [&] {
          if (b != 0.0L) q = 1.0L / b - y;
          if (a != 0.0L) p = b - 1.0L / a - x;
          a = q;
          b = p;
        },
        escaped,
        [&] {
          return Complex{a, b};
        });
  }
  return Finish(constants, pixel, Complex{q, p}, count);
}

// Runs up to maxIter + 1 steps, so a point that never escapes returns maxIter + 1 (and counts as
// inside). With maxIter 65535 that point returns 65535 instead (the limit of a 16-bit count). The
// state between steps is (a, b), as in HALFCHAOS.
template <bool kDetect>
std::uint32_t Chaos(const IterationConstants& constants, Extended x, Extended y,
                    PixelState& pixel) noexcept {
  const Extended bailout = constants.bailout;
  Extended a = 0.1L, b = 0.1L, p = 0.0L, q = 0.0L;
  const std::uint32_t count = OrbitLoop<kDetect>(
      std::uint32_t{constants.maxIter} + 1,
      [&] {
        if (b != 0.0L) p = a - 1.0L / b - x;
        if (a != 0.0L) q = b - 1.0L / a - y;
        a = p;
        b = q;
      },
      [&] { return std::fabs(a * b) > bailout; },
      [&] {
        return Complex{a, b};
      });
  return Finish(constants, pixel, Complex{a, b},
                constants.maxIter <= 65535 && count > 65535 ? 65535 : count);
}

// Newton's method for z^n = 1; stops when the residual of the previous z is small in both
// parts. The bailout is not used; an undefined orbit runs on to maxIter.
std::uint32_t NewtonRoutine(const IterationConstants& constants, Extended x, Extended y,
                            PixelState& pixel) noexcept {
  const std::uint32_t maxIter = constants.maxIter;
  const NewtonStep step = MakeNewtonStep(constants.params[0]);
  Complex z{x, y};
  Complex residual{1.0L, 1.0L};
  std::uint32_t count = 0;
  while (count < maxIter) {
    if (std::fabs(residual.im) < kNewtonResidual && std::fabs(residual.re) < kNewtonResidual) {
      break;
    }
    ++count;
    residual = step(z);
  }
  pixel.lastZ = z;
  pixel.iterCount = count;
  return count;
}

// The number 1..n of the root whose capture disc the orbit entered, 0 when it entered none.
std::uint32_t NewtonBasinRoutine(const IterationConstants& constants, Extended x, Extended y,
                                 PixelState& pixel) noexcept {
  const std::uint32_t maxIter = constants.maxIter;
  const Extended radius = constants.rootRadius;
  const int rootCount = BasinRootCount(constants.params);
  const NewtonStep step = MakeNewtonStep(constants.params[0]);
  Complex z{x, y};
  std::uint16_t root = 0;
  std::uint32_t count = 0;
  for (;;) {
    ++count;
    const Complex residual = step(z);
    for (int i = 0; i < rootCount; ++i) {
      if (DistanceSquared(constants.roots[static_cast<std::size_t>(i)], z) < radius) {
        root = static_cast<std::uint16_t>(i + 1);
        count = maxIter;
        break;
      }
    }
    if (count == maxIter) break;
    if (std::fabs(residual.im) < kBasinResidual && std::fabs(residual.re) < kBasinResidual) break;
  }
  pixel.lastZ = z;
  pixel.iterCount = count;
  return root;
}

// The instances of each formula, found by (cycle checks, escape test, power).

constexpr std::array<int, 4> kPowers = {0, 2, 3, 4};        // 0: the exponent read at run time
constexpr std::size_t kTestChoices = kEscapeTestCount + 1;  // the last: the test in force

// kDerivative: the form that also tracks the derivative for DIST (the power routines only).
template <Formula kFormula, bool kDetect, typename Test, int kPower, bool kDerivative>
std::uint32_t Instance(Extended x, Extended y, PixelState& pixel) noexcept {
  return OnConstants(&Instance<kFormula, kDetect, Test, kPower, kDerivative>, x, y, pixel,
                     [&](const IterationConstants& k) -> std::uint32_t {
                       if constexpr (kFormula == Formula::FastMandelbrot)
                         return FastMandelbrot<kDetect>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::FastJulia)
                         return FastJulia<kDetect>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::MandelbrotPower) {
                         return MandelbrotPower<kDetect, Test, kPower, kDerivative>(k, x, y, pixel);
                       }
                       if constexpr (kFormula == Formula::JuliaPower) {
                         return JuliaPower<kDetect, Test, kPower, kDerivative>(k, x, y, pixel);
                       }
                       if constexpr (kFormula == Formula::Skat)
                         return Skat<kDetect>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::HalfChaos)
                         return HalfChaos<kDetect>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::Chaos)
                         return Chaos<kDetect>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::Newton)
                         return NewtonRoutine(k, x, y, pixel);
                       if constexpr (kFormula == Formula::NewtonBasin)
                         return NewtonBasinRoutine(k, x, y, pixel);
                       if constexpr (kFormula == Formula::Spider)
                         return Spider<kDetect, Test>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::MandelSphere)
                         return MandelSphere<kDetect, Test>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::MandelDual)
                         return MandelDual<kDetect, Test>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::MandelFn)
                         return MandelFn<kDetect, Test>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::LambdaFn)
                         return LambdaFn<kDetect, Test>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::SqrFn)
                         return SqrFn<kDetect, Test>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::SqrRecipFn)
                         return SqrRecipFn<kDetect, Test>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::Lambda)
                         return Lambda<kDetect, Test>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::Tetrate)
                         return Tetrate<kDetect, Test>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::JuliaFnZSqrd)
                         return JuliaFnZSqrd<kDetect, Test>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::JuliaFnExp)
                         return JuliaFnExp<kDetect, Test>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::FnZSquared)
                         return FnZSquared<kDetect, Test>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::FnTimesFn)
                         return FnTimesFn<kDetect, Test>(k, x, y, pixel);
                       if constexpr (kFormula == Formula::None) return 0;
                     });
}

constexpr bool UsesEscapeTest(Formula f) noexcept {
  return !(f == Formula::None || f == Formula::FastMandelbrot || f == Formula::FastJulia ||
           f == Formula::Skat || f == Formula::HalfChaos || f == Formula::Chaos ||
           f == Formula::Newton || f == Formula::NewtonBasin);
}

constexpr bool UsesPower(Formula f) noexcept {
  return f == Formula::MandelbrotPower || f == Formula::JuliaPower;
}

// Whether the routine checks for cycles: all but NEWTON and NEWTONBASIN, which stop where
// their orbits settle.
constexpr bool WatchesCycles(Formula f) noexcept {
  return f != Formula::None && f != Formula::Newton && f != Formula::NewtonBasin;
}

using TestRow = std::array<IterationRoutine, kTestChoices>;

template <Formula kFormula, bool kDetect, int kPower, bool kDerivative, std::size_t... kCodes>
constexpr TestRow ByTest(std::index_sequence<kCodes...>) noexcept {
  return TestRow{&Instance<kFormula, kDetect, FixedTest<static_cast<std::uint8_t>(kCodes)>, kPower,
                           kDerivative>...,
                 &Instance<kFormula, kDetect, DrawingTest, kPower, kDerivative>};
}

// [checks][power][test] of one formula; formulas without a test or a power repeat the one
// instance they have.
using FormulaInstances = std::array<std::array<TestRow, kPowers.size()>, 2>;

template <Formula kFormula, bool kDetect, bool kDerivative, std::size_t... kPowerIndex>
constexpr std::array<TestRow, kPowers.size()> ByPower(
    std::index_sequence<kPowerIndex...>) noexcept {
  if constexpr (UsesEscapeTest(kFormula)) {
    return {
        ByTest<kFormula, kDetect, (UsesPower(kFormula) ? kPowers[kPowerIndex] : 0), kDerivative>(
            std::make_index_sequence<kEscapeTestCount>{})...};
  } else {
    TestRow row{};
    row.fill(&Instance<kFormula, kDetect, DrawingTest, 0, kDerivative>);
    return {(static_cast<void>(kPowerIndex), row)...};
  }
}

template <Formula kFormula, bool kDerivative = false>
constexpr FormulaInstances InstancesOf() noexcept {
  constexpr auto kPowerIndices = std::make_index_sequence<kPowers.size()>{};
  return FormulaInstances{ByPower<kFormula, false, kDerivative>(kPowerIndices),
                          ByPower<kFormula, true, kDerivative>(kPowerIndices)};
}

constexpr std::size_t kFormulaCount = static_cast<std::size_t>(Formula::FnTimesFn) + 1;

template <std::size_t... kFormulas>
constexpr std::array<FormulaInstances, kFormulaCount> AllInstances(
    std::index_sequence<kFormulas...>) noexcept {
  return {InstancesOf<static_cast<Formula>(kFormulas)>()...};
}

constexpr std::array<FormulaInstances, kFormulaCount> kInstances =
    AllInstances(std::make_index_sequence<kFormulaCount>{});

// The power routines that also track the derivative, by [Mandelbrot, Julia] and then as in
// kInstances.
constexpr std::array<FormulaInstances, 2> kDistanceInstances = {
    InstancesOf<Formula::MandelbrotPower, true>(), InstancesOf<Formula::JuliaPower, true>()};

std::size_t DistanceSlot(Formula formula) noexcept {
  return formula == Formula::MandelbrotPower ? 0 : 1;
}

template <bool kDetect>
std::uint32_t FastMandelbrotDistance(Extended x, Extended y, PixelState& pixel) noexcept {
  return OnConstants(
      &FastMandelbrotDistance<kDetect>, x, y, pixel,
      [&](const IterationConstants& k) { return FastMandelbrot<kDetect, true>(k, x, y, pixel); });
}

template <bool kDetect>
std::uint32_t FastJuliaDistance(Extended x, Extended y, PixelState& pixel) noexcept {
  return OnConstants(&FastJuliaDistance<kDetect>, x, y, pixel, [&](const IterationConstants& k) {
    return FastJulia<kDetect, true>(k, x, y, pixel);
  });
}

// Calls found(cycles, power, test) for the place of the routine among the formula's instances
// in `table`; false when it is not there.
template <typename Found>
bool FindInstance(const FormulaInstances& table, IterationRoutine routine, Found&& found) {
  for (std::size_t c = 0; c < table.size(); ++c) {
    for (std::size_t p = 0; p < table[c].size(); ++p) {
      for (std::size_t t = 0; t < table[c][p].size(); ++t) {
        if (table[c][p][t] == routine) {
          found(c, p, t);
          return true;
        }
      }
    }
  }
  return false;
}

std::size_t PowerIndex(Formula formula, const std::array<Extended, 4>& workParams) noexcept {
  if (!UsesPower(formula)) return 0;
  const std::size_t slot = formula == Formula::MandelbrotPower ? 0 : 2;
  const std::int16_t n = TruncToInt16Saturated(workParams[slot]);
  for (std::size_t i = 1; i < kPowers.size(); ++i) {
    if (n == kPowers[i]) return i;
  }
  return 0;
}

}  // namespace

std::uint32_t FastMandelbrotLoop(Extended x, Extended y, PixelState& pixel) noexcept {
  return OnConstants(&FastMandelbrotLoop, x, y, pixel, [&](const IterationConstants& k) {
    return FastMandelbrot<true>(k, x, y, pixel);
  });
}

std::uint32_t FastJuliaLoop(Extended x, Extended y, PixelState& pixel) noexcept {
  return OnConstants(&FastJuliaLoop, x, y, pixel,
                     [&](const IterationConstants& k) { return FastJulia<true>(k, x, y, pixel); });
}

std::uint32_t FastMandelbrotReference(Extended x, Extended y, PixelState& pixel) noexcept {
  return OnConstants(&FastMandelbrotReference, x, y, pixel, [&](const IterationConstants& k) {
    return FastMandelbrot<false>(k, x, y, pixel);
  });
}

std::uint32_t FastJuliaReference(Extended x, Extended y, PixelState& pixel) noexcept {
  return OnConstants(&FastJuliaReference, x, y, pixel,
                     [&](const IterationConstants& k) { return FastJulia<false>(k, x, y, pixel); });
}

void PrepareFormula(Formula formula, EngineState& state) noexcept {
  if (formula != Formula::NewtonBasin) return;
  // NEWTONBASIN's roots of unity and their capture radius.
  std::array<Extended, 4>& p = state.workParams;
  if (p[0] > kMostBasinRoots) p[0] = kMostBasinRoots;
  const int n = BasinRootCount(p);
  state.roots.fill(Complex{});
  state.rootRadius = 0.0L;
  if (n < 1) return;
  for (int i = 0; i < n; ++i) {
    const Extended angle = 2.0L * kPi * i / n;
    state.roots[static_cast<std::size_t>(i)] = Complex{std::cos(angle), std::sin(angle)};
  }
  state.rootRadius = kBasinCapture / n;
}

IterationRoutine RoutineFor(Formula formula, bool cycleChecks) noexcept {
  return RoutineFor(formula, cycleChecks, engineState.escapeTest, engineState.workParams);
}

IterationRoutine RoutineFor(Formula formula, bool cycleChecks, EscapeTest test,
                            const std::array<Extended, 4>& workParams) noexcept {
  const auto index = static_cast<std::size_t>(formula);
  if (formula == Formula::None || index >= kFormulaCount) return nullptr;
  if (formula == Formula::FastMandelbrot) {
    return cycleChecks ? &FastMandelbrotLoop : &FastMandelbrotReference;
  }
  if (formula == Formula::FastJulia) return cycleChecks ? &FastJuliaLoop : &FastJuliaReference;
  return kInstances[index][cycleChecks ? 1 : 0][PowerIndex(formula, workParams)]
                   [EscapeTestCode(test)];
}

IterationRoutine SquareModRoutine(Formula formula, bool cycleChecks) noexcept {
  if (formula != Formula::MandelbrotPower && formula != Formula::JuliaPower) return nullptr;
  return kInstances[static_cast<std::size_t>(formula)][cycleChecks ? 1 : 0][1][0];
}

IterationRoutine UnspecialisedRoutineFor(Formula formula, bool cycleChecks) noexcept {
  const auto index = static_cast<std::size_t>(formula);
  if (!UsesEscapeTest(formula) || index >= kFormulaCount) return RoutineFor(formula, cycleChecks);
  return kInstances[index][cycleChecks ? 1 : 0][0][kEscapeTestCount];
}

Formula FormulaOf(IterationRoutine routine) noexcept {
  if (routine == nullptr) return Formula::None;
  if (routine == &FastMandelbrotLoop || routine == &FastMandelbrotReference) {
    return Formula::FastMandelbrot;
  }
  if (routine == &FastJuliaLoop || routine == &FastJuliaReference) return Formula::FastJulia;
  if (routine == &FastMandelbrotDistance<true> || routine == &FastMandelbrotDistance<false>) {
    return Formula::FastMandelbrot;
  }
  if (routine == &FastJuliaDistance<true> || routine == &FastJuliaDistance<false>) {
    return Formula::FastJulia;
  }
  const auto none = [](std::size_t, std::size_t, std::size_t) {};
  if (FindInstance(kDistanceInstances[0], routine, none)) return Formula::MandelbrotPower;
  if (FindInstance(kDistanceInstances[1], routine, none)) return Formula::JuliaPower;
  for (std::size_t f = 0; f < kFormulaCount; ++f) {
    for (const auto& byPower : kInstances[f]) {
      for (const TestRow& row : byPower) {
        for (const IterationRoutine instance : row) {
          if (instance == routine) return static_cast<Formula>(f);
        }
      }
    }
  }
  return Formula::None;
}

bool ChecksCycles(IterationRoutine routine) noexcept {
  if (routine == &FastMandelbrotLoop || routine == &FastJuliaLoop) return true;
  if (routine == &FastMandelbrotDistance<true> || routine == &FastJuliaDistance<true>) return true;
  const Formula formula = FormulaOf(routine);
  if (!WatchesCycles(formula)) return false;
  if (UsesPower(formula)) {
    bool cycles = false;
    const auto at = [&](std::size_t c, std::size_t, std::size_t) { cycles = c == 1; };
    if (FindInstance(kDistanceInstances[DistanceSlot(formula)], routine, at)) return cycles;
  }
  for (const auto& byPower : kInstances[static_cast<std::size_t>(formula)][1]) {
    for (const IterationRoutine instance : byPower) {
      if (instance == routine) return true;
    }
  }
  return false;
}

}  // namespace engine

namespace engine {

IterationRoutine DistanceRoutineFor(IterationRoutine routine) noexcept {
  if (routine == nullptr) return nullptr;
  if (routine == &FastMandelbrotLoop) return &FastMandelbrotDistance<true>;
  if (routine == &FastMandelbrotReference) return &FastMandelbrotDistance<false>;
  if (routine == &FastJuliaLoop) return &FastJuliaDistance<true>;
  if (routine == &FastJuliaReference) return &FastJuliaDistance<false>;
  for (const Formula formula : {Formula::MandelbrotPower, Formula::JuliaPower}) {
    IterationRoutine tracked = nullptr;
    const FormulaInstances& distance = kDistanceInstances[DistanceSlot(formula)];
    const auto at = [&](std::size_t c, std::size_t p, std::size_t t) {
      tracked = distance[c][p][t];
    };
    if (FindInstance(kInstances[static_cast<std::size_t>(formula)], routine, at)) return tracked;
  }
  return nullptr;
}

}  // namespace engine
