/*
 * Runs the program's start and end inside the test process, in a temporary directory. With a
 * parameter RunProgram takes the batch road and returns a status; without one it runs the menu and
 * ends the process, so that test needs a child process. Results are read from shellState, the
 * engine's values, the text memory or a snapshot file.
 */
#include "shell/program/Startup.h"

#include "shell/program/ProgramEnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempDirectory.h"
#include "engine/core/FractalParams.h"
#include "host/headless/HeadlessFrontEnd.h"
#include "platform/DosFiles.h"
#include "platform/FrontEnd.h"
#include "platform/TextConsole.h"
#include "shell/program/ShellState.h"

namespace shell {
namespace {

// Rows count from 1. A cell takes two bytes with the character first, so at 80 columns row 3
// starts at byte 320. Trailing blanks are cut, and a blank row gives "".
std::string ScreenRow(int row) {
  std::string text;
  for (int column = 0; column < platform::kTextColumns; ++column) {
    text.push_back(static_cast<char>(
        platform::TextMemory()[((row - 1) * platform::kTextColumns + column) * 2]));
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(RunProgram, TheBatchRoadStartsTheUnitsAndGivesItsStatus) {
  testsupport::TempDirectory temp;
  std::ofstream(temp.path / "ZELVA001.FRA") << "x";
  std::ofstream(temp.path / "ZELVA002.FRA") << "x";
  char program[] = "zelvarin";
  char mask[] = "nothing*.fra";
  char* argv[] = {program, mask, nullptr};
  EXPECT_EQ(RunProgram(2, argv), 1);  // the mask matches nothing
  // Numbers 1 and 2 are taken by the files above, whose content is no real picture, so the next
  // automatic name gets 3.
  EXPECT_EQ(shellState.autoSaveNumber, 3);
  EXPECT_EQ(shellState.startDirectory, platform::DosCurrentDirectory());
  EXPECT_EQ(shellState.mapDirectory, shellState.startDirectory);
  EXPECT_EQ(shellState.parDirectory, shellState.startDirectory);
  EXPECT_EQ(engine::fractalParams.maxIter, 50);
  EXPECT_EQ(engine::fractalParams.outsideRed.view(), "iter");
}

TEST(RunProgram, WithoutParametersItRunsTheMenuUntilQuit) {
  // The fast style forks right here, so the child shares this temporary directory. The threadsafe
  // style would run the test anew in the child, with a directory of its own, and menu.txt would
  // not turn up here.
  GTEST_FLAG_SET(death_test_style, "fast");
  testsupport::TempDirectory temp;
  const auto runMenu = [] {
    std::string error;
    auto frontEnd = host::MakeHeadlessFrontEnd("snap:menu D Q", error);
    platform::AttachFrontEnd(frontEnd.get());
    char program[] = "zelvarin";
    char* argv[] = {program, nullptr};
    RunProgram(1, argv);
  };
  // The child must exit by itself with code 0; a return from RunProgram would fail the test.
  EXPECT_EXIT(runMenu(), testing::ExitedWithCode(0), "");
  std::ifstream snap("menu.txt");
  std::string firstRow;
  std::getline(snap, firstRow);
  EXPECT_EQ(firstRow.substr(0, 24), " Differents  Fractales  ");
}

TEST(FinishProgram, WritesTheFarewellAndReturnsToTheStartDirectory) {
  testsupport::TempDirectory temp;
  std::filesystem::create_directory(temp.path / "elsewhere");
  ResetShellState();
  // Has to follow the reset, which empties startDirectory.
  shellState.startDirectory = platform::DosCurrentDirectory();
  ASSERT_TRUE(platform::DosChangeDirectory("elsewhere"));
  // Any value other than 0x07 will do, so that the check below shows the attribute was put back.
  platform::SetTextAttribute(0x1F);
  FinishProgram();
  EXPECT_EQ(platform::DosCurrentDirectory(), shellState.startDirectory);
  EXPECT_EQ(platform::TextAttribute(), 0x07);
  EXPECT_EQ(ScreenRow(1), "");
  EXPECT_EQ(ScreenRow(2), "");
  // ScreenRow cuts the blank that ends the banner, so it is added again.
  EXPECT_EQ(ScreenRow(3) + " ", BannerText());
  EXPECT_EQ(ScreenRow(4), " Thank You for using this program !");
}

}  // namespace
}  // namespace shell
