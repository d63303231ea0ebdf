#include "host/headless/HeadlessFrontEnd.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace host {

void HeadlessFrontEnd::Pump(bool idle, bool blocking) {
  if (!script_) {
    if (blocking) platform::RequestClose();
    return;
  }
  switch (script_->OnPump(idle, blocking)) {
    case KeyScript::Step::Close:
      platform::RequestClose();
    case KeyScript::Step::Waiting:
      // A wait: is counting down while the program polls or blocks: do not spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      break;
    case KeyScript::Step::Nothing:
    case KeyScript::Step::Played:
      break;
  }
}

std::unique_ptr<HeadlessFrontEnd> MakeHeadlessFrontEnd(std::string_view scriptText,
                                                       std::string& error) {
  KeyScript script;
  error = script.Parse(scriptText);
  if (!error.empty()) return nullptr;
  return std::make_unique<HeadlessFrontEnd>(std::move(script));
}

std::unique_ptr<HeadlessFrontEnd> MakeHeadlessFrontEndFromKeys(const char* keys,
                                                               std::string& error) {
  error.clear();
  if (keys == nullptr) return std::make_unique<HeadlessFrontEnd>();
  std::string text;
  error = KeyScriptSource(keys, text);
  if (error.empty()) {
    auto frontEnd = MakeHeadlessFrontEnd(text, error);
    if (frontEnd) return frontEnd;
  }
  error = "ZELVARIN_KEYS: " + error;
  return nullptr;
}

std::unique_ptr<HeadlessFrontEnd> MakeHeadlessFrontEndFromEnvironment(std::string& error) {
  return MakeHeadlessFrontEndFromKeys(std::getenv("ZELVARIN_KEYS"), error);
}

}  // namespace host
