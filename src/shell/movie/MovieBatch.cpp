#include "shell/movie/MovieBatch.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/core/Picture.h"
#include "engine/core/PictureShape.h"
#include "engine/deep/Perturbation.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/draw/DrawingColourMap.h"
#include "engine/draw/OffscreenRenderer.h"
#include "engine/draw/Render.h"
#include "files/MovieFrames.h"
#include "files/MovieOutput.h"
#include "files/Mp4Writer.h"
#include "files/ParFile.h"
#include "files/PngPicture.h"
#include "platform/AsciiCase.h"
#include "platform/DosFiles.h"
#include "shell/batch/BatchPictures.h"
#include "shell/batch/CommandLine.h"

namespace shell {

namespace {

using Clock = std::chrono::steady_clock;

void Report(const std::string& line) {
  ReportBatchProblem(line);
}

bool StopRequested() {
  return BatchInterrupt::Requested();
}

// One line on a terminal, redrawn at most ten times a second: the frame in hand of the movie's
// T, the share of this run's drawing done, elapsed and remaining time.
class MovieProgress {
 public:
  MovieProgress(std::string name, std::int64_t frameCount, std::int64_t framesToDraw)
      : name_(std::move(name)),
        frameCount_(frameCount),
        framesToDraw_(framesToDraw),
        shown_(::isatty(STDERR_FILENO) == 1),
        start_(Clock::now()) {}

  void Update(std::int64_t frame, std::int64_t framesDrawn, double frameShare, bool force) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (!force && now - lastShown_ < std::chrono::milliseconds(100)) return;
    lastShown_ = now;
    // The run's drawing in thousandths of a frame.
    const auto done = static_cast<std::uint64_t>(
        std::max(0.0, (static_cast<double>(framesDrawn) + frameShare) * 1000.0));
    const auto total = static_cast<std::uint64_t>(framesToDraw_) * 1000u;
    const std::string name =
        name_ + "  frame " + std::to_string(frame) + " of " + std::to_string(frameCount_);
    std::fprintf(stderr, "\r%s\x1b[K",
                 FormatProgressLine(name, std::min(done, total), total, Elapsed()).c_str());
    std::fflush(stderr);
  }

  void Line(const std::string& text) {
    if (!shown_) return;
    std::fprintf(stderr, "\r%s\x1b[K\n", text.c_str());
    std::fflush(stderr);
  }

  double Elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  bool Shown() const { return shown_; }

