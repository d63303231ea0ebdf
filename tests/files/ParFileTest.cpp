#include "files/ParFile.h"

#include <gtest/gtest.h>

#include "tui/EditField.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "TempDirectory.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"

namespace files {
namespace {

using engine::fractalParams;
using engine::specialValues;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

class ParFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::InitEngine();
    engine::InitFractalParams();
    ResetParFile();
  }
  void TearDown() override { ResetParFile(); }

  // The text as the only entry of a file, read into the current values.
  static void ReadEntryText(const std::string& text) {
    WriteBytes("T.PAR", text);
    ReadParEntry("T.PAR", 1);
  }

  testsupport::TempDirectory dir;
};

// ---------------------------------------------------------------------------------------------
// Tokens

struct TokenCase {
  const char* line;
  struct Token {
    std::uint8_t code;
    const char* key;
    const char* value;
  };
  std::vector<Token> tokens;  // up to and including the end of the line or a comment
};

TEST_F(ParFileTest, NextTokenSplitsKeyAndValueAndLooksUpTheKey) {
  const TokenCase cases[] = {
      {"type=julia", {{parcode::kType, "TYPE", "JULIA"}, {parcode::kLineEnd, "", ""}}},
      {"maxiter = 100",
       {{parcode::kMaxIter, "MAXITER", ""},
        {parcode::kUnknown, "", ""},
        {parcode::kUnknown, "100", ""},
        {parcode::kLineEnd, "", ""}}},
      {"\tOutside=a=b==c\r", {{parcode::kOutside, "OUTSIDE", "ABC"}, {parcode::kLineEnd, "", ""}}},
      {"x { } ;map=a",
       {{parcode::kUnknown, "X", ""},
        {parcode::kEntryStart, "{", ""},
        {parcode::kEntryEnd, "}", ""},
        {parcode::kComment, "", ""}}},
      {"center-mag=1;2", {{parcode::kCenterMag, "CENTER-MAG", "1;2"}, {parcode::kLineEnd, "", ""}}},
      {"", {{parcode::kLineEnd, "", ""}}},
      {"\xE4\x80=\xFFz", {{parcode::kUnknown, "\xE4\x80", "\xFFZ"}, {parcode::kLineEnd, "", ""}}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.line);
    WriteBytes("T.PAR", std::string(c.line) + "\r\n");
    OpenParFile("T.PAR");
    ReadParLine();
    for (const TokenCase::Token& want : c.tokens) {
      NextToken();
      EXPECT_EQ(parFile.code, want.code);
      EXPECT_EQ(parFile.key.view(), want.key);
      EXPECT_EQ(parFile.value.view(), want.value);
    }
    CloseParFile();
  }
}

TEST_F(ParFileTest, EveryKeywordRowGivesItsCode) {
  for (const ParKeyword& row : kParKeywords) {
    if (row.key == ";") continue;  // a token that starts with ";" is a comment before lookup
    SCOPED_TRACE(std::string(row.key));
    WriteBytes("T.PAR", std::string(row.key) + "=1\n");
    OpenParFile("T.PAR");
    ReadParLine();
    NextToken();
    EXPECT_EQ(parFile.code, row.code);
    CloseParFile();
  }
}

