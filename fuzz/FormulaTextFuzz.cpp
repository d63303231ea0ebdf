// Formula texts: the tokenizer, the evaluator at a few pixels (the compiled form giving the
// interpreter's bits at each) and the printer.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "formula/CompiledFormulas.h"
#include "formula/Evaluator.h"

namespace {

double FixedRandom() noexcept {
  return 0.375;
}

// The formula compiled with the inputs' fixed values, with and without tables, gives the
// interpreter's value to the bit.
void CheckCompiled(const formula::FormulaParser& parser, const formula::FormulaInputs& inputs) {
  const formula::Extended expected = formula::Evaluate(parser, inputs);
  const formula::FormulaParser* formulas[] = {&parser};
  for (const std::uint32_t tabled : {0u, 1u + inputs.iter}) {
    const formula::CompiledFormulas compiled(formulas, 1, inputs, tabled);
    formula::Extended value = 0.0L;
    compiled.Evaluate(inputs, &value);
    if (std::memcmp(&value, &expected, 10) != 0) std::abort();
  }
}

graphics::Palette RampPalette() {
  graphics::Palette palette;
  for (int i = 0; i < 256; ++i) {
    palette.entries[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i % 64),
                                                    static_cast<std::uint8_t>((i * 5 + 7) % 64),
                                                    static_cast<std::uint8_t>((255 - i) % 64)};
  }
  return palette;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const graphics::Palette palette = RampPalette();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  formula::FormulaParser parser;
  if (parser.Tokenize(text) != 0) return 0;
  if (parser.tokens[formula::kTokenSlots - 1].code != formula::kEndToken) std::abort();

  // Pixels inside and outside the set, at the edges of the counters, and a zero orbit value.
  formula::FormulaInputs inputs;
  inputs.palette = &palette;
  inputs.random = &FixedRandom;
  inputs.maxIter = 50;
  inputs.bailout = 4.0L;
  CheckCompiled(parser, inputs);
  inputs.x = -0.75L;
  inputs.y = 0.1L;
  inputs.zRe = 1e300L;
  inputs.zIm = -3.5L;
  inputs.iter = 50;
  CheckCompiled(parser, inputs);
  inputs.maxIter = 65535;
  inputs.iter = 65535;
  inputs.decompColors = 0;
  inputs.potentialMaxColor = 0;
  inputs.potentialSlope = 0;
  CheckCompiled(parser, inputs);

  // The printed form is a formula too, and printing it again gives the same text. A printed
  // form that fills the 255 characters may have been cut (numbers print in full), so it is not
  // held to that.
  const auto printed = formula::PrintFormula(parser);
  if (printed.size() == printed.kCapacity) return 0;
  formula::FormulaParser again;
  if (again.Tokenize(printed.view()) != 0) std::abort();
  if (formula::PrintFormula(again).view() != printed.view()) std::abort();
  return 0;
}
