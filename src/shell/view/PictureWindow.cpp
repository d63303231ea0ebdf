#include "shell/view/PictureWindow.h"

#include <algorithm>
#include <new>
#include <string>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/ViewMoves.h"
#include "engine/deep/DeepView.h"
#include "files/AutoSave.h"
#include "files/PcxFile.h"
#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"
#include "platform/TextConsole.h"
#include "platform/WindowCaption.h"
#include "shell/program/ShellState.h"
#include "tui/TextHelpers.h"

namespace shell {

namespace {

std::uint16_t ClampToWord(std::int64_t value) noexcept {
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(value, 0, 65535));
}

// The current values' window size, as the zoom takes it.
std::uint16_t WindowWidth() noexcept {
  const engine::FractalParams& params = engine::fractalParams;
  return ClampToWord(static_cast<std::int64_t>(params.windowX1) - params.windowX0);
}
std::uint16_t WindowHeight() noexcept {
  const engine::FractalParams& params = engine::fractalParams;
  return ClampToWord(static_cast<std::int64_t>(params.windowY1) - params.windowY0);
}

// The video mode row of what the screen shows: the mode now set, or the chosen one when no
// graphics mode is set.
std::uint16_t ScreenModeRow() noexcept {
  const std::uint16_t shown = graphics::vesaScreen.modeIndex;
  return graphics::IsVideoModeRow(shown) ? shown : shellState.selectedMode;
}

}  // namespace

void SavePictureAndValues(std::string_view baseName) noexcept {
  if (baseName.empty()) return;
  const std::string base(baseName);
  // The picture is saved in the mode it is shown in. After a drawing that is the chosen mode;
  // a loaded picture, or a choice of resolution made since, may differ, and the chosen mode's
  // rectangle would then cut the picture or not fit the screen at all.
  const std::uint16_t rowNumber = ScreenModeRow();
  ErrorCode code = error::kVesaMode;
  if (graphics::IsVideoModeRow(rowNumber)) {
    const graphics::VideoMode& row = graphics::VideoModeRow(rowNumber);
    code = files::pcxFile.SavePicture(0, 0, static_cast<std::uint16_t>(row.width - 1),
                                      static_cast<std::uint16_t>(row.height - 1), base + ".PCX",
                                      row.bitsPerPixel);
    if (code == error::kNone) code = engine::SaveValues(base + ".FRA");
    if (code == error::kNone) NoteValueFileSaved();
  }
  if (code != error::kNone) shellState.pendingError = code;
  NoteSave(base + ".PCX and .FRA", code);
  platform::ConsoleWrite("\a");
}

void NoteSave(std::string_view what, ErrorCode code) noexcept {
  try {
    platform::SetCaptionNotice((code == error::kNone ? "saved " : "could not save ") +
                               std::string(what));
  } catch (const std::bad_alloc&) {
    // Without memory the title only misses the notice.
  }
}

bool FindFreeAutoSaveNumber(std::uint16_t& number) noexcept {
  number = shellState.autoSaveNumber == 0 ? 1 : shellState.autoSaveNumber;
  for (;;) {
    const std::string name = files::AutoSaveName(number);
    if (!tui::FileExists(name + ".PCX") && !tui::FileExists(name + ".FRA") &&
        !tui::FileExists(name + ".PNG")) {
      return true;
    }
    if (number == 65535) {
      shellState.pendingError = error::kDiskWrite;
      NoteSave("a picture: every automatic name is taken", error::kDiskWrite);
      platform::ConsoleWrite("\a");
      return false;
    }
    ++number;
  }
}

void SaveUnderAutoName() noexcept {
  std::uint16_t number = 0;
  if (!FindFreeAutoSaveNumber(number)) return;
  SavePictureAndValues(files::AutoSaveName(number));
  // After 65535 the count starts again at 1 and passes over what is taken.
  shellState.autoSaveNumber = static_cast<std::uint16_t>(number + 1);
}

bool SelectPictureZoomBox(graphics::ScreenBox& box) noexcept {
  const engine::FractalParams& params = engine::fractalParams;
  const graphics::VesaScreen& screen = graphics::vesaScreen;
  const std::uint16_t left = std::min(ClampToWord(params.windowX0), screen.maxX);
  const std::uint16_t top = std::min(ClampToWord(params.windowY0), screen.maxY);
  const std::uint16_t right =
      std::clamp(ClampToWord(std::int64_t{params.windowX1} - 1), left, std::max(left, screen.maxX));
  const std::uint16_t bottom =
      std::clamp(ClampToWord(std::int64_t{params.windowY1} - 1), top, std::max(top, screen.maxY));
  const bool confirmed = graphics::SelectZoomBox(left, top, right, bottom, box);
  // A box left on the picture would be saved with it and shown again with it (the main screen
  // keeps the picture for Last Fractal as it is on the screen).
  graphics::EraseZoomBox();
  return confirmed;
}

void ZoomToBox(const graphics::ScreenBox& box, std::uint16_t width, std::uint16_t height) noexcept {
  // An empty window has no scale; the corners stay rather than become infinite.
  if (width == 0 || height == 0) return;
  const engine::FractalParams& params = engine::fractalParams;
  engine::PictureView corners;
  corners.xMin = params.xMin;
  corners.yMin = params.yMin;
  corners.xMax = params.xMax;
  corners.yMax = params.yMax;
  const engine::PictureView boxed =
      engine::Boxed(corners, box.x1, box.y1, box.x2, box.y2, width, height);
  // A box finer than the 80-bit corners resolve would leave a window without width or height.
  if (boxed.xMin == boxed.xMax || boxed.yMin == boxed.yMax) return;
  engine::SetCorners(boxed.xMin, boxed.yMin, boxed.xMax, boxed.yMax);
}

void ZoomToWindowBox(const graphics::ScreenBox& box) noexcept {
  ZoomToBox(box, WindowWidth(), WindowHeight());
}

}  // namespace shell
