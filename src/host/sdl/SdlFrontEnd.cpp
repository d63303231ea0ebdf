#include "host/sdl/SdlFrontEnd.h"

#include "host/sdl/module/SdlModule.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "host/frame/ScreenFrame.h"
#include "host/sdl/KeyMap.h"
#include "platform/Keyboard.h"
#include "platform/Mouse.h"
#include "platform/PngWriter.h"
#include "platform/WindowCaption.h"

namespace host {

namespace {

constexpr std::uint64_t kFrameIntervalMs = 16;  // at most about 60 presents a second
constexpr int kIdleWaitMs = 8;                  // an idle pump without events sleeps this long
constexpr std::uint64_t kBusyPollIntervalMs = 2;
constexpr std::uint64_t kFlashMs = 120;

// ALSA's error handler (snd_lib_error_handler_t): its messages are dropped.
extern "C" void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// SDL reaches ALSA through the shared library it loads itself; on a machine without sound the
// library writes its failures ("ALSA lib ...") straight to standard error. The same library,
// loaded here first and kept, takes a handler that drops them. Without it nothing is needed.
void SilenceAlsaErrors() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (void* symbol = dlsym(alsa, "snd_lib_error_set_handler"); symbol != nullptr) {
    reinterpret_cast<SetHandler>(symbol)(SilentAlsaErrors);
  }
}
constexpr int kBeepRate = 22050;
constexpr int kBeepMs = 120;
constexpr int kBeepHz = 880;
constexpr std::uint64_t kTitleIntervalMs = 40;  // the title follows the pointer this often
// Room left on the desktop's usable area for the window's frame and title bar while the window
// manager reports no frame (before the window is shown, or when it draws none): a title bar and
// thin borders. A reported frame is taken as it is.
constexpr int kDecorationWidth = 16;
constexpr int kDecorationHeight = 48;

std::string ScreenshotName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = std::string("zelvarin-") + stamp + ".png";
  // Two shots within a second keep both.
  std::error_code error;
  for (int n = 2; std::filesystem::exists(name, error) && n < 100; ++n)
    name = std::string("zelvarin-") + stamp + "-" + std::to_string(n) + ".png";
  return name;
}

}  // namespace

