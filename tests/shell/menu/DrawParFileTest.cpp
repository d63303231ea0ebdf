// " Draw PAR File   " from a key script: the file dialog in the parameter directory, the entry
// browser, the drawing in the selected mode and the picture view.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FreshProgram.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/iterate/ComplexMath.h"
#include "files/PcxFile.h"
#include "graphics/VesaScreen.h"
#include "graphics/XmsBlock.h"
#include "platform/DosFiles.h"
#include "platform/FrontEnd.h"
#include "platform/VideoCard.h"
#include "shell/DialogFixture.h"
#include "shell/menu/MainMenu.h"
#include "shell/menu/MainScreen.h"
#include "shell/menu/ParDialogs.h"
#include "shell/program/ShellState.h"

namespace {

namespace fs = std::filesystem;
using dialogtest::Screen;
using dialogtest::ScreenCopy;
using engine::fractalParams;
using shell::shellState;

// Entry 2 has no type and is not listed: the browser shows FIRST and SECOND.
constexpr std::string_view kParFile =
    "FIRST {  ; a julia\r\n"
    "type=julia corners=-1.5/1.5/-1/1 params=0.3/0.6\r\n"
    "maxiter=40\r\n"
    " }\r\n"
    "SKIPPED {  ; no type\r\n"
    "maxiter=7\r\n"
    " }\r\n"
    "SECOND {  ; a small mandel\r\n"
    "type=mandel\r\n"
    "corners=-0.75/-0.25/0.1/0.5\r\n"
    "maxiter=60\r\n"
    " }\r\n";

// The file dialog lists ".", ".." and then TEST.PAR.
constexpr std::string_view kChooseFile = "Right Right Enter ";

// The .PAR text spells its types in small letters, while the tests ask for MANDEL and JULIA; equal
// numbers therefore also show that the spelling in the file does not matter.
std::uint16_t TypeNumber(std::string_view name) {
  return static_cast<std::uint16_t>(engine::FractalTypeByName(name));
}

// Builds the program up to its main screen with a PARS directory below the current one. SetUp uses
// the default machine; a test that needs another card, or a fresh start for each case, calls
// StartOn again.
class DrawParFileTest : public dialogtest::DialogTest {
 protected:
  void SetUp() override { StartOn({}); }

  // Takes things down in the reverse order of StartOn: the screen and its menu first, then the
  // picture file and the graphics screen, and the base fixture last.
  void TearDown() override {
    shell::HideMainScreen();
    shell::mainMenu.Done();
    files::pcxFile.Done();
    graphics::vesaScreen.Done();
    DialogTest::TearDown();
  }

  void StartOn(const platform::MachineProfile& profile) {
    // On a second start the main screen and menu of the first are still up and must go before they
    // are built again; on the first there is nothing to hide.
    if (started_) {
      shell::HideMainScreen();
      shell::mainMenu.Done();
    }
    started_ = true;
    graphics::vesaScreen.Done();
    Reset(profile);
    files::pcxFile.Init();
    testsupport::FreshScreen();
    graphics::vesaScreen.CloseGraphics();
    shell::BuildMainMenu();
    shell::ShowMainScreen();
    // Taken before an entry runs, so it is the reference for a return to the main screen.
    startScreen_ = ScreenCopy();
    // An existing PARS is no error here, and opening TEST.PAR for output empties it, so a repeated
    // start finds the standard text again.
    fs::create_directory("PARS");
    std::ofstream(fs::path("PARS") / "TEST.PAR", std::ios::binary) << kParFile;
    // Kept absolute because the file dialog changes the current directory, after which the
    // relative "PARS" would name another place.
    parDirectory_ = fs::absolute("PARS");
    shellState.parDirectory = parDirectory_.string();
  }

  // Runs the entry under the script; the script ends with the entry.
  void Run(std::string_view script) {
    // The first test does not use Run: it has to attach an action to the script before the entry
    // starts.
    Script(script);
    shell::DrawParFile();
    EXPECT_TRUE(AllKeysTaken()) << script;
    EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Text);
  }

  bool started_ = false;
  Screen startScreen_;
  fs::path parDirectory_;
};

