// The window front end on a real (virtual) display: what the window shows, read back from the
// renderer, and how its events reach the emulated keyboard and mouse.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TempDirectory.h"
#include "host/sdl/SdlFrontEnd.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"
#include "platform/Mouse.h"
#include "platform/ScreenOverlay.h"
#include "platform/TextConsole.h"
#include "platform/VideoCard.h"
#include "platform/WindowCaption.h"

namespace {

using Clock = std::chrono::steady_clock;

class SdlWindow : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResetMachine();
    std::string error;
    frontEnd = host::SdlFrontEnd::Create(error);
    if (!frontEnd) GTEST_SKIP() << "no display to test in: " << error;
    platform::AttachFrontEnd(frontEnd.get());
    // Let the server's own first events (exposure, the pointer entering) come and go.
    const auto end = Clock::now() + std::chrono::milliseconds(60);
    while (Clock::now() < end) frontEnd->Pump(true, false);
  }
  void TearDown() override {
    platform::AttachFrontEnd(nullptr);
    frontEnd.reset();
    platform::ResetMachine();
  }

  host::SdlPicture ReadBack() {
    host::SdlPicture picture;
    EXPECT_TRUE(frontEnd->ReadBackWindow(picture));
    return picture;
  }

  // Pumps until the drawable has the size (window managers and servers answer a resize late).
  bool WaitForDrawable(int width, int height) {
    const auto end = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < end) {
      frontEnd->Pump(true, false);
      int w = 0, h = 0;
      frontEnd->DrawableSize(w, h);
      if (w == width && h == height) return true;
    }
    return false;
  }

  void PushEvent(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

  void PushKey(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    PushEvent(event);
  }

  void PushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    PushEvent(event);
  }

  void PushMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    PushEvent(event);
  }

  // Reads the queue without pumping the window again.
  std::vector<std::uint16_t> TakeKeys() {
    platform::AttachFrontEnd(nullptr);
    std::vector<std::uint16_t> codes;
    while (platform::KeyboardPending() > 0) codes.push_back(platform::BiosReadKey());
    platform::AttachFrontEnd(frontEnd.get());
    return codes;
  }

  std::unique_ptr<host::SdlFrontEnd> frontEnd;
};

std::uint32_t At(const host::SdlPicture& picture, int x, int y) {
  return picture.pixels[static_cast<std::size_t>(y * picture.width + x)] & 0xFFFFFF;
}

// Every window pixel of the placed picture shows the frame's pixel it covers, and the margins
// around it are black. Gives the number of mismatching pixels.
int CompareScaled(const host::SdlPicture& window, const std::vector<std::uint32_t>& frame,
                  int frameWidth, int frameHeight, const host::SdlFrontEnd::Placement& place) {
  int mismatches = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const bool inside =
          x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
      std::uint32_t expected = 0;
      if (inside) {
        const int fx = (x - place.x) * frameWidth / place.width;
        const int fy = (y - place.y) * frameHeight / place.height;
        expected = frame[static_cast<std::size_t>(fy * frameWidth + fx)] & 0xFFFFFF;
      }
      mismatches += At(window, x, y) != expected;
    }
  }
  return mismatches;
}

void WriteCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
  std::uint8_t* cells = platform::TextMemoryForWrite();
  const int at = ((row - 1) * platform::kTextColumns + column - 1) * 2;
  cells[at] = character;
  cells[at + 1] = attribute;
}

// Mode 13h with a line in a colour of three different levels, and a pixel at each corner.
void DrawTestPicture() {
  platform::BiosSetVideoMode(0x13);
  const std::uint8_t levels[6] = {63, 32, 10, 5, 50, 25};
  platform::DacSetBlock(40, 2, levels);
  std::uint8_t* screen = platform::VideoWindow(0);
  platform::NoteScreenWrite();
  for (int x = 0; x < 320; ++x) screen[100 * 320 + x] = 40;
  screen[0] = 41;
  screen[319] = 41;
  screen[199 * 320] = 41;
  screen[199 * 320 + 319] = 15;
}

