/*
 * Plays key scripts against the main menu bar and its pull-downs, then checks the text screen, the
 * shell state, the bell count and the files left on disk. The fixture builds the menu and the main
 * screen on a simulated machine and keeps a copy of that screen as the baseline for later
 * comparisons. Tests usually hand their keys to one helper that runs the menu a single time; those
 * that need video memory while a picture is showing attach an action to a named snap in the script
 * instead. The menu, the shell state and the screens are globals, so start-up and teardown must
 * stay paired.
 */
#include "FreshProgram.h"
#include "shell/menu/MainMenu.h"
#include "shell/menu/MainScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/FractalParams.h"
#include "files/PcxFile.h"
#include "graphics/VesaScreen.h"
#include "graphics/XmsBlock.h"
#include "platform/FrontEnd.h"
#include "platform/VideoCard.h"
#include "shell/DialogFixture.h"
#include "shell/menu/StandardWindows.h"
#include "shell/program/ShellState.h"

namespace shell {
namespace {

using dialogtest::RowText;
using dialogtest::Screen;
using dialogtest::ScreenCopy;
using dialogtest::ScreenHolds;

// Through the Input Values dialog of the start type (MANDEL, 256 colours) with every default:
// maximum iteration, bailout, four corners, the two red formulas, the style, preview and
// inversion.
constexpr std::string_view kDefaultAnswers =
    "Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter";

// The main screen as the interactive program shows it after start-up, on a machine of the
// given profile.
class MainMenuTest : public dialogtest::DialogTest {
 protected:
  // Stands in for the base fixture's SetUp instead of extending it: StartOn calls Reset itself, so
  // that a derived fixture can choose the machine.
  void SetUp() override { StartOn({}); }

  // Hides the main screen before the menu behind it is disposed, and leaves the base fixture's
  // teardown until the globals used here are done with.
  void TearDown() override {
    HideMainScreen();
    mainMenu.Done();
    files::pcxFile.Done();
    graphics::vesaScreen.Done();
    DialogTest::TearDown();
  }

  // Brings the program to its main screen on the given machine. The order matters: Reset sets up
  // the profile first, and the menu is built and shown only after graphics are closed, because it
  // is drawn on the text screen.
  void StartOn(const platform::MachineProfile& profile) {
    // This global outlives a single test, so it is finished with before Reset brings in the new
    // profile.
    graphics::vesaScreen.Done();
    Reset(profile);
    files::pcxFile.Init();
    testsupport::FreshScreen();
    graphics::vesaScreen.CloseGraphics();
    BuildMainMenu();
    ShowMainScreen();
    // Taken last, so the baseline already holds the bar, the values window and the footer.
    startScreen_ = ScreenCopy();
  }

  // Plays the keys while the menu runs once with what they choose.
  void Choose(std::string_view keys) {
    Script(keys);
    RunMenuOnce();
    // A key left over means that the menu returned sooner than the script expects; the failure
    // message prints the keys.
    EXPECT_TRUE(AllKeysTaken()) << keys;
  }

