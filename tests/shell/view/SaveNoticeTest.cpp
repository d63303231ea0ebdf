// The window's title names the file a save in the picture view wrote, or says it failed.
#include <gtest/gtest.h>

#include <string>

#include "FileSizeLimit.h"
#include "platform/WindowCaption.h"
#include "shell/PictureViewFixture.h"
#include "shell/view/PictureView.h"

namespace shell {
namespace {

using pictureview_test::PictureViewTest;

constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kLowerS = 0x1F73;
constexpr std::uint16_t kLowerP = 0x1970;

bool CaptionSays(const std::string& words) {
  return platform::WindowCaption(false).find(words) != std::string::npos;
}

TEST_F(PictureViewTest, TheTitleNamesEachSaveForAMomentAndSaysWhenOneFailed) {
  ShowPicture(1);
  Keys({kLowerS, kEsc});
  ViewPicture();
  EXPECT_TRUE(CaptionSays("Zelvarin  saved ZELVA001.PCX and .FRA"))
      << platform::WindowCaption(false);

  ShowPicture(1);
  Keys({kLowerP, kEsc});
  ViewPicture();
  EXPECT_TRUE(CaptionSays("saved ZELVA002.PNG")) << platform::WindowCaption(false);
  EXPECT_FALSE(CaptionSays("ZELVA001"));

  {
    // A full disk: the PNG cannot be written.
    const testsupport::FileSizeLimit full(64);
    ShowPicture(1);
    Keys({kLowerP, kEsc});
    ViewPicture();
  }
  EXPECT_TRUE(CaptionSays("could not save ZELVA003.PNG")) << platform::WindowCaption(false);

  // The notice lasts its time, then the title is as before.
  platform::SetCaptionNotice("saved X", std::chrono::milliseconds(0));
  EXPECT_EQ(platform::CaptionNotice(), "");
}

}  // namespace
}  // namespace shell
