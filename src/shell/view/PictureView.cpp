#include "shell/view/PictureView.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/Perturbation.h"
#include "files/PcxFile.h"
#include "graphics/VesaScreen.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "shell/menu/FileSelect.h"
#include "shell/menu/MainScreen.h"
#include "shell/menu/ValueDialogs.h"
#include "shell/program/ShellState.h"
#include "shell/view/PictureExplorer.h"
#include "shell/view/PictureViewState.h"
#include "shell/view/PictureWindow.h"
#include "shell/view/ViewZoom.h"
#include "shell/view/WindowView.h"
#include "tui/Input.h"

namespace shell {

namespace {

constexpr int kCycleStepsPerMouseRead = 16;

int WindowSide(std::int32_t from, std::int32_t to) noexcept {
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{to} - from, 0, 65535));
}

// The Z key's box: on a deep view the new view is placed in MPFR; on corners it zooms as it
// always has, and a box past the 80-bit corners turns the view deep.
void ZoomViewToBox(const graphics::ScreenBox& box) noexcept {
  const engine::FractalParams& params = engine::fractalParams;
  const int width = WindowSide(params.windowX0, params.windowX1);
  const int height = WindowSide(params.windowY0, params.windowY1);
  try {
    const PlaneView current = CurrentPlaneView();
    if (current.deep) {
      if (box.x2 > box.x1 && box.y2 > box.y1) {
        ApplyPlaneView(
            Settled(DeepBoxedView(current, box.x1, box.y1, box.x2, box.y2, width, height), width,
                    height, engine::FormulaDrawsDeep()));
      }
      return;
    }
    ZoomToWindowBox(box);
    if (PlaneView boxed = Settled(CurrentPlaneView(), width, height, engine::FormulaDrawsDeep());
        boxed.deep) {
      ApplyPlaneView(boxed);
    }
  } catch (const std::bad_alloc&) {
    // Without memory for the deep view's texts the view stays as it was.
  }
}

}  // namespace

void ViewPicture() noexcept {
  PictureViewState view;
  view.Start();
  PictureExplorer explorer;
  explorer.Start();
  bool open = true;
  bool mouseAsks = false;  // the mouse was read and asks for an action
  while (open && !view.zoomed) {
    // A file dropped on the window ends the view; the menu opens it (OpenDroppedFiles). A
    // drawing may have taken the code that told of it, so the name itself is asked for.
    if (platform::DroppedFileWaiting()) break;
    // A continuous zoom takes the mouse and the keys until it ends.
    if (explorer.Moving()) {
      if (!tui::KeyWaiting()) {
        explorer.Sense();
        explorer.Step(view);
        continue;
      }
      const std::uint16_t code = tui::ReadKeyCode();
      if (code == platform::kKeyDroppedFile) break;
      explorer.HandleKey(code, view);
      continue;
    }
    if (view.cycling && !mouseAsks) {
      // Each step of the cycling already polls the keyboard; the mouse is read every so many
      // steps, so that the cycling keeps its pace.
      int steps = 0;
      view.Cycle([&] {
        mouseAsks = ++steps % kCycleStepsPerMouseRead == 0 && explorer.Sense();
        return mouseAsks;
      });
    }
    // What the mouse asked for comes before a key that arrived meanwhile (an ESC meant for the
    // drawing it starts).
    if (mouseAsks) {
      explorer.Act(view);
      mouseAsks = false;
      continue;
    }
    // With a mouse the view polls it between keys; without one it waits for a key as before.
    if (tui::MouseUsable() && !tui::KeyWaiting() && !explorer.KeyPending()) {
      mouseAsks = explorer.Sense();
      continue;
    }
    std::uint16_t code = 0;
    if (!explorer.TakePendingKey(code)) code = tui::ReadKeyCode();
    if (code == platform::kKeyDroppedFile) break;
    if (code == platform::kKeyF11 && PictureExplorer::Available() && WindowViewAvailable()) {
      // The window view at the window's own size; back here with its values in force.
      explorer.Finish();
      if (RunWindowView() && !platform::DroppedFileWaiting()) PictureExplorer::RedrawInView(view);
      explorer.Start();
      continue;
    }
    if (explorer.HandleKey(code, view)) continue;
    open = view.HandleKey(code);
  }
  explorer.Finish();
  if (view.zoomed) ZoomViewToBox(view.box);
  ShowMainScreen();
}

void ZoomInPictureFile(std::string_view name) noexcept {
  const std::string base(name);
  if (engine::LoadValues(base + ".FRA") != error::kNone) return;
  // Whatever is on the screen now was not drawn from these values.
  shellState.pictureValid = false;
  if (engine::fractalParams.drawStyle == engine::kSphereStyle) return;
  HideMainScreen();
  if (files::pcxFile.LoadPicture(base + ".PCX") == error::kNone) {
    const engine::FractalParams& params = engine::fractalParams;
    engine::SetCalcPosition(params.calcPosX, params.calcPosY);
    shellState.pictureValid = true;
    graphics::ScreenBox box;
    if (SelectPictureZoomBox(box)) {
      ZoomToWindowBox(box);
      shellState.pictureValid = false;
    }
  }
  ShowMainScreen();
}

bool ShowStoredPicture(const std::string& valuesName, const std::string& pictureName) noexcept {
  shellState.pendingError = engine::LoadValues(valuesName);
  if (shellState.pendingError != error::kNone) return false;
  shellState.pictureValid = false;
  HideMainScreen();
  shellState.pendingError = files::pcxFile.LoadPicture(pictureName);
  if (shellState.pendingError != error::kNone) {
    ShowMainScreen();
    return false;
  }
  // A later Draw to End goes on where the stored drawing stopped: an interrupted picture is
  // finished, a finished one is left as it is.
  const engine::FractalParams& params = engine::fractalParams;
  engine::SetCalcPosition(params.calcPosX, params.calcPosY);
  shellState.pictureValid = true;
  return true;
}

void LoadPictureFile(std::string_view name) noexcept {
  const std::string base(name);
  if (ShowStoredPicture(base + ".FRA", base + ".PCX")) ViewPicture();
}

void LoadValuesFile(std::string_view name) noexcept {
  shellState.pendingError = engine::LoadValues(std::string(name) + ".FRA");
  if (shellState.pendingError != error::kNone) return;
  shellState.pictureValid = false;
  ShowActualValues();
}

void SaveValuesFile(std::string_view name) noexcept {
  shellState.pendingError = engine::SaveValues(std::string(name) + ".FRA");
  if (shellState.pendingError == error::kNone) NoteValueFileSaved();
}

void ZoomingInFile() noexcept {
  const std::string name = SelectFile(".PCX");
  if (!name.empty()) ZoomInPictureFile(name);
}

void LoadPcxFile() noexcept {
  const std::string name = SelectFile(".PCX");
  if (!name.empty()) LoadPictureFile(name);
}

void LoadFraValues() noexcept {
  const std::string name = SelectFile(".FRA");
  if (!name.empty()) LoadValuesFile(name);
}

void SaveFraValues() noexcept {
  SaveValuesFile(AskName());
}

}  // namespace shell
