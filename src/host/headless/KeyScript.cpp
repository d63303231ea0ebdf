#include "host/headless/KeyScript.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/headless/Snapshot.h"
#include "platform/AsciiCase.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/Mouse.h"

namespace host {

namespace {

struct RawToken {
  std::string text;
  int line = 0;
  bool quoted = false;
};

std::string Quote(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string LineError(int line, std::string_view what) {
  return "line " + std::to_string(line) + ": " + std::string(what);
}

// Splits at white space; '#' outside a quoted text starts a comment to the end of the line.
std::string Split(std::string_view text, std::vector<RawToken>& out) {
  int line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '"') {
      const std::size_t close = text.find_first_of("\"\n", i + 1);
      if (close == std::string_view::npos || text[close] != '"') {
        return LineError(line, "text without its closing quote");
      }
      out.push_back({std::string(text.substr(i + 1, close - i - 1)), line, true});
      i = close + 1;
    } else {
      const std::size_t start = i;
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) &&
             text[i] != '#') {
        ++i;
      }
      out.push_back({std::string(text.substr(start, i - start)), line, false});
    }
  }
  return {};
}

// A decimal number of at most seven digits (waits up to about three hours, positions).
bool ParseCount(std::string_view text, int& value) {
  if (text.empty() || text.size() > 7) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

constexpr int kLargestWindowSide = 16384;

// Snapshot names stay in the current directory.
bool ValidSnapName(std::string_view name) {
  return !name.empty() && name.find_first_of("/\\") == std::string_view::npos && name != "." &&
         name != "..";
}

bool ParseWord(const RawToken& raw, ScriptToken& token) {
  const std::string_view word = raw.text;
  token.line = raw.line;
  if (platform::EqualNoCase(word, "quit")) {
    token.kind = ScriptToken::Kind::Quit;
    return true;
  }
  if (platform::EqualNoCase(word, "release")) {
    token.kind = ScriptToken::Kind::Release;
    return true;
  }
  if (platform::StartsWithNoCase(word, "wait:")) {
    int ms = 0;
    if (!ParseCount(word.substr(5), ms)) return false;
    token.kind = ScriptToken::Kind::Wait;
    token.waitMs = static_cast<std::uint32_t>(ms);
    return true;
  }
  if (platform::StartsWithNoCase(word, "mouse:")) {
    const std::string_view position = word.substr(6);
    const std::size_t comma = position.find(',');
    if (comma == std::string_view::npos) return false;
    if (!ParseCount(position.substr(0, comma), token.x)) return false;
    if (!ParseCount(position.substr(comma + 1), token.y)) return false;
    token.kind = ScriptToken::Kind::Mouse;
    return true;
  }
  if (platform::StartsWithNoCase(word, "resize:")) {
    // The window's size in pixels, as the user would drag it: 1 to 16384 a side.
    const std::string_view size = word.substr(7);
    const std::size_t comma = size.find(',');
    if (comma == std::string_view::npos) return false;
    if (!ParseCount(size.substr(0, comma), token.x)) return false;
    if (!ParseCount(size.substr(comma + 1), token.y)) return false;
    if (token.x < 1 || token.y < 1 || token.x > kLargestWindowSide || token.y > kLargestWindowSide)
      return false;
    token.kind = ScriptToken::Kind::Resize;
    return true;
  }
  if (platform::StartsWithNoCase(word, "press:")) {
    const std::string_view which = word.substr(6);
    if (platform::EqualNoCase(which, "left"))
      token.buttons = 1;
    else if (platform::EqualNoCase(which, "right"))
      token.buttons = 2;
    else if (platform::EqualNoCase(which, "both"))
      token.buttons = 3;
    else {
      // A key held down until the next release ("press:PgUp wait:1500 release").
      platform::KeyModifiers mods;
      if (!platform::ParsePcKeyName(which, token.keyCode, mods)) return false;
      token.shifted = mods.shift;
      token.kind = ScriptToken::Kind::Hold;
      return true;
    }
    token.kind = ScriptToken::Kind::Press;
    return true;
  }
  if (platform::StartsWithNoCase(word, "wheel:")) {
    const std::string_view way = word.substr(6);
    if (platform::EqualNoCase(way, "up"))
      token.notches = 1;
    else if (platform::EqualNoCase(way, "down"))
      token.notches = -1;
    else
      return false;
    token.kind = ScriptToken::Kind::Wheel;
    return true;
  }
  if (platform::StartsWithNoCase(word, "snap:")) {
    if (!ValidSnapName(word.substr(5))) return false;
    token.kind = ScriptToken::Kind::Snap;
    token.name = std::string(word.substr(5));
    return true;
  }
  if (platform::StartsWithNoCase(word, "shot:")) {
    if (!ValidSnapName(word.substr(5))) return false;
    token.kind = ScriptToken::Kind::Shot;
    token.name = std::string(word.substr(5));
    return true;
  }
  if (platform::StartsWithNoCase(word, "drop:")) {
    // The file dropped on the window: any name the program may read, as a user drops it.
    if (word.size() == 5) return false;
    token.kind = ScriptToken::Kind::Drop;
    token.name = std::string(word.substr(5));
    return true;
  }
  token.kind = ScriptToken::Kind::Key;
  platform::KeyModifiers mods;
  if (platform::ParsePcKeyName(word, token.keyCode, mods)) {
    token.shifted = mods.shift;
    return true;
  }
  // "Esc!" and the like: handed over at once. A lone "!" is the key itself.
  if (word.size() > 1 && word.back() == '!' &&
      platform::ParsePcKeyName(word.substr(0, word.size() - 1), token.keyCode, mods)) {
    token.immediate = true;
    token.shifted = mods.shift;
    return true;
  }
  return false;
}

}  // namespace