 private:
  std::string name_;
  std::int64_t frameCount_;
  std::int64_t framesToDraw_;
  bool shown_;
  Clock::time_point start_;
  Clock::time_point lastShown_{};
};

// The files a key-frame parameter names, in search order (a quoted mask goes through the
// directory search); directories are left out.
std::vector<std::string> FindKeyFiles(std::string_view mask) {
  std::vector<std::string> names;
  for (BatchEntry& entry : FindBatchEntries(mask)) names.push_back(std::move(entry.found));
  return names;
}

std::string CheckDrawable(const std::string& origin) {
  const std::uint8_t depth = engine::fractalParams.bitsPerPixel;
  // A deep view the engine does not draw as it is (its type, or past the bounds).
  if (std::string fault = engine::DeepDrawingFault(320, 200); !fault.empty()) {
    return origin + ": " + fault;
  }
  if (depth == 4 || depth == 8 || depth == 15 || depth == 16 || depth == 24) return "";
  return origin + ": its colour depth (" + std::to_string(depth) +
         " bits) is none of 8, 15, 16 or 24, so it cannot be drawn";
}

// The current fractal as a key frame, read from fileName: its values, special values and deep
// view, and for 256 colours the palette it colours through (a picture's own, else its colour
// map, looked for in the current directory and then beside the key frame's file).
engine::KeyFrame CurrentKeyFrame(std::string name, std::string origin, const std::string& fileName,
                                 const SquareFrames& square,
                                 const files::PictureValues* picture = nullptr) {
  if (square.width > 0 && square.height > 0) {
    engine::WidenToPictureShape(square.width, square.height);
  }
  engine::KeyFrame key =
      engine::MakeKeyFrame(std::move(name), std::move(origin), engine::fractalParams);
  engine::Picture& keyPicture = key.picture;
  keyPicture.special = engine::specialValues;
  if (engine::DeepViewHeld()) keyPicture.deep = engine::deepView;
  if (engine::DeepParameterHeldNow()) keyPicture.parameter = engine::deepParameter;
  if (picture != nullptr && picture->hasPalette) {
    keyPicture.hasPalette = true;
    keyPicture.palette = picture->palette;
  } else if (engine::fractalParams.bitsPerPixel <= 8) {
    engine::SetDrawnFileDirectory(MaskDirectory(fileName));
    keyPicture.hasPalette = true;
    keyPicture.palette = engine::OffscreenPalette();
    engine::SetDrawnFileDirectory("");
  }
  return key;
}

std::string LoadParKeyFrames(const std::string& fileName, std::vector<engine::KeyFrame>& keys,
                             const SquareFrames& square) {
  // Every entry is a key frame, however many the file holds.
  const std::vector<files::ParEntryName> entries = files::ListEveryParEntry(fileName);
  if (entries.empty()) return fileName + ": no entry of a known type";
  for (const files::ParEntryName& listed : entries) {
    // As a batch run draws each entry: the formulas start afresh, the entry's keys on top.
    LoadBatchParEntry(fileName, listed.entryNumber, 1);
    const std::string& entry = listed.name;
    const std::string origin = fileName + ", entry " + entry;
    if (!files::parFile.entryFault.empty()) return origin + ": " + files::parFile.entryFault;
    if (std::string problem = CheckDrawable(origin); !problem.empty()) return problem;
    keys.push_back(
        CurrentKeyFrame(SafeFileName(entry, FileStem(fileName)), origin, fileName, square));
  }
  return "";
}

std::string LoadKeyFile(const std::string& fileName, std::vector<engine::KeyFrame>& keys,
                        const SquareFrames& square) {
  const std::string upper = platform::UpperAscii(fileName);
  if (upper.ends_with(".PAR")) return LoadParKeyFrames(fileName, keys, square);
  files::PngPictureInfo info;
  if (upper.ends_with(".FRA")) {
    if (engine::LoadValues(fileName) != error::kNone) {
      return fileName + ": not a value file (one of exactly 2000 bytes), or unreadable";
    }
    engine::ClearDeepView();
  } else if (upper.ends_with(".PNG")) {
    const files::PngReadStatus status = files::ReadPngPicture(fileName, info);
    if (status == files::PngReadStatus::NoValues) {
      return fileName + ": a PNG without Zelvarin's values inside";
    }
    if (status != files::PngReadStatus::Ok) {
      return fileName + ": not a readable Zelvarin PNG (damaged or cut short)";
    }
    engine::Picture& picture = info.picture;
    if (!info.values.hasSpecial) picture.special = engine::specialValues;
    engine::ApplyPictureToGlobals(picture);
  } else {
    return fileName +
           ": a key frame is a value file (.FRA), a Zelvarin picture (.PNG) or a "
           "parameter file (.PAR)";
  }
  if (std::string problem = CheckDrawable(fileName); !problem.empty()) return problem;
  keys.push_back(CurrentKeyFrame(SafeFileName(FileStem(fileName), "MOVIE"), fileName, fileName,
                                 square, upper.ends_with(".PNG") ? &info.values : nullptr));
  return "";
}

// Band after band into the frame's buffer; refused once a frame could not be written, so that
// the drawing in hand stops.
class FrameSink : public engine::BandSink {
 public:
  FrameSink(std::uint8_t* rgb, std::int32_t width, const files::MovieOutput& output)
      : rgb_(rgb), width_(width), output_(output) {}
  bool TakeBand(const engine::RgbBand& band) noexcept override {
    if (output_.SaveFailed()) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    std::copy(band.rgb, band.rgb + rowBytes * static_cast<std::size_t>(band.rows),
              rgb_ + rowBytes * static_cast<std::size_t>(band.firstRow));
    return true;
  }

 private:
  std::uint8_t* rgb_;
  std::int32_t width_;
  const files::MovieOutput& output_;
};

// What a movie run works from: its key frames, options and names.
struct MoviePlan {
  MovieOptions options;
  std::vector<engine::KeyFrame> keys;
  std::string name;  // NAME of NAME_00001.PNG and NAME.MP4
  std::int64_t frameCount = 0;

