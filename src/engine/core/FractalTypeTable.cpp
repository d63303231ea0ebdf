// The 26 built-in fractal types.
#include "engine/core/FractalTypeTable.h"

namespace engine {

namespace {

constexpr std::string_view kNone = "";
// Labels are padded by hand to ten characters: IMAGINARY needs one blank, REAL six. A new label
// has to be padded the same way.
constexpr std::string_view kReal = "REAL      ";
constexpr std::string_view kImaginary = "IMAGINARY ";
constexpr std::string_view kPower = "POWER     ";
constexpr std::string_view kRoot = "ROOT      ";

// Fills in the routines of a type with a single formula and nothing special, which is how types 9
// to 26 are entered. The first eight spell out all four values, since fast loop, fixed slot and
// biomorph flag vary among them.
constexpr TypeRoutines Only(Formula formula) {
  // The slot is -1 and not 0 because 0 is a real slot: MANDEL has its 2 put in slot 0, JULIA in
  // slot 2, behind the real and imaginary parts.
  return TypeRoutines{formula, Formula::None, -1, false};
}

// clang-format off
// Fractal types 1..26: name, bailout, xMin, yMin, xMax, yMax, labels, default params, FN count,
// routines (formula, fast loop, parameter slot fixed to 2, biomorph).
constexpr std::array<FractalTypeEntry, kFractalTypeCount> kTypes = {{
    {"MANDEL", 4, -2, -1.5L, 1, 1.5L, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0, {Formula::MandelbrotPower, Formula::FastMandelbrot, 0, false}},
    {"MANDEL-BIO", 64, -2, -1.5L, 1, 1.5L, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0, {Formula::MandelbrotPower, Formula::None, 0, true}},
    {"MANDEL-POWER", 4, -2, -1.5L, 1, 1.5L, {kPower, kNone, kNone, kNone}, {2, 0, 0, 0}, 0, {Formula::MandelbrotPower, Formula::None, -1, false}},
    {"MANDEL-BIO-POWER", 64, -2, -1.5L, 1, 1.5L, {kPower, kNone, kNone, kNone}, {2, 0, 0, 0}, 0, {Formula::MandelbrotPower, Formula::None, -1, true}},
    {"JULIA", 4, -2, -2, 2, 2, {kReal, kImaginary, kNone, kNone}, {0.325L, -0.043L, 0, 0}, 0, {Formula::JuliaPower, Formula::FastJulia, 2, false}},
    {"JULIA-BIO", 64, -2, -2, 2, 2, {kReal, kImaginary, kNone, kNone}, {0.325L, -0.043L, 0, 0}, 0, {Formula::JuliaPower, Formula::None, 2, true}},
    {"JULIA-POWER", 4, -2, -2, 2, 2, {kReal, kImaginary, kPower, kNone}, {0.325L, -0.043L, 2, 0}, 0, {Formula::JuliaPower, Formula::None, -1, false}},
    {"JULIA-BIO-POWER", 64, -2, -2, 2, 2, {kReal, kImaginary, kPower, kNone}, {0.325L, -0.043L, 2, 0}, 0, {Formula::JuliaPower, Formula::None, -1, true}},
    {"SKAT", 4, -2.5L, -2.5L, 2.5L, 2.5L, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0, Only(Formula::Skat)},
    {"HALFCHAOS", 4, -2, -2, 2, 2, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0, Only(Formula::HalfChaos)},
    {"CHAOS", 100, -3, -3, 3, 3, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0, Only(Formula::Chaos)},
    {"NEWTON", 4, -2, -2, 2, 2, {kRoot, kNone, kNone, kNone}, {4, 0, 0, 0}, 0, Only(Formula::Newton)},
    {"SPIDER", 4, -2, -1.5L, 1, 1.5L, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0, Only(Formula::Spider)},
    {"MANDEL-SPHERE", 4, -1, -1, 1, 1, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0, Only(Formula::MandelSphere)},
    {"MANDEL-DUAL", 4, -1, -1, 1, 1, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0, Only(Formula::MandelDual)},
    {"NEWTONBASIN", 4, -2, -2, 2, 2, {kRoot, kNone, kNone, kNone}, {4, 0, 0, 0}, 0, Only(Formula::NewtonBasin)},
    {"MANDELFN", 64, -2, -2, 2, 2, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 1, Only(Formula::MandelFn)},
    {"LAMBDAFN", 64, -3, -3, 3, 3, {kReal, kImaginary, kNone, kNone}, {0.4L, 1, 0, 0}, 1, Only(Formula::LambdaFn)},
    {"SQR(FN)", 64, -3, -3, 3, 3, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 1, Only(Formula::SqrFn)},
    {"SQR(1/FN)", 64, -3, -3, 3, 3, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 1, Only(Formula::SqrRecipFn)},
    {"LAMBDA", 4, -2, -2, 2, 2, {kReal, kImaginary, kNone, kNone}, {0.85L, 0.6L, 0, 0}, 0, Only(Formula::Lambda)},
    {"TETRATE", 4, -3, -3, 3, 3, {kReal, kImaginary, kNone, kNone}, {0, 0, 0, 0}, 0, Only(Formula::Tetrate)},
    {"JULFN+ZSQRD", 4, -3, -3, 3, 3, {kReal, kImaginary, kNone, kNone}, {0, 0, 0, 0}, 1, Only(Formula::JuliaFnZSqrd)},
    {"JULFN+EXP", 4, -3, -3, 3, 3, {kReal, kImaginary, kNone, kNone}, {0, 0, 0, 0}, 1, Only(Formula::JuliaFnExp)},
    {"FN(Z*Z)", 4, -3, -3, 3, 3, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 1, Only(Formula::FnZSquared)},
    {"FN*FN", 64, -3, -3, 3, 3, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 2, Only(Formula::FnTimesFn)},
}};
// clang-format on

}  // namespace

bool IsValidFractalType(int type) noexcept {
  return type >= 1 && type <= kFractalTypeCount;
}

// The reference points into the constant table, so it stays valid for the whole run. The fallback
// is silent; a caller that must tell a bad number from type 1 asks IsValidFractalType first.
const FractalTypeEntry& FractalType(int type) noexcept {
  // Type 5 reads index 4, JULIA, while 0 or 27 reads index 0, MANDEL. Without the range test, 0
  // would turn into a huge unsigned index.
  return kTypes[IsValidFractalType(type) ? static_cast<std::size_t>(type - 1) : 0];
}

// Turns the position of the matching row back into a type number, so the order of the rows fixes
// the numbers that value blocks store.
int FractalTypeByName(std::string_view name) noexcept {
  for (int type = 1; type <= kFractalTypeCount; ++type) {
    // Case and blanks count: "JULIA" gives 5, "julia" gives 0.
    if (kTypes[static_cast<std::size_t>(type - 1)].name == name) return type;
  }
  // Handed on to FractalType, this 0 would quietly select MANDEL, so it has to be tested first.
  return 0;
}

}  // namespace engine
