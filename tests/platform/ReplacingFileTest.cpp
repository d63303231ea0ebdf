#include "platform/ReplacingFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "TempDirectory.h"
#include "platform/DosFiles.h"

namespace {

using testsupport::TempDirectory;

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Entries(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// How a write ends: committed, abandoned, dropped without either, or cut off by a full disk.
enum class Ending { Commit, Abandon, Destroyed, DiskFull };

TEST(ReplacingFile, TheOldFileStaysUntilTheNewOneIsComplete) {
  struct Case {
    const char* name;
    Ending ending;
    bool existing;
  };
  const std::string newText(10000, 'n');
  for (const Case c : {Case{"commit over a file", Ending::Commit, true},
                       Case{"commit of a new name", Ending::Commit, false},
                       Case{"abandoned", Ending::Abandon, true},
                       Case{"destroyed without commit", Ending::Destroyed, true},
                       Case{"disk full over a file", Ending::DiskFull, true},
                       Case{"disk full on a new name", Ending::DiskFull, false}}) {
    SCOPED_TRACE(c.name);
    TempDirectory temp;
    if (c.existing) Put(temp.path / "PIC.PCX", "old picture");
    bool committed = false;
    {
      platform::ReplacingFile file;
      ASSERT_TRUE(file.Open("PIC.PCX"));
      if (c.ending == Ending::DiskFull) {
        testsupport::FileSizeLimit full(4096);
        EXPECT_FALSE(file.Write(newText.data(), newText.size()));
      } else {
        ASSERT_TRUE(file.Write(newText.data(), newText.size()));
      }
      // Until the end the destination is untouched.
      EXPECT_EQ(std::filesystem::exists(temp.path / "PIC.PCX"), c.existing);
      if (c.existing) {
        EXPECT_EQ(Contents(temp.path / "PIC.PCX"), "old picture");
      }
      if (c.ending == Ending::Commit || c.ending == Ending::DiskFull) committed = file.Commit();
      if (c.ending == Ending::Abandon) file.Abandon();
    }
    EXPECT_EQ(committed, c.ending == Ending::Commit);
    if (committed) {
      EXPECT_EQ(Contents(temp.path / "PIC.PCX"), newText);
      EXPECT_EQ(Entries(temp.path), std::vector<std::string>{"PIC.PCX"});
    } else if (c.existing) {
      EXPECT_EQ(Contents(temp.path / "PIC.PCX"), "old picture");
      EXPECT_EQ(Entries(temp.path), std::vector<std::string>{"PIC.PCX"});
    } else {
      EXPECT_TRUE(Entries(temp.path).empty());
    }
  }
}

TEST(ReplacingFile, ReplacesTheOneSpellingOnDiskAndKeepsPermissions) {
  TempDirectory temp;
  Put(temp.path / "fire.map", "old");
  ::chmod((temp.path / "fire.map").c_str(), 0640);
  platform::ReplacingFile file;
  ASSERT_TRUE(file.Open("FIRE.MAP"));
  ASSERT_TRUE(file.Write("new", 3));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Entries(temp.path), std::vector<std::string>{"fire.map"});
  EXPECT_EQ(Contents(temp.path / "fire.map"), "new");
  struct stat info {};
  ASSERT_EQ(::stat((temp.path / "fire.map").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(ReplacingFile, ADirectoryIsNotReplaced) {
  TempDirectory temp;
  std::filesystem::create_directory(temp.path / "PICS");
  platform::ReplacingFile file;
  EXPECT_FALSE(file.Open("PICS"));
  EXPECT_TRUE(std::filesystem::is_directory(temp.path / "PICS"));
  EXPECT_EQ(Entries(temp.path), std::vector<std::string>{"PICS"});
}

// A link named like the destination is replaced by the new file; what it points to, inside
// the directory or out of it, is never written.
TEST(ReplacingFile, ALinkIsReplacedAndItsTargetIsNeverWritten) {
  struct Case {
    const char* target;
    bool dosName;
  };
  for (const Case c :
       {Case{"../outside/victim.txt", true}, Case{"../outside/victim.txt", false},
        Case{"REAL.FRA", true}, Case{"../outside/missing.txt", true}, Case{"../outside", true}}) {
    SCOPED_TRACE(std::string(c.target) + (c.dosName ? " by DOS name" : " by host path"));
    TempDirectory temp;
    std::filesystem::create_directories(temp.path / "outside");
    std::filesystem::create_directory(temp.path / "work");
    Put(temp.path / "outside" / "victim.txt", "victim");
    Put(temp.path / "work" / "REAL.FRA", "real");
    std::filesystem::current_path(temp.path / "work");
    std::filesystem::create_symlink(c.target, temp.path / "work" / "LINK.FRA");
    platform::ReplacingFile file;
    ASSERT_TRUE(c.dosName ? file.Open("link.fra") : file.OpenHostPath("LINK.FRA"));
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit());
    const std::filesystem::path link = temp.path / "work" / "LINK.FRA";
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Contents(link), "new");
    EXPECT_EQ(Contents(temp.path / "outside" / "victim.txt"), "victim");
    EXPECT_EQ(Contents(temp.path / "work" / "REAL.FRA"), "real");
    EXPECT_EQ(Entries(temp.path / "outside"), std::vector<std::string>{"victim.txt"});
    EXPECT_EQ(Entries(temp.path / "work"), (std::vector<std::string>{"LINK.FRA", "REAL.FRA"}));
  }
}

TEST(DosTextFile, AFailedTextWriteKeepsTheOldFileAndAnAppendGrowsInPlace) {
  TempDirectory temp;
  Put(temp.path / "A.PAR", "old entry\r\n");
  {
    platform::DosTextFile file;
    ASSERT_TRUE(file.Create("A.PAR"));
    testsupport::FileSizeLimit full(4096);
    for (int i = 0; i < 1000; ++i) file.WriteLine("a line of a parameter file");
    EXPECT_FALSE(file.Close());
  }
  EXPECT_EQ(Contents(temp.path / "A.PAR"), "old entry\r\n");
  EXPECT_EQ(Entries(temp.path), std::vector<std::string>{"A.PAR"});

  // An append writes into the file itself: what was written before a failure stays.
  platform::DosTextFile log;
  ASSERT_TRUE(log.Append("NEW.LOG"));
  ASSERT_TRUE(log.WriteLine("first"));
  ASSERT_TRUE(log.Close());
  ASSERT_TRUE(log.Append("NEW.LOG"));
  ASSERT_TRUE(log.WriteLine("second"));
  ASSERT_TRUE(log.Close());
  EXPECT_EQ(Contents(temp.path / "NEW.LOG"), "first\r\nsecond\r\n");
}

}  // namespace
