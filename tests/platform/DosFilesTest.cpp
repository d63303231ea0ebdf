#include "platform/DosFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "TempDirectory.h"

namespace {

using platform::attribute::kAll;
using platform::attribute::kDirectory;
using platform::attribute::kFiles;
using platform::attribute::kHidden;
using platform::attribute::kReadOnly;
using testsupport::TempDirectory;

struct Found {
  std::string name;
  std::uint8_t attribute;
};

std::vector<Found> Search(std::string_view mask, std::uint8_t attributes) {
  std::vector<Found> found;
  platform::DosSearch search;
  for (bool ok = platform::DosFindFirst(mask, attributes, search); ok;
       ok = platform::DosFindNext(search)) {
    found.push_back({search.name, search.attribute});
  }
  return found;
}

std::set<std::string> Names(const std::vector<Found>& found) {
  std::set<std::string> names;
  for (const Found& f : found) names.insert(f.name);
  return names;
}

TEST(DosWildcardMatch, FollowsDosRules) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "MOON.PCX", true},
      {"*.*", "README", true},
      {"*.*", ".HIDDEN", true},
      {"*", "README", true},
      {"*.FRA", "A.FRA", true},
      {"*.FRA", "A.FRAX", false},
      {"*.FRA", "FRA", false},
      {"*.fra", "A.FRA", true},
      {"ZELVA???.FRA", "ZELVA001.FRA", true},
      {"ZELVA???.FRA", "ZELVA01.FRA", false},
      {"?.PAR", "AB.PAR", false},
      {"A*B", "AXXB", true},
      {"A*B", "AXXBC", false},
      {"MOON.*", "MOON", true},
      {"MOON.*", "MOON.PCX", true},
      {"MOON.*", "MOONS", false},
      {"MOON.PCX", "MOON.PCX", true},
      {"MOON.PCX", "MOON.PCY", false},
      {"*A*A*A*", "BANANA", true},
      {"*A*A*A*A*", "BANANA", false},
      {"LONG NAME*", "LONG NAME WITH BLANKS.FRA", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " vs " + c.name);
    EXPECT_EQ(platform::DosWildcardMatch(c.mask, c.name), c.matches);
  }
}

