// The movie maker driven by key scripts: its questions, the values each picture is drawn with,
// the movie file it leaves (decoded frame by frame), and what an interruption or a failing
// write leaves behind.
#include "shell/movie/MovieMaker.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/DrawFractal.h"
#include "files/FliPlayer.h"
#include "files/FliTestSupport.h"
#include "files/FliWriter.h"
#include "files/PcxFile.h"
#include "graphics/GraphicsTestMachine.h"
#include "graphics/VesaScreen.h"
#include "platform/Keyboard.h"
#include "platform/VideoCard.h"
#include "platform/WindowCaption.h"
#include "shell/DialogFixture.h"
#include "shell/menu/MainMenu.h"
#include "shell/menu/MainScreen.h"
#include "shell/program/ShellState.h"

namespace {

namespace fs = std::filesystem;
using engine::Extended;
using engine::fractalParams;
using fli_test::Bytes;
using shell::MovieMoment;

// Values of drawStyle. The loaded style also decides which letters the kind question offers: with
// style 2 in the file it names only (S)phere and (M)orphing.
constexpr std::uint8_t kNormal = 0;
constexpr std::uint8_t kSphere = 2;
constexpr std::uint8_t kPreview = 3;
// Must be gone from the working directory after a finished movie as well as after an abandoned
// one.
constexpr char kTempFile[] = "1$$$$$$.$$$";

// The values of one picture as the maker handed it to the drawing, and the screen drawn.
struct Picture {
  std::uint32_t maxIter = 0;
  Extended bailout = 0.0L;
  std::array<Extended, 4> params{};
  Extended xMin = 0.0L, yMin = 0.0L, xMax = 0.0L, yMax = 0.0L;
  Extended rotateX = 0.0L, rotateY = 0.0L;  // after the drawing's own adjustment of 0
  std::uint8_t drawStyle = 0;
  // One byte per pixel, each an index into dac, where a colour takes three bytes. Both stay empty
  // if the second hook call for the picture does not come.
  Bytes screen;
  Bytes dac;
};

// The hook is a free function without a context argument, so it shares these three variables with
// the tests. Start resets them for each machine.
std::vector<Picture> pictures;
// Pictures count from 1, so 0 means that no picture gets the key.
std::uint16_t escapeAt = 0;     // picture whose drawing gets an ESC
std::uint16_t writeFailAt = 0;  // picture from which on the movie file cannot grow

// Runs around each drawing. The first call appends a record with the values about to be drawn, and
// the later one completes that same record, so pictures.size() counts drawings begun, not drawings
// finished.
void RecordPicture(std::uint16_t picture, MovieMoment moment) noexcept {
  const engine::FractalParams& p = fractalParams;
  if (moment == MovieMoment::BeforeDrawing) {
    Picture record;
    record.maxIter = p.maxIter;
    record.bailout = p.bailout;
    record.params = p.params;
    record.xMin = p.xMin;
    record.yMin = p.yMin;
    record.xMax = p.xMax;
    record.yMax = p.yMax;
    record.drawStyle = p.drawStyle;
    pictures.push_back(record);
    // The BIOS code of ESC, scan code 01 and character 1B. It is pushed before the drawing starts,
    // so it is already waiting when the drawing looks for keys.
    if (picture == escapeAt) platform::KeyboardPush(0x011B);
    if (picture == writeFailAt) {
      // A full disk: nothing more fits into the movie file than it holds now.
      const rlim_t limit = files::fliWriter.FileSize() + 16;
      // Only the soft limit drops, to 16 bytes above the present size. The hard limit stays
      // unbounded so that TearDown can raise the soft one again. The limit holds for every file
      // the process writes, not just the movie.
      const rlimit bound{limit, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &bound);
    }
    return;
  }
  Picture& record = pictures.back();
  record.rotateX = p.rotateX;
  record.rotateY = p.rotateY;
  // Copied now because the next picture overwrites the same video memory and colour registers. 768
  // bytes are 256 colours of three levels.
  record.screen.assign(platform::VideoMemory(), platform::VideoMemory() + fli_test::kScreenBytes);
  record.dac.assign(platform::DacRegisters(), platform::DacRegisters() + 768);
}

// Gives an empty result when the file cannot be opened.
Bytes FileBytes(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Touch(const fs::path& name) {
  std::ofstream(name) << "x";
}

// Keys(36) gives: Del "36" Enter, with a blank at the end so that pieces of a script can be joined
// directly. Del empties the field of the value it offers before the new one is typed.
std::string Keys(std::uint32_t value) {
  return "Del \"" + std::to_string(value) + "\" Enter ";
}

// The file dialog lists ".", ".." and PIC.PCX; the third cell is the picture.
const std::string kChoosePicture = "Right Right Enter ";
// The bell's wait, then the key that stops the player (taken by the last wait).
const std::string kAfterDrawing = "Space Space ";

// A test saves PIC.FRA and PIC.PCX with SavePicture, runs the maker on a key script with Make,
// then checks the recorded pictures, the files left and the display mode.
class MovieMakerTest : public dialogtest::DialogTest {
 protected:
  void SetUp() override { Start({}); }

  // Also zeroes escapeAt and writeFailAt, so a test must set them after SetUp or Restart, never
  // before.
  void Start(const platform::MachineProfile& profile) {
    Reset(profile);
    graphics_test::StartMachine(profile);
    files::pcxFile.Init();
    files::fliWriter.Init();
    files::fliPlayer.Reset();
    shell::BuildMainMenu();
    pictures.clear();
    escapeAt = 0;
    writeFailAt = 0;
    shell::moviePictureHook = &RecordPicture;
    // The default action of SIGXFSZ ends the process. Ignored, a write beyond the size limit fails
    // with an error instead, which is what the maker has to cope with.
    std::signal(SIGXFSZ, SIG_IGN);
  }
  // Undoes everything process-wide that Start or the hook set up. A size limit left in place would
  // also cut the files that later cases write.
  void TearDown() override {
    const rlimit unbounded{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &unbounded);
    std::signal(SIGXFSZ, SIG_DFL);
    shell::moviePictureHook = nullptr;
    files::fliWriter.Done();
    files::pcxFile.Done();
    DialogTest::TearDown();
  }

  // A new machine and an empty directory for the next case of a table.
  void Restart(const platform::MachineProfile& profile = {}) {
    // Teardown and Start stay paired: the machine started here is the one the framework's own
    // TearDown closes after the last case.
    TearDown();
    // Removes everything in the current directory, which therefore has to be the test's own. A
    // MOVIE.FLI left by one case could otherwise pass the checks of the next.
    for (const auto& entry : fs::directory_iterator(fs::current_path())) fs::remove_all(entry);
    Start(profile);
  }

  // PIC.FRA with a Mandelbrot set of the iteration limit and style, and a PIC.PCX beside it
  // (a real picture only when asked for: morphing and sphere movies never read it).
  void SavePicture(std::uint16_t maxIter, std::uint8_t style, bool realPicture = false,
                   std::uint16_t type = 1) {
    // The ASSERTs below leave only this function when they fail; the calling test goes on.
    engine::SetFractalType(type);
    engine::SetMaxIter(maxIter);
    engine::SetDrawStyle(style);
    engine::SetWindow(0, 0, 320, 200);
    // Saved before any drawing, because a drawing may itself change the values, as it does with a
    // rotation of 0.
    ASSERT_EQ(engine::SaveValues("PIC.FRA"), 0);
    if (realPicture) {
      // Draws the saved values in a 320 by 200 mode with 8 bits per pixel and stores that screen,
      // then returns to text mode, so the maker starts from text in both branches.
      ASSERT_EQ(graphics::vesaScreen.SetMode(319, 199, 8), 0);
      engine::SetCalcPosition(0, 0);
      engine::DrawFractal();
      ASSERT_EQ(files::pcxFile.SavePicture(0, 0, 319, 199, "PIC.PCX", 8), 0);
      graphics::SetBiosMode(3);
    } else {
      Touch("PIC.PCX");
    }
    // The maker must take everything from the file.
    engine::SetFractalType(5);
    // No test saves a limit of 7, so a value left over from here would show up in the recorded
    // maxIter.
    engine::SetMaxIter(7);
  }

  // The whole script is queued before the maker runs. A key left over afterwards means that a
  // question was not asked or that the maker ended early.
  void Make(std::string_view script) {
    Script(script);
    shell::MakeMovie();
    EXPECT_TRUE(AllKeysTaken());
  }

  // The movie's frames must be the pictures drawn, then the first picture again.
  void ExpectMovieOfThePictures(const fs::path& name) {
    const fli_test::Decoded movie = fli_test::DecodeMovie(FileBytes(name));
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(movie.headerFrames, pictures.size());
    // Has to stop on a mismatch, since the loop indexes both lists by this size. For three
    // pictures the header says 3, but four screens are decoded and the fourth is compared with
    // pictures[0].
    ASSERT_EQ(movie.screens.size(), pictures.size() + 1);
    for (std::size_t k = 0; k <= pictures.size(); ++k) {
      const Bytes& drawn = pictures[k < pictures.size() ? k : 0].screen;
      // Compared as a bool so that a failure names the frame instead of printing two whole
      // screens.
      EXPECT_TRUE(movie.screens[k] == drawn) << "frame " << k + 1;
    }
  }

  // Knows only the offered name, so it suits tests that accept MOVIE.FLI with Enter.
  static bool NoMovieFiles() { return !fs::exists("MOVIE.FLI") && !fs::exists(kTempFile); }
};

// The smallest count. After the 1, the three Enters accept the movie name, the iterations and the
// bailout. The file then holds two equal screens, although its header counts one frame.
TEST_F(MovieMakerTest, OnePictureMakesAMovieOfThatPictureAndTheRingFrame) {
  SavePicture(40, kPreview);
  Make(kChoosePicture + "M " + Keys(1) + "Enter Enter Enter " + kAfterDrawing);
  EXPECT_EQ(shell::shellState.pendingError, 0);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].maxIter, 40);
  ExpectMovieOfThePictures("MOVIE.FLI");
  EXPECT_FALSE(fs::exists(kTempFile));
  EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Text);
}