  std::string FrameName(std::int64_t frame) const {  // frame 1-based
    return FrameFileName(name, frame, frameCount);
  }
  std::string MovieName() const { return name + ".MP4"; }
};

// Frame `frame` (1-based) as a picture, settled as its drawing settles it: the frame's values
// and view between its key frames, the key frame's special values and, for 256 colours, the
// palette it is coloured through. The current fractal is left alone.
engine::Picture FramePicture(const MoviePlan& plan, std::int64_t frame) {
  engine::Picture picture =
      engine::MovieFramePicture(plan.keys, plan.options.stepsPerKey, frame - 1);
  picture.values.interrupted = 0;  // the frame is written only once complete
  picture.width = plan.options.width;
  picture.height = plan.options.height;
  picture.supersampling = plan.options.supersampling;
  engine::SettlePicture(picture);
  // A 256-colour frame keeps the palette it is coloured through, as every picture does: the
  // key frame's, else its colour map's.
  if (picture.values.bitsPerPixel > 8) {
    picture.hasPalette = false;
  } else if (!picture.hasPalette) {
    picture.hasPalette = true;
    picture.palette = engine::OffscreenPalette(picture);
  }
  return picture;
}

// What the frame's PNG is to hold.
files::FrameTarget FrameFile(const MoviePlan& plan, std::int64_t frame,
                             const engine::Picture& picture) {
  files::FrameTarget target;
  target.values = files::PictureValuesOf(picture, files::PictureOrigin::Offscreen);
  target.values.hasPalette = picture.hasPalette;
  if (picture.hasPalette) target.values.palette = picture.palette;
  const std::string frameName = FileStem(plan.FrameName(frame));
  target.entryText = files::ParEntryText(picture, frameName,
                                         "frame " + std::to_string(frame) + " of " +
                                             std::to_string(plan.frameCount) + " of " + plan.name);
  return target;
}

// On a terminal, while the frames on disk are checked for more than a moment: one line, redrawn
// at most ten times a second, with the share of the frames checked. Cleared when the check ends;
// kept as it stands when the check was stopped.
class CheckProgress {
 public:
  CheckProgress(const std::string& name, std::int64_t framesToCheck)
      : name_(name + "  checking the frames on disk"),
        total_(static_cast<std::uint64_t>(std::max<std::int64_t>(framesToCheck, 0))),
        shown_(::isatty(STDERR_FILENO) == 1),
        start_(Clock::now()),
        lastShown_(start_) {}
  ~CheckProgress() { End(false); }
  CheckProgress(const CheckProgress&) = delete;
  CheckProgress& operator=(const CheckProgress&) = delete;

  void Update(std::int64_t checked) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (now - lastShown_ < std::chrono::milliseconds(100)) return;
    lastShown_ = now;
    const auto done =
        std::min(static_cast<std::uint64_t>(std::max<std::int64_t>(checked, 0)), total_);
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stderr, "\r%s\x1b[K", FormatProgressLine(name_, done, total_, elapsed).c_str());
    std::fflush(stderr);
    onScreen_ = true;
  }

  // Ends the line: a stopped check leaves it for the message that follows.
  void End(bool stopped) {
    if (!onScreen_) return;
    onScreen_ = false;
    std::fputs(stopped ? "\n" : "\r\x1b[K", stderr);
    std::fflush(stderr);
  }

 private:
  std::string name_;
  std::uint64_t total_;
  bool shown_;
  Clock::time_point start_;
  Clock::time_point lastShown_;
  bool onScreen_ = false;
};

// The frames of the movie looked up on disk through one listing of the directory: only a frame
// whose file is there is read, so a check of many frames takes time in proportion to them. Each
// look-up first sees whether a stop was asked for.
class FrameCheck {
 public:
  FrameCheck(const MoviePlan& plan, std::int64_t framesToCheck)
      : plan_(plan), progress_(plan.name, framesToCheck) {
    listing_.Read();
  }

  // Whether the frame is on disk as it is to be; false once a stop was asked for.
  bool Done(std::int64_t frame) {
    if (StopRequested()) return false;
    progress_.Update(checked_++);
    const std::string onDisk = listing_.Spelling(plan_.FrameName(frame));
    return !onDisk.empty() &&
           files::FrameIsDone(onDisk, FrameFile(plan_, frame, FramePicture(plan_, frame)));
  }
  // Whether the frame's file can be written as it is spelled (see files::WriteFramePng).
  bool AsSpelled(std::int64_t frame) const {
    return listing_.OnlyOwnSpelling(plan_.FrameName(frame));
  }
  // Ends the check; true when it was stopped.
  bool End() {
    const bool stopped = StopRequested();
    progress_.End(stopped);
    return stopped;
  }

