// The parameter-file reader: line scanner, tokens, entries and the batch listing.
#include "files/ParFile.h"

#include "platform/AsciiCase.h"
#include "tui/EditField.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/deep/DeepParameter.h"
#include "engine/deep/DeepView.h"
#include "tui/TextHelpers.h"

namespace files {

ParFile parFile;

namespace {

constexpr std::uint8_t kMandelType = 1;
constexpr std::uint8_t kMandelBioType = 2;
constexpr std::uint8_t kJuliaType = 5;
constexpr std::uint8_t kJuliaBioType = 6;
constexpr std::uint16_t kResetMaxIter = 150;
constexpr std::int16_t kBiomorphFallback = 1;
constexpr std::int16_t kDecompFallback = 256;

bool IsSeparator(char c) noexcept {
  return static_cast<unsigned char>(c) <= 32;
}

std::uint8_t KeywordCode(std::string_view key) noexcept {
  for (const ParKeyword& row : kParKeywords) {
    if (row.key == key) return row.code;
  }
  return parcode::kUnknown;
}

// The current line, or the next one when this one held a comment or ended. Gives false when
// the entry ends there: at the end of the file, or on a line that starts another entry
// (which is then held for the next ReadParLine).
bool NextEntryLine() noexcept {
  ReadParLine();
  if (parFile.atEnd) return false;
  if (FindEntryStart()) {
    parFile.lineHeld = true;
    return false;
  }
  parFile.position = 1;
  return true;
}

using FormulaSetter = std::uint8_t (*)(std::string_view) noexcept;

// Sets the three formulas of one side; a colour whose new formula does not parse gets back
// the formula it had.
void SetSideFormulas(std::string_view formula, const std::array<FormulaSetter, 3>& setters,
                     const std::array<const engine::FormulaText*, 3>& fields) noexcept {
  for (std::size_t i = 0; i < setters.size(); ++i) {
    const engine::FormulaText previous = *fields[i];
    if (setters[i](formula) != 0) setters[i](previous.view());
  }
}

void SetInsideFormulas(std::string_view formula) noexcept {
  const engine::FractalParams& p = engine::fractalParams;
  SetSideFormulas(formula, {engine::SetInsideRed, engine::SetInsideGreen, engine::SetInsideBlue},
                  {&p.insideRed, &p.insideGreen, &p.insideBlue});
}

void SetOutsideFormulas(std::string_view formula) noexcept {
  const engine::FractalParams& p = engine::fractalParams;
  SetSideFormulas(formula, {engine::SetOutsideRed, engine::SetOutsideGreen, engine::SetOutsideBlue},
                  {&p.outsideRed, &p.outsideGreen, &p.outsideBlue});
}

std::int16_t AsInt16(std::uint16_t bits) noexcept {
  return static_cast<std::int16_t>(bits);  // the low 16 bits as two's complement
}

std::int16_t TruncToInt16(Extended value) noexcept {
  return AsInt16(platform::TruncToLow16(value));
}

// A magnification as the other reals are read, or beyond the 80-bit range (1e100000) as a wide
// number.
bool ReadMagnification(std::string_view text, engine::WideReal& magnification) noexcept {
  Extended value = 0.0L;
  if (tui::ParseReal(text, value) && std::isfinite(value) && value != 0.0L) {
    magnification = value;
    return true;
  }
  return engine::ParseDeepMagnification(text, magnification);
}

// A `center-mag` value whose magnification lies beyond the 80-bit range (1e100000): that
// magnification and the width factor after it. False for every other value, whose numbers are
// read as they always were.
bool WideCentreMagnification(std::string_view value, engine::WideReal& magnification,
                             Extended& xMagFactor) noexcept {
  std::string_view fields[4];
  std::size_t count = 0;
  for (std::string_view rest = value; count < 4;) {
    const std::size_t slash = rest.find('/');
    fields[count++] = rest.substr(0, slash);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (count < 3) return false;
  Extended number = 0.0L;
  if (tui::ParseReal(fields[2], number) && std::isfinite(number) && number != 0.0L) return false;
  engine::WideReal wide;
  if (!engine::ParseDeepMagnification(fields[2], wide) || wide.FitsExtended()) return false;
  magnification = wide;
  xMagFactor = 1.0L;
  if (count == 4 && tui::ParseReal(fields[3], number) && number > 0.0L) xMagFactor = number;
  return true;
}

// A `center-mag` whose centre and magnification are numbers also records the deep view, with
// every digit given; it takes effect where the picture is too deep for the 80-bit corners.
void RecordCentreMagnification(std::string_view value, Extended xMagFactor) noexcept {
  const std::size_t first = value.find('/');
  if (first == std::string_view::npos) return;
  const std::size_t second = value.find('/', first + 1);
  if (second == std::string_view::npos) return;
  std::string_view magnification = value.substr(second + 1);
  magnification = magnification.substr(0, magnification.find('/'));
  engine::WideReal mag;
  if (!ReadMagnification(magnification, mag)) return;
  engine::RecordDeepView(value.substr(0, first), value.substr(first + 1, second - first - 1), mag,
                         xMagFactor);
}

// Why a `center-mag` value names no view this program draws: a field that is not a number
// (which would shift the others into its place), a value cut at the line limit, a view beyond
// the bounds. Empty for a sound value.
std::string CentreMagnificationFault(std::string_view value) {
  if (parFile.fullLine.size() >= kLongestParLine) {
    return "center-mag runs beyond the longest line a parameter file may hold (1 MiB)";
  }
  std::array<std::string_view, 4> fields;
  std::size_t count = 0;
  for (std::string_view rest = value;;) {
    const std::size_t slash = rest.find('/');
    if (count == fields.size()) return "center-mag takes X/Y/MAG or X/Y/MAG/XMAG";
    fields[count++] = rest.substr(0, slash);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (count < 3) return "center-mag takes X/Y/MAG or X/Y/MAG/XMAG";
  if (!engine::IsDeepCoordinate(fields[0]) || !engine::IsDeepCoordinate(fields[1])) {
    return "center-mag: " + std::string(engine::kFaultNotANumber);
  }
  engine::WideReal magnification;
  Extended xMag = 1.0L;
  if (!ReadMagnification(fields[2], magnification)) {
    // A number beyond even MPFR's range is too deep (or too wide) to draw.
    return "center-mag: " +
           std::string(engine::IsDeepCoordinate(fields[2]) && fields[2].find('-') != 0
                           ? engine::kFaultTooDeep
                           : engine::kFaultBadMagnification);
  }
  if (count == 4 && (!tui::ParseReal(fields[3], xMag) || !(xMag > 0.0L))) {
    return "center-mag: its width factor is not a positive number";
  }
  const std::string_view fault = engine::DeepViewFault(fields[0], fields[1], magnification, xMag);
  return fault.empty() ? std::string() : "center-mag: " + std::string(fault);
}

// The first two fields of a `params` value, where the value has them.
struct ParameterFields {
  std::string_view re, im;
  bool two = false;
};

ParameterFields FirstParameterFields(std::string_view value) noexcept {
  ParameterFields fields;
  const std::size_t first = value.find('/');
  fields.re = value.substr(0, first);
  if (first == std::string_view::npos) return fields;
  const std::string_view rest = value.substr(first + 1);
  fields.im = rest.substr(0, rest.find('/'));
  fields.two = true;
  return fields;
}

// Why a `params` value cannot be read: a value cut at the line limit, or one of its first two
// fields written with the digits of a deep parameter but no number (which would otherwise be
// read as 0 and shift the fields after it). Empty for every other value, whose numbers are read
// as they always were.
std::string ParamsFault(std::string_view value) {
  if (parFile.fullLine.size() >= kLongestParLine) {
    return "params runs beyond the longest line a parameter file may hold (1 MiB)";
  }
  const ParameterFields fields = FirstParameterFields(value);
  const std::string_view names[2] = {"first", "second"};
  const std::string_view texts[2] = {fields.re, fields.im};
  for (int i = 0; i < 2; ++i) {
    if (engine::LooksLikeDeepParameterText(texts[i]) && !engine::IsDeepCoordinate(texts[i])) {
      return "params: its " + std::string(names[i]) + " value is not a number";
    }
  }
  return {};
}

// A `params` value whose first two fields hold more digits than 80 bits (a Julia parameter of a
// deep point) also records them whole; they apply while the parameters are their roundings.
void RecordDeepParameter(std::string_view value) noexcept {
  const ParameterFields fields = FirstParameterFields(value);
  if (!fields.two) return;
  engine::DeepParameter parameter;
  if (!engine::MakeDeepParameter(fields.re, fields.im, parameter)) return;
  // The parameters as SplitNumbers read them: the recorded roundings are those values.
  if (!engine::DeepParameterHeld(parameter, engine::fractalParams)) return;
  engine::deepParameter = std::move(parameter);
}

// A Max Iteration: digits (after an optional "+") are the count itself, up to 2^31 - 1 (more
// gives that); anything else keeps the 16-bit reading of the value dialog ("-1" is 65535).
bool ParseMaxIter(std::string_view value, std::uint32_t& maxIter) noexcept {
  constexpr std::uint32_t kMost = 2147483647u;
  const std::string_view whole = value;
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  const bool plain = !value.empty() && std::all_of(value.begin(), value.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
  if (!plain) {
    std::uint16_t narrow = 0;
    if (!tui::ParseInteger(whole, narrow)) return false;
    maxIter = narrow;
    return true;
  }
  std::uint64_t count = 0;
  for (const char c : value) {
    count = count * 10u + static_cast<std::uint64_t>(c - '0');
    if (count > kMost) count = kMost;
  }
  maxIter = static_cast<std::uint32_t>(count);
  return true;
}

// The effect of one key on the current fractal and the special values.
void ApplyToken(std::uint8_t code, std::string_view value) noexcept {
  engine::FractalParams& p = engine::fractalParams;
  engine::SpecialValues& special = engine::specialValues;
  switch (code) {
    case parcode::kType: {
      const int type = engine::FractalTypeByName(value);
      if (type != 0) engine::SetFractalType(static_cast<std::uint16_t>(type));
      break;
    }
    case parcode::kMaxIter: {
      std::uint32_t maxIter = 0;
      if (ParseMaxIter(value, maxIter)) engine::SetMaxIter(maxIter);
      break;
    }
    case parcode::kCorners: {
      const ParNumbers n = SplitNumbers(value);
      engine::SetCorners(n.numbers[0], n.numbers[2], n.numbers[1], n.numbers[3]);
      break;
    }
    case parcode::kCenterMag: {
      engine::ClearDeepView();
      try {
        parFile.entryFault = CentreMagnificationFault(value);
      } catch (const std::bad_alloc&) {
        parFile.entryFault = "center-mag: not enough memory";
      }
      // A refused view leaves the corners as they were; the reader of the entry says why.
      if (!parFile.entryFault.empty()) break;
      const ParNumbers n = SplitNumbers(value);
      const Extended cx = n.numbers[0];
      const Extended cy = n.numbers[1];
      // A fourth number is the width factor: the window is 4 / (3 XMAG) as wide as high.
      Extended xMag = n.count >= 4 && n.numbers[3] > 0.0L ? n.numbers[3] : 1.0L;
      engine::WideReal mag = n.numbers[2];
      WideCentreMagnification(value, mag, xMag);
      const Extended halfHeight = engine::HalfHeightOf(mag).Nearest();
      const Extended halfWidth = engine::HalfWidthOf(mag, xMag).Nearest();
      // A magnification of 0 (or one so small that the window is infinite) names no window;
      // the corners stay as they were.
      if (!std::isfinite(halfWidth) || !std::isfinite(cx - halfWidth) ||
          !std::isfinite(cx + halfWidth) || !std::isfinite(cy - halfHeight) ||
          !std::isfinite(cy + halfHeight)) {
        break;
      }
      engine::SetCorners(cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight);
      RecordCentreMagnification(value, xMag);
      break;
    }
    case parcode::kParams: {
      engine::deepParameter = engine::DeepParameter{};
      try {
        parFile.entryFault = ParamsFault(value);
      } catch (const std::bad_alloc&) {
        parFile.entryFault = "params: not enough memory";
      }
      // A refused value leaves the parameters as they were; the reader of the entry says why.
      if (!parFile.entryFault.empty()) break;
      const ParNumbers n = SplitNumbers(value);
      engine::SetParams(n.numbers[0], n.numbers[1], n.numbers[2], n.numbers[3]);
      RecordDeepParameter(value);
      break;
    }
    case parcode::kColors: {
      const std::size_t at = value.find('@');
      if (at != std::string_view::npos) engine::SetMapFile(value.substr(at + 1));
      break;
    }
    case parcode::kBailout: {
      Extended bailout = 0.0L;
      if (tui::ParseReal(value, bailout)) engine::SetBailout(bailout);
      break;
    }
    case parcode::kInside:
      SetInsideFormulas(value);
      break;
    case parcode::kOutside:
      SetOutsideFormulas(value);
      break;
    case parcode::kMap:
      engine::SetMapFile(value);
      break;
    case parcode::kBiomorph: {
      std::uint16_t colour = 0;
      special.biomorphColor =
          tui::ParseInteger(value, colour) ? AsInt16(colour) : kBiomorphFallback;
      if (p.fractalType == kMandelType) {
        p.fractalType = kMandelBioType;
      } else if (p.fractalType == kJuliaType) {
        p.fractalType = kJuliaBioType;
      }
      break;
    }
    case parcode::kInvert: {
      const ParNumbers n = SplitNumbers(value);
      special.invertFactor = n.numbers[0];
      special.invertX = n.numbers[1];
      special.invertY = n.numbers[2];
      engine::SetInvert(1);
      break;
    }
    case parcode::kFunction: {
      const ParNames n = SplitNames(value);
      // Only the fractal's FN slots exist; names beyond them are ignored.
      const int slots = static_cast<int>(p.functionCodes.size());
      for (int i = 1; i <= n.count && i <= slots; ++i) {
        engine::SetFunction(static_cast<std::uint8_t>(i), n.names[static_cast<std::size_t>(i - 1)]);
      }
      break;
    }
    case parcode::kPotential: {
      const ParNumbers n = SplitNumbers(value);
      special.potentialMaxColor = TruncToInt16(n.numbers[0]);
      special.potentialSlope = TruncToInt16(n.numbers[1]);
      SetOutsideFormulas("POT");
      break;
    }
    case parcode::kDecomp: {
      std::uint16_t colours = 0;
      special.decompColors = tui::ParseInteger(value, colours) ? AsInt16(colours) : kDecompFallback;
      SetOutsideFormulas("DECOM");
      break;
    }
    case parcode::kBailoutTest:
      engine::SetBailoutTest(value);
      break;
    case parcode::kReset:
      engine::SetMaxIter(kResetMaxIter);
      break;
    default:  // "{", "}", comments, line ends and keys not in the table
      break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Conversions

ParNumbers SplitNumbers(std::string_view value) noexcept {
  ParNumbers result;
  std::size_t j = 1;
  std::size_t slash = value.find('/');
  while (slash != std::string_view::npos && j <= result.numbers.size()) {
    Extended number = 0.0L;
    const bool valid = tui::ParseReal(value.substr(0, slash), number);
    result.numbers[j - 1] = valid ? number : 0.0L;
    if (valid) ++j;
    value.remove_prefix(slash + 1);
    slash = value.find('/');
  }
  if (j <= result.numbers.size()) {
    Extended number = 0.0L;
    result.numbers[j - 1] = tui::ParseReal(value, number) ? number : 0.0L;
  }
  result.count = static_cast<int>(j);
  return result;
}

ParNames SplitNames(std::string_view value) noexcept {
  ParNames result;
  std::size_t j = 1;
  std::size_t slash = value.find('/');
  while (slash != std::string_view::npos && j <= result.names.size()) {
    result.names[j - 1] = value.substr(0, slash);
    ++j;
    value.remove_prefix(slash + 1);
    slash = value.find('/');
  }
  if (j <= result.names.size()) result.names[j - 1] = value;
  result.count = static_cast<int>(j);
  return result;
}

// ---------------------------------------------------------------------------------------------
// The line scanner

void ResetParFile() noexcept {
  if (parFile.file.IsOpen()) parFile.file.Close();
  parFile.open = false;
  parFile.atEnd = true;
  parFile.line = std::string_view{};
  parFile.position = 1;
  parFile.code = parcode::kLineEnd;
  parFile.key = std::string_view{};
  parFile.value = std::string_view{};
  parFile.fullLine.clear();
  parFile.longValue.clear();
  parFile.lineHeld = false;
}

void OpenParFile(std::string_view fileName) noexcept {
  ResetParFile();
  parFile.open = parFile.file.OpenRead(fileName);
  parFile.atEnd = !parFile.open;
}

void CloseParFile() noexcept {
  if (parFile.open) {
    parFile.file.Close();
    parFile.open = false;
  }
  parFile.atEnd = true;
  parFile.lineHeld = false;
}

void ReadParLine() noexcept {
  if (parFile.lineHeld) {
    parFile.lineHeld = false;
    parFile.position = 1;
    return;
  }
  std::string text;
  if (parFile.open && !parFile.atEnd && !parFile.file.AtEnd() &&
      parFile.file.ReadLine(text, kLongestParLine)) {
    parFile.line = std::string_view(text).substr(0, kParLineLength);
    parFile.fullLine = std::move(text);
    parFile.position = 1;
    return;
  }
  // The end of the file, or a read error, ends every reading loop; no stale line stays.
  parFile.atEnd = true;
  parFile.line = std::string_view{};
  parFile.fullLine.clear();
  parFile.position = 1;
}

bool FindEntryStart() noexcept {
  const std::string_view text = parFile.line.view();
  while (parFile.position <= text.size()) {
    const char c = text[parFile.position - 1u];
    if (c == '{') return true;
    if (c == ';') return false;
    ++parFile.position;
  }
  return false;
}

void NextToken() noexcept {
  const std::string_view text = parFile.line.view();
  parFile.key = std::string_view{};
  parFile.value = std::string_view{};
  std::size_t pos = parFile.position;
  while (pos <= text.size() && IsSeparator(text[pos - 1])) ++pos;
  parFile.position = static_cast<std::uint16_t>(pos);
  if (pos > text.size()) {
    parFile.code = parcode::kLineEnd;
    return;
  }
  if (text[pos - 1] == ';') {
    parFile.code = parcode::kComment;
    return;
  }
  std::string key;
  std::string value;
  bool inValue = false;
  for (; pos <= text.size() && !IsSeparator(text[pos - 1]); ++pos) {
    const char c = text[pos - 1];
    if (c == '=') {
      inValue = true;
    } else {
      (inValue ? value : key).push_back(platform::UpperAscii(c));
    }
  }
  parFile.key = key;
  parFile.value = value;
  parFile.code = KeywordCode(key);
  const bool longValue = parFile.code == parcode::kCenterMag || parFile.code == parcode::kParams;
  if (longValue && pos > text.size() && parFile.fullLine.size() > text.size() &&
      !IsSeparator(parFile.fullLine[text.size()])) {
    // The value runs on beyond the kept line: take it whole from the full line; the rest of
    // that line is dropped as every line's characters beyond the 255th are.
    for (std::size_t i = text.size();
         i < parFile.fullLine.size() && !IsSeparator(parFile.fullLine[i]); ++i) {
      const char c = parFile.fullLine[i];
      if (c != '=') value.push_back(platform::UpperAscii(c));
    }
  }
  parFile.longValue = std::move(value);
  parFile.position = static_cast<std::uint16_t>(pos);
}

// ---------------------------------------------------------------------------------------------
// Entries

void ParseEntry() noexcept {
  parFile.lineHeld = false;  // the current line is being read now
  while (!parFile.atEnd) {
    NextToken();
    ApplyToken(parFile.code, parFile.code == parcode::kCenterMag || parFile.code == parcode::kParams
                                 ? std::string_view(parFile.longValue)
                                 : parFile.value.view());
    if (parFile.code == parcode::kEntryEnd) return;
    if (parFile.code == parcode::kComment || parFile.code == parcode::kLineEnd) {
      if (!NextEntryLine()) return;
    }
  }
}

std::string GetEntryType() {
  parFile.lineHeld = false;
  // The tokens after the "{" of the start line count too, so one-line entries get their type.
  while (!parFile.atEnd) {
    NextToken();
    if (parFile.code == parcode::kType) {
      const int type = engine::FractalTypeByName(parFile.value.view());
      return type != 0 ? std::string(engine::FractalType(type).name) : std::string("NO");
    }
    if (parFile.code == parcode::kEntryEnd) break;
    if (parFile.code == parcode::kComment || parFile.code == parcode::kLineEnd) {
      if (!NextEntryLine()) break;
    }
  }
  return "NO";
}

namespace {

// Reads lines up to the next entry's start line; false at the end of the file.
bool SkipToEntryStart() noexcept {
  for (;;) {
    ReadParLine();
    if (parFile.atEnd) return false;
    if (FindEntryStart()) return true;
  }
}

}  // namespace

void ReadParEntry(std::string_view fileName, int entryNumber) noexcept {
  parFile.entryFault.clear();
  OpenParFile(fileName);
  // Entry numbers start at 1; anything else names no entry.
  bool found = entryNumber >= 1;
  for (int i = 0; found && i < entryNumber; ++i) found = SkipToEntryStart();
  if (found) ParseEntry();
  CloseParFile();
}

std::string ListingName(std::string_view startLine) {
  std::string name = tui::StripBlanksUpper(startLine);
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot, 1);
  if (name.size() > 8) name.resize(8);
  const std::size_t brace = name.find('{');
  if (brace != std::string::npos) name.resize(brace);
  return name;
}

namespace {

// Calls take(entry number, name) for each entry with a known type, in file order, while it
// gives true and the entry numbers stay below `lastEntryNumber`.
template <typename Take>
void ListEntries(std::string_view fileName, int lastEntryNumber, Take take) {
  OpenParFile(fileName);
  int entryNumber = 0;
  bool more = true;
  while (more && !parFile.atEnd && entryNumber < lastEntryNumber) {
    const bool found = SkipToEntryStart();
    ++entryNumber;
    if (!found) break;
    const std::string name = ListingName(parFile.line.view());
    if (GetEntryType() != "NO") more = take(entryNumber, name);
  }
  CloseParFile();
}

}  // namespace

int ListParEntries(std::string_view fileName, ParList& list) {
  int rows = 0;
  // Row entry numbers are 16-bit: a file with more start lines than that lists no more.
  ListEntries(fileName, 65535, [&](int entryNumber, const std::string& name) {
    ParListRow& row = list[static_cast<std::size_t>(rows++)];
    row.entryNumber = static_cast<std::uint16_t>(entryNumber);
    row.name = name;
    return rows < static_cast<int>(list.size());
  });
  return rows;
}

std::vector<ParEntryName> ListEveryParEntry(std::string_view fileName) {
  std::vector<ParEntryName> entries;
  ListEntries(fileName, INT_MAX, [&](int entryNumber, const std::string& name) {
    entries.push_back(ParEntryName{entryNumber, name});
    return true;
  });
  return entries;
}

}  // namespace files
