// What batch runs do to the files around their own: other spellings of a name, links named
// like an output, the temporaries of runs that were killed, and stops by signal on every road.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TempDirectory.h"
#include "engine/core/FractalParams.h"
#include "shell/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;
using programrun::ReadFile;

void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The entries of a directory, without the runner's own output files.
std::set<std::string> Entries(const fs::path& directory = ".") {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name != "stdout.txt" && name != "stderr.txt") names.insert(name);
  }
  return names;
}

std::vector<std::string> Hidden() {
  std::vector<std::string> names;
  for (const std::string& name : Entries()) {
    if (name.front() == '.') names.push_back(name);
  }
  return names;
}

bool IsPng(const fs::path& path) {
  return ReadFile(path).substr(0, 4) == "\x89PNG";
}

// Values of a Mandelbrot picture: quick, or (slow) one that takes far longer than a test waits,
// next to the parabolic point where orbits settle too slowly for the cycle check to end them.
void WriteValues(const std::string& name, bool slow) {
  engine::InitFractalParams();
  if (slow) {
    engine::SetMaxIter(65535);
    engine::SetWindow(0, 0, 1280, 1024);
    engine::SetVideoMode(5, 8);
    engine::SetCorners(0.2499L, -0.0001L, 0.2501L, 0.0001L);
  } else {
    engine::SetMaxIter(40);
    engine::SetWindow(0, 0, 320, 200);
    engine::SetVideoMode(1, 8);
  }
  ASSERT_EQ(engine::SaveValues(name), 0);
}

programrun::Outcome RunBatch(const std::string& parameters) {
  return programrun::RunZelvarin("none", std::nullopt, parameters);
}

// The program started without a display on one thread, its standard error in child.err.
pid_t Start(const std::vector<std::string>& parameters) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  const int err = ::open("child.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(err, STDERR_FILENO);
  ::setenv("ZELVARIN_DISPLAY", "none", 1);
  ::setenv("ZELVARIN_THREADS", "1", 1);
  std::vector<char*> argv{const_cast<char*>(ZELVARIN_PROGRAM)};
  for (const std::string& parameter : parameters)
    argv.push_back(const_cast<char*>(parameter.c_str()));
  argv.push_back(nullptr);
  ::execv(ZELVARIN_PROGRAM, argv.data());
  ::_exit(127);
}

bool WaitFor(const std::function<bool()>& ready) {
  for (int i = 0; i < 400; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// The reproducers of saves that deleted or renamed a file of another spelling. The one
// spelling on disk is written under its own name; no file is removed.
TEST(BatchFileSafety, ASaveWritesTheOneSpellingOnDiskAndRemovesNoOtherFile) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* parameters;
    std::set<std::string> after;
    const char* picture;  // the file that holds the new picture
  };
  const Case cases[] = {
      {"a picture drawn again beside a photo of another spelling",
       [] {
         WriteValues("X.FRA", false);
         ASSERT_EQ(RunBatch("X.FRA /SIZE=32x24").exitCode, 0);
         fs::create_directory("sub");
         fs::rename("X.PNG", "sub/X.PNG");
         fs::remove("X.FRA");
         Put("x.png", "a photo");
       },
       "sub/X.PNG",
       {"sub", "x.png"},
       "x.png"},
      {"values written as PNG beside a PNG of another spelling",
       [] {
         WriteValues("photo.FRA", false);
         Put("photo.png", "a photo");
       },
       "photo.FRA /PNG",
       {"photo.FRA", "photo.png"},
       "photo.png"},
      {"values in lower case drawn as PCX",
       [] { WriteValues("julia.fra", false); },
       "julia.fra",
       {"julia.fra", "JULIA.PCX"},
       "JULIA.PCX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDirectory temp;
    c.prepare();
    const programrun::Outcome run = RunBatch(c.parameters);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Entries(), c.after);
    const std::string picture = ReadFile(c.picture);
    EXPECT_TRUE(picture.substr(0, 4) == "\x89PNG" || picture.substr(0, 1) == "\x0A") << c.picture;
  }
}

// A link named like an output (a movie frame, the movie, a picture) is replaced by the new file;
// the file it points to, outside the directory, is never written.
TEST(BatchFileSafety, ALinkNamedLikeAnOutputIsReplacedAndItsTargetKept) {
  testsupport::TempDirectory temp;
  fs::create_directory("outside");
  fs::create_directory("work");
  Put("outside/victim.txt", "victim");
  Put("outside/movie.txt", "movie");
  fs::current_path("work");
  Put("KA.PAR",
      "KA {\r\n  type=MANDEL maxiter=40 corners=-2.5/1.5/-1.5/1.5\r\n  }\r\n"
      "KB {\r\n  type=MANDEL maxiter=40 center-mag=-0.7453/0.1127/8\r\n  }\r\n");
  fs::create_symlink("../outside/victim.txt", "KA_00002.PNG");
  fs::create_symlink("../outside/movie.txt", "KA.MP4");
  WriteValues("X.FRA", false);
  fs::create_symlink("../outside/victim.txt", "X.PNG");
  const programrun::Outcome movie = RunBatch("KA.PAR /MOVIE=1 /SIZE=32x24");
  const programrun::Outcome picture = RunBatch("X.FRA /SIZE=32x24");
  fs::current_path(temp.path);
  EXPECT_EQ(ReadFile("outside/victim.txt"), "victim");
  EXPECT_EQ(ReadFile("outside/movie.txt"), "movie");
  EXPECT_EQ(Entries("outside"), (std::set<std::string>{"movie.txt", "victim.txt"}));
  EXPECT_FALSE(fs::is_symlink("work/KA_00002.PNG"));
  EXPECT_TRUE(IsPng("work/KA_00002.PNG"));
  EXPECT_FALSE(fs::is_symlink("work/X.PNG"));
  EXPECT_TRUE(IsPng("work/X.PNG"));
  EXPECT_EQ(picture.exitCode, 0) << picture.err;
  if (movie.exitCode == 0) {  // without FFmpeg no movie is written, and the link stays
    EXPECT_FALSE(fs::is_symlink("work/KA.MP4"));
    EXPECT_GT(fs::file_size("work/KA.MP4"), 0u);
  }
}