 private:
  const MoviePlan& plan_;
  files::FrameListing listing_;
  CheckProgress progress_;
  std::int64_t checked_ = 0;
};

files::MovieOutputSettings OutputSettings(const MoviePlan& plan, bool encode) {
  files::MovieOutputSettings settings;
  settings.width = static_cast<std::uint32_t>(plan.options.width);
  settings.height = static_cast<std::uint32_t>(plan.options.height);
  settings.encode = encode;
  settings.frameCount = plan.frameCount;
  settings.mp4FileName = plan.MovieName();
  settings.mp4.width = plan.options.width;
  settings.mp4.height = plan.options.height;
  settings.mp4.framesPerSecond = plan.options.framesPerSecond;
  // A quarter of the drawing's threads keeps the encoder well ahead of the drawing (x264's
  // medium preset encodes 720p at dozens of frames a second on a few cores).
  settings.mp4.threads = static_cast<int>(std::max(2u, engine::DrawingThreadCount() / 4));
  // Up to four frames in hand while they are written and encoded, within about 1 GB.
  const std::uint64_t frameBytes = std::uint64_t{settings.width} * settings.height * 3;
  settings.buffers =
      static_cast<std::size_t>(std::clamp<std::uint64_t>((1ull << 30) / frameBytes, 1, 4));
  return settings;
}

struct DrawOutcome {
  std::int64_t framesDrawn = 0;
  bool stopped = false;
  std::string failure;     // a frame that could not be drawn
  std::string failedSave;  // the first frame that could not be written
  files::MovieOutput::Outcome output;
};

// The line for a frame that could not be written; the run stops there.
std::string SaveFailure(const std::string& frameName) {
  return frameName +
         ": the frame could not be written (a full disk, or no permission to write it?); the "
         "movie stops here, the frames written so far stay";
}

// Draws the frames of the range that are missing. With `encode`, every frame 1..T goes through
// the MP4 in order while the drawing goes on (the caller has made sure that those outside the
// range are on disk). The drawing stops at the first frame that cannot be written: before the
// first frame is drawn, its file must be one that can be created.
DrawOutcome DrawFrames(const MoviePlan& plan, const std::vector<bool>& done,
                       const FrameCheck& check, bool encode) {
  const MovieOptions& options = plan.options;
  DrawOutcome outcome;
  files::MovieOutput output;
  // An MP4 that cannot be opened is reported at the end; the frames are drawn all the same.
  output.Start(OutputSettings(plan, encode));
  std::int64_t framesToDraw = 0;
  for (bool frameDone : done) framesToDraw += frameDone ? 0 : 1;
  MovieProgress progress(plan.name, plan.frameCount, framesToDraw);

  bool firstToDraw = true;
  for (std::int64_t frame = 1; frame <= plan.frameCount && !StopRequested() && !output.SaveFailed();
       ++frame) {
    const bool inRange = frame >= options.firstFrame && frame <= options.lastFrame;
    if (!inRange || done[static_cast<std::size_t>(frame - options.firstFrame)]) {
      if (encode) output.AddExistingFrame(plan.FrameName(frame));
      continue;
    }
    const bool asSpelled = check.AsSpelled(frame);
    if (firstToDraw && !files::FrameCanBeCreated(plan.FrameName(frame), asSpelled)) {
      outcome.failedSave = plan.FrameName(frame);
      break;
    }
    firstToDraw = false;
    const engine::Picture picture = FramePicture(plan, frame);
    const files::FrameTarget target = FrameFile(plan, frame, picture);
    files::FrameBuffer buffer = output.AcquireBuffer();
    if (!buffer) {
      outcome.failure = plan.FrameName(frame) + " cannot be drawn (not enough memory)";
      break;
    }
    FrameSink sink(buffer->data(), options.width, output);
    engine::BandTarget request;
    request.stop = &BatchInterrupt::Flag();
    request.progress = [&](std::uint64_t donePixels, std::uint64_t totalPixels) {
      const double share = totalPixels > 0
                               ? static_cast<double>(donePixels) / static_cast<double>(totalPixels)
                               : 0.0;
      progress.Update(frame, outcome.framesDrawn, share, false);
    };
    progress.Update(frame, outcome.framesDrawn, 0.0, outcome.framesDrawn == 0);
    // From the frame's own values, the program's current fractal untouched; a frame drawn deep
    // goes through the one deep reference orbit the program's drawing holds.
    const engine::RenderResult result = engine::RenderOwnValues(picture, request, sink);
    if (result == engine::RenderResult::Stopped || output.SaveFailed()) break;
    if (result != engine::RenderResult::Complete) {
      outcome.failure =
          plan.FrameName(frame) + " cannot be drawn (" +
          (result == engine::RenderResult::NoMemory ? "not enough memory" : "a size out of range") +
          ")";
      break;
    }
    output.AddDrawnFrame(plan.FrameName(frame), target, std::move(buffer), asSpelled);
    ++outcome.framesDrawn;
  }
  outcome.stopped = StopRequested();
  if (outcome.stopped || !outcome.failure.empty() || !outcome.failedSave.empty() ||
      output.SaveFailed()) {
    output.AbandonMovie();
  }
  progress.Update(options.lastFrame, outcome.framesDrawn, 0.0, true);
  outcome.output = output.Finish();
  if (outcome.failedSave.empty() && !outcome.output.failedFrames.empty()) {
    outcome.failedSave = outcome.output.failedFrames.front();
  }
  progress.Line(plan.name + "  " + std::to_string(outcome.framesDrawn) + " frames drawn in " +
                FormatClock(progress.Elapsed(), ClockRounding::Nearest));
  return outcome;
}

