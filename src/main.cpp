// Zelvarin's entry point: chooses the front end that shows the emulated PC and runs the program
// on it.
//
//   ZELVARIN_DISPLAY=sdl   a window; the program stops when none can be opened
//   ZELVARIN_DISPLAY=none  no window (headless)
//   unset                  a window when a display can be opened, else none
//   ZELVARIN_KEYS=SCRIPT   keys replayed into either front end (a file name or the script)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/headless/HeadlessFrontEnd.h"
#include "host/headless/KeyScript.h"
#include "platform/FrontEnd.h"
#include "platform/Machine.h"
#include "shell/program/Startup.h"

#ifdef ZELVARIN_HAVE_SDL
#include "host/sdl/module/SdlModule.h"
#include "platform/ProgramModules.h"
#endif

namespace {

constexpr int kHostFailure = 2;

enum class DisplayChoice { Automatic, Window, None };

bool ReadDisplayChoice(DisplayChoice& choice, std::string& error) {
  const char* value = std::getenv("ZELVARIN_DISPLAY");
  if (value == nullptr || *value == '\0') {
    choice = DisplayChoice::Automatic;
    return true;
  }
  const std::string_view text(value);
  if (text == "sdl") {
    choice = DisplayChoice::Window;
  } else if (text == "none") {
    choice = DisplayChoice::None;
  } else {
    error = "ZELVARIN_DISPLAY: \"" + std::string(text) + "\" is neither sdl nor none";
    return false;
  }
  return true;
}

// The script of ZELVARIN_KEYS, or none when the variable is unset.
bool ReadKeyScript(std::optional<host::KeyScript>& script, std::string& error) {
  const char* value = std::getenv("ZELVARIN_KEYS");
  if (value == nullptr) return true;
  std::string text;
  error = host::KeyScriptSource(value, text);
  if (error.empty()) {
    host::KeyScript parsed;
    error = parsed.Parse(text);
    if (error.empty()) {
      script = std::move(parsed);
      return true;
    }
  }
  error = "ZELVARIN_KEYS: " + error;
  return false;
}

#ifdef ZELVARIN_HAVE_SDL
// The window, with the script played into it; null and a message when no display opens. The
// window module beside the program is loaded only now, so a run without a window never starts
// SDL or loads the libraries behind it.
std::unique_ptr<platform::FrontEnd> OpenWindow(std::optional<host::KeyScript>& script,
                                               std::string& error) {
  if (!DisplayMayBeReachable(error)) return nullptr;
  void* symbol = platform::ProgramModuleSymbol(ZELVARIN_SDL_MODULE, kOpenWindowSymbol, error);
  if (symbol == nullptr) return nullptr;
  const auto open = reinterpret_cast<OpenWindowFunction>(symbol);
  return std::unique_ptr<platform::FrontEnd>(open(&script, &error));
}
#endif

// The front end to attach, or null with a message on the host's failure.
std::unique_ptr<platform::FrontEnd> ChooseFrontEnd(DisplayChoice choice,
                                                   std::optional<host::KeyScript>& script,
                                                   std::string& error) {
  if (choice != DisplayChoice::None) {
#ifdef ZELVARIN_HAVE_SDL
    std::string windowError;
    std::unique_ptr<platform::FrontEnd> window = OpenWindow(script, windowError);
    if (window) return window;
    if (choice == DisplayChoice::Window) {
      error = "no window can be opened: " + windowError;
      return nullptr;
    }
#else
    if (choice == DisplayChoice::Window) {
      error = "ZELVARIN_DISPLAY=sdl: this build has no window front end";
      return nullptr;
    }
#endif
  }
  if (script) return std::make_unique<host::HeadlessFrontEnd>(std::move(*script));
  return std::make_unique<host::HeadlessFrontEnd>();
}

// Why the menu cannot run: it needs a window or keys to read.
std::string NoInputMessage(DisplayChoice choice) {
  std::string why = "ZELVARIN_DISPLAY=none";
  if (choice != DisplayChoice::None) {
#ifdef ZELVARIN_HAVE_SDL
    why = "no display can be opened (ZELVARIN_DISPLAY=sdl tells why)";
#else
    why = "this build has no window front end";
#endif
  }
  return "the menu needs a window or a key script, but " + why +
         " and ZELVARIN_KEYS is not set; give files to draw, or /? for help";
}

int Fail(std::string_view message) {
  std::fprintf(stderr, "zelvarin: %.*s\n", static_cast<int>(message.size()), message.data());
  return kHostFailure;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  std::optional<host::KeyScript> script;
  if (!ReadKeyScript(script, error)) return Fail(error);
  DisplayChoice choice = DisplayChoice::Automatic;
  if (!ReadDisplayChoice(choice, error)) return Fail(error);

  const bool hasScript = script.has_value();
  std::unique_ptr<platform::FrontEnd> frontEnd = ChooseFrontEnd(choice, script, error);
  if (!frontEnd) return Fail(error);

  // Batch runs need no input; the menu without a window or a script would end at once.
  const bool interactive = argc <= 1;
  const bool headless = dynamic_cast<host::HeadlessFrontEnd*>(frontEnd.get()) != nullptr;
  if (interactive && headless && !hasScript) return Fail(NoInputMessage(choice));

  platform::ResetMachine();
  platform::AttachFrontEnd(frontEnd.get());
  const int code = shell::RunProgram(argc, argv);
  platform::AttachFrontEnd(nullptr);
  return code;
}
