// A fresh machine, fractal and set of standard windows for each dialog test, in a temporary
// current directory, with a front end that types a key script (keys and mouse moves and
// buttons) and records the screen (cells and attributes) wherever the script says snap:NAME.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FreshProgram.h"
#include "TempDirectory.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "graphics/ColourMap.h"
#include "host/headless/KeyScript.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"
#include "platform/Mouse.h"
#include "platform/TextConsole.h"
#include "shell/menu/StandardWindows.h"
#include "shell/program/ShellState.h"
#include "tui/Input.h"
#include "tui/TextWindow.h"

namespace dialogtest {

using Screen = std::vector<std::uint8_t>;

inline Screen ScreenCopy() {
  return {platform::TextMemory(), platform::TextMemory() + platform::kTextMemoryBytes};
}

// Screen columns x1..x2 of row y (all counted from 1).
inline std::string RowText(const Screen& screen, int y, int x1 = 1, int x2 = 80) {
  std::string out;
  for (int x = x1; x <= x2; ++x)
    out.push_back(static_cast<char>(screen[platform::TextCellOffset(x, y)]));
  return out;
}
inline std::string RowText(int y, int x1 = 1, int x2 = 80) {
  return RowText(ScreenCopy(), y, x1, x2);
}
inline std::uint8_t AttrAt(const Screen& screen, int x, int y) {
  return screen[platform::TextCellOffset(x, y) + 1];
}
// Whether some row of the screen holds the text.
inline bool ScreenHolds(const Screen& screen, std::string_view text) {
  for (int y = 1; y <= 25; ++y) {
    if (RowText(screen, y).find(text) != std::string::npos) return true;
  }
  return false;
}

// A run that ends early (the script ran out while the dialog still waited) fails the test
// loudly instead of ending the process quietly.
[[noreturn]] inline void ClosedUnexpectedly() {
  std::fprintf(stderr, "the dialog waited for more keys than the script holds; the screen:\n");
  for (int y = 1; y <= 25; ++y) std::fprintf(stderr, "%s\n", RowText(y).c_str());
  std::_Exit(86);
}

// Plays the keys of a script one at a time as the program comes to wait, and keeps a copy of
// the screen at every snap:NAME (running the test's action for that name, if any).
class RecordingFrontEnd final : public platform::FrontEnd {
 public:
  explicit RecordingFrontEnd(host::KeyScript script) : script_(std::move(script)) {}

  void Pump(bool idle, bool blocking) override {
    // After a mouse action the program reads the mouse once before the next token plays.
    if (mouseSettling_) {
      mouseSettling_ = false;
      return;
    }
    if (!(idle || blocking) || platform::KeyboardPending() != 0) return;
    const auto& tokens = script_.Tokens();
    while (next_ < tokens.size() && tokens[next_].kind == host::ScriptToken::Kind::Snap) {
      const std::string& name = tokens[next_++].name;
      snaps[name] = ScreenCopy();
      if (auto action = actions.find(name); action != actions.end()) action->second();
    }
    if (next_ >= tokens.size()) {
      platform::RequestClose();
    }
    const host::ScriptToken& token = tokens[next_++];
    switch (token.kind) {
      case host::ScriptToken::Kind::Key:
        platform::KeyboardPush(token.keyCode);
        break;
      case host::ScriptToken::Kind::Mouse:
        platform::MouseHostMove(token.x, token.y);
        mouseSettling_ = true;
        break;
      case host::ScriptToken::Kind::Press:
        platform::MouseHostButtons(token.buttons);
        mouseSettling_ = true;
        break;
      case host::ScriptToken::Kind::Release:
        platform::MouseHostButtons(0);
        mouseSettling_ = true;
        break;
      default:
        break;
    }
  }
  void Present() override {}
  void Bell() override {}

  // Every key was taken by the program.
  bool Consumed() const {
    return next_ >= script_.Tokens().size() && platform::KeyboardPending() == 0;
  }

  std::map<std::string, Screen> snaps;
  std::map<std::string, std::function<void()>> actions;

 private:
  host::KeyScript script_;
  std::size_t next_ = 0;
  bool mouseSettling_ = false;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset({}); }
  void TearDown() override {
    shell::DoneStandardWindows();
    platform::AttachFrontEnd(nullptr);
    platform::SetCloseHandler(nullptr);
  }

  void Reset(const platform::MachineProfile& profile) {
    testsupport::FreshTextInterface(profile);
    testsupport::FreshEngine();
    engine::ValidateFormulas();
    testsupport::FreshShell();
    platform::SetCloseHandler(&ClosedUnexpectedly);
  }

  // Types the script into the program from now on.
  RecordingFrontEnd& Script(std::string_view text) {
    host::KeyScript script;
    const std::string error = script.Parse(text);
    EXPECT_EQ(error, "");
    recorder_ = std::make_unique<RecordingFrontEnd>(std::move(script));
    platform::AttachFrontEnd(recorder_.get());
    return *recorder_;
  }

  const Screen& Snap(const std::string& name) {
    static const Screen kNone(platform::kTextMemoryBytes, 0);
    if (!recorder_ || recorder_->snaps.count(name) == 0) {
      ADD_FAILURE() << "no snap " << name;
      return kNone;
    }
    return recorder_->snaps.at(name);
  }

  bool AllKeysTaken() const { return recorder_ && recorder_->Consumed(); }

  testsupport::TempDirectory temp_;
  std::unique_ptr<RecordingFrontEnd> recorder_;
};

}  // namespace dialogtest