// Every frame of the movie, read back from disk into the MP4.
files::MovieOutput::Outcome EncodeFromFrames(const MoviePlan& plan) {
  files::MovieOutput output;
  if (!output.Start(OutputSettings(plan, true))) return output.Finish();
  for (std::int64_t frame = 1; frame <= plan.frameCount && !StopRequested(); ++frame) {
    output.AddExistingFrame(plan.FrameName(frame));
  }
  if (StopRequested()) output.AbandonMovie();
  return output.Finish();
}

std::string KeyPair(const MoviePlan& plan, std::size_t first) {
  const engine::FractalParams& a = plan.keys[first].picture.values;
  const engine::FractalParams& b = plan.keys[first + 1].picture.values;
  return "key frames " + std::to_string(first + 1) + " (" + plan.keys[first].origin + ", " +
         std::string(engine::FractalType(a.fractalType).name) + ") and " +
         std::to_string(first + 2) + " (" + plan.keys[first + 1].origin + ", " +
         std::string(engine::FractalType(b.fractalType).name) +
         ") are of different types; a movie moves between key frames of one type";
}

// Marks the key frames whose deep view is deep at the frame's sample size: the frames from and
// to them move by deep places, so they stay exact however deep.
void MarkDeepKeyFrames(MoviePlan& plan) {
  const std::int32_t sampleWidth = plan.options.width * plan.options.supersampling;
  const std::int32_t sampleHeight = plan.options.height * plan.options.supersampling;
  for (engine::KeyFrame& key : plan.keys) {
    if (!key.picture.deep.active) continue;
    engine::Picture picture;
    picture.values = key.picture.values;
    const engine::DeepView& view = key.picture.deep;
    key.movesDeep = engine::MakeDeepView(view.centreX, view.centreY, view.magnification,
                                         view.xMagFactor, picture.values, picture.deep) &&
                    engine::PictureHoldsDeepView(picture) &&
                    engine::DeepPlaceIsDeep(view.centreX, view.centreY, view.magnification,
                                            view.xMagFactor, sampleWidth, sampleHeight);
  }
}

}  // namespace

std::string LoadKeyFrames(const std::vector<std::string>& keyParameters,
                          std::vector<engine::KeyFrame>& keys, const SquareFrames& square) {
  keys.clear();
  for (const std::string& parameter : keyParameters) {
    const std::vector<std::string> files = FindKeyFiles(parameter);
    if (files.empty()) return parameter + ": no such file";
    for (const std::string& file : files) {
      if (std::string problem = LoadKeyFile(file, keys, square); !problem.empty()) return problem;
    }
  }
  return "";
}

int RunMovieBatch(const std::vector<std::string>& parameters) {
  MovieOptions options;
  if (std::string problem = ParseMovieOptions(parameters, options); !problem.empty()) {
    Report(problem);
    return kMovieBadInput;
  }
  return RunMovieBatch(options);
}

