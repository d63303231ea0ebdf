/*
 * Checks the screens that tell the user something: the error box, the machine information, the
 * list of video modes, and the text screenshot written to a file. The box and list tests set the
 * state or machine profile first, run the screen under a script that snaps it and presses Enter,
 * and read the copy at fixed positions. Several also compare the screen before and after, since a
 * box has to put back what it covered. ShowErrorBox takes its work from two fields of the shell
 * state, the pending error and the wide iteration notice, and clears the one it has shown.
 */
#include "shell/menu/InfoScreens.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"
#include "platform/DosFiles.h"
#include "shell/DialogFixture.h"

namespace dialogtest {
namespace {

// Codes without a text of their own, such as 8 and 255, get the same fallback. Its trailing blank
// is part of the text and counts when the error box places the line.
TEST(ErrorMessage, GivesTheTextOfEachCode) {
  struct Case {
    ErrorCode code;
    const char* text;
  };
  const Case cases[] = {
      {1, "Not enough memory avaible"}, {2, "Not enough XMS memory for this function"},
      {3, "Error at disk reading"},     {4, "Error at disk writing"},
      {5, "Not an original PCX file"},  {6, "Not an original .FRA file"},
      {7, "Unknown Error ! "},          {8, "Unknown Error ! "},
      {9, "No VESA support"},           {10, "This VESA mode will not supported"},
      {11, "Unknown Error ! "},         {255, "Unknown Error ! "},
  };
  for (const Case& c : cases) {
    // The conversion makes the trace show a number even if the code has a character type.
    SCOPED_TRACE(int{c.code});
    EXPECT_EQ(shell::ErrorMessage(c.code), c.text);
  }
}

class InfoScreensTest : public DialogTest {};

TEST_F(InfoScreensTest, TheErrorBoxShowsTheMessageWaitsAndClearsTheCode) {
  const Screen before = ScreenCopy();
  // 7 has only the fallback text, which is the line expected in the box.
  shell::shellState.pendingError = 7;
  Script("snap:box Enter");
  shell::ShowErrorBox();
  EXPECT_TRUE(AllKeysTaken());
  // A code left set would bring the box up again at the next call.
  EXPECT_EQ(shell::shellState.pendingError, 0);
  EXPECT_EQ(ScreenCopy(), before);
  // messageWindow (15,5)-(65,15): window row y is screen row y + 5.
  const Screen& box = Snap("box");
  EXPECT_EQ(RowText(box, 7, 30, 49), "There was an Error !");
  // Both lines are centred on the screen: 16 characters in columns 32 to 47 here, 20 in columns 30
  // to 49 above, each with its middle between columns 39 and 40.
  EXPECT_EQ(RowText(box, 10, 32, 47), "Unknown Error ! ");
  EXPECT_EQ(AttrAt(box, 30, 7), 0x7F);
  EXPECT_EQ(AttrAt(box, 32, 10), 0x7E);
  EXPECT_EQ(AttrAt(box, 15, 5), 0x78);  // the frame, dark grey on light grey
}

TEST_F(InfoScreensTest, AWideMaxIterationSavedInAValueFileIsToldInABox) {
  const Screen before = ScreenCopy();
  // Above 65535, the largest value 16 bits can hold. No error code is set, so the notice alone has
  // to open the box.
  shell::shellState.wideIterationsNotice = 200000;
  Script("snap:box Enter");
  shell::ShowErrorBox();
  EXPECT_TRUE(AllKeysTaken());
  EXPECT_EQ(shell::shellState.wideIterationsNotice, 0u);
  EXPECT_EQ(ScreenCopy(), before);
  const Screen& box = Snap("box");
  EXPECT_EQ(RowText(box, 7, 29, 50), "Max Iteration 200000 !");
  EXPECT_EQ(RowText(box, 10, 26, 53), "The .FRA keeps 65535 at most");
}

// The box depends on two fields, so this holds only while neither an error nor an iteration notice
// is pending.
TEST_F(InfoScreensTest, NoErrorShowsNoBoxAndNeedsNoKey) {
  const Screen before = ScreenCopy();
  shell::ShowErrorBox();  // a wait here would end the run: no front end is attached
  EXPECT_EQ(ScreenCopy(), before);
}

struct InformationCase {
  const char* name;
  platform::MachineProfile profile;
  const char* mouse;
  const char* vesa;
};

TEST_F(InfoScreensTest, TheInformationScreenShowsTheMachine) {
  platform::MachineProfile bare;
  bare.mousePresent = false;
  bare.card.vbePresent = false;
  const InformationCase cases[] = {
      {"full", {}, "YES", "YES"},
      {"bare", bare, "NO", "NO"},
  };
  for (const InformationCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(c.profile);
    shell::shellState.cardMemoryKB = 4096;
    // The 1000 bytes over 3 MB show that the figure is rounded down: 3146728 / 1024 is just under
    // 3073, and the screen says 3072.
    graphics::vesaScreen.xmsBytes = 3 * 1024 * 1024 + 1000;
    Script("snap:info Enter");
    shell::ShowInformation();
    // Only the number was set, with no block of that size behind it, so it goes back to 0 once the
    // screen has been shown.
    graphics::vesaScreen.xmsBytes = 0;
    EXPECT_TRUE(AllKeysTaken());
    // infoWindow (2,5)-(78,20): window (3, y) is screen column 5, row y + 5.
    const Screen& info = Snap("info");
    // Reads columns 5 to 77, which leaves out the frame line in column 78; otherwise that line
    // would end the text and the blanks before it would not be trimmed.
    const auto row = [&](int y) {
      std::string text = RowText(info, y + 5, 5, 77);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      return text;
    };
    EXPECT_EQ(row(2), "FPU Support          : YES");
    EXPECT_EQ(row(3), std::string("Mouse Support        : ") + c.mouse);
    EXPECT_EQ(row(4), std::string("VESA Support         : ") + c.vesa);
    EXPECT_EQ(row(5), "Video Memory         : 4096 KB.");
    // The amount depends on the machine running the test, so only the label and the unit are
    // compared.
    EXPECT_EQ(row(6).substr(0, 23), "Available Memory     : ");
    EXPECT_EQ(row(6).substr(row(6).size() - 4), " KB.");
    EXPECT_EQ(row(7), "Using XMS Memory     : 3072 KB.");
    // Other programs change the free space meanwhile: the figure is checked for its form.
    EXPECT_EQ(row(8).substr(0, 23), "Available Disksize   : ");
    EXPECT_EQ(row(8).substr(row(8).size() - 4), " KB.");
    EXPECT_EQ(row(9).substr(0, 23), "Actual Directory     : ");
    EXPECT_NE(RowText(info, 16).find("Zelvarin V 2.10"), std::string::npos);
    EXPECT_EQ(AttrAt(info, 5, 7), 0x4F);
  }
}

TEST_F(InfoScreensTest, ALongDirectoryIsShownByItsEndWithinTheWindow) {
  std::filesystem::path deep = temp_.path;
  // The four names with their separators come to 124 characters, more than the line can hold
  // wherever the temporary directory lies. The differing last digit shows which end of the path is
  // displayed.
  for (int i = 0; i < 4; ++i) deep /= "a-rather-long-directory-name-" + std::to_string(i);
  std::filesystem::create_directories(deep);
  ASSERT_TRUE(platform::DosChangeDirectory(deep.string()));
  Script("snap:info Enter");
  shell::ShowInformation();
  // infoWindow (2,5)-(78,20): the directory starts at screen column 28 of row 14, the right
  // frame line is column 78.
  const std::string shown = RowText(Snap("info"), 14, 28, 78);
  EXPECT_EQ(shown.substr(0, 3), "...");
  // The final 3 of the path is in column 77, right against the frame. The directory thus fills
  // columns 28 to 77, 50 characters, of which the dots take 3 and the end of the path 47.
  EXPECT_EQ(shown.substr(shown.size() - 2), "3\xB3");
  // The row below stays blank: the long path has not run on into it.
  EXPECT_EQ(RowText(Snap("info"), 15, 3, 77), std::string(75, ' '));
}

TEST_F(InfoScreensTest, TheVideoModeListShowsWhatTheCardOffers) {
  // A card without the 1280 x 1024 modes (rows 5, 10, 15, 20) and without row 8.
  platform::MachineProfile profile;
  for (int row = 1; row <= graphics::kVideoModeCount; ++row) {
    // Has to agree with the condition for offered in the loop further down, which works out the
    // expected answers from the same rows.
    if (row % 5 == 0 || row == 8) continue;
    profile.card.offeredModes.push_back(
        platform::StandardModeNumbers()[static_cast<std::size_t>(row - 1)]);
  }
  Reset(profile);
  const Screen before = ScreenCopy();
  Script("snap:modes Enter");
  shell::ShowVideoModes();
  EXPECT_TRUE(AllKeysTaken());
  EXPECT_EQ(ScreenCopy(), before);
  // choiceWindow (1,1)-(80,25): table row i is on screen row i + 2.
  const Screen& modes = Snap("modes");
  EXPECT_EQ(RowText(modes, 2, 6, 62), "X-Resolution   Y-Resolution   Number of Colors    Support");
  EXPECT_EQ(RowText(modes, 3, 2, 79), std::string(78, ' '));  // row 1 is not listed
  // Table rows count from 1, while the list of standard mode numbers used above counts from 0.
  for (int row = 2; row <= graphics::kVideoModeCount; ++row) {
    SCOPED_TRACE(row);
    const graphics::VideoMode& mode = graphics::VideoModeRow(row);
    const bool offered = row % 5 != 0 && row != 8;
    const int y = row + 2;
    const std::string width = std::to_string(mode.width);
    // Reads just as many columns as the number has digits: a width of 640 takes columns 6 to 8,
    // one of 1024 columns 6 to 9.
    EXPECT_EQ(RowText(modes, y, 6, 5 + static_cast<int>(width.size())), width);
    EXPECT_EQ(RowText(modes, y, 21, 20 + static_cast<int>(std::to_string(mode.height).size())),
              std::to_string(mode.height));
    // The answer takes three columns, so "No" is compared with a blank after it.
    EXPECT_EQ(RowText(modes, y, 61, 63), offered ? "Yes" : "No ");
    // The colour repeats the answer: red on blue for a mode the card offers, white on blue for one
    // it lacks.
    EXPECT_EQ(AttrAt(modes, 6, y), offered ? 0x14 : 0x1F);
  }
  // Screen rows 4, 8, 13 and 18 are table rows 2, 6, 11 and 16, the first listed row of each
  // colour depth.
  EXPECT_EQ(RowText(modes, 4, 41, 52), "256 colors  ");
  EXPECT_EQ(RowText(modes, 8, 41, 52), "32678 colors");
  EXPECT_EQ(RowText(modes, 13, 41, 52), "65355 colors");
  EXPECT_EQ(RowText(modes, 18, 41, 55), "16.7 mil colors");
  EXPECT_NE(RowText(modes, 24).find("Press any key to continue !"), std::string::npos);
}

TEST_F(InfoScreensTest, TheScreenshotHolds25RowsOf80BytesEachEndedByACarriageReturn) {
  std::uint8_t* memory = platform::TextMemoryForWrite();
  for (int i = 0; i < 2000; ++i) {
    // The values run from 1 to 251 and start again. As 251 is no multiple of 80, rows begin
    // differently (row 1 with 81, row 4 with 70), so a shifted or repeated row is noticed. Among
    // them is 13, the carriage return itself, which is why the file is checked by position and not
    // split into lines.
    memory[i * 2] = static_cast<std::uint8_t>(i % 251 + 1);
    memory[i * 2 + 1] = 0x1F;
  }
  // The old file is longer than the new one, so bytes left over from it would show in the size.
  std::ofstream("SCREEN.TXT") << std::string(5000, 'x');  // replaced under its own spelling
  shell::SaveScreenText();
  // On a file system that tells case apart, writing under the small spelling would leave a second
  // file beside the old one.
  EXPECT_FALSE(std::filesystem::exists("screen.txt"));
  std::ifstream file("SCREEN.TXT", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  // 25 rows of 80 characters and one carriage return make 25 * 81 = 2025. The test stops here on
  // another size, because the loops below index up to the last byte.
  ASSERT_EQ(bytes.size(), 2025u);
  for (std::size_t row = 0; row < 25; ++row) {
    SCOPED_TRACE(row);
    for (std::size_t column = 0; column < 80; ++column) {
      // Text memory holds a character and its attribute for each cell, hence the factor 2; the
      // file has the characters alone. The cast keeps values above 127 from comparing as negative.
      ASSERT_EQ(static_cast<std::uint8_t>(bytes[row * 81 + column]),
                memory[(row * 80 + column) * 2]);
    }
    EXPECT_EQ(bytes[row * 81 + 80], '\r');
  }
}

}  // namespace
}  // namespace dialogtest