class DosFilesTest : public ::testing::Test {
 protected:
  void Write(const std::string& hostName, const std::string& content = "x") {
    std::ofstream(temp.path / hostName, std::ios::binary) << content;
  }
  std::string Read(const std::string& hostName) {
    std::ifstream in(temp.path / hostName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::set<std::string> HostNames() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  TempDirectory temp;
};

TEST_F(DosFilesTest, OpensFilesWhateverTheCaseOfTheirNames) {
  std::filesystem::create_directory(temp.path / "Pics");
  Write("moon.pcx", "moon");
  Write("Pics/Sun.Fra", "sun");
  struct Case {
    const char* dosName;
    const char* content;  // nullptr: must not open
  };
  const Case cases[] = {
      {"moon.pcx", "moon"},     {"MOON.PCX", "moon"},    {"Moon.Pcx", "moon"},
      {"PICS\\SUN.FRA", "sun"}, {"pics/sun.fra", "sun"}, {"./PICS/../MOON.PCX", "moon"},
      {"MOON.PCY", nullptr},    {"PICS", nullptr},       {"NOPE\\SUN.FRA", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    platform::DosFile file;
    const bool opened = file.OpenRead(c.dosName);
    ASSERT_EQ(opened, c.content != nullptr);
    if (!opened) continue;
    std::string content(static_cast<std::size_t>(file.Size()), '\0');
    ASSERT_TRUE(file.Read(content.data(), content.size()));
    EXPECT_EQ(content, c.content);
  }
}

TEST_F(DosFilesTest, HostPathKeepsTheProgramsSpellingOfMissingParts) {
  std::filesystem::create_directory(temp.path / "Pics");
  EXPECT_EQ(platform::HostPath("PICS\\NEW.FRA"), "Pics/NEW.FRA");
  EXPECT_EQ(platform::HostPath("MISSING\\NEW.FRA"), "MISSING/NEW.FRA");
}

// A written name takes the one spelling on disk, else its own; no other spelling is touched.
TEST_F(DosFilesTest, AWriteKeepsTheOneSpellingOnDiskAndNeverRemovesAnother) {
  struct Case {
    const char* name;
    std::vector<const char*> before;  // each holds "old " and its own name
    bool append;
    const char* written;  // the file that holds "new" afterwards
  };
  const Case cases[] = {
      {"no spelling yet", {}, false, "MOON.FRA"},
      {"one other spelling", {"moon.fra"}, false, "moon.fra"},
      {"the exact spelling among others", {"MOON.FRA", "moon.fra"}, false, "MOON.FRA"},
      {"two other spellings", {"moon.fra", "Moon.Fra"}, false, "MOON.FRA"},
      {"an append to one other spelling", {"moon.fra"}, true, "moon.fra"},
      {"an append beside two others", {"moon.fra", "Moon.Fra"}, true, "MOON.FRA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : HostNames()) std::filesystem::remove(temp.path / name);
    for (const char* name : c.before) Write(name, std::string("old ") + name);
    if (c.append) {
      platform::DosTextFile text;
      ASSERT_TRUE(text.Append("MOON.FRA"));
      ASSERT_TRUE(text.Write("new"));
      ASSERT_TRUE(text.Close());
    } else {
      platform::DosFile file;
      ASSERT_TRUE(file.Create("MOON.FRA"));
      ASSERT_TRUE(file.Write("new", 3));
      ASSERT_TRUE(file.Close());
    }
    std::set<std::string> expected{c.written};
    for (const char* name : c.before) {
      expected.insert(name);
      if (std::string_view(name) == c.written) continue;
      EXPECT_EQ(Read(name), std::string("old ") + name);
    }
    EXPECT_EQ(HostNames(), expected);
    const bool existed = std::find_if(c.before.begin(), c.before.end(), [&](const char* name) {
                           return std::string_view(name) == c.written;
                         }) != c.before.end();
    EXPECT_EQ(Read(c.written),
              c.append && existed ? std::string("old ") + c.written + "new" : "new");
  }
}

TEST(IsDosName, RefusesWildcardsControlCharactersAndWhatDosNamesDoNotHold) {
  for (const char* good : {"MOON", "moon.pcx", "A-B_C", "ZELVA001.PCX",
                           "\x81"
                           "BER"}) {
    EXPECT_TRUE(platform::IsDosName(good)) << good;
  }
  for (const char* bad : {"", ".", "..", "A*", "B?", "A\x01", "C|D", "E<F", "G\"H", "I+J", "K,L",
                          "M;N", "O=P", "Q[R]", "S/T", "U\\V", "W:X"}) {
    EXPECT_FALSE(platform::IsDosName(bad)) << bad;
  }
}

TEST_F(DosFilesTest, NoFileIsCreatedWithAWildcardOrControlCharacterInItsName) {
  for (const char* name : {"A*.PCX", "B?.FRA", "C\x07.MAP"}) {
    SCOPED_TRACE(name);
    platform::DosFile file;
    EXPECT_FALSE(file.Create(name));
    platform::DosTextFile text;
    EXPECT_FALSE(text.Create(name));
    EXPECT_FALSE(text.Append(name));
  }
  EXPECT_TRUE(std::filesystem::is_empty(temp.path));
}

TEST_F(DosFilesTest, CreateTruncatesAndReadReportsShortReads) {
  Write("DATA.BIN", "0123456789");
  platform::DosFile file;
  ASSERT_TRUE(file.Create("data.bin"));
  ASSERT_TRUE(file.Write("abcdef", 6));
  ASSERT_TRUE(file.Seek(2));
  ASSERT_TRUE(file.Write("XY", 2));
  EXPECT_EQ(file.Position(), 4);
  EXPECT_EQ(file.Size(), 6);
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(Read("DATA.BIN"), "abXYef");

  ASSERT_TRUE(file.OpenRead("DATA.BIN"));
  char buffer[10] = {};
  std::size_t got = 0;
  EXPECT_TRUE(file.Read(buffer, sizeof buffer, &got));
  EXPECT_EQ(got, 6u);
  ASSERT_TRUE(file.Seek(0));
  EXPECT_FALSE(file.Read(buffer, sizeof buffer)) << "without a count a short read fails";
}

TEST_F(DosFilesTest, ADirectoryDoesNotOpenAsAFile) {
  std::filesystem::create_directory(temp.path / "sub");
  platform::DosFile file;
  EXPECT_FALSE(file.OpenRead("SUB"));
  platform::DosTextFile text;
  EXPECT_FALSE(text.OpenRead("sub"));
  EXPECT_FALSE(text.Append("sub"));
}

TEST_F(DosFilesTest, SearchReturnsUpperCaseNamesAndDirectoriesOnlyWhenAsked) {
  std::filesystem::create_directory(temp.path / "maps");
  Write("moon.pcx");
  Write("README");
  Write(".hidden");

  EXPECT_EQ(Names(Search("*.*", kFiles)), (std::set<std::string>{"MOON.PCX", "README", ".HIDDEN"}));
  EXPECT_EQ(Names(Search("*.*", kAll)),
            (std::set<std::string>{".", "..", "MAPS", "MOON.PCX", "README", ".HIDDEN"}));
  EXPECT_TRUE(Search("*.*", kFiles & ~kHidden).size() == 2u) << "hidden files need 02h";

  for (const Found& f : Search("*.*", kAll)) {
    SCOPED_TRACE(f.name);
    const bool directory = f.name == "." || f.name == ".." || f.name == "MAPS";
    EXPECT_EQ((f.attribute & kDirectory) != 0, directory);
    EXPECT_EQ((f.attribute & kHidden) != 0, f.name == ".HIDDEN");
    if (f.name == "." || f.name == "..") {
      EXPECT_EQ(f.attribute, kDirectory);
    }
  }
}

TEST_F(DosFilesTest, ReadOnlyFilesCarryAttribute01) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every file";
  Write("locked.fra");
  ::chmod((temp.path / "locked.fra").c_str(), 0444);
  const auto found = Search("LOCKED.FRA", kFiles);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].attribute & kReadOnly, kReadOnly);
}

TEST_F(DosFilesTest, AMaskWithADirectorySearchesThatDirectory) {
  std::filesystem::create_directory(temp.path / "Pics");
  Write("Pics/a.fra");
  Write("Pics/b.pcx");
  Write("c.fra");
  struct Case {
    const char* mask;
    std::set<std::string> names;
  };
  const Case cases[] = {
      {"pics/*.fra", {"A.FRA"}},
      {"PICS\\*.FRA", {"A.FRA"}},
      {"*.fra", {"C.FRA"}},
      {"nothere/*.fra", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(Names(Search(c.mask, kFiles)), c.names);
  }
  const std::string absolute = "C:" + (temp.path / "PICS").string() + "\\*.*";
  EXPECT_EQ(Names(Search(absolute, kFiles)), (std::set<std::string>{"A.FRA", "B.PCX"}));
}

TEST_F(DosFilesTest, TextFilesAreWrittenWithCrLfAndReadWithEitherEnd) {
  platform::DosTextFile out;
  ASSERT_TRUE(out.Create("LOG.TXT"));
  ASSERT_TRUE(out.WriteLine("first"));
  ASSERT_TRUE(out.Write("sec"));
  ASSERT_TRUE(out.WriteLine("ond"));
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(Read("LOG.TXT"), "first\r\nsecond\r\n");

  ASSERT_TRUE(out.Append("log.txt"));
  ASSERT_TRUE(out.WriteLine("third"));
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(Read("LOG.TXT"), "first\r\nsecond\r\nthird\r\n");

  Write("mixed.txt", "crlf\r\nlf\n\r\nlone\rcr\nlast");
  platform::DosTextFile in;
  ASSERT_TRUE(in.OpenRead("MIXED.TXT"));
  std::vector<std::string> lines;
  std::string line;
  while (in.ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"crlf", "lf", "", "lone\rcr", "last"}));
  EXPECT_TRUE(in.AtEnd());
  EXPECT_FALSE(in.Failed());
}

