/*
 * Checks the text that batch runs write to their log, byte by byte. The free-standing tests cover
 * the start line and the four-line entry, which is built from the global fractal parameters and
 * shellState, so those are set before each call. The fixture tests open a log through OpenBatchLog
 * under a fixed date, close it, and compare the whole file with the expected header and lines.
 */
#include "shell/batch/BatchLog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TempDirectory.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "shell/program/ShellState.h"

namespace shell {
namespace {

// Binary mode keeps the CR LF pairs, so the comparisons also check the line ends.
std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LogStartLine, DayAndMonthRightAlignedWithBlanks) {
  struct Case {
    platform::DosDate date;
    const char* line;
  };
  const Case cases[] = {
      {{1996, 12, 5}, " Starting at  5.12.1996"},
      {{1997, 3, 5}, " Starting at  5. 3.1997"},
      {{2024, 10, 25}, " Starting at 25.10.2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LogStartLine(c.date), c.line);
  }
}

TEST(WriteLogEntry, FourLinesOfTheCurrentValues) {
  struct Case {
    std::uint16_t type;
    std::uint16_t maxIter;
    platform::Extended bailout, xMin, xMax, yMin, yMax, calcTotal;
    std::vector<std::string> lines;
  };
  // The rule that ends an entry has 70 dashes, while the header's rules have 71 equals signs.
  const std::string dashes(70, '-');
  // Times are minutes.seconds:hundredths: 75.4 s gives 1.15:40, 3600 s stays 60.00:00 without
  // hours, and 59.999 s is cut to 0.59:99, not rounded up. Type 999 is logged as MANDEL, and
  // -1e-16 keeps its minus sign though all 15 decimals are zero.
  const Case cases[] = {
      {5,
       50,
       4,
       -2,
       2,
       -2,
       2,
       75.4L,
       {"Fractal Typ   = JULIA  Calculation Time = 1.15:40",
        "Max Iteration = 50  Bailout = 4.000000",
        "Corner Values =  xmin=-2.000000000000000 xmax=2.000000000000000 "
        "ymin=-2.000000000000000 ymax=2.000000000000000",
        dashes}},
      {26,
       65535,
       1e20L,
       -0.75L,
       0.1L,
       -1e-16L,
       1.5L,
       3600,
       {"Fractal Typ   = FN*FN  Calculation Time = 60.00:00",
        "Max Iteration = 65535  Bailout = 100000000000000000000.000000",
        "Corner Values =  xmin=-0.750000000000000 xmax=0.100000000000000 "
        "ymin=-0.000000000000000 ymax=1.500000000000000",
        dashes}},
      {999,
       2,
       1e-7L,
       -1234.5L,
       1234.5L,
       0,
       0,
       59.999L,
       {"Fractal Typ   = MANDEL  Calculation Time = 0.59:99",
        "Max Iteration = 2  Bailout = 0.000000",
        "Corner Values =  xmin=-1234.500000000000000 xmax=1234.500000000000000 "
        "ymin=0.000000000000000 ymax=0.000000000000000",
        dashes}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    testsupport::TempDirectory temp;
    engine::InitFractalParams();
    engine::fractalParams.fractalType = c.type;
    engine::SetMaxIter(c.maxIter);
    engine::SetBailout(c.bailout);
    // SetCorners takes both minima before the maxima, unlike the order of the fields in Case.
    engine::SetCorners(c.xMin, c.yMin, c.xMax, c.yMax);
    shellState.calcTotal = c.calcTotal;
    EXPECT_EQ(LogEntryLines(), c.lines);

    platform::DosTextFile log;
    ASSERT_TRUE(log.Create("entry.log"));
    WriteLogEntry(log);
    ASSERT_TRUE(log.Close());
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\r\n";
    EXPECT_EQ(ReadAll("entry.log"), expected);
  }
}

// The fixed date is shared by the whole process, so TearDown clears it again for later tests.
class BatchLogTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetFixedDate(platform::DosDate{1997, 3, 5}); }
  void TearDown() override { platform::SetFixedDate(std::nullopt); }
  testsupport::TempDirectory temp;
  const std::string header =
      std::string(71, '=') + "\r\n" + std::string(BannerText()) + "\r\n Starting at  5. 3.1997\r\n";
};

TEST_F(BatchLogTest, ANewLogStartsWithTheHeader) {
  platform::DosTextFile log;
  ASSERT_TRUE(OpenBatchLog(log));
  WriteLogFileName(log, "MOON.FRA");
  WriteLogParEntryName(log, "FIRST");
  ASSERT_TRUE(log.Close());
  EXPECT_EQ(
      ReadAll("zelvarin.log"),
      header + std::string(71, '=') + "\r\nFilename = MOON.FRA\r\nName of PAR Entry = FIRST\r\n");
}

// The existing log has an upper-case name; it is continued under that spelling, with its old text
// kept in front of the new header.
TEST_F(BatchLogTest, AnExistingLogIsContinuedAfterAnEmptyLine) {
  std::ofstream("ZELVARIN.LOG", std::ios::binary) << "old\r\n";
  platform::DosTextFile log;
  ASSERT_TRUE(OpenBatchLog(log));
  ASSERT_TRUE(log.Close());
  EXPECT_EQ(ReadAll("ZELVARIN.LOG"), "old\r\n\r\n" + header);
}

}  // namespace
}  // namespace shell
