#include "platform/FrontEnd.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/Keyboard.h"

namespace platform {

namespace {
FrontEnd* attached = nullptr;
CloseHandler closeHandler = nullptr;
std::uint64_t writesAtLastPump = ~std::uint64_t{0};
std::uint32_t bellCount = 0;
std::optional<std::string> droppedFile;
HostFrame hostFrame;
bool hostFrameShown = false;
std::uint64_t hostFramePresents = 0;
}  // namespace

HostFrame& HostFrameBuffer() noexcept {
  return hostFrame;
}

void PresentHostFrame() noexcept {
  // A new frame is a write to the screen the user sees: the program is not idle.
  NoteScreenWrite();
  hostFrameShown = true;
  ++hostFramePresents;
  if (attached != nullptr) attached->HostFrameChanged();
}

void PresentHostFrameColours() noexcept {
  hostFrameShown = true;
  ++hostFramePresents;
  if (attached != nullptr) attached->HostFrameChanged();
}

void EndHostFrame() noexcept {
  if (!hostFrameShown) return;
  hostFrameShown = false;
  ++hostFramePresents;
  if (attached != nullptr) attached->HostFrameChanged();
}

const HostFrame* HostFrameShown() noexcept {
  return hostFrameShown ? &hostFrame : nullptr;
}

std::uint64_t HostFramePresents() noexcept {
  return hostFramePresents;
}

bool HostWindowPixels(int& width, int& height) noexcept {
  return attached != nullptr && attached->WindowPixels(width, height) && width > 0 && height > 0;
}

void ResizeHostWindow(int width, int height) noexcept {
  if (attached != nullptr) attached->ResizeWindowPixels(width, height);
}

void SetHostFullscreen(bool on) noexcept {
  if (attached != nullptr) attached->SetFullscreen(on);
}

void PresentFrontEnd() noexcept {
  if (attached != nullptr) attached->Present();
}

int HostRefreshRate() noexcept {
  return attached != nullptr ? std::max(0, attached->RefreshRate()) : 0;
}

void DropFile(std::string_view name) {
  droppedFile = std::string(name);
  KeyboardPush(kKeyDroppedFile);
}

bool TakeDroppedFile(std::string& name) {
  if (!droppedFile) return false;
  name = std::move(*droppedFile);
  droppedFile.reset();
  // The code that woke the program for it has done its work.
  KeyboardDiscard(kKeyDroppedFile);
  return true;
}

bool DroppedFileWaiting() noexcept {
  return droppedFile.has_value();
}

void AttachFrontEnd(FrontEnd* frontEnd) noexcept {
  attached = frontEnd;
  writesAtLastPump = ~std::uint64_t{0};
}

FrontEnd* AttachedFrontEnd() noexcept {
  return attached;
}

void PumpFrontEnd(bool blocking) noexcept {
  const bool idle = screenWriteCount == writesAtLastPump;
  writesAtLastPump = screenWriteCount;
  if (attached != nullptr) attached->Pump(idle || blocking, blocking);
}

void RingBell() noexcept {
  ++bellCount;
  if (attached != nullptr) attached->Bell();
}

std::uint32_t BellCount() noexcept {
  return bellCount;
}

void SetCloseHandler(CloseHandler handler) noexcept {
  closeHandler = handler;
}

void RequestClose() noexcept {
  if (closeHandler != nullptr) closeHandler();
  std::exit(0);
}

}  // namespace platform
