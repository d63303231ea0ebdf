// Deep views for the accuracy checks of perturbed drawings, and the comparison of their
// counts with a full MPFR iteration of every pixel. Shared by the engine tests (small
// pictures) and the deep-zoom benchmark (the full table).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/MpfrReal.h"
#include "engine/deep/Perturbation.h"
#include "engine/draw/DrawFractal.h"

namespace deepviews {

using platform::Extended;

struct DeepCase {
  const char* name;
  std::uint16_t type;  // 1 MANDEL or 5 JULIA, or a variant set by the caller
  const char* centreX;
  const char* centreY;
  Extended magnification;
  std::uint32_t maxIter;
  std::int32_t testWidth;  // the width of the engine test's picture (4:3); 0: benchmark only
};

// Minibrots of periods 40, 134 and 400 beside the Misiurewicz point i; spirals around the
// Misiurewicz point of preperiod 24 in the seahorse valley; the Julia set of K = -0.125 + 0.75i
// at its repelling fixed point.
inline const std::vector<DeepCase>& DeepCases() {
  static const std::vector<DeepCase> cases = {
      {"minibrot 1e-30", 1, "0.0000000000000003966573851114015664541233170694779405176983",
       "1.00000000000000412725557495122785097099203", 4.18515e+28L, 1200, 24},
      {"minibrot 1e-100", 1,
       "-0."
       "0000000000000000000000000000000000000000000000000112263605692030713325095863041740445844550"
       "428679026649546855525819280700700357208189746668805599848283532237635428",
       "1."
       "0000000000000000000000000000000000000000000000000136136553681034744167115441300857011185344"
       "5694870026225406484987",
       2.31079e+99L, 1500, 24},
      {"minibrot 1e-300", 1,
       "-0."
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000013643239272084574934818964677371"
       "3149428977444019684948763636141343976790260946170365916346676488286994071269150774367644679"
       "6043559159795521205431987299881616340344882023740951964493174601471050676177090517957370787"
       "8652380194015615524003933322868075188964799959732048658663174432141930464623140949337446402"
       "651182706",
       "0."
       "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
       "9999999999999999999999999999999999999999999999999999999999858040874922039283249663073670589"
       "7941538853950561967039540725520387336088563364907980018406692892803158295211678931199036156"
       "3092875042504575578853290135051775548977",
       3.53759e+299L, 5000, 12},
      {"spiral 1e-30", 1, "-0.775683768009053797469483503934441045728246505",
       "0.136467368294690124733274409617648765197772112", 1.0e+30L, 2500, 16},
      {"spiral 1e-100", 1,
       "-0."
       "7756837680090537974694835039347410457282465046158003947949520014006660172228195898948831593"
       "68782254998252296689051",
       "0."
       "1364673682946901247332744096178487651977721115924676964078001954008356659748155008754486112"
       "441786566057068230597598",
       1.0e+100L, 6500, 12},
      {"spiral 1e-300", 1,
       "-0."
       "7756837680090537974694835039347410457282465046158003947949520014006660172228195898948831593"
       "6878225502825229668905097250894299179080463737937506494827746685139773763998859783006009639"
       "9129865894739475697095406364503221246672424856704985538399732979983625775760983818477478281"
       "146623356755410282100970881705954993857674",
       "0."
       "1364673682946901247332744096178487651977721115924676964078001954008356659748155008754486112"
       "4417865662570682305975983600990246939255110814982775378114528664999381429666664101583986544"
       "3932434240927700827323224648372086850408983014272362032382603194379430368984828366221324643"
       "855381738246127277999868022175912037454264",
       1.0e+300L, 19000, 0},
      {"julia 1e-30", 5, "1.27894977102584128564821947347582762195847683",
       "-0.481417434022917961126637169048614012428412906", 1.0e+30L, 1000, 24},
      {"julia 1e-100", 5,
       "1."
       "2789497710258412856482194734756276219584768250534209705609094176474385987471594951403822344"
       "61402072258438467945477",
       "-0."
       "4814174340229179611266371690487140124284129063848077617484484127550649549868784350949664870"
       "076859915547446555993777",
       1.0e+100L, 1000, 24},
  };
  return cases;
}

// The Julia constant of the Julia cases.
constexpr Extended kJuliaRe = -0.125L;
constexpr Extended kJuliaIm = 0.75L;

struct Comparison {
  std::size_t pixels = 0;
  std::size_t equal = 0;
  std::size_t offByOne = 0;
  std::size_t worse = 0;
  std::vector<std::uint32_t> perturbed;  // row by row
  std::vector<std::uint32_t> exact;
};

// The deltas of pixel (col, row) as the Normal style's loop computes them (after a deep
// drawing: a wide one's are scaled).
inline void PixelDeltas(std::int32_t width, std::int32_t height, std::vector<Extended>& xs,
                        std::vector<Extended>& ys) {
  const Extended halfWidth = engine::deepDrawing.halfWidth;
  const Extended halfHeight = engine::deepDrawing.halfHeight;
  const Extended stepX = 2.0L * halfWidth / width;
  const Extended stepY = 2.0L * halfHeight / height;
  xs.clear();
  ys.clear();
  Extended y = halfHeight;
  for (std::int32_t row = 0; row < height; ++row) {
    Extended x = -halfWidth;
    for (std::int32_t col = 0; col < width; ++col) {
      xs.push_back(x);
      ys.push_back(y);
      x += stepX;
    }
    y -= stepY;
  }
}

// After a deep drawing: every pixel's count by perturbation and by MPFR, on `threads` threads.
inline Comparison ComparePixels(std::int32_t width, std::int32_t height, unsigned threads,
                                std::size_t exactStride = 1) {
  Comparison result;
  std::vector<Extended> xs, ys;
  PixelDeltas(width, height, xs, ys);
  const std::size_t count = xs.size();
  std::vector<engine::PixelState> pixels(count);
  if (engine::deepDrawing.wide) {
    engine::WidePerturbedPairs(count, xs.data(), ys.data(), pixels.data());
  } else {
    engine::PerturbedPairs(count, xs.data(), ys.data(), pixels.data());
  }
  result.perturbed.resize(count);
  for (std::size_t i = 0; i < count; ++i) result.perturbed[i] = pixels[i].pixelIter;
  result.exact.assign(count, 0);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (std::size_t i = t * exactStride; i < count; i += threads * exactStride) {
        engine::PixelState pixel;
        result.exact[i] = engine::ExactDeepPixel(xs[i], ys[i], pixel);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (std::size_t i = 0; i < count; i += exactStride) {
    const int difference =
        std::abs(static_cast<int>(result.perturbed[i]) - static_cast<int>(result.exact[i]));
    ++result.pixels;
    if (difference == 0) {
      ++result.equal;
    } else if (difference == 1) {
      ++result.offByOne;
    } else {
      ++result.worse;
    }
  }
  return result;
}

// A repelling fixed point of z -> z^power + K (the root of z^power - z + K that Newton's method
// reaches from `guess`), as a decimal text of `digits` digits: a point of the Julia set, so a
// view about it shows the set at any depth.
inline std::pair<std::string, std::string> JuliaFixedPoint(int power, Extended kRe, Extended kIm,
                                                           Extended guessRe, Extended guessIm,
                                                           int digits) {
  const auto bits = static_cast<mpfr_prec_t>(digits * 3.33 + 64);
  engine::MpfrReal re(bits), im(bits), pr(bits), pi(bits), dr(bits), di(bits), t(bits), u(bits),
      n(bits);
  mpfr_set_ld(re, guessRe, MPFR_RNDN);
  mpfr_set_ld(im, guessIm, MPFR_RNDN);
  for (int step = 0; step < 64 + static_cast<int>(std::log2(bits)) * 2; ++step) {
    // p = z^(power-1), f = z p - z + K, f' = power p - 1.
    mpfr_set_ui(pr, 1, MPFR_RNDN);
    mpfr_set_ui(pi, 0, MPFR_RNDN);
    for (int k = 1; k < power; ++k) {
      mpfr_mul(t, pr, re, MPFR_RNDN);
      mpfr_mul(u, pi, im, MPFR_RNDN);
      mpfr_sub(t, t, u, MPFR_RNDN);
      mpfr_mul(u, pr, im, MPFR_RNDN);
      mpfr_mul(pi, pi, re, MPFR_RNDN);
      mpfr_add(pi, pi, u, MPFR_RNDN);
      mpfr_set(pr, t, MPFR_RNDN);
    }
    mpfr_mul_ui(dr, pr, static_cast<unsigned long>(power), MPFR_RNDN);
    mpfr_sub_ui(dr, dr, 1, MPFR_RNDN);
    mpfr_mul_ui(di, pi, static_cast<unsigned long>(power), MPFR_RNDN);
    // f
    mpfr_mul(t, pr, re, MPFR_RNDN);
    mpfr_mul(u, pi, im, MPFR_RNDN);
    mpfr_sub(t, t, u, MPFR_RNDN);
    mpfr_sub(t, t, re, MPFR_RNDN);
    mpfr_add_d(t, t, static_cast<double>(kRe), MPFR_RNDN);
    mpfr_mul(u, pr, im, MPFR_RNDN);
    mpfr_mul(n, pi, re, MPFR_RNDN);
    mpfr_add(u, u, n, MPFR_RNDN);
    mpfr_sub(u, u, im, MPFR_RNDN);
    mpfr_add_d(u, u, static_cast<double>(kIm), MPFR_RNDN);
    // z -= f / f'
    mpfr_sqr(n, dr, MPFR_RNDN);
    mpfr_fma(n, di, di, n, MPFR_RNDN);
    engine::MpfrReal qr(bits), qi(bits);
    mpfr_mul(qr, t, dr, MPFR_RNDN);
    mpfr_fma(qr, u, di, qr, MPFR_RNDN);
    mpfr_mul(qi, u, dr, MPFR_RNDN);
    mpfr_mul(pr, t, di, MPFR_RNDN);
    mpfr_sub(qi, qi, pr, MPFR_RNDN);
    mpfr_div(qr, qr, n, MPFR_RNDN);
    mpfr_div(qi, qi, n, MPFR_RNDN);
    mpfr_sub(re, re, qr, MPFR_RNDN);
    mpfr_sub(im, im, qi, MPFR_RNDN);
  }
  const auto text = [digits](const engine::MpfrReal& v) {
    std::vector<char> buffer(static_cast<std::size_t>(digits) + 32);
    mpfr_snprintf(buffer.data(), buffer.size(), "%.*Rf", digits, v.get());
    return std::string(buffer.data());
  };
  return {text(re), text(im)};
}

// Views past the 80-bit exponent: the Misiurewicz point i of the Mandelbrot set (a tip of the
// set, at every depth) and repelling fixed points of Julia sets. testWidth 0: benchmark only.
struct WideCase {
  const char* name;
  std::uint16_t type;
  int power;
  const char* magnification;
  std::uint32_t maxIter;
  std::int32_t testWidth;
  Extended kRe = kJuliaRe;  // the Julia types' constant (kJuliaIm beside kJuliaRe, 0 otherwise)
  Extended bailout = 4.0L;
};

inline const std::vector<WideCase>& WideCases() {
  static const std::vector<WideCase> cases = {
      {"MANDEL at i, 1e-5000", 1, 2, "1e5000", 14000, 6},
      {"MANDEL at i, 1e-10000", 1, 2, "1e10000", 27000, 4},
      {"MANDEL-POWER 2 at i, 1e-5000", 3, 2, "1e5000", 14000, 4},
      {"JULIA at its fixed point, 1e-10000", 5, 2, "1e10000", 24000, 4},
      {"JULIA-POWER 3 at its fixed point, 1e-5000", 7, 3, "3e5000", 9000, 4},
      // Orbits near |z| = 10 grow by 12 10^11 a step, so a view 1e-100000 across unfolds in
      // some 8300 iterations (and shows few counts).
      {"JULIA-POWER 12 at its fixed point, 1e-100000", 7, 12, "1e100000", 9000, 0, -1e12L, 1e4L},
  };
  return cases;
}

// Sets the case's fractal and view on a width x height window of video mode `mode`.
inline bool SetWideCase(const WideCase& c, std::int32_t width, std::int32_t height,
                        std::uint8_t mode) {
  engine::WideReal magnification;
  if (!engine::ParseDeepMagnification(c.magnification, magnification)) return false;
  const int digits = static_cast<int>(std::strtol(c.magnification + 2, nullptr, 10)) + 20;
  std::pair<std::string, std::string> centre{"0", "1"};
  const Extended kIm = c.kRe == kJuliaRe ? kJuliaIm : 0.0L;
  if (c.type >= 5) {
    const Extended guessRe = c.power == 12 ? 10.0L : c.power == 2 ? 1.28L : 1.1L;
    const Extended guessIm = c.power == 12 ? 0.0L : c.power == 2 ? -0.48L : -0.3L;
    centre = JuliaFixedPoint(c.power, c.kRe, kIm, guessRe, guessIm, digits);
  }
  engine::SetFractalType(c.type);
  if (c.type >= 5) engine::SetParams(c.kRe, kIm, static_cast<Extended>(c.power), 0.0L);
  if (c.type == 3) engine::SetParams(static_cast<Extended>(c.power), 0.0L, 0.0L, 0.0L);
  engine::SetBailout(c.bailout);
  engine::SetMaxIter(c.maxIter);
  engine::SetWindow(0, 0, width, height);
  engine::SetVideoMode(mode, 8);
  engine::SetCalcPosition(0, 0);
  return engine::SetDeepView(centre.first, centre.second, magnification);
}

struct Determined {
  std::size_t pixels = 0;
  std::size_t wrong = 0;         // determined pixels drawn with another count
  std::size_t undetermined = 0;  // among the pixels drawn otherwise
  std::size_t counts = 0;        // distinct exact counts
  std::uint32_t lowest = 0, highest = 0;
};

// After a wide drawing: every pixel's count against MPFR. Only a pixel drawn otherwise is
// tried again shifted by 1e-15 pixel, to show whether its count is determined.
inline Determined CompareDetermined(std::int32_t width, std::int32_t height, unsigned threads) {
  std::vector<Extended> xs, ys;
  PixelDeltas(width, height, xs, ys);
  std::vector<engine::PixelState> pixels(xs.size());
  engine::WidePerturbedPairs(xs.size(), xs.data(), ys.data(), pixels.data());
  const Extended shift = 1e-15L * 2.0L * engine::deepDrawing.halfHeight / height;
  std::vector<std::uint32_t> exact(xs.size()), shifted(xs.size());
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (std::size_t i = t; i < xs.size(); i += threads) {
        engine::PixelState pixel;
        exact[i] = engine::ExactDeepPixel(xs[i], ys[i], pixel);
        shifted[i] = exact[i] == pixels[i].pixelIter
                         ? exact[i]
                         : engine::ExactDeepPixel(xs[i] + shift, ys[i] + shift, pixel);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  Determined result;
  result.pixels = xs.size();
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (exact[i] != shifted[i]) {
      ++result.undetermined;
    } else if (pixels[i].pixelIter != exact[i]) {
      ++result.wrong;
    }
  }
  std::sort(exact.begin(), exact.end());
  if (!exact.empty()) {
    result.lowest = exact.front();
    result.highest = exact.back();
  }
  result.counts = static_cast<std::size_t>(std::unique(exact.begin(), exact.end()) - exact.begin());
  return result;
}

}  // namespace deepviews
