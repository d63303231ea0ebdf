// What the colouring formulas add to a drawing, now that each is compiled once per drawing.
//  1. MANDEL and JULIA over their default windows, 640 x 480 x 24, Normal, all cores, maxIter
//     50 and 1000: the gallery's short formulas ITER*8, POT and DECOM as red, green and blue
//     may take at most 1.2 times the same drawing with ITER in all three.
//  2. The same at maxIter 1000 with three different long formulas (one per channel, each with
//     two functions of the orbit value, a logarithm of the count and a square root): at most
//     1.4 times the drawing with ITER.
// Beside each drawing, per outside pixel of it (one thread, the drawing's own pixel values):
// the three formulas interpreted, compiled, and the cost of their transcendental functions of
// the orbit value called alone on the same values (the floor: the count's functions come from
// tables). The floor ratio is the drawing with ITER plus that floor for every outside pixel,
// spread evenly over the cores. The functions are the C library's long double ones, which the
// colours must keep to the bit, so no colouring of those formulas comes below that ratio.
// Drawings are measured side by side, alternating, best of several runs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/Colouring.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/DrawWorkers.h"
#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"

namespace {

using benchsupport::Best;
using benchsupport::Verdict;
using engine::Extended;

constexpr std::uint16_t kRow640x480x24 = 17;  // rows count from 1
constexpr int kRepetitions = 7;

struct Channels {
  const char* red;
  const char* green;
  const char* blue;
};

constexpr Channels kIter{"ITER", "ITER", "ITER"};
constexpr Channels kGallery{"ITER*8", "POT", "DECOM"};
constexpr Channels kLong{
    "ITER*8+SIN(ZREAL)*100+COS(ZIMAG)*50+ZMAG*3+LN(ITER+1)*20+SQRT(ZMAG)*7",
    "ITER*5+COS(ZREAL)*90+SIN(ZIMAG)*40+ZMAG*2+LN(ITER+2)*15+SQRT(ZMAG)*11",
    "ITER*3+SIN(ZREAL+ZIMAG)*70+COS(ZREAL-ZIMAG)*60+ZMAG*4+LN(ITER+3)*25+SQRT(ZMAG)*5",
};

void Prepare(std::uint16_t type, std::uint16_t maxIter, const Channels& channels) {
  const graphics::VideoMode& mode = graphics::VideoModeRow(kRow640x480x24);
  engine::InitFractalParams();
  engine::SetFractalType(type);
  graphics::vesaScreen.SetModeByIndex(kRow640x480x24);
  engine::SetWindow(0, 0, mode.width, mode.height);
  engine::SetVideoMode(static_cast<std::uint8_t>(kRow640x480x24), mode.bitsPerPixel);
  engine::SetMaxIter(maxIter);
  engine::SetCalcPosition(0, 0);
  engine::SetOutsideRed(channels.red);
  engine::SetOutsideGreen(channels.green);
  engine::SetOutsideBlue(channels.blue);
}

double Draw(std::uint16_t type, std::uint16_t maxIter, const Channels& channels) {
  Prepare(type, maxIter, channels);
  return Best(1, [] { engine::DrawFractal(); });
}

// Best times of the drawing with ITER and with the formulas, taken in turn.
struct Pair {
  double iter = 1e300;
  double formulas = 1e300;
  double Ratio() const { return formulas / iter; }
};

Pair MeasurePair(std::uint16_t type, std::uint16_t maxIter, const Channels& channels) {
  Pair pair;
  Draw(type, maxIter, kIter);  // warm up
  for (int i = 0; i < kRepetitions; ++i) {
    pair.iter = std::min(pair.iter, Draw(type, maxIter, kIter));
    pair.formulas = std::min(pair.formulas, Draw(type, maxIter, channels));
  }
  return pair;
}

// The outside pixels of the drawing as its routine computes them: point, orbit value, count.
std::vector<engine::PixelState> OutsidePixels(std::uint16_t type, std::uint16_t maxIter) {
  Prepare(type, maxIter, kIter);
  engine::DrawFractal();  // selects the routine and settles the drawing's values
  const engine::FractalParams& params = engine::fractalParams;
  const graphics::VideoMode& mode = graphics::VideoModeRow(kRow640x480x24);
  const Extended stepX = (params.xMax - params.xMin) / mode.width;
  const Extended stepY = (params.yMax - params.yMin) / mode.height;
  std::vector<engine::PixelState> pixels;
  for (std::int32_t row = 0; row < mode.height; ++row) {
    for (std::int32_t col = 0; col < mode.width; ++col) {
      engine::PixelState pixel;
      pixel.pointX = params.xMin + col * stepX;
      pixel.pointY = params.yMax - row * stepY;
      pixel.pixelIter = engine::engineState.formulaRoutine(pixel.pointX, pixel.pointY, pixel);
      if (pixel.pixelIter < maxIter) pixels.push_back(pixel);
    }
  }
  return pixels;
}

// Nanoseconds per pixel of `cost` over the pixels, best of several runs.
template <typename Cost>
double PerPixel(const std::vector<engine::PixelState>& pixels, Cost cost) {
  volatile Extended sink = 0;
  const double seconds = Best(5, [&] {
    Extended sum = 0;
    for (const engine::PixelState& pixel : pixels) sum += cost(pixel);
    sink = sum;
  });
  (void)sink;
  return seconds * 1e9 / static_cast<double>(pixels.size());
}

Extended ZMag(const engine::PixelState& p) {
  return p.lastZ.re * p.lastZ.re + p.lastZ.im * p.lastZ.im;
}

// The functions of the orbit value the formulas call, each as the formula calls it.
Extended GalleryFunctions(const engine::PixelState& p) {
  const Extended zmag = ZMag(p);
  const Extended potential = std::log(zmag) / std::ldexp(1.0L, static_cast<int>(p.pixelIter + 2));
  return (potential > 0.0L ? std::sqrt(potential) : 0.0L) + std::atan(p.lastZ.im / p.lastZ.re);
}

Extended LongFunctions(const engine::PixelState& p) {
  const Extended re = p.lastZ.re, im = p.lastZ.im;
  return std::sin(re) + std::cos(im) + std::cos(re) + std::sin(im) + std::sin(re + im) +
         std::cos(re - im) + std::sqrt(ZMag(p));
}

struct Costs {
  double interpreted = 0, compiled = 0, floor = 0;
  double build = 0;  // seconds to compile the drawing's formulas and fill their tables
};

// Pre: the formulas are set and the drawing's values settled (a drawing has just run).
Costs CostsPerPixel(const std::vector<engine::PixelState>& pixels,
                    Extended (*functions)(const engine::PixelState&)) {
  const engine::DrawingColours colours(engine::fractalParams, 24);
  const auto sum = [](const graphics::Colour3& c) { return Extended(c[0] + c[1] + c[2]); };
  Costs costs;
  costs.interpreted = PerPixel(pixels, [&](const engine::PixelState& p) {
    return sum(engine::ComputeColour(engine::fractalParams, p, 24));
  });
  costs.compiled =
      PerPixel(pixels, [&](const engine::PixelState& p) { return sum(colours.Colour(p)); });
  costs.floor = PerPixel(pixels, functions);
  costs.build = Best(5, [] { engine::DrawingColours built(engine::fractalParams, 24); });
  return costs;
}

bool Report(const char* what, const Pair& pair, double bound, const Costs& costs,
            std::size_t outside, unsigned cores) {
  const bool ok = pair.Ratio() <= bound;
  const double spread = static_cast<double>(outside) * 1e-9 / cores;
  std::printf("  %-16s ITER %6.2f ms, formulas %6.2f ms: ratio %.3f (at most %.1f) %s\n", what,
              pair.iter * 1e3, pair.formulas * 1e3, pair.Ratio(), bound, Verdict(ok));
  std::printf(
      "  %-16s per outside pixel: interpreted %.1f ns, compiled %.1f ns, functions alone "
      "%.1f ns; floor ratio %.3f\n",
      "", costs.interpreted, costs.compiled, costs.floor,
      (pair.iter + costs.floor * spread) / pair.iter);
  std::printf("  %-16s the six formulas compiled (tables filled) once per drawing in %.0f us\n", "",
              costs.build * 1e6);
  return ok;
}

}  // namespace