  // The untouched main screen, characters and attributes. Tests compare against it to show that a
  // dialog or pull-down has put back what it covered.
  Screen startScreen_;
};

// Each title begins with a blank, so its hot letter stands in the second cell: "Fractales" starts
// at column 13 and its F is at column 14.
TEST_F(MainMenuTest, TheBarShowsTheSixTitlesTwelveColumnsApartWithTheirHotLetters) {
  struct Title {
    int column;
    std::string_view text;
    char hot;
  };
  constexpr Title kTitles[] = {{1, " Differents", 'D'},  {13, " Fractales", 'F'},
                               {25, " Resolution", 'R'}, {37, " Colors", 'C'},
                               {49, " Work", 'W'},       {61, " Movie & PAR", 'M'}};
  for (const Title& title : kTitles) {
    SCOPED_TRACE(title.text);
    // RowText takes an inclusive last column, hence the minus one: " Work" is 5 characters from
    // column 49 and ends at 53.
    EXPECT_EQ(RowText(1, title.column, title.column + static_cast<int>(title.text.size()) - 1),
              title.text);
    EXPECT_EQ(RowText(1, title.column + 1, title.column + 1), std::string(1, title.hot));
    EXPECT_EQ(dialogtest::AttrAt(startScreen_, title.column + 1, 1), 0x74);  // red on grey
    // The cell after the hot letter is white on grey, which shows that the red stops after one
    // character.
    EXPECT_EQ(dialogtest::AttrAt(startScreen_, title.column + 2, 1), 0x7F);
  }
}

TEST_F(MainMenuTest, TheMainScreenHoldsTheActualValuesWithTheBannerInTheFooter) {
  EXPECT_TRUE(actualValuesWindow.isOpen);
  EXPECT_NE(RowText(2).find("[ Actual Values ]"), std::string::npos);
  // The window's frame is on screen row 2, so its first inner row is screen row 3. The blanks
  // after the name are part of the check.
  EXPECT_EQ(RowText(3, 3, 26), "Fractal Typ   : MANDEL  ");
  const std::string footer = RowText(25);
  const std::size_t at = footer.find(BannerText());
  // Asserted, not expected, because the position is used as a screen column next.
  ASSERT_NE(at, std::string::npos) << footer;
  // find counts from 0 and screen columns from 1, so the banner's first character is at column at
  // + 1 and this looks at its second one: yellow on blue.
  EXPECT_EQ(dialogtest::AttrAt(startScreen_, static_cast<int>(at) + 2, 25), 0x1E);
}

// A pull-down is 21 columns wide and normally starts at its title's column. The last title is at
// 61, which would put the right edge at 81, so that pull-down starts at 60 and ends at 80.
TEST_F(MainMenuTest, PullDownsOpenUnderTheirTitlesAndTheLastOneEndsAtColumn80) {
  struct Column {
    std::string_view key;
    int left;
    std::string_view firstItem;
    std::string_view lastItem;
    int lastRow;
  };
  // Items begin on screen row 3, so lastRow also fixes their number: 8 means six items, 7 means
  // five.
  constexpr Column kColumns[] = {
      {"D", 1, " Informations    ", " Quit            ", 6},
      {"F", 13, " Change Fractal  ", " Original Value  ", 8},
      {"R", 25, " 320 x  200      ", " 1280 x 1024     ", 7},
      {"C", 37, " 256 Colors      ", " 16.7 Mil Colors ", 6},
      {"W", 49, " Zooming in File ", " Color Map Editor", 8},
      {"M", 60, " Make Movie File ", " Save in PAR File", 6},
  };
  for (const Column& column : kColumns) {
    SCOPED_TRACE(column.key);
    // Escape closes the pull-down, a second Escape leaves the run at the bar.
    Choose(std::string(column.key) + " snap:open Esc Esc");
    const Screen& open = Snap("open");
    const int right = column.left + 20;
    // The corners are the code page 437 characters with a double horizontal and a single vertical
    // line.
    EXPECT_EQ(RowText(open, 2, column.left, column.left), "\xD5");
    EXPECT_EQ(RowText(open, 2, right, right), "\xB8");
    EXPECT_EQ(RowText(open, 3, column.left + 1, column.left + 17), column.firstItem);
    EXPECT_EQ(RowText(open, column.lastRow, column.left + 1, column.left + 17), column.lastItem);
    EXPECT_EQ(RowText(open, column.lastRow + 1, column.left, column.left), "\xD4");
    // Closing has to restore the bar as well, since the next round starts from this screen.
    EXPECT_EQ(ScreenCopy(), startScreen_);
  }
}

// The steps build on one another, with no reset between them: a resolution choice must keep the
// current depth and a depth choice the current resolution. The digits are hot keys, not positions
// in the list. For resolutions they are the first digit of the height, so 6 picks 800 x 600 and 1
// picks 1280 x 1024.
TEST_F(MainMenuTest, ResolutionAndDepthChoicesSetTheModeAndRewriteRowThree) {
  struct Step {
    std::string_view keys;
    int selectedMode;
    std::string_view resolution;
    std::string_view colours;
  };
  // The depth texts are all 15 characters wide: a shorter one leaves nothing of a longer one.
  constexpr Step kSteps[] = {
      {"R 1", 5, "Resolution    : 1280x1024", "Colors        : 256 colors     "},
      {"C 1", 20, "Resolution    : 1280x1024", "Colors        : 16.7 mil colors"},
      {"C 2", 5, "Resolution    : 1280x1024", "Colors        : 256 colors     "},
      {"C 3", 10, "Resolution    : 1280x1024", "Colors        : 32678 colors   "},
      {"R 6", 8, "Resolution    :  800x 600", "Colors        : 32678 colors   "},
      {"R 7", 9, "Resolution    : 1024x 768", "Colors        : 32678 colors   "},
      {"C 6", 14, "Resolution    : 1024x 768", "Colors        : 65355 colors   "},
      {"R 2", 11, "Resolution    :  320x 200", "Colors        : 65355 colors   "},
      {"R 4", 12, "Resolution    :  640x 480", "Colors        : 65355 colors   "},
  };
  // The expected modes follow depth * 5 + resolution, with depth counted from 0 and resolution
  // from 1. For 32678 colours at 800 x 600 that is 1 * 5 + 3 = 8.
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.keys);
    Choose(step.keys);
    EXPECT_EQ(shellState.selectedMode, step.selectedMode);
    const Screen screen = ScreenCopy();
    EXPECT_EQ(RowText(screen, 5, 3, 27), step.resolution);
    EXPECT_EQ(RowText(screen, 5, 39, 69), step.colours);
    // The depth text ends at column 69; the rest of the row up to the frame must stay blank.
    EXPECT_EQ(RowText(screen, 5, 70, 79), std::string(10, ' '));
    EXPECT_EQ(dialogtest::AttrAt(screen, 3, 5), 0x1F);
    EXPECT_EQ(dialogtest::AttrAt(screen, 39, 5), 0x1F);
    // The pull-down is closed before the choice is carried out: only window row 3 changed.
    for (int y = 1; y <= 25; ++y) {
      if (y != 5) {
        EXPECT_EQ(RowText(screen, y), RowText(startScreen_, y)) << "row " << y;
      }
    }
  }
  // The last step left 640 x 480 with 65355 colours, mode 12 = 2 * 5 + 2, so both indexes are 2.
  EXPECT_EQ(shellState.resolutionIndex, 2);
  EXPECT_EQ(shellState.depthIndex, 2);
}

