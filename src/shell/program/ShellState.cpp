#include "shell/program/ShellState.h"

#include "engine/core/FractalParams.h"
#include "engine/deep/DeepParameter.h"
#include "engine/deep/DeepView.h"
#include "engine/deep/Perturbation.h"
#include "engine/draw/DrawFractal.h"
#include "engine/draw/Render.h"
#include "platform/TextConsole.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "tui/TextHelpers.h"

namespace shell {

ShellState shellState;

void ResetShellState() {
  shellState = ShellState{};
}

void StartCalcTimer() noexcept {
  shellState.calcStart = tui::Clock();
}

namespace {

// A deep view the engine cannot draw as it is (the picture then shows its 80-bit corners)
// rings the bell and says why after the drawing.
void NoteDeepDrawingFault(const engine::FractalParams& params) noexcept {
  try {
    const auto side = [](std::int32_t from, std::int32_t to) {
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{to} - from, 0, 65535));
    };
    std::string fault = engine::DeepDrawingFault(side(params.windowX0, params.windowX1),
                                                 side(params.windowY0, params.windowY1));
    if (!fault.empty()) {
      platform::ConsoleWrite("\a");
      shellState.viewFault = std::move(fault);
    }
  } catch (const std::bad_alloc&) {
    // Without memory for the reason the drawing goes on unexplained.
  }
}

}  // namespace

bool DeepParameterInValues() noexcept {
  return engine::DeepParameterHeldNow() && engine::TypeTakesJuliaParameter(engine::fractalParams);
}

void NoteValueFileSaved() noexcept {
  if (engine::DeepViewIsDeepInWindow()) shellState.deepValuesNotice = true;
  if (DeepParameterInValues()) shellState.deepParameterNotice = true;
  if (engine::fractalParams.maxIter > engine::kMostBlockMaxIter) {
    shellState.wideIterationsNotice = engine::fractalParams.maxIter;
  }
}

void RunDrawingSequence(bool newPicture) noexcept {
  NoteDeepDrawingFault(engine::fractalParams);
  if (newPicture) shellState.calcTotal = 0.0L;
  StartCalcTimer();
  engine::DrawFractal();
  StopCalcTimer();
}

void RunDrawingSequence(const engine::Picture& picture) noexcept {
  // The fault check reads the current deep view, which the view's picture was made from.
  NoteDeepDrawingFault(picture.values);
  shellState.calcTotal = 0.0L;
  StartCalcTimer();
  engine::ScreenTarget target;
  engine::Render(picture, target);
  StopCalcTimer();
}

void StopCalcTimer() noexcept {
  shellState.calcStop = tui::Clock();
  // The clock restarts at midnight: a stop below the start lies on the next day.
  Extended elapsed = shellState.calcStop - shellState.calcStart;
  if (elapsed < 0.0L) elapsed += 24.0L * 3600.0L;
  shellState.calcTotal = shellState.calcTotal + elapsed;
}

std::string FormatCalcTime() {
  return FormatCalcTime(shellState.calcTotal);
}

// The clock counts whole hundredths, but their sums and differences are not exact in binary:
// 75.4 s may come out as 75.3999... A millionth of a hundredth is added before truncating so
// that such a value still shows its hundredth, while 59.999 s still shows 0.59:99.
std::string FormatCalcTime(Extended seconds) {
  const bool negative = seconds < 0.0L;
  const Extended magnitude = negative ? -seconds : seconds;
  const std::int64_t totalHundredths = platform::TruncToInt64(magnitude * 100.0L + 1e-6L, 0);
  const std::int64_t wholeSeconds = totalHundredths / 100;
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld.%02lld:%02lld", negative ? "-" : "",
                static_cast<long long>(wholeSeconds / 60),
                static_cast<long long>(wholeSeconds % 60),
                static_cast<long long>(totalHundredths % 100));
  return text;
}

std::string_view BannerText() noexcept {
  return " Zelvarin V 2.10 by the Zelvarin developers ";
}

}  // namespace shell
