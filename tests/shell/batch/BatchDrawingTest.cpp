// Batch runs that draw value files and pictures and save them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "FreshProgram.h"
#include "TempDirectory.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/deep/DeepView.h"
#include "engine/iterate/ComplexMath.h"
#include "files/PcxFile.h"
#include "files/PngPicture.h"
#include "graphics/VesaScreen.h"
#include "graphics/XmsBlock.h"
#include "platform/Machine.h"
#include "platform/PngStream.h"
#include "shell/batch/CommandLine.h"
#include "shell/program/ShellState.h"

namespace shell {
namespace {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

class BatchDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FreshMachine();
    testsupport::FreshEngine();
    ResetShellState();
    files::pcxFile.Init();
    testsupport::FreshScreen();
  }
  void TearDown() override {
    graphics::vesaScreen.Done();
    files::pcxFile.Done();
  }

  // A value file for a Mandelbrot drawing of the given screen size and depth.
  static void WriteValues(const std::string& name, std::int32_t width, std::int32_t height,
                          std::uint8_t depth, std::uint8_t row) {
    engine::InitFractalParams();
    engine::SetMaxIter(40);
    engine::SetWindow(0, 0, width, height);
    engine::SetVideoMode(row, depth);
    ASSERT_EQ(engine::SaveValues(name), 0);
  }

  testsupport::TempDirectory temp;
};

TEST_F(BatchDrawingTest, ValuesAreDrawnSavedAndLogged) {
  WriteValues("X.FRA", 640, 480, 8, 2);
  RunCommandLine({"X.FRA", "/LOG"});
  const std::vector<std::uint8_t> picture = ReadAll(temp.path / "X.PCX");
  ASSERT_GT(picture.size(), 128u + 769u);
  EXPECT_EQ(Word(picture, 8), 639);
  EXPECT_EQ(Word(picture, 10), 479);
  EXPECT_EQ(picture[picture.size() - 769], 12);
  EXPECT_EQ(engine::fractalParams.calcPosY, 480);
  EXPECT_EQ(ReadAll(temp.path / "X.FRA").size(), 2000u);

  std::ifstream log(temp.path / "zelvarin.log");
  const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("Filename = X.FRA\r\n"), std::string::npos);
  EXPECT_NE(text.find("Fractal Typ   = MANDEL  Calculation Time = "), std::string::npos);
  EXPECT_NE(text.find("Max Iteration = 40  Bailout = 4.000000\r\n"), std::string::npos);
}

TEST_F(BatchDrawingTest, DemoWritesOnlyTheLog) {
  WriteValues("X.FRA", 320, 200, 8, 1);
  const auto before = ReadAll(temp.path / "X.FRA");
  RunCommandLine({"X.FRA", "/DEMO", "/LOG"});
  EXPECT_FALSE(std::filesystem::exists(temp.path / "X.PCX"));
  EXPECT_EQ(ReadAll(temp.path / "X.FRA"), before);
  EXPECT_TRUE(std::filesystem::exists(temp.path / "zelvarin.log"));
}

TEST_F(BatchDrawingTest, VideoOptionChoosesTheMode) {
  WriteValues("X.FRA", 320, 200, 8, 1);
  RunCommandLine({"X.FRA", "/VIDEO=SF5"});
  const std::vector<std::uint8_t> picture = ReadAll(temp.path / "X.PCX");
  ASSERT_GT(picture.size(), 128u);
  EXPECT_EQ(Word(picture, 8), 639);
  EXPECT_EQ(Word(picture, 10), 479);
  EXPECT_EQ(engine::fractalParams.windowX1, 640);
}

TEST_F(BatchDrawingTest, DirectColourValuesGiveAThreePlanePicture) {
  WriteValues("T.FRA", 320, 200, 24, 16);
  RunCommandLine({"T.FRA"});
  const std::vector<std::uint8_t> picture = ReadAll(temp.path / "T.PCX");
  ASSERT_GT(picture.size(), 128u);
  EXPECT_EQ(picture[65], 3);
}

