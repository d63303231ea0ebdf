#include "shell/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/DeepView.h"
#include "engine/DrawFractal.h"
#include "engine/DrawingColourMap.h"
#include "engine/EngineState.h"
#include "engine/FractalParams.h"
#include "files/ParFile.h"
#include "files/PcxFile.h"
#include "files/PngPicture.h"
#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"
#include "platform/AsciiCase.h"
#include "platform/DosFiles.h"
#include "platform/TextConsole.h"
#include "shell/BatchLog.h"
#include "shell/MovieBatch.h"
#include "shell/ShellState.h"
#include "tui/TextHelpers.h"

namespace shell {

namespace {

constexpr std::string_view kVideoOption = "/VIDEO=";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The directory part of a mask as written: everything up to the last "/", "\" or ":".
std::string MaskDirectory(std::string_view mask) {
  const std::size_t end = mask.find_last_of("/\\:");
  return end == std::string_view::npos ? std::string() : std::string(mask.substr(0, end + 1));
}

// The entry's name without its extension (from the last dot on), kept whole.
std::string EntryBase(std::string_view name) {
  const std::size_t dot = name.find_last_of('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// Whether the current run skipped a file or failed to save one; it then ends with status 1.
bool batchFailed = false;

// One line on standard error for a file the run skipped or could not save.
void ReportBatchFailure(std::string_view fileName, std::string_view reason) {
  batchFailed = true;
  std::fprintf(stderr, "zelvarin: %.*s: %.*s\n", static_cast<int>(fileName.size()), fileName.data(),
               static_cast<int>(reason.size()), reason.data());
}

std::string_view ReadFailure(ErrorCode code) {
  switch (code) {
    case error::kNotValueFile:
      return "not a value file, skipped";
    case error::kNotPcx:
      return "not a picture that can be shown, skipped";
    case error::kMemory:
    case error::kXmsMemory:
      return "not enough memory, skipped";
    case error::kNoVesa:
    case error::kVesaMode:
      return "its video mode is not available, skipped";
    default:
      return "cannot be read, skipped";
  }
}

// A value file keeps only the 80-bit corners of a deep view; the batch run says so.
ErrorCode SaveBatchValues(const std::string& fileName) noexcept {
  const ErrorCode saved = engine::SaveValues(fileName);
  if (saved == error::kNone && engine::DeepViewIsDeepInWindow()) {
    std::fprintf(stderr, "%s: a value file keeps only the 80-bit corners of this deep view\n",
                 fileName.c_str());
  }
  return saved;
}

// What became of one entry: the run goes on, or the user stopped a drawing and it ends.
enum class EntryOutcome { Next, LastFile };

// A size taken from the values: the window's, when it fits a picture.
bool WindowSize(std::int32_t& width, std::int32_t& height) {
  const engine::FractalParams& params = engine::fractalParams;
  const std::int64_t w = std::int64_t{params.windowX1} - params.windowX0;
  const std::int64_t h = std::int64_t{params.windowY1} - params.windowY0;
  if (w < 1 || h < 1 || w > engine::kLargestPictureSide || h > engine::kLargestPictureSide) {
    return false;
  }
  width = static_cast<std::int32_t>(w);
  height = static_cast<std::int32_t>(h);
  return true;
}

// Draws the current values off-screen into fileName (at /SIZE= or the given size, with /AA=)
// and logs them: under logName, or for a parameter-file entry (logName empty) under the entry's
// name. Once the picture is saved, the value file is written when one is named.
PictureOutcome DrawOffscreenEntry(const BatchOptions& options, platform::DosTextFile* log,
                                  const std::string& fileName, std::string_view logName,
                                  std::string_view entryName, std::int32_t width,
                                  std::int32_t height, std::int32_t supersampling,
                                  const std::string& valuesName,
                                  const graphics::Palette* palette = nullptr) {
  const PictureOptions& pictures = options.pictures;
  if (pictures.sizeGiven) {
    width = pictures.width;
    height = pictures.height;
  }
  if (pictures.supersamplingGiven) supersampling = pictures.supersampling;
  engine::SetCalcPosition(0, 0);
  const PictureOutcome outcome = DrawOffscreenPicture(fileName, fileName, entryName, width, height,
                                                      supersampling, !options.demo, palette);
  if (outcome == PictureOutcome::Stopped) {
    ReportBatchFailure(fileName,
                       "stopped with " + std::string(BatchInterrupt::Name()) + ", not saved");
    return outcome;
  }
  if (log != nullptr) {
    if (logName.empty()) {
      WriteLogParEntryName(*log, entryName);
    } else {
      WriteLogFileName(*log, logName);
    }
    WriteLogEntry(*log);
  }
  if (outcome == PictureOutcome::Failed) {
    ReportBatchFailure(fileName, "the picture could not be saved");
  } else if (!options.demo && !valuesName.empty() && SaveBatchValues(valuesName) != error::kNone) {
    ReportBatchFailure(valuesName, "the values could not be saved");
  }
  return outcome;
}

// The values kind and the picture kind off-screen: the whole picture from its values.
EntryOutcome DrawOffscreenValues(const BatchEntry& entry, const BatchOptions& options,
                                 platform::DosTextFile* log) {
  if (options.videoGiven) {
    const graphics::VideoMode& row = graphics::VideoModeRow(options.videoRow);
    engine::SetWindow(0, 0, row.width, row.height);
    engine::SetVideoMode(options.videoRow, 8);
  }
  std::int32_t width = 0, height = 0;
  if (!options.pictures.sizeGiven && !WindowSize(width, height)) {
    ReportBatchFailure(entry.FileName(".FRA"), "its window is no picture size, skipped");
    return EntryOutcome::Next;
  }
  const PictureOutcome outcome =
      DrawOffscreenEntry(options, log, entry.FileName(".PNG"), entry.base + ".FRA", entry.base,
                         width, height, 1, entry.FileName(".FRA"));
  return outcome == PictureOutcome::Stopped ? EntryOutcome::LastFile : EntryOutcome::Next;
}

// After a drawn values or picture entry: the log block, then picture and values saved back to
// the entry's directory unless /DEMO. A drawing stopped with ESC ends the run after this file.
EntryOutcome FinishBatchDrawing(const BatchEntry& entry, const BatchOptions& options,
                                platform::DosTextFile* log) {
  const engine::FractalParams& params = engine::fractalParams;
  if (log != nullptr) {
    WriteLogFileName(*log, entry.base + ".FRA");
    WriteLogEntry(*log);
  }
  if (!options.demo) {
    // The last column and row in 64 bits: a malformed window's INT_MIN must not wrap.
    const std::int64_t lastX = std::int64_t{params.windowX1} - 1;
    const std::int64_t lastY = std::int64_t{params.windowY1} - 1;
    const auto x1 = static_cast<std::uint16_t>(params.windowX0);
    const auto y1 = static_cast<std::uint16_t>(params.windowY0);
    const auto x2 = static_cast<std::uint16_t>(lastX);
    const auto y2 = static_cast<std::uint16_t>(lastY);
    const std::string picture = entry.FileName(options.pictures.png ? ".PNG" : ".PCX");
    const ErrorCode saved =
        options.pictures.png
            ? files::SaveScreenPng(x1, y1, x2, y2, picture, entry.base)
            : files::pcxFile.SavePicture(x1, y1, x2, y2, picture, params.bitsPerPixel);
    if (saved != error::kNone) {
      ReportBatchFailure(picture, "the picture could not be saved");
    } else if (SaveBatchValues(entry.FileName(".FRA")) != error::kNone) {
      ReportBatchFailure(entry.FileName(".FRA"), "the values could not be saved");
    }
  }
  return params.interrupted != 0 ? EntryOutcome::LastFile : EntryOutcome::Next;
}

// A value file: the mode named by /VIDEO= or by the values themselves, drawn from the top.
EntryOutcome DrawBatchValues(const BatchEntry& entry, const BatchOptions& options,
                             platform::DosTextFile* log) {
  if (options.pictures.Offscreen()) return DrawOffscreenValues(entry, options, log);
  engine::FractalParams& params = engine::fractalParams;
  graphics::VesaScreen& screen = graphics::vesaScreen;
  if (options.videoGiven) {
    if (const ErrorCode code = screen.SetModeByIndex(options.videoRow); code != error::kNone) {
      ReportBatchFailure(entry.FileName(".FRA"), ReadFailure(code));
      return EntryOutcome::Next;
    }
    const graphics::VideoMode& row = graphics::VideoModeRow(options.videoRow);
    engine::SetWindow(0, 0, row.width, row.height);
    engine::SetVideoMode(options.videoRow, 8);
  } else {
    const auto width =
        static_cast<std::uint16_t>(std::clamp<std::int32_t>(params.windowX1, 0, 65535));
    const auto height =
        static_cast<std::uint16_t>(std::clamp<std::int32_t>(params.windowY1, 0, 65535));
    if (screen.SetMode(width, height, params.bitsPerPixel) != error::kNone) {
      ReportBatchFailure(entry.FileName(".FRA"), ReadFailure(error::kVesaMode));
      return EntryOutcome::Next;
    }
  }
  engine::SetCalcPosition(0, 0);
  RunDrawingSequence(true);
  return FinishBatchDrawing(entry, options, log);
}

// A picture with its values: the picture is shown again and its drawing goes on where the
// values say it stopped, so an interrupted picture is finished and a finished one is kept.
EntryOutcome DrawBatchPicture(const BatchEntry& entry, const BatchOptions& options,
                              platform::DosTextFile* log) {
  if (options.pictures.Offscreen()) return DrawOffscreenValues(entry, options, log);
  if (const ErrorCode code = files::pcxFile.LoadPicture(entry.FileName(".PCX"));
      code != error::kNone) {
    ReportBatchFailure(entry.FileName(".PCX"), ReadFailure(code));
    return EntryOutcome::Next;
  }
  engine::SetCalcPosition(engine::fractalParams.calcPosX, engine::fractalParams.calcPosY);
  RunDrawingSequence(true);
  return FinishBatchDrawing(entry, options, log);
}

// The file name an entry's picture and values are saved under: the entry's name, kept in the
// current directory whatever it holds (separators, wildcards and control characters become
// "_"); an unnamed entry is called after its number.
std::string PictureBaseName(std::string_view entryName, int entryNumber) {
  std::string name(entryName);
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == ':' || platform::IsWildcardOrControl(c)) c = '_';
  }
  if (name.empty() || name.find_first_not_of('.') == std::string::npos) {
    name = "ENTRY" + std::to_string(entryNumber);
  }
  return name;
}

// Every listed entry of a parameter file, in the mode of /VIDEO= (320 x 200 without it) and the
// Fast style. Pictures go to the current directory under the entry's name; an existing picture
// or value file of that name is left alone.
EntryOutcome DrawBatchParFile(const BatchEntry& entry, const BatchOptions& options,
                              platform::DosTextFile* log) {
  files::ParList list;
  const int count = files::ListParEntries(entry.FileName(".PAR"), list);
  if (count == 0) {
    ReportBatchFailure(entry.FileName(".PAR"), tui::FileExists(entry.FileName(".PAR"))
                                                   ? "no entry of a known fractal type, skipped"
                                                   : "cannot be read, skipped");
    return EntryOutcome::Next;
  }
  const bool offscreen = options.pictures.Offscreen();
  if (const ErrorCode code =
          offscreen ? error::kNone : graphics::vesaScreen.SetModeByIndex(options.videoRow);
      code != error::kNone) {
    ReportBatchFailure(entry.FileName(".PAR"), ReadFailure(code));
    return EntryOutcome::Next;
  }
  const graphics::VideoMode& row = graphics::VideoModeRow(options.videoRow);
  if (log != nullptr) WriteLogFileName(*log, entry.base + ".PAR");
  for (int i = 0; i < count; ++i) {
    if (BatchInterrupt::Requested()) return EntryOutcome::LastFile;
    engine::ResetColourFormulas();
    files::ReadParEntry(entry.FileName(".PAR"), list[i].entryNumber);
    engine::SetWindow(0, 0, row.width, row.height);
    engine::SetCalcPosition(0, 0);
    engine::SetVideoMode(options.videoRow, 8);
    engine::SetDrawStyle(engine::kFastStyle);
    const std::string name = PictureBaseName(list[i].name.view(), list[i].entryNumber);
    if (offscreen) {
      if (!options.demo && tui::FileExists(name + ".PNG")) {
        // An existing picture is kept; its values are still written when they are missing.
        engine::PrepareOffscreenDrawing();
        if (!tui::FileExists(name + ".FRA") && SaveBatchValues(name + ".FRA") != error::kNone) {
          ReportBatchFailure(name + ".FRA", "the values could not be saved");
        }
        continue;
      }
      const std::string values = tui::FileExists(name + ".FRA") ? "" : name + ".FRA";
      const PictureOutcome outcome = DrawOffscreenEntry(options, log, name + ".PNG", "", name,
                                                        row.width, row.height, 1, values);
      if (outcome == PictureOutcome::Stopped) return EntryOutcome::LastFile;
      if (outcome == PictureOutcome::Failed) break;
      continue;
    }
    RunDrawingSequence(true);
    if (log != nullptr) {
      WriteLogParEntryName(*log, name);
      WriteLogEntry(*log);
    }
    if (!options.demo) {
      ErrorCode saved = error::kNone;
      const auto x2 = static_cast<std::uint16_t>(row.width - 1);
      const auto y2 = static_cast<std::uint16_t>(row.height - 1);
      const std::string picture = name + (options.pictures.png ? ".PNG" : ".PCX");
      if (!tui::FileExists(picture)) {
        saved = options.pictures.png
                    ? files::SaveScreenPng(0, 0, x2, y2, picture, name)
                    : files::pcxFile.SavePicture(0, 0, x2, y2, picture, row.bitsPerPixel);
      }
      if (saved != error::kNone) {
        ReportBatchFailure(picture, "the picture could not be saved");
        break;
      }
      if (!tui::FileExists(name + ".FRA") && SaveBatchValues(name + ".FRA") != error::kNone) {
        ReportBatchFailure(name + ".FRA", "the values could not be saved");
      }
    }
    if (engine::fractalParams.interrupted != 0) break;
  }
  return engine::fractalParams.interrupted != 0 ? EntryOutcome::LastFile : EntryOutcome::Next;
}

std::string_view PngReadFailure(files::PngReadStatus status) {
  switch (status) {
    case files::PngReadStatus::Ok:
      break;
    case files::PngReadStatus::ReadFailed:
      return "cannot be read, skipped";
    case files::PngReadStatus::NoValues:
      return "holds no Zelvarin values, skipped";
    case files::PngReadStatus::BadValues:
      return "its Zelvarin values are damaged or of a later version, skipped";
    case files::PngReadStatus::NotPng:
    case files::PngReadStatus::Truncated:
    case files::PngReadStatus::BadChunk:
    case files::PngReadStatus::BadCrc:
      return "not a sound PNG file, skipped";
  }
  return "";
}

// A picture of this program drawn again from the values inside it, at its stored size and
// supersampling unless /SIZE= or /AA= say otherwise, into the current directory under its base
// name. A picture saved from the screen is drawn on the screen again, in its own mode.
EntryOutcome DrawBatchPng(const BatchEntry& entry, const BatchOptions& options,
                          platform::DosTextFile* log) {
  const std::string input = entry.FileName(".PNG");
  files::PngPictureInfo info;
  const files::PngReadStatus status = files::ReadPngPicture(input, info);
  if (status != files::PngReadStatus::Ok) {
    ReportBatchFailure(input, PngReadFailure(status));
    return EntryOutcome::Next;
  }
  files::ApplyPictureValues(info.values);
  const std::string output = entry.base + ".PNG";
  const files::PictureValues& stored = info.values;
  if (stored.origin == files::PictureOrigin::Offscreen || options.pictures.Offscreen()) {
    const auto limit = static_cast<std::uint32_t>(engine::kLargestPictureSide);
    if (stored.width > limit || stored.height > limit ||
        stored.supersampling > engine::kMostSupersampling) {
      ReportBatchFailure(input, PngReadFailure(files::PngReadStatus::BadValues));
      return EntryOutcome::Next;
    }
    const PictureOutcome outcome = DrawOffscreenEntry(
        options, log, output, entry.base + ".PNG", entry.base,
        static_cast<std::int32_t>(stored.width), static_cast<std::int32_t>(stored.height),
        stored.supersampling, "", stored.hasPalette ? &stored.palette : nullptr);
    return outcome == PictureOutcome::Stopped ? EntryOutcome::LastFile : EntryOutcome::Next;
  }
  engine::FractalParams& params = engine::fractalParams;
  const auto width =
      static_cast<std::uint16_t>(std::clamp<std::int32_t>(params.windowX1, 0, 65535));
  const auto height =
      static_cast<std::uint16_t>(std::clamp<std::int32_t>(params.windowY1, 0, 65535));
  if (graphics::vesaScreen.SetMode(width, height, params.bitsPerPixel) != error::kNone) {
    ReportBatchFailure(input, ReadFailure(error::kVesaMode));
    return EntryOutcome::Next;
  }
  // The palette it was saved with; a colour map the values name still loads over it.
  if (stored.hasPalette) graphics::vesaScreen.WriteDacBlock(stored.palette);
  engine::SetCalcPosition(0, 0);
  RunDrawingSequence(true);
  if (log != nullptr) {
    WriteLogFileName(*log, entry.base + ".PNG");
    WriteLogEntry(*log);
  }
  const std::int64_t lastX = std::int64_t{params.windowX1} - 1;
  const std::int64_t lastY = std::int64_t{params.windowY1} - 1;
  if (!options.demo &&
      files::SaveScreenPng(static_cast<std::uint16_t>(params.windowX0),
                           static_cast<std::uint16_t>(params.windowY0),
                           static_cast<std::uint16_t>(lastX), static_cast<std::uint16_t>(lastY),
                           output, entry.base) != error::kNone) {
    ReportBatchFailure(output, "the picture could not be saved");
  }
  return params.interrupted != 0 ? EntryOutcome::LastFile : EntryOutcome::Next;
}

EntryOutcome RunBatchEntryIn(const BatchEntry& entry, const BatchOptions& options,
                             platform::DosTextFile* log) {
  switch (entry.kind) {
    case BatchKind::Values:
      if (const ErrorCode code = engine::LoadValues(entry.FileName(".FRA")); code != error::kNone) {
        ReportBatchFailure(entry.FileName(".FRA"), ReadFailure(code));
        return EntryOutcome::Next;
      }
      return DrawBatchValues(entry, options, log);
    case BatchKind::Picture:
      // An interrupted drawing is finished from its values; without them it is skipped.
      if (!tui::FileExists(entry.FileName(".FRA"))) {
        ReportBatchFailure(entry.FileName(".PCX"), "no value file beside it, skipped");
        return EntryOutcome::Next;
      }
      if (const ErrorCode code = engine::LoadValues(entry.FileName(".FRA")); code != error::kNone) {
        ReportBatchFailure(entry.FileName(".FRA"), ReadFailure(code));
        return EntryOutcome::Next;
      }
      return DrawBatchPicture(entry, options, log);
    case BatchKind::ParameterFile:
      return DrawBatchParFile(entry, options, log);
    case BatchKind::Png:
      return DrawBatchPng(entry, options, log);
  }
  return EntryOutcome::Next;
}

// The entry's colour maps are also looked for in its own directory while it is drawn.
EntryOutcome RunBatchEntry(const BatchEntry& entry, const BatchOptions& options,
                           platform::DosTextFile* log) {
  engine::SetDrawnFileDirectory(entry.directory);
  const EntryOutcome outcome = RunBatchEntryIn(entry, options, log);
  engine::SetDrawnFileDirectory("");
  return outcome;
}

}  // namespace

bool IsHelpRequest(std::string_view parameter) {
  return platform::UpperAscii(parameter) == "/H" || parameter == "/?";
}

bool IsOption(std::string_view parameter) {
  const std::string upper = platform::UpperAscii(parameter);
  return IsHelpRequest(parameter) || upper == "/DEMO" || upper == "/LOG" ||
         StartsWith(upper, kVideoOption) || IsPictureOption(parameter);
}

BatchOptions ParseBatchOptions(const std::vector<std::string>& parameters) {
  BatchOptions options;
  for (const std::string& parameter : parameters) {
    const std::string upper = platform::UpperAscii(parameter);
    if (upper == "/DEMO") options.demo = true;
    if (upper == "/LOG") options.log = true;
    if (StartsWith(upper, kVideoOption)) {
      options.videoGiven = true;
      const std::string_view keyword = std::string_view(upper).substr(kVideoOption.size());
      std::uint8_t row = 5;
      while (row > 1 && VideoKeywordTable[row - 1u] != keyword) --row;
      options.videoRow = row;
    }
    if (IsPictureOption(parameter)) {
      std::string problem = ApplyPictureOption(parameter, options.pictures);
      if (options.badOption.empty()) options.badOption = std::move(problem);
    }
  }
  return options;
}

// The help offers SF8 for 1024x768; the option accepts SF7 for it (SF8 selects 320x200).
std::vector<std::string> HelpScreenLines() {
  return {
      "",
      "ZELVARIN file(s) /Options",
      "         - file(s) = name of file(s) for draw, use also * or ? ",
      "         - Options are /DEMO       No Autosaving of pictures",
      "                       /LOG        Write time and values to ZELVARIN.LOG",
      "                       /VIDEO=xxx  Sets videomode xxx ",
      "         - Where xxx are * F3  320x200   Default videomode",
      "                         * SF5 640x480   * SF6 800x600",
      "                         * SF8 1024x768  * SF9 1280x1024",
      "                       /H /h or /? get this Helpscreen",
      "",
      "         - Example : ZELVARIN *.PAR /DEMO /LOG /VIDEO=SF5",
      "",
      std::string(BannerText()),
  };
}

std::vector<BatchEntry> FindBatchEntries(std::string_view mask) {
  std::vector<BatchEntry> entries;
  const std::string directory = MaskDirectory(mask);
  platform::DosSearch search;
  for (bool found = platform::DosFindFirst(mask, platform::DosAttribute::kAll, search); found;
       found = platform::DosFindNext(search)) {
    if (search.attribute & platform::DosAttribute::kDirectory) continue;
    const std::string_view name(search.name);
    const bool png =
        name.size() > 4 && platform::UpperAscii(name.substr(name.size() - 4)) == ".PNG";
    entries.push_back(
        BatchEntry{directory, EntryBase(name), BatchKind::Values, directory + search.name, png});
  }
  return entries;
}

std::optional<BatchKind> ClassifyBatchEntry(const BatchEntry& entry) {
  if (entry.pngName && tui::FileExists(entry.FileName(".PNG"))) return BatchKind::Png;
  if (tui::FileExists(entry.FileName(".PAR"))) return BatchKind::ParameterFile;
  if (tui::FileExists(entry.FileName(".PCX"))) return BatchKind::Picture;
  if (tui::FileExists(entry.FileName(".FRA"))) return BatchKind::Values;
  return std::nullopt;
}

int RunCommandLine(const std::vector<std::string>& parameters) {
  for (const std::string& parameter : parameters) {
    if (!IsHelpRequest(parameter)) continue;
    for (const std::string& line : HelpScreenLines()) platform::ConsoleWriteLine(line);
    for (const std::string& line : PictureHelpLines()) platform::ConsoleWriteLine(line);
    for (const std::string& line : MovieHelpLines()) platform::ConsoleWriteLine(line);
    return 0;
  }
  if (IsMovieRequest(parameters)) return RunMovieBatch(parameters);
  batchFailed = false;

  const BatchOptions options = ParseBatchOptions(parameters);
  if (!options.badOption.empty()) {
    ReportBatchProblem("zelvarin: " + options.badOption);
    return 2;
  }
  // Ctrl+C, SIGTERM and SIGHUP stop the run cleanly.
  BatchInterrupt interrupt;
  platform::DosTextFile logFile;
  platform::DosTextFile* log = nullptr;
  if (options.log && OpenBatchLog(logFile)) log = &logFile;

  bool stopped = false;
  for (const std::string& parameter : parameters) {
    if (stopped) break;
    if (IsOption(parameter)) continue;
    std::vector<BatchEntry> entries = FindBatchEntries(parameter);
    if (entries.empty()) ReportBatchFailure(parameter, "no file matches, skipped");
    for (BatchEntry& entry : entries) {
      if (BatchInterrupt::Requested()) {
        stopped = true;
        break;
      }
      const std::optional<BatchKind> kind = ClassifyBatchEntry(entry);
      if (!kind) {
        ReportBatchFailure(entry.found, "not a picture, value or parameter file, skipped");
        continue;
      }
      entry.kind = *kind;
      if (RunBatchEntry(entry, options, log) == EntryOutcome::LastFile) {
        stopped = true;
        break;
      }
    }
  }
  if (log != nullptr) log->Close();
  if (BatchInterrupt::Requested() && !batchFailed) {
    ReportBatchProblem("zelvarin: stopped with " + std::string(BatchInterrupt::Name()));
    batchFailed = true;
  }
  return batchFailed ? 1 : 0;
}

}  // namespace shell
