// Finding the minibrot near a point of the Mandelbrot family z -> z^d + c (d = 2..12, z0 = 0),
// however deep.
//
// 1. Period. The disc of radius r about the point c0 is followed as a ball through the orbit
//    of c0, iterated in MPFR: if every c of the disc has z_n(c) within rho_n of z_n(c0), then
//    rho_{n+1} = (|z_n| + rho_n)^d - |z_n|^d + r bounds z_{n+1}. A nucleus of period p inside
//    the disc has z_p = 0, so the ball of step p holds 0; the first step whose ball holds 0 is
//    the period searched for. A ball that lies wholly beyond |z| = 2 holds no point of the set:
//    the disc then has no minibrot at all.
// 2. Nucleus. Newton's method on z_p(c) = 0 from c0, with dz/dc carried along the orbit, in
//    MPFR at the precision the view's pixel spacing needs, then at the precision the
//    minibrot's own size needs.
// 3. Size. With l_k the product of d z_i^(d-1) for i = 1..k along the nucleus's orbit, L = l_(p-1)
//    and b = 1 + sum of 1 / l_k, the p-th iterate near 0 is the family itself rescaled, so the
//    minibrot is the whole set scaled by |s| = 1 / (|b| |L|^(d/(d-1))) about its nucleus.
// 4. View. Centred on the nucleus, as high as three sizes (as the whole set fills the first
//    picture of MANDEL), with the digits that magnification needs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/deep/DeepViewMoves.h"
#include "engine/iterate/Complex.h"

namespace engine {

enum class MinibrotStatus : std::uint8_t {
  Found,
  Outside,    // no point of the disc belongs to the set: there is no minibrot near
  NoPeriod,   // no period up to the limit (or the point's orbit left the 80-bit range)
  NoNucleus,  // Newton's method settled on no nucleus near the point
  BadInput,   // a point that is no number, a radius or power out of range
  Stopped,    // the caller asked to stop
};

// What to search: the disc about a plane point, the family's power, the highest period tried,
// and the pixel spacing of the view the point was taken from (its precision), the sizes in wide
// numbers so that views past the 80-bit exponent are searched alike. With skipPeriod
// set (the period of a minibrot whose nucleus is the point), periods up to it and its
// multiples (that minibrot and its own bulbs) are passed over, so the search goes deeper.
struct MinibrotSearch {
  std::string pointX;
  std::string pointY;
  WideReal radius;
  int power = 2;
  std::int64_t periodLimit = 0;
  std::int64_t skipPeriod = 0;
  WideReal pixelSpacing;
  Extended xMagFactor = 1.0L;  // the width factor the view of the minibrot keeps
};

struct Minibrot {
  MinibrotStatus status = MinibrotStatus::BadInput;
  std::int64_t period = 0;
  WideReal size;   // |s|: the minibrot spans about 2.25 |s| as the set spans 2.25
  DeepPlace view;  // centred on the nucleus (texts with the digits the view needs)
};

// How many sizes the view of a minibrot is high.
inline constexpr Extended kMinibrotViewSizes = 3.0L;

// The minibrot nearest the point, or why there is none. `stop`, when given, is asked now and
// then (every 1024 iterations) whether to give up; once it says so the search ends, Stopped.
Minibrot FindMinibrot(const MinibrotSearch& search, const std::function<bool()>& stop = {});

// The first period whose ball holds 0 for the disc of radius `radius` about (cx, cy), at or
// beyond `firstPeriod` and no multiple of `skipPeriod` (when > 0); 0 when there is none up to
// `periodLimit`, -1 when the disc holds no point of the set. Pre: bits hold cx and cy.
std::int64_t BallPeriod(const std::string& cx, const std::string& cy, const WideReal& radius,
                        int power, std::int64_t firstPeriod, std::int64_t skipPeriod,
                        std::int64_t periodLimit, long bits);

// The plane point under pixel (px, py) of a width x height picture of the place (row 0 the
// top, a pixel's point its top-left corner as the 80-bit drawings take it), as decimal texts
// with the digits a tenth of a pixel needs. False for a place it cannot read.
bool PointOfPixel(const DeepPlace& place, std::int64_t px, std::int64_t py, std::int32_t width,
                  std::int32_t height, std::string& x, std::string& y);

// The power d of the current formula when it is of the Mandelbrot family with z0 = 0 that is
// drawn deep (MANDEL, MANDEL-POWER and their -BIO variants with a whole power 2..12, no
// inversion); 0 for every other. Pre: SelectFormula has run.
int MinibrotPowerOfFormula() noexcept;

// The text of a status for messages, to be followed by the place ("no point of the set near",
// ...).
const char* MinibrotStatusText(MinibrotStatus status) noexcept;

}  // namespace engine
