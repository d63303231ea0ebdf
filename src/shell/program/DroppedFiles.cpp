#include "shell/program/DroppedFiles.h"

#include <algorithm>
#include <new>
#include <string>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/DeepView.h"
#include "engine/draw/DrawFractal.h"
#include "files/ParFile.h"
#include "files/PcxFile.h"
#include "files/PngPicture.h"
#include "graphics/VesaScreen.h"
#include "platform/AsciiCase.h"
#include "platform/FrontEnd.h"
#include "platform/TextConsole.h"
#include "shell/menu/InfoScreens.h"
#include "shell/menu/MainScreen.h"
#include "shell/menu/ParDialogs.h"
#include "shell/program/ShellState.h"
#include "shell/view/PictureView.h"
#include "tui/TextHelpers.h"

namespace shell {

namespace {

std::uint16_t ClampToWord(std::int32_t value) noexcept {
  return static_cast<std::uint16_t>(std::clamp<std::int32_t>(value, 0, 65535));
}

// The values just loaded drawn from the top, in the mode their window names when there is one
// (as the command line draws a value file), else in the mode the menu selected; then the view.
void DrawLoadedValues(const graphics::Palette* palette) noexcept {
  engine::FractalParams& params = engine::fractalParams;
  shellState.pictureValid = false;
  HideMainScreen();
  if (graphics::vesaScreen.SetMode(ClampToWord(params.windowX1), ClampToWord(params.windowY1),
                                   params.bitsPerPixel) != error::kNone) {
    shellState.pendingError = PrepareDrawingMode();
    if (shellState.pendingError != error::kNone) {
      ShowMainScreen();
      return;
    }
  }
  // The palette a PNG was saved with; a colour map the values name still loads over it.
  if (palette != nullptr) graphics::vesaScreen.WriteDacBlock(*palette);
  engine::SetCalcPosition(0, 0);
  shellState.pictureValid = true;
  RunDrawingSequence(true);
  platform::ConsoleWrite("\a");
  ViewPicture();
}

void OpenPng(const std::string& name) {
  files::PngPictureInfo info;
  const files::PngReadStatus status = files::ReadPngPicture(name, info);
  if (status != files::PngReadStatus::Ok) {
    shellState.pendingError =
        status == files::PngReadStatus::ReadFailed ? error::kDiskRead : error::kNotValueFile;
    return;
  }
  engine::Picture& picture = info.picture;
  if (!info.values.hasSpecial) picture.special = engine::specialValues;
  engine::ApplyPictureToGlobals(picture);
  DrawLoadedValues(picture.hasPalette ? &picture.palette : nullptr);
}

void OpenValues(const std::string& name) {
  shellState.pendingError = engine::LoadValues(name);
  if (shellState.pendingError != error::kNone) return;
  engine::ClearDeepView();
  DrawLoadedValues(nullptr);
}

// The picture shown again and its drawing gone on where its values say it stopped, as the
// command line does: an interrupted picture is finished, a finished one is left as it is.
void OpenPcx(const std::string& name) {
  const std::string base = name.substr(0, name.size() - 4);
  if (!ShowStoredPicture(base + ".FRA", name)) return;
  RunDrawingSequence(true);
  ViewPicture();
}

// One entry drawn as " Draw PAR File   " draws it; with several, the user picks one.
void OpenPar(const std::string& name) {
  files::ParList list;
  const int count = files::ListParEntries(name, list);
  if (count == 0) {
    shellState.pendingError = tui::FileExists(name) ? error::kNotValueFile : error::kDiskRead;
    return;
  }
  const std::uint16_t entry = count == 1 ? list[0].entryNumber : BrowseParEntries(name);
  if (entry == 0) return;
  files::ReadParEntry(name, entry);
  shellState.pictureValid = false;
  if (!EnterDrawingMode()) return;
  shellState.pictureValid = true;
  engine::SetDrawStyle(engine::kFastStyle);
  RunDrawingSequence(true);
  platform::ConsoleWrite("\a");
  ViewPicture();
}

}  // namespace

void OpenDroppedFile(std::string_view name) noexcept {
  try {
    const std::string file(name);
    const std::string upper = platform::UpperAscii(file);
    if (upper.ends_with(".PNG")) {
      OpenPng(file);
    } else if (upper.ends_with(".FRA")) {
      OpenValues(file);
    } else if (upper.ends_with(".PCX")) {
      OpenPcx(file);
    } else if (upper.ends_with(".PAR")) {
      OpenPar(file);
    } else {
      shellState.pendingError = error::kNotValueFile;
    }
  } catch (const std::bad_alloc&) {
    shellState.pendingError = error::kMemory;
  }
}

void OpenDroppedFiles() noexcept {
  std::string name;
  try {
    while (platform::TakeDroppedFile(name)) {
      OpenDroppedFile(name);
      ShowErrorBox();
    }
  } catch (const std::bad_alloc&) {
    // The name could not be taken: nothing is opened.
  }
}

}  // namespace shell
