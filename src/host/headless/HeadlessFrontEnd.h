// The front end without a window: input comes from a key script, nothing is shown.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/headless/KeyScript.h"
#include "platform/FrontEnd.h"

namespace host {

class HeadlessFrontEnd final : public platform::FrontEnd {
 public:
  // Without a script an idle poll returns at once and a read that waits for a key ends the run.
  HeadlessFrontEnd() = default;
  explicit HeadlessFrontEnd(KeyScript script) : script_(std::move(script)) {}

  void Pump(bool idle, bool blocking) override;
  void Present() override {}
  void Bell() override {}
  // A window of its own size without a display: key scripts set it with resize:W,H.
  bool WindowPixels(int& width, int& height) override {
    width = windowWidth_;
    height = windowHeight_;
    return true;
  }
  void ResizeWindowPixels(int width, int height) override {
    windowWidth_ = width;
    windowHeight_ = height;
  }

  bool HasScript() const noexcept { return script_.has_value(); }
  const KeyScript* Script() const noexcept { return script_ ? &*script_ : nullptr; }

 private:
  std::optional<KeyScript> script_;
  // The window a display would open first: twice the text screen.
  int windowWidth_ = 1280;
  int windowHeight_ = 800;
};

// Builds the headless front end from a script text (see KeyScript::Parse). Gives null and the
// parser's message in `error` for a malformed script.
std::unique_ptr<HeadlessFrontEnd> MakeHeadlessFrontEnd(std::string_view scriptText,
                                                       std::string& error);

// Builds it from the value of ZELVARIN_KEYS (a file name or the script itself); null `keys`
// (the variable unset) gives a front end without a script. On an error the message reads
// "ZELVARIN_KEYS: line 3: unknown token ..." and the result is null.
std::unique_ptr<HeadlessFrontEnd> MakeHeadlessFrontEndFromKeys(const char* keys,
                                                               std::string& error);

// The same with the process's environment.
std::unique_ptr<HeadlessFrontEnd> MakeHeadlessFrontEndFromEnvironment(std::string& error);

}  // namespace host