// SIGTERM and SIGHUP stop every batch road as Ctrl+C does: the run ends with status 1 and a
// line naming the signal, what was finished stays, and no temporary file is left.
TEST(BatchFileSafety, EveryBatchRoadStopsOnSigtermAndSighupAsOnCtrlC) {
  struct Road {
    const char* name;
    std::vector<std::string> parameters;
    std::function<bool()> drawing;  // true once the slow part runs
    std::function<void()> check;
    bool movie = false;  // says so in its own words
  };
  const std::vector<Road> roads = {
      {"pictures on the screen",
       {"A.FRA", "B.FRA"},
       [] { return fs::exists("A.PCX"); },
       [] {
         // The stopped drawing is saved as Esc leaves it, to be finished by a later run.
         EXPECT_TRUE(fs::exists("A.PCX"));
         EXPECT_TRUE(fs::exists("B.PCX"));
       }},
      {"PNG pictures",
       {"A.FRA", "B.FRA", "/SIZE=2000x2000"},
       [] { return fs::exists("A.PNG"); },
       [] {
         EXPECT_TRUE(IsPng("A.PNG"));
         EXPECT_FALSE(fs::exists("B.PNG"));
       }},
      {"a movie",
       {"SLOW.PAR", "/MOVIE=200", "/SIZE=160x120"},
       [] { return fs::exists("SLOWA_00002.PNG"); },
       [] {
         EXPECT_TRUE(IsPng("SLOWA_00001.PNG"));
         EXPECT_FALSE(fs::exists("SLOWA.MP4"));
       },
       true},
  };
  struct Stop {
    int signal;
    const char* named;
  };
  for (const Road& road : roads) {
    for (const Stop stop :
         {Stop{SIGTERM, "SIGTERM"}, Stop{SIGHUP, "SIGHUP"}, Stop{SIGINT, "Ctrl+C"}}) {
      SCOPED_TRACE(std::string(road.name) + ", " + stop.named);
      testsupport::TempDirectory temp;
      WriteValues("A.FRA", false);
      WriteValues("B.FRA", true);
      Put("SLOW.PAR",
          "SLOWA {\r\n  type=MANDEL maxiter=3000 corners=-0.75/-0.74/0.1/0.11\r\n  }\r\n"
          "SLOWB {\r\n  type=MANDEL maxiter=3000 corners=-0.746/-0.745/0.112/0.113\r\n  }\r\n");
      const pid_t child = Start(road.parameters);
      ASSERT_GT(child, 0);
      EXPECT_TRUE(WaitFor(road.drawing));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::kill(child, stop.signal);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 1);
      const std::string err = ReadFile("child.err");
      const std::string said = road.movie ? "stopped; the frames drawn so far are kept"
                                          : std::string("stopped with ") + stop.named;
      EXPECT_NE(err.find(said), std::string::npos) << err;
      road.check();
      EXPECT_EQ(Hidden(), std::vector<std::string>{});
    }
  }
}

// A run killed outright leaves its temporary file; the next run that writes the same name
// removes it, but not one a live process still holds, nor hidden files of other names or forms.
TEST(BatchFileSafety, AKilledRunsTemporaryIsRemovedByTheNextRunUnlessALiveProcessHoldsIt) {
  testsupport::TempDirectory temp;
  WriteValues("B.FRA", true);
  const pid_t child = Start({"B.FRA", "/SIZE=3000x3000"});
  ASSERT_GT(child, 0);
  // A picture's rows go to its temporary file as they are drawn.
  ASSERT_TRUE(WaitFor([] {
    const std::vector<std::string> hidden = Hidden();
    return hidden.size() == 1 && fs::file_size(hidden.front()) > 0;
  }));
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const std::vector<std::string> killed = Hidden();
  ASSERT_EQ(killed.size(), 1u);
  ASSERT_EQ(killed.front().substr(0, 7), ".B.PNG.");

  Put(".B.PNG.held01", "a live writer's");
  const int held = ::open(".B.PNG.held01", O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const std::vector<std::string> kept = {".B.PNG.held01", ".B.PNG.x", ".OTHER.PNG.abc123",
                                         ".b.png.abc123"};
  for (const std::string& name : kept) {
    if (name != ".B.PNG.held01") Put(name, "not stale");
  }
  const programrun::Outcome run = RunBatch("B.FRA /SIZE=16x16");
  ::close(held);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(IsPng("B.PNG"));
  EXPECT_FALSE(fs::exists(killed.front()));
  std::vector<std::string> sortedKept = kept;
  std::sort(sortedKept.begin(), sortedKept.end());
  EXPECT_EQ(Hidden(), sortedKept);
}

}  // namespace