TEST_F(ParFileTest, EntryStartIsABraceWithNoSemicolonBeforeIt) {
  struct Case {
    const char* line;
    bool start;
    std::uint16_t position;
  };
  const Case cases[] = {
      {"A { ; B", true, 3}, {"; A { B", false, 1}, {"no brace", false, 9}, {"{", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteBytes("T.PAR", std::string(c.line) + "\n");
    OpenParFile("T.PAR");
    ReadParLine();
    EXPECT_EQ(FindEntryStart(), c.start);
    EXPECT_EQ(parFile.position, c.position);
    CloseParFile();
  }
}

TEST_F(ParFileTest, LinesKeepTheirFirst255CharactersWithEitherLineEnd) {
  const std::string longLine(300, 'x');
  WriteBytes("T.PAR", longLine + "\r\nsecond\nthird\r\n");
  OpenParFile("T.PAR");
  ReadParLine();
  EXPECT_EQ(parFile.line.view(), longLine.substr(0, 255));
  ReadParLine();
  EXPECT_EQ(parFile.line.view(), "second");
  ReadParLine();
  EXPECT_EQ(parFile.line.view(), "third");
  EXPECT_FALSE(parFile.atEnd);
  ReadParLine();
  EXPECT_TRUE(parFile.atEnd);
  EXPECT_TRUE(parFile.line.empty());
  CloseParFile();
  EXPECT_FALSE(parFile.open);
}

TEST_F(ParFileTest, ADirectoryOrMissingFileReadsAsAtEnd) {
  std::filesystem::create_directory("D.PAR");
  for (const char* name : {"D.PAR", "MISSING.PAR"}) {
    SCOPED_TRACE(name);
    OpenParFile(name);
    EXPECT_TRUE(parFile.atEnd);
    ReadParLine();
    EXPECT_TRUE(parFile.atEnd);
    EXPECT_FALSE(FindEntryStart());
    ParList list;
    EXPECT_EQ(ListParEntries(name, list), 0);
    ReadParEntry(name, 1);
    EXPECT_EQ(fractalParams.fractalType, 1);
    EXPECT_EQ(fractalParams.maxIter, 50);
  }
}

// ---------------------------------------------------------------------------------------------
// Splitting values

TEST_F(ParFileTest, SplitNumbersSkipsInvalidTextsBeforeASlash) {
  struct Case {
    const char* value;
    std::array<Extended, 6> numbers;
    int count;
  };
  const Case cases[] = {
      {"1/2", {1, 2, 0, 0, 0, 0}, 2},
      {"1/x/3", {1, 3, 0, 0, 0, 0}, 2},
      {"", {0, 0, 0, 0, 0, 0}, 1},
      {"-2.5e1/ +.5/7.", {-25, 0.5L, 7, 0, 0, 0}, 3},
      {"1/2/3/4/5/6/7/8", {1, 2, 3, 4, 5, 6}, 7},
      {"////x", {0, 0, 0, 0, 0, 0}, 1},
      {"1/1e99999/2/0x10/inf", {1, 2, 0, 0, 0, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const ParNumbers got = SplitNumbers(c.value);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(got.numbers[i], c.numbers[i]) << "slot " << i;
    EXPECT_EQ(got.count, c.count);
  }
}

TEST_F(ParFileTest, SplitNamesCutsAtSlashes) {
  ParNames got = SplitNames("SIN/COS");
  EXPECT_EQ(got.count, 2);
  EXPECT_EQ(got.names[0].view(), "SIN");
  EXPECT_EQ(got.names[1].view(), "COS");
  got = SplitNames("A/B/C/D/E/F/G/H" + std::string(40, 'X'));
  EXPECT_EQ(got.count, 7);
  EXPECT_EQ(got.names[5].view(), "F");
  got = SplitNames(std::string(40, 'Y'));
  EXPECT_EQ(got.names[0].view(), std::string(25, 'Y'));
}

TEST_F(ParFileTest, NumberConversionsFollowTheNumericFieldPattern) {
  struct IntCase {
    const char* text;
    bool valid;
    std::uint16_t value;
  };
  const IntCase ints[] = {{"100", true, 100},     {"  -1", true, 0xFFFF}, {"+7", true, 7},
                          {"65636", true, 100},   {"", false, 0},         {"1.0", false, 0},
                          {"12x", false, 0},      {"-", false, 0},        {"1 ", false, 0},
                          {"165536", true, 34464}};
  for (const IntCase& c : ints) {
    SCOPED_TRACE(c.text);
    std::uint16_t value = 4242;
    EXPECT_EQ(tui::ParseInteger(c.text, value), c.valid);
    EXPECT_EQ(value, c.valid ? c.value : 4242);
  }
  struct RealCase {
    const char* text;
    bool valid;
    Extended value;
  };
  const RealCase reals[] = {{"2.5", true, 2.5L},  {" -1e2", true, -100}, {".5", true, 0.5L},
                            {"3.", true, 3},      {"1E+3", true, 1000},  {"e5", false, 0},
                            {"1e", false, 0},     {"nan", false, 0},     {"0x1p3", false, 0},
                            {"1e5000", false, 0}, {"", false, 0},        {"1.2.3", false, 0}};
  for (const RealCase& c : reals) {
    SCOPED_TRACE(c.text);
    Extended value = 42.0L;
    EXPECT_EQ(tui::ParseReal(c.text, value), c.valid);
    EXPECT_EQ(value, c.valid ? c.value : 42.0L);
  }
}

// ---------------------------------------------------------------------------------------------
// Keys

struct KeyCase {
  const char* entry;
  std::function<void()> prepare;  // may be empty
  std::function<void()> check;
};

TEST_F(ParFileTest, EachKeySetsItsValues) {
  const KeyCase cases[] = {
      {"type=julia",
       {},
       [] {
         EXPECT_EQ(fractalParams.fractalType, 5);
         EXPECT_EQ(fractalParams.xMin, -2.0L);
         EXPECT_EQ(fractalParams.params[0], 0.325L);
       }},
      {"type=nosuchtype", {}, [] { EXPECT_EQ(fractalParams.fractalType, 1); }},
      {"maxiter=100", {}, [] { EXPECT_EQ(fractalParams.maxIter, 100); }},
      {"maxiter=x", {}, [] { EXPECT_EQ(fractalParams.maxIter, 50); }},
      {"maxiter = 100", {}, [] { EXPECT_EQ(fractalParams.maxIter, 50); }},
      {"corners=-2/1",
       {},
       [] {
         EXPECT_EQ(fractalParams.xMin, -2.0L);
         EXPECT_EQ(fractalParams.xMax, 1.0L);
         EXPECT_EQ(fractalParams.yMin, 0.0L);
         EXPECT_EQ(fractalParams.yMax, 0.0L);
       }},
      {"corners=1/2/3/4",
       {},
       [] {
         EXPECT_EQ(fractalParams.xMin, 1.0L);
         EXPECT_EQ(fractalParams.xMax, 2.0L);
         EXPECT_EQ(fractalParams.yMin, 3.0L);
         EXPECT_EQ(fractalParams.yMax, 4.0L);
       }},
      {"center-mag=0/0/1",
       {},
       [] {
         EXPECT_EQ(fractalParams.xMin, -4.0L / 3.0L);
         EXPECT_EQ(fractalParams.xMax, 4.0L / 3.0L);
         EXPECT_EQ(fractalParams.yMin, -1.0L);
         EXPECT_EQ(fractalParams.yMax, 1.0L);
       }},
      {"center-mag=1/1/0",
       {},
       [] {
         EXPECT_EQ(fractalParams.xMin, -2.0L);
         EXPECT_EQ(fractalParams.yMax, 1.5L);
       }},
      {"center-mag=1/1", {}, [] { EXPECT_EQ(fractalParams.xMax, 1.0L); }},
      {"params=1/2/3/4",
       {},
       [] {
         EXPECT_EQ(fractalParams.params, (std::array<Extended, 4>{1, 2, 3, 4}));
       }},
      {"colors=@my.map", {}, [] { EXPECT_EQ(fractalParams.mapFile.view(), "MY.MAP"); }},
      {"colors=a@b@c", {}, [] { EXPECT_EQ(fractalParams.mapFile.view(), "B@C"); }},
      {"colors=000", {}, [] { EXPECT_EQ(fractalParams.mapFile.view(), ""); }},
      {"map=verylongname.map", {}, [] { EXPECT_EQ(fractalParams.mapFile.view(), "VERYLONGNAME"); }},
      {"bailout=2.5e1", {}, [] { EXPECT_EQ(fractalParams.bailout, 25.0L); }},
      {"bailout=1e99999", {}, [] { EXPECT_EQ(fractalParams.bailout, 4.0L); }},
      {"biomorph=3",
       {},
       [] {
         EXPECT_EQ(fractalParams.fractalType, 2);
         EXPECT_EQ(specialValues.biomorphColor, 3);
       }},
      {"type=mandel biomorph=3",
       {},
       [] {
         EXPECT_EQ(fractalParams.fractalType, 2);
         EXPECT_EQ(specialValues.biomorphColor, 3);
       }},
      {"biomorph=3 type=mandel", {}, [] { EXPECT_EQ(fractalParams.fractalType, 1); }},
      {"type=julia biomorph=x",
       {},
       [] {
         EXPECT_EQ(fractalParams.fractalType, 6);
         EXPECT_EQ(specialValues.biomorphColor, 1);
       }},
      {"type=skat biomorph=-2",
       {},
       [] {
         EXPECT_EQ(fractalParams.fractalType, 9);
         EXPECT_EQ(specialValues.biomorphColor, -2);
       }},
      {"invert=2/0.5/-0.5",
       {},
       [] {
         EXPECT_EQ(specialValues.invertFactor, 2.0L);
         EXPECT_EQ(specialValues.invertX, 0.5L);
         EXPECT_EQ(specialValues.invertY, -0.5L);
         EXPECT_EQ(fractalParams.invert, 1);
       }},
      {"type=fn*fn function=sin/cos",
       {},
       [] {
         EXPECT_EQ(engine::FunctionName(fractalParams.functionCodes[0]), "SIN");
         EXPECT_EQ(engine::FunctionName(fractalParams.functionCodes[1]), "COS");
         EXPECT_EQ(fractalParams.functionCodes[2], 13);
       }},
      {"function=sin/nope/tan/exp/log/sqr/cos",
       {},
       [] {
         EXPECT_EQ(engine::FunctionName(fractalParams.functionCodes[1]), "IDENT");
         EXPECT_EQ(engine::FunctionName(fractalParams.functionCodes[3]), "EXP");
       }},
      {"potential=300.9/-20.5",
       {},
       [] {
         EXPECT_EQ(specialValues.potentialMaxColor, 300);
         EXPECT_EQ(specialValues.potentialSlope, -20);
         EXPECT_EQ(fractalParams.outsideRed.view(), "POT");
         EXPECT_EQ(fractalParams.outsideBlue.view(), "POT");
       }},
      {"decomp=x", [] { specialValues.decompColors = 7; },
       [] {
         EXPECT_EQ(specialValues.decompColors, 256);
         EXPECT_EQ(fractalParams.outsideRed.view(), "DECOM");
         EXPECT_EQ(fractalParams.outsideGreen.view(), "DECOM");
         EXPECT_EQ(fractalParams.outsideBlue.view(), "DECOM");
         EXPECT_EQ(fractalParams.insideRed.view(), "0");
       }},
      {"decomp=12", {}, [] { EXPECT_EQ(specialValues.decompColors, 12); }},
      {"bailoutest=manr", {}, [] { EXPECT_EQ(fractalParams.bailoutTest, 6); }},
      {"bailoutest=bogus", [] { fractalParams.bailoutTest = 3; },
       [] { EXPECT_EQ(fractalParams.bailoutTest, 0); }},
      {"reset", {}, [] { EXPECT_EQ(fractalParams.maxIter, 150); }},
      {"maxiter=99 corners=1/2/3/4 type=julia",
       {},
       [] {
         EXPECT_EQ(fractalParams.maxIter, 99);
         EXPECT_EQ(fractalParams.xMin, -2.0L);  // TYPE after CORNERS resets them
       }},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.entry);
    SetUp();
    if (c.prepare) c.prepare();
    ReadEntryText(std::string("E {\r\n") + c.entry + "\r\n}\r\n");
    c.check();
  }
}

TEST_F(ParFileTest, AFormulaThatDoesNotParseKeepsTheColoursFormula) {
  ReadEntryText("E { inside=iter outside=sin(real }\n");
  EXPECT_EQ(fractalParams.insideRed.view(), "ITER");
  EXPECT_EQ(fractalParams.insideBlue.view(), "ITER");
  EXPECT_EQ(fractalParams.outsideRed.view(), "ITER");  // the start text "iter", now as printed
  EXPECT_EQ(fractalParams.outsideGreen.view(), "ITER");
  EXPECT_EQ(fractalParams.outsideRed.view(), fractalParams.outsideBlue.view());
}

// ---------------------------------------------------------------------------------------------
// Entries and the listing

TEST_F(ParFileTest, ReadParEntryPicksTheNthEntryAndStopsAtItsBrace) {
  const std::string file =
      "junk type=skat\r\n"
      "A { ; type=julia\r\n"
      "maxiter=11\r\n"
      "} maxiter=12\r\n"
      "between maxiter=13\r\n"
      "B {\r\n"
      "  type=lambda ; maxiter=14\r\n"
      "  maxiter=15 } maxiter=16\r\n"
      "maxiter=17\r\n";
  struct Case {
    int entry;
    int type;
    int maxIter;
  };
  const Case cases[] = {{1, 1, 11}, {2, 21, 15}, {3, 1, 50}, {0, 1, 50}, {-1, 1, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    SetUp();
    WriteBytes("T.PAR", file);
    ReadParEntry("T.PAR", c.entry);
    EXPECT_EQ(fractalParams.fractalType, c.type);
    EXPECT_EQ(fractalParams.maxIter, c.maxIter);
    EXPECT_FALSE(parFile.open);
    EXPECT_TRUE(parFile.atEnd);
  }
}

TEST_F(ParFileTest, ListingSkipsEntriesWithoutAKnownTypeButCountsThem) {
  WriteBytes("T.PAR", "A {\r\n maxiter=5\r\n}\r\nB {\r\n type=mandel\r\n}\r\n");
  ParList list;
  ASSERT_EQ(ListParEntries("T.PAR", list), 1);
  EXPECT_EQ(list[0].entryNumber, 2);
  EXPECT_EQ(list[0].name.view(), "B");
}

TEST_F(ParFileTest, ListingNamesComeFromTheStartLine) {
  struct Case {
    const char* startLine;
    const char* name;
  };
  const Case cases[] = {{"MANDELBROT.SET {  ; x", "MANDELBR"},
                        {"A.B {", "AB"},
                        {"my entry.par { ; c", "MYENTRYP"},
                        {"a.b.c {", "AB.C"},
                        {"{ ; nameless", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startLine);
    WriteBytes("T.PAR", std::string(c.startLine) + "\r\n type=julia\r\n }\r\n");
    ParList list;
    ASSERT_EQ(ListParEntries("T.PAR", list), 1);
    EXPECT_EQ(list[0].entryNumber, 1);
    EXPECT_EQ(list[0].name.view(), c.name);
  }
}

TEST_F(ParFileTest, ListingStopsAfter100Rows) {
  std::string file;
  for (int i = 0; i < 130; ++i) file += "E" + std::to_string(i) + " { type=julia }\n";
  WriteBytes("T.PAR", file);
  ParList list;
  ASSERT_EQ(ListParEntries("T.PAR", list), 100);
  EXPECT_EQ(list[99].entryNumber, 100);
  EXPECT_EQ(list[99].name.view(), "E99");
}

// One-line entries carry their type on the start line; the type is found there, and the next
// entry is not swallowed by the search.
TEST_F(ParFileTest, EntryTypeCountsTheTokensAfterTheBraceOnTheStartLine) {
  WriteBytes("T.PAR",
             "A { type=mandel maxiter=200 }\n"
             "B { type=julia }\n"
             "C {\n"
             " type=sqr(fn)\n"
             "}\n"
             "D { maxiter=3 ; type=julia\n"
             "}\n"
             "E { type=lambda\n");
  OpenParFile("T.PAR");
  std::vector<std::string> types;
  for (;;) {
    do ReadParLine();
    while (!parFile.atEnd && !FindEntryStart());
    if (parFile.atEnd) break;
    types.push_back(GetEntryType());
  }
  CloseParFile();
  EXPECT_EQ(types, (std::vector<std::string>{"MANDEL", "JULIA", "SQR(FN)", "NO", "LAMBDA"}));

  ParList list;
  ASSERT_EQ(ListParEntries("T.PAR", list), 4);
  EXPECT_EQ(list[0].entryNumber, 1);
  EXPECT_EQ(list[1].entryNumber, 2);
  EXPECT_EQ(list[2].entryNumber, 3);
  EXPECT_EQ(list[3].entryNumber, 5);
  EXPECT_EQ(list[3].name.view(), "E");

  ReadParEntry("T.PAR", 1);
  EXPECT_EQ(fractalParams.fractalType, 1);
  EXPECT_EQ(fractalParams.maxIter, 200);
  ReadParEntry("T.PAR", 2);
  EXPECT_EQ(fractalParams.fractalType, 5);
  EXPECT_EQ(fractalParams.maxIter, 200);
}

// An entry without its "}" ends where the next entry starts, so listing numbers and the
// entries read for them stay the same.
TEST_F(ParFileTest, AMissingBraceEndsTheEntryAtTheNextStartLine) {
  WriteBytes("T.PAR",
             "A {\n"
             " maxiter=77\n"
             "B {\n"
             " type=julia\n"
             "}\n");
  ReadParEntry("T.PAR", 1);
  EXPECT_EQ(fractalParams.maxIter, 77);
  EXPECT_EQ(fractalParams.fractalType, 1);

  ParList list;
  ASSERT_EQ(ListParEntries("T.PAR", list), 1);
  EXPECT_EQ(list[0].entryNumber, 2);
  EXPECT_EQ(list[0].name.view(), "B");
  ReadParEntry("T.PAR", list[0].entryNumber);
  EXPECT_EQ(fractalParams.fractalType, 5);
}

// ---------------------------------------------------------------------------------------------
// Malformed files

TEST_F(ParFileTest, MalformedEntriesApplyOnlyTheirValidKeys) {
  struct Case {
    const char* name;
    std::string file;
    int type;
    int maxIter;
  };
  const std::string nul("\0", 1);
  const Case cases[] = {
      {"LF line ends", "A {\ntype=julia\nmaxiter=9\n}\n", 5, 9},
      {"no final line end", "A {\ntype=julia\nmaxiter=9", 5, 9},
      {"no brace at all", "A {\nmaxiter=9\ntype=julia", 5, 9},
      {"key beyond character 255 is lost",
       "A { maxiter=9 " + std::string(260, 'x') + " type=julia\n}\n", 1, 9},
      {"long line before the entry", std::string(5000, '{') + "\nA {\nmaxiter=9\n}\n", 1, 50},
      {"keys without =", "A {\ntype julia maxiter\n}\n", 1, 50},
      {"many = and /", "A {\nmaxiter====9 corners=1////2///3//4/5/6/7/8/9/10\n}\n", 1, 9},
      {"numbers that do not convert", "A {\nmaxiter=9x bailout=1e bailout=-- maxiter=0x10\n}\n", 1,
       50},
      {"NUL and high bytes", "A {" + nul + "type=julia\xFF\n" + nul + "maxiter=9\x80=\n}\n", 1, 50},
      {"NUL separates tokens", "A {\n" + nul + "maxiter=9" + nul + "type=julia\n}\n", 5, 9},
      {"empty file", "", 1, 50},
      {"only a brace", "{", 1, 50},
      {"CR alone separates tokens", "A {\rtype=julia\rmaxiter=9\r}", 5, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    WriteBytes("T.PAR", c.file);
    ReadParEntry("T.PAR", 1);
    EXPECT_EQ(fractalParams.fractalType, c.type);
    EXPECT_EQ(fractalParams.maxIter, c.maxIter);
    EXPECT_EQ(fractalParams.bailout, engine::FractalType(c.type).bailout);
    ParList list;
    EXPECT_LE(ListParEntries("T.PAR", list), 1);
  }
}

// ---------------------------------------------------------------------------------------------
// The writer

TEST_F(ParFileTest, WriteParEntryAppendsTheExampleEntryByteForByte) {
  const std::string existing = "OLD { type=mandel }\r\n";
  WriteBytes("MY.PAR", existing);
  engine::SetFractalType(3);
  engine::SetMaxIter(255);
  engine::SetBailout(4);
  engine::SetCorners(-2, -1.5L, 2, 1.5L);
  engine::SetParams(3, 0, 0, 0);
  WriteParEntry("MY.PAR", "MYPOWER", "my comment");
  EXPECT_EQ(ReadBytes("MY.PAR"),
            existing +
                "\r\n"
                "MYPOWER {  ; my comment\r\n"
                "type=MANDEL-POWER   maxiter=255   bailout=4\r\n"
                "corners=-2.00000000000000/2.00000000000000/-1.50000000000000/1.50000000000000\r\n"
                "params=3.00000000000000\r\n"
                " }\r\n");
}

TEST_F(ParFileTest, WriteParEntryCreatesAFileWithTheOptionalLines) {
  engine::SetFractalType(26);  // FN*FN: two functions, no parameters
  engine::SetMaxIter(1000);
  engine::SetBailout(-64.9L);
  engine::SetCorners(-0.25L, 0, 1e-20L, -0.0L);
  engine::SetMapFile("blues.map");
  engine::SetBailoutTest("manh");
  engine::SetFunction(1, "sin");
  engine::SetFunction(2, "cosh");
  WriteParEntry("NEW.PAR", "E", "");
  EXPECT_EQ(ReadBytes("NEW.PAR"),
            "E {  ; \r\n"
            "type=FN*FN   maxiter=1000   bailout=-64\r\n"
            "corners=-0.25000000000000/0.00000000000000/0.00000000000000/0.00000000000000\r\n"
            "map=blues.map\r\n"
            "bailoutest=MANH\r\n"
            "function=SIN/COSH\r\n"
            " }\r\n");
}

TEST_F(ParFileTest, RealsBeyondTheFixedPointRangeAreWrittenInExponentForm) {
  EXPECT_EQ(FormatParReal(-2.5L), "-2.50000000000000");
  EXPECT_EQ(FormatParReal(123456789012.5L), "123456789012.50000000000000");
  EXPECT_EQ(FormatParReal(-1e300L), "-1.00000000000000E+300");
  Extended back = 0;
  ASSERT_TRUE(tui::ParseReal(FormatParReal(-1e300L), back));
  EXPECT_EQ(back, -1e300L);
}

TEST_F(ParFileTest, AWrittenEntryReadsBackToTheSameValues) {
  struct Case {
    const char* name;
    std::function<void()> set;
  };
  const Case cases[] = {
      {"JULIA-POWER",
       [] {
         engine::SetFractalType(7);
         engine::SetParams(0.3125L, -0.0625L, 3, 0);
       }},
      {"LAMBDAFN",
       [] {
         engine::SetFractalType(18);
         engine::SetParams(-1.75L, 1024.5L, 0, 0);
         engine::SetFunction(1, "EXP");
         engine::SetMapFile("FIRE.MAP");
         engine::SetBailoutTest("BIO");
       }},
      {"FN*FN",
       [] {
         engine::SetFractalType(26);
         engine::SetFunction(1, "TANH");
         engine::SetFunction(2, "RECIP");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.set();
    engine::SetMaxIter(4321);
    engine::SetBailout(100);
    engine::SetCorners(-1.5L, -0.75L, 2.25L, 0.875L);
    engine::PersistentBlock written{};
    engine::EncodePersistentBlock(fractalParams, written);
    std::filesystem::remove("RT.PAR");
    WriteParEntry("RT.PAR", "RT", "round trip");

    SetUp();
    ReadParEntry("RT.PAR", 1);
    engine::PersistentBlock read{};
    engine::EncodePersistentBlock(fractalParams, read);
    EXPECT_EQ(read, written);
  }
}

}  // namespace
}  // namespace files
