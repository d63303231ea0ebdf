#include "engine/PairedLoops.h"

#include <cstddef>
#include <cstdint>

#include "engine/IterationFormulas.h"

namespace engine {

#if defined(__x86_64__) && defined(__GNUC__)
#define ZELVARIN_X87_PAIRS 1
#else
#define ZELVARIN_X87_PAIRS 0
#endif

namespace {

#if ZELVARIN_X87_PAIRS

// The two orbits and their constants, as the x87 code reads them. A lane's (re, im) is the orbit
// value after `count` steps that has not been tested yet; (cRe, cIm) is what each step adds (the
// point for Mandelbrot, the Julia constant for Julia).
struct PairBlock {
  Extended reA = 0.0L, imA = 0.0L, cReA = 0.0L, cImA = 0.0L;
  Extended reB = 0.0L, imB = 0.0L, cReB = 0.0L, cImB = 0.0L;
  Extended bailout = 0.0L;
};
static_assert(sizeof(Extended) == 16);
static_assert(offsetof(PairBlock, reA) == 0 && offsetof(PairBlock, imA) == 16);
static_assert(offsetof(PairBlock, cReA) == 32 && offsetof(PairBlock, cImA) == 48);
static_assert(offsetof(PairBlock, reB) == 64 && offsetof(PairBlock, imB) == 80);
static_assert(offsetof(PairBlock, cReB) == 96 && offsetof(PairBlock, cImB) == 112);
static_assert(offsetof(PairBlock, bailout) == 128);

// Each lane's test and step, with the stack holding reA, imA, reB, imB and the bailout B from
// the top: re2 := re * re; im2 := im * im; escape when not (re2 + im2 < B) (Mandelbrot) or not
// (re2 + im2 <= B) (Julia), a NaN counting as escaped (fcomi reports it unordered); otherwise
// im := (re + re) * im + cIm; re := (re2 - im2) + cRe; count + 1.
// re + re is exactly 2 re, as the one-point loop's 2.0L * re gives it.
// clang-format off
#define ZELVARIN_PAIR_LOOP(ESCAPE)                                                          \
  "fldt 128(%[b])\n\t"                                                                      \
  "fldt 80(%[b])\n\t"                                                                       \
  "fldt 64(%[b])\n\t"                                                                       \
  "fldt 16(%[b])\n\t"                                                                       \
  "fldt 0(%[b])\n"                                                                          \
  "1%=:\n\t"                                                                                \
  "cmpl %[max], %[ca]\n\t"                                                                  \
  "je 3%=f\n\t"                                                                             \
  "fld %%st(0)\n\t"                                                                         \
  "fmul %%st(0), %%st\n\t"                                                                  \
  "fld %%st(2)\n\t"                                                                         \
  "fmul %%st(0), %%st\n\t"                                                                  \
  "fld %%st(1)\n\t"                                                                         \
  "fadd %%st(1), %%st\n\t"                                                                  \
  "fcomi %%st(7), %%st\n\t"                                                                 \
  "fstp %%st(0)\n\t"                                                                        \
  ESCAPE(2)                                                                                 \
  "fxch %%st(2)\n\t"                                                                        \
  "fadd %%st(0), %%st\n\t"                                                                  \
  "fmulp %%st, %%st(3)\n\t"                                                                 \
  "fldt 48(%[b])\n\t"                                                                       \
  "faddp %%st, %%st(3)\n\t"                                                                 \
  "fsub %%st(1), %%st\n\t"                                                                  \
  "fldt 32(%[b])\n\t"                                                                       \
  "faddp %%st, %%st(1)\n\t"                                                                 \
  "fstp %%st(1)\n\t"                                                                        \
  "incl %[ca]\n\t"                                                                          \
  "cmpl %[max], %[cb]\n\t"                                                                  \
  "je 5%=f\n\t"                                                                             \
  "fld %%st(2)\n\t"                                                                         \
  "fmul %%st(0), %%st\n\t"                                                                  \
  "fld %%st(4)\n\t"                                                                         \
  "fmul %%st(0), %%st\n\t"                                                                  \
  "fld %%st(1)\n\t"                                                                         \
  "fadd %%st(1), %%st\n\t"                                                                  \
  "fcomi %%st(7), %%st\n\t"                                                                 \
  "fstp %%st(0)\n\t"                                                                        \
  ESCAPE(4)                                                                                 \
  "fxch %%st(4)\n\t"                                                                        \
  "fadd %%st(0), %%st\n\t"                                                                  \
  "fmulp %%st, %%st(5)\n\t"                                                                 \
  "fldt 112(%[b])\n\t"                                                                      \
  "faddp %%st, %%st(5)\n\t"                                                                 \
  "fsub %%st(3), %%st\n\t"                                                                  \
  "fldt 96(%[b])\n\t"                                                                       \
  "faddp %%st, %%st(1)\n\t"                                                                 \
  "fstp %%st(3)\n\t"                                                                        \
  "incl %[cb]\n\t"                                                                          \
  "jmp 1%=b\n"                                                                              \
  "2%=:\n\t"                                                                                \
  "fstp %%st(0)\n\t"                                                                        \
  "fstp %%st(0)\n"                                                                          \
  "3%=:\n\t"                                                                                \
  "movl $0, %[which]\n\t"                                                                   \
  "jmp 6%=f\n"                                                                              \
  "4%=:\n\t"                                                                                \
  "fstp %%st(0)\n\t"                                                                        \
  "fstp %%st(0)\n"                                                                          \
  "5%=:\n\t"                                                                                \
  "movl $1, %[which]\n"                                                                     \
  "6%=:\n\t"                                                                                \
  "fstpt 0(%[b])\n\t"                                                                       \
  "fstpt 16(%[b])\n\t"                                                                      \
  "fstpt 64(%[b])\n\t"                                                                      \
  "fstpt 80(%[b])\n\t"                                                                      \
  "fstp %%st(0)\n\t"
// Escape when not (sum < B): CF clear (greater or equal) or ZF set (equal or unordered).
#define ZELVARIN_MANDEL_ESCAPE(LABEL) "jae " #LABEL "%=f\n\tje " #LABEL "%=f\n\t"
// Escape when not (sum <= B): PF set (unordered), or CF and ZF both clear (greater).
#define ZELVARIN_JULIA_ESCAPE(LABEL) "jp " #LABEL "%=f\n\tja " #LABEL "%=f\n\t"
// clang-format on

// Runs both lanes until one of them stops (escaped or at maxIter); gives that lane, 0 or 1.
// Pre: both counts are at least 1 and at most maxIter.
template <bool kJulia>
int RunPair(PairBlock& block, std::uint32_t& countA, std::uint32_t& countB,
            std::uint32_t maxIter) noexcept {
  std::uint32_t which = 0;
  if constexpr (kJulia) {
    asm volatile(ZELVARIN_PAIR_LOOP(ZELVARIN_JULIA_ESCAPE)
                 : [ca] "+r"(countA), [cb] "+r"(countB), [which] "=&r"(which), "+m"(block)
                 : [b] "r"(&block), [max] "r"(maxIter)
                 : "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
  } else {
    asm volatile(ZELVARIN_PAIR_LOOP(ZELVARIN_MANDEL_ESCAPE)
                 : [ca] "+r"(countA), [cb] "+r"(countB), [which] "=&r"(which), "+m"(block)
                 : [b] "r"(&block), [max] "r"(maxIter)
                 : "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
  }
  return static_cast<int>(which);
}

#undef ZELVARIN_PAIR_LOOP
#undef ZELVARIN_MANDEL_ESCAPE
#undef ZELVARIN_JULIA_ESCAPE

// The first step of a point, written as the one-point loops compute it, so that the x87 code
// continues from exactly their first iterate.
template <bool kJulia>
void FirstStep(Extended x, Extended y, Extended& re, Extended& im) noexcept {
  if constexpr (kJulia) {
    const Extended kRe = engineState.workParams[0];
    const Extended kIm = engineState.workParams[1];
    const Extended re2 = x * x, im2 = y * y;
    im = 2.0L * x * y + kIm;
    re = re2 - im2 + kRe;
  } else {
    const Extended zero = 0.0L;
    im = 2.0L * zero * zero + y;
    re = zero * zero - zero * zero + x;
  }
}

template <bool kJulia>
void Finish(PixelState& pixel, Extended re, Extended im, std::uint32_t count) noexcept {
  pixel.lastZ = Complex{re, im};
  pixel.iterCount = static_cast<std::uint16_t>(count);
  pixel.pixelIter = static_cast<std::uint16_t>(count);
}

// The rest of one lane's orbit after its partner has run out of points: the one-point loop's
// test and step from the untested iterate (re, im) after `count` steps.
template <bool kJulia>
void RunOne(Extended re, Extended im, Extended cRe, Extended cIm, std::uint32_t count,
            std::uint32_t maxIter, Extended bailout, PixelState& pixel) noexcept {
  for (;;) {
    if (count == maxIter) break;
    const Extended re2 = re * re, im2 = im * im;
    if constexpr (kJulia) {
      if (!(re2 + im2 <= bailout)) break;
    } else {
      if (!(re2 + im2 < bailout)) break;
    }
    im = 2.0L * re * im + cIm;
    re = re2 - im2 + cRe;
    ++count;
  }
  Finish<kJulia>(pixel, re, im, count);
}

template <bool kJulia>
void RunPairs(std::size_t count, const Extended* xs, const Extended* ys,
              PixelState* pixels) noexcept {
  const std::uint32_t maxIter = engineState.maxIter;
  PairBlock block;
  block.bailout = engineState.bailout;
  if constexpr (kJulia) {
    block.cReA = block.cReB = engineState.workParams[0];
    block.cImA = block.cImB = engineState.workParams[1];
  }
  std::size_t lane[2] = {0, 1};
  std::uint32_t counts[2] = {1, 1};
  auto start = [&](int which, std::size_t index) {
    Extended& re = which == 0 ? block.reA : block.reB;
    Extended& im = which == 0 ? block.imA : block.imB;
    FirstStep<kJulia>(xs[index], ys[index], re, im);
    if constexpr (!kJulia) {
      (which == 0 ? block.cReA : block.cReB) = xs[index];
      (which == 0 ? block.cImA : block.cImB) = ys[index];
    }
    lane[which] = index;
    counts[which] = 1;
  };
  start(0, 0);
  start(1, 1);
  std::size_t next = 2;
  for (;;) {
    const int done = RunPair<kJulia>(block, counts[0], counts[1], maxIter);
    if (done == 0) {
      Finish<kJulia>(pixels[lane[0]], block.reA, block.imA, counts[0]);
    } else {
      Finish<kJulia>(pixels[lane[1]], block.reB, block.imB, counts[1]);
    }
    if (next == count) {
      const int other = 1 - done;
      RunOne<kJulia>(other == 0 ? block.reA : block.reB, other == 0 ? block.imA : block.imB,
                     other == 0 ? block.cReA : block.cReB, other == 0 ? block.cImA : block.cImB,
                     counts[other], maxIter, block.bailout, pixels[lane[other]]);
      return;
    }
    start(done, next++);
  }
}

#endif  // ZELVARIN_X87_PAIRS

template <bool kJulia>
void PointByPoint(std::size_t count, const Extended* xs, const Extended* ys,
                  PixelState* pixels) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    pixels[i].pixelIter = kJulia ? FastJuliaLoop(xs[i], ys[i], pixels[i])
                                 : FastMandelbrotLoop(xs[i], ys[i], pixels[i]);
  }
}

template <bool kJulia>
void Pairs(std::size_t count, const Extended* xs, const Extended* ys, PixelState* pixels) noexcept {
#if ZELVARIN_X87_PAIRS
  // The x87 code counts in 32 bits; with maxIter 0 the one-point loop's 16-bit count runs all
  // the way round, which only that loop reproduces.
  if (count >= 2 && engineState.maxIter != 0) {
    RunPairs<kJulia>(count, xs, ys, pixels);
    return;
  }
#endif
  PointByPoint<kJulia>(count, xs, ys, pixels);
}

}  // namespace

void FastMandelbrotPairs(std::size_t count, const Extended* xs, const Extended* ys,
                         PixelState* pixels) noexcept {
  Pairs<false>(count, xs, ys, pixels);
}

void FastJuliaPairs(std::size_t count, const Extended* xs, const Extended* ys,
                    PixelState* pixels) noexcept {
  Pairs<true>(count, xs, ys, pixels);
}

PairedRoutine PairedRoutineFor(IterationRoutine routine) noexcept {
  if (routine == &FastMandelbrotLoop) return &FastMandelbrotPairs;
  if (routine == &FastJuliaLoop) return &FastJuliaPairs;
  return nullptr;
}

bool PairedLoopsInterleaved() noexcept {
  return ZELVARIN_X87_PAIRS != 0;
}

}  // namespace engine
