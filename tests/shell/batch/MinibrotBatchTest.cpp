// The command line's minibrot path "START /FIND=N": its options, the entries it writes (each
// level's centre a nucleus the test finds by its own Newton search), the movie road through
// them, and its exit statuses.
#include "shell/batch/MinibrotBatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NucleusNewton.h"
#include "TempDirectory.h"
#include "shell/ProgramRunner.h"

namespace {

using programrun::RunZelvarin;

const char* const kZoomPar =
    "WIDE {\r\n  type=MANDEL maxiter=300 corners=-2.6/1.0/-1.0125/1.0125\r\n"
    "  outside=ITER*3 inside=0\r\n  }\r\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(MinibrotBatch, BadOptionsAreNamed) {
  struct Case {
    std::vector<std::string> parameters;
    const char* problem;  // the start of the line; "" for sound options
  };
  const Case cases[] = {
      {{"A.PAR", "/FIND=3"}, ""},
      {{"/find=1000", "A.PAR", "/SIZE=640x480"}, ""},
      {{"A.PAR", "/FIND=0"}, "/FIND=0: the number of levels"},
      {{"A.PAR", "/FIND=1001"}, "/FIND=1001: the number of levels"},
      {{"A.PAR", "/FIND=3x"}, "/FIND=3x: the number of levels"},
      {{"A.PAR", "/FIND="}, "/FIND=: the number of levels"},
      {{"A.PAR", "/FIND=-2"}, "/FIND=-2: the number of levels"},
      {{"/FIND=2"}, "/FIND= needs the file"},
      {{"A.PAR", "B.PAR", "/FIND=2"}, "/FIND= starts from one file"},
      {{"A.PAR", "/FIND=2", "/AA=2"}, "/AA=2: not used with /FIND="},
      {{"A.PAR", "/FIND=2", "/MOVIE=5"}, "/MOVIE=5: not used with /FIND="},
      {{"/data/A.PAR", "/FIND=2"}, ""},
      {{"A.PAR", "/FIND=2", "/SIZE=0x5"}, "/SIZE=0x5"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& parameter : c.parameters) shown += parameter + " ";
    SCOPED_TRACE(shown);
    shell::FindOptions options;
    const std::string problem = shell::ParseFindOptions(c.parameters, options);
    EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem) << problem;
    if (std::string(c.problem).empty()) {
      EXPECT_EQ(problem, "");
    }
  }
}

TEST(MinibrotBatch, WritesAPathOfNucleiThatTheMovieRoadFliesDown) {
  testsupport::TempDirectory temp;
  std::ofstream("ZOOM.PAR", std::ios::binary) << kZoomPar;
  const programrun::Outcome found = RunZelvarin(std::nullopt, std::nullopt, "ZOOM.PAR /FIND=6");
  ASSERT_EQ(found.exitCode, 0) << found.err;
  // One line per level.
  const std::vector<std::string> reports = Lines(found.err);
  ASSERT_EQ(reports.size(), 6u) << found.err;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].rfind("zelvarin: WIDE_" + std::to_string(i + 1) + ": period ", 0), 0u)
        << reports[i];
  }
  // The start and six levels, each a nucleus of its period: the test's own Newton search from
  // the written centre stays there, to a thousandth of a pixel of a 720-row picture.
  const std::vector<std::string> lines = Lines(programrun::ReadFile("WIDE_FIND.PAR"));
  int entries = 0;
  int deep = 0;
  int period = 0;
  for (const std::string& line : lines) {
    if (line.find(" {") != std::string::npos) ++entries;
    if (const std::size_t at = line.find("; a minibrot of period "); at != std::string::npos) {
      period = std::stoi(line.substr(at + 23));
    }
    if (line.rfind("outside=", 0) == 0) {
      EXPECT_EQ(line, "outside=ITER*3.0000");
    }
    if (line.rfind("center-mag=", 0) != 0) continue;
    ++deep;
    const std::string value = line.substr(11);
    const std::size_t first = value.find('/');
    const std::size_t second = value.find('/', first + 1);
    const std::string x = value.substr(0, first);
    const std::string y = value.substr(first + 1, second - first - 1);
    const long double magnification = std::strtold(value.c_str() + second + 1, nullptr);
    nucleustest::Nucleus own;
    nucleustest::OwnNewton(x, y, period, 2, own);
    const long double pixel = 2.0L / magnification / 720.0L;
    engine::MpfrReal gap(nucleustest::kTestBits);
    mpfr_set_str(gap, x.c_str(), 10, MPFR_RNDN);
    mpfr_sub(gap, gap, own.x, MPFR_RNDN);
    EXPECT_LT(std::fabs(mpfr_get_ld(gap, MPFR_RNDN)), 1e-3L * pixel) << line;
    mpfr_set_str(gap, y.c_str(), 10, MPFR_RNDN);
    mpfr_sub(gap, gap, own.y, MPFR_RNDN);
    EXPECT_LT(std::fabs(mpfr_get_ld(gap, MPFR_RNDN)), 1e-3L * pixel) << line;
  }
  EXPECT_EQ(entries, 7);
  // The deepest levels lie beyond the 80-bit corners at 1280 x 720.
  EXPECT_GE(deep, 1);

  // The entries are the key frames of a movie: 6 steps of 2 frames and the last.
  const programrun::Outcome movie =
      RunZelvarin(std::nullopt, std::nullopt, "WIDE_FIND.PAR /MOVIE=2 /SIZE=32x18");
  EXPECT_EQ(movie.exitCode, 0) << movie.err;
  EXPECT_TRUE(std::filesystem::exists("WIDE_00013.PNG"));
  EXPECT_FALSE(std::filesystem::exists("WIDE_00014.PNG"));
}

TEST(MinibrotBatch, NothingFoundIsStatusOneAndAStartWithoutMinibrotsTwo) {
  testsupport::TempDirectory temp;
  std::ofstream("FAR.PAR", std::ios::binary)
      << "FAR {\r\n  type=MANDEL maxiter=100 corners=2/4/2/4\r\n  }\r\n";
  std::ofstream("JUL.PAR", std::ios::binary)
      << "JUL {\r\n  type=JULIA maxiter=100 corners=-2/2/-1.5/1.5\r\n  }\r\n";
  const programrun::Outcome far = RunZelvarin(std::nullopt, std::nullopt, "FAR.PAR /FIND=2");
  EXPECT_EQ(far.exitCode, 1);
  EXPECT_EQ(far.err,
            "zelvarin: FAR_1: no point of the set near the centre of FAR; the path ends there\n");
  // The path so far (the start) is written all the same.
  EXPECT_TRUE(std::filesystem::exists("FAR_FIND.PAR"));
  const programrun::Outcome julia = RunZelvarin(std::nullopt, std::nullopt, "JUL.PAR /FIND=2");
  EXPECT_EQ(julia.exitCode, 2);
  EXPECT_NE(julia.err.find("minibrots are found for MANDEL"), std::string::npos) << julia.err;
  EXPECT_FALSE(std::filesystem::exists("JUL_FIND.PAR"));
  const programrun::Outcome missing = RunZelvarin(std::nullopt, std::nullopt, "NONE.PAR /FIND=2");
  EXPECT_EQ(missing.exitCode, 2);
  const programrun::Outcome bad = RunZelvarin(std::nullopt, std::nullopt, "FAR.PAR /FIND=0");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.err, "zelvarin: /FIND=0: the number of levels is a whole number from 1 to 1000\n");
}

}  // namespace