struct SdlFrontEnd::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  SDL_ScaleMode textureScaleMode = SDL_ScaleModeNearest;

  Frame frame;
  FrameKey frameKey;
  bool frameValid = false;
  Frame shrunk;  // the frame made smaller for a window it does not fit
  FrameKey shrunkKey;
  bool shrunkValid = false;
  FrameKey shownKey;
  bool shownValid = false;  // the window shows shownKey's frame and nothing disturbed it
  bool flashShown = false;

  std::uint64_t lastPresentMs = 0;
  std::uint64_t presentCostMs = 0;
  std::uint64_t lastPollMs = 0;
  std::uint64_t flashUntilMs = 0;

  SDL_AudioDeviceID audio = 0;
  bool audioTried = false;

  PumpHook hook;
  std::uint16_t buttons = 0;
  bool swallowText = false;
  // The key held down (KeyboardHoldStart), by the key that went down; none while unknown.
  SDL_Scancode heldScancode =
      SDL_SCANCODE_UNKNOWN;  // the last key press was queued as a code; drop its text event
  bool hostCursorHidden = false;

  bool pointerInside = false;
  std::string title = "Zelvarin";
  std::uint64_t lastTitleMs = 0;

  // The window takes the size that suits the mode until the user gives it another one.
  bool userResized = false;
  int fittedWidth = 0;  // the frame size the window was last fitted to
  int fittedHeight = 0;
  std::vector<std::pair<int, int>> requestedSizes;  // sizes asked for that the server may report

  ~Impl() {
    if (audio != 0) SDL_CloseAudioDevice(audio);
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // Pre: the frame key is current. Composes the frame only when its key changed.
  const Frame& CurrentFrame(std::uint64_t nowMs) {
    const FrameKey key = CurrentFrameKey(nowMs);
    if (!frameValid || !(key == frameKey)) {
      ComposeFrame(key, frame);
      frameKey = key;
      frameValid = true;
    }
    return frame;
  }

  void DrawableSize(int& width, int& height) const {
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0)
      SDL_GetWindowSize(window, &width, &height);
  }

  SdlFrontEnd::Placement Place(int frameWidth, int frameHeight) const {
    SdlFrontEnd::Placement place;
    int width = 0, height = 0;
    DrawableSize(width, height);
    if (frameWidth <= 0 || frameHeight <= 0 || width <= 0 || height <= 0) return place;
    const int scale = std::min(width / frameWidth, height / frameHeight);
    if (scale >= 1) {
      place.scale = scale;
      place.width = frameWidth * scale;
      place.height = frameHeight * scale;
    } else {
      // A mode larger than the window is shrunk to fit, its aspect kept.
      place.scale = 0;
      if (static_cast<long long>(width) * frameHeight <=
          static_cast<long long>(height) * frameWidth) {
        place.width = width;
        place.height =
            std::max(1, static_cast<int>(static_cast<long long>(frameHeight) * width / frameWidth));
      } else {
        place.height = height;
        place.width = std::max(
            1, static_cast<int>(static_cast<long long>(frameWidth) * height / frameHeight));
      }
    }
    place.x = (width - place.width) / 2;
    place.y = (height - place.height) / 2;
    return place;
  }

  // The frame to upload for a placement: the frame itself, or its area average when the mode
  // is shrunk to fit the window.
  const Frame& UploadFrame(const Frame& whole, const SdlFrontEnd::Placement& place) {
    if (place.scale >= 1 || place.width <= 0 || place.height <= 0) return whole;
    if (!shrunkValid || !(shrunkKey == frameKey) || shrunk.width != place.width ||
        shrunk.height != place.height) {
      ShrinkByAreaAverage(whole, place.width, place.height, shrunk);
      shrunkKey = frameKey;
      shrunkValid = true;
    }
    return shrunk;
  }

  // The program's own frame, at the drawable's size: shown as it is (scaled only while a
  // resize has not yet reached it).
  std::uint64_t hostPresentsShown = ~std::uint64_t{0};
  void RenderHostFrame(const platform::HostFrame& host) {
    if (texture == nullptr || textureWidth != host.width || textureHeight != host.height) {
      if (texture != nullptr) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  host.width, host.height);
      textureWidth = texture != nullptr ? host.width : 0;
      textureHeight = texture != nullptr ? host.height : 0;
      if (texture != nullptr) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (texture == nullptr) return;
    SDL_UpdateTexture(texture, nullptr, host.pixels.data(),
                      host.width * static_cast<int>(sizeof(std::uint32_t)));
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    hostPresentsShown = platform::HostFramePresents();
  }

  // Draws the current frame into the renderer's back buffer, letterboxed.
  void Render(std::uint64_t nowMs) {
    if (const platform::HostFrame* host = platform::HostFrameShown();
        host != nullptr && host->width > 0 && host->height > 0 &&
        host->pixels.size() ==
            static_cast<std::size_t>(host->width) * static_cast<std::size_t>(host->height)) {
      RenderHostFrame(*host);
      return;
    }
    const Frame& whole = CurrentFrame(nowMs);
    const SdlFrontEnd::Placement place = Place(whole.width, whole.height);
    const Frame& shown = UploadFrame(whole, place);
    if (texture == nullptr || textureWidth != shown.width || textureHeight != shown.height) {
      if (texture != nullptr) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  shown.width, shown.height);
      textureWidth = texture != nullptr ? shown.width : 0;
      textureHeight = texture != nullptr ? shown.height : 0;
      textureScaleMode = SDL_ScaleModeNearest;
      if (texture != nullptr) SDL_SetTextureScaleMode(texture, textureScaleMode);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (texture == nullptr) return;
    SDL_UpdateTexture(texture, nullptr, shown.pixels.data(),
                      shown.width * static_cast<int>(sizeof(std::uint32_t)));
    // Whole factors replicate pixels; a shrunk picture was averaged to the placed size already.
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    flashShown = nowMs < flashUntilMs;
    if (flashShown) {
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, 255, 255, 255, 96);
      SDL_RenderFillRect(renderer, &target);
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    }
  }

  bool NeedsPresent(std::uint64_t nowMs) {
    if (platform::HostFrameShown() != nullptr)
      return !shownValid || hostPresentsShown != platform::HostFramePresents();
    if (!shownValid || flashShown != (nowMs < flashUntilMs)) return true;
    return !(CurrentFrameKey(nowMs) == shownKey);
  }

  void PresentNow(std::uint64_t nowMs) {
    Render(nowMs);
    SDL_RenderPresent(renderer);
    shownKey = frameKey;
    shownValid = true;
    const std::uint64_t doneMs = SDL_GetTicks64();
    presentCostMs = doneMs - nowMs;
    // The pace counts from the start of each present, so that presents 16 ms apart keep to it
    // whatever a present costs.
    lastPresentMs = nowMs;
  }

  // Presents when the screen changed and the frame interval has passed. While the program
  // draws, a slow present (a large mode on a software renderer) is spaced out further so that
  // it never takes more than about a tenth of the time.
  void MaybePresent(bool busy) {
    const std::uint64_t nowMs = SDL_GetTicks64();
    const std::uint64_t intervalMs =
        busy ? std::max<std::uint64_t>(kFrameIntervalMs, presentCostMs * 10) : kFrameIntervalMs;
    if (shownValid && nowMs - lastPresentMs < intervalMs) return;
    if (NeedsPresent(nowMs)) PresentNow(nowMs);
  }

  void UpdateHostCursor() {
    // The program draws its own pointer; the desktop's would cover it.
    const bool hide = platform::MousePointerShown();
    if (hide == hostCursorHidden) return;
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
    hostCursorHidden = hide;
  }

  // Window coordinates to the mouse driver's plane of the current mode, or to the pixels of
  // the program's own frame while it shows.
  void MouseToDriver(int windowX, int windowY, int& driverX, int& driverY) {
    int windowWidth = 1, windowHeight = 1;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    int drawableWidth = 1, drawableHeight = 1;
    DrawableSize(drawableWidth, drawableHeight);
    if (const platform::HostFrame* host = platform::HostFrameShown(); host != nullptr) {
      if (windowWidth <= 0 || windowHeight <= 0 || host->width <= 0 || host->height <= 0) return;
      driverX = static_cast<int>(std::clamp<long long>(
          static_cast<long long>(windowX) * host->width / windowWidth, 0, host->width - 1));
      driverY = static_cast<int>(std::clamp<long long>(
          static_cast<long long>(windowY) * host->height / windowHeight, 0, host->height - 1));
      return;
    }
    const FrameKey key = CurrentFrameKey(0);
    const SdlFrontEnd::Placement place = Place(key.width, key.height);
    if (place.width <= 0 || place.height <= 0 || windowWidth <= 0 || windowHeight <= 0) return;
    const long long x = static_cast<long long>(windowX) * drawableWidth / windowWidth - place.x;
    const long long y = static_cast<long long>(windowY) * drawableHeight / windowHeight - place.y;
    const int pixelX =
        static_cast<int>(std::clamp<long long>(x * key.width / place.width, 0, key.width - 1));
    const int pixelY =
        static_cast<int>(std::clamp<long long>(y * key.height / place.height, 0, key.height - 1));
    int planeWidth = key.width, planeHeight = key.height;
    platform::MouseDriverPlane(planeWidth, planeHeight);
    driverX = pixelX * planeWidth / key.width;
    driverY = pixelY * planeHeight / key.height;
  }

  void UpdateTitle(std::uint64_t nowMs, bool force) {
    if (!force && nowMs - lastTitleMs < kTitleIntervalMs) return;
    lastTitleMs = nowMs;
    std::string caption = platform::WindowCaption(pointerInside);
    if (caption == title) return;
    title = std::move(caption);
    SDL_SetWindowTitle(window, title.c_str());
  }

  void RequestSize(int width, int height) {
    int currentWidth = 0, currentHeight = 0;
    SDL_GetWindowSize(window, &currentWidth, &currentHeight);
    if (currentWidth == width && currentHeight == height) return;
    requestedSizes.emplace_back(width, height);
    if (requestedSizes.size() > 4) requestedSizes.erase(requestedSizes.begin());
    SDL_SetWindowSize(window, width, height);
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    // SDL's flag word for "centred on that display" is unsigned but fits the int it is passed as.
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    SDL_SetWindowPosition(window, centred, centred);
    shownValid = false;
  }

  // A size change the program did not ask for is the user's (or the window manager's).
  void NoteSizeChange(int width, int height) {
    for (const auto& size : requestedSizes) {
      if (size.first == width && size.second == height) return;
    }
    userResized = true;
  }

  // The width and height the window manager's frame adds to the window, or the allowance for one
  // while it reports none.
  void FrameSize(int& width, int& height) const {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
        top + left + bottom + right > 0) {
      width = left + right;
      height = top + bottom;
      return;
    }
    width = kDecorationWidth;
    height = kDecorationHeight;
  }

  // While the user has not resized the window, a new screen size gets the window that suits
  // it: the text screen twice where there is room, else once; a graphics mode the largest
  // whole factor that fits the desktop's usable area, or as large as fits with its aspect.
  void FitWindowToScreen() {
    const FrameKey key = CurrentFrameKey(0);
    if (userResized || (key.width == fittedWidth && key.height == fittedHeight)) return;
    fittedWidth = key.width;
    fittedHeight = key.height;
    // The title of the new screen goes first, so no window shows the new size with the old
    // screen's title.
    UpdateTitle(SDL_GetTicks64(), true);
    if (key.width <= 0 || key.height <= 0) return;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &usable) != 0)
      return;
    int windowWidth = 1, windowHeight = 1, drawableWidth = 1, drawableHeight = 1;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    DrawableSize(drawableWidth, drawableHeight);
    // HiDPI: the drawable has more pixels than the window has screen coordinates.
    const double ratio = windowWidth > 0 ? static_cast<double>(drawableWidth) / windowWidth : 1.0;
    int frameWidth = 0, frameHeight = 0;
    FrameSize(frameWidth, frameHeight);
    const double roomWidth = (usable.w - frameWidth) * std::max(ratio, 1.0);
    const double roomHeight = (usable.h - frameHeight) * std::max(ratio, 1.0);
    if (roomWidth <= 0 || roomHeight <= 0) return;
    double width = key.width;
    double height = key.height;
    if (!key.graphics) {
      if (2 * width <= roomWidth && 2 * height <= roomHeight) {
        width *= 2;
        height *= 2;
      }
    } else {
      const int scale = static_cast<int>(std::min(roomWidth / width, roomHeight / height));
      if (scale >= 1) {
        width *= scale;
        height *= scale;
      } else {
        const double shrink = std::min(roomWidth / width, roomHeight / height);
        width = std::floor(width * shrink);
        height = std::floor(height * shrink);
      }
    }
    RequestSize(std::max(1, static_cast<int>(std::lround(width / std::max(ratio, 1.0)))),
                std::max(1, static_cast<int>(std::lround(height / std::max(ratio, 1.0)))));
  }

  void Screenshot() {
    const std::string name = ScreenshotName();
    if (const platform::HostFrame* host = platform::HostFrameShown(); host != nullptr) {
      if (!platform::WritePng(name, host->width, host->height, host->pixels.data()))
        std::fprintf(stderr, "zelvarin: cannot write the screenshot %s\n", name.c_str());
      return;
    }
    const Frame& shown = CurrentFrame(SDL_GetTicks64());
    if (!platform::WritePng(name, shown.width, shown.height, shown.pixels.data()))
      std::fprintf(stderr, "zelvarin: cannot write the screenshot %s\n", name.c_str());
  }

  void HandleKeyDown(const SDL_KeyboardEvent& event) {
    if (event.keysym.sym == SDLK_F12) {
      if (event.repeat == 0) Screenshot();
      swallowText = true;
      return;
    }
    const KeyPress press = MapKeyDown(event.keysym);
    swallowText = press.kind != KeyPress::Kind::Text;
    if (press.kind != KeyPress::Kind::Code) return;
    const bool shifted = (event.keysym.mod & KMOD_SHIFT) != 0;
    if (event.repeat != 0) {
      platform::KeyboardPush(press.code, shifted);
      return;
    }
    platform::KeyboardHoldStart(press.code, shifted);
    heldScancode = event.keysym.scancode;
  }

  void HandleKeyUp(const SDL_KeyboardEvent& event) {
    if (event.keysym.scancode != heldScancode) return;
    heldScancode = SDL_SCANCODE_UNKNOWN;
    platform::KeyboardHoldEnd();
  }

  void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        platform::RequestClose();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) platform::RequestClose();
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          NoteSizeChange(event.window.data1, event.window.data2);
        if (event.window.event == SDL_WINDOWEVENT_MAXIMIZED) userResized = true;
        if (event.window.event == SDL_WINDOWEVENT_ENTER) pointerInside = true;
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) pointerInside = false;
        // Keys that come up while another window has the focus are never seen.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          heldScancode = SDL_SCANCODE_UNKNOWN;
          platform::KeyboardHoldEnd();
        }
        // Resizes, exposure and focus changes all call for a fresh picture.
        shownValid = false;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        shownValid = false;
        break;
      case SDL_KEYDOWN:
        HandleKeyDown(event.key);
        break;
      case SDL_KEYUP:
        HandleKeyUp(event.key);
        break;
      case SDL_TEXTINPUT:
        if (swallowText) {
          swallowText = false;
          break;
        }
        for (const std::uint16_t code : MapTextInput(event.text.text)) platform::KeyboardPush(code);
        break;
      case SDL_MOUSEMOTION: {
        pointerInside = true;
        int x = 0, y = 0;
        MouseToDriver(event.motion.x, event.motion.y, x, y);
        platform::MouseHostMove(x, y);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const std::uint16_t bit = event.button.button == SDL_BUTTON_LEFT    ? 1
                                  : event.button.button == SDL_BUTTON_RIGHT ? 2
                                                                            : 0;
        if (bit == 0) break;
        int x = 0, y = 0;
        MouseToDriver(event.button.x, event.button.y, x, y);
        platform::MouseHostMove(x, y);
        if (event.type == SDL_MOUSEBUTTONDOWN)
          buttons |= bit;
        else
          buttons &= ~bit;
        platform::MouseHostButtons(buttons);
        break;
      }
      case SDL_DROPFILE:
        if (event.drop.file != nullptr) {
          platform::DropFile(event.drop.file);
          SDL_free(event.drop.file);
        }
        break;
      case SDL_MOUSEWHEEL: {
        const int notches =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches != 0) platform::MouseHostWheel(notches);
        break;
      }
      default:
        break;
    }
  }

  // Handles every queued event; gives whether there was any. A poll ends at the marker SDL
  // leaves at the end of each batch it fetched, which may sit in front of events that came in
  // meanwhile (a wait's), so a second round takes those too.
  bool PollEvents() {
    SDL_Event event;
    bool any = false;
    for (int round = 0; round < 2; ++round) {
      while (SDL_PollEvent(&event) != 0) {
        HandleEvent(event);
        any = true;
      }
      if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) break;
    }
    return any;
  }

  bool OpenAudio() {
    audioTried = true;
    SilenceAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = kBeepRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    SDL_AudioSpec got{};
    audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (audio == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(audio, 0);
    return true;
  }

  void Beep() {
    // A square wave with short ramps at both ends, so the beep does not click.
    constexpr int kSamples = kBeepRate * kBeepMs / 1000;
    constexpr int kRamp = kBeepRate / 200;
    static std::int16_t samples[kSamples];
    for (int i = 0; i < kSamples; ++i) {
      const int phase = (i * kBeepHz * 2 / kBeepRate) % 2;
      const int envelope = std::min({i, kSamples - 1 - i, kRamp});
      samples[i] = static_cast<std::int16_t>((phase == 0 ? 4000 : -4000) * envelope / kRamp);
    }
    SDL_ClearQueuedAudio(audio);
    SDL_QueueAudio(audio, samples, sizeof samples);
  }
};