std::vector<std::uint32_t> RenderedGraphics() {
  const platform::DisplayMode mode = platform::CurrentDisplayMode();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(mode.width * mode.height));
  platform::RenderGraphics(pixels.data());
  return pixels;
}

TEST_F(SdlWindow, OpensAtTheTextScreenSizeWithoutHiDpiScaling) {
  int width = 0, height = 0;
  frontEnd->WindowSize(width, height);
  // A 1024 x 768 desktop has no room for twice the text screen.
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 400);
  int drawableWidth = 0, drawableHeight = 0;
  frontEnd->DrawableSize(drawableWidth, drawableHeight);
  EXPECT_EQ(drawableWidth, 640);
  EXPECT_EQ(drawableHeight, 400);
}

TEST_F(SdlWindow, ShowsTheTextCellsInTheirColours) {
  platform::BiosSetCursorShape(0x2000);
  WriteCell(1, 1, 0xDB, 0x1E);
  WriteCell(2, 1, 'A', 0x1E);
  WriteCell(80, 25, ' ', 0x40);
  frontEnd->Pump(true, false);
  const host::SdlPicture window = ReadBack();
  ASSERT_EQ(window.width, 640);
  ASSERT_EQ(window.height, 400);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(At(window, x, y), 0xFFFF55u) << x << "," << y;              // yellow block
      EXPECT_EQ(At(window, 632 + x, 384 + y), 0xAA0000u) << x << "," << y;  // red background
    }
  }
  int yellow = 0, blue = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 8; x < 16; ++x) {
      yellow += At(window, x, y) == 0xFFFF55u;
      blue += At(window, x, y) == 0x0000AAu;
    }
  }
  EXPECT_GT(yellow, 10);
  EXPECT_EQ(yellow + blue, 128);
  const host::SdlPicture frame = frontEnd->CurrentPicture();
  EXPECT_EQ(CompareScaled(window, frame.pixels, 640, 400, frontEnd->PicturePlacement()), 0);
}

TEST_F(SdlWindow, AModeSetFitsTheWindowToItsLargestWholeFactor) {
  // A 1024 x 768 desktop takes mode 13h three times (960 x 600, with room for the frame).
  DrawTestPicture();
  frontEnd->Pump(true, false);
  ASSERT_TRUE(WaitForDrawable(960, 600));
  const host::SdlPicture window = ReadBack();
  const host::SdlFrontEnd::Placement place = frontEnd->PicturePlacement();
  EXPECT_EQ(place.scale, 3);
  EXPECT_EQ(place.x, 0);
  EXPECT_EQ(place.y, 0);
  const std::uint32_t line = At(window, 7, 301);
  EXPECT_EQ(line >> 16, 0xFFu);
  EXPECT_GT((line >> 8) & 0xFF, line & 0xFF);
  EXPECT_GT(line & 0xFF, 0u);
  EXPECT_EQ(At(window, 959, 599), 0xFFFFFFu);
  EXPECT_EQ(CompareScaled(window, RenderedGraphics(), 320, 200, place), 0);

  // 640 x 480 fits once; the text screen goes back to its own size.
  ASSERT_EQ(platform::VbeSetMode(0x101), 0x004F);
  frontEnd->Pump(true, false);
  EXPECT_TRUE(WaitForDrawable(640, 480));
  platform::BiosSetVideoMode(0x03);
  frontEnd->Pump(true, false);
  EXPECT_TRUE(WaitForDrawable(640, 400));
}

// Run on a 1920 x 1080 desktop of its own (see CMakeLists.txt).
class SdlFullHdDesktop : public SdlWindow {};

