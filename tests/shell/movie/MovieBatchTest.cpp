// Key-frame movies made by the program as a user starts it: frames, the MP4, resuming, ranges
// drawn by two processes at once, stopping, and the messages for bad input.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FileSizeLimit.h"
#include "Mp4TestSupport.h"
#include "TempDirectory.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/MpfrReal.h"
#include "files/PngPicture.h"
#include "platform/PngStream.h"
#include "platform/PngWriter.h"
#include "shell/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;
using programrun::ReadFile;

// A zoom from the whole set towards the seahorse valley, in a smooth dark-to-warm colour map
// (yuv420p keeps one colour per 2 x 2 pixels, so saturated one-pixel detail cannot survive it
// in any encoder; smooth colouring, as movies use, does).
constexpr const char* kZoomPar =
    "WIDE {\r\n"
    "  type=MANDEL maxiter=60 corners=-2.5/1.5/-1.5/1.5\r\n"
    "  outside=ITER*2 inside=0 map=SMOOTH.MAP\r\n"
    "  }\r\n"
    "DEEP {\r\n"
    "  type=MANDEL maxiter=120 center-mag=-0.7453/0.1127/8\r\n"
    "  outside=ITER*2 inside=0 map=SMOOTH.MAP\r\n"
    "  }\r\n";

// Neighbouring entries differ by at most one step in each channel; entry 200, for example, is "200
// 150 100". Colours that lie close together survive the movie's halved colour resolution.
std::string SmoothMap() {
  std::string map;
  for (int i = 0; i < 256; ++i) {
    map +=
        std::to_string(i) + " " + std::to_string(i * 3 / 4) + " " + std::to_string(i / 2) + "\r\n";
  }
  return map;
}

// Binary mode keeps the line ends and raw bytes as given. The temporary stream closes before the
// function returns, so a program started next reads the complete file.
void WriteText(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// Waits for the program to end and returns its exit code and what it wrote to standard error.
programrun::Outcome RunMovie(const std::string& parameters) {
  return programrun::RunZelvarin("none", std::nullopt, parameters);
}

// A shell command line, for tests that need a change of directory or two runs side by side. The
// program's path is quoted so that blanks in it do not split it; the parameters are not.
std::string Command(const std::string& parameters) {
  return std::string("ZELVARIN_DISPLAY=none '") + ZELVARIN_PROGRAM + "' " + parameters;
}

// The pattern is a plain, case-sensitive part of the name, not a wildcard, and directories count
// too. Directory order is unspecified, so the names are sorted before tests compare whole lists.
std::vector<std::string> FilesMatching(const std::string& pattern) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.find(pattern) != std::string::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Temporary files of the writers: hidden names beside the files they replace.
std::vector<std::string> HiddenFiles() {
  std::vector<std::string> names;
  // The iterator leaves out "." and "..", so a name with a leading dot here is a real leftover.
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.front() == '.') names.push_back(name);
  }
  return names;
}

// Frames count from 1 and carry the name of the first key frame, WIDE in ZOOM.PAR.
std::string FrameName(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "WIDE_%05d.PNG", frame);
  return name;
}

// Reads back the values stored inside a frame's PNG. A file that cannot be read fails the test but
// does not stop it, so the comparisons after it may fail as well.
engine::FractalParams FrameValues(int frame) {
  files::PngPictureInfo info;
  engine::FractalParams values;
  EXPECT_EQ(files::ReadPngPicture(FrameName(frame), info), files::PngReadStatus::Ok)
      << FrameName(frame);
  engine::DecodePersistentBlock(info.values.block, values);
  return values;
}

// Marks the frames with an old modification time, so that a frame written again shows.
void Age(const std::vector<std::string>& names) {
  // Marked 48 hours back while Aged asks for more than 24, so neither the length of a run nor
  // coarse file times can blur the difference between kept and rewritten.
  const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(48);
  for (const std::string& name : names) fs::last_write_time(name, old);
}

bool Aged(const std::string& name) {
  return fs::last_write_time(name) < fs::file_time_type::clock::now() - std::chrono::hours(24);
}

class MovieBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText("ZOOM.PAR", kZoomPar);
    WriteText("SMOOTH.MAP", SmoothMap());
  }
  // Constructed before SetUp runs and destroyed after the test, so it encloses the two input files
  // written there and whatever the test adds.
  testsupport::TempDirectory temp;
};

