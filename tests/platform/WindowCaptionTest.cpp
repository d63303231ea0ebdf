// The window's title: the plane point under the pointer, the zoom and a drawing's progress.
#include "platform/WindowCaption.h"

#include <gtest/gtest.h>

#include "platform/Machine.h"
#include "platform/Mouse.h"
#include "platform/VideoCard.h"

namespace {

class WindowCaptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetMachine();
    platform::ForgetPicturePlane();
    platform::SetDrawingProgress(-1);
  }
  void TearDown() override {
    platform::ForgetPicturePlane();
    platform::SetDrawingProgress(-1);
  }

  // A 320 x 200 picture of the given width of the plane, its top-left corner at (-2, 1.5).
  static void Describe(long double planeWidth, long double zoom, std::int64_t zoomTens = 0) {
    platform::PicturePlane plane;
    plane.xMin = -2.0L;
    plane.yMax = 1.5L;
    plane.stepX = planeWidth / 320;
    plane.stepY = planeWidth / 320;
    plane.width = 320;
    plane.height = 200;
    plane.zoom = zoom;
    plane.zoomTens = zoomTens;
    platform::DescribePicturePlane(plane);
  }
};

TEST_F(WindowCaptionTest, TextModeShowsTheNameAlone) {
  Describe(3.0L, 1.0L);
  platform::SetDrawingProgress(10);
  EXPECT_EQ(platform::WindowCaption(true), "Zelvarin");
}

TEST_F(WindowCaptionTest, ShowsAsManyDecimalsAsAPixelNeeds) {
  platform::BiosSetVideoMode(0x13);
  platform::MouseDriverReset();
  platform::MouseHostMove(160, 100);
  struct Case {
    long double width;
    long double zoom;
    const char* caption;
  };
  const Case cases[] = {
      // A pixel is 0.009375 wide: four decimals; 9.375e-12: thirteen; 9.375e-18: nineteen.
      {3.0L, 1.0L, "Zelvarin  x -0.5000  y 0.5625  zoom 1"},
      {3e-9L, 1e9L, "Zelvarin  x -1.9999999985000  y 1.4999999990625  zoom 1e+09"},
      {3e-15L, 3.5e15L,
       "Zelvarin  x -1.9999999999999985000  y 1.4999999999999990625  zoom 3.5e+15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Describe(c.width, c.zoom);
    EXPECT_EQ(platform::WindowCaption(true), c.caption);
  }
}

TEST_F(WindowCaptionTest, APointerOffThePictureShowsNoPointAndProgressShowsWhileDrawing) {
  platform::BiosSetVideoMode(0x13);
  Describe(3.0L, 2.0L);
  platform::SetDrawingProgress(37);
  EXPECT_EQ(platform::WindowCaption(false), "Zelvarin  zoom 2  37% drawn");
  // A zoom beyond the 80-bit range comes as a mantissa and a power of ten.
  Describe(3.0L, 1.5L, 10000);
  EXPECT_EQ(platform::WindowCaption(false), "Zelvarin  zoom 1.5e+10000  37% drawn");
  // Without a described picture (a colour map editor, a movie) only the progress is told.
  platform::ForgetPicturePlane();
  EXPECT_EQ(platform::WindowCaption(true), "Zelvarin  37% drawn");
  platform::SetDrawingProgress(-1);
  EXPECT_EQ(platform::WindowCaption(true), "Zelvarin");
  // A mode set clears the screen and so the picture.
  Describe(3.0L, 2.0L);
  platform::BiosSetVideoMode(0x13);
  EXPECT_EQ(platform::WindowCaption(true), "Zelvarin");
}

}  // namespace

namespace {

TEST_F(WindowCaptionTest, TheIterationsFollowTheZoomAndANoticeComesAfterTheTask) {
  platform::BiosSetVideoMode(0x13);
  platform::PicturePlane plane;
  plane.stepX = plane.stepY = 0.01L;
  plane.width = 320;
  plane.height = 200;
  plane.zoom = 4.0L;
  plane.maxIter = 150;
  platform::DescribePicturePlane(plane);
  platform::SetCaptionTask("first view");
  platform::SetCaptionNotice("saved ZELVA001.PNG");
  EXPECT_EQ(platform::WindowCaption(false),
            "Zelvarin  first view  saved ZELVA001.PNG  zoom 4  iter 150");
  platform::SetCaptionTask("");
  platform::SetCaptionNotice("gone", std::chrono::milliseconds(0));
  EXPECT_EQ(platform::WindowCaption(false), "Zelvarin  zoom 4  iter 150");
  platform::ForgetPicturePlane();
}

}  // namespace
