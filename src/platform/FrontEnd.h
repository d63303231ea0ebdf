// The boundary between the emulated PC and the front end that shows it (a window or nothing).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A front end shows the emulated screen and feeds the emulated keyboard and mouse. It reads the
// screen through the display services (Display.h) and hands input in through KeyboardPush and
// the Mouse host calls.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // The program asks for input. `idle` is true when nothing was written to screen memory since
  // the previous pump, that is when the program is waiting rather than drawing; `blocking` is
  // true for a read that waits for a key. The front end presents the screen as it sees fit and
  // moves pending input into the keyboard queue and the mouse.
  virtual void Pump(bool idle, bool blocking) = 0;

  // Present the current screen now, rate limited by the front end.
  virtual void Present() = 0;

  // The console bell.
  virtual void Bell() = 0;

  // The window's size in pixels (its drawable: more pixels than screen coordinates on HiDPI).
  // False for a front end that has none.
  virtual bool WindowPixels(int& width, int& height) {
    (void)width;
    (void)height;
    return false;
  }
  // Gives the window that size in pixels, as the user resizing it would (key scripts).
  virtual void ResizeWindowPixels(int width, int height) {
    (void)width;
    (void)height;
  }
  // Fullscreen on or off, where the desktop allows it.
  virtual void SetFullscreen(bool on) { (void)on; }
  // The refresh rate of the screen the window is on, in frames a second; 0 when not known.
  virtual int RefreshRate() { return 0; }
  // The host frame was put up, changed or taken down (HostFrameShown): show it, or the
  // emulated screen again.
  virtual void HostFrameChanged() {}
};

// A picture of the window's own size that the front end shows directly, in place of the
// emulated screen: 0xAARRGGBB pixels, row after row.
struct HostFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// The program's one host frame, to fill in place; PresentHostFrame puts it up (or shows the
// change), EndHostFrame takes it down. While it is up the mouse driver's plane is its pixels.
HostFrame& HostFrameBuffer() noexcept;
void PresentHostFrame() noexcept;
// The same for a frame whose colours alone changed (colour cycling): as a write to the DAC, it
// leaves the program idle.
void PresentHostFrameColours() noexcept;
void EndHostFrame() noexcept;
// The frame shown, or null while the emulated screen shows; its count of presents.
const HostFrame* HostFrameShown() noexcept;
std::uint64_t HostFramePresents() noexcept;

// The attached front end's window size in pixels; false without one.
bool HostWindowPixels(int& width, int& height) noexcept;
void ResizeHostWindow(int width, int height) noexcept;
void SetHostFullscreen(bool on) noexcept;
// The attached front end's screen refresh in frames a second; 0 when not known.
int HostRefreshRate() noexcept;

// The attached front end; with none attached, pumps do nothing and the bell is silent.
void AttachFrontEnd(FrontEnd* frontEnd) noexcept;
FrontEnd* AttachedFrontEnd() noexcept;

// Shows the emulated screen now, as far as the front end's rate allows (a motion's frames).
void PresentFrontEnd() noexcept;

// Every input query of the program calls this. It works out whether the program is idle.
void PumpFrontEnd(bool blocking) noexcept;

// Screen memory (text or graphics) was written; a pump after such a write is not idle.
inline std::uint64_t screenWriteCount = 0;
inline void NoteScreenWrite() noexcept {
  ++screenWriteCount;
}

// Sound the bell through the front end and count it (tests read the count).
void RingBell() noexcept;
std::uint32_t BellCount() noexcept;

// The front end was closed (window closed, key script ended, `quit`): the program ends as its
// Quit item does. The program installs the handler at start-up; it does not return. Without one,
// the process exits with code 0.
using CloseHandler = void (*)();
void SetCloseHandler(CloseHandler handler) noexcept;
[[noreturn]] void RequestClose() noexcept;

// A file dropped on the front end's window: the front end hands in its name, which replaces any
// name not yet taken, and queues kKeyDroppedFile. The program takes the name when it sees that
// code (or whenever it asks; a drawing may have read the code), which takes the code out of the
// queue too; false when no name waits.
void DropFile(std::string_view name);
bool TakeDroppedFile(std::string& name);
bool DroppedFileWaiting() noexcept;

}  // namespace platform