// Two key frames with /MOVIE=3 make 3 steps and so 4 frames, the first and last being the key
// frames themselves. The iteration limit climbs by (120 - 60) / 3 = 20 per step: 60, 80, 100, 120.
TEST_F(MovieBatchTest, DrawsEveryFrameWithItsValuesAndTheMovie) {
  if (!mp4test::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const programrun::Outcome run = RunMovie("ZOOM.PAR /MOVIE=3 /SIZE=64x48 /FPS=12");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FilesMatching("WIDE"), (std::vector<std::string>{"WIDE.MP4", FrameName(1), FrameName(2),
                                                             FrameName(3), FrameName(4)}));
  // The writers work in hidden temporary files, so none may be left after a run that succeeded.
  EXPECT_EQ(HiddenFiles(), std::vector<std::string>{});

  // The key frames at both ends, the ramp between them.
  EXPECT_EQ(FrameValues(1).xMin, -2.5L);
  EXPECT_EQ(FrameValues(1).maxIter, 60);
  EXPECT_EQ(FrameValues(2).maxIter, 80);
  EXPECT_EQ(FrameValues(3).maxIter, 100);
  EXPECT_EQ(FrameValues(4).maxIter, 120);
  // The last key frame is given by centre and magnification, so its centre is recovered as the
  // middle of the stored corners.
  EXPECT_NEAR(static_cast<double>((FrameValues(4).xMin + FrameValues(4).xMax) / 2), -0.7453, 1e-12);

  const mp4test::Probe probe = mp4test::ProbeMovie("WIDE.MP4");
  EXPECT_EQ(probe.codec, "h264");
  EXPECT_EQ(probe.pixelFormat, "yuv420p");
  EXPECT_EQ(probe.width, 64);
  EXPECT_EQ(probe.height, 48);
  EXPECT_EQ(probe.frames, 4);
  EXPECT_EQ(probe.frameRate, "12/1");
  const std::vector<mp4test::Frame> movie = mp4test::DecodeMovie("WIDE.MP4", 64, 48);
  // The PNG frames go through the same decoder as the movie, as a numbered sequence, so both sides
  // of the comparison are of one kind.
  const std::vector<mp4test::Frame> pictures = mp4test::DecodeMovie("WIDE_%05d.PNG", 64, 48);
  ASSERT_EQ(movie.size(), 4u);
  ASSERT_EQ(pictures.size(), 4u);
  for (std::size_t k = 0; k < movie.size(); ++k) {
    const std::array<double, 3> difference = mp4test::MeanDifference(pictures[k], movie[k]);
    for (std::size_t channel = 0; channel < 3; ++channel) {
      // H.264 is lossy here, so frames are compared by their mean difference in each channel and
      // not pixel by pixel. A frame out of order or with swapped channels would still stand out.
      EXPECT_LT(difference[channel], 3.0) << "frame " << k + 1 << " channel " << channel;
    }
  }
}

TEST_F(MovieBatchTest, FramesTakeTheSettingsValueFilesDoNotHoldFromThePairsFirstKey) {
  WriteText("POT.PAR",
            "A {\r\n  type=MANDEL maxiter=40 potential=200/500 outside=POT\r\n  }\r\n"
            "B {\r\n  type=MANDEL maxiter=40 potential=100/900 outside=POT\r\n  }\r\n");
  ASSERT_EQ(RunMovie("POT.PAR /MOVIE=2 /SIZE=16x12").exitCode, 0);
  // Frames 1 and 2 belong to the pair that starts at A and take its 200; frame 3 is B itself and
  // has 100. A ramp like that of the iteration limit would have put 150 in the middle.
  const int expected[] = {200, 200, 100};
  for (int frame = 1; frame <= 3; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "A_%05d.PNG", frame);
    files::PngPictureInfo info;
    ASSERT_EQ(files::ReadPngPicture(name, info), files::PngReadStatus::Ok) << name;
    EXPECT_TRUE(info.values.hasSpecial);
    EXPECT_EQ(info.values.special.potentialMaxColor, expected[frame - 1]) << name;
    EXPECT_TRUE(info.values.hasPalette) << name;
  }
}

TEST_F(MovieBatchTest, ColourMapIsFoundBesideTheKeyFramesFile) {
  fs::create_directory("keys");
  WriteText("keys/ZOOM.PAR", std::string(kZoomPar));
  std::string map;
  for (int i = 0; i < 256; ++i) map += "200 100 40\r\n";
  WriteText("keys/SMOOTH.MAP", map);
  // With the copy in the current directory gone, the map can be found only beside keys/ZOOM.PAR.
  fs::remove("SMOOTH.MAP");
  ASSERT_EQ(RunMovie("keys/ZOOM.PAR /MOVIE=2 /SIZE=16x12").exitCode, 0);
  for (int frame = 1; frame <= 3; ++frame) {
    files::PngPictureInfo info;
    ASSERT_EQ(files::ReadPngPicture(FrameName(frame), info), files::PngReadStatus::Ok);
    ASSERT_TRUE(info.values.hasPalette);
    // All 256 lines of this map are alike, so one entry speaks for the palette. Entries hold a
    // quarter of the file's values: 200, 100 and 40 become 50, 25 and 10.
    const graphics::PaletteEntry& entry = info.values.palette.entries[7];
    EXPECT_EQ(entry.red, 50) << FrameName(frame);
    EXPECT_EQ(entry.green, 25) << FrameName(frame);
    EXPECT_EQ(entry.blue, 10) << FrameName(frame);
  }
}

