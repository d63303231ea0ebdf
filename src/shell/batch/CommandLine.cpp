#include "shell/batch/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/PictureShape.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/Perturbation.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/DrawingColourMap.h"
#include "files/ParFile.h"
#include "files/PcxFile.h"
#include "files/PngPicture.h"
#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"
#include "platform/AsciiCase.h"
#include "platform/DosFiles.h"
#include "platform/ProgramVersion.h"
#include "platform/TextConsole.h"
#include "shell/batch/BatchLog.h"
#include "shell/movie/MovieBatch.h"
#include "shell/program/ShellState.h"
#include "tui/TextHelpers.h"

namespace shell {

namespace {

constexpr std::string_view kVideoOption = "/VIDEO=";

// Whether the current run skipped a file or failed to save one; it then ends with status 1.
bool batchFailed = false;

// One line on standard error about a file: what the run wrote or kept.
void ReportBatchNote(std::string_view fileName, std::string_view note) {
  ReportBatchProblem(std::string(fileName) + ": " + std::string(note));
}

// One line on standard error for a file the run skipped or could not save.
void ReportBatchFailure(std::string_view fileName, std::string_view reason) {
  batchFailed = true;
  ReportBatchNote(fileName, reason);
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

// What an entry is up to: the run goes on, or the user stopped a drawing and it ends.
enum class EntryOutcome { Next, LastFile };

EntryOutcome AfterDrawing() {
  return engine::fractalParams.interrupted != 0 ? EntryOutcome::LastFile : EntryOutcome::Next;
}

// A view the engine or the parameter file refuses (a deep view past what this program draws, a
// type that cannot draw it, a damaged center-mag) is said and skipped, not drawn wrongly.
bool ViewRefused(const std::string& name, std::string fault, std::int32_t width,
                 std::int32_t height) {
  if (fault.empty()) fault = engine::DeepDrawingFault(width, height);
  if (fault.empty()) return false;
  ReportBatchFailure(name, fault + ", skipped");
  return true;
}

// An inclusive rectangle of the screen.
struct ScreenRect {
  std::uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The values' window on the screen; the last column and row in 64 bits, so a malformed
// window's INT_MIN does not wrap.
ScreenRect WindowRect() {
  const engine::FractalParams& params = engine::fractalParams;
  return {static_cast<std::uint16_t>(params.windowX0), static_cast<std::uint16_t>(params.windowY0),
          static_cast<std::uint16_t>(std::int64_t{params.windowX1} - 1),
          static_cast<std::uint16_t>(std::int64_t{params.windowY1} - 1)};
}

ScreenRect ModeRect(const graphics::VideoMode& row) {
  return {0, 0, static_cast<std::uint16_t>(row.width - 1),
          static_cast<std::uint16_t>(row.height - 1)};
}

// The screen rectangle saved as NAME.PNG (with the values inside) or NAME.PCX.
ErrorCode SaveScreenPicture(const ScreenRect& rect, const std::string& picture,
                            std::string_view entryName, bool png, std::uint8_t bitsPerPixel) {
  return png ? files::SaveScreenPng(rect.x1, rect.y1, rect.x2, rect.y2, picture, entryName)
             : files::pcxFile.SavePicture(rect.x1, rect.y1, rect.x2, rect.y2, picture,
                                          bitsPerPixel);
}

// What a drawn entry leaves: its picture, and the value file beside it.
struct EntryFiles {
  std::string picture;                 // NAME.PCX or NAME.PNG
  bool pictureKept = false;            // it existed and was left alone (a parameter-file entry)
  std::string values;                  // NAME.FRA, or "" when the entry writes none
  bool valuesKept = false;             // NAME.FRA exists and is left alone
  const ScreenRect* screen = nullptr;  // where the picture stands when it was drawn on the screen
  std::string_view entryName;
};

// A deep view's values: a value file keeps only its 80-bit corners, which draw another picture,
// so none is written. The same for a deep Julia parameter, of which it keeps only the 80-bit
// rounding. A PNG picture holds the values already; a PCX gets NAME.PNG, saved from the screen,
// beside it. One line says which file keeps the view or the parameter.
void KeepDeepValues(const EntryFiles& files, bool deepView) {
  const std::string why = deepView ? "no value file, which would keep only the 80-bit corners"
                                   : "no value file, which would keep only the 80-bit parameter";
  const std::string what = deepView ? "this deep view" : "this deep Julia parameter";
  const std::string& picture = files.picture;
  const bool png = picture.size() >= 4 && platform::UpperAscii(picture).ends_with(".PNG");
  if (png || files.screen == nullptr) {
    ReportBatchNote(picture, "holds the values of " + what + "; " + why);
    return;
  }
  const std::string beside = picture.substr(0, picture.size() - 4) + ".PNG";
  if (tui::FileExists(beside)) {
    ReportBatchNote(beside, "exists, kept; " + why + " of " + what);
    return;
  }
  const ScreenRect& rect = *files.screen;
  if (files::SaveScreenPng(rect.x1, rect.y1, rect.x2, rect.y2, beside, files.entryName) !=
      error::kNone) {
    ReportBatchFailure(beside, "the values of " + what + " could not be saved");
    return;
  }
  ReportBatchNote(beside, "the values of " + what + ", beside " + picture + "; " + why);
}

// The tail of every drawn entry unless /DEMO: the picture's save (already done) reported, then
// the values written beside it. False when the picture could not be saved.
bool FinishEntryFiles(const EntryFiles& files, ErrorCode pictureSaved) {
  if (pictureSaved != error::kNone) {
    ReportBatchFailure(files.picture, "the picture could not be saved");
    return false;
  }
  if (files.pictureKept) ReportBatchNote(files.picture, "exists, kept");
  if (files.values.empty()) return true;
  if (engine::DeepViewIsDeepInWindow() || DeepParameterInValues()) {
    KeepDeepValues(files, engine::DeepViewIsDeepInWindow());
  } else if (!files.valuesKept) {
    if (engine::SaveValues(files.values) != error::kNone) {
      ReportBatchFailure(files.values, "the values could not be saved");
    } else if (engine::fractalParams.maxIter > engine::kMostBlockMaxIter) {
      ReportBatchNote(files.values,
                      "keeps Max Iteration 65535 at most; the picture was drawn with " +
                          std::to_string(engine::fractalParams.maxIter));
    }
  }
  return true;
}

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

// One picture drawn off-screen: into files.picture, at /SIZE= or the given size, with /AA=.
struct OffscreenPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t supersampling = 1;
  const graphics::Palette* palette = nullptr;
};

// Draws the current values off-screen and logs them: under logName, or for a parameter-file
// entry (logName empty) under the entry's name. Then the tail: the picture reported, the values.
PictureOutcome DrawOffscreenEntry(const BatchOptions& options, platform::DosTextFile* log,
                                  const EntryFiles& files, std::string_view logName,
                                  OffscreenPicture picture) {
  const PictureOptions& pictures = options.pictures;
  if (pictures.sizeGiven) {
    picture.width = pictures.width;
    picture.height = pictures.height;
  }
  if (pictures.supersamplingGiven) picture.supersampling = pictures.supersampling;
  engine::SetCalcPosition(0, 0);
  // Square pixels: the picture (and the values inside it) get the rectangle widened to its
  // shape; the value file beside it keeps the rectangle it was given, so a later drawing at
  // another shape starts from the user's own values.
  const engine::FractalParams given = engine::fractalParams;
  const engine::DeepView givenDeep = engine::deepView;
  const bool widened =
      pictures.SquarePixels() && engine::WidenToPictureShape(picture.width, picture.height);
  const PictureOutcome outcome =
      DrawOffscreenPicture(files.picture, files.picture, files.entryName, picture.width,
                           picture.height, picture.supersampling, !options.demo, picture.palette);
  const auto restoreGiven = [&] {
    if (!widened) return;
    engine::SetCorners(given.xMin, given.yMin, given.xMax, given.yMax);
    engine::deepView = givenDeep;
  };
  if (outcome == PictureOutcome::Stopped) {
    restoreGiven();
    ReportBatchFailure(files.picture,
                       "stopped with " + std::string(BatchInterrupt::Name()) + ", not saved");
    return outcome;
  }
  if (log != nullptr) {
    if (logName.empty()) {
      WriteLogParEntryName(*log, files.entryName);
    } else {
      WriteLogFileName(*log, logName);
    }
    WriteLogEntry(*log);
  }
  restoreGiven();
  if (outcome == PictureOutcome::Failed || !options.demo) {
    FinishEntryFiles(files, outcome == PictureOutcome::Failed ? error::kDiskWrite : error::kNone);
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
  EntryFiles files;
  files.picture = entry.FileName(".PNG");
  files.values = entry.FileName(".FRA");
  files.entryName = entry.base;
  const PictureOutcome outcome =
      DrawOffscreenEntry(options, log, files, entry.base + ".FRA", {width, height});
  return outcome == PictureOutcome::Stopped ? EntryOutcome::LastFile : EntryOutcome::Next;
}

// After a drawn values or picture entry: the log block, then picture and values saved back to
// the entry's directory unless /DEMO. A drawing stopped with ESC ends the run after this file.
EntryOutcome FinishBatchDrawing(const BatchEntry& entry, const BatchOptions& options,
                                platform::DosTextFile* log) {
  if (log != nullptr) {
    WriteLogFileName(*log, entry.base + ".FRA");
    WriteLogEntry(*log);
  }
  if (!options.demo) {
    const ScreenRect rect = WindowRect();
    EntryFiles files;
    files.picture = entry.FileName(options.pictures.png ? ".PNG" : ".PCX");
    files.values = entry.FileName(".FRA");
    files.screen = &rect;
    files.entryName = entry.base;
    FinishEntryFiles(files, SaveScreenPicture(rect, files.picture, entry.base, options.pictures.png,
                                              engine::fractalParams.bitsPerPixel));
  }
  return AfterDrawing();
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
  return SafeFileName(entryName, "ENTRY" + std::to_string(entryNumber));
}

// One entry of a parameter file off-screen. An existing picture is kept; its values are still
// written when they are missing.
PictureOutcome DrawParEntryOffscreen(const BatchOptions& options, platform::DosTextFile* log,
                                     EntryFiles& files, const graphics::VideoMode& row) {
  if (!options.demo && tui::FileExists(files.picture)) {
    engine::PrepareOffscreenDrawing();
    files.pictureKept = true;
    FinishEntryFiles(files, error::kNone);
    return PictureOutcome::Saved;
  }
  return DrawOffscreenEntry(options, log, files, "", {row.width, row.height});
}

// One entry of a parameter file on the screen: drawn, logged, and saved unless its picture
// exists. False when the picture could not be saved.
bool DrawParEntryOnScreen(const BatchOptions& options, platform::DosTextFile* log,
                          EntryFiles& files, const graphics::VideoMode& row) {
  RunDrawingSequence(true);
  if (log != nullptr) {
    WriteLogParEntryName(*log, files.entryName);
    WriteLogEntry(*log);
  }
  if (options.demo) return true;
  const ScreenRect rect = ModeRect(row);
  files.screen = &rect;
  ErrorCode saved = error::kNone;
  files.pictureKept = tui::FileExists(files.picture);
  if (!files.pictureKept) {
    saved = SaveScreenPicture(rect, files.picture, files.entryName, options.pictures.png,
                              row.bitsPerPixel);
  }
  const bool done = FinishEntryFiles(files, saved);
  files.screen = nullptr;
  return done;
}

// Every listed entry of a parameter file, in the mode of /VIDEO= (320 x 200 without it) and the
// Fast style. Pictures go to the current directory under the entry's name; an existing picture
// or value file of that name is left alone.
EntryOutcome DrawBatchParFile(const BatchEntry& entry, const BatchOptions& options,
                              platform::DosTextFile* log) {
  const std::string parFile = entry.FileName(".PAR");
  files::ParList list;
  const int count = files::ListParEntries(parFile, list);
  if (count == 0) {
    ReportBatchFailure(parFile, tui::FileExists(parFile)
                                    ? "no entry of a known fractal type, skipped"
                                    : "cannot be read, skipped");
    return EntryOutcome::Next;
  }
  if (static_cast<std::size_t>(count) == list.size()) {
    // The list holds as many rows as the entry browser shows; the rest are not drawn, and
    // the run says so instead of leaving them out unnoticed.
    const std::size_t every = files::ListEveryParEntry(parFile).size();
    if (every > list.size()) {
      ReportBatchFailure(parFile, "has " + std::to_string(every) +
                                      " entries; a batch run draws the first " +
                                      std::to_string(list.size()) + " (a movie takes them all)");
    }
  }
  const bool offscreen = options.pictures.Offscreen();
  if (const ErrorCode code =
          offscreen ? error::kNone : graphics::vesaScreen.SetModeByIndex(options.videoRow);
      code != error::kNone) {
    ReportBatchFailure(parFile, ReadFailure(code));
    return EntryOutcome::Next;
  }
  const graphics::VideoMode& row = graphics::VideoModeRow(options.videoRow);
  if (log != nullptr) WriteLogFileName(*log, entry.base + ".PAR");
  for (std::size_t i = 0; std::cmp_less(i, count); ++i) {
    if (BatchInterrupt::Requested()) return EntryOutcome::LastFile;
    LoadBatchParEntry(parFile, list[i].entryNumber, options.videoRow);
    const std::string name = PictureBaseName(list[i].name.view(), list[i].entryNumber);
    const bool sized = offscreen && options.pictures.sizeGiven;
    if (ViewRefused(name, files::parFile.entryFault, sized ? options.pictures.width : row.width,
                    sized ? options.pictures.height : row.height)) {
      continue;
    }
    EntryFiles files;
    files.picture = name + (options.pictures.Png() ? ".PNG" : ".PCX");
    files.values = name + ".FRA";
    files.valuesKept = tui::FileExists(files.values);
    files.entryName = name;
    if (offscreen) {
      const PictureOutcome outcome = DrawParEntryOffscreen(options, log, files, row);
      if (outcome == PictureOutcome::Stopped) return EntryOutcome::LastFile;
      if (outcome == PictureOutcome::Failed) break;
      continue;
    }
    if (!DrawParEntryOnScreen(options, log, files, row)) break;
    if (engine::fractalParams.interrupted != 0) break;
  }
  return AfterDrawing();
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
    case files::PngReadStatus::BadDeepView:
      return "its deep view is damaged or beyond what this program draws, skipped";
    case files::PngReadStatus::BadDeepParameter:
      return "its deep Julia parameter is damaged or does not match its values, skipped";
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
  // The picture the file draws, with the program's special values where it holds none.
  engine::Picture picture = std::move(info.picture);
  if (!info.values.hasSpecial) picture.special = engine::specialValues;
  engine::ApplyPictureToGlobals(picture);
  const std::string output = entry.base + ".PNG";
  const files::PictureValues& stored = info.values;
  if (stored.origin == files::PictureOrigin::Offscreen || options.pictures.Offscreen()) {
    const auto limit = static_cast<std::uint32_t>(engine::kLargestPictureSide);
    if (stored.width > limit || stored.height > limit ||
        stored.supersampling > engine::kMostSupersampling) {
      ReportBatchFailure(input, PngReadFailure(files::PngReadStatus::BadValues));
      return EntryOutcome::Next;
    }
    const bool sized = options.pictures.sizeGiven;
    if (ViewRefused(input, "", sized ? options.pictures.width : picture.width,
                    sized ? options.pictures.height : picture.height)) {
      return EntryOutcome::Next;
    }
    EntryFiles files;
    files.picture = output;
    files.entryName = entry.base;
    const PictureOutcome outcome =
        DrawOffscreenEntry(options, log, files, entry.base + ".PNG",
                           {picture.width, picture.height, picture.supersampling,
                            picture.hasPalette ? &picture.palette : nullptr});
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
  if (ViewRefused(input, "", width, height)) return EntryOutcome::Next;
  // The palette it was saved with; a colour map the values name still loads over it.
  if (picture.hasPalette) graphics::vesaScreen.WriteDacBlock(picture.palette);
  engine::SetCalcPosition(0, 0);
  RunDrawingSequence(true);
  if (log != nullptr) {
    WriteLogFileName(*log, entry.base + ".PNG");
    WriteLogEntry(*log);
  }
  if (!options.demo) {
    const ScreenRect rect = WindowRect();
    EntryFiles files;
    files.picture = output;
    files.screen = &rect;
    files.entryName = entry.base;
    FinishEntryFiles(files, SaveScreenPicture(rect, output, entry.base, true, 0));
  }
  return AfterDrawing();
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

void LoadBatchParEntry(std::string_view parFile, int entryNumber, std::uint8_t videoRow) noexcept {
  engine::ResetColourFormulas();
  files::ReadParEntry(parFile, entryNumber);
  const graphics::VideoMode& row = graphics::VideoModeRow(videoRow);
  engine::SetWindow(0, 0, row.width, row.height);
  engine::SetCalcPosition(0, 0);
  engine::SetVideoMode(videoRow, 8);
  engine::SetDrawStyle(engine::kFastStyle);
}

std::string MaskDirectory(std::string_view mask) {
  const std::size_t end = mask.find_last_of("/\\:");
  return end == std::string_view::npos ? std::string() : std::string(mask.substr(0, end + 1));
}

std::string EntryBase(std::string_view name) {
  const std::size_t dot = name.find_last_of('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string FileStem(std::string_view path) {
  const std::string_view name = path.substr(MaskDirectory(path).size());
  const std::size_t dot = name.find_last_of('.');
  return dot == 0 ? std::string(name) : EntryBase(name);
}

std::string SafeFileName(std::string_view name, std::string_view fallback) {
  std::string safe(name);
  for (char& c : safe) {
    if (c == '/' || c == '\\' || c == ':' || platform::IsWildcardOrControl(c)) c = '_';
  }
  if (safe.empty() || safe.find_first_not_of('.') == std::string::npos) safe = fallback;
  return safe;
}

bool IsHelpRequest(std::string_view parameter) {
  return platform::UpperAscii(parameter) == "/H" || parameter == "/?" || parameter == "--help" ||
         parameter == "-h";
}

bool IsVersionRequest(std::string_view parameter) {
  return parameter == "--version" || parameter == "-V";
}

bool IsOption(std::string_view parameter) {
  const std::string upper = platform::UpperAscii(parameter);
  return IsHelpRequest(parameter) || upper == "/DEMO" || upper == "/LOG" ||
         upper.starts_with(kVideoOption) || IsPictureOption(parameter);
}

bool IsUnknownOption(std::string_view parameter) {
  std::string_view name = parameter;
  if (name.starts_with("--")) {
    name.remove_prefix(2);
  } else if (name.starts_with('-') || name.starts_with('/')) {
    name.remove_prefix(1);
  } else {
    return false;
  }
  name = name.substr(0, name.find('='));
  if (name.empty() || IsOption(parameter) || IsVersionRequest(parameter) ||
      IsMovieOption(parameter) || IsFindOption(parameter)) {
    return false;
  }
  for (const char c : name) {
    const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    if (!word) return false;
  }
  std::error_code error;
  return !std::filesystem::exists(std::filesystem::path(std::string(parameter)), error);
}

BatchOptions ParseBatchOptions(const std::vector<std::string>& parameters) {
  BatchOptions options;
  for (const std::string& parameter : parameters) {
    const std::string upper = platform::UpperAscii(parameter);
    if (upper == "/DEMO") options.demo = true;
    if (upper == "/LOG") options.log = true;
    if (upper.starts_with(kVideoOption)) {
      options.videoGiven = true;
      const std::string_view keyword = std::string_view(upper).substr(kVideoOption.size());
      std::uint8_t row = 5;
      while (row > 1 && kVideoKeywordTable[row - 1u] != keyword) --row;
      options.videoRow = row;
    }
    if (IsPictureOption(parameter)) {
      std::string problem = ApplyPictureOption(parameter, options.pictures);
      if (options.badOption.empty()) options.badOption = std::move(problem);
    }
  }
  return options;
}

CommandRequest ParseCommandLine(const std::vector<std::string>& parameters) {
  CommandRequest request;
  for (const std::string& parameter : parameters) {
    if (IsHelpRequest(parameter)) {
      request.run = RunKind::Help;
      return request;
    }
  }
  for (const std::string& parameter : parameters) {
    if (IsVersionRequest(parameter)) {
      request.run = RunKind::Version;
      return request;
    }
  }
  for (const std::string& parameter : parameters) {
    if (IsUnknownOption(parameter)) {
      request.problem = parameter + ": not an option of this program (zelvarin /? lists them)";
      return request;
    }
  }
  if (IsFindRequest(parameters)) {
    request.run = RunKind::Find;
    request.problem = ParseFindOptions(parameters, request.find);
    return request;
  }
  if (IsMovieRequest(parameters)) {
    request.run = RunKind::Movie;
    request.problem = ParseMovieOptions(parameters, request.movie);
    return request;
  }
  request.options = ParseBatchOptions(parameters);
  if (!request.options.badOption.empty()) {
    request.problem = request.options.badOption;
    return request;
  }
  for (const std::string& parameter : parameters) {
    if (IsMovieOption(parameter)) {
      request.problem = parameter + ": used only with /MOVIE= (zelvarin /? shows how)";
      return request;
    }
    if (IsOption(parameter)) continue;
    request.masks.push_back(parameter);
  }
  if (request.masks.empty()) {
    request.problem = "no file given; name the files to draw (zelvarin /? shows how)";
  }
  return request;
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
  for (bool found = platform::DosFindFirst(mask, platform::attribute::kAll, search); found;
       found = platform::DosFindNext(search)) {
    if (search.attribute & platform::attribute::kDirectory) continue;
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

std::string VersionLine() {
  return "zelvarin " + std::string(platform::kProgramVersion);
}

int RunCommandRequest(const CommandRequest& request) {
  if (request.run == RunKind::Help) {
    for (const std::string& line : HelpScreenLines()) platform::ConsoleWriteLine(line);
    for (const std::string& line : PictureHelpLines()) platform::ConsoleWriteLine(line);
    for (const std::string& line : MovieHelpLines()) platform::ConsoleWriteLine(line);
    return 0;
  }
  if (request.run == RunKind::Version) {
    platform::ConsoleWriteLine(VersionLine());
    return 0;
  }
  if (!request.problem.empty()) {
    ReportBatchProblem(request.problem);
    return 2;
  }
  if (request.run == RunKind::Movie) return RunMovieBatch(request.movie);
  if (request.run == RunKind::Find) return RunMinibrotBatch(request.find);
  batchFailed = false;
  const BatchOptions& options = request.options;
  // Ctrl+C, SIGTERM and SIGHUP stop the run cleanly.
  BatchInterrupt interrupt;
  platform::DosTextFile logFile;
  platform::DosTextFile* log = nullptr;
  if (options.log && OpenBatchLog(logFile)) log = &logFile;

  bool stopped = false;
  for (const std::string& mask : request.masks) {
    if (stopped) break;
    std::vector<BatchEntry> entries = FindBatchEntries(mask);
    if (entries.empty()) ReportBatchFailure(mask, "no file matches, skipped");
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
    ReportBatchProblem("stopped with " + std::string(BatchInterrupt::Name()));
    batchFailed = true;
  }
  return batchFailed ? 1 : 0;
}

int RunCommandLine(const std::vector<std::string>& parameters) {
  return RunCommandRequest(ParseCommandLine(parameters));
}

}  // namespace shell