SdlFrontEnd::SdlFrontEnd(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlFrontEnd::~SdlFrontEnd() = default;

std::unique_ptr<SdlFrontEnd> SdlFrontEnd::Create(std::string& error) {
  if (!DisplayMayBeReachable(error)) return nullptr;
  // Without a Wayland display only X11 is worth trying (the Wayland probe complains).
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && (wayland == nullptr || *wayland == '\0')) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a display: ") + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL falls back to drawing nowhere; that counts as no display unless
  // asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  if (driver != nullptr &&
      (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      (requested == nullptr || SDL_strcasecmp(requested, driver) != 0)) {
    SDL_Quit();
    error = "cannot open a display: no X11 or Wayland display is reachable";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  // Twice the text screen where the desktop has room for it, else its own size.
  int width = kTextPixelWidth, height = kTextPixelHeight;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * width + kDecorationWidth &&
      usable.h >= 2 * height + kDecorationHeight) {
    width *= 2;
    height *= 2;
  }
  impl->window = SDL_CreateWindow("Zelvarin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (impl->window == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(impl->window, 320, 200);
  impl->requestedSizes.emplace_back(width, height);
  impl->fittedWidth = kTextPixelWidth;
  impl->fittedHeight = kTextPixelHeight;
  impl->pointerInside = SDL_GetMouseFocus() == impl->window;
  // No vertical sync: a present must never hold up a drawing.
  impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED);
  if (impl->renderer == nullptr)
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  if (impl->renderer == nullptr) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_StartTextInput();
  impl->PresentNow(SDL_GetTicks64());
  return std::unique_ptr<SdlFrontEnd>(new SdlFrontEnd(std::move(impl)));
}

