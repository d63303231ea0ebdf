// The main roads of the interactive program, walked with key scripts through the built
// executable: what it writes to disk and what its snapshots show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "TempDirectory.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "graphics/ZoomBox.h"
#include "shell/ProgramRunner.h"
#include "shell/view/PictureView.h"
#include "shell/view/PictureWindow.h"

namespace {

using programrun::ReadFile;
using programrun::RunKeys;
using programrun::SnapHolds;
using programrun::SnapLines;
using programrun::ValuesOf;

// The Input Values dialog of the start type (MANDEL, 256 colours) with every default, up to the
// picture-name question.
const std::string kDefaults =
    "F D Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter ";
// No picture name, draw now.
const std::string kDrawUnnamed = kDefaults + "Enter Enter ";
std::string DrawNamed(const std::string& name) {
  return kDefaults + "Y \"" + name + "\" Enter Enter ";
}

// Width and height of a PCX picture from its header's window.
std::pair<int, int> PcxSize(const std::string& fileName) {
  const std::string bytes = ReadFile(fileName);
  if (bytes.size() < 128) return {0, 0};
  auto word = [&](std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
  };
  return {word(8) - word(4) + 1, word(10) - word(6) + 1};
}

TEST(ProgramRoads, SaveKeyInTheViewWritesTheNextAutomaticNamesAndANewRunCarriesOn) {
  testsupport::TempDirectory temp;
  RunKeys(kDrawUnnamed + "S S M Q");
  for (const char* name : {"ZELVA001", "ZELVA002"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(std::filesystem::file_size(std::string(name) + ".FRA"), 2000u);
    EXPECT_EQ(PcxSize(std::string(name) + ".PCX"), std::make_pair(320, 200));
  }
  EXPECT_EQ(ReadFile("ZELVA001.PCX"), ReadFile("ZELVA002.PCX"));
  EXPECT_FALSE(std::filesystem::exists("ZELVA003.PCX"));

  // The next run finds the names taken and goes on after them.
  RunKeys(kDrawUnnamed + "S M Q");
  EXPECT_EQ(ReadFile("ZELVA003.PCX"), ReadFile("ZELVA001.PCX"));
  EXPECT_EQ(std::filesystem::file_size("ZELVA003.FRA"), 2000u);
}

TEST(ProgramRoads, AZoomBoxChosenWithKeysGivesTheNextDrawingItsCorners) {
  testsupport::TempDirectory temp;
  // The start box (5, 5, 314, 194) shrunk ten times, then moved 30 right and 20 down.
  const std::string boxKeys =
      "Z PgUp PgUp PgUp PgUp PgUp PgUp PgUp PgUp PgUp PgUp "
      "Ctrl+Right Ctrl+Right Ctrl+Right Ctrl+Down Ctrl+Down Enter ";
  RunKeys(DrawNamed("WHOLE") + boxKeys + "snap:zoomed " + DrawNamed("PART") + "M Q");

  const engine::FractalTypeEntry& mandel = engine::FractalType(1);
  engine::InitFractalParams();
  engine::SetCorners(mandel.xMin, mandel.yMin, mandel.xMax, mandel.yMax);
  shell::ZoomToBox(graphics::ScreenBox{35, 25, 304, 184}, 320, 200);
  const engine::FractalParams expected = engine::fractalParams;
  engine::DoneFractalParams();

  const engine::FractalParams whole = ValuesOf("WHOLE.FRA");
  EXPECT_EQ(whole.xMin, mandel.xMin);
  EXPECT_EQ(whole.yMax, mandel.yMax);
  // The dialog shows the corners with 18 decimals and takes them back from that text.
  const engine::FractalParams part = ValuesOf("PART.FRA");
  EXPECT_NEAR(static_cast<double>(part.xMin), static_cast<double>(expected.xMin), 1e-15);
  EXPECT_NEAR(static_cast<double>(part.yMin), static_cast<double>(expected.yMin), 1e-15);
  EXPECT_NEAR(static_cast<double>(part.xMax), static_cast<double>(expected.xMax), 1e-15);
  EXPECT_NEAR(static_cast<double>(part.yMax), static_cast<double>(expected.yMax), 1e-15);
  EXPECT_NEAR(static_cast<double>(expected.xMin), -1.671875, 1e-15);
  EXPECT_NEAR(static_cast<double>(expected.xMax), 0.85, 1e-15);
  EXPECT_TRUE(SnapHolds("zoomed", "xmin : -1.671875000000000000"));
  EXPECT_NE(ReadFile("PART.PCX"), ReadFile("WHOLE.PCX"));
}

TEST(ProgramRoads, LoadPcxThenDrawToEndFinishesTheStoppedPicture) {
  testsupport::TempDirectory temp;
  // The same picture drawn whole, and once stopped by Escape a few rows in.
  RunKeys(DrawNamed("FULL") + "M " + DrawNamed("PART") + "Esc! M Q");
  const engine::FractalParams stopped = ValuesOf("PART.FRA");
  ASSERT_EQ(stopped.interrupted, 1);
  ASSERT_LT(stopped.calcPosY, 199);
  ASSERT_NE(ReadFile("PART.PCX"), ReadFile("FULL.PCX"));

  // The file dialog lists ".", "..", FULL.PCX, PART.PCX.
  RunKeys("W P Right Right Right Enter M F E S M Q");
  EXPECT_EQ(ReadFile("ZELVA001.PCX"), ReadFile("FULL.PCX"));
  const engine::FractalParams finished = ValuesOf("ZELVA001.FRA");
  EXPECT_EQ(finished.interrupted, 0);
}

TEST(ProgramRoads, AfterLoadFraValuesTheZoomKeyShowsNoBox) {
  testsupport::TempDirectory temp;
  // Last Fractal shows the drawn picture again; the loaded values no longer belong to it.
  RunKeys(DrawNamed("MOON") + "M W L Right Right Enter F L snap:before Z snap:after M snap:menu Q");
  EXPECT_EQ(ReadFile("after.png"), ReadFile("before.png"));
  EXPECT_FALSE(ReadFile("before.png").empty());
  // M ended the view rather than going to a zoom box.
  const auto menu = SnapLines("menu");
  ASSERT_EQ(menu.size(), 25u);
  EXPECT_EQ(menu[0].substr(0, 11), " Differents");
  EXPECT_TRUE(SnapHolds("menu", "xmin : -2.000000000000000000"));
}

TEST(ProgramRoads, AfterAZoomBoxLastFractalShowsThePictureWithoutTheBoxAndSavesNothing) {
  testsupport::TempDirectory temp;
  RunKeys(kDrawUnnamed + "snap:before Z PgUp PgUp Enter F L snap:again S P M Q");
  EXPECT_FALSE(ReadFile("before.png").empty());
  EXPECT_TRUE(ReadFile("again.png") == ReadFile("before.png")) << "the box reached the picture";
  for (const char* name : {"ZELVA001.PCX", "ZELVA001.FRA", "ZELVA001.PNG"}) {
    EXPECT_FALSE(std::filesystem::exists(name)) << name;
  }
}

}  // namespace
