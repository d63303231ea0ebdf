#include "shell/movie/MovieMaker.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/draw/DrawFractal.h"
#include "files/FliPlayer.h"
#include "files/FliWriter.h"
#include "files/PcxFile.h"
#include "graphics/VesaScreen.h"
#include "graphics/ZoomBox.h"
#include "platform/DosFiles.h"
#include "platform/TextConsole.h"
#include "platform/WindowCaption.h"
#include "shell/batch/BatchLog.h"
#include "shell/menu/FileSelect.h"
#include "shell/menu/MainScreen.h"
#include "shell/menu/StandardWindows.h"
#include "shell/program/ShellState.h"
#include "tui/EditField.h"
#include "tui/Input.h"
#include "tui/TextHelpers.h"

namespace shell {

using engine::Extended;
using engine::fractalParams;

namespace {

constexpr std::uint8_t kQuestionColour = 15;
constexpr int kPromptColumn = 3;

struct Corners {
  Extended xMin = 0.0L, yMin = 0.0L, xMax = 0.0L, yMax = 0.0L;
};

// Everything one movie changes per picture; steps of values the kind leaves alone stay 0.
struct MovieSteps {
  Corners corner;
  std::int32_t iterations = 0;
  Extended bailout = 0.0L;
  std::array<Extended, 4> params{};
  Extended rotateX = 0.0L;
  Extended rotateY = 0.0L;
};

struct MovieSettings {
  MovieKind kind = MovieKind::Morphing;
  std::uint16_t pictures = 1;
  std::string name;
};

void RingConsoleBell() noexcept {
  platform::ConsoleWrite("\a");
}

// Reads keys until one of the offered letters. Extended keys come as 0 and a scan code; the
// scan code is read away, so an arrow key (Right is 4Dh, "M") never chooses a kind.
MovieKind AskKind(bool sphereOnly) noexcept {
  const std::string_view question = sphereOnly
                                        ? "Which kind of movie (S)phere or (M)orphing ?"
                                        : "Which kind of movie (M)orphing, (Z)ooming or (S)phere ?";
  movieEditorWindow.WriteText(kPromptColumn, 2, question, kQuestionColour);
  for (;;) {
    const std::uint8_t key = tui::GetConsoleKey();
    if (key == 0) {
      tui::GetConsoleKey();
      continue;
    }
    switch (key) {
      case 'M':
      case 'm':
        return MovieKind::Morphing;
      case 'S':
      case 's':
        return MovieKind::Sphere;
      case 'Z':
      case 'z':
        if (!sphereOnly) return MovieKind::Zooming;
        break;
      default:
        break;
    }
  }
}

// An unsigned 16-bit entry of at least `minimum`, asked again until it is one.
std::uint16_t AskUnsigned(std::string_view prompt, int y, std::uint8_t length,
                          std::string_view defaultText, std::uint16_t minimum) noexcept {
  for (;;) {
    std::uint16_t value = 0;
    const auto text = movieEditorWindow.EditField(prompt, kPromptColumn, y, length, defaultText);
    if (ParseUnsigned16(text.view(), value) && value >= minimum) return value;
  }
}

Extended AskReal(std::string_view prompt, int y, std::uint8_t length,
                 std::string_view defaultText) noexcept {
  return tui::EditReal(movieEditorWindow, prompt, kPromptColumn, y, length, defaultText);
}

std::string AskMovieName() noexcept {
  for (;;) {
    const auto text =
        movieEditorWindow.EditField("Name to save the movie file : ", kPromptColumn, 9, 8, "MOVIE");
    // Only the name part counts: the movie is written into the current directory.
    std::string name = FileBaseName(text.view());
    if (platform::IsDosName(name)) return name;
  }
}

void AskSphere(const MovieSettings& movie, MovieSteps& steps) noexcept {
  engine::SetDrawStyle(engine::kSphereStyle);
  const Extended pictures = movie.pictures;
  steps.rotateX = AskReal("Rotation degree for the X axis : ", 10, 10, "360.00") / pictures;
  steps.rotateY = AskReal("Rotation degree for the Y axis : ", 12, 10, "360.00") / pictures;
}

void AskMorphing(const MovieSettings& movie, MovieSteps& steps) noexcept {
  const engine::FractalParams& p = fractalParams;
  const Extended pictures = movie.pictures;

  const std::string oldIter = std::to_string(p.maxIter);
  // The field reads 16 bits: a wider count (from a parameter file) left as it is stays.
  const std::uint16_t answer =
      AskUnsigned("Old Max Iteration was " + oldIter + " NEW should : ", 10, 6, oldIter, 0);
  const std::uint32_t newIter =
      p.maxIter > 65535 && answer == static_cast<std::uint16_t>(p.maxIter & 0xFFFFu) ? p.maxIter
                                                                                     : answer;
  // Integer division truncates towards zero, as the step is meant to.
  steps.iterations = (static_cast<std::int32_t>(newIter) - static_cast<std::int32_t>(p.maxIter)) /
                     static_cast<std::int32_t>(movie.pictures);

  const std::string oldBailout = tui::FormatFixed(p.bailout, 8);
  const Extended newBailout =
      AskReal("Old Bailout was " + oldBailout + " NEW should : ", 12, 10, oldBailout);
  steps.bailout = (newBailout - p.bailout) / pictures;

  const engine::FractalTypeEntry& type = engine::FractalType(p.fractalType);
  for (std::size_t k = 0; k < 4; ++k) {
    if (type.labels[k].empty()) continue;
    const std::string oldValue = tui::FormatFixed(p.params[k], 8);
    const std::string prompt =
        "Old " + std::string(type.labels[k]) + "was " + oldValue + " NEW should : ";
    const Extended newValue = AskReal(prompt, 14, 18, oldValue);
    steps.params[k] = (newValue - p.params[k]) / pictures;
  }
}

// The corners a box on the loaded picture stands for, computed from the loaded corners and
// window without storing them.
Corners CornersOfBox(const graphics::ScreenBox& box) noexcept {
  const engine::FractalParams& p = fractalParams;
  const auto width = static_cast<std::uint16_t>(p.windowX1 - p.windowX0);
  const auto height = static_cast<std::uint16_t>(p.windowY1 - p.windowY0);
  const Extended dx = (p.xMax - p.xMin) / width;
  const Extended dy = (p.yMax - p.yMin) / height;
  Corners corners;
  corners.xMin = p.xMin + dx * box.x1;
  corners.xMax = p.xMin + dx * box.x2;
  corners.yMin = p.yMax - dy * box.y2;
  corners.yMax = p.yMax - dy * box.y1;
  return corners;
}

Corners AskBox(std::string_view task) noexcept {
  // The box stays on the picture: the window's last pixels, clipped to the screen.
  const engine::FractalParams& p = fractalParams;
  const graphics::VesaScreen& screen = graphics::vesaScreen;
  const auto clip = [](std::int32_t value, std::int32_t last) {
    return static_cast<std::uint16_t>(std::clamp<std::int32_t>(value, 0, last));
  };
  const std::uint16_t left = clip(p.windowX0, screen.maxX);
  const std::uint16_t top = clip(p.windowY0, screen.maxY);
  const std::uint16_t right = clip(p.windowX1 - 1, screen.maxX);
  const std::uint16_t bottom = clip(p.windowY1 - 1, screen.maxY);
  // The dots of each box are taken off again, so the next box saves only the picture and the
  // picture kept for Last Fractal carries no dots.
  // A left drag marks a box as it does in the picture view; the title says which view is set.
  graphics::ScreenBox box;
  platform::SetCaptionTask(task);
  for (;;) {
    const bool confirmed = graphics::SelectZoomBox(left, top, right, bottom, box, true);
    graphics::EraseZoomBox();
    if (confirmed) break;
  }
  platform::SetCaptionTask("");
  return CornersOfBox(box);
}

// Gives false when the picture cannot be loaded; the main screen is back then.
bool AskZooming(const MovieSettings& movie, const std::string& pictureName,
                MovieSteps& steps) noexcept {
  if (files::pcxFile.LoadPicture(pictureName + ".PCX") != error::kNone) {
    ShowMainScreen();
    return false;
  }
  const Corners start = AskBox("first view");
  const Corners end = AskBox("last view");
  const Extended pictures = movie.pictures;
  steps.corner.xMin = (end.xMin - start.xMin) / pictures;
  steps.corner.yMin = (end.yMin - start.yMin) / pictures;
  steps.corner.xMax = (end.xMax - start.xMax) / pictures;
  steps.corner.yMax = (end.yMax - start.yMax) / pictures;
  engine::SetCorners(start.xMin, start.yMin, start.xMax, start.yMax);
  graphics::vesaScreen.CloseGraphics();
  return true;
}

void Advance(MovieKind kind, const MovieSteps& steps) noexcept {
  engine::FractalParams& p = fractalParams;
  switch (kind) {
    case MovieKind::Zooming:
      engine::SetCorners(p.xMin + steps.corner.xMin, p.yMin + steps.corner.yMin,
                         p.xMax + steps.corner.xMax, p.yMax + steps.corner.yMax);
      break;
    case MovieKind::Sphere:
      p.rotateX += steps.rotateX;
      p.rotateY += steps.rotateY;
      break;
    case MovieKind::Morphing: {
      engine::SetParams(p.params[0] + steps.params[0], p.params[1] + steps.params[1],
                        p.params[2] + steps.params[2], p.params[3] + steps.params[3]);
      // A count that would leave 0..65535 keeps its low 16 bits, as the counter would; one
      // above 65535 already (from a parameter file) moves on whole while it stays positive.
      const std::int64_t iterations = std::int64_t{p.maxIter} + steps.iterations;
      if (p.maxIter > 65535 && iterations > 0) {
        engine::SetMaxIter(static_cast<std::uint32_t>(iterations));
      } else {
        engine::SetMaxIter(static_cast<std::uint16_t>(iterations & 0xFFFF));
      }
      engine::SetBailout(p.bailout + steps.bailout);
      break;
    }
  }
}

// Draws the pictures and writes the movie file; plays it when every step worked. On any
// failure or an interruption nothing of the movie is left on disk.
void DrawAndWriteMovie(const MovieSettings& movie, const MovieSteps& steps) noexcept {
  files::FliWriter& writer = files::fliWriter;
  const std::string movieFile = movie.name + ".FLI";
  bool timing = false;

  // The writer by its own name: a lambda does not capture a reference to a global, and
  // clang-tidy 14's analyser takes such a reference used inside it for an uninitialised one.
  const auto abandon = [&](std::uint16_t frames, ErrorCode code) {
    if (timing) StopCalcTimer();
    files::fliWriter.CloseMovie(frames);
    platform::DosDeleteFile(movieFile);
    if (tui::FileExists(files::fli::kTempScreenFile)) files::fliWriter.RestoreScreenFromTemp();
    shellState.pendingError = code;
    ShowMainScreen();
  };

  if (writer.CreateMovie(movieFile) != error::kNone) {
    shellState.pendingError = error::kDiskRead;
    ShowMainScreen();
    return;
  }

  for (std::uint32_t k = 1; k <= movie.pictures; ++k) {
    const auto picture = static_cast<std::uint16_t>(k);
    StartCalcTimer();
    timing = true;
    writer.ClearScreen();
    if (moviePictureHook != nullptr) moviePictureHook(picture, MovieMoment::BeforeDrawing);
    engine::DrawFractal();
    if (moviePictureHook != nullptr) moviePictureHook(picture, MovieMoment::Drawn);
    engine::SetCalcPosition(0, 0);
    if (fractalParams.interrupted != 0) {
      abandon(picture, error::kNone);
      return;
    }
    Advance(movie.kind, steps);
    ErrorCode written = error::kNone;
    if (k == 1) {
      // Without the parked first picture the closing frame would show the wrong one.
      written = writer.SaveScreenToTemp();
      if (written == error::kNone) written = writer.WriteFirstFrame();
    } else {
      written = writer.WriteDeltaFrame();
    }
    if (written != error::kNone) {
      abandon(picture, error::kDiskWrite);
      return;
    }
    writer.KeepScreen();
    StopCalcTimer();
    timing = false;
  }

  const ErrorCode restored = writer.RestoreScreenFromTemp();
  if (restored != error::kNone) {
    abandon(movie.pictures, restored);
    return;
  }
  if (writer.WriteFullFrame() != error::kNone) {
    abandon(movie.pictures, error::kDiskWrite);
    return;
  }
  if (writer.CloseMovie(movie.pictures) != error::kNone) {
    // The writer has removed the broken file already.
    platform::DosDeleteFile(movieFile);
    shellState.pendingError = error::kDiskWrite;
    ShowMainScreen();
    return;
  }

  RingConsoleBell();
  tui::WaitKeyOrClick();
  writer.ClearScreen();
  shellState.pendingError = files::PlayMovie(movieFile);
  tui::WaitKeyOrClick();
  ShowMainScreen();
}

}  // namespace

bool ParseUnsigned16(std::string_view text, std::uint16_t& value) noexcept {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '+') ++i;
  if (i == text.size()) return false;
  std::uint32_t result = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    result = result * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (result > 0xFFFFu) return false;
  }
  value = static_cast<std::uint16_t>(result);
  return true;
}

