// The six formula setters of the current fractal and the re-validation at a drawing's start.
#include <string>

#include "engine/core/FractalParams.h"
#include "formula/Evaluator.h"

namespace engine {

namespace {

// Tokenises the text into the channel's parser and stores the printed tokens in the field,
// also when tokenising failed. An empty text (after blank removal) leaves the parser's previous
// tokens, but the field becomes empty: it shows what was entered, and the next validation then
// puts the default in place instead of silently reviving the old formula.
std::uint8_t SetFormula(FormulaText& field, formula::FormulaParser& parser,
                        std::string_view text) noexcept {
  const std::uint8_t result = parser.Tokenize(text);
  if (parser.text.empty()) {
    field.Assign("");  // a literal, never a null pointer for the copy
  } else {
    field = formula::PrintFormula(parser);
  }
  return result;
}

void Revalidate(FormulaText& field, formula::FormulaParser& parser,
                std::string_view fallback) noexcept {
  const FormulaText current = field;  // the setter overwrites the field it reads
  if (SetFormula(field, parser, current.view()) != 0) SetFormula(field, parser, fallback);
}

}  // namespace

std::uint8_t SetOutsideRed(std::string_view text) noexcept {
  return SetFormula(fractalParams.outsideRed, fractalParams.outsideRedParser, text);
}

std::uint8_t SetOutsideGreen(std::string_view text) noexcept {
  return SetFormula(fractalParams.outsideGreen, fractalParams.outsideGreenParser, text);
}

std::uint8_t SetOutsideBlue(std::string_view text) noexcept {
  return SetFormula(fractalParams.outsideBlue, fractalParams.outsideBlueParser, text);
}

std::uint8_t SetInsideRed(std::string_view text) noexcept {
  return SetFormula(fractalParams.insideRed, fractalParams.insideRedParser, text);
}

std::uint8_t SetInsideGreen(std::string_view text) noexcept {
  return SetFormula(fractalParams.insideGreen, fractalParams.insideGreenParser, text);
}

std::uint8_t SetInsideBlue(std::string_view text) noexcept {
  return SetFormula(fractalParams.insideBlue, fractalParams.insideBlueParser, text);
}

void ResetColourFormulas() noexcept {
  SetOutsideRed("ITER");
  SetOutsideGreen("ITER");
  SetOutsideBlue("ITER");
  SetInsideRed("0.0");
  SetInsideGreen("0.0");
  SetInsideBlue("0.0");
}

void ValidateFormulas(FractalParams& params) noexcept {
  Revalidate(params.outsideRed, params.outsideRedParser, "ITER");
  Revalidate(params.outsideGreen, params.outsideGreenParser, "ITER");
  Revalidate(params.outsideBlue, params.outsideBlueParser, "ITER");
  Revalidate(params.insideRed, params.insideRedParser, "0.0");
  Revalidate(params.insideGreen, params.insideGreenParser, "0.0");
  Revalidate(params.insideBlue, params.insideBlueParser, "0.0");
}

void ValidateFormulas() noexcept {
  ValidateFormulas(fractalParams);
}

}  // namespace engine
