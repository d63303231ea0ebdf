#include "shell/menu/MainMenu.h"

#include <array>
#include <string>
#include <string_view>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/DrawFractal.h"
#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/TextConsole.h"
#include "shell/menu/ColourMapMenus.h"
#include "shell/menu/InfoScreens.h"
#include "shell/menu/MainScreen.h"
#include "shell/menu/ParDialogs.h"
#include "shell/menu/StandardWindows.h"
#include "shell/menu/ValueDialogs.h"
#include "shell/movie/MovieMaker.h"
#include "shell/program/DroppedFiles.h"
#include "shell/program/ProgramEnd.h"
#include "shell/program/ShellState.h"
#include "shell/view/PictureView.h"
#include "shell/view/PictureWindow.h"

namespace shell {

namespace {

constexpr std::uint8_t kBarBackground = 7;
constexpr std::uint8_t kMenuColumnCount = 6;
constexpr std::uint16_t kPullDownWidth = 20;
constexpr std::uint8_t kValueColour = 15;

struct MenuText {
  std::string_view text;
  std::uint8_t hotPosition = 1;
};

// The bar's titles; a title's hot letter follows its hot position (D, F, R, C, W, M).
constexpr std::array<MenuText, kMenuColumnCount> kTitles = {{
    {" Differents", 1},
    {" Fractales", 1},
    {" Resolution", 1},
    {" Colors", 1},
    {" Work", 1},
    {" Movie & PAR", 1},
}};

// The pull-down items with the position of their hot letter; empty texts end a column.
constexpr std::array<std::array<MenuText, 6>, kMenuColumnCount> kItems = {{
    {{
        {" Informations    ", 2},
        {" Videomode       ", 2},
        {" Screenshot      ", 2},
        {" Quit            ", 2},
    }},
    {{
        {" Change Fractal  ", 2},
        {" Special Values  ", 2},
        {" Draw Fractal    ", 2},
        {" Draw to End     ", 10},
        {" Last Fractal    ", 2},
        {" Original Value  ", 2},
    }},
    {{
        {" 320 x  200      ", 9},
        {" 640 x  480      ", 9},
        {" 800 x  600      ", 9},
        {" 1024 x  768     ", 10},
        {" 1280 x 1024     ", 9},
    }},
    {{
        {" 256 Colors      ", 2},
        {" 32768 Colors    ", 2},
        {" 65535 Colors    ", 2},
        {" 16.7 Mil Colors ", 2},
    }},
    {{
        {" Zooming in File ", 2},
        {" Load PCX File   ", 7},
        {" Load FRA Values ", 2},
        {" Save FRA Values ", 2},
        {" Active Color Map", 2},
        {" Color Map Editor", 2},
    }},
    {{
        {" Make Movie File ", 2},
        {" Loading FLI file", 2},
        {" Draw PAR File   ", 2},
        {" Save in PAR File", 2},
    }},
}};

tui::MenuEntry EntryOf(const MenuText& text) {
  tui::MenuEntry entry;
  entry.text = platform::FixedText<25>(text.text);
  entry.hotPosition = text.text.empty() ? 1 : text.hotPosition;
  return entry;
}

void RingConsoleBell() noexcept {
  platform::ConsoleWrite("\a");
}

// The drawing sequence of the menu, then the bell.
void DrawTimed(bool newPicture) noexcept {
  RunDrawingSequence(newPicture);
  RingConsoleBell();
}

void ChangeFractal() noexcept {
  const std::uint16_t type = ChooseFractalType();
  if (type != 0) engine::SetFractalType(type);
  ShowActualValues();
}

void DrawNewFractal() noexcept {
  if (!InputValuesDialog()) return;
  // On failure the values from the dialog stay; nothing is drawn or saved.
  if (!EnterDrawingMode()) return;
  shellState.pictureValid = true;
  DrawTimed(true);
  SavePictureAndValues(shellState.savePictureName.view());
  ViewPicture();
}

// Reopening can fail for several reasons; the menu reports them all as missing XMS memory.
bool ReopenPicture() noexcept {
  if (graphics::vesaScreen.ReopenGraphics() == error::kNone) return true;
  ShowMainScreen();
  shellState.pendingError = error::kXmsMemory;
  return false;
}

void DrawToEnd() noexcept {
  if (!shellState.pictureValid) return;
  HideMainScreen();
  if (!ReopenPicture()) return;
  // calcTotal keeps growing over every run of the same picture.
  DrawTimed(false);
  ViewPicture();
}

void LastFractal() noexcept {
  HideMainScreen();
  if (ReopenPicture()) ViewPicture();
}

void SelectMode() noexcept {
  shellState.selectedMode =
      static_cast<std::uint16_t>(shellState.depthIndex * 5 + shellState.resolutionIndex);
  actualValuesWindow.SetColours(actualValuesWindow.frameColour, actualValuesWindow.background);
}

void ChooseResolution(std::uint8_t resolution) noexcept {
  shellState.resolutionIndex = resolution;
  SelectMode();
  const graphics::VideoMode* row = SelectedVideoMode();
  if (row == nullptr) return;
  actualValuesWindow.WriteText(2, 3, ResolutionText(row->width, row->height), kValueColour);
}

void ChooseDepth(std::uint8_t item) noexcept {
  shellState.depthIndex = static_cast<std::uint8_t>(item - 1);
  SelectMode();
  const graphics::VideoMode* row = SelectedVideoMode();
  if (row == nullptr) return;
  // The depth texts all have 15 characters, so a shorter one covers a longer one.
  const std::string text = "Colors        : " + std::string(DepthText(row->bitsPerPixel));
  actualValuesWindow.WriteText(38, 3, text, kValueColour);
}

struct DispatchRow {
  std::uint8_t column;
  std::uint8_t item;
  void (*action)() noexcept;
};

// What each menu choice does.
constexpr DispatchRow kDispatchTable[] = {
    {1, 1, []() noexcept { ShowInformation(); }},
    {1, 2, []() noexcept { ShowVideoModes(); }},
    {1, 3, []() noexcept { SaveScreenText(); }},
    {1, 4, []() noexcept { QuitProgram(); }},
    {2, 1, ChangeFractal},
    {2, 2, []() noexcept { SpecialValuesDialog(); }},
    {2, 3, DrawNewFractal},
    {2, 4, DrawToEnd},
    {2, 5, LastFractal},
    {2, 6, []() noexcept { ShowOriginalValues(engine::fractalParams.fractalType); }},
    {3, 1, []() noexcept { ChooseResolution(1); }},
    {3, 2, []() noexcept { ChooseResolution(2); }},
    {3, 3, []() noexcept { ChooseResolution(3); }},
    {3, 4, []() noexcept { ChooseResolution(4); }},
    {3, 5, []() noexcept { ChooseResolution(5); }},
    {4, 1, []() noexcept { ChooseDepth(1); }},
    {4, 2, []() noexcept { ChooseDepth(2); }},
    {4, 3, []() noexcept { ChooseDepth(3); }},
    {4, 4, []() noexcept { ChooseDepth(4); }},
    {5, 1, []() noexcept { ZoomingInFile(); }},
    {5, 2, []() noexcept { LoadPcxFile(); }},
    {5, 3, []() noexcept { LoadFraValues(); }},
    {5, 4, []() noexcept { SaveFraValues(); }},
    {5, 5, ChooseActiveMap},
    {5, 6, ColourMapMenu},
    {6, 1, MakeMovie},
    {6, 2, LoadFliFile},
    {6, 3, DrawParFile},
    {6, 4, SaveInParFile},
};

}  // namespace

void BuildMainMenu() noexcept {
  std::array<tui::MenuEntry, tui::kMenuColumns> titles{};
  std::array<tui::MenuColumn, tui::kMenuColumns> items{};
  for (auto& title : titles) title.hotPosition = 1;
  for (auto& column : items) {
    for (auto& item : column) item.hotPosition = 1;
  }
  for (std::size_t c = 0; c < kTitles.size(); ++c) {
    titles[c] = EntryOf(kTitles[c]);
    for (std::size_t i = 0; i < kItems[c].size(); ++i) items[c][i] = EntryOf(kItems[c][i]);
  }
  // With the titles 12 columns apart, the last pull-down would pass column 80; the bar moves it
  // left to end there (columns 60 to 80).
  mainMenu.Init(1, 1, 80, 2, kBarBackground, kMenuColumnCount, kPullDownWidth, titles, items);
}

void Dispatch(std::uint8_t column, std::uint8_t item) noexcept {
  for (const DispatchRow& row : kDispatchTable) {
    if (row.column == column && row.item == item) {
      row.action();
      break;
    }
  }
  ShowErrorBox();
}

void RunMenuOnce() noexcept {
  tui::MenuChoice choice;
  mainMenu.Run(choice);
  if (choice.dropped) {
    mainMenu.CloseCurrent();
    OpenDroppedFiles();
    return;
  }
  // Escape at the bar gives column 0 and item 0 with key 27: nothing to do.
  if (choice.key != platform::kCharEnter) return;
  mainMenu.CloseCurrent();
  Dispatch(choice.column, choice.item);
  // A file dropped on the picture view the choice ended in.
  if (platform::DroppedFileWaiting()) OpenDroppedFiles();
}

void RunMenuLoop() noexcept {
  for (;;) RunMenuOnce();
}

}  // namespace shell