// A frame on disk is kept only when it holds the values that frame is meant to have; its name
// alone is not enough. File times tell the kept frames from those drawn again.
TEST_F(MovieBatchTest, ResumedRunDrawsOnlyTheMissingFrames) {
  ASSERT_EQ(RunMovie("ZOOM.PAR /MOVIE=3 /SIZE=32x24 /FRAMES=1-2").exitCode, 0);
  // A run limited to some frames writes no MP4; the list would show it.
  EXPECT_EQ(FilesMatching("WIDE"), (std::vector<std::string>{FrameName(1), FrameName(2)}));
  // Frame 2 now holds frame 1's picture and values: not the frame it is to be.
  fs::copy_file(FrameName(1), FrameName(2), fs::copy_options::overwrite_existing);
  Age({FrameName(1), FrameName(2)});

  const programrun::Outcome run = RunMovie("ZOOM.PAR /MOVIE=3 /SIZE=32x24");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Aged(FrameName(1)));
  EXPECT_FALSE(Aged(FrameName(2)));
  // The time alone would not prove that the right picture was drawn, so the content must differ
  // from frame 1 and the limit must be the 80 of frame 2.
  EXPECT_NE(ReadFile(FrameName(2)), ReadFile(FrameName(1)));
  EXPECT_EQ(FrameValues(2).maxIter, 80);
  EXPECT_TRUE(fs::exists(FrameName(4)));
  EXPECT_TRUE(fs::exists("WIDE.MP4"));

  // Everything present: nothing is drawn again, the movie is written from the frames.
  Age({FrameName(1), FrameName(2), FrameName(3), FrameName(4)});
  ASSERT_EQ(RunMovie("ZOOM.PAR /MOVIE=3 /SIZE=32x24").exitCode, 0);
  for (int frame = 1; frame <= 4; ++frame) EXPECT_TRUE(Aged(FrameName(frame))) << frame;
  // Other values (a new size) make every frame a different one.
  ASSERT_EQ(RunMovie("ZOOM.PAR /MOVIE=3 /SIZE=32x26 /FRAMES=3-3").exitCode, 0);
  EXPECT_FALSE(Aged(FrameName(3)));
  EXPECT_TRUE(Aged(FrameName(4)));
}

// Names are matched without regard to case: frames 1 and 2 are found under their new spellings and
// left alone, and only frame 3 is drawn.
TEST_F(MovieBatchTest, AFrameUnderAnotherSpellingOfItsNameCountsAsDone) {
  ASSERT_EQ(RunMovie("ZOOM.PAR /MOVIE=3 /SIZE=32x24 /FRAMES=1-2").exitCode, 0);
  fs::rename(FrameName(1), "wide_00001.png");
  fs::rename(FrameName(2), "Wide_00002.PNG");
  Age({"wide_00001.png", "Wide_00002.PNG"});
  ASSERT_EQ(RunMovie("ZOOM.PAR /MOVIE=3 /SIZE=32x24 /FRAMES=1-3").exitCode, 0);
  EXPECT_TRUE(Aged("wide_00001.png"));
  EXPECT_TRUE(Aged("Wide_00002.PNG"));
  EXPECT_TRUE(fs::exists(FrameName(3)));
}

// Six steps make 7 frames, split 1-3 and 4-7. A single run in its own directory supplies the
// frames to compare with.
TEST_F(MovieBatchTest, TwoProcessesDrawingDisjointRangesMakeTheFramesOfOneRun) {
  const std::string movie = "ZOOM.PAR /MOVIE=6 /SIZE=48x36";
  fs::create_directory("one");
  fs::copy_file("ZOOM.PAR", "one/ZOOM.PAR");
  fs::copy_file("SMOOTH.MAP", "one/SMOOTH.MAP");
  ASSERT_EQ(std::system(("cd one && " + Command(movie) + " >/dev/null 2>&1").c_str()), 0);

  // Both runs go to the background of one subshell, and wait holds the shell until both have
  // ended. What proves that each did its part is the comparison of the frames further down.
  const std::string both = "(" + Command(movie + " /FRAMES=1-3") + " & " +
                           Command(movie + " /FRAMES=4-7") + " & wait) >/dev/null 2>&1";
  ASSERT_EQ(std::system(both.c_str()), 0);
  std::vector<std::string> frames;
  for (int frame = 1; frame <= 7; ++frame) frames.push_back(FrameName(frame));
  Age(frames);

  // The closing run over the full range finds all 7 frames done and only adds the movie.
  const programrun::Outcome last = RunMovie(movie);
  ASSERT_EQ(last.exitCode, 0) << last.err;
  for (const std::string& frame : frames) {
    EXPECT_TRUE(Aged(frame)) << frame << " was drawn again";
    // Compared byte for byte, so a frame must not depend on which process drew it or on which
    // frames that process drew before.
    EXPECT_EQ(ReadFile(frame), ReadFile("one/" + frame)) << frame;
  }
  EXPECT_TRUE(fs::exists("WIDE.MP4"));
}

