// What the colouring formulas add to a drawing, now that each is compiled once per drawing.
//  1. MANDEL and JULIA over their default windows, 640 x 480 x 24, Normal, all cores, maxIter
//     50 and 1000: the gallery's short formulas ITER*8, POT and DECOM as red, green and blue
//     may take at most 1.2 times the same drawing with ITER in all three.
//  2. The same at maxIter 1000 with three different long formulas (one per channel, each with
//     two functions of the orbit value, a logarithm of the count and a square root): at most
//     1.4 times the drawing with ITER.
//  3. Per pixel (one thread): each long formula interpreted and compiled, beside the cost of
//     its transcendental functions called alone on the same values (the floor an evaluation
//     cannot go below, unless the compiled form takes a function of the count from a table).
// Drawings are measured side by side, alternating, best of several runs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "BenchSupport.h"
#include "engine/DrawFractal.h"
#include "engine/DrawWorkers.h"
#include "engine/FractalParams.h"
#include "formula/CompiledFormulas.h"
#include "formula/Evaluator.h"
#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"

namespace {

using benchsupport::Best;
using benchsupport::Verdict;
using engine::Extended;

constexpr std::uint16_t kRow640x480x24 = 16;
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

// Pixel values as a drawing at maxIter 1000 hands them on: escaped orbits just past the
// bailout, counts over the whole range.
constexpr int kSamples = 4096;

struct Sample {
  Extended re, im;
  std::uint16_t iter;
};

const Sample* Samples() {
  static Sample samples[kSamples];
  for (int i = 0; i < kSamples; ++i) {
    const Extended angle = i * 0.7L;
    const Extended radius = 2.0L + (i % 97) * 0.05L;
    samples[i] = {radius * std::cos(angle), radius * std::sin(angle),
                  static_cast<std::uint16_t>((i * 37) % 1000)};
  }
  return samples;
}

constexpr int kRounds = 200;

template <typename Evaluate>
double NanosecondsPerPixel(Evaluate evaluate) {
  const Sample* samples = Samples();
  volatile Extended sink = 0.0L;
  const double seconds = Best(5, [&] {
    Extended sum = 0.0L;
    for (int r = 0; r < kRounds; ++r) {
      for (int i = 0; i < kSamples; ++i) sum += evaluate(samples[i]);
    }
    sink = sum;
  });
  (void)sink;
  return seconds * 1e9 / (static_cast<double>(kRounds) * kSamples);
}

struct Floor {
  double all;    // every transcendental function of the formula
  double pixel;  // those of the orbit value alone (the logarithm of the count is tabled)
};

// The functions of the three long formulas, each called as the formula calls it.
Floor FloorOf(int channel) {
  const auto zmag = [](const Sample& s) { return s.re * s.re + s.im * s.im; };
  switch (channel) {
    case 0:
      return {NanosecondsPerPixel([&](const Sample& s) {
                return std::sin(s.re) + std::cos(s.im) + std::log(s.iter + 1.0L) +
                       std::sqrt(zmag(s));
              }),
              NanosecondsPerPixel([&](const Sample& s) {
                return std::sin(s.re) + std::cos(s.im) + std::sqrt(zmag(s));
              })};
    case 1:
      return {NanosecondsPerPixel([&](const Sample& s) {
                return std::cos(s.re) + std::sin(s.im) + std::log(s.iter + 2.0L) +
                       std::sqrt(zmag(s));
              }),
              NanosecondsPerPixel([&](const Sample& s) {
                return std::cos(s.re) + std::sin(s.im) + std::sqrt(zmag(s));
              })};
    default:
      return {NanosecondsPerPixel([&](const Sample& s) {
                return std::sin(s.re + s.im) + std::cos(s.re - s.im) + std::log(s.iter + 3.0L) +
                       std::sqrt(zmag(s));
              }),
              NanosecondsPerPixel([&](const Sample& s) {
                return std::sin(s.re + s.im) + std::cos(s.re - s.im) + std::sqrt(zmag(s));
              })};
  }
}

void PrintEvaluationCosts() {
  std::printf("Per pixel on one thread, maxIter 1000 (ns per evaluation):\n");
  std::printf("  %-11s %11s %9s %14s %14s\n", "formula", "interpreted", "compiled",
              "floor: all fns", "fns of z only");
  const char* texts[] = {kLong.red, kLong.green, kLong.blue};
  formula::FormulaInputs fixed;
  fixed.maxIter = 1000;
  fixed.bailout = 4.0L;
  double totalCompiled = 0.0, totalFloor = 0.0, totalPixelFloor = 0.0;
  for (int c = 0; c < 3; ++c) {
    formula::FormulaParser parser;
    parser.Tokenize(texts[c]);
    const formula::FormulaParser* formulas[] = {&parser};
    const formula::CompiledFormulas compiled(formulas, 1, fixed, fixed.maxIter);
    const double interpreted = NanosecondsPerPixel([&](const Sample& s) {
      formula::FormulaInputs inputs = fixed;
      inputs.zRe = s.re;
      inputs.zIm = s.im;
      inputs.iter = s.iter;
      return formula::Evaluate(parser, inputs);
    });
    const double fast = NanosecondsPerPixel([&](const Sample& s) {
      formula::FormulaInputs inputs;
      inputs.zRe = s.re;
      inputs.zIm = s.im;
      inputs.iter = s.iter;
      Extended value = 0.0L;
      compiled.Evaluate(inputs, &value);
      return value;
    });
    const Floor floor = FloorOf(c);
    totalCompiled += fast;
    totalFloor += floor.all;
    totalPixelFloor += floor.pixel;
    std::printf("  %-11s %11.1f %9.1f %14.1f %14.1f\n",
                c == 0   ? "long red"
                : c == 1 ? "long green"
                         : "long blue",
                interpreted, fast, floor.all, floor.pixel);
  }
  std::printf(
      "  three channels compiled %.1f ns, floor %.1f ns (%.1f ns without the count's "
      "logarithms)\n\n",
      totalCompiled, totalFloor, totalPixelFloor);
}

}  // namespace

