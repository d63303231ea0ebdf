// Deep views for the accuracy checks of perturbed drawings, and the comparison of their
// counts with a full MPFR iteration of every pixel. Shared by the engine tests (small
// pictures) and the deep-zoom benchmark (the full table).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/DeepView.h"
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
  std::uint16_t maxIter;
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
  std::vector<std::uint16_t> perturbed;  // row by row
  std::vector<std::uint16_t> exact;
};

// The deltas of pixel (col, row) as the Normal style's loop computes them.
inline void PixelDeltas(std::int32_t width, std::int32_t height, std::vector<Extended>& xs,
                        std::vector<Extended>& ys) {
  const Extended halfWidth = engine::DeepHalfWidth();
  const Extended halfHeight = engine::DeepHalfHeight();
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
  engine::PerturbedPairs(count, xs.data(), ys.data(), pixels.data());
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
    const int difference = std::abs(int{result.perturbed[i]} - int{result.exact[i]});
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

}  // namespace deepviews