TEST_F(SdlFullHdDesktop, TakesTheLargestWholeFactorThatFitsTheUsableArea) {
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
  if (usable.w != 1920 || usable.h != 1080) GTEST_SKIP() << "the desktop is not 1920 x 1080";
  // 5 x 200 = 1000 rows leave 80 for the title bar; 6 x 320 would not fit.
  DrawTestPicture();
  frontEnd->Pump(true, false);
  ASSERT_TRUE(WaitForDrawable(1600, 1000));
  EXPECT_EQ(frontEnd->PicturePlacement().scale, 5);
  // 640 x 480 twice, 800 x 600 once; the text screen twice.
  ASSERT_EQ(platform::VbeSetMode(0x101), 0x004F);
  frontEnd->Pump(true, false);
  EXPECT_TRUE(WaitForDrawable(1280, 960));
  ASSERT_EQ(platform::VbeSetMode(0x103), 0x004F);
  frontEnd->Pump(true, false);
  EXPECT_TRUE(WaitForDrawable(800, 600));
  platform::BiosSetVideoMode(0x03);
  frontEnd->Pump(true, false);
  EXPECT_TRUE(WaitForDrawable(1280, 800));
}

TEST_F(SdlWindow, AWindowTheUserResizedKeepsItsSize) {
  frontEnd->ResizeWindow(700, 500);
  ASSERT_TRUE(WaitForDrawable(700, 500));
  DrawTestPicture();
  frontEnd->Pump(true, false);
  SDL_Delay(100);
  EXPECT_TRUE(WaitForDrawable(700, 500));
  EXPECT_EQ(frontEnd->PicturePlacement().scale, 2);
}

TEST_F(SdlWindow, LetterboxesAResizedWindow) {
  frontEnd->ResizeWindow(1000, 700);
  ASSERT_TRUE(WaitForDrawable(1000, 700));
  DrawTestPicture();
  host::SdlPicture window = ReadBack();
  host::SdlFrontEnd::Placement place = frontEnd->PicturePlacement();
  EXPECT_EQ(place.scale, 3);
  EXPECT_EQ(place.x, 20);
  EXPECT_EQ(place.y, 50);
  EXPECT_EQ(place.width, 960);
  EXPECT_EQ(place.height, 600);
  EXPECT_EQ(CompareScaled(window, RenderedGraphics(), 320, 200, place), 0);

  platform::BiosSetVideoMode(0x03);
  WriteCell(1, 1, 0xDB, 0x0F);
  window = ReadBack();
  place = frontEnd->PicturePlacement();
  EXPECT_EQ(place.scale, 1);
  EXPECT_EQ(place.x, 180);
  EXPECT_EQ(place.y, 150);
  EXPECT_EQ(At(window, 180, 150), 0xFFFFFFu);
  EXPECT_EQ(At(window, 179, 150), 0u);
}

TEST_F(SdlWindow, ShrinksAModeLargerThanTheWindowKeepingItsAspect) {
  ASSERT_EQ(platform::VbeSetMode(0x107), 0x004F);  // 1280 x 1024 x 8
  const host::SdlFrontEnd::Placement place = frontEnd->PicturePlacement();
  EXPECT_EQ(place.scale, 0);
  EXPECT_EQ(place.height, 400);
  EXPECT_EQ(place.width, 500);
  EXPECT_EQ(place.x, 70);
  const host::SdlPicture window = ReadBack();
  EXPECT_EQ(window.width, 640);
}

// A 1280 x 1024 mode whose every other pixel is white, the others black.
void DrawCheckerboard1280() {
  ASSERT_EQ(platform::VbeSetMode(0x107), 0x004F);
  const std::uint8_t white[3] = {63, 63, 63};
  const std::uint8_t black[3] = {0, 0, 0};
  platform::DacSetBlock(1, 1, white);
  platform::DacSetBlock(0, 1, black);
  for (int bank = 0; bank < 1280 * 1024 / 65536; ++bank) {
    platform::VbeSetWindowPosition(0, static_cast<std::uint16_t>(bank));
    std::uint8_t* window = platform::VideoWindow(0);
    for (int i = 0; i < 65536; ++i) {
      const int offset = bank * 65536 + i;
      window[i] = static_cast<std::uint8_t>(((offset % 1280) + (offset / 1280)) % 2);
    }
  }
  platform::NoteScreenWrite();
}