TEST_F(MainMenuTest, EscapeAtTheBarDoesNothing) {
  Choose("Esc");
  EXPECT_EQ(ScreenCopy(), startScreen_);
  EXPECT_EQ(shellState.pendingError, error::kNone);
}

TEST_F(MainMenuTest, DrawToEndRightAfterStartUpDoesNothingAndShowsNoError) {
  // Bells are compared with a reading taken just before the keys, so earlier ones do not count.
  const std::uint32_t bells = platform::BellCount();
  // No key follows: a box or a drawing waiting for one would end the run and fail the test.
  Choose("F E");
  EXPECT_EQ(ScreenCopy(), startScreen_);
  EXPECT_EQ(shellState.pendingError, error::kNone);
  EXPECT_EQ(platform::BellCount(), bells);
  EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Text);
}

TEST_F(MainMenuTest, LastFractalWithNothingSavedReportsMissingXmsMemory) {
  Choose("F L snap:box Enter");
  const Screen& box = Snap("box");
  EXPECT_TRUE(ScreenHolds(box, "There was an Error !"));
  EXPECT_TRUE(ScreenHolds(box, "Not enough XMS memory for this function"));
  // The error is used up by showing it: once the box is closed nothing is pending for the next
  // choice.
  EXPECT_EQ(shellState.pendingError, error::kNone);
  EXPECT_EQ(ScreenCopy(), startScreen_);
}

TEST_F(MainMenuTest, ChangeFractalSetsTheChosenTypeAndRefreshesTheValues) {
  // One step right in the type list goes from type 1 to type 2, so types run across the rows.
  Choose("F C Right Enter");
  EXPECT_EQ(engine::fractalParams.fractalType, 2);
  EXPECT_EQ(RowText(3, 3, 30), "Fractal Typ   : MANDEL-BIO  ");
  EXPECT_EQ(RowText(4, 3, 22), "Max Iteration : 50  ");
}

