// The parameter-file writer: the current values appended as a new entry.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/core/Picture.h"
#include "engine/deep/DeepView.h"
#include "files/ParFile.h"

namespace files {

namespace {

// Beyond this magnitude the fixed-point form grows past what a line can hold (a reader keeps
// 255 characters), so such a value is written in exponent form, which the reader takes too.
constexpr Extended kFixedPointLimit = 1e18L;

bool HasLabel(std::string_view label) noexcept {
  return label.find_first_not_of(' ') != std::string_view::npos;
}

std::int32_t WindowSide(std::int32_t from, std::int32_t to) noexcept {
  const std::int64_t side = static_cast<std::int64_t>(to) - from;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(side, 0, INT32_MAX));
}

}  // namespace

std::string FormatParReal(Extended value) {
  if (value == 0.0L) value = 0.0L;  // -0.0 is not negative: no "-"
  char buffer[64];
  const bool fixed = std::fabs(value) < kFixedPointLimit;
  std::snprintf(buffer, sizeof buffer, fixed ? "%.14Lf" : "%.14LE", value);
  return buffer;
}

std::vector<std::string> ParEntryLines(std::string_view entryName, std::string_view comment) {
  return ParEntryLines(engine::PictureFromGlobals(), entryName, comment);
}

std::vector<std::string> ParEntryLines(const engine::Picture& picture, std::string_view entryName,
                                       std::string_view comment) {
  const engine::FractalParams& p = picture.values;
  const engine::DeepView& deep = picture.deep;
  const engine::FractalTypeEntry& type = engine::FractalType(p.fractalType);
  std::vector<std::string> lines;

  std::string line(entryName);
  line += " {  ; ";
  line += comment;
  lines.push_back(line);

  // The bailout is written as a whole number; one beyond the 64-bit range keeps its real form.
  const Extended truncated = std::trunc(p.bailout);
  const bool integral = truncated > -9.2e18L && truncated < 9.2e18L;
  line = "type=";
  line += type.name;
  line += "   maxiter=" + std::to_string(p.maxIter);
  line += "   bailout=";
  line += integral ? std::to_string(platform::TruncToInt64(truncated)) : FormatParReal(p.bailout);
  lines.push_back(line);

  // A view too deep for the 80-bit corners is written as its centre with the digits the zoom
  // needs and its magnification.
  if (engine::PictureHoldsDeepView(picture) &&
      engine::DeepPlaceIsDeep(deep.centreX, deep.centreY, deep.magnification, deep.xMagFactor,
                              WindowSide(p.windowX0, p.windowX1),
                              WindowSide(p.windowY0, p.windowY1))) {
    const int decimals = engine::DeepDecimalsFor(deep.magnification);
    line = "center-mag=" + engine::FormatDeepCoordinate(deep.centreX, decimals) + "/" +
           engine::FormatDeepCoordinate(deep.centreY, decimals) + "/" +
           engine::FormatDeepMagnification(deep.magnification);
    if (deep.xMagFactor != 1.0L) {
      line += "/" + engine::FormatDeepMagnification(deep.xMagFactor);
    }
  } else {
    line = "corners=" + FormatParReal(p.xMin) + "/" + FormatParReal(p.xMax) + "/" +
           FormatParReal(p.yMin) + "/" + FormatParReal(p.yMax);
  }
  lines.push_back(line);

  if (HasLabel(type.labels[0])) {
    // A deep parameter is written with every digit it has, in place of its 80-bit roundings.
    const bool deepParameter = engine::PictureHoldsDeepParameter(picture);
    line = "params=" + (deepParameter ? picture.parameter.re : FormatParReal(p.params[0]));
    for (std::size_t i = 1; i < type.labels.size(); ++i) {
      if (!HasLabel(type.labels[i])) continue;
      line += "/" + (deepParameter && i == 1 ? picture.parameter.im : FormatParReal(p.params[i]));
    }
    lines.push_back(line);
  }

  if (!p.mapFile.empty()) lines.push_back("map=" + p.mapFile.str());

  if (p.bailoutTest != 0) {
    lines.push_back("bailoutest=" + std::string(engine::BailoutTestName(p.bailoutTest)));
  }

  if (type.fnCount == 1 || type.fnCount == 2) {
    line = "function=";
    line += engine::FunctionName(p.functionCodes[0]);
    if (type.fnCount == 2) {
      line += "/";
      line += engine::FunctionName(p.functionCodes[1]);
    }
    lines.push_back(line);
  }

  lines.push_back(" }");
  return lines;
}

void WriteParEntry(std::string_view fileName, std::string_view entryName,
                   std::string_view comment) noexcept {
  std::vector<std::string> lines;
  try {
    lines = ParEntryLines(entryName, comment);
  } catch (const std::exception&) {
    return;
  }
  std::error_code error;
  const bool exists = std::filesystem::exists(platform::HostPath(fileName), error);
  platform::DosTextFile file;
  if (exists ? !file.Append(fileName) : !file.Create(fileName)) return;
  if (exists) file.WriteLine("");
  for (const std::string& line : lines) file.WriteLine(line);
  file.Close();
}

}  // namespace files
