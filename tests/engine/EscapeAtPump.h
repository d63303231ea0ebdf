// A front end that hands ESC to the program at a given pump, as a user pressing it during a
// drawing (the drawing pumps once per row or block row).
#pragma once

#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"

namespace testsupport {

class EscapeAtPump : public platform::FrontEnd {
 public:
  explicit EscapeAtPump(int pump) : escapePump_(pump) {}
  void Pump(bool, bool) override {
    if (++pumps_ == escapePump_) platform::KeyboardPush(0x011B);
  }
  void Present() override {}
  void Bell() override {}

 private:
  int escapePump_;
  int pumps_ = 0;
};

}  // namespace testsupport
