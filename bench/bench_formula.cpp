// Evaluating colouring formulas: nanoseconds per evaluation of three typical formulas, the
// pixel's values changing between evaluations. Informational: no ratio is held.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "formula/Evaluator.h"
#include "formula/FormulaParser.h"

namespace {

constexpr int kEvaluations = 2000000;
constexpr int kRepetitions = 3;

double NanosecondsPerEvaluation(const char* text, double& checksum) {
  formula::FormulaParser parser;
  if (parser.Tokenize(text) != 0) {
    std::printf("  %s does not tokenise\n", text);
    return 0.0;
  }
  formula::FormulaInputs inputs;
  inputs.maxIter = 1000;
  inputs.bailout = 4.0L;
  double best = 1e300;
  for (int r = 0; r < kRepetitions; ++r) {
    long double sum = 0.0L;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kEvaluations; ++i) {
      inputs.iter = static_cast<std::uint16_t>(i & 1023);
      inputs.zRe = 2.0L + (i & 255) * 0.01L;
      inputs.zIm = -1.0L + (i & 127) * 0.02L;
      sum += formula::Evaluate(parser, inputs);
    }
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count() / kEvaluations);
    checksum += static_cast<double>(sum);
  }
  return best;
}

}  // namespace

int main() {
  double checksum = 0.0;
  std::printf("Evaluate, best of %d runs of %d evaluations\n", kRepetitions, kEvaluations);
  for (const char* text : {"ITER", "ITER*2+SIN(ZMAG)*10", "POT"}) {
    const double ns = NanosecondsPerEvaluation(text, checksum);
    std::printf("  %-22s %8.1f ns per evaluation\n", text, ns);
  }
  std::printf("  (checksum %g)\n", checksum);
  std::printf("no ratio is held for this benchmark\n");
  return 0;
}