TEST_F(BatchDrawingTest, AnInterruptedPictureIsFinishedWhereItStopped) {
  // Draw the whole picture once as the reference.
  WriteValues("R.FRA", 320, 200, 8, 1);
  RunCommandLine({"R.FRA"});
  const auto whole = ReadAll(temp.path / "R.PCX");

  // A picture whose values say it stopped at row 120, with rows from there on black.
  ASSERT_EQ(engine::LoadValues("R.FRA"), 0);
  ASSERT_EQ(files::pcxFile.LoadPicture("R.PCX"), 0);
  for (int y = 120; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) graphics::vesaScreen.PutPixel(x, y, {0, 0, 0});
  }
  ASSERT_EQ(files::pcxFile.SavePicture(0, 0, 319, 199, "P.PCX", 8), 0);
  engine::fractalParams.calcPosX = 0;
  engine::fractalParams.calcPosY = 120;
  engine::fractalParams.interrupted = 1;
  ASSERT_EQ(engine::SaveValues("P.FRA"), 0);

  RunCommandLine({"P.PCX"});
  EXPECT_EQ(engine::fractalParams.interrupted, 0);
  EXPECT_EQ(ReadAll(temp.path / "P.PCX"), whole);
}

TEST_F(BatchDrawingTest, UnusableFilesAreSkipped) {
  std::ofstream(temp.path / "SHORT.FRA") << "not 2000 bytes";
  std::filesystem::create_directory(temp.path / "DIR.FRA");
  WriteValues("BIG.FRA", 5000, 200, 8, 1);  // no mode is that wide
  RunCommandLine({"*.FRA"});
  EXPECT_FALSE(std::filesystem::exists(temp.path / "SHORT.PCX"));
  EXPECT_FALSE(std::filesystem::exists(temp.path / "BIG.PCX"));
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

class ParBatchTest : public BatchDrawingTest {};

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

const char kThreeEntries[] =
    "ONE { ; first\r\n type=mandel maxiter=30\r\n }\r\n"
    "TWO {\r\n type=julia maxiter=30\r\n }\r\n"
    "THREE { type=lambda maxiter=30 }\r\n";

TEST_F(ParBatchTest, EachEntryIsDrawnAndAnExistingPictureIsKept) {
  WriteText(temp.path / "SET.PAR", kThreeEntries);
  WriteText(temp.path / "TWO.PCX", "keep me");
  RunCommandLine({"SET.PAR", "/LOG"});
  for (const char* name : {"ONE", "THREE"}) {
    SCOPED_TRACE(name);
    const auto picture = ReadAll(temp.path / (std::string(name) + ".PCX"));
    ASSERT_GT(picture.size(), 128u);
    EXPECT_EQ(Word(picture, 8), 319);
    EXPECT_EQ(ReadAll(temp.path / (std::string(name) + ".FRA")).size(), 2000u);
  }
  std::ifstream kept(temp.path / "TWO.PCX");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
  EXPECT_EQ(ReadAll(temp.path / "TWO.FRA").size(), 2000u);
  std::ifstream log(temp.path / "zelvarin.log");
  const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("Filename = SET.PAR\r\n"), std::string::npos);
  EXPECT_NE(text.find("Name of PAR Entry = THREE\r\n"), std::string::npos);
}