TEST_F(MovieBatchTest, BadInputStopsBeforeDrawing) {
  WriteText("ONE.PAR", "SOLO {\r\n  type=MANDEL maxiter=30\r\n  }\r\n");
  WriteText("JULIA.PAR", "J {\r\n  type=JULIA maxiter=30\r\n  }\r\n");
  // A .FRA name with content of the wrong kind, as opposed to NOTES.TXT, whose extension already
  // rules it out.
  WriteText("SHORT.FRA", std::string(100, 'x'));
  WriteText("NOTES.TXT", "not a key frame");
  WriteText("LETTER.PAR", "B {\r\n  type=MANDEL center-mag=-0.75/0.1x/1e30\r\n  }\r\n");
  WriteText("LAM.PAR", "L {\r\n  type=LAMBDA center-mag=0.5/0.1/1e30\r\n  }\r\n");
  const std::uint32_t pixels[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  ASSERT_TRUE(platform::WritePng("PLAIN.PNG", 2, 2, pixels));
  const std::string plain = ReadFile("PLAIN.PNG");
  // The closing chunk of a PNG takes 12 bytes, so losing 20 also damages the chunk before it.
  WriteText("CUT.PNG", plain.substr(0, plain.size() - 20));

  struct Case {
    std::string parameters;
    std::string message;
  };
  // Range limits follow from the key frames: two of them with /MOVIE=3 give 3 + 1 = 4 frames, so
  // 2-5 reaches one too far. In the case with three key frames the message numbers them across all
  // files, which makes JULIA.PAR's entry the third.
  const Case cases[] = {
      {"ZOOM.PAR /MOVIE=0", "/MOVIE=0: the frames from one key frame to the next, 1 to 100000"},
      {"ZOOM.PAR /MOVIE=3 /FRAMES=9-3", "/FRAMES=9-3: the first frame lies after the last"},
      {"ZOOM.PAR /MOVIE=3 /FRAMES=2-5", "/FRAMES=2-5: the movie has 4 frames (1-4)"},
      {"ZOOM.PAR /MOVIE=3 /AA=9", "/AA=9: /AA= takes a whole number 1 to 8"},
      {"ONE.PAR /MOVIE=3", "a movie needs at least two key frames; only ONE.PAR, entry SOLO"},
      {"ZOOM.PAR JULIA.PAR /MOVIE=3",
       "key frames 2 (ZOOM.PAR, entry DEEP, MANDEL) and 3 (JULIA.PAR, entry J, JULIA) are of "
       "different types"},
      {"MISSING.FRA ZOOM.PAR /MOVIE=3", "MISSING.FRA: no such file"},
      {"SHORT.FRA ZOOM.PAR /MOVIE=3", "SHORT.FRA: not a value file"},
      {"PLAIN.PNG ZOOM.PAR /MOVIE=3", "PLAIN.PNG: a PNG without Zelvarin's values inside"},
      {"CUT.PNG ZOOM.PAR /MOVIE=3", "CUT.PNG: not a readable Zelvarin PNG"},
      {"NOTES.TXT ZOOM.PAR /MOVIE=3", "NOTES.TXT: a key frame is a value file (.FRA)"},
      {"LETTER.PAR ZOOM.PAR /MOVIE=3",
       "LETTER.PAR, entry B: center-mag: its centre is not a number"},
      {"LAM.PAR ZOOM.PAR /MOVIE=3", "LAM.PAR, entry L: LAMBDA cannot be drawn this deep"},
  };
  for (const Case& c : cases) {
    const programrun::Outcome run = RunMovie(c.parameters);
    // Bad input ends with 2, while a run that began and could not finish ends with 1, as the tests
    // below expect.
    EXPECT_EQ(run.exitCode, 2) << c.parameters;
    const std::string expected = "zelvarin: " + c.message;
    // Only the beginning is compared, since a message may go on after it, but it has to stay on
    // one line.
    EXPECT_EQ(run.err.substr(0, expected.size()), expected) << c.parameters << "\n" << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Frame numbers start with zeros in movies this short, so "_0000" would find a frame of any of
    // these key frames.
    EXPECT_EQ(FilesMatching("_0000"), std::vector<std::string>{}) << c.parameters;
  }
}

TEST_F(MovieBatchTest, OddSizeKeepsTheFramesAndWritesNoMovie) {
  // /MOVIE=1 has no frames between the keys, so the two key frames are the whole movie. They are
  // drawn and kept, and only the MP4 is refused, which makes the exit code 1.
  const programrun::Outcome run = RunMovie("ZOOM.PAR /MOVIE=1 /SIZE=33x24");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("33x24: the width is odd, and H.264 in yuv420p needs even sizes"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(FilesMatching("WIDE"), (std::vector<std::string>{FrameName(1), FrameName(2)}));
}

TEST_F(MovieBatchTest, InterruptLeavesFinishedFramesAndNoPartialOne) {
  WriteText("SLOW.PAR",
            "SLOWA {\r\n  type=MANDEL maxiter=3000 corners=-0.75/-0.74/0.1/0.11\r\n  }\r\n"
            "SLOWB {\r\n  type=MANDEL maxiter=3000 corners=-0.746/-0.745/0.112/0.113\r\n  }\r\n");
  // Forked by hand and not through RunMovie, because the test needs the process id while the
  // program is still drawing.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child's output is discarded; after a failed exec, 127 is returned without running the
    // test program's own exit handlers.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::setenv("ZELVARIN_DISPLAY", "none", 1);
    ::execl(ZELVARIN_PROGRAM, ZELVARIN_PROGRAM, "SLOW.PAR", "/MOVIE=200", "/SIZE=160x120",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Let it draw a few frames, then stop it as Ctrl+C does.
  for (int wait = 0; wait < 200 && FilesMatching("SLOWA_").size() < 2; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The program must handle the signal and exit by itself with 1; a process ended by SIGINT would
  // fail here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_FALSE(fs::exists("SLOWA.MP4"));
  EXPECT_EQ(HiddenFiles(), std::vector<std::string>{});
  const std::vector<std::string> frames = FilesMatching("SLOWA_");
  EXPECT_GE(frames.size(), 1u);
  // A frame cut off in the middle would not read as a complete PNG, so each file under a frame's
  // name must be readable.
  for (const std::string& frame : frames) {
    files::PngPictureInfo info;
    EXPECT_EQ(files::ReadPngPicture(frame, info), files::PngReadStatus::Ok) << frame;
  }
}

// A run with its standard error on a terminal (a pseudo-terminal read here): `signal` is sent
// once `trigger` shows there; a run that outlasts `patience` is killed.
struct TerminalRun {
  // Set when the trigger text was seen and the signal sent; it stays false if the run ended or was
  // killed before that.
  bool triggered = false;
  int status = 0;  // as waitpid gives it
  std::string text;
};

// The child gets the slave side of a pseudo-terminal as standard error, and the parent collects
// the text from the master side. Each round of the loop reads what is there, sends the signal once
// the trigger has appeared, asks whether the child has ended and enforces the time limit. Reading
// has to go on all the while, or a child with much to say could block on a full terminal buffer.
TerminalRun RunOnTerminal(const std::vector<std::string>& parameters, const std::string& trigger,
                          int signal, std::chrono::seconds patience) {
  TerminalRun run;
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test program.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  // Copied at once, because ptsname returns a buffer that a later call may overwrite.
  const std::string terminal = ::ptsname(master);
  // The pointers lead into the caller's strings, which outlive the call, and the list ends with a
  // null pointer, as execv requires. It is built before the fork, so the child has nothing left to
  // allocate for it.
  std::vector<const char*> argv{ZELVARIN_PROGRAM};
  for (const std::string& parameter : parameters) argv.push_back(parameter.c_str());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    const int tty = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(tty, STDERR_FILENO);
    ::setenv("ZELVARIN_DISPLAY", "none", 1);
    ::execv(ZELVARIN_PROGRAM, const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  // The steady clock does not jump when the system time is set, so the patience is real elapsed
  // time.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  bool ended = false;
  while (!ended) {
    pollfd ready{master, POLLIN, 0};
    // Waits at most 20 ms, so a silent child is still checked for its end and for the deadline
    // some fifty times a second.
    if (::poll(&ready, 1, 20) > 0) {
      char buffer[4096];
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got > 0) run.text.append(buffer, static_cast<std::size_t>(got));
    }
    // Searches all the text so far and not only the last piece, since the trigger may be split
    // between two reads.
    if (!run.triggered && run.text.find(trigger) != std::string::npos) {
      run.triggered = true;
      ::kill(child, signal);
    }
    ended = ::waitpid(child, &run.status, WNOHANG) == child;
    // Past the deadline the child is killed and then waited for without WNOHANG, so no process is
    // left behind. Its status then shows a signal, which a caller testing WIFEXITED notices.
    if (!ended && std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ended = ::waitpid(child, &run.status, 0) == child;
    }
  }
  // The child may write between the last read and its end. The zero timeout takes only what is
  // already waiting, and an error or end of file from the closed terminal ends the loop.
  for (;;) {  // what the run wrote last
    pollfd ready{master, POLLIN, 0};
    char buffer[4096];
    if (::poll(&ready, 1, 0) <= 0) break;
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    run.text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(master);
  return run;
}

TEST_F(MovieBatchTest, AStopDuringTheResumeCheckOfALongMovieEndsItThere) {
  // 100,001 frames, the first 400 on disk but stale: each a 64 MB PNG (one file, sparse, linked
  // under every name) that must be read to the end to be found wrong, so the check lasts.
  const std::uint8_t head[] = {0x89, 'P',  'N',  'G',  '\r', '\n', 0x1A, '\n', 0,    0,    0,
                               13,   'I',  'H',  'D',  'R',  0,    0,    0,    64,   0,    0,
                               0,    48,   8,    2,    0,    0,    0,    0x2E, 0x29, 0xEB, 0x48,
                               0x04, 0x00, 0x00, 0x00, 'l',  'a',  'R',  'g'};
  // The length is passed explicitly because the bytes include zeros, at which a plain C string
  // would end.
  WriteText("STALE.PNG", std::string(reinterpret_cast<const char*>(head), sizeof head));
  // Growing the file fills it with zeros, which a file system with sparse files does not store;
  // the full length must still be read.
  fs::resize_file("STALE.PNG", sizeof head + 0x04000000u + 4u);
  char name[32];
  for (int frame = 1; frame <= 400; ++frame) {
    // Six digits, since the last of the 100,001 frames no longer fits in five; names with five
    // would not be looked for.
    std::snprintf(name, sizeof name, "WIDE_%06d.PNG", frame);
    fs::create_hard_link("STALE.PNG", name);
  }
  // The second round uses the same links again, which works only because the first must leave them
  // all in place.
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "Ctrl+C" : "SIGTERM");
    const TerminalRun run =
        RunOnTerminal({"ZOOM.PAR", "/MOVIE=100000", "/SIZE=64x48"}, "checking the frames on disk",
                      signal, std::chrono::seconds(30));
    // At most the last 300 characters are kept for failure messages; min covers a shorter text.
    const std::string last =
        run.text.substr(run.text.size() - std::min<std::size_t>(run.text.size(), 300));
    EXPECT_TRUE(run.triggered) << "no line shows the check; the terminal's last text:\n" << last;
    // Also fails for a run that ignored the signal and was killed after 30 seconds.
    ASSERT_TRUE(WIFEXITED(run.status)) << last;
    EXPECT_EQ(WEXITSTATUS(run.status), 1) << last;
    EXPECT_NE(run.text.find("stopped; the frames drawn so far are kept"), std::string::npos)
        << last;
    // The check never reached its end: no drawing began, no frame was written.
    EXPECT_EQ(run.text.find("frames drawn in"), std::string::npos) << last;
    EXPECT_EQ(FilesMatching("WIDE_").size(), 400u);
    // The 400 names and STALE.PNG itself make 401 links. A frame put in place of one name would
    // lower this count even though the number of names stayed the same.
    EXPECT_EQ(fs::hard_link_count("STALE.PNG"), 401u);
  }
}

TEST_F(MovieBatchTest, AMovieStopsAtTheFirstFrameThatCannotBeWritten) {
  struct Case {
    const char* what;
    // A file cannot take the place of a directory, so this makes exactly one chosen frame
    // impossible to write while those before it succeed.
    int directoryFrame;  // a directory takes this frame's name; 0: none
    bool fullDisk;
  };
  const Case cases[] = {
      {"a full disk", 0, true},
      {"the first frame's name taken", 1, false},
      {"the third frame's name taken", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left; remove_all is used because one of the names may be a
    // directory.
    for (const std::string& name : FilesMatching("WIDE")) fs::remove_all(name);
    if (c.directoryFrame > 0) fs::create_directory(FrameName(c.directoryFrame));
    programrun::Outcome run;
    {
      // The limit holds only inside this block, so it is lifted again before the checks. It is set
      // up for the full-disk case alone; in the others the optional stays empty.
      std::optional<testsupport::FileSizeLimit> full;
      if (c.fullDisk) full.emplace(1024);
      run = RunMovie("ZOOM.PAR /MOVIE=30 /SIZE=64x48");
    }
    EXPECT_EQ(run.exitCode, 1);
    // With a full disk no frame can be written, so the first is the one that fails.
    const int failed = c.directoryFrame > 0 ? c.directoryFrame : 1;
    const std::string line = "zelvarin: " + FrameName(failed) + ": the frame could not be written";
    EXPECT_EQ(run.err.substr(0, line.size()), line) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // The frames before the failed one, and none after it.
    std::vector<std::string> expected;
    for (int frame = 1; frame <= failed; ++frame) {
      // The failed frame's name is expected only where the directory bears it. With frame 3
      // blocked the list is frames 1, 2 and the directory; with a full disk it is empty.
      if (frame < failed || c.directoryFrame > 0) expected.push_back(FrameName(frame));
    }
    EXPECT_EQ(FilesMatching("WIDE"), expected);
    EXPECT_EQ(HiddenFiles(), std::vector<std::string>{});
  }
}

// With /MOVIE=1 each key frame is one frame, so frame 102 is entry E102 with a limit of 10 + 102 =
// 112. Drawing just that one shows that the whole list was read, while the file is still named
// after E1.
TEST_F(MovieBatchTest, EveryEntryOfALongParameterFileIsAKeyFrame) {
  std::string par;
  for (int entry = 1; entry <= 102; ++entry) {
    par += "E" + std::to_string(entry) +
           " {\r\n  type=MANDEL maxiter=" + std::to_string(10 + entry) + "\r\n  }\r\n";
  }
  WriteText("MANY.PAR", par);
  const programrun::Outcome run = RunMovie("MANY.PAR /MOVIE=1 /SIZE=8x6 /FRAMES=102");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  files::PngPictureInfo info;
  ASSERT_EQ(files::ReadPngPicture("E1_00102.PNG", info), files::PngReadStatus::Ok);
  engine::FractalParams values;
  engine::DecodePersistentBlock(info.values.block, values);
  EXPECT_EQ(values.maxIter, 112);
}

// The pixels of a PNG as 8-bit RGB.
std::vector<std::uint8_t> PixelsOf(const std::string& name) {
  // The file is decoded again for its pixels, so two PNGs can be compared as pictures even if
  // their bytes differ.
  const std::string bytes = ReadFile(name);
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  EXPECT_TRUE(platform::DecodePngRgb(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size(), width, height, rgb))
      << name;
  return rgb;
}

// The deep view a PNG carries: centre (read in MPFR) and magnification.
struct DeepOfPng {
  // Holds "x/y/magnification" as stored in the PNG, kept for comparing the exact digits.
  std::string text;
  // 512 bits are about 154 decimal digits, well beyond the 57 decimals of the centres used here.
  engine::MpfrReal x{512}, y{512};
  long double magnification = 0.0L;
};

// Fills the result through a reference because the ASSERT macros need a function that returns
// void. They leave only this function: the caller goes on with whatever was filled in up to then,
// though the test is marked as failed.
void ReadDeep(const std::string& name, DeepOfPng& deep) {
  files::PngPictureInfo info;
  ASSERT_EQ(files::ReadPngPicture(name, info), files::PngReadStatus::Ok) << name;
  deep.text = info.values.deepCentre;
  const std::size_t first = deep.text.find('/');
  const std::size_t second = deep.text.find('/', first + 1);
  // One check covers both separators: with no slash at all the second search starts at 0 again and
  // finds nothing either.
  ASSERT_NE(second, std::string::npos) << name << ": " << deep.text;
  ASSERT_EQ(mpfr_set_str(deep.x, deep.text.substr(0, first).c_str(), 10, MPFR_RNDN), 0);
  ASSERT_EQ(
      mpfr_set_str(deep.y, deep.text.substr(first + 1, second - first - 1).c_str(), 10, MPFR_RNDN),
      0);
  deep.magnification = std::strtold(deep.text.c_str() + second + 1, nullptr);
}

// (c - b) mag as a double: where a centre lies from b, in its own view's half heights.
double Scaled(const engine::MpfrReal& c, const engine::MpfrReal& b, long double magnification) {
  // The subtraction is done in 512 bits first. Deep in the zoom the two centres agree in far more
  // digits than a double holds, so converting them before subtracting would give 0; the scaled
  // difference is of ordinary size and fits.
  engine::MpfrReal d(512);
  mpfr_sub(d, c, b, MPFR_RNDN);
  mpfr_mul_d(d, d, static_cast<double>(magnification), MPFR_RNDN);
  return mpfr_get_d(d, MPFR_RNDN);
}

TEST_F(MovieBatchTest, AMovieIntoADeepKeyFrameStaysExactAndEachFrameIsItsStill) {
  // From the whole set to spirals 1e-40 across: the frames between go past the 80-bit corners.
  const std::string bx = "-0.775683768009053797469483503934741045728246504615800394795";
  const std::string by = "0.136467368294690124733274409617848765197772111592467696407";
  WriteText("DIVE.PAR",
            "WHOLE {\r\n  type=MANDEL maxiter=3000 corners=-2.5/1.5/-1.5/1.5\r\n"
            "  outside=ITER*2 inside=0 map=SMOOTH.MAP\r\n  }\r\n"
            "SPIRAL {\r\n  type=MANDEL maxiter=3000 center-mag=" +
                bx + "/" + by + "/1e40\r\n  outside=ITER*2 inside=0 map=SMOOTH.MAP\r\n  }\r\n");
  const programrun::Outcome run = RunMovie("DIVE.PAR /MOVIE=4 /SIZE=32x24");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto frame = [](int k) {
    char name[32];
    std::snprintf(name, sizeof name, "WHOLE_%05d.PNG", k);
    return std::string(name);
  };
  // Each frame between lies on the similarity from A to B: its centre is as many of its own
  // half heights from B's as A's centre is of A's, (A - B) magA, here (-1.5, 0.205) x 2/3. The
  // 80-bit corners could not place frame 4 (1e-30 across) within 1e-19 of its centre.
  DeepOfPng last;
  ReadDeep(frame(5), last);
  // The key frame's digits come through unchanged, not rounded to any binary format; only the
  // magnification is written in another form.
  EXPECT_EQ(last.text, bx + "/" + by + "/1e+40");
  engine::MpfrReal ax(512), ay(512);
  // The centre of WHOLE is ((-2.5 + 1.5) / 2, 0) = (-0.5, 0). Its half height is 1.5, which makes
  // its magnification 1 / 1.5 = 2/3, the factor used below.
  mpfr_set_d(ax, -0.5, MPFR_RNDN);
  mpfr_set_d(ay, 0.0, MPFR_RNDN);
  const double wantX = Scaled(ax, last.x, 2.0L / 3.0L);
  const double wantY = Scaled(ay, last.y, 2.0L / 3.0L);
  for (int k = 2; k <= 4; ++k) {
    SCOPED_TRACE(frame(k));
    DeepOfPng deep;
    ReadDeep(frame(k), deep);
    // The magnification grows by the same factor at each step. From 2/3 to 1e40 it rises 1.5e40
    // times, about 40.18 in log10, so each of the 4 steps adds about 10.04 and frame 2 lies near
    // 10^9.87.
    EXPECT_NEAR(std::log10(static_cast<double>(deep.magnification)),
                std::log10(2.0 / 3.0) + (k - 1) * std::log10(1.5e40) / 4, 1e-9);
    EXPECT_NEAR(Scaled(deep.x, last.x, deep.magnification), wantX, 1e-6);
    EXPECT_NEAR(Scaled(deep.y, last.y, deep.magnification), wantY, 1e-6);
  }
  // A deep frame drawn again as a picture from its values is the same picture, and so is the
  // last frame and the key frame's own /SIZE picture.
  fs::create_directory("still");
  // Redrawing a picture writes to the name it was read from, so a copy is redrawn and the movie's
  // own frame stays for the comparison.
  fs::copy_file(frame(4), "still/" + frame(4));
  fs::current_path("still");
  // The exit code is kept until the directory has been changed back. An ASSERT before that would
  // leave the test in "still", and relative names used afterwards would miss.
  const int redrawn = RunMovie(frame(4)).exitCode;
  fs::current_path("..");
  ASSERT_EQ(redrawn, 0);
  const std::vector<std::uint8_t> pixels = PixelsOf(frame(4));
  EXPECT_EQ(PixelsOf("still/" + frame(4)), pixels);
  // Packs red, green and blue into one number to count the different colours. Without this, two
  // pictures of a single flat colour would pass as equal too.
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
    colours.insert(std::uint32_t{pixels[i]} << 16 | std::uint32_t{pixels[i + 1]} << 8 |
                   pixels[i + 2]);
  EXPECT_GT(colours.size(), 20u) << "the deep frame shows its detail";
  // Without /MOVIE each entry is drawn as a picture of its own, named after the entry, which gives
  // SPIRAL.PNG.
  ASSERT_EQ(RunMovie("DIVE.PAR /SIZE=32x24").exitCode, 0);
  EXPECT_EQ(PixelsOf("SPIRAL.PNG"), PixelsOf(frame(5)));
  // The picture's entry text gives the deep centre with the digits its zoom needs.
  files::PngPictureInfo info;
  ASSERT_EQ(files::ReadPngPicture("SPIRAL.PNG", info), files::PngReadStatus::Ok);
  // The first 48 characters are the sign, "0." and 45 decimals, five more than the 40 that a
  // magnification of 1e40 uses up.
  EXPECT_NE(info.entryText.find("center-mag=" + bx.substr(0, 48)), std::string::npos)
      << info.entryText;
}

// /SIZE= at another shape than the key frames widens each about its centre to square pixels;
// /STRETCH keeps their rectangles.
TEST_F(MovieBatchTest, SizeWidensTheKeyFramesToSquarePixelsUnlessStretch) {
  // The height of 3 over 18 rows makes a pixel 1/6 high, so 32 columns need a width of 32/6, about
  // 5.33 instead of 4. Around the centre -0.5 that is roughly -3.17 to 2.17.
  ASSERT_EQ(RunMovie("ZOOM.PAR /MOVIE=3 /SIZE=32x18 /FRAMES=1-1").exitCode, 0);
  const engine::FractalParams wide = FrameValues(1);
  EXPECT_EQ(wide.yMin, -1.5L);
  EXPECT_EQ(wide.yMax, 1.5L);
  EXPECT_NEAR(static_cast<double>((wide.xMax - wide.xMin) / 32 / ((wide.yMax - wide.yMin) / 18)),
              1.0, 1e-15);
  // The sum of the two corners is twice the centre, so -1 means that both sides were widened
  // equally.
  EXPECT_NEAR(static_cast<double>(wide.xMin + wide.xMax), -1.0, 1e-15);
  // Removed so that the frame read next can only come from the run with /STRETCH.
  fs::remove(FrameName(1));
  ASSERT_EQ(RunMovie("ZOOM.PAR /MOVIE=3 /SIZE=32x18 /STRETCH /FRAMES=1-1").exitCode, 0);
  EXPECT_EQ(FrameValues(1).xMin, -2.5L);
  EXPECT_EQ(FrameValues(1).xMax, 1.5L);
}

}  // namespace
