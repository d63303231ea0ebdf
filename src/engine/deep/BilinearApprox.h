// Iteration skipping for perturbed orbits: over a run of reference iterations the delta
// follows z -> A z + B dc as long as |z| stays below the run's radius (the higher-order terms
// then stay below a small fraction of the linear ones). Single steps are merged pairwise into
// a binary tree, so a delta can jump the longest aligned run whose radius admits it.
#pragma once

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

// The longest run of a tree of steps starting at reference index m whose radius admits a
// delta of squared size z2 and that ends at most `room` iterations further; nullptr when none
// does. Level k holds the runs of 2^k steps, so index m starts a run there only when aligned.
template <typename Step, typename Real>
const Step* FindStep(const std::vector<std::vector<Step>>& levels, std::size_t m, const Real& z2,
                     std::size_t room) noexcept {
  if (levels.empty()) return nullptr;
  std::size_t level = levels.size() - 1;
  if (m != 0) {
    const auto aligned = static_cast<std::size_t>(__builtin_ctzll(m));
    if (aligned < level) level = aligned;
  }
  for (;;) {
    const std::vector<Step>& steps = levels[level];
    const std::size_t index = m >> level;
    if (index < steps.size()) {
      const Step& step = steps[index];
      if (z2 < step.radius2 && step.length <= room) return &step;
    }
    if (level == 0) return nullptr;
    --level;
  }
}

class BilinearTable {
 public:
  // Builds the tree for the reference orbit z[0..last] of z -> z^power + c: the step from
  // index m is valid for |z| < eps 2 |Z_m| / (power - 1), eps = 2^-kBilinearBits. dcMax bounds |dc|
  // over the picture (0 for Julia orbits, whose steps do not depend on the point).
  void Build(const std::vector<Complex>& orbit, int power, bool withPoint, Extended dcMax);

  // The longest run starting at reference index m whose radius admits a delta of squared
  // size z2 and that ends at most `room` iterations further; nullptr when none does.
  const LinearStep* Find(std::size_t m, Extended z2, std::size_t room) const noexcept {
    return FindStep(levels_, m, z2, room);
  }

  std::size_t Levels() const noexcept { return levels_.size(); }

 private:
  std::vector<std::vector<LinearStep>> levels_;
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
    return FindStep(levels_, m, z2, room);
  }

 private:
  std::vector<std::vector<WideLinearStep>> levels_;
};

}  // namespace engine
