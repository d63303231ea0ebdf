/*
 * Checks how a movie run's command line becomes a set of values, and the limits on what it writes
 * and prints. ParseMovieOptions fills a MovieOptions and returns a message that is empty on
 * success; ResolveFrameRange then takes the same object with the movie's frame count, so the parse
 * has to come first. File names, the test for a movie request and the length of the help are
 * checked apart from that path.
 */
#include "shell/movie/MovieOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/batch/BatchPictures.h"
#include "shell/batch/CommandLine.h"

namespace shell {
namespace {

TEST(MovieOptions, ReadsEveryOptionInAnyCaseAndPlace) {
  MovieOptions options;
  ASSERT_EQ(ParseMovieOptions({"/fps=29.97", "A.FRA", "/Movie=12", "B*.PAR", "/size=1920x1080",
                               "/aa=3", "/FRAMES=5-9", "/PNG"},
                              options),
            "");
  EXPECT_EQ(options.stepsPerKey, 12);
  EXPECT_EQ(options.width, 1920);
  EXPECT_EQ(options.height, 1080);
  EXPECT_EQ(options.supersampling, 3);
  EXPECT_DOUBLE_EQ(options.framesPerSecond, 29.97);
  EXPECT_TRUE(options.framesGiven);
  EXPECT_EQ(options.firstFrame, 5);
  EXPECT_EQ(options.lastFrame, 9);
  // Masks stay as typed and in their order; the parse does not expand B*.PAR.
  EXPECT_EQ(options.keys, (std::vector<std::string>{"A.FRA", "B*.PAR"}));

  // The same object is parsed into again, so values of the first call, such as 1920x1080 and
  // 29.97, must give way to the defaults.
  ASSERT_EQ(ParseMovieOptions({"A.FRA", "B.FRA", "/MOVIE=2"}, options), "");
  EXPECT_EQ(options.width, 1280);
  EXPECT_EQ(options.height, 720);
  EXPECT_EQ(options.supersampling, 1);
  EXPECT_DOUBLE_EQ(options.framesPerSecond, 30.0);
  EXPECT_FALSE(options.framesGiven);
  // Without /FRAMES= the range is settled only here, from the frame count: 3 frames give 1 to 3.
  ASSERT_EQ(ResolveFrameRange(options, 3), "");
  EXPECT_EQ(options.firstFrame, 1);
  EXPECT_EQ(options.lastFrame, 3);
}

TEST(MovieOptions, BadValuesNameTheOptionAndWhatItTakes) {
  struct Case {
    std::string parameter;
    std::string message;
  };
  const Case cases[] = {
      {"/MOVIE=0", "/MOVIE=0: the frames from one key frame to the next, 1 to 100000"},
      {"/MOVIE=-3", "/MOVIE=-3: the frames"},
      {"/MOVIE=", "/MOVIE=: the frames"},
      {"/MOVIE=100001", "/MOVIE=100001: the frames"},
      {"/MOVIE=5x", "/MOVIE=5x: the frames"},
      {"/FRAMES=9-3", "/FRAMES=9-3: the first frame lies after the last"},
      {"/FRAMES=0-3", "/FRAMES=0-3: the frames to draw as a-b"},
      {"/FRAMES=1-", "/FRAMES=1-: the frames to draw as a-b"},
      {"/FRAMES=a-b", "/FRAMES=a-b: the frames to draw as a-b"},
      {"/FPS=0", "/FPS=0: the frames per second, above 0 and at most 1000"},
      {"/FPS=fast", "/FPS=fast: the frames per second"},
      {"/FPS=1e9", "/FPS=1e9: the frames per second"},
      {"/SIZE=0x5", "/SIZE=0x5: /SIZE= takes WxH, each a whole number 1 to 65535"},
      {"/SIZE=big", "/SIZE=big: /SIZE= takes WxH"},
      {"/AA=9", "/AA=9: /AA= takes a whole number 1 to 8"},
      {"/DEMO", "/DEMO: not used with /MOVIE="},
      {"/video=SF5", "/video=SF5: not used with /MOVIE="},
  };
  for (const Case& c : cases) {
    MovieOptions options;
    // The tested parameter follows a valid /MOVIE=3, so in the /MOVIE= cases a bad second value
    // must be refused even after a good first one.
    const std::string message =
        ParseMovieOptions({"A.FRA", "B.FRA", "/MOVIE=3", c.parameter}, options);
    // Only the start of the message is compared, which lets most cases give a shortened text. An
    // empty message, meaning the value was accepted, fails too.
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.parameter << ": " << message;
  }
}

TEST(MovieOptions, RangeMustLieInTheMovie) {
  MovieOptions options;
  ASSERT_EQ(ParseMovieOptions({"/MOVIE=4", "/FRAMES=7"}, options), "");
  EXPECT_EQ(ResolveFrameRange(options, 9), "");
  EXPECT_EQ(options.firstFrame, 7);
  EXPECT_EQ(options.lastFrame, 7);
  // The parse accepts 5-10 because it does not know the movie's length; the call below refuses it,
  // since 10 lies past frame 9.
  ASSERT_EQ(ParseMovieOptions({"/MOVIE=4", "/FRAMES=5-10"}, options), "");
  EXPECT_EQ(ResolveFrameRange(options, 9), "/FRAMES=5-10: the movie has 9 frames (1-9)");
}

TEST(MovieOptions, FrameNamesHaveFiveDigitsOrAsManyAsTheCountNeeds) {
  EXPECT_EQ(FrameFileName("ZOOM", 1, 41), "ZOOM_00001.PNG");
  EXPECT_EQ(FrameFileName("ZOOM", 41, 41), "ZOOM_00041.PNG");
  EXPECT_EQ(FrameFileName("ZOOM", 99999, 99999), "ZOOM_99999.PNG");
  // The width follows the frame count, not the frame's own number: 100001 has six digits, so frame
  // 7 is padded to six as well.
  EXPECT_EQ(FrameFileName("ZOOM", 7, 100001), "ZOOM_000007.PNG");
}

TEST(MovieOptions, MovieRequestIsAnyMovieOption) {
  EXPECT_TRUE(IsMovieRequest({"A.FRA", "B.FRA", "/movie=4"}));
  // The value is not judged here: /MOVIE=0 still counts as a movie request, and it is
  // ParseMovieOptions that refuses it.
  EXPECT_TRUE(IsMovieRequest({"/MOVIE=0"}));
  EXPECT_FALSE(IsMovieRequest({"A.FRA", "/FRAMES=1-2", "/SIZE=64x48"}));
}

// The help screen goes to the 80 x 25 text screen: every block must fit without scrolling, and a
// line of 80 characters or more takes two rows.
TEST(MovieOptions, HelpLinesFitTheTextScreen) {
  std::vector<std::string> lines = HelpScreenLines();
  for (const std::string& line : PictureHelpLines()) lines.push_back(line);
  for (const std::string& line : MovieHelpLines()) lines.push_back(line);
  // The three blocks together get 24 of the 25 rows, as a line feed after a 25th line would scroll
  // the first one away.
  EXPECT_LE(lines.size(), 24u);
  for (const std::string& line : lines) EXPECT_LT(line.size(), 80u) << line;
}

}  // namespace
}  // namespace shell
