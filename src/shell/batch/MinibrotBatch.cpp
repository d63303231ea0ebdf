/*
 * Reads the /FIND= command line and runs the search, which steps from a start view to a minibrot
 * near its centre, then from that one to the next, and writes the views as entries of one
 * parameter file. ParseFindOptions fills a FindOptions or returns a message, and RunMinibrotBatch
 * works from the filled options. The path's position is kept in the engine's global state:
 * ApplyStart loads it, and each level reads the current view, searches, puts the new view in force
 * and records it. The entry lines are therefore built only after the view they describe has been
 * applied.
 */
#include "shell/batch/MinibrotBatch.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/MinibrotFinder.h"
#include "engine/iterate/IterationFormulas.h"
#include "engine/movie/KeyFrames.h"
#include "files/ParFile.h"
#include "platform/AsciiCase.h"
#include "platform/ReplacingFile.h"
#include "shell/batch/BatchLog.h"
#include "shell/batch/BatchPictures.h"
#include "shell/batch/CommandLine.h"
#include "shell/movie/MovieBatch.h"
#include "shell/view/MinibrotZoom.h"
#include "shell/view/ViewHistory.h"

namespace shell {

namespace {

// In upper case because IsFindOption compares it with the upper-cased parameter; its length also
// marks where the value begins.
constexpr std::string_view kFindOption = "/FIND=";
// The listing of a parameter file keeps 20 characters of an entry's name.
constexpr std::size_t kEntryNameLength = 20;

void Report(const std::string& line) {
  ReportBatchProblem(line);
}

// The name of level `level`: the start's name, and "_1", "_2", ... after it, cut so that the
// whole name stays within what a listing shows.
std::string LevelName(const std::string& name, std::int64_t level) {
  if (level == 0) return name.substr(0, kEntryNameLength);
  const std::string suffix = "_" + std::to_string(level);
  // The base gives way, not the number, so names of different levels stay distinct: a 20-character
  // name at level 12 keeps 17 characters and gets "_12". The subtraction can't wrap, as the
  // largest 64-bit level has 19 digits and makes a suffix of exactly 20.
  return name.substr(0, kEntryNameLength - suffix.size()) + suffix;
}

// The colour formulas an entry carries when the writer can spell them: one formula on all
// three channels, without blanks or "=" (which the reader takes as separators).
void AddColourLines(std::vector<std::string>& lines) {
  const engine::FractalParams& p = engine::fractalParams;
  const auto spelled = [](const engine::FormulaText& red, const engine::FormulaText& green,
                          const engine::FormulaText& blue) {
    const std::string_view text = red.view();
    // The cast keeps bytes above 127 from turning negative where char is signed, which would make
    // them count as blanks.
    return !text.empty() && text == green.view() && text == blue.view() && text.front() != ';' &&
           std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 32 || c == '='; });
  };
  std::vector<std::string> colours;
  if (spelled(p.outsideRed, p.outsideGreen, p.outsideBlue)) {
    colours.push_back("outside=" + std::string(p.outsideRed.view()));
  }
  if (spelled(p.insideRed, p.insideGreen, p.insideBlue)) {
    colours.push_back("inside=" + std::string(p.insideRed.view()));
  }
  // Before the closing " }".
  lines.insert(lines.end() - 1, colours.begin(), colours.end());
}

// The start's values in force, its deep view held, at the size the path is meant for.
void ApplyStart(const engine::KeyFrame& key, const FindOptions& options) {
  engine::LoadValuesBlock(engine::BlockOfPicture(key.picture));
  engine::specialValues = key.picture.special;
  // Limits above 65535 are set separately once the block is loaded, so loading the block later
  // would undo this.
  if (key.picture.values.maxIter > 65535) engine::SetMaxIter(key.picture.values.maxIter);
  // Cleared first so that a start without a deep view doesn't inherit one left in the engine.
  engine::ClearDeepView();
  engine::deepParameter = key.picture.parameter;
  if (const engine::DeepView& deep = key.picture.deep; deep.active) {
    engine::RecordDeepView(deep.centreX, deep.centreY, deep.magnification, deep.xMagFactor);
  }
  engine::SetWindow(0, 0, options.width, options.height);
  engine::SelectFormula();
}

bool WritePath(const std::string& fileName, const std::vector<std::string>& lines) {
  platform::ReplacingFile file;
  if (!file.Open(fileName)) return false;
  for (const std::string& line : lines) {
    // A failed write returns before Commit, so Commit is reached only when every line and its CR
    // LF went out.
    if (!file.Write(line.data(), line.size()) || !file.Write("\r\n", 2)) return false;
  }
  return file.Commit();
}

}  // namespace

bool IsFindOption(std::string_view parameter) {
  return platform::UpperAscii(parameter).starts_with(kFindOption);
}

bool IsFindRequest(const std::vector<std::string>& parameters) {
  return std::any_of(parameters.begin(), parameters.end(),
                     [](const std::string& parameter) { return IsFindOption(parameter); });
}

