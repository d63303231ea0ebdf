#include "platform/StopSignals.h"

#include <csignal>

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCount = static_cast<int>(sizeof kStopSignals / sizeof kStopSignals[0]);

std::atomic<bool> stopRequested{false};
std::atomic<int> stopSignal{0};  // the first signal that asked
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "set from a signal handler");

struct sigaction previous[kCount] = {};
bool installed[kCount] = {};
int holders = 0;

extern "C" void OnStopSignal(int signal) {
  if (!stopRequested.exchange(true)) {
    stopSignal = signal;
    return;
  }
  // The second request: the signal's own action, which ends the program. The signal is blocked
  // while this handler runs and is taken as soon as it returns.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

StopSignals::StopSignals() noexcept {
  if (holders++ > 0) return;
  stopRequested = false;
  stopSignal = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  // Reads and writes under way carry on; the run looks at the flag.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kCount; ++i) {
    installed[i] = false;
    struct sigaction current {};
    if (sigaction(kStopSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;
    }
    installed[i] = sigaction(kStopSignals[i], &action, &previous[i]) == 0;
  }
}

StopSignals::~StopSignals() {
  if (--holders > 0) return;
  for (int i = 0; i < kCount; ++i) {
    if (installed[i]) sigaction(kStopSignals[i], &previous[i], nullptr);
    installed[i] = false;
  }
}

const std::atomic<bool>& StopSignals::Flag() noexcept {
  return stopRequested;
}

std::string_view StopSignals::Name() noexcept {
  switch (stopSignal.load()) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "Ctrl+C";
  }
}

void StopSignals::Request(bool requested) noexcept {
  stopRequested = requested;
  stopSignal = 0;
}

}  // namespace platform
