// A view deeper than the 80-bit reals resolve: its centre held as decimal texts with as many
// digits as the zoom needs, and its size as the magnification of `center-mag` (the view is
// 2 / MAG high and 4 / (3 XMAG) of that wide, XMAG the width factor, 1 unless given). The current
// fractal keeps the 80-bit corners the view gives, so every road that knows only corners goes on
// working; the deep view applies only as long as those corners are still the fractal's own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/FractalParams.h"
#include "engine/deep/WideNumber.h"
#include "engine/iterate/Complex.h"

namespace engine {

struct DeepView {
  bool active = false;
  std::string centreX;  // decimal texts as given ("-1.7499...", "1E-5" forms too)
  std::string centreY;
  WideReal magnification;  // beyond the 80-bit range too (1e100000)
  Extended xMagFactor = 1.0L;
  // The corners the view gave to the current fractal.
  Extended xMin = 0.0L, yMin = 0.0L, xMax = 0.0L, yMax = 0.0L;
};

extern DeepView deepView;

// The bounds of the views this program draws: magnifications from 1e-4900 to below
// 10^kMostMagnificationDigits (views past the 80-bit exponent are drawn with wide numbers; the
// bound keeps reference orbits below some 1.7 million bits and a written `center-mag`, whose
// centre takes as many decimals as the magnification has digits, within the 1 MiB a line of a
// parameter file holds), centre coordinates of at most 1e4900.
constexpr long kMostMagnificationDigits = 500000;
constexpr Extended kMostCoordinate = 1e4900L;

// Why a view cannot be drawn, as a batch run and the picture view say it.
inline constexpr std::string_view kFaultNotANumber = "its centre is not a number";
inline constexpr std::string_view kFaultFarCentre =
    "its centre lies beyond 1e4900, farther than this program draws";
inline constexpr std::string_view kFaultBadMagnification =
    "its magnification is not a positive number";
inline constexpr std::string_view kFaultTooDeep =
    "its magnification is 1e500000 or more (or below 1e-4900), deeper than this program draws";
inline constexpr std::string_view kFaultBadFactor =
    "its width factor gives a width beyond what this program draws";

void ClearDeepView() noexcept;

// Whether the text is a decimal number MPFR reads whole (sign, digits, point, exponent).
bool IsDeepCoordinate(std::string_view text) noexcept;

// Why a view of that centre and size is refused (one of the faults above); empty when it is
// one this program draws.
std::string_view DeepViewFault(std::string_view centreX, std::string_view centreY,
                               const WideReal& magnification, Extended xMagFactor) noexcept;

// Records the view after the caller has set the current corners from it. False (and nothing
// recorded) for a view DeepViewFault refuses.
bool RecordDeepView(std::string_view centreX, std::string_view centreY,
                    const WideReal& magnification, Extended xMagFactor = 1.0L) noexcept;

// The same into `view` for values whose corners the view gave, leaving the global view alone.
bool MakeDeepView(std::string_view centreX, std::string_view centreY, const WideReal& magnification,
                  Extended xMagFactor, const FractalParams& values, DeepView& view) noexcept;

// Sets the corners from the centre and magnification as `center-mag` always has (80-bit centre
// minus and plus the half sizes) and records the deep view. False changes nothing.
bool SetDeepView(std::string_view centreX, std::string_view centreY, const WideReal& magnification,
                 Extended xMagFactor = 1.0L) noexcept;

// The corners SetDeepView gives, without setting them; false for a view it refuses.
struct DeepCorners {
  Extended xMin = 0.0L, yMin = 0.0L, xMax = 0.0L, yMax = 0.0L;
};
bool DeepViewCorners(std::string_view centreX, std::string_view centreY,
                     const WideReal& magnification, Extended xMagFactor,
                     DeepCorners& corners) noexcept;

// The half sizes of a view of that magnification and width factor, as every deep drawing
// takes them.
WideReal HalfHeightOf(const WideReal& magnification) noexcept;
WideReal HalfWidthOf(const WideReal& magnification, Extended xMagFactor) noexcept;

// A view of that centre and size is deep in a picture of width x height pixels (the rule of
// DeepViewIsDeep).
bool DeepPlaceIsDeep(std::string_view centreX, std::string_view centreY,
                     const WideReal& magnification, Extended xMagFactor, std::int32_t width,
                     std::int32_t height) noexcept;
// The same for a picture of those values rather than the current fractal's.
bool DeepPlaceIsDeepFor(std::string_view centreX, std::string_view centreY,
                        const WideReal& magnification, Extended xMagFactor, std::int32_t width,
                        std::int32_t height, const FractalParams& values) noexcept;

// The deep view is recorded and the current corners are still the ones it gave.
bool DeepViewHeld() noexcept;

// A picture of width x height pixels of the held view is deep: its pixel spacing lies below
// 2^-56 of the larger magnitude of the centre's coordinates, or, for the Julia types, the
// differences the first step leaves between neighbouring pixels near 0 (n r^(n-1) times the
// spacing, r the view's least distance from 0) lie below 2^-56. Pictures that are not deep
// draw from the 80-bit corners.
bool DeepViewIsDeep(std::int32_t width, std::int32_t height) noexcept;

// The same for the current fractal's screen window.
bool DeepViewIsDeepInWindow() noexcept;

// The view's half sizes.
WideReal DeepHalfHeight() noexcept;
WideReal DeepHalfWidth() noexcept;

// A picture of width x height pixels of the held view has pixels below 2^kWideExponent apart:
// its deltas and their squares no longer fit the 80-bit exponent, and it is drawn with wide
// numbers where they are that small.
constexpr std::int64_t kWideExponent = -7000;
bool DeepViewIsWide(std::int32_t width, std::int32_t height) noexcept;
// The spacing test of DeepViewIsWide for the given view, which the caller knows to be deep.
bool DeepViewSpacingIsWide(const DeepView& view, std::int32_t width, std::int32_t height) noexcept;

// Reads a magnification: 80-bit numbers as the other reals of a parameter file are read,
// larger ones (1e100000) through MPFR. False for a text that is no number.
bool ParseDeepMagnification(std::string_view text, WideReal& magnification) noexcept;

// Binary digits a reference orbit of the view needs for a picture of that size: the bits from
// the coordinates' magnitude (at least 1, the orbit's scale) down to the pixel spacing, for a
// Julia orbit of that power (0: none) down to the differences its first step leaves near 0,
// and a margin. Above DeepMostPrecisionBits for a view that cannot be drawn.
long DeepPrecisionBits(std::int32_t width, std::int32_t height, int juliaPower = 0) noexcept;
// The same for the given view.
long DeepPrecisionBitsOf(const DeepView& view, std::int32_t width, std::int32_t height,
                         int juliaPower) noexcept;
long DeepMostPrecisionBits() noexcept;

// Decimals a written centre needs so that it lies well within a pixel of a large picture.
int DeepDecimals() noexcept;
int DeepDecimalsFor(const WideReal& magnification) noexcept;

// The centre's coordinate text rounded to that many decimals (fixed notation).
std::string FormatDeepCoordinate(std::string_view text, int decimals);

// The magnification as `center-mag` writes it.
std::string FormatDeepMagnification(const WideReal& magnification);

// The held view as "X/Y/MAG", with "/XMAG" when the width factor is not 1: the centre's texts
// whole and the reals in the fewest digits that read back exactly.
std::string DeepViewText();
// The same for the given view.
std::string DeepViewTextOf(const DeepView& view);

// The fields of such a text; false for a text that is no view this program draws.
struct DeepViewTextFields {
  std::string_view centreX, centreY;
  WideReal magnification;
  Extended xMagFactor = 1.0L;
};
bool ParseDeepViewText(std::string_view text, DeepViewTextFields& fields) noexcept;

// Records the view such a text gives (the caller has set the corners it gave); false and
// nothing recorded for a text that is no view.
bool RecordDeepViewText(std::string_view text) noexcept;

}  // namespace engine
