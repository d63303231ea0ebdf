// Iteration skipping for perturbed orbits: over a run of reference iterations the delta
// follows z -> A z + B dc as long as |z| stays below the run's radius (the higher-order terms
// then stay below a small fraction of the linear ones). Single steps are merged pairwise into
// a binary tree, so a delta can jump the longest aligned run whose radius admits it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/deep/WideNumber.h"
#include "engine/iterate/Complex.h"

namespace engine {

struct LinearStep {
  Complex a;             // factor of the delta
  Complex b;             // factor of the point's offset dc (0 for Julia orbits)
  Extended radius2 = 0;  // the delta's |z|^2 must lie below this
  std::uint32_t length = 0;
};

// The terms a skipped step leaves out stay below 2^-bits of its linear ones. 60 (the bound in
// force) keeps them within a few units of the 80-bit rounding every exact step makes, so the
// iterations after a skipped run amplify no larger an error than their own; a drawing's counts
// and last values are then those of plain perturbation wherever plain perturbation itself
// holds them. The benchmark draws with the earlier bound (50) beside it; 0 turns skipping off.
constexpr int kBilinearBits = 60;
void SetBilinearBits(int bits) noexcept;

class BilinearTable {
 public:
  // Builds the tree for the reference orbit z[0..last] of z -> z^power + c: the step from
  // index m is valid for |z| < eps 2 |Z_m| / (power - 1), eps = 2^-kBilinearBits. dcMax bounds |dc|
  // over the picture (0 for Julia orbits, whose steps do not depend on the point).
  void Build(const std::vector<Complex>& orbit, int power, bool withPoint, Extended dcMax);

  // The longest run starting at reference index m whose radius admits a delta of squared
  // size z2 and that ends at most `room` iterations further; nullptr when none does.
  // A run's radius is never above that of its first half, so the runs from m that admit the
  // delta (and fit the room and the orbit) are those of the lowest levels: the walk goes up
  // from the single step and stops at the first that fails, and most exact steps cost one test.
  const LinearStep* Find(std::size_t m, Extended z2, std::size_t room) const noexcept {
    if (levels_.empty() || m >= levels_[0].size()) return nullptr;
    const LinearStep* found = &levels_[0][m];
    if (!(z2 < found->radius2) || found->length > room) return nullptr;
    if (m < origin_) return found;
    const std::size_t from = m - origin_;
    std::size_t top = levels_.size() - 1;
    if (from != 0) top = std::min(top, static_cast<std::size_t>(__builtin_ctzll(from)));
    for (std::size_t level = 1; level <= top; ++level) {
      const std::vector<LinearStep>& steps = levels_[level];
      const std::size_t index = from >> level;
      if (index >= steps.size()) break;
      const LinearStep& step = steps[index];
      if (!(z2 < step.radius2) || step.length > room) break;
      found = &step;
    }
    return found;
  }

  std::size_t Levels() const noexcept { return levels_.size(); }

 private:
  // Level 0 holds every single step; the runs above it start from index origin_: 1 when the
  // orbit starts at 0 (the step from 0 is never skipped, and every delta takes it, after each
  // rebase too), so that the runs from index 1 on are aligned for it.
  std::vector<std::vector<LinearStep>> levels_;
  std::size_t origin_ = 0;
};

// The same tree in wide numbers, for views whose deltas, orbit values near 0 and factors lie
// beyond the 80-bit exponent.
struct WideLinearStep {
  WideComplex a;
  WideComplex b;
  WideReal radius2;
  std::uint32_t length = 0;
};

class WideBilinearTable {
 public:
  void Build(const std::vector<WideComplex>& orbit, int power, bool withPoint,
             const WideReal& dcMax);

  const WideLinearStep* Find(std::size_t m, const WideReal& z2, std::size_t room) const noexcept {
    if (levels_.empty()) return nullptr;
    std::size_t level = levels_.size() - 1;
    if (m != 0) {
      const auto aligned = static_cast<std::size_t>(__builtin_ctzll(m));
      if (aligned < level) level = aligned;
    }
    for (;;) {
      const std::vector<WideLinearStep>& steps = levels_[level];
      const std::size_t index = m >> level;
      if (index < steps.size()) {
        const WideLinearStep& step = steps[index];
        if (z2 < step.radius2 && step.length <= room) return &step;
      }
      if (level == 0) return nullptr;
      --level;
    }
  }

 private:
  std::vector<std::vector<WideLinearStep>> levels_;
};

}  // namespace engine