// The step is the difference divided by the number of pictures, not by one less, so the last
// picture stays a step short of the target. The step is applied once more after the last picture:
// 100 to 150 over 3 gives a step of 16, pictures at 100, 116 and 132, and 148 afterwards.
struct MorphCase {
  std::uint16_t oldIter, newIter, count;
  std::vector<std::uint16_t> firstIters;  // of the first pictures
  std::uint16_t iterAfter;                // the current value after the movie
};

TEST_F(MovieMakerTest, MorphingStepsTheIterationsByTheTruncatedShare) {
  const MorphCase cases[] = {
      {150, 100, 50, {150, 149, 148}, 100},
      {100, 150, 100, {100, 100, 100}, 100},  // 50 / 100 truncates to 0
      {100, 150, 3, {100, 116, 132}, 148},
      {100, 51, 2, {100, 76}, 52},  // -24.5 truncates towards zero
  };
  for (const MorphCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.oldIter) + " to " + std::to_string(c.newIter) + " over " +
                 std::to_string(c.count));
    SavePicture(c.oldIter, kPreview);
    Make(kChoosePicture + "M " + Keys(c.count) + "Enter " + Keys(c.newIter) + "Enter " +
         kAfterDrawing);
    ASSERT_EQ(pictures.size(), c.count);
    for (std::size_t k = 0; k < c.firstIters.size(); ++k) {
      EXPECT_EQ(pictures[k].maxIter, c.firstIters[k]) << "picture " << k + 1;
    }
    // The 16-bit values are promoted to int before the subtraction, so a falling limit gives a
    // negative step: (51 - 100) / 2 is -24.
    const int step = (c.newIter - c.oldIter) / c.count;
    for (std::size_t k = 0; k < pictures.size(); ++k) {
      EXPECT_EQ(pictures[k].maxIter, c.oldIter + step * static_cast<int>(k)) << "picture " << k;
    }
    EXPECT_EQ(fractalParams.maxIter, c.iterAfter);
    EXPECT_EQ(pictures.back().drawStyle, kPreview);
    ExpectMovieOfThePictures("MOVIE.FLI");
    Restart();
  }
}