TEST_F(MainMenuTest, TheScreenshotShowsTheMainScreenWithThePullDownClosed) {
  Choose("D S");
  std::ifstream file("screen.txt", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  // 25 rows of 80 characters plus one further byte per row: 25 * 81 = 2025. Row n therefore starts
  // at (n - 1) * 81, which gives the offsets 0, 81 and 162 below.
  ASSERT_EQ(bytes.size(), 2025u);
  EXPECT_EQ(bytes.substr(0, 80), RowText(startScreen_, 1));
  EXPECT_EQ(bytes.substr(81, 80), RowText(startScreen_, 2));
  EXPECT_EQ(bytes.substr(162, 80), RowText(startScreen_, 3));
}

TEST_F(MainMenuTest, TheColourMapEntriesOpenTheirDialogsAndComeBackToTheMainScreen) {
  // Escape leaves the file dialog without a choice.
  Choose("W A snap:files Esc");
  // Proves that the dialog really opened; the next check alone would also pass if the choice did
  // nothing.
  EXPECT_NE(Snap("files"), startScreen_);
  EXPECT_EQ(ScreenCopy(), startScreen_);
  Choose("W C snap:ask n Esc");
  EXPECT_TRUE(ScreenHolds(Snap("ask"), "New Color Map (Y/N) ?"));
  EXPECT_EQ(ScreenCopy(), startScreen_);
}

TEST_F(MainMenuTest, DrawFractalWithoutANameRingsOnceAndSavesNothing) {
  const std::uint32_t bells = platform::BellCount();
  // The dialog's defaults, no picture name, draw now; M ends the picture view.
  Choose("F D " + std::string(kDefaultAnswers) + " Enter Enter M");
  // An unnamed drawing rings once. The named one in the next test rings twice.
  EXPECT_EQ(platform::BellCount(), bells + 1);
  EXPECT_TRUE(shellState.pictureValid);
  EXPECT_EQ(shellState.pendingError, error::kNone);
  EXPECT_FALSE(std::filesystem::exists("ZELVA001.PCX"));
  EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Text);
  // Only the bar and the window's title row are compared; the rows below hold values, which the
  // dialog may rewrite.
  EXPECT_EQ(RowText(1), RowText(startScreen_, 1));
  EXPECT_EQ(RowText(2), RowText(startScreen_, 2));
}

TEST_F(MainMenuTest, DrawFractalWithANameRingsTwiceAndSavesPictureAndValues) {
  const std::uint32_t bells = platform::BellCount();
  Choose("F D " + std::string(kDefaultAnswers) + " Y \"MOON\" Enter Enter M");
  EXPECT_EQ(platform::BellCount(), bells + 2);
  EXPECT_EQ(shellState.pendingError, error::kNone);
  EXPECT_TRUE(std::filesystem::exists("MOON.PCX"));
  // file_size throws when the file is missing, so this line covers its existence too.
  EXPECT_EQ(std::filesystem::file_size("MOON.FRA"), 2000u);
}

TEST_F(MainMenuTest, DrawToEndAfterADrawingContinuesItAndRingsOnce) {
  Choose("F D " + std::string(kDefaultAnswers) + " Enter Enter M");
  // Read after the first drawing, so only the continued one is counted.
  const std::uint32_t bells = platform::BellCount();
  // Unlike the run right after start-up, there is now a picture to show, so the script needs M to
  // leave the view.
  Choose("F E M");
  EXPECT_EQ(platform::BellCount(), bells + 1);
  EXPECT_EQ(shellState.pendingError, error::kNone);
  EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Text);
}

