/*
 * Checks the text form of calculation times, the timer that adds them up, the reset of the shell's
 * state and the banner. The timer tests work on the global shellState and a fixed clock: each
 * resets the state, sets the clock before every start and stop, and releases it at the end.
 */
#include "shell/program/ShellState.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/Time.h"

namespace shell {
namespace {

TEST(FormatCalcTime, MinutesSecondsHundredths) {
  struct Case {
    Extended seconds;
    const char* text;
  };
  // Minutes are neither padded nor turned into hours. Hundredths are cut, not rounded, so 59.999
  // stays 59:99, yet a binary shortfall as tiny as that of 75.3999... must still give 40.
  const Case cases[] = {
      {0.0L, "0.00:00"},
      {75.4L, "1.15:40"},
      {59.999L, "0.59:99"},
      {3600.0L, "60.00:00"},
      {0.05L, "0.00:05"},
      {61.5L, "1.01:50"},
      // What a clock difference gives for 75.40 seconds: 75.3999... in binary.
      {(11 * 3600 + 5 * 60 + 40 + 0.4L) - (11 * 3600 + 4 * 60 + 25.0L), "1.15:40"},
      {-75.4L, "-1.15:40"},  // a negative total keeps its sign
      {std::numeric_limits<Extended>::quiet_NaN(), "0.00:00"},
      {std::numeric_limits<Extended>::infinity(), "0.00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatCalcTime(c.seconds), c.text);
  }
}

TEST(CalcTimer, AddsEachRunToTheTotal) {
  ResetShellState();
  platform::SetFixedTime(platform::DosTime{10, 0, 0, 0});
  StartCalcTimer();
  platform::SetFixedTime(platform::DosTime{10, 1, 15, 40});
  StopCalcTimer();
  EXPECT_EQ(FormatCalcTime(), "1.15:40");
  platform::SetFixedTime(platform::DosTime{11, 0, 0, 0});
  StartCalcTimer();
  platform::SetFixedTime(platform::DosTime{11, 0, 4, 60});
  StopCalcTimer();
  // 75.40 + 4.60 = 80.00 seconds; the pause between the two runs does not count.
  EXPECT_EQ(FormatCalcTime(), "1.20:00");
  // Hands the clock back, or later tests in this process would still see the fixed time.
  platform::SetFixedTime(std::nullopt);
}

TEST(CalcTimer, ADrawingAcrossMidnightCountsIntoTheNextDay) {
  ResetShellState();
  platform::SetFixedTime(platform::DosTime{23, 59, 30, 0});
  StartCalcTimer();
  platform::SetFixedTime(platform::DosTime{0, 0, 10, 50});
  StopCalcTimer();
  // The plain difference is 10.5 - 86370 = -86359.5 seconds; a day of 86400 added gives 40.5.
  EXPECT_EQ(FormatCalcTime(), "0.40:50");
  platform::SetFixedTime(std::nullopt);
}

TEST(ShellState, ResetGivesTheStartValues) {
  shellState.pendingError = error::kDiskRead;
  shellState.selectedMode = 7;
  shellState.calcTotal = 5.0L;
  shellState.startDirectory = "/tmp";
  ResetShellState();
  EXPECT_EQ(shellState.pendingError, error::kNone);
  EXPECT_EQ(shellState.selectedMode, 1);
  EXPECT_EQ(shellState.resolutionIndex, 1);
  EXPECT_EQ(shellState.depthIndex, 0);
  EXPECT_EQ(shellState.calcTotal, 0.0L);
  EXPECT_TRUE(shellState.startDirectory.empty());
  EXPECT_FALSE(shellState.pictureValid);
  EXPECT_TRUE(shellState.savePictureName.empty());
}

TEST(BannerText, NamesTheVersionAndEndsWithABlank) {
  const std::string_view banner = BannerText();
  EXPECT_EQ(banner.substr(0, 17), " Zelvarin V 2.10 ");
  EXPECT_GT(banner.size(), 18u);
  EXPECT_EQ(banner.back(), ' ');
  // The version part is 17 characters long, so index 17 is the first one after its single blank.
  EXPECT_NE(banner[17], ' ');
}

}  // namespace
}  // namespace shell