void MakeMovie() noexcept {
  const std::string pictureName = SelectFile(".PCX");
  if (pictureName.empty()) return;
  shellState.pendingError = engine::LoadValues(pictureName + ".FRA");
  if (shellState.pendingError != error::kNone) return;

  MovieSettings movie;
  MovieSteps steps;
  movieEditorWindow.Open();
  movie.kind = AskKind(fractalParams.drawStyle == engine::kSphereStyle);
  movie.pictures = AskUnsigned("How many pictures should the movie have ? : ", 6, 4, "50", 1);
  movie.name = AskMovieName();

  switch (movie.kind) {
    case MovieKind::Sphere:
      AskSphere(movie, steps);
      movieEditorWindow.Close();
      HideMainScreen();
      break;
    case MovieKind::Morphing:
      AskMorphing(movie, steps);
      movieEditorWindow.Close();
      HideMainScreen();
      break;
    case MovieKind::Zooming:
      movieEditorWindow.Close();
      HideMainScreen();
      if (!AskZooming(movie, pictureName, steps)) return;
      break;
  }

  shellState.pendingError = graphics::vesaScreen.SetMode(319, 199, 8);
  if (shellState.pendingError != error::kNone) {
    ShowMainScreen();
    return;
  }
  engine::SetWindow(0, 0, 320, 200);
  engine::SetCalcPosition(0, 0);
  DrawAndWriteMovie(movie, steps);
}

void LoadFliFile() noexcept {
  const std::string name = SelectFile(".FLI");
  if (name.empty()) return;
  HideMainScreen();
  graphics::vesaScreen.ShowingNoPicture();
  if (graphics::vesaScreen.SetMode(319, 199, 8) == error::kNone) {
    shellState.pendingError = files::PlayMovie(name + ".FLI");
    tui::WaitKeyOrClick();
  }
  ShowMainScreen();
}

}  // namespace shell