TEST_F(DrawParFileTest, DrawsTheChosenEntryFastAndShowsItInThePictureView) {
  const std::uint32_t bells = platform::BellCount();
  bool viewInGraphics = false;
  bool pictureDrawn = false;
  // The action runs at snap:view, while the picture is still up. Afterwards Escape returns to text
  // mode and video memory no longer tells whether anything was drawn.
  Script(std::string(kChooseFile) + "snap:list Down Enter snap:view Esc").actions["view"] = [&] {
    viewInGraphics = platform::CurrentDisplayMode().kind == platform::DisplayKind::Graphics;
    const std::uint8_t* memory = platform::VideoMemory();
    // 64000 bytes are 320 x 200 pixels of one byte. The count reaches 64000 only if every pixel
    // equals the first, which is what an empty screen would give.
    pictureDrawn = std::count(memory, memory + 64000, memory[0]) != 64000;
  };
  shell::DrawParFile();
  EXPECT_TRUE(AllKeysTaken());

  EXPECT_TRUE(dialogtest::ScreenHolds(Snap("list"), "a small mandel"));
  EXPECT_TRUE(viewInGraphics);
  EXPECT_TRUE(pictureDrawn);
  EXPECT_EQ(fractalParams.fractalType, TypeNumber("MANDEL"));
  EXPECT_EQ(fractalParams.maxIter, 60);
  EXPECT_EQ(fractalParams.xMin, -0.75L);
  EXPECT_EQ(fractalParams.xMax, -0.25L);
  // 0.1 has no exact binary form, so this equality needs the corner read at full long double
  // precision; where long double is wider than double, a value passed through a double would
  // differ.
  EXPECT_EQ(fractalParams.yMin, 0.1L);
  EXPECT_EQ(fractalParams.yMax, 0.5L);
  EXPECT_EQ(fractalParams.drawStyle, 1);
  EXPECT_TRUE(shellState.pictureValid);
  EXPECT_EQ(shellState.pendingError, error::kNone);
  EXPECT_EQ(platform::BellCount(), bells + 1);  // no picture name: nothing saved
  EXPECT_TRUE(fs::equivalent(shellState.parDirectory, parDirectory_));
  EXPECT_FALSE(fs::exists("ZELVA001.PCX"));
  EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Text);
  EXPECT_EQ(dialogtest::RowText(1), dialogtest::RowText(startScreen_, 1));
}

TEST_F(DrawParFileTest, APictureNameSavesTheDrawing) {
  // The one name gives two files, PIC.PCX and PIC.FRA.
  shellState.savePictureName = std::string_view("PIC");
  const std::uint32_t bells = platform::BellCount();
  // The first Enter after the file is chosen takes FIRST, the entry highlighted at the start; Esc
  // leaves the picture view.
  Run(std::string(kChooseFile) + "Enter Esc");
  EXPECT_EQ(fractalParams.fractalType, TypeNumber("JULIA"));
  EXPECT_EQ(fractalParams.params[0], 0.3L);
  // One bell more than for a drawing without a picture name.
  EXPECT_EQ(platform::BellCount(), bells + 2);
  // The file dialog left the current directory in the parameter directory.
  EXPECT_TRUE(fs::exists(parDirectory_ / "PIC.PCX"));
  EXPECT_EQ(fs::file_size(parDirectory_ / "PIC.FRA"), 2000u);
}

struct NoDrawingCase {
  const char* what;
  std::string keys;
  std::string_view file;  // TEST.PAR's text
};

TEST_F(DrawParFileTest, EndsWithoutDrawingWhenNothingIsChosen) {
  const NoDrawingCase cases[] = {
      {"Escape in the file dialog", "Esc", kParFile},
      {"Escape in the entry list", std::string(kChooseFile) + "Down Esc", kParFile},
      {"a file without listable entries", std::string(kChooseFile), "A {\r\nmaxiter=9\r\n }\r\n"},
  };
  for (const NoDrawingCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartOn({});
    // Has to follow StartOn, which writes the standard text into the same file.
    std::ofstream(parDirectory_ / "TEST.PAR", std::ios::binary) << c.file;
    const std::uint32_t bells = platform::BellCount();
    // The third case has no key after the file is chosen, so a list that waited for one would not
    // get it.
    Run(c.keys);
    EXPECT_EQ(fractalParams.fractalType, TypeNumber("MANDEL"));
    // 9 is the maxiter of the typeless entry in the third case; it would show up here if that
    // entry's values were taken although it is not listed.
    EXPECT_NE(fractalParams.maxIter, 9);
    EXPECT_FALSE(shellState.pictureValid);
    EXPECT_EQ(platform::BellCount(), bells);
    // With no parameter changed, the whole screen can be compared, not just its top row.
    EXPECT_EQ(ScreenCopy(), startScreen_);
    EXPECT_TRUE(fs::equivalent(shellState.parDirectory, parDirectory_));
    // StartOn creates PARS relative to the current directory, and the dialog may have ended inside
    // PARS; going back above it keeps the next case from nesting a second one.
    fs::current_path(parDirectory_.parent_path());
  }
}

TEST_F(DrawParFileTest, AModeThatCannotBeSetIsReportedAndNothingIsDrawn) {
  platform::MachineProfile profile;
  profile.card.vbePresent = false;
  profile.card.offeredModes = {0x13};
  StartOn(profile);
  shellState.selectedMode = 2;  // 640 x 480 at 256 colours
  const std::uint32_t bells = platform::BellCount();
  // The script has no closing Esc, unlike the runs that draw: no picture view opens that would
  // need a key.
  Run(std::string(kChooseFile) + "Enter");
  EXPECT_EQ(shellState.pendingError, error::kNoVesa);
  // The entry's values are taken all the same.
  EXPECT_EQ(fractalParams.fractalType, TypeNumber("JULIA"));
  EXPECT_EQ(fractalParams.maxIter, 40);
  EXPECT_FALSE(shellState.pictureValid);
  EXPECT_EQ(platform::BellCount(), bells);
  // Back on the main screen, which shows the entry's values.
  EXPECT_EQ(dialogtest::RowText(1), dialogtest::RowText(startScreen_, 1));
  // Columns 3 to 30 are 28 characters: 16 for the label and 12 for the type name, filled up with
  // blanks.
  EXPECT_EQ(dialogtest::RowText(3, 3, 30), "Fractal Typ   : JULIA       ");
}

}  // namespace
