// Exact cycle detection for orbits in 80-bit arithmetic.
//
// A step is a fixed function of the orbit's state (the constants of the point stay the same),
// so once the state returns to a value it held before, bit for bit, the orbit repeats from
// there for ever. An orbit whose states on such a cycle were all tested without escaping never
// escapes: its count is the routine's limit, and its last value is found by stepping the
// remainder of the limit modulo the period. A watch keeps the state after 8, 16, 24, ... steps,
// each save a quarter further on than the one before, and compares every later state with the last
// one kept (after Brent): a cycle of period p entered after m steps is seen within about
// 1.25 m + 4 p steps. Values equal as numbers but not
// in their bits (zeros of opposite sign) never count as a return, so a detected cycle is exact.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/iterate/Complex.h"

namespace engine {

inline bool SameBits(Extended a, Extended b) noexcept {
  return std::memcmp(&a, &b, 10) == 0;
}

// The number comparison first: it is what rejects nearly every pair, without a store.
inline bool SameState(const Complex& a, const Complex& b) noexcept {
  return a.re == b.re && a.im == b.im && SameBits(a.re, b.re) && SameBits(a.im, b.im);
}

inline constexpr std::uint32_t kFirstCycleSave = 8;

// The count of the save after one at `count`: a quarter further on, in whole eighths of steps
// and at least 8 steps, so that every save falls on a multiple of 8 and a cycle of period p is
// caught once the orbit has run about 4 p steps (doubling would wait up to twice as long after
// the orbit has settled).
inline constexpr std::uint32_t NextCycleSave(std::uint32_t count) noexcept {
  const std::uint32_t step = (count / 4) & ~std::uint32_t{7};
  return count + (step < 8 ? 8 : step);
}

template <typename State>
class CycleWatch {
 public:
  // Call with the state after `count` steps, once it has been tested and found not escaped.
  // Gives the period when the state equals the one kept, else 0 (and keeps this one when its
  // turn has come).
  std::uint32_t Period(const State& state, std::uint32_t count) noexcept {
    if (count == nextSave_) {
      saved_ = state;
      savedAt_ = count;
      nextSave_ = NextCycleSave(count);
      return 0;
    }
    if (savedAt_ != 0 && SameState(state, saved_)) return count - savedAt_;
    return 0;
  }

 private:
  State saved_{};
  std::uint32_t savedAt_ = 0;
  std::uint32_t nextSave_ = kFirstCycleSave;
};

// The steps still to take from `count` on a cycle of `period` so that the state is the one the
// orbit would hold after `limit` steps.
inline std::uint32_t StepsToLimit(std::uint32_t limit, std::uint32_t count,
                                  std::uint32_t period) noexcept {
  return (limit - count) % period;
}

// The limit of a loop that counts in 16 bits and stops when the count equals maxIter: with
// maxIter 0 the count runs all the way round, 65536 steps.
inline std::uint32_t StepLimit(std::uint32_t maxIter) noexcept {
  return maxIter == 0 ? 65536u : maxIter;
}

// Every eighth count: when the state has come back to the one kept, takes the steps still to go
// so that the state is the one the loop would hold after `limit` steps, and gives true; the
// caller then sets its count to the one that loop ends on.
template <typename State, typename Step>
[[gnu::always_inline]] inline bool RunOutCycle(CycleWatch<State>& watch, const State& state,
                                               std::uint32_t count, std::uint32_t limit,
                                               Step&& step) noexcept {
  if ((count & 7) != 0) return false;
  const std::uint32_t period = watch.Period(state, count);
  if (period == 0) return false;
  for (std::uint32_t left = StepsToLimit(limit, count, period); left > 0; --left) step();
  return true;
}

}  // namespace engine