int main() {
  benchsupport::StartScreenEngine();
  engine::SetDrawingThreadCount(0);
  const unsigned cores = engine::DrawingThreadCount();
  std::printf("%u cores; 640 x 480 x 24, Normal, default windows, best of %d\n\n", cores,
              kRepetitions);

  bool pass = true;
  struct Type {
    const char* name;
    std::uint16_t type;
  };
  for (const Type& type : {Type{"MANDEL", 1}, Type{"JULIA", 5}}) {
    for (const std::uint16_t maxIter : {std::uint16_t{50}, std::uint16_t{1000}}) {
      const Pair gallery = MeasurePair(type.type, maxIter, kGallery);
      const bool ok = gallery.Ratio() <= 1.2;
      pass = pass && ok;
      std::printf(
          "%-6s maxIter %4u  ITER %7.2f ms  ITER*8/POT/DECOM %7.2f ms  ratio %.3f "
          "(at most 1.2) %s\n",
          type.name, unsigned{maxIter}, gallery.iter * 1e3, gallery.formulas * 1e3, gallery.Ratio(),
          Verdict(ok));
    }
    const Pair long1000 = MeasurePair(type.type, 1000, kLong);
    const bool ok = long1000.Ratio() <= 1.4;
    pass = pass && ok;
    std::printf(
        "%-6s maxIter 1000  ITER %7.2f ms  three long formulas %7.2f ms  ratio %.3f "
        "(at most 1.4) %s\n\n",
        type.name, long1000.iter * 1e3, long1000.formulas * 1e3, long1000.Ratio(), Verdict(ok));
  }

  PrintEvaluationCosts();
  std::printf("%s\n", Verdict(pass));
  graphics::vesaScreen.Done();
  return pass ? 0 : 1;
}