TEST_F(SdlWindow, AModeLargerThanTheDesktopIsShrunkByAreaAveraging) {
  DrawCheckerboard1280();
  frontEnd->Pump(true, false);
  // As large as 1008 x 720 (the desktop less a frame's allowance) allows with the aspect kept.
  ASSERT_TRUE(WaitForDrawable(900, 720));
  const host::SdlFrontEnd::Placement place = frontEnd->PicturePlacement();
  EXPECT_EQ(place.scale, 0);
  EXPECT_EQ(place.width, 900);
  EXPECT_EQ(place.height, 720);
  const host::SdlPicture window = ReadBack();
  // Every window pixel covers about 1.5 x 1.5 picture pixels: it shows grey, never the black or
  // white that dropping pixels (or sampling between a few) would leave.
  int outside = 0;
  double sum = 0;
  for (int y = 0; y < place.height; ++y) {
    for (int x = 0; x < place.width; ++x) {
      const std::uint32_t pixel = At(window, place.x + x, place.y + y);
      const int grey = static_cast<int>(pixel & 0xFF);
      outside += grey < 64 || grey > 191 || (pixel >> 16) != (pixel & 0xFF);
      sum += grey;
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_NEAR(sum / (place.width * place.height), 127.5, 1.0);
}

TEST_F(SdlWindow, TheTitleShowsThePlanePointUnderThePointerTheZoomAndTheProgress) {
  EXPECT_EQ(frontEnd->WindowTitle(), "Zelvarin");
  DrawTestPicture();
  frontEnd->Pump(true, false);
  ASSERT_TRUE(WaitForDrawable(960, 600));
  platform::MouseDriverReset();
  platform::PicturePlane plane;
  plane.xMin = -2.0L;
  plane.yMax = 1.5L;
  plane.stepX = 3.0L / 320;
  plane.stepY = 3.0L / 200;
  plane.width = 320;
  plane.height = 200;
  plane.zoom = 2.0L;
  platform::DescribePicturePlane(plane);
  platform::SetDrawingProgress(42);
  PushMotion(480, 300);  // pixel (160, 100) at three times
  frontEnd->Pump(true, false);
  EXPECT_EQ(frontEnd->WindowTitle(), "Zelvarin  x -0.5000  y 0.000  zoom 2  42% drawn");
  platform::SetDrawingProgress(-1);
  SDL_Event leave{};
  leave.type = SDL_WINDOWEVENT;
  leave.window.event = SDL_WINDOWEVENT_LEAVE;
  PushEvent(leave);
  frontEnd->Pump(true, false);
  EXPECT_EQ(frontEnd->WindowTitle(), "Zelvarin  zoom 2");
  // A new mode is a new screen: the plane is forgotten.
  platform::BiosSetVideoMode(0x13);
  EXPECT_EQ(frontEnd->WindowTitle(), "Zelvarin");
  platform::BiosSetVideoMode(0x03);
  EXPECT_EQ(frontEnd->WindowTitle(), "Zelvarin");
}

TEST_F(SdlWindow, TheOverlayIsDrawnOverThePictureAndNotIntoVideoMemory) {
  DrawTestPicture();
  frontEnd->Pump(true, false);
  ASSERT_TRUE(WaitForDrawable(960, 600));
  const std::vector<std::uint8_t> memory(platform::VideoMemory(), platform::VideoMemory() + 64000);
  const host::SdlPicture before = ReadBack();
  platform::ShowOverlay({"Help", "Wheel  zoom"});
  frontEnd->Pump(true, false);
  const host::SdlPicture shown = ReadBack();
  // The card in the middle: its frame, white letters on the darkened picture.
  int changed = 0, white = 0;
  for (int y = 200; y < 400; ++y) {
    for (int x = 300; x < 660; ++x) {
      changed += At(shown, x, y) != At(before, x, y);
      white += At(shown, x, y) == 0xFFFFFFu;
    }
  }
  EXPECT_GT(changed, 1000);
  EXPECT_GT(white, 100);
  EXPECT_EQ(At(shown, 0, 0), At(before, 0, 0));
  EXPECT_TRUE(std::equal(memory.begin(), memory.end(), platform::VideoMemory()));
  platform::HideOverlay();
  frontEnd->Pump(true, false);
  const host::SdlPicture after = ReadBack();
  EXPECT_EQ(after.pixels, before.pixels);
}

TEST_F(SdlWindow, WheelNotchesReachTheMouseDriver) {
  platform::MouseDriverReset();
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  PushEvent(wheel);
  PushEvent(wheel);
  wheel.wheel.y = 1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // natural scrolling: the same turn reads -1
  PushEvent(wheel);
  wheel.wheel.y = -1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  PushEvent(wheel);
  PushEvent(wheel);
  frontEnd->Pump(true, false);
  EXPECT_EQ(platform::MouseHostView().wheel, -1);
}

TEST_F(SdlWindow, MouseMovesArriveInTheDriversPlane) {
  platform::MouseDriverReset();
  platform::MouseDriverShow();
  PushMotion(321, 201);  // text screen at scale 1: the 640 x 200 plane halves y
  frontEnd->Pump(true, false);
  platform::MouseStatus status = platform::MouseHostView();
  EXPECT_EQ(status.x, 321);
  EXPECT_EQ(status.y, 100);
  // The pointer cell (column 41, row 13) is shown inverted: grey instead of black.
  const host::SdlPicture frame = frontEnd->CurrentPicture();
  EXPECT_EQ(frame.pixels[(12 * 16 + 3) * 640 + 40 * 8 + 3] & 0xFFFFFF, 0xAAAAAAu);

  DrawTestPicture();
  platform::MouseDriverReset();
  platform::MouseDriverShow();
  PushMotion(101, 51);  // mode 13h at scale 2
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  press.button.x = 101;
  press.button.y = 51;
  PushEvent(press);
  frontEnd->Pump(true, false);
  status = platform::MouseHostView();
  EXPECT_EQ(status.x, 50);
  EXPECT_EQ(status.y, 25);
  EXPECT_EQ(status.buttons, 1);
  // The arrow's tip is drawn at the pointer's pixel.
  const host::SdlPicture graphics = frontEnd->CurrentPicture();
  EXPECT_EQ(graphics.pixels[25 * 320 + 50] & 0xFFFFFF, 0u);
  EXPECT_EQ(graphics.pixels[27 * 320 + 51] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(SdlWindow, KeysReachTheKeyboardQueueAndF12TakesAScreenshot) {
  testsupport::TempDirectory directory;
  PushKey(SDLK_UP, SDL_SCANCODE_UP);
  PushKey(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL);
  PushText("a");  // a text event after a Ctrl combination is the same key: dropped
  PushKey(SDLK_b, SDL_SCANCODE_B);
  PushText("b");
  PushKey(SDLK_F12, SDL_SCANCODE_F12);
  frontEnd->Pump(true, false);
  EXPECT_EQ(TakeKeys(), (std::vector<std::uint16_t>{0x48E0, 0x1E01, 0x3062}));
  int screenshots = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory.path)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.rfind("zelvarin-", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("zelvarin-YYYYMMDD-HHMMSS.png").size()) << name;
    ++screenshots;
  }
  EXPECT_EQ(screenshots, 1);
}

TEST_F(SdlWindow, PumpHookRunsBeforeTheWindowsEvents) {
  std::vector<std::pair<bool, bool>> calls;
  frontEnd->SetPumpHook([&calls](bool idle, bool blocking) {
    calls.emplace_back(idle, blocking);
    platform::KeyboardPush(0x011B);
    return true;
  });
  PushKey(SDLK_UP, SDL_SCANCODE_UP);
  frontEnd->Pump(true, true);
  EXPECT_EQ(calls, (std::vector<std::pair<bool, bool>>{{true, true}}));
  EXPECT_EQ(TakeKeys(), (std::vector<std::uint16_t>{0x011B, 0x48E0}));
}

void ExitThree() {
  std::_Exit(3);
}

TEST_F(SdlWindow, ClosingTheWindowEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  for (const SDL_Event& event : {quit, close}) {
    EXPECT_EXIT(
        {
          platform::SetCloseHandler(&ExitThree);
          PushEvent(event);
          frontEnd->Pump(true, false);
        },
        testing::ExitedWithCode(3), "");
  }
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(SdlWindow, IdlePumpsSleepAndCostLittleCpu) {
  WriteCell(1, 1, 'B', 0x8F);  // a blinking cell and the cursor keep the picture changing
  frontEnd->Pump(true, false);
  const auto start = Clock::now();
  const double cpuStart = CpuSeconds();
  int pumps = 0;
  while (Clock::now() - start < std::chrono::seconds(1)) {
    frontEnd->Pump(true, true);
    ++pumps;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double share = (CpuSeconds() - cpuStart) / wall;
  EXPECT_LT(pumps, 300);
  EXPECT_LT(share, 0.2);
  RecordProperty("idle_cpu_percent", std::to_string(share * 100));
}

TEST_F(SdlWindow, BusyPumpsReturnAtOnce) {
  DrawTestPicture();
  std::uint8_t* screen = platform::VideoWindow(0);
  const auto start = Clock::now();
  constexpr int kPumps = 20000;
  for (int i = 0; i < kPumps; ++i) {
    screen[i % 64000] = static_cast<std::uint8_t>(i);
    platform::NoteScreenWrite();
    frontEnd->Pump(false, false);
  }
  const double perPumpUs =
      std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kPumps;
  EXPECT_LT(perPumpUs, 100.0);
}

TEST_F(SdlWindow, BellWithoutSoundFlashesTheWindow) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const std::uint32_t before = At(ReadBack(), 300, 300);
  EXPECT_EQ(before, 0u);
  frontEnd->Bell();
  const std::uint32_t flashed = At(ReadBack(), 300, 300);
  EXPECT_GT(flashed & 0xFF, 0x40u);
  SDL_Delay(200);
  EXPECT_EQ(At(ReadBack(), 300, 300), 0u);
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace

namespace {

// The first bell on a machine without sound opens the audio device through whatever driver is
// there; the sound library's complaints about missing cards never reach standard error.
TEST_F(SdlWindow, TheFirstBellWritesNothingToStandardError) {
  unsetenv("SDL_AUDIODRIVER");
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  std::FILE* capture = std::tmpfile();
  ASSERT_NE(capture, nullptr);
  dup2(fileno(capture), STDERR_FILENO);
  frontEnd->Bell();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::rewind(capture);
  std::string written;
  for (int c; (c = std::fgetc(capture)) != EOF;) written.push_back(static_cast<char>(c));
  std::fclose(capture);
  EXPECT_EQ(written, "");
}

}  // namespace

namespace {

// A file dropped on the window reaches the program as its name and the code that wakes it; a
// Backspace with Shift held says so, which its code alone does not.
TEST_F(SdlWindow, ADroppedFileIsHandedInAndShiftIsToldWithBackspace) {
  SDL_Event drop{};
  drop.type = SDL_DROPFILE;
  drop.drop.file = SDL_strdup("/tmp/some where/A.PNG");
  PushEvent(drop);
  PushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LSHIFT);
  PushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
  frontEnd->Pump(true, false);
  platform::AttachFrontEnd(nullptr);
  EXPECT_EQ(platform::BiosReadKey(), platform::kKeyDroppedFile);
  EXPECT_EQ(platform::BiosReadKey(), platform::kKeyBackspace);
  EXPECT_TRUE(platform::LastKeyShifted());
  EXPECT_EQ(platform::BiosReadKey(), platform::kKeyBackspace);
  EXPECT_FALSE(platform::LastKeyShifted());
  platform::AttachFrontEnd(frontEnd.get());
  std::string name;
  ASSERT_TRUE(platform::TakeDroppedFile(name));
  EXPECT_EQ(name, "/tmp/some where/A.PNG");
  EXPECT_FALSE(platform::TakeDroppedFile(name));
}

}  // namespace