TEST_F(MainMenuTest, LastFractalAfterADrawingShowsThePictureAgain) {
  // The 320 x 200 picture as the view shows it.
  const auto picture = [] {
    // Runs inside the snap action, while the view is still up; after the run the display is back
    // in text mode.
    EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Graphics);
    return std::vector<std::uint8_t>(platform::VideoMemory(), platform::VideoMemory() + 64000);
  };
  std::vector<std::uint8_t> drawn, shownAgain;
  // Choose cannot be used here: the action has to be attached between loading the script and
  // running the menu.
  Script("F D " + std::string(kDefaultAnswers) + " Enter Enter snap:drawn M").actions["drawn"] =
      [&] { drawn = picture(); };
  RunMenuOnce();
  Script("F L snap:again M").actions["again"] = [&] { shownAgain = picture(); };
  RunMenuOnce();
  EXPECT_TRUE(AllKeysTaken());
  // Stops the test if the action never ran, because drawn[0] below needs a filled vector.
  ASSERT_EQ(drawn.size(), 64000u);
  EXPECT_EQ(shownAgain, drawn);
  EXPECT_NE(std::count(drawn.begin(), drawn.end(), drawn[0]), 64000);  // not a blank screen
  EXPECT_EQ(shellState.pendingError, error::kNone);
  EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Text);
}

// After the colour map editor, Last Fractal shows the drawn picture in its own colours.
TEST_F(MainMenuTest, LastFractalAfterTheColourMapEditorShowsThePictureInItsColours) {
  // Pixels followed by the palette, 256 colours of 3 bytes each, in one vector so that a single
  // comparison covers both.
  const auto screen = [] {
    std::vector<std::uint8_t> bytes(platform::VideoMemory(), platform::VideoMemory() + 64000);
    std::uint8_t dac[768];
    platform::DacGetBlock(0, 256, dac);
    bytes.insert(bytes.end(), dac, dac + 768);
    return bytes;
  };
  std::vector<std::uint8_t> drawn, shownAgain;
  Script("F D " + std::string(kDefaultAnswers) + " Enter Enter snap:drawn M").actions["drawn"] =
      [&] { drawn = screen(); };
  RunMenuOnce();
  // A new map whose colours differ from the drawing's, edited and left.
  Choose("W C y \"NEWMAP\" Enter R Up Up Esc");
  Script("F L snap:again M").actions["again"] = [&] { shownAgain = screen(); };
  RunMenuOnce();
  EXPECT_TRUE(AllKeysTaken());
  ASSERT_EQ(drawn.size(), 64000u + 768u);
  // If the editor's palette were still loaded, the 64000 pixel bytes would match and the 768
  // palette bytes would not.
  EXPECT_EQ(shownAgain, drawn);
}

// One refusing card. The name becomes part of the test's name, so it may hold only letters, digits
// and underscores.
struct ModeRefusal {
  const char* name;
  bool vbePresent;
  std::string_view message;
};

// A card without VBE, or one that offers only mode 13h.
class DrawFractalModeRefusal : public MainMenuTest,
                               public ::testing::WithParamInterface<ModeRefusal> {
 protected:
  // Calls StartOn directly and not MainMenuTest::SetUp, so the menu is built once, on the
  // restricted card. Both cases offer the same single mode and differ only in vbePresent.
  void SetUp() override {
    platform::MachineProfile profile;
    profile.card.vbePresent = GetParam().vbePresent;
    profile.card.offeredModes = {0x13};
    StartOn(profile);
  }
};

TEST_P(DrawFractalModeRefusal, ShowsTheCodeAndDrawsNothing) {
  // Picks 640 x 480, which neither card offers, so the drawing must be refused when it tries to
  // set its mode.
  Choose("R 4");
  const std::uint32_t bells = platform::BellCount();
  Choose("F D " + std::string(kDefaultAnswers) + " Enter Enter snap:box Enter");
  EXPECT_TRUE(ScreenHolds(Snap("box"), GetParam().message));
  EXPECT_EQ(platform::BellCount(), bells);
  // A refused mode must not leave a picture marked as valid, and the error must be cleared once
  // its box is closed.
  EXPECT_FALSE(shellState.pictureValid);
  EXPECT_EQ(shellState.pendingError, error::kNone);
  EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Text);
  EXPECT_EQ(RowText(1), RowText(startScreen_, 1));
  EXPECT_EQ(RowText(2), RowText(startScreen_, 2));
}

INSTANTIATE_TEST_SUITE_P(Cards, DrawFractalModeRefusal,
                         ::testing::Values(ModeRefusal{"NoVbe", false, "No VESA support"},
                                           ModeRefusal{"No640x480", true,
                                                       "This VESA mode will not supported"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shell