std::string KeyScript::Parse(std::string_view text) {
  tokens_.clear();
  next_ = 0;
  waitCounting_ = false;
  mouseSettling_ = false;
  std::vector<RawToken> raw;
  if (std::string error = Split(text, raw); !error.empty()) return error;
  std::vector<ScriptToken> parsed;
  for (const RawToken& item : raw) {
    if (item.quoted) {
      for (const char c : item.text) {
        ScriptToken key;
        key.line = item.line;
        key.keyCode = platform::PcKeyCode(platform::PcKey::Character, {}, c);
        if (key.keyCode == 0) {
          return LineError(item.line,
                           "cannot type '" + std::string(1, c) + "' in " + Quote(item.text));
        }
        parsed.push_back(key);
      }
      continue;
    }
    ScriptToken token;
    if (!ParseWord(item, token)) return LineError(item.line, "unknown token " + Quote(item.text));
    parsed.push_back(std::move(token));
  }
  tokens_ = std::move(parsed);
  return {};
}

KeyScript::Step KeyScript::OnPump(bool idle, bool blocking) {
  const bool waiting = idle || blocking;
  if (mouseSettling_) {
    mouseSettling_ = false;
    return Step::Nothing;
  }
  if (Finished()) {
    // The last key must reach the program before the run ends.
    return waiting && platform::KeyboardPending() == 0 ? Step::Close : Step::Nothing;
  }
  const ScriptToken& token = tokens_[next_];
  if (token.kind == ScriptToken::Kind::Key && token.immediate) {
    platform::KeyboardPush(token.keyCode, token.shifted);
    ++next_;
    return Step::Played;
  }
  // Nothing is handed over while the program draws or has not yet taken the previous key.
  if (!waiting || platform::KeyboardPending() != 0) return Step::Nothing;
  switch (token.kind) {
    case ScriptToken::Kind::Key:
      platform::KeyboardPush(token.keyCode, token.shifted);
      break;
    case ScriptToken::Kind::Drop:
      platform::DropFile(token.name);
      break;
    case ScriptToken::Kind::Wait: {
      const auto now = std::chrono::steady_clock::now();
      if (!waitCounting_) {
        waitCounting_ = true;
        waitEnd_ = now + std::chrono::milliseconds(token.waitMs);
      }
      if (now < waitEnd_) return Step::Waiting;
      waitCounting_ = false;
      break;
    }
    case ScriptToken::Kind::Mouse:
      platform::MouseHostMove(token.x, token.y);
      mouseSettling_ = true;
      break;
    case ScriptToken::Kind::Press:
      platform::MouseHostButtons(token.buttons);
      mouseSettling_ = true;
      break;
    case ScriptToken::Kind::Hold:
      platform::KeyboardHoldStart(token.keyCode, token.shifted);
      break;
    case ScriptToken::Kind::Release:
      platform::KeyboardHoldEnd();
      platform::MouseHostButtons(0);
      mouseSettling_ = true;
      break;
    case ScriptToken::Kind::Wheel:
      platform::MouseHostWheel(token.notches);
      mouseSettling_ = true;
      break;
    case ScriptToken::Kind::Resize:
      platform::ResizeHostWindow(token.x, token.y);
      break;
    case ScriptToken::Kind::Snap:
      WriteSnapshot(token.name);
      break;
    case ScriptToken::Kind::Shot:
      WriteWindowShot(token.name);
      break;
    case ScriptToken::Kind::Quit:
      ++next_;
      return Step::Close;
  }
  ++next_;
  return Step::Played;
}

std::string KeyScriptSource(std::string_view value, std::string& text) {
  const std::string name(value);
  std::error_code error;
  // A script text holding a line end is never taken for a file name.
  if (name.empty() || name.find('\n') != std::string::npos ||
      !std::filesystem::is_regular_file(name, error)) {
    text = name;
    return {};
  }
  std::ifstream file(name, std::ios::binary);
  if (!file.is_open()) return "cannot read the key script " + name;
  std::ostringstream contents;
  contents << file.rdbuf();
  if (file.bad()) return "cannot read the key script " + name;
  text = contents.str();
  return {};
}

}  // namespace host
