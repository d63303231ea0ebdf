// Key scripts: keys, typed text, waits, mouse actions, snapshots and the end of the run,
// replayed into the emulated PC by any front end as the program comes to wait for input.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ScriptToken {
  enum class Kind : std::uint8_t {
    Key,
    Wait,
    Mouse,
    Press,
    Hold,
    Release,
    Wheel,
    Snap,
    Shot,
    Drop,
    Resize,
    Quit
  };
  Kind kind = Kind::Key;
  int line = 0;
  std::uint16_t keyCode = 0;  // Key, Hold (a key held down until the next release)
  bool immediate = false;     // Key written with a trailing "!": handed over even while busy
  bool shifted = false;       // Key written with "Shift+"
  std::uint32_t waitMs = 0;   // Wait
  int x = 0, y = 0;           // Mouse, in the driver's coordinates; Resize: window pixels
  std::uint16_t buttons = 0;  // Press: bit 0 left, bit 1 right
  int notches = 0;            // Wheel: +1 up (away from the user), -1 down
  std::string name;           // Snap, Shot: the file name without extension; Drop: the file
};

class KeyScript {
 public:
  // What a pump of the front end led to.
  enum class Step : std::uint8_t {
    Nothing,  // the program is busy, or its last key is not taken yet
    Played,   // one token took effect
    Waiting,  // a wait: is counting; the front end may sleep a little
    Close,    // quit, or the script ran out while the program waits: end the run
  };

  // Replaces the script by the parsed text. On an error the script is left empty and the
  // message names the line and the token ("line 3: unknown token \"Entr\"").
  std::string Parse(std::string_view text);

  const std::vector<ScriptToken>& Tokens() const noexcept { return tokens_; }
  bool Finished() const noexcept { return next_ >= tokens_.size(); }

  // Call on every pump. `idle`: nothing was written to the screen since the last pump;
  // `blocking`: the program waits for a key. Plays at most one token.
  Step OnPump(bool idle, bool blocking);

 private:
  std::vector<ScriptToken> tokens_;
  std::size_t next_ = 0;
  // Set after a mouse token: the next pump plays nothing, so the program reads the mouse at
  // least once before its state changes again (a press is never lost to its release).
  bool mouseSettling_ = false;
  bool waitCounting_ = false;
  std::chrono::steady_clock::time_point waitEnd_{};
};

// The script named by the value of ZELVARIN_KEYS: the contents of the file of that name when
// there is one, else the value itself. Gives an error text when the file cannot be read.
std::string KeyScriptSource(std::string_view value, std::string& text);

}  // namespace host