// Four pictures raise the bailout from 4 to 8 in steps of 1 and REAL from 0.325 to 1.325 in steps
// of 0.25, so the last picture has 7 and 1.075 and the targets are reached only after it.
// IMAGINARY gets its old value again and must not move.
TEST_F(MovieMakerTest, MorphingAsksTheLabelledParametersAndStepsThemAndTheBailout) {
  SavePicture(30, kPreview, false, 5);  // JULIA: REAL and IMAGINARY, bailout 4
  Make(kChoosePicture + "M " + Keys(4) + "Enter Enter snap:bailout Del \"8\" Enter " +
       "snap:real Del \"1.325\" Enter snap:imaginary Del \"-0.043\" Enter " + kAfterDrawing);
  EXPECT_TRUE(dialogtest::ScreenHolds(Snap("bailout"), "Old Bailout was 4.00000000 NEW should : "));
  EXPECT_TRUE(dialogtest::ScreenHolds(Snap("real"),
                                      "Old REAL      was 0.32500000 NEW should :  0.32500000"));
  EXPECT_TRUE(
      dialogtest::ScreenHolds(Snap("imaginary"), "Old IMAGINARY was -0.04300000 NEW should : "));
  ASSERT_EQ(pictures.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(static_cast<double>(pictures[k].bailout), 4.0 + static_cast<double>(k), 1e-12);
    EXPECT_NEAR(static_cast<double>(pictures[k].params[0]), 0.325 + 0.25 * static_cast<double>(k),
                1e-12);
    EXPECT_NEAR(static_cast<double>(pictures[k].params[1]), -0.043, 1e-12);
  }
  EXPECT_NEAR(static_cast<double>(fractalParams.bailout), 8.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(fractalParams.params[0]), 1.325, 1e-12);
}

