#include "engine/iterate/PairedLoops.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/iterate/IterationConstants.h"
#include "engine/iterate/IterationFormulas.h"
#include "engine/iterate/OrbitCycles.h"

namespace engine {

#if defined(__x86_64__) && defined(__GNUC__)
#define ZELVARIN_X87_PAIRS 1
#else
#define ZELVARIN_X87_PAIRS 0
#endif

namespace {

#if ZELVARIN_X87_PAIRS

// What the x87 code reads and writes besides the register stack. A lane's (re, im) is the
// orbit value after its count of steps that has not been tested yet (written on leaving for
// the lane still running); a lane's constants are what each step adds (the point for
// Mandelbrot, the Julia constant for Julia), as 80-bit values or, where that is exact, as a
// pair of doubles whose sum is the value (two cheap loads instead of one slow 80-bit load).
// The next point's coordinates and pixel are kept in registers.
struct RunBlock {
  Extended reA = 0.0L, imA = 0.0L, reB = 0.0L, imB = 0.0L;
  Extended bailout = 0.0L;
  Extended cReA = 0.0L, cImA = 0.0L, cReB = 0.0L, cImB = 0.0L;
  double splitReA[2] = {}, splitImA[2] = {}, splitReB[2] = {}, splitImB[2] = {};
  PixelState* pixelA = nullptr;
  PixelState* pixelB = nullptr;
  // Each lane's cycle watch: the state kept (after savedAt steps), its real part split into two
  // doubles for the quick test, and the count at which the next state is kept.
  Extended savedReA = 0.0L, savedImA = 0.0L, savedReB = 0.0L, savedImB = 0.0L;
  double quickHiA = 0.0, quickLoA = 0.0, quickHiB = 0.0, quickLoB = 0.0;
  std::uint32_t nextSaveA = 0, savedAtA = 0, nextSaveB = 0, savedAtB = 0;
  // The count at which a lane next stops at the top of its loop: maxIter, or its next watch.
  std::uint32_t limitA = 0, limitB = 0;
};
static_assert(sizeof(Extended) == 16);
static_assert(offsetof(RunBlock, reA) == 0);
static_assert(offsetof(RunBlock, imA) == 16);
static_assert(offsetof(RunBlock, reB) == 32);
static_assert(offsetof(RunBlock, imB) == 48);
static_assert(offsetof(RunBlock, bailout) == 64);
static_assert(offsetof(RunBlock, cReA) == 80);
static_assert(offsetof(RunBlock, cImA) == 96);
static_assert(offsetof(RunBlock, cReB) == 112);
static_assert(offsetof(RunBlock, cImB) == 128);
static_assert(offsetof(RunBlock, splitReA) == 144);
static_assert(offsetof(RunBlock, splitImA) == 160);
static_assert(offsetof(RunBlock, splitReB) == 176);
static_assert(offsetof(RunBlock, splitImB) == 192);
static_assert(offsetof(RunBlock, pixelA) == 208);
static_assert(offsetof(RunBlock, pixelB) == 216);
static_assert(offsetof(RunBlock, savedReA) == 224);
static_assert(offsetof(RunBlock, savedImA) == 240);
static_assert(offsetof(RunBlock, savedReB) == 256);
static_assert(offsetof(RunBlock, savedImB) == 272);
static_assert(offsetof(RunBlock, quickHiA) == 288);
static_assert(offsetof(RunBlock, quickLoA) == 296);
static_assert(offsetof(RunBlock, quickHiB) == 304);
static_assert(offsetof(RunBlock, quickLoB) == 312);
static_assert(offsetof(RunBlock, nextSaveA) == 320);
static_assert(offsetof(RunBlock, savedAtA) == 324);
static_assert(offsetof(RunBlock, nextSaveB) == 328);
static_assert(offsetof(RunBlock, savedAtB) == 332);
static_assert(offsetof(RunBlock, limitA) == 336);
static_assert(offsetof(RunBlock, limitB) == 340);

// The fields' offsets, for the x87 code.
#define ZELVARIN_AT_ra "0"
#define ZELVARIN_AT_ia "16"
#define ZELVARIN_AT_rb "32"
#define ZELVARIN_AT_ib "48"
#define ZELVARIN_AT_bo "64"
#define ZELVARIN_AT_crea "80"
#define ZELVARIN_AT_cima "96"
#define ZELVARIN_AT_creb "112"
#define ZELVARIN_AT_cimb "128"
#define ZELVARIN_AT_sra "144"
#define ZELVARIN_AT_sia "160"
#define ZELVARIN_AT_srb "176"
#define ZELVARIN_AT_sib "192"
#define ZELVARIN_AT_pa "208"
#define ZELVARIN_AT_pb "216"
#define ZELVARIN_AT_sreA "224"
#define ZELVARIN_AT_simA "240"
#define ZELVARIN_AT_sreB "256"
#define ZELVARIN_AT_simB "272"
#define ZELVARIN_AT_hiA "288"
#define ZELVARIN_AT_loA "296"
#define ZELVARIN_AT_hiB "304"
#define ZELVARIN_AT_loB "312"
#define ZELVARIN_AT_nextA "320"
#define ZELVARIN_AT_atA "324"
#define ZELVARIN_AT_nextB "328"
#define ZELVARIN_AT_atB "332"
#define ZELVARIN_AT_limA "336"
#define ZELVARIN_AT_limB "340"
#define ZELVARIN_AT_EXT_cra ZELVARIN_AT_crea
#define ZELVARIN_AT_EXT_cia ZELVARIN_AT_cima
#define ZELVARIN_AT_EXT_crb ZELVARIN_AT_creb
#define ZELVARIN_AT_EXT_cib ZELVARIN_AT_cimb
#define ZELVARIN_AT_SPLIT_cra ZELVARIN_AT_sra
#define ZELVARIN_AT_SPLIT_cia ZELVARIN_AT_sia
#define ZELVARIN_AT_SPLIT_crb ZELVARIN_AT_srb
#define ZELVARIN_AT_SPLIT_cib ZELVARIN_AT_sib

// The whole run in one block of x87 code. Between steps the stack holds reA, imA, reB, imB and
// the bailout B from the top. Each lane's test and step, as the one-point loop does them:
// re2 := re * re; im2 := im * im; the lane stops when its count is maxIter, or escapes when
// not (re2 + im2 < B) (Mandelbrot) or not (re2 + im2 <= B) (Julia), a NaN counting as escaped
// (fcomi reports it unordered); otherwise im := (re + re) * im + cIm; re := (re2 - im2) + cRe;
// count + 1. re + re is exactly 2 re, as the one-point loop's 2.0L * re gives it. A lane that
// stops stores lastZ and its count into its pixel and takes the next point at once, computing
// its first step; its first test waits for the loop's next turn, so that the other lane's step
// runs while the new point's chain is still in flight. When no point is left the code leaves,
// with the other lane's state in the block and `which` naming the lane that finished last (0
// for A). The refill paths start on 16-byte boundaries (measurably faster where most points
// escape within a few steps).
// (GNU as writes "fsubp %st, %st(i)" for st(i) := st(0) - st(i).)
// clang-format off
#define ZELVARIN_ADD_C_EXT(FIELD) "fldt " ZELVARIN_AT_EXT_##FIELD "(%[b])\n\t"
#define ZELVARIN_ADD_C_SPLIT(FIELD) \
  "fldl " ZELVARIN_AT_SPLIT_##FIELD "(%[b])\n\tfaddl " ZELVARIN_AT_SPLIT_##FIELD "+8(%[b])\n\t"

// The doubled product of the step: FAST as the fast loops compute it, (re + re) im; SQUARE as
// ComplexMul does for z z, re im + im re, that is the product added to itself (for the power
// routines with power 2). The two differ where 2 re overflows or the product is subnormal.
#define ZELVARIN_PRODUCT_FAST_A "fadd %%st(0), %%st\n\tfmulp %%st, %%st(3)\n\t"
#define ZELVARIN_PRODUCT_SQUARE_A "fmulp %%st, %%st(3)\n\tfld %%st(2)\n\tfaddp %%st, %%st(3)\n\t"
#define ZELVARIN_PRODUCT_FAST_B "fadd %%st(0), %%st\n\tfmulp %%st, %%st(5)\n\t"
#define ZELVARIN_PRODUCT_SQUARE_B "fmulp %%st, %%st(5)\n\tfld %%st(4)\n\tfaddp %%st, %%st(5)\n\t"

// Stack im2, re2, re, im of lane A on top: the step of lane A.
#define ZELVARIN_STEP_A(LOADC, PRODUCT)                                                     \
  "fxch %%st(2)\n\t"                                                                        \
  ZELVARIN_PRODUCT_##PRODUCT##_A                                                            \
  LOADC(cia)                                                                                \
  "faddp %%st, %%st(3)\n\t"                                                                 \
  "fsubp %%st, %%st(1)\n\t"                                                                 \
  LOADC(cra)                                                                                \
  "faddp %%st, %%st(1)\n\t"
// Stack im2B, re2B, reA, imA, reB, imB: the step of lane B.
#define ZELVARIN_STEP_B(LOADC, PRODUCT)                                                     \
  "fxch %%st(4)\n\t"                                                                        \
  ZELVARIN_PRODUCT_##PRODUCT##_B                                                            \
  LOADC(cib)                                                                                \
  "faddp %%st, %%st(5)\n\t"                                                                 \
  "fsubp %%st, %%st(3)\n\t"                                                                 \
  LOADC(crb)                                                                                \
  "faddp %%st, %%st(3)\n\t"

// The next point's coordinates (x, y) onto the stack, x on top; its pixel into FIELD; leaves
// for LABEL when there is none. COPY copies the constants Mandelbrot takes from the point.
#define ZELVARIN_NEXT_POINT(FIELD, LABEL, COPY)                                             \
  "cmpq %[ep], %[np]\n\t"                                                                    \
  "je " #LABEL "%=f\n\t"                                                                    \
  "movq %[np], " ZELVARIN_AT_##FIELD "(%[b])\n\t"                                           \
  "addq %[ps], %[np]\n\t"                                                                   \
  "leaq (%[ys],%[off]), %[t]\n\t"                                                           \
  "fldt (%[t])\n\t"                                                                         \
  COPY(im)                                                                                  \
  "leaq (%[xs],%[off]), %[t]\n\t"                                                           \
  "fldt (%[t])\n\t"                                                                         \
  COPY(re)                                                                                  \
  "addq $16, %[off]\n\t"

// Stores lastZ (on top) and the count of a stopped lane into its pixel.
#define ZELVARIN_STORE_TOP(FIELD, COUNT)                                                    \
  "movq " ZELVARIN_AT_##FIELD "(%[b]), %[t]\n\t"                                                     \
  "fstpt %c[lre](%[t])\n\t"                                                                 \
  "fstpt %c[lim](%[t])\n\t"                                                                 \
  "movl %k[" #COUNT "], %c[itc](%[t])\n\t"                                                  \
  "movl %k[" #COUNT "], %c[pit](%[t])\n\t"

// FIRST_A: stack x, y, reB, imB, B -> reA, imA, reB, imB, B after the point's first step;
// FIRST_B: stack reA, imA, x, y, B -> reA, imA, reB, imB, B.
// The first step from z = (x, y) (Julia, and the power routine with z = c).
#define ZELVARIN_JULIA_FIRST_A(LOADC, PRODUCT)                                              \
  "fld %%st(0)\n\tfmul %%st(0), %%st\n\tfld %%st(2)\n\tfmul %%st(0), %%st\n\t"              \
  ZELVARIN_STEP_A(LOADC, PRODUCT)
#define ZELVARIN_JULIA_FIRST_B(LOADC, PRODUCT)                                              \
  "fld %%st(2)\n\tfmul %%st(0), %%st\n\tfld %%st(4)\n\tfmul %%st(0), %%st\n\t"              \
  ZELVARIN_STEP_B(LOADC, PRODUCT)
// The first Mandelbrot step from 0: re := (0 - 0) + x, im := 0 * 0 + y, that is +0 + x, +0 + y.
#define ZELVARIN_MANDEL_FIRST_A(LOADC, PRODUCT)                                                      \
  "fldz\n\tfaddp %%st, %%st(1)\n\tfxch %%st(1)\n\tfldz\n\tfaddp %%st, %%st(1)\n\t"          \
  "fxch %%st(1)\n\t"
#define ZELVARIN_MANDEL_FIRST_B(LOADC, PRODUCT)                                                      \
  "fxch %%st(2)\n\tfldz\n\tfaddp %%st, %%st(1)\n\tfxch %%st(2)\n\t"                         \
  "fxch %%st(3)\n\tfldz\n\tfaddp %%st, %%st(1)\n\tfxch %%st(3)\n\t"
#define ZELVARIN_NO_COPY_A(PART)
#define ZELVARIN_NO_COPY_B(PART)
// Copies the ten bytes of the point's coordinate at (%[t]) into the lane's constant.
#define ZELVARIN_COPY(LANE, PART)                                                           \
  "movq (%[t]), %[t2]\n\tmovq %[t2], " ZELVARIN_AT_c##PART##LANE "(%[b])\n\t"                        \
  "movw 8(%[t]), %w[t2]\n\tmovw %w[t2], " ZELVARIN_AT_c##PART##LANE "+8(%[b])\n\t"
#define ZELVARIN_COPY_A(PART) ZELVARIN_COPY(a, PART)
#define ZELVARIN_COPY_B(PART) ZELVARIN_COPY(b, PART)

// Stack re, im of lane A on top, then lane B and the bailout: the squares of lane A and its
// escape test, leaving im2, re2 on top; goes to LABEL with them when the lane escapes.
#define ZELVARIN_TEST_A(ESCAPE, LABEL)                                                      \
  "fld %%st(0)\n\tfmul %%st(0), %%st\n\tfld %%st(2)\n\tfmul %%st(0), %%st\n\t"              \
  "fld %%st(1)\n\tfadd %%st(1), %%st\n\tfcomip %%st(7), %%st\n\t"                           \
  ESCAPE(LABEL)
// The same for lane B (stack reA, imA, reB, imB, B).
#define ZELVARIN_TEST_B(ESCAPE, LABEL)                                                      \
  "fld %%st(2)\n\tfmul %%st(0), %%st\n\tfld %%st(4)\n\tfmul %%st(0), %%st\n\t"              \
  "fld %%st(1)\n\tfadd %%st(1), %%st\n\tfcomip %%st(7), %%st\n\t"                           \
  ESCAPE(LABEL)
// Exchanges the lanes: reA, imA, reB, imB -> reB, imB, reA, imA (and back).
#define ZELVARIN_SWAP_LANES                                                                 \
  "fxch %%st(2)\n\tfxch %%st(1)\n\tfxch %%st(3)\n\tfxch %%st(1)\n\t"

// The cycle watch. Each lane stops at the top of its loop (stack: reA, imA, reB, imB, the
// bailout; the lane's state untested) when its count reaches its limit: maxIter, where it ends,
// or the next multiple of 8, where its watch runs and the limit moves on by 8 (at most to
// maxIter). So a step costs nothing more than the loop without the watch (one compare with
// the limit instead of with maxIter), and the watch runs on every eighth count: the saves fall
// on such counts, and a cycle of period p is still seen, after a multiple of p that is a
// multiple of 8 (the remainder modulo a multiple of the period is as good). A state is kept or
// compared untested: the states kept and compared before it have all passed the test.
//
// The watch: a lane whose count reaches its next save keeps its state (as CycleWatch does);
// otherwise the quick test: re minus the kept re's high double equals its low double, which
// holds whenever the two are equal (and for a few other values, and for NaNs: the exact test
// then rejects them). It looks at re, not im: on the real axis im stays 0 and would hit at
// every turn. A hit leaves the code (`which` 2 for lane A, 3 for B) with both lanes in the
// block, so that the exact test and what follows a cycle run in C++.
#define ZELVARIN_TOP_A                                                                      \
  "cmpl " ZELVARIN_AT_limA "(%[b]), %[ca]\n\tje 20%=f\n"                                   \
  "21%=:\n\t"
#define ZELVARIN_TOP_B                                                                      \
  "cmpl " ZELVARIN_AT_limB "(%[b]), %[cb]\n\tje 22%=f\n"                                   \
  "23%=:\n\t"
#define ZELVARIN_PLAIN_TOP_A "cmpl %[max], %[ca]\n\tje 3%=f\n\t"
#define ZELVARIN_PLAIN_TOP_B "cmpl %[max], %[cb]\n\tje 5%=f\n\t"
// The limit after COUNT: COUNT + 8, at most maxIter.
#define ZELVARIN_NEXT_LIMIT(COUNT, FIELD)                                                   \
  "movl " COUNT ", %k[t]\n\taddl $8, %k[t]\n\tcmpl %[max], %k[t]\n\tcmoval %[max], %k[t]\n\t" \
  "movl %k[t], " ZELVARIN_AT_##FIELD "(%[b])\n\t"
// A refilled lane (count 1) starts its watch afresh: first save after 8 steps, nothing kept.
// The quick test keeps the previous point's values until the first save: a hit on them finds
// nothing kept and costs only the check.
#define ZELVARIN_RESET_A                                                                    \
  "movl $8, " ZELVARIN_AT_nextA "(%[b])\n\tmovl $0, " ZELVARIN_AT_atA "(%[b])\n\t"          \
  ZELVARIN_NEXT_LIMIT("$0", limA)
#define ZELVARIN_RESET_B                                                                    \
  "movl $8, " ZELVARIN_AT_nextB "(%[b])\n\tmovl $0, " ZELVARIN_AT_atB "(%[b])\n\t"          \
  ZELVARIN_NEXT_LIMIT("$0", limB)
// The paths out of line: the stops at the limits, the hits, and the saves. A save keeps re and
// im as they are, the high double of re (rounded to nearest) and the exact rest re - high as
// the low one, and moves the next save on as NextCycleSave does.
#define ZELVARIN_WATCH_PATHS                                                                \
  "20%=:\n\t"                                                                               \
  "cmpl %[max], %[ca]\n\tje 3%=b\n\t"                                                       \
  ZELVARIN_NEXT_LIMIT("%[ca]", limA)                                                        \
  "cmpl " ZELVARIN_AT_nextA "(%[b]), %[ca]\n\tje 12%=f\n\t"                                \
  "fld %%st(0)\n\tfsubl " ZELVARIN_AT_hiA "(%[b])\n\tfldl " ZELVARIN_AT_loA "(%[b])\n\t"    \
  "fucomip %%st(1), %%st\n\tfstp %%st(0)\n\tje 10%=f\n"                                    \
  "13%=:\n\t"                                                                               \
  "jmp 21%=b\n"                                                                             \
  "22%=:\n\t"                                                                               \
  "cmpl %[max], %[cb]\n\tje 5%=b\n\t"                                                       \
  ZELVARIN_NEXT_LIMIT("%[cb]", limB)                                                        \
  "cmpl " ZELVARIN_AT_nextB "(%[b]), %[cb]\n\tje 16%=f\n\t"                                \
  "fld %%st(2)\n\tfsubl " ZELVARIN_AT_hiB "(%[b])\n\tfldl " ZELVARIN_AT_loB "(%[b])\n\t"    \
  "fucomip %%st(1), %%st\n\tfstp %%st(0)\n\tje 14%=f\n"                                    \
  "17%=:\n\t"                                                                               \
  "jmp 23%=b\n"                                                                             \
  "10%=:\n\t"                                                                               \
  "fstpt " ZELVARIN_AT_ra "(%[b])\n\tfstpt " ZELVARIN_AT_ia "(%[b])\n\t"                    \
  "fstpt " ZELVARIN_AT_rb "(%[b])\n\tfstpt " ZELVARIN_AT_ib "(%[b])\n\t"                    \
  "movl $2, %[which]\n\tjmp 6%=f\n"                                                         \
  "14%=:\n\t"                                                                               \
  "fstpt " ZELVARIN_AT_ra "(%[b])\n\tfstpt " ZELVARIN_AT_ia "(%[b])\n\t"                    \
  "fstpt " ZELVARIN_AT_rb "(%[b])\n\tfstpt " ZELVARIN_AT_ib "(%[b])\n\t"                    \
  "movl $3, %[which]\n\tjmp 6%=f\n"                                                         \
  "12%=:\n\t"                                                                               \
  "fld %%st(0)\n\tfstpt " ZELVARIN_AT_sreA "(%[b])\n\t"                                     \
  "fld %%st(1)\n\tfstpt " ZELVARIN_AT_simA "(%[b])\n\t"                                     \
  "fld %%st(0)\n\tfstl " ZELVARIN_AT_hiA "(%[b])\n\tfsubl " ZELVARIN_AT_hiA "(%[b])\n\t"    \
  "fstpl " ZELVARIN_AT_loA "(%[b])\n\t"                                                     \
  "movl %[ca], " ZELVARIN_AT_atA "(%[b])\n\t"                                               \
  "movl %[ca], %k[t]\n\tshrl $2, %k[t]\n\tandl $-8, %k[t]\n\tcmpl $8, %k[t]\n\t"            \
  "jae 18%=f\n\tmovl $8, %k[t]\n18%=:\n\taddl %[ca], %k[t]\n\t"                            \
  "movl %k[t], " ZELVARIN_AT_nextA "(%[b])\n\t"                                             \
  "jmp 13%=b\n"                                                                             \
  "16%=:\n\t"                                                                               \
  "fld %%st(2)\n\tfstpt " ZELVARIN_AT_sreB "(%[b])\n\t"                                     \
  "fld %%st(3)\n\tfstpt " ZELVARIN_AT_simB "(%[b])\n\t"                                     \
  "fld %%st(2)\n\tfstl " ZELVARIN_AT_hiB "(%[b])\n\tfsubl " ZELVARIN_AT_hiB "(%[b])\n\t"    \
  "fstpl " ZELVARIN_AT_loB "(%[b])\n\t"                                                     \
  "movl %[cb], " ZELVARIN_AT_atB "(%[b])\n\t"                                               \
  "movl %[cb], %k[t]\n\tshrl $2, %k[t]\n\tandl $-8, %k[t]\n\tcmpl $8, %k[t]\n\t"            \
  "jae 19%=f\n\tmovl $8, %k[t]\n19%=:\n\taddl %[cb], %k[t]\n\t"                            \
  "movl %k[t], " ZELVARIN_AT_nextB "(%[b])\n\t"                                             \
  "jmp 17%=b\n"
#define ZELVARIN_NO_WATCH

#define ZELVARIN_RUN(ESCAPE, LOADC, PRODUCT, FIRST_A, FIRST_B, COPY_A, COPY_B, TOP_A, TOP_B, RESET_A, RESET_B, PATHS)                       \
  "fldt " ZELVARIN_AT_bo "(%[b])\n\t"                                                                   \
  "fldt " ZELVARIN_AT_ib "(%[b])\n\t"                                                                   \
  "fldt " ZELVARIN_AT_rb "(%[b])\n\t"                                                                   \
  "fldt " ZELVARIN_AT_ia "(%[b])\n\t"                                                                   \
  "fldt " ZELVARIN_AT_ra "(%[b])\n"                                                                     \
  ".p2align 5\n1%=:\n\t"                                                                              \
  TOP_A                                                                                     \
  ZELVARIN_TEST_A(ESCAPE, 2)                                                                \
  ZELVARIN_STEP_A(LOADC, PRODUCT)                                                                    \
  "incl %[ca]\n\t"                                                                          \
  "7%=:\n\t"                                                                                \
  TOP_B                                                                                     \
  ZELVARIN_TEST_B(ESCAPE, 4)                                                                \
  ZELVARIN_STEP_B(LOADC, PRODUCT)                                                                    \
  "incl %[cb]\n\t"                                                                          \
  "jmp 1%=b\n"                                                                              \
  ".p2align 4\n2%=:\n\t"                                                                                \
  "fstp %%st(0)\n\t"                                                                        \
  "fstp %%st(0)\n"                                                                          \
  "3%=:\n\t"                                                                                \
  ZELVARIN_STORE_TOP(pa, ca)                                                                \
  ZELVARIN_NEXT_POINT(pa, 8, COPY_A)                                                        \
  FIRST_A(LOADC, PRODUCT)                                                                            \
  "movl $1, %[ca]\n\t"                                                                      \
  RESET_A                                                                                   \
  "jmp 7%=b\n"                                                                              \
  ".p2align 4\n4%=:\n\t"                                                                                \
  "fstp %%st(0)\n\t"                                                                        \
  "fstp %%st(0)\n"                                                                          \
  "5%=:\n\t"                                                                                \
  ZELVARIN_SWAP_LANES                                                                       \
  ZELVARIN_STORE_TOP(pb, cb)                                                                \
  ZELVARIN_NEXT_POINT(pb, 9, COPY_B)                                                        \
  ZELVARIN_SWAP_LANES                                                                       \
  FIRST_B(LOADC, PRODUCT)                                                                            \
  "movl $1, %[cb]\n\t"                                                                      \
  RESET_B                                                                                   \
  "jmp 1%=b\n"                                                                              \
  PATHS                                                                                     \
  "8%=:\n\t"                                                                                \
  "fstpt " ZELVARIN_AT_rb "(%[b])\n\t"                                                                  \
  "fstpt " ZELVARIN_AT_ib "(%[b])\n\t"                                                                  \
  "movl $0, %[which]\n\t"                                                                   \
  "jmp 6%=f\n"                                                                              \
  "9%=:\n\t"                                                                                \
  "fstpt " ZELVARIN_AT_ra "(%[b])\n\t"                                                                  \
  "fstpt " ZELVARIN_AT_ia "(%[b])\n\t"                                                                  \
  "movl $1, %[which]\n"                                                                     \
  "6%=:\n\t"                                                                                \
  "fstp %%st(0)\n\t"
// Escape when not (sum < B): CF clear (greater or equal) or ZF set (equal or unordered).
#define ZELVARIN_MANDEL_ESCAPE(LABEL) "jae " #LABEL "%=f\n\tje " #LABEL "%=f\n\t"
// Escape when not (sum <= B): PF set (unordered), or CF and ZF both clear (greater).
#define ZELVARIN_JULIA_ESCAPE(LABEL) "jp " #LABEL "%=f\n\tja " #LABEL "%=f\n\t"
// clang-format on

#define ZELVARIN_RUN_OPERANDS                                                                   \
  : [ca] "+r"(run.counts[0]), [cb] "+r"(run.counts[1]), [which] "=&r"(which),                 \
    [t] "=&r"(scratch), [t2] "=&r"(scratch2), [np] "+r"(run.nextPixel), [off] "+r"(run.offset), \
    "+m"(block)                                                                               \
  : [b] "r"(&block), [max] "r"(maxIter), [xs] "r"(xs), [ys] "r"(ys), [ep] "r"(endPixel),      \
    [ps] "i"(sizeof(PixelState)),                                                             \
    [lre] "i"(offsetof(PixelState, lastZ) + offsetof(Complex, re)),                           \
    [lim] "i"(offsetof(PixelState, lastZ) + offsetof(Complex, im)),                           \
    [itc] "i"(offsetof(PixelState, iterCount)), [pit] "i"(offsetof(PixelState, pixelIter))    \
  : "cc", "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"

// Where a run of the x87 code stands between its calls: the lanes' counts, and the next point
// (its pixel, and its coordinates' offset from xs and ys).
struct LaneRun {
  std::uint32_t counts[2] = {1, 1};
  PixelState* nextPixel = nullptr;
  std::uint64_t offset = 0;
};

// How a call of the x87 code ended.
enum class LaneExit : std::uint32_t {
  PointsOutLaneBRuns = 0,  // no point left; lane B still runs (its state in the block)
  PointsOutLaneARuns = 1,
  CycleHitA = 2,  // lane A's quick cycle test hit: both lanes' states in the block
  CycleHitB = 3,
};

// The four loops the x87 code runs: the fast Mandelbrot and Julia loops, and the Mandelbrot
// and Julia power routines with power 2 and the MOD test.
enum class LoopKind { FastMandelbrot, FastJulia, SquareMandelbrot, SquareJulia };

// The constant each step adds: the point (Mandelbrot) or the drawing's constant (Julia).
constexpr bool AddsThePoint(LoopKind kind) noexcept {
  return kind == LoopKind::FastMandelbrot || kind == LoopKind::SquareMandelbrot;
}

// Runs the block's lanes and the points after them until no point is left, or with kWatch
// until a lane's quick cycle test hits. Pre: both counts are at least 1 and at most maxIter.
template <LoopKind kKind, bool kSplit, bool kWatch>
LaneExit RunLanes(RunBlock& block, LaneRun& run, std::uint32_t maxIter, const Extended* xs,
                  const Extended* ys, const PixelState* endPixel) noexcept {
  std::uint32_t which = 0;
  std::uint64_t scratch = 0, scratch2 = 0;
#define ZELVARIN_WATCHES \
  ZELVARIN_TOP_A, ZELVARIN_TOP_B, ZELVARIN_RESET_A, ZELVARIN_RESET_B, ZELVARIN_WATCH_PATHS
#define ZELVARIN_NO_WATCHES                                                         \
  ZELVARIN_PLAIN_TOP_A, ZELVARIN_PLAIN_TOP_B, ZELVARIN_NO_WATCH, ZELVARIN_NO_WATCH, \
      ZELVARIN_NO_WATCH
#define ZELVARIN_JULIA(ESCAPE, LOADC, PRODUCT, ...)                                    \
  ZELVARIN_RUN(ESCAPE, LOADC, PRODUCT, ZELVARIN_JULIA_FIRST_A, ZELVARIN_JULIA_FIRST_B, \
               ZELVARIN_NO_COPY_A, ZELVARIN_NO_COPY_B, __VA_ARGS__)
#define ZELVARIN_MANDEL(FIRST_A, FIRST_B, PRODUCT, ...)                               \
  ZELVARIN_RUN(ZELVARIN_MANDEL_ESCAPE, ZELVARIN_ADD_C_EXT, PRODUCT, FIRST_A, FIRST_B, \
               ZELVARIN_COPY_A, ZELVARIN_COPY_B, __VA_ARGS__)
#define ZELVARIN_KIND(KIND, SPLIT, CODE)                                  \
  if constexpr (kKind == LoopKind::KIND && kSplit == (SPLIT) && kWatch) { \
    asm volatile(CODE(ZELVARIN_WATCHES) ZELVARIN_RUN_OPERANDS);           \
  } else if constexpr (kKind == LoopKind::KIND && kSplit == (SPLIT)) {    \
    asm volatile(CODE(ZELVARIN_NO_WATCHES) ZELVARIN_RUN_OPERANDS);        \
  }
#define ZELVARIN_FAST_JULIA_SPLIT(...) \
  ZELVARIN_JULIA(ZELVARIN_JULIA_ESCAPE, ZELVARIN_ADD_C_SPLIT, FAST, __VA_ARGS__)
#define ZELVARIN_FAST_JULIA_EXT(...) \
  ZELVARIN_JULIA(ZELVARIN_JULIA_ESCAPE, ZELVARIN_ADD_C_EXT, FAST, __VA_ARGS__)
#define ZELVARIN_SQUARE_JULIA_SPLIT(...) \
  ZELVARIN_JULIA(ZELVARIN_MANDEL_ESCAPE, ZELVARIN_ADD_C_SPLIT, SQUARE, __VA_ARGS__)
#define ZELVARIN_SQUARE_JULIA_EXT(...) \
  ZELVARIN_JULIA(ZELVARIN_MANDEL_ESCAPE, ZELVARIN_ADD_C_EXT, SQUARE, __VA_ARGS__)
#define ZELVARIN_FAST_MANDEL(...) \
  ZELVARIN_MANDEL(ZELVARIN_MANDEL_FIRST_A, ZELVARIN_MANDEL_FIRST_B, FAST, __VA_ARGS__)
#define ZELVARIN_SQUARE_MANDEL(...) \
  ZELVARIN_MANDEL(ZELVARIN_JULIA_FIRST_A, ZELVARIN_JULIA_FIRST_B, SQUARE, __VA_ARGS__)
  ZELVARIN_KIND(FastJulia, true, ZELVARIN_FAST_JULIA_SPLIT)
  ZELVARIN_KIND(FastJulia, false, ZELVARIN_FAST_JULIA_EXT)
  ZELVARIN_KIND(SquareJulia, true, ZELVARIN_SQUARE_JULIA_SPLIT)
  ZELVARIN_KIND(SquareJulia, false, ZELVARIN_SQUARE_JULIA_EXT)
  ZELVARIN_KIND(FastMandelbrot, false, ZELVARIN_FAST_MANDEL)
  ZELVARIN_KIND(SquareMandelbrot, false, ZELVARIN_SQUARE_MANDEL)
#undef ZELVARIN_SQUARE_MANDEL
#undef ZELVARIN_FAST_MANDEL
#undef ZELVARIN_SQUARE_JULIA_EXT
#undef ZELVARIN_SQUARE_JULIA_SPLIT
#undef ZELVARIN_FAST_JULIA_EXT
#undef ZELVARIN_FAST_JULIA_SPLIT
#undef ZELVARIN_KIND
#undef ZELVARIN_MANDEL
#undef ZELVARIN_JULIA
#undef ZELVARIN_NO_WATCHES
#undef ZELVARIN_WATCHES
  (void)scratch;
  (void)scratch2;
  return static_cast<LaneExit>(which);
}

#undef ZELVARIN_RUN_OPERANDS
#undef ZELVARIN_WATCH_PATHS
#undef ZELVARIN_RESET_B
#undef ZELVARIN_RESET_A
#undef ZELVARIN_NEXT_LIMIT
#undef ZELVARIN_PLAIN_TOP_B
#undef ZELVARIN_PLAIN_TOP_A
#undef ZELVARIN_TOP_B
#undef ZELVARIN_TOP_A
#undef ZELVARIN_NO_WATCH
#undef ZELVARIN_RUN
#undef ZELVARIN_SWAP_LANES
#undef ZELVARIN_TEST_B
#undef ZELVARIN_TEST_A
#undef ZELVARIN_COPY_B
#undef ZELVARIN_COPY_A
#undef ZELVARIN_COPY
#undef ZELVARIN_NO_COPY_B
#undef ZELVARIN_NO_COPY_A
#undef ZELVARIN_MANDEL_FIRST_B
#undef ZELVARIN_MANDEL_FIRST_A
#undef ZELVARIN_JULIA_FIRST_B
#undef ZELVARIN_JULIA_FIRST_A
#undef ZELVARIN_STORE_TOP
#undef ZELVARIN_NEXT_POINT
#undef ZELVARIN_STEP_B
#undef ZELVARIN_STEP_A
#undef ZELVARIN_PRODUCT_SQUARE_B
#undef ZELVARIN_PRODUCT_FAST_B
#undef ZELVARIN_PRODUCT_SQUARE_A
#undef ZELVARIN_PRODUCT_FAST_A
#undef ZELVARIN_ADD_C_SPLIT
#undef ZELVARIN_ADD_C_EXT
#undef ZELVARIN_MANDEL_ESCAPE
#undef ZELVARIN_JULIA_ESCAPE

// The first step of a point, written as the one-point routines compute it, so that the x87
// code continues from exactly their first iterate.
template <LoopKind kKind>
void FirstStep(const IterationConstants& constants, Extended x, Extended y, Extended& re,
               Extended& im) noexcept {
  if constexpr (kKind == LoopKind::FastJulia) {
    const Extended kRe = constants.params[0];
    const Extended kIm = constants.params[1];
    const Extended re2 = x * x, im2 = y * y;
    im = 2.0L * x * y + kIm;
    re = re2 - im2 + kRe;
  } else if constexpr (kKind == LoopKind::FastMandelbrot) {
    const Extended zero = 0.0L;
    im = 2.0L * zero * zero + y;
    re = zero * zero - zero * zero + x;
  } else {
    const bool point = kKind == LoopKind::SquareMandelbrot;
    const Extended kRe = point ? x : constants.params[0];
    const Extended kIm = point ? y : constants.params[1];
    const Extended product = x * y;
    re = x * x - y * y + kRe;
    im = product + product + kIm;
  }
}

void Finish(PixelState& pixel, Extended re, Extended im, std::uint32_t count) noexcept {
  pixel.lastZ = Complex{re, im};
  pixel.iterCount = count;
  pixel.pixelIter = count;
}

// One lane's cycle watch, as the x87 code keeps it in the block.
struct LaneWatch {
  Extended& savedRe;
  Extended& savedIm;
  double& quickHi;
  double& quickLo;
  std::uint32_t& nextSave;
  std::uint32_t& savedAt;
  std::uint32_t& limit;
};

LaneWatch WatchOf(RunBlock& block, int lane) noexcept {
  if (lane == 0) {
    return LaneWatch{block.savedReA,  block.savedImA, block.quickHiA, block.quickLoA,
                     block.nextSaveA, block.savedAtA, block.limitA};
  }
  return LaneWatch{block.savedReB,  block.savedImB, block.quickHiB, block.quickLoB,
                   block.nextSaveB, block.savedAtB, block.limitB};
}

// Nothing kept: the quick test practically never hits (see the x87 code).
void ClearQuickTest(LaneWatch watch) noexcept {
  watch.quickHi = 0.0;
  watch.quickLo = std::numeric_limits<double>::max();
}

// A lane at count 1: its first stop for the watch at count 8.
void StartWatch(LaneWatch watch, std::uint32_t maxIter) noexcept {
  watch.nextSave = kFirstCycleSave;
  watch.savedAt = 0;
  watch.limit = std::min<std::uint32_t>(8, maxIter);
  ClearQuickTest(watch);
}

// A lane's false quick hits since its last save; past a few the quick test rests until the
// next save, so that an orbit whose re keeps matching while im does not costs little.
struct LaneMisses {
  std::uint32_t count = 0;
  std::uint32_t savedAt = 0;          // the save they were counted against
  const PixelState* pixel = nullptr;  // and the point
};

constexpr std::uint32_t kMostMisses = 8;

// The lane's untested state (re, im) after `count` steps against the state kept. On a return
// the lane never escapes: its count moves on so that the remaining steps to maxIter end on the
// value the orbit holds after maxIter steps, and the watch stops. Gives whether it returned.
bool CheckCycle(LaneWatch watch, Extended re, Extended im, std::uint32_t& count,
                std::uint32_t maxIter) noexcept {
  if (watch.savedAt == 0 || !SameState(Complex{re, im}, Complex{watch.savedRe, watch.savedIm})) {
    return false;
  }
  const std::uint32_t left = StepsToLimit(maxIter, count, count - watch.savedAt);
  count = maxIter - left;
  watch.nextSave = std::numeric_limits<std::uint32_t>::max();
  watch.savedAt = 0;
  watch.limit = maxIter;
  ClearQuickTest(watch);
  return true;
}

// After a quick hit of the x87 code.
void CheckQuickHit(LaneWatch watch, LaneMisses& misses, const PixelState* pixel, Extended re,
                   Extended im, std::uint32_t& count, std::uint32_t maxIter) noexcept {
  if (CheckCycle(watch, re, im, count, maxIter)) return;
  if (misses.savedAt != watch.savedAt || misses.pixel != pixel) {
    misses = LaneMisses{0, watch.savedAt, pixel};
  }
  if (++misses.count >= kMostMisses) ClearQuickTest(watch);
}

// The rest of one lane's orbit after the points have run out: the one-point loop's test and
// step from the untested iterate (re, im) after `count` steps, with the lane's watch going on
// as the x87 code would keep it.
template <LoopKind kKind, bool kWatch>
void RunOne(Extended re, Extended im, Extended cRe, Extended cIm, std::uint32_t count,
            std::uint32_t maxIter, Extended bailout, LaneWatch watch, PixelState& pixel) noexcept {
  for (;;) {
    if (count == maxIter) break;
    const Extended re2 = re * re, im2 = im * im;
    if constexpr (kKind == LoopKind::FastJulia) {
      if (!(re2 + im2 <= bailout)) break;
    } else {
      if (!(re2 + im2 < bailout)) break;
    }
    if constexpr (kKind == LoopKind::FastMandelbrot || kKind == LoopKind::FastJulia) {
      im = 2.0L * re * im + cIm;
    } else {
      const Extended product = re * im;
      im = product + product + cIm;
    }
    re = re2 - im2 + cRe;
    ++count;
    // As the x87 code does: the watch on every eighth count, a save before the compare.
    if (kWatch && (count & 7) == 0) {
      if (count == watch.nextSave) {
        watch.savedRe = re;
        watch.savedIm = im;
        watch.savedAt = count;
        watch.nextSave = NextCycleSave(count);
      } else {
        CheckCycle(watch, re, im, count, maxIter);
      }
    }
  }
  Finish(pixel, re, im, count);
}

// Splits value into two doubles whose sum, computed in extended precision, is exactly value;
// false where there are none (infinities, NaNs, values beyond or deep below the double range).
bool SplitExactly(Extended value, double split[2]) noexcept {
  const double high = static_cast<double>(value);
  const Extended rest = value - static_cast<Extended>(high);
  double low = static_cast<double>(rest);
  // Keeps a negative zero: -0 + -0 is -0 where -0 + +0 would be +0.
  if (low == 0.0) low = std::signbit(value) ? -0.0 : 0.0;
  split[0] = high;
  split[1] = low;
  return SameBits(static_cast<Extended>(high) + static_cast<Extended>(low), value);
}

// A lane's orbit and watch into the carry, and back into the block.
void CarryOut(RunBlock& block, int lane, std::uint32_t count, LaneCarry& carry) noexcept {
  const LaneWatch watch = WatchOf(block, lane);
  carry.running = true;
  carry.pixel = lane == 0 ? block.pixelA : block.pixelB;
  carry.re = lane == 0 ? block.reA : block.reB;
  carry.im = lane == 0 ? block.imA : block.imB;
  carry.cRe = lane == 0 ? block.cReA : block.cReB;
  carry.cIm = lane == 0 ? block.cImA : block.cImB;
  carry.count = count;
  carry.savedRe = watch.savedRe;
  carry.savedIm = watch.savedIm;
  carry.quickHi = watch.quickHi;
  carry.quickLo = watch.quickLo;
  carry.nextSave = watch.nextSave;
  carry.savedAt = watch.savedAt;
  carry.limit = watch.limit;
}

void CarryIntoLaneA(const LaneCarry& carry, RunBlock& block, std::uint32_t& count) noexcept {
  const LaneWatch watch = WatchOf(block, 0);
  block.pixelA = carry.pixel;
  block.reA = carry.re;
  block.imA = carry.im;
  block.cReA = carry.cRe;
  block.cImA = carry.cIm;
  count = carry.count;
  watch.savedRe = carry.savedRe;
  watch.savedIm = carry.savedIm;
  watch.quickHi = carry.quickHi;
  watch.quickLo = carry.quickLo;
  watch.nextSave = carry.nextSave;
  watch.savedAt = carry.savedAt;
  watch.limit = carry.limit;
}

// The carried lane's watch, where RunOne keeps it going.
LaneWatch WatchOf(LaneCarry& carry) noexcept {
  return LaneWatch{carry.savedRe,  carry.savedIm, carry.quickHi, carry.quickLo,
                   carry.nextSave, carry.savedAt, carry.limit};
}

// The points of a run two at a time, with the lane in `carry` (when it runs) as the first one.
// With `more`, the lane still running when the points have run out is left in the carry;
// otherwise it runs out alone. Pre: at least two lanes: count >= 2, or count >= 1 and a lane
// carried in.
template <LoopKind kKind, bool kWatch>
void RunPairs(const IterationConstants& constants, std::size_t count, const Extended* xs,
              const Extended* ys, PixelState* pixels, LaneCarry& carry, bool more) noexcept {
  const std::uint32_t maxIter = constants.maxIter;
  RunBlock block;
  block.bailout = constants.bailout;
  bool split = false;
  if constexpr (!AddsThePoint(kKind)) {
    block.cReA = block.cReB = constants.params[0];
    block.cImA = block.cImB = constants.params[1];
    split = SplitExactly(block.cReA, block.splitReA) && SplitExactly(block.cImA, block.splitImA);
    if (split) {
      std::memcpy(block.splitReB, block.splitReA, sizeof block.splitReA);
      std::memcpy(block.splitImB, block.splitImA, sizeof block.splitImA);
    }
  }
  LaneRun run;
  std::size_t next = 0;
  if (carry.running) {
    CarryIntoLaneA(carry, block, run.counts[0]);
    carry.running = false;
  } else {
    if constexpr (AddsThePoint(kKind)) {
      block.cReA = xs[0];
      block.cImA = ys[0];
    }
    FirstStep<kKind>(constants, xs[0], ys[0], block.reA, block.imA);
    block.pixelA = &pixels[0];
    StartWatch(WatchOf(block, 0), maxIter);
    next = 1;
  }
  if constexpr (AddsThePoint(kKind)) {
    block.cReB = xs[next];
    block.cImB = ys[next];
  }
  FirstStep<kKind>(constants, xs[next], ys[next], block.reB, block.imB);
  block.pixelB = &pixels[next];
  StartWatch(WatchOf(block, 1), maxIter);
  ++next;
  run.nextPixel = &pixels[next];
  const PixelState* endPixel = &pixels[count];
  xs += next;
  ys += next;
  LaneExit exit = LaneExit::PointsOutLaneARuns;
  LaneMisses misses[2];
  for (;;) {
    if constexpr (!AddsThePoint(kKind)) {
      if (split) {
        exit = RunLanes<kKind, true, kWatch>(block, run, maxIter, xs, ys, endPixel);
      } else {
        exit = RunLanes<kKind, false, kWatch>(block, run, maxIter, xs, ys, endPixel);
      }
    } else {
      exit = RunLanes<kKind, false, kWatch>(block, run, maxIter, xs, ys, endPixel);
    }
    if (exit == LaneExit::CycleHitA) {
      CheckQuickHit(WatchOf(block, 0), misses[0], block.pixelA, block.reA, block.imA, run.counts[0],
                    maxIter);
    } else if (exit == LaneExit::CycleHitB) {
      CheckQuickHit(WatchOf(block, 1), misses[1], block.pixelB, block.reB, block.imB, run.counts[1],
                    maxIter);
    } else {
      break;
    }
  }
  const int lane = exit == LaneExit::PointsOutLaneARuns ? 0 : 1;
  if (more) {
    CarryOut(block, lane, run.counts[lane], carry);
  } else if (lane == 0) {
    RunOne<kKind, kWatch>(block.reA, block.imA, block.cReA, block.cImA, run.counts[0], maxIter,
                          block.bailout, WatchOf(block, 0), *block.pixelA);
  } else {
    RunOne<kKind, kWatch>(block.reB, block.imB, block.cReB, block.cImB, run.counts[1], maxIter,
                          block.bailout, WatchOf(block, 1), *block.pixelB);
  }
}

#endif  // ZELVARIN_X87_PAIRS

template <LoopKind kKind, bool kWatch>
IterationRoutine OnePointRoutine() noexcept {
  switch (kKind) {
    case LoopKind::FastMandelbrot:
      return kWatch ? &FastMandelbrotLoop : &FastMandelbrotReference;
    case LoopKind::FastJulia:
      return kWatch ? &FastJuliaLoop : &FastJuliaReference;
    case LoopKind::SquareMandelbrot:
      return SquareModRoutine(Formula::MandelbrotPower, kWatch);
    case LoopKind::SquareJulia:
      return SquareModRoutine(Formula::JuliaPower, kWatch);
  }
  return nullptr;
}

template <LoopKind kKind, bool kWatch>
void PointByPoint(std::size_t count, const Extended* xs, const Extended* ys,
                  PixelState* pixels) noexcept {
  const IterationRoutine routine = OnePointRoutine<kKind, kWatch>();
  for (std::size_t i = 0; i < count; ++i) pixels[i].pixelIter = routine(xs[i], ys[i], pixels[i]);
}

// The constants of a run: its pixels' (all the same), or the current ones when they have none.
template <typename Body>
void OnConstants(std::size_t count, PixelState* pixels, const LaneCarry& carry,
                 Body&& body) noexcept {
  const IterationConstants* held = nullptr;
  if (count > 0) {
    held = pixels[0].constants;
  } else if (carry.pixel != nullptr) {
    held = carry.pixel->constants;
  }
  if (held != nullptr) {
    body(*held);
    return;
  }
  const IterationConstants current = CurrentIterationConstants();
  for (std::size_t i = 0; i < count; ++i) pixels[i].constants = &current;
  body(current);
  for (std::size_t i = 0; i < count; ++i) pixels[i].constants = nullptr;
}

template <LoopKind kKind, bool kWatch>
void Pairs(std::size_t count, const Extended* xs, const Extended* ys, PixelState* pixels,
           LaneCarry& carry, bool more) noexcept {
  OnConstants(count, pixels, carry, [&](const IterationConstants& constants) {
#if ZELVARIN_X87_PAIRS
    // The x87 code counts in 32 bits; with maxIter 0 the one-point loop's 16-bit count runs all
    // the way round, which only that loop reproduces. The power routines' biomorph result (never
    // with the MOD test as SelectFormula sets the tests up) is left to the one-point routine.
    // A lane is carried only out of the x87 code, so these never meet one.
    const bool biomorph = (kKind == LoopKind::SquareMandelbrot || kKind == LoopKind::SquareJulia) &&
                          constants.bioMode;
    if (constants.maxIter != 0 && !biomorph) {
      if (count >= 2 || (count == 1 && carry.running)) {
        RunPairs<kKind, kWatch>(constants, count, xs, ys, pixels, carry, more);
        return;
      }
      if (carry.running) {
        // No point to pair it with: it waits for the next run, or runs out alone.
        if (more) return;
        carry.running = false;
        RunOne<kKind, kWatch>(carry.re, carry.im, carry.cRe, carry.cIm, carry.count,
                              constants.maxIter, constants.bailout, WatchOf(carry), *carry.pixel);
        return;
      }
    }
#endif
    static_cast<void>(more);
    PointByPoint<kKind, kWatch>(count, xs, ys, pixels);
  });
}

template <LoopKind kKind, bool kWatch>
void Pairs(std::size_t count, const Extended* xs, const Extended* ys, PixelState* pixels) noexcept {
  LaneCarry none;
  Pairs<kKind, kWatch>(count, xs, ys, pixels, none, false);
}

template <LoopKind kKind>
void CarriedPairs(std::size_t count, const Extended* xs, const Extended* ys, PixelState* pixels,
                  LaneCarry& carry, bool more) noexcept {
  Pairs<kKind, true>(count, xs, ys, pixels, carry, more);
}

}  // namespace

void FastMandelbrotPairs(std::size_t count, const Extended* xs, const Extended* ys,
                         PixelState* pixels) noexcept {
  Pairs<LoopKind::FastMandelbrot, true>(count, xs, ys, pixels);
}

void FastJuliaPairs(std::size_t count, const Extended* xs, const Extended* ys,
                    PixelState* pixels) noexcept {
  Pairs<LoopKind::FastJulia, true>(count, xs, ys, pixels);
}

void FastMandelbrotPairsReference(std::size_t count, const Extended* xs, const Extended* ys,
                                  PixelState* pixels) noexcept {
  Pairs<LoopKind::FastMandelbrot, false>(count, xs, ys, pixels);
}

void FastJuliaPairsReference(std::size_t count, const Extended* xs, const Extended* ys,
                             PixelState* pixels) noexcept {
  Pairs<LoopKind::FastJulia, false>(count, xs, ys, pixels);
}

void SquareMandelbrotPairs(std::size_t count, const Extended* xs, const Extended* ys,
                           PixelState* pixels) noexcept {
  Pairs<LoopKind::SquareMandelbrot, true>(count, xs, ys, pixels);
}

void SquareJuliaPairs(std::size_t count, const Extended* xs, const Extended* ys,
                      PixelState* pixels) noexcept {
  Pairs<LoopKind::SquareJulia, true>(count, xs, ys, pixels);
}

// The reference loops have no paired form in drawings: a drawing with cycle checks off draws
// one point at a time exactly as the reference routines compute, the picture the paired,
// checked loops are compared with.
PairedRoutine PairedRoutineFor(IterationRoutine routine) noexcept {
  if (routine == nullptr) return nullptr;
  if (routine == &FastMandelbrotLoop) return &FastMandelbrotPairs;
  if (routine == &FastJuliaLoop) return &FastJuliaPairs;
  if (routine == SquareModRoutine(Formula::MandelbrotPower, true)) return &SquareMandelbrotPairs;
  if (routine == SquareModRoutine(Formula::JuliaPower, true)) return &SquareJuliaPairs;
  return nullptr;
}

CarryingRoutine CarryingRoutineFor(PairedRoutine paired) noexcept {
  if (!PairedLoopsInterleaved()) return nullptr;
  if (paired == &FastMandelbrotPairs) return &CarriedPairs<LoopKind::FastMandelbrot>;
  if (paired == &FastJuliaPairs) return &CarriedPairs<LoopKind::FastJulia>;
  if (paired == &SquareMandelbrotPairs) return &CarriedPairs<LoopKind::SquareMandelbrot>;
  if (paired == &SquareJuliaPairs) return &CarriedPairs<LoopKind::SquareJulia>;
  return nullptr;
}

bool PairedLoopsInterleaved() noexcept {
  return ZELVARIN_X87_PAIRS != 0;
}

}  // namespace engine