void SdlFrontEnd::Pump(bool idle, bool blocking) {
  Impl& self = *impl_;
  const bool handedIn = self.hook ? self.hook(idle, blocking) : false;
  const std::uint64_t nowMs = SDL_GetTicks64();
  // A drawing pumps often: its polls are spaced a little, which no typist notices.
  if (!idle && !handedIn && nowMs - self.lastPollMs < kBusyPollIntervalMs) return;
  self.lastPollMs = nowMs;
  const bool any = self.PollEvents();
  self.UpdateHostCursor();
  self.FitWindowToScreen();
  self.UpdateTitle(nowMs, false);
  self.MaybePresent(!idle);
  if (idle && !any && !handedIn) {
    // Sleep until an event comes or the wait runs out; blink and the next frame are due then.
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kIdleWaitMs) != 0) {
      self.HandleEvent(event);
      self.PollEvents();
      self.UpdateHostCursor();
    }
    self.MaybePresent(false);
  }
}

void SdlFrontEnd::Present() {
  impl_->MaybePresent(false);
}

void SdlFrontEnd::Bell() {
  Impl& self = *impl_;
  if (!self.audioTried) self.OpenAudio();
  if (self.audio != 0) {
    self.Beep();
    return;
  }
  self.flashUntilMs = SDL_GetTicks64() + kFlashMs;
  self.shownValid = false;
}