// The first Enter after the count takes the movie name, the second the offered total for X; 36
// pictures at 10 degrees each make that 360. The total for Y is typed as 0.
TEST_F(MovieMakerTest, SphereMovieTurnsByTheTotalOverThePictures) {
  SavePicture(12, kPreview);
  Make(kChoosePicture + "snap:kind S " + Keys(36) + "Enter Enter " + Keys(0) + kAfterDrawing);
  EXPECT_TRUE(dialogtest::ScreenHolds(Snap("kind"),
                                      "Which kind of movie (M)orphing, (Z)ooming or (S)phere ?"));
  ASSERT_EQ(pictures.size(), 36u);
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    SCOPED_TRACE(k);
    // The file was saved with the preview style, so style 2 here comes from the choice of S. The
    // adjusted 0.01 is carried through the steps: picture 36 stands at 350.01 degrees.
    EXPECT_EQ(pictures[k].drawStyle, kSphere);
    // The drawing takes a rotation of 0 as 0.01 degrees.
    EXPECT_NEAR(static_cast<double>(pictures[k].rotateX), 0.01 + 10.0 * static_cast<double>(k),
                1e-9);
    EXPECT_NEAR(static_cast<double>(pictures[k].rotateY), 0.01, 1e-12);
  }
  EXPECT_EQ(fractalParams.drawStyle, kSphere);
  ExpectMovieOfThePictures("MOVIE.FLI");
}

struct KindCase {
  const char* name;
  std::uint8_t loadedStyle;
  std::string keys;  // up to the kind
  const char* question;
  std::uint8_t drawnStyle;  // morphing keeps the loaded style, sphere draws style 2
};

// After the kind, both sorts of movie ask the count, the name and two more values for this fractal
// type, so one script tail fits all cases. If the Z were accepted for a sphere picture, the M
// after it would land in the count question.
TEST_F(MovieMakerTest, TheKindQuestionTakesOnlyTheOfferedLetters) {
  const KindCase cases[] = {
      {"a sphere picture ignores Z", kSphere, "Z M ",
       "Which kind of movie (S)phere or (M)orphing ?", kSphere},
      {"an arrow key is not a letter", kPreview, "Right s ",
       "Which kind of movie (M)orphing, (Z)ooming or (S)phere ?", kSphere},
      {"lower case is taken", kPreview, "m ",
       "Which kind of movie (M)orphing, (Z)ooming or (S)phere ?", kPreview},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    SavePicture(12, c.loadedStyle);
    // Then the two rotation totals, or the iterations and the bailout.
    Make(kChoosePicture + "snap:kind " + c.keys + Keys(2) + "Enter Enter Enter " + kAfterDrawing);
    EXPECT_TRUE(dialogtest::ScreenHolds(Snap("kind"), c.question));
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].drawStyle, c.drawnStyle);
    Restart();
  }
}

