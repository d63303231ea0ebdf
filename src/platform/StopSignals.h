// Stop requests for a run that works on its own (a batch run): Ctrl+C (SIGINT), SIGTERM (a
// batch system cancelling the job) and SIGHUP (the terminal gone) set a flag that the run looks
// at, so it stops cleanly and leaves no half-written file. A second such signal ends the program
// at once, as the signal does without a handler. A signal that was ignored when the run began
// (SIGHUP under nohup) stays ignored.
//
// Installed for the life of the object; an object made while another lives shares its
// handlers. The flag is cleared when the first object is made.
#pragma once

#include <atomic>
#include <string_view>

namespace platform {

class StopSignals {
 public:
  StopSignals() noexcept;
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  static const std::atomic<bool>& Flag() noexcept;
  static bool Requested() noexcept { return Flag().load(); }
  // How messages name what asked: "Ctrl+C" (also for Request), "SIGTERM" or "SIGHUP".
  static std::string_view Name() noexcept;
  // For tests: as if Ctrl+C had been pressed, or put back.
  static void Request(bool requested) noexcept;
};

}  // namespace platform
