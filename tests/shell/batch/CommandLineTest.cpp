/*
 * Checks how command-line words are sorted into options, masks and errors, and what a run leaves
 * on the text screen, on stderr, in the log and in the engine's parameters. The parsing, naming
 * and clock helpers are pure lookups driven by tables of cases, while whole runs go through
 * RunCommandLine under a fixture. Those runs communicate through global state, so the order inside
 * a test matters: the screen is cleared before a run and read after it, and parameters are reset
 * between saving and loading. Relative file names land in the fixture's temporary directory, which
 * is where the tests look for results.
 */
#include "shell/batch/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "TempDirectory.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "platform/TextConsole.h"
#include "platform/Time.h"
#include "shell/batch/BatchLog.h"
#include "shell/program/ShellState.h"

namespace shell {
namespace {

// Rows count from 1, as on screen, so row 2 starts kTextColumns cells into the memory. Trailing
// blanks are dropped because a cleared cell and a printed space read the same.
std::string ScreenRow(int row) {
  std::string text;
  const std::uint8_t* memory = platform::TextMemory();
  for (int column = 0; column < platform::kTextColumns; ++column) {
    // Each cell takes two bytes with the character first, hence the factor 2; the attribute byte
    // after it is skipped.
    text.push_back(static_cast<char>(memory[((row - 1) * platform::kTextColumns + column) * 2]));
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Expected lines need the same trimming as ScreenRow applies, or a help line ending in spaces
// could not match its row.
std::string RightTrimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Binary mode keeps the size exactly that of the content, which matters where a file's length
// decides whether it loads. The unnamed stream closes at the end of the statement, so the file is
// complete on return.
void Touch(const std::filesystem::path& path, const std::string& content = "x") {
  std::ofstream(path, std::ios::binary) << content;
}

TEST(ParseBatchOptions, VideoKeywordsDemoAndLog) {
  struct Case {
    std::vector<std::string> parameters;
    bool demo, log, videoGiven;
    int videoRow;
  };
  // SF5, SF6 and SF7 give rows 2, 3 and 4. An empty or unreadable value still sets videoGiven but
  // leaves row 1, so the row alone cannot tell whether the option was present. Of two /VIDEO=
  // options the later decides: SF9 then SF6 gives 3. Keywords ignore case but must match whole, so
  // /DEMOX and /LOGS set nothing.
  const Case cases[] = {
      {{"*.PAR"}, false, false, false, 1},
      {{"*.PAR", "/VIDEO=SF7"}, false, false, true, 4},
      {{"/VIDEO=SF8", "*.PAR"}, false, false, true, 1},
      {{"/VIDEO="}, false, false, true, 1},
      {{"/VIDEO=XYZ"}, false, false, true, 1},
      {{"/video=sf5"}, false, false, true, 2},
      {{"/VIDEO=F3"}, false, false, true, 1},
      {{"/VIDEO=SF9", "/VIDEO=SF6"}, false, false, true, 3},
      {{"/Demo", "x", "/lOg"}, true, true, false, 1},
      {{"/DEMOX", "/LOGS"}, false, false, false, 1},
  };
  for (const Case& c : cases) {
    // back() needs a non-empty list, so a case without parameters cannot be added here.
    SCOPED_TRACE(c.parameters.back());
    const BatchOptions options = ParseBatchOptions(c.parameters);
    EXPECT_EQ(options.demo, c.demo);
    EXPECT_EQ(options.log, c.log);
    EXPECT_EQ(options.videoGiven, c.videoGiven);
    EXPECT_EQ(options.videoRow, c.videoRow);
  }
}

TEST(IsOption, OptionsAreNotFileNames) {
  struct Case {
    const char* parameter;
    bool option;
  };
  // A leading slash is not enough to make an option: a further slash or an extension, as in
  // /DEMO.FRA, leaves the word a file name.
  const Case cases[] = {{"/DEMO", true},       {"/log", true},        {"/Video=SF5", true},
                        {"/h", true},          {"/?", true},          {"*.FRA", false},
                        {"/tmp/*.fra", false}, {"my pic.fra", false}, {"/DEMO.FRA", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    EXPECT_EQ(IsOption(c.parameter), c.option);
  }
}

// Written as an option and none of the program's: /PGN, -x, --size=3. Masks that look like paths
// stay masks, and a movie's option is an option (it has a message of its own).
TEST(IsUnknownOption, OptionsOfNoKindAreToldFromMasks) {
  struct Case {
    const char* parameter;
    bool unknown;
  };
  // A dot after "=" does not turn a word into a file name, so /Foo=1.5 is unknown while /DEMO.FRA
  // is a mask. Lower-case /png and /tmp may be paths and pass, as do a lone "-" and "/".
  const Case cases[] = {{"/PGN", true},       {"-x", true},          {"--size=3", true},
                        {"/Foo=1.5", true},   {"/DEMO", false},      {"/png", false},
                        {"--help", false},    {"-V", false},         {"/FPS=3", false},
                        {"/DEMO.FRA", false}, {"/tmp/*.fra", false}, {"/tmp", false},
                        {"*.FRA", false},     {"-", false},          {"/", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    EXPECT_EQ(IsUnknownOption(c.parameter), c.unknown);
  }
}

class CommandLineTest : public ::testing::Test {
 protected:
  // Engine, shell and screen state are global and outlive a test, so each test starts by putting
  // them back.
  void SetUp() override {
    engine::InitEngine();
    engine::InitFractalParams();
    ResetShellState();
    platform::SetTextAttribute(7);
    platform::ConsoleClear();
  }
  // GoogleTest builds a new fixture object for each test, so the directory is fresh and a log
  // found there can only come from the current test.
  testsupport::TempDirectory temp;
};

TEST_F(CommandLineTest, HelpAnywhereShowsTheHelpScreenAndWritesNoLog) {
  for (const char* help : {"/h", "/H", "/?"}) {
    SCOPED_TRACE(help);
    // Without this, the help text left by the previous pass would satisfy the comparison.
    platform::ConsoleClear();
    RunCommandLine({"*.FRA", "/LOG", help});
    const std::vector<std::string> lines = HelpScreenLines();
    ASSERT_EQ(lines.size(), 14u);
    for (int row = 1; row <= 14; ++row) {
      EXPECT_EQ(ScreenRow(row), RightTrimmed(lines[static_cast<std::size_t>(row - 1)]));
    }
    EXPECT_FALSE(std::filesystem::exists(temp.path / "zelvarin.log"));
  }
  // The loop compares the screen with HelpScreenLines itself and would accept wrong wording in
  // both; these literals pin the text.
  EXPECT_EQ(HelpScreenLines()[1], "ZELVARIN file(s) /Options");
  EXPECT_EQ(HelpScreenLines()[8], "                         * SF8 1024x768  * SF9 1280x1024");
  EXPECT_EQ(HelpScreenLines()[13], BannerText());
}

TEST_F(CommandLineTest, GnuHelpAndVersionOptions) {
  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    platform::ConsoleClear();
    EXPECT_EQ(RunCommandLine({"*.FRA", help}), 0);
    EXPECT_EQ(ScreenRow(2), RightTrimmed(HelpScreenLines()[1]));
  }
  for (const char* version : {"--version", "-V"}) {
    SCOPED_TRACE(version);
    platform::ConsoleClear();
    // The version request wins over /PGN, which otherwise ends a run with status 2.
    EXPECT_EQ(RunCommandLine({version, "/PGN"}), 0);
    EXPECT_EQ(ScreenRow(1), "zelvarin 2.10");
  }
  EXPECT_NE(BannerText().find(" V 2.10 "), std::string_view::npos);
  EXPECT_FALSE(std::filesystem::exists(temp.path / "zelvarin.log"));
}

// A command line that cannot be what the user meant: one line that names the problem, status 2,
// nothing drawn and no log.
TEST_F(CommandLineTest, UnknownOptionsAndRunsWithoutFilesGiveOneLineAndTwo) {
  Touch(temp.path / "X.FRA");
  struct Case {
    std::vector<std::string> parameters;
    std::string line;
  };
  const std::string unknown = ": not an option of this program (zelvarin /? lists them)\n";
  const std::string noFile =
      "zelvarin: no file given; name the files to draw (zelvarin /? shows how)\n";
  // X.FRA exists, so the failures of the lines that name it come from their options. The message
  // quotes the offending word as typed, and a line made up of options alone counts as having no
  // file.
  const Case cases[] = {
      {{"X.FRA", "/PGN", "/LOG"}, "zelvarin: /PGN" + unknown},
      {{"-x", "X.FRA"}, "zelvarin: -x" + unknown},
      {{"X.FRA", "/MOVIE=3", "--frames=2"}, "zelvarin: --frames=2" + unknown},
      {{"/SIZE=640x480", "/LOG"}, noFile},
      {{"/DEMO"}, noFile},
      {{"X.FRA", "/FPS=25"}, "zelvarin: /FPS=25: used only with /MOVIE= (zelvarin /? shows how)\n"},
      {{"X.FRA", "/MOVIE=0"},
       "zelvarin: /MOVIE=0: the frames from one key frame to the next, 1 to 100000\n"},
  };
  for (const Case& c : cases) {
    // The modulo keeps one-word cases in range: 1 % 1 is 0, so /DEMO is shown twice, while longer
    // lists show their second word.
    SCOPED_TRACE(c.parameters[0] + " " + c.parameters[1 % c.parameters.size()]);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunCommandLine(c.parameters), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_FALSE(std::filesystem::exists(temp.path / "zelvarin.log"));
    EXPECT_FALSE(std::filesystem::exists(temp.path / "X.PCX"));
  }
}

TEST_F(CommandLineTest, EntriesAreDrawnAsTheirFirstExistingFileInTheMasksDirectory) {
  std::filesystem::create_directory(temp.path / "Sub");
  // A directory whose name matches *.FRA; it must not turn up among the entries.
  std::filesystem::create_directory(temp.path / "D.FRA");
  Touch(temp.path / "A.FRA");
  Touch(temp.path / "A.PAR");
  Touch(temp.path / "b.fra");
  Touch(temp.path / "b.txt");
  Touch(temp.path / "my pic.fra");
  Touch(temp.path / "averylongname.fra");
  Touch(temp.path / "lonely.txt");
  Touch(temp.path / "Sub/c.fra");
  Touch(temp.path / "Sub/c.pcx");
  Touch(temp.path / "c.par");  // in the current directory: not the mask's

  struct Expected {
    std::string base;
    std::optional<BatchKind> kind;
  };
  struct Case {
    const char* mask;
    std::string directory;
    std::vector<Expected> entries;
  };
  // The kind depends on which files share the base, not on the one matched: A.FRA is classified by
  // A.PAR, and c.fra by c.pcx. Each matching file gives an entry, so b.* yields B twice, for b.fra
  // and b.txt. Bases come back in capitals and in order, while the directory keeps the mask's own
  // spelling and separator.
  const Case cases[] = {
      {"*.FRA",
       "",
       {{"A", BatchKind::ParameterFile},
        {"AVERYLONGNAME", BatchKind::Values},
        {"B", BatchKind::Values},
        {"MY PIC", BatchKind::Values}}},
      {"b.*", "", {{"B", BatchKind::Values}, {"B", BatchKind::Values}}},
      {"lonely.txt", "", {{"LONELY", std::nullopt}}},
      {"sub/*.fra", "sub/", {{"C", BatchKind::Picture}}},
      {"SUB\\C.*", "SUB\\", {{"C", BatchKind::Picture}, {"C", BatchKind::Picture}}},
      {"none*.fra", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    const std::vector<BatchEntry> entries = FindBatchEntries(c.mask);
    ASSERT_EQ(entries.size(), c.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].directory, c.directory);
      EXPECT_EQ(entries[i].base, c.entries[i].base);
      EXPECT_EQ(ClassifyBatchEntry(entries[i]), c.entries[i].kind);
    }
  }
}

TEST_F(CommandLineTest, AValuesEntryIsLoadedFromTheMasksDirectory) {
  std::filesystem::create_directory(temp.path / "pics");
  engine::SetMaxIter(321);
  engine::SetFractalType(12);
  ASSERT_EQ(engine::SaveValues("pics/moon.fra"), error::kNone);
  Touch(temp.path / "bad.fra", std::string(1999, 'x'));
  // Puts the defaults back after saving, so that 321 and 12 can only reappear by being read from
  // the file.
  engine::InitFractalParams();

  // Runs before the good file: once 321 is loaded, a skipped file would no longer show as the
  // default 50.
  RunCommandLine({"bad.fra", "/DEMO"});
  EXPECT_EQ(engine::fractalParams.maxIter, 50) << "a file of the wrong size is skipped";
  RunCommandLine({"PICS/*.FRA", "/DEMO"});
  EXPECT_EQ(engine::fractalParams.maxIter, 321);
  EXPECT_EQ(engine::fractalParams.fractalType, 12);
}

TEST_F(CommandLineTest, AMaskThatFindsNothingLeavesALogWithItsHeaderOnly) {
  platform::SetFixedDate(platform::DosDate{1996, 12, 5});
  RunCommandLine({"nothing*.fra", "/log"});
  // The fixed date is global too, so it is released before anything else reads the clock.
  platform::SetFixedDate(std::nullopt);
  std::ifstream in(temp.path / "zelvarin.log", std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
  // The day is padded to two places, giving " 5.12.1996" after the space that follows "at".
  // Reading in binary keeps the CR LF pairs visible.
  EXPECT_EQ(log, std::string(71, '=') + "\r\n" + std::string(BannerText()) +
                     "\r\n Starting at  5.12.1996\r\n");
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

// The name helpers batch runs and movies share: a found entry's base must name its files again
// (".PAR" has base ""), while what a movie is called keeps a leading-dot name whole.
TEST(EntryNames, BaseStemAndSafeNameOfEdgeNames) {
  struct Case {
    std::string_view path;
    std::string_view entryBase;
    std::string_view stem;
  };
  // EntryBase cuts at the last dot wherever it stands, so DIR.X/NAME becomes DIR. FileStem first
  // drops the directory or drive, then the extension, and leaves a name alone when its only dot
  // leads it.
  const Case cases[] = {
      {"ZOOM.PAR", "ZOOM", "ZOOM"},     {".PAR", "", ".PAR"},
      {"A.B.FRA", "A.B", "A.B"},        {".A.PNG", ".A", ".A"},
      {"NOEXT", "NOEXT", "NOEXT"},      {"KEYS/ZOOM.FRA", "KEYS/ZOOM", "ZOOM"},
      {"C:ZOOM.FRA", "C:ZOOM", "ZOOM"}, {"DIR\\A.FRA", "DIR\\A", "A"},
      {"DIR.X/NAME", "DIR", "NAME"},    {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryBase(c.path), c.entryBase) << c.path;
    EXPECT_EQ(FileStem(c.path), c.stem) << c.path;
  }
  EXPECT_EQ(SafeFileName("A/B\\C:D*E?F", "X"), "A_B_C_D_E_F");
  // The explicit length covers T and two control characters, each replaced by its own underscore.
  EXPECT_EQ(SafeFileName(std::string_view("T\x01\x7F", 3), "X"), "T__");
  // Names that cannot serve as a file, ".." and the empty one, are replaced by the second
  // argument.
  EXPECT_EQ(SafeFileName("..", "ENTRY3"), "ENTRY3");
  EXPECT_EQ(SafeFileName("", "MOVIE"), "MOVIE");
  EXPECT_EQ(SafeFileName(".HIDDEN", "MOVIE"), ".HIDDEN");
}

TEST(FormatClock, RoundsAsAskedAndShowsNoNumberForTimesThatMeanNothing) {
  // The default rounding cuts the fraction off. Nearest has to round before splitting into fields:
  // 3599.5 becomes 3600 and carries into 1:00:00 instead of showing 60 seconds.
  EXPECT_EQ(FormatClock(59.6), "0:59");
  EXPECT_EQ(FormatClock(59.6, ClockRounding::Nearest), "1:00");
  EXPECT_EQ(FormatClock(3599.4, ClockRounding::Nearest), "59:59");
  EXPECT_EQ(FormatClock(3599.5, ClockRounding::Nearest), "1:00:00");
  // 7384 is 2 * 3600 + 3 * 60 + 4; minutes gain a leading zero once hours are shown.
  EXPECT_EQ(FormatClock(7384.9), "2:03:04");
  EXPECT_EQ(FormatClock(0.0), "0:00");
  EXPECT_EQ(FormatClock(-1.0), "--:--");
  EXPECT_EQ(FormatClock(std::numeric_limits<double>::quiet_NaN()), "--:--");
  EXPECT_EQ(FormatClock(std::numeric_limits<double>::infinity()), "--:--");
  // Finite, but beyond the range of a 64-bit integer, so it gets the same dashes as infinity.
  EXPECT_EQ(FormatClock(1e20), "--:--");
}

}  // namespace
}  // namespace shell