// A count of 0, an empty one, -3 and x are each refused, then 2 is taken. The empty name is
// refused too. From A\CLIP.X only CLIP is kept, without the directory and with .FLI as its
// extension.
TEST_F(MovieMakerTest, CountAndNameAreAskedAgainUntilValid) {
  SavePicture(12, kPreview);
  Make(kChoosePicture + "M " + "Del \"0\" Enter Del Enter Del \"-3\" Enter Del \"x\" " + "Enter " +
       Keys(2) + "Del Enter Del \"A\\CLIP.X\" Enter Enter Enter " + kAfterDrawing);
  EXPECT_EQ(pictures.size(), 2u);
  EXPECT_TRUE(fs::exists("CLIP.FLI"));
  EXPECT_FALSE(fs::exists("MOVIE.FLI"));
}

// picturesDrawn includes the picture in which the movie stopped, because its record is made before
// the drawing. A stop by ESC is no error and leaves pendingError at 0.
struct AbandonCase {
  const char* name;
  std::uint16_t escapeAt;
  std::uint16_t writeFailAt;
  std::size_t picturesDrawn;
  ErrorCode pendingError;
};

TEST_F(MovieMakerTest, AnAbandonedMovieLeavesNoFiles) {
  const AbandonCase cases[] = {
      {"ESC in picture 3", 3, 0, 3, 0},
      {"ESC in picture 1", 1, 0, 1, 0},
      {"first frame cannot be written", 0, 1, 1, 4},
      {"delta frame cannot be written", 0, 3, 3, 4},
  };
  for (const AbandonCase& c : cases) {
    SCOPED_TRACE(c.name);
    SavePicture(12, kPreview);
    // Set only now, since Restart has zeroed both. The size limit itself starts at the chosen
    // picture, so PIC.FRA is written without it.
    escapeAt = c.escapeAt;
    writeFailAt = c.writeFailAt;
    // Five pictures are asked for, so each case breaks off early. The script lacks kAfterDrawing
    // because an abandoned movie is not played and those keys would be left over.
    Make(kChoosePicture + "M " + Keys(5) + "Enter Enter Enter ");
    EXPECT_EQ(pictures.size(), c.picturesDrawn);
    EXPECT_EQ(shell::shellState.pendingError, c.pendingError);
    EXPECT_TRUE(NoMovieFiles());
    EXPECT_FALSE(files::fliWriter.MovieOpen());
    EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Text);
    Restart();
  }
}

// The script ends with the file dialog: after the failed load no question may follow, no picture
// may be drawn and the editor window must be closed.
TEST_F(MovieMakerTest, AValueFileThatCannotBeReadEndsWithItsCode) {
  Touch("PIC.PCX");
  Touch("PIC.FRA");  // one byte: not a value file
  Make(kChoosePicture);
  EXPECT_NE(shell::shellState.pendingError, 0);
  EXPECT_TRUE(pictures.empty());
  EXPECT_FALSE(shell::movieEditorWindow.isOpen);
}