bool SdlFrontEnd::WindowPixels(int& width, int& height) {
  impl_->DrawableSize(width, height);
  return width > 0 && height > 0;
}

void SdlFrontEnd::ResizeWindowPixels(int width, int height) {
  // Pixels to the window's screen coordinates (fewer on HiDPI).
  int windowWidth = 1, windowHeight = 1, drawableWidth = 1, drawableHeight = 1;
  SDL_GetWindowSize(impl_->window, &windowWidth, &windowHeight);
  impl_->DrawableSize(drawableWidth, drawableHeight);
  const double ratio =
      windowWidth > 0 && drawableWidth > 0 ? static_cast<double>(drawableWidth) / windowWidth : 1.0;
  ResizeWindow(std::max(1, static_cast<int>(std::lround(width / std::max(ratio, 1.0)))),
               std::max(1, static_cast<int>(std::lround(height / std::max(ratio, 1.0)))));
}

void SdlFrontEnd::SetFullscreen(bool on) {
  Impl& self = *impl_;
  const bool now = (SDL_GetWindowFlags(self.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (now == on) return;
  // Where the desktop refuses, the window stays as it is and the view takes its size.
  if (SDL_SetWindowFullscreen(self.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    self.userResized = true;
    self.PollEvents();
  }
  self.shownValid = false;
}

int SdlFrontEnd::RefreshRate() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(impl_->window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return std::max(0, mode.refresh_rate);
}

void SdlFrontEnd::HostFrameChanged() {
  Impl& self = *impl_;
  self.shownValid = self.shownValid && platform::HostFrameShown() != nullptr;
  // The program paces the frames of a motion itself; only a flood of them (a box following
  // every move of the mouse) is thinned out.
  const std::uint64_t nowMs = SDL_GetTicks64();
  if (self.shownValid && nowMs - self.lastPresentMs < kFrameIntervalMs / 2) return;
  if (self.NeedsPresent(nowMs)) self.PresentNow(nowMs);
}

void SdlFrontEnd::SetPumpHook(PumpHook hook) {
  impl_->hook = std::move(hook);
}

SdlPicture SdlFrontEnd::CurrentPicture() {
  const Frame& shown = impl_->CurrentFrame(SDL_GetTicks64());
  return SdlPicture{shown.width, shown.height, shown.pixels};
}

bool SdlFrontEnd::ReadBackWindow(SdlPicture& picture) {
  Impl& self = *impl_;
  self.Render(SDL_GetTicks64());
  int width = 0, height = 0;
  self.DrawableSize(width, height);
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const bool ok =
      SDL_RenderReadPixels(self.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, picture.pixels.data(),
                           width * static_cast<int>(sizeof(std::uint32_t))) == 0;
  SDL_RenderPresent(self.renderer);
  self.shownKey = self.frameKey;
  self.shownValid = true;
  self.lastPresentMs = SDL_GetTicks64();
  return ok;
}

void SdlFrontEnd::WindowSize(int& width, int& height) const {
  SDL_GetWindowSize(impl_->window, &width, &height);
}

void SdlFrontEnd::DrawableSize(int& width, int& height) const {
  impl_->DrawableSize(width, height);
}

void SdlFrontEnd::ResizeWindow(int width, int height) {
  impl_->userResized = true;
  SDL_SetWindowSize(impl_->window, width, height);
  impl_->PollEvents();
  impl_->shownValid = false;
}

std::string SdlFrontEnd::WindowTitle() {
  impl_->UpdateTitle(SDL_GetTicks64(), true);
  return SDL_GetWindowTitle(impl_->window);
}

SdlFrontEnd::Placement SdlFrontEnd::PicturePlacement() const {
  const FrameKey key = CurrentFrameKey(0);
  return impl_->Place(key.width, key.height);
}

std::unique_ptr<platform::FrontEnd> CreateSdlFrontEnd(std::string& error) {
  return SdlFrontEnd::Create(error);
}

}  // namespace host