// Entries whose view cannot be drawn are said and skipped; the run gives 1. The sound entry
// beside them is drawn.
TEST_F(ParBatchTest, EntriesWhoseViewCannotBeDrawnAreReportedAndTheRunGivesOne) {
  WriteText(temp.path / "D.PAR",
            "LAM { type=lambda center-mag=0.5/0.1/1e30 maxiter=30 }\r\n"
            "LETTER { type=mandel center-mag=-0.75/0.1x/1e30 }\r\n"
            "FAR { type=mandel center-mag=-0.75/0.1/9e499999/1e20 }\r\n"
            "GOOD { type=mandel center-mag=-0.75/0.1/1e3 maxiter=30 }\r\n");
  testing::internal::CaptureStderr();
  const int status = RunCommandLine({"D.PAR", "/DEMO"});
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(report.find("zelvarin: LAM: LAMBDA cannot be drawn this deep"), std::string::npos)
      << report;
  EXPECT_NE(report.find("zelvarin: LETTER: center-mag: its centre is not a number, skipped"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("zelvarin: FAR: center-mag: its width factor"), std::string::npos)
      << report;
  EXPECT_EQ(report.find("GOOD"), std::string::npos) << report;
}

// The batch list holds the browser's 100 rows; a longer file says what is left undrawn.
TEST_F(ParBatchTest, AFileOfMoreEntriesThanTheListHoldsSaysSoAndGivesOne) {
  for (const int entries : {100, 101}) {
    SCOPED_TRACE(entries);
    std::string par;
    for (int entry = 1; entry <= entries; ++entry) {
      par += "E" + std::to_string(entry) + " { type=mandel maxiter=2 }\r\n";
    }
    WriteText(temp.path / "MANY.PAR", par);
    testing::internal::CaptureStderr();
    const int status = RunCommandLine({"MANY.PAR", "/DEMO"});
    const std::string report = testing::internal::GetCapturedStderr();
    if (entries == 100) {
      EXPECT_EQ(status, 0) << report;
      EXPECT_EQ(report, "");
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_NE(report.find("zelvarin: MANY.PAR: has 101 entries; a batch run draws the first 100"),
                std::string::npos)
          << report;
    }
  }
}

// On the screen, a deep view of a type that is not drawn deep rings the bell and keeps why, for
// the box after the menu action.
TEST_F(BatchDrawingTest, ADeepViewOfATypeNotDrawnDeepSaysWhyOnTheScreen) {
  ASSERT_EQ(graphics::vesaScreen.SetModeByIndex(1), 0);
  engine::SetFractalType(static_cast<std::uint16_t>(engine::FractalTypeByName("LAMBDA")));
  engine::SetWindow(0, 0, 320, 200);
  engine::SetVideoMode(1, 8);
  engine::SetMaxIter(30);
  ASSERT_TRUE(engine::SetDeepView("0.5", "0.1", 1e30L));
  shellState.viewFault.clear();
  engine::SetCalcPosition(0, 0);
  RunDrawingSequence(true);
  EXPECT_NE(shellState.viewFault.find("LAMBDA cannot be drawn this deep"), std::string::npos)
      << shellState.viewFault;
  shellState.viewFault.clear();
  engine::ClearDeepView();
}

TEST_F(ParBatchTest, DemoWritesNothingButTheLog) {
  WriteText(temp.path / "SET.PAR", kThreeEntries);
  RunCommandLine({"SET.PAR", "/DEMO", "/LOG"});
  EXPECT_FALSE(std::filesystem::exists(temp.path / "ONE.PCX"));
  EXPECT_FALSE(std::filesystem::exists(temp.path / "ONE.FRA"));
  EXPECT_TRUE(std::filesystem::exists(temp.path / "zelvarin.log"));
}

TEST_F(ParBatchTest, VideoOptionSetsTheEntriesMode) {
  WriteText(temp.path / "SET.PAR", "BIG { type=mandel maxiter=10 }\r\n");
  RunCommandLine({"SET.PAR", "/VIDEO=SF7"});
  const auto picture = ReadAll(temp.path / "BIG.PCX");
  ASSERT_GT(picture.size(), 128u);
  EXPECT_EQ(Word(picture, 8), 1023);
  EXPECT_EQ(Word(picture, 10), 767);
}

TEST_F(ParBatchTest, EntryNamesNeverLeaveTheCurrentDirectory) {
  std::filesystem::create_directory(temp.path / "in");
  WriteText(temp.path / "in" / "SET.PAR", "../X { type=mandel maxiter=10 }\r\n");
  RunCommandLine({"in/SET.PAR"});
  EXPECT_FALSE(std::filesystem::exists(temp.path.parent_path() / "X.PCX"));
  EXPECT_TRUE(std::filesystem::exists(temp.path / "._X.PCX"));
}

// The pixels of a PNG as 8-bit RGB.
std::vector<std::uint8_t> PngPixels(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = ReadAll(path);
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  EXPECT_TRUE(platform::DecodePngRgb(bytes.data(), bytes.size(), width, height, rgb)) << path;
  return rgb;
}

// An entry's Max Iteration past 65535 draws as it says; the value file saved beside the picture
// keeps 65535, and one line says so.
TEST_F(ParBatchTest, AWideMaxIterationDrawsWholeAndTheValueFileSaysItKeeps65535) {
  WriteText(temp.path / "W.PAR", "WIDE { type=mandel maxiter=200000 corners=2/3/2/3 }\r\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunCommandLine({"W.PAR", "/LOG"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zelvarin: WIDE.FRA: keeps Max Iteration 65535 at most; the picture was drawn with "
            "200000\n");
  EXPECT_EQ(engine::fractalParams.maxIter, 200000u);
  const std::vector<std::uint8_t> values = ReadAll(temp.path / "WIDE.FRA");
  ASSERT_EQ(values.size(), 2000u);
  EXPECT_EQ(Word(values, 2), 65535);
  std::ifstream log(temp.path / "zelvarin.log");
  const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("Max Iteration = 200000"), std::string::npos) << text;

  // Off-screen the PNG keeps the whole count and no value file is written.
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunCommandLine({"W.PAR", "/SIZE=8x8"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  files::PngPictureInfo info;
  ASSERT_EQ(files::ReadPngPicture((temp.path / "WIDE.PNG").string(), info),
            files::PngReadStatus::Ok);
  EXPECT_EQ(info.values.maxIter, 200000u);
}

// A value file keeps only the 80-bit corners of a deep view, which draw another picture; the
// entry's view goes into NAME.PNG beside the PCX instead, which draws it again, and each run
// says in one line which file holds it. An existing picture is kept and said to be.
TEST_F(ParBatchTest, ADeepEntryKeepsItsViewInAPngAndWritesNoValueFile) {
  WriteText(temp.path / "D.PAR",
            "SPIRAL { type=mandel maxiter=3000\r\n"
            " center-mag=-0.775683768009053797469483503934741045728246504615800394794952/"
            "0.136467368294690124733274409617848765197772111592467696407800/1e30\r\n }\r\n");
  const std::string why = "no value file, which would keep only the 80-bit corners";
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunCommandLine({"D.PAR"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zelvarin: SPIRAL.PNG: the values of this deep view, beside SPIRAL.PCX; " + why + "\n");
  EXPECT_TRUE(std::filesystem::exists(temp.path / "SPIRAL.PCX"));
  EXPECT_FALSE(std::filesystem::exists(temp.path / "SPIRAL.FRA"));
  const std::vector<std::uint8_t> drawn = PngPixels(temp.path / "SPIRAL.PNG");
  ASSERT_EQ(drawn.size(), 320u * 200u * 3u);
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i < drawn.size(); i += 3) {
    colours.insert(static_cast<std::uint32_t>(drawn[i] << 16 | drawn[i + 1] << 8 | drawn[i + 2]));
  }
  EXPECT_GT(colours.size(), 10u);

  testing::internal::CaptureStderr();
  EXPECT_EQ(RunCommandLine({"D.PAR"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zelvarin: SPIRAL.PCX: exists, kept\nzelvarin: SPIRAL.PNG: exists, kept; " + why +
                " of this deep view\n");

  // The PNG draws the same picture again from its values alone.
  engine::InitFractalParams();
  engine::ClearDeepView();
  std::filesystem::rename(temp.path / "SPIRAL.PNG", temp.path / "AGAIN.PNG");
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunCommandLine({"AGAIN.PNG"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(PngPixels(temp.path / "AGAIN.PNG"), drawn);

  // Off-screen the picture is a PNG with the values inside.
  std::filesystem::remove(temp.path / "SPIRAL.PCX");
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunCommandLine({"D.PAR", "/SIZE=64x40"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zelvarin: SPIRAL.PNG: holds the values of this deep view; " + why + "\n");
  EXPECT_FALSE(std::filesystem::exists(temp.path / "SPIRAL.FRA"));
}

// The same for a Julia entry whose parameter has more digits than 80 bits: a value file would
// keep only their rounding, so the PNG keeps the parameter, and one line says so; an entry of
// an 80-bit parameter writes its value file as before.
TEST_F(ParBatchTest, ADeepJuliaParameterKeepsItsDigitsInAPngAndWritesNoValueFile) {
  const std::string re = "-0.74543000000000000000000123";
  const std::string im = "0.11301000000000000000000456";
  WriteText(temp.path / "J.PAR",
            "DEEPJ { type=julia maxiter=40 params=" + re + "/" + im +
                " }\r\nPLAINJ { type=julia maxiter=40 params=" + "-0.74543/0.11301 }\r\n");
  const std::string why = "no value file, which would keep only the 80-bit parameter";
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunCommandLine({"J.PAR"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zelvarin: DEEPJ.PNG: the values of this deep Julia parameter, beside DEEPJ.PCX; " +
                why + "\n");
  EXPECT_FALSE(std::filesystem::exists(temp.path / "DEEPJ.FRA"));
  EXPECT_TRUE(std::filesystem::exists(temp.path / "PLAINJ.FRA"));
  files::PngPictureInfo info;
  ASSERT_EQ(files::ReadPngPicture((temp.path / "DEEPJ.PNG").string(), info),
            files::PngReadStatus::Ok);
  EXPECT_EQ(info.values.deepParameter, re + "/" + im);

  // Off-screen the picture holds the parameter itself.
  std::filesystem::remove(temp.path / "DEEPJ.PNG");
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunCommandLine({"J.PAR", "/SIZE=32x20"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zelvarin: DEEPJ.PNG: holds the values of this deep Julia parameter; " + why + "\n");
  EXPECT_FALSE(std::filesystem::exists(temp.path / "DEEPJ.FRA"));
}

TEST_F(ParBatchTest, WildcardsAndControlCharactersInEntryNamesBecomeUnderscores) {
  WriteText(temp.path / "SET.PAR", "A*B? { type=mandel maxiter=10 }\r\nC\x01 { type=mandel }\r\n");
  EXPECT_EQ(RunCommandLine({"SET.PAR"}), 0);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp.path)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"SET.PAR", "A_B_.PCX", "A_B_.FRA", "C_.PCX", "C_.FRA"}));
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

TEST_F(BatchDrawingTest, TheValuesColourMapGoesIntoThePicturesPalette) {
  {
    std::ofstream map(temp.path / "RED.MAP", std::ios::binary);
    for (int i = 0; i < 256; ++i) map << 252 << "  " << (i % 64) * 4 << "  " << 8 << "  \r\n";
  }
  engine::InitFractalParams();
  engine::SetMaxIter(20);
  engine::SetWindow(0, 0, 320, 200);
  engine::SetVideoMode(1, 8);
  engine::SetMapFile("RED.MAP");
  ASSERT_EQ(engine::SaveValues("M.FRA"), 0);
  RunCommandLine({"M.FRA"});
  const std::vector<std::uint8_t> picture = ReadAll(temp.path / "M.PCX");
  ASSERT_GT(picture.size(), 769u);
  const std::size_t tail = picture.size() - 768;
  ASSERT_EQ(picture[tail - 1], 12);
  for (const std::size_t i : {0u, 5u, 255u}) {
    EXPECT_EQ(picture[tail + 3 * i], 252) << i;
    EXPECT_EQ(picture[tail + 3 * i + 1], (i % 64) * 4) << i;
    EXPECT_EQ(picture[tail + 3 * i + 2], 8) << i;
  }
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

// A value file is taken as it stands; fields out of range must still draw safely.
TEST_F(BatchDrawingTest, AMalformedValueFileDrawsAsMandelInTheNormalStyle) {
  // With a test code other than MOD the Mandelbrot set is drawn by the power routine, as
  // MANDEL-POWER with power 2 and the MOD test draws it.
  engine::InitFractalParams();
  engine::SetFractalType(3);
  engine::SetMaxIter(30);
  engine::SetWindow(0, 0, 320, 200);
  engine::SetVideoMode(1, 8);
  ASSERT_EQ(engine::SaveValues("GOOD.FRA"), 0);
  RunCommandLine({"GOOD.FRA"});
  const auto good = ReadAll(temp.path / "GOOD.PCX");

  engine::SetFractalType(1);
  engine::PersistentBlock block{};
  engine::EncodePersistentBlock(engine::fractalParams, block);
  block[0] = 0xE7;  // type 999
  block[1] = 0x03;
  block[94] = 9;      // no such drawing style
  block[1719] = 77;   // no such bailout test
  block[1705] = 255;  // a map name longer than its 12 characters
  block[156] = 255;   // the outside red formula's length byte at its limit
  {
    std::ofstream out(temp.path / "BAD.FRA", std::ios::binary);
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(block.size()));
  }
  RunCommandLine({"BAD.FRA"});
  const auto bad = ReadAll(temp.path / "BAD.PCX");
  ASSERT_GT(bad.size(), 128u);
  EXPECT_EQ(engine::fractalParams.fractalType, 999);
  EXPECT_EQ(engine::fractalParams.mapFile.size(), 12u);
  EXPECT_EQ(engine::fractalParams.calcPosY, 200);
  // The formula text was not valid, so the drawing fell back to ITER: the same picture.
  EXPECT_EQ(bad, good);
}

TEST_F(BatchDrawingTest, EverySkippedOrUnsavedFileIsReportedAndTheRunGivesOne) {
  WriteValues("GOOD.FRA", 320, 200, 8, 1);
  std::ofstream(temp.path / "BAD.FRA") << "not two thousand bytes";
  std::ofstream(temp.path / "LONE.PCX") << "a picture without values";
  std::ofstream(temp.path / "EMPTY.PAR") << "; no entries\n";
  std::ofstream(temp.path / "NOTES.TXT") << "text";
  struct Case {
    std::vector<std::string> parameters;
    int status;
    std::string report;
  };
  const Case cases[] = {
      {{"GOOD.FRA", "/DEMO"}, 0, ""},
      {{"GOOD.FRA", "BAD.FRA", "/DEMO"}, 1, "zelvarin: BAD.FRA: not a value file, skipped\n"},
      {{"NONE*.FRA", "/DEMO"}, 1, "zelvarin: NONE*.FRA: no file matches, skipped\n"},
      {{"LONE.PCX", "/DEMO"}, 1, "zelvarin: LONE.PCX: no value file beside it, skipped\n"},
      {{"EMPTY.PAR", "/DEMO"},
       1,
       "zelvarin: EMPTY.PAR: no entry of a known fractal type, skipped\n"},
      {{"NOTES.TXT", "/DEMO"},
       1,
       "zelvarin: NOTES.TXT: not a picture, value or parameter file, skipped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters.front());
    testing::internal::CaptureStderr();
    const int status = RunCommandLine(c.parameters);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.report);
    EXPECT_EQ(status, c.status);
  }

  // A save that fails on a full disk names the picture.
  testing::internal::CaptureStderr();
  int status = 0;
  {
    testsupport::FileSizeLimit full(1024);
    status = RunCommandLine({"GOOD.FRA"});
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zelvarin: GOOD.PCX: the picture could not be saved\n");
  EXPECT_EQ(status, 1);
}

// Value files whose window fields sit at the 32-bit limits (the files in tests/shell/windows):
// each is drawn in every style and saved, ending in time and without an overflow.
TEST_F(BatchDrawingTest, ExtremeWindowFieldsEndInTime) {
  for (const auto& file : std::filesystem::directory_iterator(ZELVARIN_WINDOW_FILES)) {
    for (std::uint8_t style = 0; style <= 3; ++style) {
      SCOPED_TRACE(testing::Message() << file.path().filename() << " style " << int{style});
      std::vector<std::uint8_t> bytes = ReadAll(file.path());
      ASSERT_EQ(bytes.size(), 2000u);
      bytes[94] = style;
      {
        std::ofstream out(temp.path / "W.FRA", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
      }
      engine::InitEngine();
      RunCommandLine({"W.FRA"});
      EXPECT_EQ(engine::fractalParams.interrupted, 0);
    }
  }
}

// A value file and a parameter file drawn from another directory find the colour map that
// lies beside them.
TEST_F(BatchDrawingTest, AColourMapBesideTheDrawnFileIsFound) {
  std::filesystem::create_directory(temp.path / "gallery");
  {
    std::ofstream map(temp.path / "gallery" / "RED.MAP", std::ios::binary);
    for (int i = 0; i < 256; ++i) map << 252 << "  " << 0 << "  " << 8 << "  \r\n";
  }
  engine::InitFractalParams();
  engine::SetMaxIter(20);
  engine::SetWindow(0, 0, 320, 200);
  engine::SetVideoMode(1, 8);
  engine::SetMapFile("RED.MAP");
  ASSERT_EQ(engine::SaveValues("gallery/M.FRA"), 0);
  std::ofstream(temp.path / "gallery" / "SET.PAR")
      << "P { type=mandel maxiter=10 map=RED.MAP }\r\n";
  for (const auto& [parameter, picture] :
       {std::pair{"gallery/M.FRA", "gallery/M.PCX"}, std::pair{"gallery/SET.PAR", "P.PCX"}}) {
    SCOPED_TRACE(parameter);
    EXPECT_EQ(RunCommandLine({parameter}), 0);
    const std::vector<std::uint8_t> bytes = ReadAll(temp.path / picture);
    ASSERT_GT(bytes.size(), 769u);
    const std::size_t at = bytes.size() - 768 + 3 * 7;
    EXPECT_EQ(bytes[at], 252);
    EXPECT_EQ(bytes[at + 2], 8);
  }
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

// The corners of the values inside a PNG this program wrote.
struct PngCorners {
  long double xMin, yMin, xMax, yMax;
};
PngCorners CornersOf(const std::filesystem::path& path) {
  files::PngPictureInfo info;
  EXPECT_EQ(files::ReadPngPicture(path.string(), info), files::PngReadStatus::Ok) << path;
  files::ApplyPictureValues(info.values);
  const engine::FractalParams& values = engine::fractalParams;
  return {values.xMin, values.yMin, values.xMax, values.yMax};
}

// /SIZE= of a 4:3 value file at 16:9 widens its rectangle about the centre to square pixels
// (the PNG holds the widened values, which draw it again bit for bit, and the value file keeps
// its own); /STRETCH draws the rectangle as given, as a drawing of the values at that size does.
TEST_F(BatchDrawingTest, SizeGivesSquarePixelsAndStretchKeepsTheValuesRectangle) {
  engine::InitFractalParams();
  engine::SetMaxIter(40);
  engine::SetWindow(0, 0, 640, 480);
  engine::SetVideoMode(2, 8);
  engine::SetCorners(-2.5L, -1.5L, 1.5L, 1.5L);
  ASSERT_EQ(engine::SaveValues("A.FRA"), 0);
  ASSERT_EQ(RunCommandLine({"A.FRA", "/SIZE=96x54"}), 0);
  const PngCorners wide = CornersOf(temp.path / "A.PNG");
  const long double stepX = (wide.xMax - wide.xMin) / 96.0L;
  const long double stepY = (wide.yMax - wide.yMin) / 54.0L;
  EXPECT_NEAR(static_cast<double>(stepX / stepY), 1.0, 1e-15);
  // The height and the centre stay; the width grows from 4 to 3 * 96 / 54.
  EXPECT_EQ(wide.yMin, -1.5L);
  EXPECT_EQ(wide.yMax, 1.5L);
  EXPECT_NEAR(static_cast<double>(wide.xMin + wide.xMax), -1.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(wide.xMax - wide.xMin), 3.0 * 96.0 / 54.0, 1e-15);
  // The value file written back keeps the rectangle it was given.
  ASSERT_EQ(engine::LoadValues("A.FRA"), 0);
  EXPECT_EQ(engine::fractalParams.xMin, -2.5L);
  EXPECT_EQ(engine::fractalParams.xMax, 1.5L);
  const std::vector<std::uint8_t> widened = PngPixels(temp.path / "A.PNG");

  std::filesystem::rename(temp.path / "A.PNG", temp.path / "AGAIN.PNG");
  ASSERT_EQ(RunCommandLine({"AGAIN.PNG"}), 0);
  EXPECT_EQ(PngPixels(temp.path / "AGAIN.PNG"), widened);

  ASSERT_EQ(RunCommandLine({"A.FRA", "/SIZE=96x54", "/STRETCH"}), 0);
  const PngCorners stretchedCorners = CornersOf(temp.path / "A.PNG");
  EXPECT_EQ(stretchedCorners.xMin, -2.5L);
  EXPECT_EQ(stretchedCorners.xMax, 1.5L);
  const std::vector<std::uint8_t> stretched = PngPixels(temp.path / "A.PNG");
  EXPECT_NE(stretched, widened);
  // The same picture as the values drawn at that size as they are.
  ASSERT_EQ(engine::LoadValues("A.FRA"), 0);
  ASSERT_EQ(DrawOffscreenPicture("REF.PNG", "REF.PNG", "REF", 96, 54, 1, true),
            PictureOutcome::Saved);
  EXPECT_EQ(stretched, PngPixels(temp.path / "REF.PNG"));
}

}  // namespace
}  // namespace shell