// Needs a real PIC.PCX, on which the boxes are set. Each PgUp takes 4 columns and 3 rows off the
// box: 314 - 16 = 298 and 194 - 12 = 182.
TEST_F(MovieMakerTest, ZoomingMovesTheCornersFromTheStartBoxToTheEndBox) {
  SavePicture(20, kPreview, true);
  // Reads the corners back from the file, because the expected values must start from what the
  // maker will load.
  ASSERT_EQ(engine::LoadValues("PIC.FRA"), 0);
  const engine::FractalParams loaded = fractalParams;
  // The start box is the window less 5 pixels: (5, 5, 314, 194); the end box is 4 PgUp
  // smaller: (5, 5, 298, 182).
  Make(kChoosePicture + "Z " + Keys(4) + "Enter Enter PgUp PgUp PgUp PgUp Enter " + kAfterDrawing);
  const Extended dx = (loaded.xMax - loaded.xMin) / 320;
  // Rows count downwards from yMax, so the lower edge of a box, its larger row, gives yMin.
  const Extended dy = (loaded.yMax - loaded.yMin) / 200;
  ASSERT_EQ(pictures.size(), 4u);
  EXPECT_NEAR(static_cast<double>(pictures[0].xMin), static_cast<double>(loaded.xMin + dx * 5),
              1e-12);
  EXPECT_NEAR(static_cast<double>(pictures[0].xMax), static_cast<double>(loaded.xMin + dx * 314),
              1e-12);
  EXPECT_NEAR(static_cast<double>(pictures[0].yMin), static_cast<double>(loaded.yMax - dy * 194),
              1e-12);
  EXPECT_NEAR(static_cast<double>(pictures[0].yMax), static_cast<double>(loaded.yMax - dy * 5),
              1e-12);
  // After the movie the values stand at the end box.
  EXPECT_NEAR(static_cast<double>(fractalParams.xMax), static_cast<double>(loaded.xMin + dx * 298),
              1e-12);
  EXPECT_NEAR(static_cast<double>(fractalParams.yMin), static_cast<double>(loaded.yMax - dy * 182),
              1e-12);
  EXPECT_EQ(pictures[0].drawStyle, kPreview);
  ExpectMovieOfThePictures("MOVIE.FLI");
}

// Releasing the button accepts a box, so no Enter follows either drag. The second drag passes
// through (70, 45) first, and only the point of release may count.
TEST_F(MovieMakerTest, TheBoxesTakeALeftDragAndTheTitleNamesTheViewBeingSet) {
  SavePicture(20, kPreview, true);
  ASSERT_EQ(engine::LoadValues("PIC.FRA"), 0);
  const engine::FractalParams loaded = fractalParams;
  std::map<std::string, std::string> titles;
  // Calls Script directly instead of Make, because the actions must be attached to the recorder
  // before the maker runs.
  auto& recorder = Script(kChoosePicture + "Z " + Keys(2) +
                          "Enter snap:first mouse:40,25 press:left mouse:200,125 release " +
                          "snap:last mouse:60,40 press:left mouse:70,45 mouse:100,80 release " +
                          "snap:done " + kAfterDrawing);
  for (const char* name : {"first", "last", "done"}) {
    // Runs inside MakeMovie when the script reaches the snap of that name. The loop variable is
    // captured by value, since it is gone by then, while titles outlives the call.
    recorder.actions[name] = [&titles, name] { titles[name] = platform::WindowCaption(false); };
  }
  shell::MakeMovie();
  EXPECT_TRUE(AllKeysTaken());
  EXPECT_EQ(titles["first"], "Zelvarin  first view");
  EXPECT_EQ(titles["last"], "Zelvarin  last view");
  EXPECT_EQ(titles["done"].find("view"), std::string::npos) << titles["done"];
  const Extended dx = (loaded.xMax - loaded.xMin) / 320;
  const Extended dy = (loaded.yMax - loaded.yMin) / 200;
  ASSERT_EQ(pictures.size(), 2u);
  // The first picture shows the box (40, 25, 200, 125); the values end at (60, 40, 100, 80).
  EXPECT_NEAR(static_cast<double>(pictures[0].xMin), static_cast<double>(loaded.xMin + dx * 40),
              1e-12);
  EXPECT_NEAR(static_cast<double>(pictures[0].xMax), static_cast<double>(loaded.xMin + dx * 200),
              1e-12);
  EXPECT_NEAR(static_cast<double>(pictures[0].yMin), static_cast<double>(loaded.yMax - dy * 125),
              1e-12);
  EXPECT_NEAR(static_cast<double>(pictures[0].yMax), static_cast<double>(loaded.yMax - dy * 25),
              1e-12);
  EXPECT_NEAR(static_cast<double>(fractalParams.xMin), static_cast<double>(loaded.xMin + dx * 60),
              1e-12);
  EXPECT_NEAR(static_cast<double>(fractalParams.xMax), static_cast<double>(loaded.xMin + dx * 100),
              1e-12);
  EXPECT_NEAR(static_cast<double>(fractalParams.yMin), static_cast<double>(loaded.yMax - dy * 80),
              1e-12);
  EXPECT_NEAR(static_cast<double>(fractalParams.yMax), static_cast<double>(loaded.yMax - dy * 40),
              1e-12);
  ExpectMovieOfThePictures("MOVIE.FLI");
}