int RunMovieBatch(const MovieOptions& movieOptions) {
  MoviePlan plan;
  plan.options = movieOptions;
  SquareFrames square;
  if (plan.options.SquarePixels()) {
    square.width = plan.options.width;
    square.height = plan.options.height;
  }
  if (std::string problem = LoadKeyFrames(plan.options.keys, plan.keys, square); !problem.empty()) {
    Report(problem);
    return kMovieBadInput;
  }
  if (plan.keys.size() < 2) {
    Report(std::string("a movie needs at least two key frames; ") +
           (plan.keys.empty() ? "none was given" : "only " + plan.keys[0].origin + " was given"));
    return kMovieBadInput;
  }
  if (const std::optional<std::size_t> mismatch = engine::FirstTypeMismatch(plan.keys)) {
    Report(KeyPair(plan, *mismatch));
    return kMovieBadInput;
  }
  MarkDeepKeyFrames(plan);
  plan.frameCount = engine::MovieFrameCount(plan.keys.size(), plan.options.stepsPerKey);
  if (std::string problem = ResolveFrameRange(plan.options, plan.frameCount); !problem.empty()) {
    Report(problem);
    return kMovieBadInput;
  }
  plan.name = plan.keys.front().name;
  const std::string sizeProblem = files::Mp4SizeProblem(plan.options.width, plan.options.height);
  if (!sizeProblem.empty()) {
    Report(std::to_string(plan.options.width) + "x" + std::to_string(plan.options.height) + ": " +
           sizeProblem + "; the frames are drawn, but no MP4 is written");
  }

  // Ctrl+C, SIGTERM and SIGHUP stop the run between rows; the frames finished so far stay.
  BatchInterrupt stopSignals;
  const MovieOptions& options = plan.options;
  const std::string stopped =
      "stopped; the frames drawn so far are kept, and the same command goes on from there";
  FrameCheck check(plan, plan.frameCount);
  std::vector<bool> done;
  for (std::int64_t frame = options.firstFrame; frame <= options.lastFrame; ++frame) {
    done.push_back(check.Done(frame));
  }
  // The MP4 is encoded while the frames are drawn when all the others are already there.
  bool othersDone = sizeProblem.empty();
  for (std::int64_t frame = 1; othersDone && frame <= plan.frameCount; ++frame) {
    if (frame < options.firstFrame || frame > options.lastFrame) {
      othersDone = check.Done(frame);
    }
  }
  if (check.End()) {
    Report(stopped);
    return kMovieStopped;
  }

  const DrawOutcome drawn = DrawFrames(plan, done, check, othersDone);
  int status = kMovieDone;
  if (!drawn.failedSave.empty()) {
    Report(SaveFailure(drawn.failedSave));
    status = kMovieFailed;
  }
  if (!drawn.failure.empty()) {
    Report(drawn.failure);
    status = kMovieFailed;
  }
  if (drawn.stopped) {
    Report(stopped);
    return kMovieStopped;
  }
  if (status != kMovieDone) return status;

  files::MovieOutput::Outcome movie = drawn.output;
  if (!movie.movieWritten) {
    // Other runs may have drawn the rest meanwhile: the directory is listed again.
    FrameCheck again(plan, plan.frameCount);
    bool allDone = true;
    for (std::int64_t frame = 1; allDone && frame <= plan.frameCount; ++frame) {
      allDone = again.Done(frame);
    }
    if (again.End()) {
      Report("stopped; " + plan.MovieName() + " is not written, the frames stay");
      return kMovieStopped;
    }
    if (!allDone) return kMovieDone;  // the rest of the movie is another run's
    if (!sizeProblem.empty()) {
      Report(plan.MovieName() + " is not written: " + sizeProblem + " (the frames stay)");
      return kMovieFailed;
    }
    movie = EncodeFromFrames(plan);
    if (StopRequested()) {
      Report("stopped; " + plan.MovieName() + " is not written, the frames stay");
      return kMovieStopped;
    }
  }
  if (!movie.movieWritten) {
    Report(plan.MovieName() + " is not written: " + movie.movieError);
    return kMovieFailed;
  }
  MovieProgress(plan.name, plan.frameCount, 0)
      .Line(plan.MovieName() + " written: " + std::to_string(plan.frameCount) + " frames");
  return kMovieDone;
}

}  // namespace shell
