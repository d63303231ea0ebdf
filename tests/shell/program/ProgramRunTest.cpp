// The program as a user starts it: the built executable, run headless in a temporary directory
// with its environment, its standard output and error read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "TempDirectory.h"
#include "shell/ProgramRunner.h"
#include "shell/program/ShellState.h"

namespace {

using programrun::Outcome;
using programrun::RunZelvarin;
using programrun::SnapLines;

std::string Farewell() {
  return "\n\n" + std::string(shell::BannerText()) + "\n Thank You for using this program !\n";
}

TEST(ProgramRun, QuitFromTheMenuWritesTheFarewellAndGivesZero) {
  testsupport::TempDirectory temp;
  const Outcome outcome = RunZelvarin("none", "D Q");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, Farewell());
  EXPECT_EQ(outcome.err, "");
}

TEST(ProgramRun, TheMenuBarStandsOnRowOneAndAnEndedScriptQuitsTheSameWay) {
  testsupport::TempDirectory temp;
  std::ofstream("keys.txt") << "# the menu as it comes up\nsnap:menu\n";
  const Outcome outcome = RunZelvarin("none", "keys.txt");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, Farewell());
  const std::vector<std::string> lines = SnapLines("menu");
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0].substr(0, 72),
            " Differents  Fractales   Resolution  Colors      Work        Movie & PAR");
  EXPECT_NE(lines[1].find("[ Actual Values ]"), std::string::npos);
}

TEST(ProgramRun, ChoicesAndErrorBoxesShowOnTheScreen) {
  testsupport::TempDirectory temp;
  const Outcome outcome =
      RunZelvarin("none", "R 1 C 1 snap:deep C 2 snap:flat F L snap:box Enter D Q");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(SnapLines("deep").at(4).find("Resolution    : 1280x1024           Colors        : "
                                         "16.7 mil colors"),
            std::string::npos);
  EXPECT_NE(SnapLines("flat").at(4).find("Colors        : 256 colors               \u2551"),
            std::string::npos);
  bool shown = false;
  for (const std::string& line : SnapLines("box")) {
    shown = shown || line.find("Not enough XMS memory for this function") != std::string::npos;
  }
  EXPECT_TRUE(shown);
}

struct StartCase {
  const char* name;
  std::optional<std::string> display;
  std::optional<std::string> keys;
  std::string parameters;
  bool succeeds;
  std::string outHolds;  // "" for no output at all
  std::string errHolds;
};

class ProgramStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(ProgramStart, ChoosesItsFrontEndOrExplainsWhyItCannot) {
  testsupport::TempDirectory temp;
  const StartCase& c = GetParam();
  const Outcome outcome = RunZelvarin(c.display, c.keys, c.parameters);
  EXPECT_EQ(outcome.exitCode == 0, c.succeeds) << outcome.exitCode << " " << outcome.err;
  if (c.outHolds.empty()) {
    EXPECT_EQ(outcome.out, "");
  } else {
    EXPECT_NE(outcome.out.find(c.outHolds), std::string::npos) << outcome.out;
  }
  if (c.errHolds.empty()) {
    EXPECT_EQ(outcome.err, "");
  } else {
    EXPECT_NE(outcome.err.find(c.errHolds), std::string::npos) << outcome.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, ProgramStart,
    ::testing::Values(
        // The menu with nothing to read from would end at once.
        StartCase{"InteractiveWithoutDisplayOrKeys", "none", std::nullopt, "", false, "",
                  "ZELVARIN_KEYS"},
        // A bad script stops before the program starts: no farewell.
        StartCase{"MalformedKeyScript", "none", "D Entr", "", false, "",
                  "ZELVARIN_KEYS: line 1: unknown token \"Entr\""},
        StartCase{"MalformedKeyScriptInABatchRun", "none", "\"open", "/?", false, "",
                  "ZELVARIN_KEYS: line 1:"},
        StartCase{"UnknownDisplay", "vga", "D Q", "", false, "", "ZELVARIN_DISPLAY"},
        // Batch runs need no input at all.
        StartCase{"HelpHeadlessWithoutKeys", "none", std::nullopt, "/?", true,
                  "ZELVARIN file(s) /Options", ""},
        // The run itself reports that nothing matched.
        StartCase{"BatchHeadlessWithoutKeys", "none", std::nullopt, "NOTHING.FRA /DEMO", false, "",
                  "zelvarin: NOTHING.FRA: no file matches, skipped\n"},
        // The habits of the platform: the help and the version line.
        StartCase{"GnuHelp", "none", std::nullopt, "--help", true, "ZELVARIN file(s) /Options", ""},
        StartCase{"GnuVersion", "none", std::nullopt, "--version", true, "zelvarin 2.10\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// On a machine without a desktop session the window library is never started, so a batch or
// help run says nothing on stderr.
TEST(ProgramStart, WithoutAnyDisplayTheHelpLeavesStderrEmpty) {
  testsupport::TempDirectory temp;
  using programrun::ScopedEnvironment;
  const ScopedEnvironment noDisplay("DISPLAY", std::nullopt);
  const ScopedEnvironment noWayland("WAYLAND_DISPLAY", std::nullopt);
  const ScopedEnvironment noDriver("SDL_VIDEODRIVER", std::nullopt);
  const ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  const Outcome outcome = RunZelvarin(std::nullopt, std::nullopt, "/H");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_NE(outcome.out.find("ZELVARIN file(s) /Options"), std::string::npos);
  EXPECT_EQ(outcome.err, "");
}

}  // namespace
