// The window front end: shows the emulated screen in an SDL window and feeds the emulated
// keyboard and mouse from it. SDL types stay inside this folder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FrontEnd.h"

namespace host {

// A picture of the screen: 0xAARRGGBB pixels, row after row.
struct SdlPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

class SdlFrontEnd final : public platform::FrontEnd {
 public:
  // Called at the start of every pump, before the window's own events are handled, with the
  // pump's arguments (a key script player hands its input in here). Gives true when it handed
  // something to the program, which keeps the pump from sleeping.
  using PumpHook = std::function<bool(bool idle, bool blocking)>;

  // Opens the window. Gives null and a message when no display can be opened.
  static std::unique_ptr<SdlFrontEnd> Create(std::string& error);
  ~SdlFrontEnd() override;
  SdlFrontEnd(const SdlFrontEnd&) = delete;
  SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

  // Polls the window's events. A pump while the program draws (idle false) returns at once and
  // presents at most every 16 ms; an idle pump that finds no event waits a few milliseconds.
  void Pump(bool idle, bool blocking) override;
  void Present() override;
  // A short beep where audio opens, else a brief flash of the window.
  void Bell() override;

  // The window's drawable in pixels; a resize as the user's, given in pixels; fullscreen on the
  // desktop's resolution; the program's own frame shown 1:1 in place of the emulated screen.
  bool WindowPixels(int& width, int& height) override;
  void ResizeWindowPixels(int width, int height) override;
  void SetFullscreen(bool on) override;
  int RefreshRate() override;
  void HostFrameChanged() override;

  void SetPumpHook(PumpHook hook);

  // The screen as it is shown, at the display mode's own size (640 x 400 in text mode), the
  // mouse pointer included; F12 writes it as a PNG.
  SdlPicture CurrentPicture();

  // Draws the frame into the window and reads the window's pixels back (drawable size). For
  // tests; gives false when the renderer cannot read back.
  bool ReadBackWindow(SdlPicture& picture);

  // Window size in screen coordinates and drawable size in pixels (they differ on HiDPI).
  void WindowSize(int& width, int& height) const;
  void DrawableSize(int& width, int& height) const;
  // Resizes the window as the user does (tests; the user resizes with the mouse): from then on
  // a mode change no longer fits the window to the mode.
  void ResizeWindow(int width, int height);
  // The window's title, brought up to date first.
  std::string WindowTitle();

  // Where the picture sits in the drawable (letterboxed) and its whole scale factor, 0 when a
  // mode larger than the window is shrunk to fit (by area averaging).
  struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int scale = 1;
  };
  Placement PicturePlacement() const;

 private:
  struct Impl;
  explicit SdlFrontEnd(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The window front end as the program attaches it; null and a message in `error` when no
// display can be opened.
std::unique_ptr<platform::FrontEnd> CreateSdlFrontEnd(std::string& error);

}  // namespace host
