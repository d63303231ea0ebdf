// The token store of a colouring formula. The tokeniser itself lives with the formula language;
// this is the reset every parser starts from.
#include "formula/FormulaParser.h"

namespace formula {

void FormulaParser::ResetTokens() noexcept {
  cursor = 1;
  error = 0;
  for (FormulaToken& token : tokens) token = FormulaToken{};
}

}  // namespace formula