// Returns "" on success, otherwise one line naming the problem; options may then be partly filled.
// A later /FIND= or /SIZE= replaces an earlier one, but a second start file is refused.
std::string ParseFindOptions(const std::vector<std::string>& parameters, FindOptions& options) {
  options = FindOptions{};
  bool startGiven = false;
  for (const std::string& parameter : parameters) {
    if (IsFindOption(parameter)) {
      const std::string_view value = std::string_view(parameter).substr(kFindOption.size());
      std::int64_t levels = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), levels);
      // The whole value must be digits in range: "12x" stops before the end, "+3" isn't accepted
      // by from_chars, and a number too large for 64 bits sets error.
      if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
          levels < 1 || levels > kMostFindLevels) {
        return parameter + ": the number of levels is a whole number from 1 to " +
               std::to_string(kMostFindLevels);
      }
      options.levels = levels;
      continue;
    }
    // Tested before IsOption, which also accepts /SIZE= and would have it refused below.
    if (platform::UpperAscii(parameter).starts_with("/SIZE=")) {
      PictureOptions pictures;
      if (std::string problem = ApplyPictureOption(parameter, pictures); !problem.empty()) {
        return problem;
      }
      options.width = pictures.width;
      options.height = pictures.height;
      continue;
    }
    // Unknown options have been refused before; a path such as /data/A.PAR names the start.
    if (IsOption(parameter) || IsMovieOption(parameter)) {
      return parameter + ": not used with /FIND= (zelvarin START /FIND=N [/SIZE=WxH])";
    }
    if (startGiven) {
      return "/FIND= starts from one file; " + options.start + " and " + parameter + " were given";
    }
    options.start = parameter;
    startGiven = true;
  }
  if (!startGiven) return "/FIND= needs the file to start from (zelvarin START /FIND=N)";
  return "";
}

int RunMinibrotBatch(const FindOptions& options) {
  std::vector<engine::KeyFrame> keys;
  if (std::string problem = LoadKeyFrames({options.start}, keys); !problem.empty()) {
    Report(problem);
    return kFindBadInput;
  }
  // Must come before keys.back(), which is undefined on an empty vector.
  if (keys.empty()) {
    Report(options.start + ": holds no view to start from");
    return kFindBadInput;
  }
  // A parameter file's last entry: a path this road wrote goes on from its deepest level.
  const engine::KeyFrame& start = keys.back();
  ApplyStart(start, options);
  // Asks about the formula in force, so it has to follow ApplyStart; 0 means the search doesn't
  // handle that formula.
  if (engine::MinibrotPowerOfFormula() == 0) {
    Report(start.origin +
           ": minibrots are found for MANDEL, MANDEL-POWER and their -BIO variants (a whole "
           "power 2..12, no inversion)");
    return kFindBadInput;
  }

  const std::string fileName = start.name + "_FIND.PAR";
  std::vector<std::string> lines = {
      "; A path of minibrots from " + start.origin +
          ", found by zelvarin /FIND=" + std::to_string(options.levels) + ".",
      "; zelvarin " + fileName + " /MOVIE=N flies down it.", ""};
  const auto addEntry = [&](std::int64_t level, const std::string& comment) {
    std::vector<std::string> entry = files::ParEntryLines(LevelName(start.name, level), comment);
    AddColourLines(entry);
    lines.insert(lines.end(), entry.begin(), entry.end());
    lines.emplace_back("");
  };
  // Written before the search, so the file holds the start even when level 1 finds nothing.
  addEntry(0, "the start, " + start.origin);

  // Ctrl+C, SIGTERM and SIGHUP stop the search; the levels found so far are written.
  BatchInterrupt stopSignals;
  // Handed to the search so that it can end in the middle of a level, not just between levels.
  const auto stop = [] { return BatchInterrupt::Requested(); };
  int status = kFindDone;
  for (std::int64_t level = 1; level <= options.levels; ++level) {
    const PlaneView current = CurrentPlaneView();
    PlaneView next;
    engine::Minibrot found;
    if (!MinibrotViewNear(current, options.width / 2, options.height / 2, options.width,
                          options.height, next, &found, stop)) {
      // A stop and a failed search both return false; only the status tells them apart. Either way
      // the loop ends and the file is still written: if level 3 of 5 fails, it holds the start and
      // levels 1 and 2.
      if (found.status == engine::MinibrotStatus::Stopped) {
        Report("stopped with " + std::string(BatchInterrupt::Name()) +
               "; the levels found so far are written");
        status = kFindNothingFound;
        break;
      }
      Report(LevelName(start.name, level) + ": " + engine::MinibrotStatusText(found.status) +
             " the centre of " + LevelName(start.name, level - 1) + "; the path ends there");
      status = kFindNothingFound;
      break;
    }
    // Makes this level the centre the next one searches from, and must precede addEntry, which
    // takes its values from the engine.
    ApplyPlaneView(next);
    const std::string figures = "period " + std::to_string(found.period) + ", " +
                                engine::ShortText(engine::WideReal(2.25L) * found.size, 3) +
                                " across, magnification " +
                                engine::ShortText(found.view.magnification, 4);
    Report(LevelName(start.name, level) + ": " + figures);
    addEntry(level, "a minibrot of period " + std::to_string(found.period));
  }
  // A write failure outranks the search's result, even when every level was found.
  if (!WritePath(fileName, lines)) {
    Report(fileName + ": could not be written");
    return kFindNothingFound;
  }
  return status;
}

}  // namespace shell
