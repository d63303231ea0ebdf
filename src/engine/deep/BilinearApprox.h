// Iteration skipping for perturbed orbits: over a run of reference iterations the delta
// follows z -> A z + B dc as long as |z| stays below the run's radius (the higher-order terms
// then stay below a small fraction of the linear ones). Single steps are merged pairwise into
// a binary tree, so a delta can jump the longest aligned run whose radius admits it; from the
// start of a stretch between orbit values near 0 it can jump a run of any length.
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

  // The longest run from m that admits the delta: the tree's (Find), or where m begins a
  // stretch (below) one from its start of any length within the stretch, whichever is longer.
  const LinearStep* FindLongest(std::size_t m, Extended z2, std::size_t room) const noexcept {
    const LinearStep* found = Find(m, z2, room);
    if (m >= stretchAt_.size() || stretchAt_[m] == kNoStretch) return found;
    const Stretch& stretch = stretches_[stretchAt_[m]];
    // Entry k is the run of length k + 1; their radii never grow with the length.
    std::size_t count = std::min<std::size_t>(stretch.count, room);
    if (count == 0 || !(z2 < runs_[stretch.first].radius2)) return found;
    std::size_t low = 0;  // admitted
    if (z2 < runs_[stretch.first + count - 1].radius2) {
      low = count - 1;
    } else {
      std::size_t high = count - 1;  // refused
      while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (z2 < runs_[stretch.first + middle].radius2) {
          low = middle;
        } else {
          high = middle;
        }
      }
    }
    const LinearStep* longer = &runs_[stretch.first + low];
    return found == nullptr || longer->length > found->length ? longer : found;
  }

  std::size_t Levels() const noexcept { return levels_.size(); }
  // How many stretches the orbit was cut into, and where the one from m ends (m when none
  // starts there).
  std::size_t Stretches() const noexcept { return stretches_.size(); }
  std::size_t StretchEnd(std::size_t m) const noexcept {
    if (m >= stretchAt_.size() || stretchAt_[m] == kNoStretch) return m;
    return m + stretches_[stretchAt_[m]].count;
  }

 private:
  // A stretch: the steps from its start up to an orbit value so near 0 that no delta that
  // reaches it could pass it in a skipped run (the radius of the runs from the start through
  // it falls by 2^kStretchDrop at once, or to 0). The runs from its start of every length
  // within it are held, so a delta at the start (after the step past the value before it,
  // or after a rebase) crosses as much of it as it admits in one run.
  struct Stretch {
    std::uint32_t first = 0;  // index of its length-1 run in runs_
    std::uint32_t count = 0;  // its runs: lengths 1..count
  };
  static constexpr std::uint32_t kNoStretch = 0xffffffffu;
  static constexpr int kStretchDrop = 20;
  void BuildStretches(Extended dcMax);
  std::vector<Stretch> stretches_;
  std::vector<std::uint32_t> stretchAt_;  // per orbit index: its stretch, or kNoStretch
  std::vector<LinearStep> runs_;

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