int main() {
  benchsupport::StartScreenEngine();
  engine::SetDrawingThreadCount(0);
  const unsigned cores = engine::DrawingThreadCount();
  const graphics::VideoMode& mode = graphics::VideoModeRow(kRow640x480x24);
  std::printf("%u cores; %d x %d x %d, Normal, default windows, best of %d\n", cores,
              int{mode.width}, int{mode.height}, int{mode.bitsPerPixel}, kRepetitions);
  std::printf("long formulas: %s | %s | %s\n\n", kLong.red, kLong.green, kLong.blue);

  bool pass = true;
  struct Type {
    const char* name;
    std::uint16_t type;
  };
  for (const Type& type : {Type{"MANDEL", 1}, Type{"JULIA", 5}}) {
    for (const std::uint16_t maxIter : {std::uint16_t{50}, std::uint16_t{1000}}) {
      const std::vector<engine::PixelState> pixels = OutsidePixels(type.type, maxIter);
      std::printf("%s maxIter %u: %zu outside pixels\n", type.name, unsigned{maxIter},
                  pixels.size());
      const Pair gallery = MeasurePair(type.type, maxIter, kGallery);
      const Costs galleryCosts = CostsPerPixel(pixels, &GalleryFunctions);
      pass = Report("ITER*8/POT/DECOM", gallery, 1.2, galleryCosts, pixels.size(), cores) && pass;
      if (maxIter != 1000) continue;
      const Pair longer = MeasurePair(type.type, maxIter, kLong);
      const Costs longCosts = CostsPerPixel(pixels, &LongFunctions);
      pass = Report("three long", longer, 1.4, longCosts, pixels.size(), cores) && pass;
    }
  }

  std::printf("%s\n", Verdict(pass));
  graphics::vesaScreen.Done();
  return pass ? 0 : 1;
}