TEST_F(DosFilesTest, ReadLineDropsCharactersBeyondTheLimit) {
  Write("long.txt", std::string(300, 'a') + "\r\nnext\r\n");
  platform::DosTextFile in;
  ASSERT_TRUE(in.OpenRead("long.txt"));
  std::string line;
  ASSERT_TRUE(in.ReadLine(line));
  EXPECT_EQ(line, std::string(255, 'a'));
  ASSERT_TRUE(in.ReadLine(line, 2));
  EXPECT_EQ(line, "ne");
  EXPECT_FALSE(in.ReadLine(line));
}

TEST_F(DosFilesTest, AppendCreatesAMissingFile) {
  platform::DosTextFile out;
  ASSERT_TRUE(out.Append("zelvarin.log"));
  ASSERT_TRUE(out.WriteLine("x"));
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(Read("zelvarin.log"), "x\r\n");
}

TEST_F(DosFilesTest, DeleteChangeDirectoryAndFreeSpace) {
  Write("gone.fra");
  std::filesystem::create_directory(temp.path / "Sub");
  EXPECT_TRUE(platform::DosDeleteFile("GONE.FRA"));
  EXPECT_FALSE(platform::DosDeleteFile("GONE.FRA"));
  EXPECT_FALSE(platform::DosDeleteFile("SUB")) << "directories are not deleted";

  const std::string start = platform::DosCurrentDirectory();
  EXPECT_EQ(std::filesystem::path(start), std::filesystem::canonical(temp.path));
  ASSERT_TRUE(platform::DosChangeDirectory("sub"));
  EXPECT_EQ(std::filesystem::path(platform::DosCurrentDirectory()).filename(), "Sub");
  ASSERT_TRUE(platform::DosChangeDirectory(".."));
  EXPECT_FALSE(platform::DosChangeDirectory("missing"));
  EXPECT_EQ(platform::DosCurrentDirectory(), start);
  EXPECT_GT(platform::DosFreeDiskBytes(), 0u);
}

}  // namespace
