// The 26 built-in fractal types with their names, parameter prompts and defaults.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/Extended.h"

namespace engine {

using platform::Extended;

// The iteration formulas; IterationFormulas holds their routines.
enum class Formula : std::uint8_t {
  None,  // no such routine (a type without a fast loop)
  FastMandelbrot,
  FastJulia,
  MandelbrotPower,
  JuliaPower,
  Skat,
  HalfChaos,
  Chaos,
  Newton,
  Spider,
  MandelSphere,
  MandelDual,
  NewtonBasin,
  MandelFn,
  LambdaFn,
  SqrFn,
  SqrRecipFn,
  Lambda,
  Tetrate,
  JuliaFnZSqrd,
  JuliaFnExp,
  FnZSquared,
  FnTimesFn,
};

// How a type picks its routine at the start of a drawing.
struct TypeRoutines {
  Formula formula = Formula::None;  // the routine of the type
  Formula fast = Formula::None;     // taken instead with a coprocessor and the MOD test
  int squareSlot = -1;              // parameter slot fixed to 2 for `formula`; -1: none
  bool biomorph = false;            // draws in biomorph mode with the BIO test
};

struct FractalTypeEntry {
  std::string_view name;  // at most 20 characters
  Extended bailout;
  Extended xMin, yMin, xMax, yMax;
  std::array<std::string_view, 4> labels;  // blank-padded to 10; empty: no such parameter
  std::array<Extended, 4> defaultParams;
  std::uint8_t fnCount;
  TypeRoutines routines;
};

constexpr int kFractalTypeCount = 26;

// Entry of type t, 1..26. A number outside that range (a malformed value file) gives entry 1,
// so no caller ever reads outside the table.
const FractalTypeEntry& FractalType(int type) noexcept;
bool IsValidFractalType(int type) noexcept;

// The type whose name equals the text exactly, or 0.
int FractalTypeByName(std::string_view name) noexcept;

}  // namespace engine