// ffmpeg widens a 6-bit level by repeating its top bits below it.
std::uint8_t Widened(std::uint8_t level) {
  // Expects a level of at most 63. 63 becomes 252 + 3 = 255 and 32 becomes 128 + 2 = 130, so the
  // full range of 0 to 255 is reached.
  return static_cast<std::uint8_t>((level << 2) | (level >> 4));
}

// Checks the file with a decoder independent of the test support, and checks colours as well as
// pixel indices. The limit goes from 60 to 20 over three pictures, a step of -13, so the pictures
// differ: 60, 47 and 34.
TEST_F(MovieMakerTest, AMadeMovieDecodesWithFfmpegToThePicturesDrawn) {
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
  SavePicture(60, kNormal);
  Make(kChoosePicture + "M " + Keys(3) + "Enter " + Keys(20) + "Enter " + kAfterDrawing);
  ASSERT_EQ(pictures.size(), 3u);
  Bytes rgb;
  // Passthrough keeps ffmpeg from repeating or dropping frames to fit a rate, so the byte count
  // below gives the exact number of frames. If the pipe cannot be opened, rgb stays empty and that
  // size check fails.
  if (std::FILE* pipe =
          ::popen("ffmpeg -v error -i MOVIE.FLI -f rawvideo -pix_fmt rgb24 -fps_mode passthrough - "
                  "2>/dev/null",
                  "r")) {
    std::uint8_t buffer[65536];
    // A pipe may deliver less than a full buffer, so what arrived is appended until a read gives
    // 0.
    for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      rgb.insert(rgb.end(), buffer, buffer + got);
    }
    EXPECT_EQ(::pclose(pipe), 0);
  }
  const std::size_t frameBytes = fli_test::kScreenBytes * 3;
  // Three pictures and the ring frame, at three bytes per pixel. The loop relies on this size for
  // its pointers into rgb.
  ASSERT_EQ(rgb.size(), frameBytes * 4);
  for (std::size_t k = 0; k < 4; ++k) {
    const Picture& picture = pictures[k < 3 ? k : 0];
    // Counted per frame, so a bad frame gives one failure instead of one for each pixel.
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < fli_test::kScreenBytes; ++i) {
      const std::uint8_t* level = picture.dac.data() + picture.screen[i] * 3;
      const std::uint8_t* shown = rgb.data() + k * frameBytes + i * 3;
      if (shown[0] != Widened(level[0]) || shown[1] != Widened(level[1]) ||
          shown[2] != Widened(level[2])) {
        ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0u) << "frame " << k + 1;
  }
}

struct PlayCase {
  const char* name;
  // An FLI header has 128 bytes, so a file of 100 ends inside it.
  std::size_t fileBytes;  // of a good movie; fewer cut it short
  ErrorCode pendingError;
};

// The movie comes from the test support and not from the maker, so loading is tested apart from
// making.
TEST_F(MovieMakerTest, LoadingAnFliFilePlaysItAndReportsAnUnreadableOne) {
  const Bytes movie =
      fli_test::MakeMovie({fli_test::Pattern(1), fli_test::Pattern(2)}, fli_test::TestPalette());
  const PlayCase cases[] = {
      {"played until a key", movie.size(), 0},
      {"no whole header", 100, 3},
  };
  for (const PlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // player opens it.
    std::ofstream("CLIP.FLI", std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()),
               static_cast<std::streamsize>(c.fileBytes));
    // CLIP.FLI is the only file in the directory, so the keys that choose a picture reach it in
    // the third cell. The Space has to be taken in both cases, whether the movie plays or its
    // header is cut short.
    Script(kChoosePicture + "Space ");
    shell::LoadFliFile();
    EXPECT_TRUE(AllKeysTaken());
    EXPECT_EQ(shell::shellState.pendingError, c.pendingError);
    EXPECT_EQ(platform::CurrentDisplayMode().kind, platform::DisplayKind::Text);
    Restart();
  }
}

}  // namespace
