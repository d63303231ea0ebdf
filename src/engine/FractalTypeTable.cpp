// The 26 built-in fractal types.
#include "engine/FractalTypeTable.h"

namespace engine {

namespace {

constexpr std::string_view kNone = "";
constexpr std::string_view kReal = "REAL      ";
constexpr std::string_view kImaginary = "IMAGINARY ";
constexpr std::string_view kPower = "POWER     ";
constexpr std::string_view kRoot = "ROOT      ";

// Fractal types 1..26: name, bailout, xMin, yMin, xMax, yMax, labels, default params, FN count.
constexpr std::array<FractalTypeEntry, kFractalTypeCount> kTypes = {{
    {"MANDEL", 4, -2, -1.5L, 1, 1.5L, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0},
    {"MANDEL-BIO", 64, -2, -1.5L, 1, 1.5L, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0},
    {"MANDEL-POWER", 4, -2, -1.5L, 1, 1.5L, {kPower, kNone, kNone, kNone}, {2, 0, 0, 0}, 0},
    {"MANDEL-BIO-POWER", 64, -2, -1.5L, 1, 1.5L, {kPower, kNone, kNone, kNone}, {2, 0, 0, 0}, 0},
    {"JULIA", 4, -2, -2, 2, 2, {kReal, kImaginary, kNone, kNone}, {0.325L, -0.043L, 0, 0}, 0},
    {"JULIA-BIO", 64, -2, -2, 2, 2, {kReal, kImaginary, kNone, kNone}, {0.325L, -0.043L, 0, 0}, 0},
    {"JULIA-POWER",
     4,
     -2,
     -2,
     2,
     2,
     {kReal, kImaginary, kPower, kNone},
     {0.325L, -0.043L, 2, 0},
     0},
    {"JULIA-BIO-POWER",
     64,
     -2,
     -2,
     2,
     2,
     {kReal, kImaginary, kPower, kNone},
     {0.325L, -0.043L, 2, 0},
     0},
    {"SKAT", 4, -2.5L, -2.5L, 2.5L, 2.5L, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0},
    {"HALFCHAOS", 4, -2, -2, 2, 2, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0},
    {"CHAOS", 100, -3, -3, 3, 3, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0},
    {"NEWTON", 4, -2, -2, 2, 2, {kRoot, kNone, kNone, kNone}, {4, 0, 0, 0}, 0},
    {"SPIDER", 4, -2, -1.5L, 1, 1.5L, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0},
    {"MANDEL-SPHERE", 4, -1, -1, 1, 1, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0},
    {"MANDEL-DUAL", 4, -1, -1, 1, 1, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 0},
    {"NEWTONBASIN", 4, -2, -2, 2, 2, {kRoot, kNone, kNone, kNone}, {4, 0, 0, 0}, 0},
    {"MANDELFN", 64, -2, -2, 2, 2, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 1},
    {"LAMBDAFN", 64, -3, -3, 3, 3, {kReal, kImaginary, kNone, kNone}, {0.4L, 1, 0, 0}, 1},
    {"SQR(FN)", 64, -3, -3, 3, 3, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 1},
    {"SQR(1/FN)", 64, -3, -3, 3, 3, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 1},
    {"LAMBDA", 4, -2, -2, 2, 2, {kReal, kImaginary, kNone, kNone}, {0.85L, 0.6L, 0, 0}, 0},
    {"TETRATE", 4, -3, -3, 3, 3, {kReal, kImaginary, kNone, kNone}, {0, 0, 0, 0}, 0},
    {"JULFN+ZSQRD", 4, -3, -3, 3, 3, {kReal, kImaginary, kNone, kNone}, {0, 0, 0, 0}, 1},
    {"JULFN+EXP", 4, -3, -3, 3, 3, {kReal, kImaginary, kNone, kNone}, {0, 0, 0, 0}, 1},
    {"FN(Z*Z)", 4, -3, -3, 3, 3, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 1},
    {"FN*FN", 64, -3, -3, 3, 3, {kNone, kNone, kNone, kNone}, {0, 0, 0, 0}, 2},
}};

}  // namespace

bool IsValidFractalType(int type) noexcept {
  return type >= 1 && type <= kFractalTypeCount;
}

const FractalTypeEntry& FractalType(int type) noexcept {
  return kTypes[IsValidFractalType(type) ? static_cast<std::size_t>(type - 1) : 0];
}

int FractalTypeByName(std::string_view name) noexcept {
  for (int type = 1; type <= kFractalTypeCount; ++type) {
    if (kTypes[static_cast<std::size_t>(type - 1)].name == name) return type;
  }
  return 0;
}

}  // namespace engine
