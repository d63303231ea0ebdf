// Turning formula text into the token array of a FormulaParser.
#include <charconv>

#include "formula/FormulaParser.h"
#include "formula/TokenTable.h"
#include "tui/TextHelpers.h"

namespace formula {

namespace {

bool IsNumberChar(char c) noexcept {
  return (c >= '0' && c <= '9') || c == '.';
}

void Store(FormulaParser& parser, std::uint8_t tokenCode, Extended value) noexcept {
  parser.tokens[parser.cursor - 1u] = FormulaToken{tokenCode, value};
  ++parser.cursor;
}

// The longest run of digits and points from scanPos; it must be digits with at most one point
// (.5 and 5. are numbers, 1.2.3 and a lone point are not). There is no sign and no exponent.
void ReadNumber(FormulaParser& parser, std::string_view text) noexcept {
  const std::size_t start = parser.scanPos - 1u;
  std::size_t end = start;
  int points = 0;
  int digits = 0;
  while (end < text.size() && IsNumberChar(text[end])) {
    if (text[end] == '.') {
      ++points;
    } else {
      ++digits;
    }
    ++end;
  }
  parser.scanPos = static_cast<std::uint16_t>(end + 1);
  if (points > 1 || digits == 0) {
    parser.error = 1;
    return;
  }
  Extended value = 0.0L;
  const char* first = text.data() + start;
  const char* last = text.data() + end;
  const std::from_chars_result read = std::from_chars(first, last, value, std::chars_format::fixed);
  if (read.ec != std::errc{} || read.ptr != last) {
    parser.error = 1;
    return;
  }
  Store(parser, kNumberToken, value);
}

// The longest keyword of the table that the text from scanPos starts with, whatever follows it.
void ReadKeyword(FormulaParser& parser, std::string_view text) noexcept {
  const std::string_view rest = text.substr(parser.scanPos - 1u);
  const TokenTableRow* best = nullptr;
  for (const TokenTableRow& row : kTokenTable) {
    if (row.keyword.empty() || !rest.starts_with(row.keyword)) continue;
    if (best == nullptr || row.keyword.size() > best->keyword.size()) best = &row;
  }
  if (best == nullptr) {
    parser.error = 1;
    ++parser.scanPos;
    return;
  }
  Store(parser, best->code, 0.0L);
  parser.scanPos = static_cast<std::uint16_t>(parser.scanPos + best->keyword.size());
}

}  // namespace

void FormulaParser::ResetTokens() noexcept {
  cursor = 1;
  error = 0;
  tokens.fill(FormulaToken{kEndToken, 0.0L});
}

std::uint8_t FormulaParser::Tokenize(std::string_view source) noexcept {
  text = tui::StripBlanksUpper(source);  // cut to 255 characters
  const std::string_view formula = text.view();
  if (formula.empty()) return 1;  // the previous tokens stay

  ResetTokens();
  scanPos = 1;
  int depth = 0;
  for (;;) {
    const std::uint16_t before = cursor;
    if (IsNumberChar(formula[scanPos - 1u])) {
      ReadNumber(*this, formula);
    } else {
      ReadKeyword(*this, formula);
    }
    if (cursor > before) {
      const std::uint8_t stored = tokens[cursor - 2u].code;
      if (stored == code::kOpen) ++depth;
      if (stored == code::kClose) --depth;
    }
    // The last slot is kept for the end token, so at most 59 tokens are read.
    if (error != 0 || scanPos > formula.size() || cursor == kTokenSlots) break;
  }
  tokens[cursor - 1u] = FormulaToken{kEndToken, 0.0L};
  return depth != 0 ? 1 : error;
}

}  // namespace formula
