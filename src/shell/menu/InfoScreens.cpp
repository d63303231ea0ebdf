/*
 * Shows status, mode and error texts in windows that wait for a key or click, and writes the text
 * screen to a file. The boxes share the standard windows, each opened, filled and closed in turn.
 * The error box takes its input from shellState, where other code leaves notices, the reason a
 * view was refused or an error code.
 */
#include "shell/menu/InfoScreens.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/EngineState.h"
#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"
#include "platform/DosFiles.h"
#include "platform/Time.h"
#include "shell/menu/StandardWindows.h"
#include "shell/program/ShellState.h"
#include "tui/Input.h"
#include "tui/TextWindow.h"

namespace shell {

namespace {

constexpr std::uint8_t kTextColour = 15;
constexpr std::uint8_t kEmphasisColour = 14;
constexpr std::uint8_t kAvailableColour = 4;

std::string_view YesNo(bool value) {
  return value ? "YES" : "NO";
}

// Rounds down to whole kilobytes: 2047 bytes give "1 KB.".
std::string Kilobytes(std::uint64_t bytes) {
  return std::to_string(bytes / 1024) + " KB.";
}

// A text cut so that, written at window position x, it ends inside the window: a longer one
// would run on over the frame into the rows below, outside the cells the window restores.
// The end of the text is what tells a directory apart, so a cut keeps it behind "...".
std::string FitTail(std::string_view text, const tui::TextWindow& window, int x) {
  // Column x itself counts as room: with an inner width of 60 and x = 26, 35 characters fit in
  // columns 26 to 60.
  const int room = window.innerWidth + 1 - x;
  // With three columns or fewer the dots would leave no place for text, so nothing is shown, not
  // even a text that would fit.
  if (room <= 3) return {};
  if (static_cast<int>(text.size()) <= room) return std::string(text);
  // The result fills the room exactly: with room for 10, a text of 15 characters becomes "..." and
  // its last 7.
  return "..." + std::string(text.substr(text.size() - static_cast<std::size_t>(room - 3)));
}

std::string_view ModeDepthText(std::uint8_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8:
      return "256 colors";
    case 15:
      return "32678 colors";
    case 16:
      return "65355 colors";
    case 24:
      return "16.7 mil colors";
    default:
      return "?";
  }
}

}  // namespace

// The views point at string literals, so they stay valid after the call. error::kNone would also
// fall to the default, which is why ShowErrorBox returns before asking for its message.
std::string_view ErrorMessage(ErrorCode code) noexcept {
  switch (code) {
    case error::kMemory:
      return "Not enough memory avaible";
    case error::kXmsMemory:
      return "Not enough XMS memory for this function";
    case error::kDiskRead:
      return "Error at disk reading";
    case error::kDiskWrite:
      return "Error at disk writing";
    case error::kNotPcx:
      return "Not an original PCX file";
    case error::kNotValueFile:
      return "Not an original .FRA file";
    case error::kNoVesa:
      return "No VESA support";
    case error::kVesaMode:
      return "This VESA mode will not supported";
    default:
      return "Unknown Error ! ";
  }
}

// Up to five boxes can follow one another, since each condition is tested on its own. The notices
// and the view fault come first and appear even when no error is pending. Each is reset as it is
// shown, so that it appears only once.
void ShowErrorBox() noexcept {
  if (shellState.deepValuesNotice) {
    shellState.deepValuesNotice = false;
    messageWindow.Open();
    messageWindow.WriteCentred(2, "This is a Deep View !", kTextColour);
    messageWindow.WriteCentred(5, "The .FRA keeps only its 80-bit corners", kEmphasisColour);
    tui::WaitKeyOrClick();
    messageWindow.Close();
  }
  if (shellState.deepParameterNotice) {
    shellState.deepParameterNotice = false;
    messageWindow.Open();
    messageWindow.WriteCentred(2, "This is a Deep Julia Parameter !", kTextColour);
    messageWindow.WriteCentred(5, "The .FRA keeps only its 80-bit parameter", kEmphasisColour);
    tui::WaitKeyOrClick();
    messageWindow.Close();
  }
  if (shellState.wideIterationsNotice != 0) {
    // Copied before the field is reset, because the text below still needs the number; 0 in the
    // field means no notice.
    const std::uint32_t count = shellState.wideIterationsNotice;
    shellState.wideIterationsNotice = 0;
    messageWindow.Open();
    messageWindow.WriteCentred(2, "Max Iteration " + std::to_string(count) + " !", kTextColour);
    messageWindow.WriteCentred(5, "The .FRA keeps 65535 at most", kEmphasisColour);
    tui::WaitKeyOrClick();
    messageWindow.Close();
  }
  if (!shellState.viewFault.empty()) {
    messageWindow.Open();
    messageWindow.WriteCentred(2, "This view cannot be drawn !", kTextColour);
    // The reason in lines of at most 46 characters, broken at blanks.
    std::string_view rest = shellState.viewFault;
    // Rows 4 to 8 hold five lines at most; whatever is left of a longer reason is not shown.
    for (int row = 4; row <= 8 && !rest.empty(); ++row) {
      std::size_t cut = rest.size();
      if (cut > 46) {
        // The search includes index 46, so a line of exactly 46 characters followed by a blank
        // stays whole. A text of 60 characters with its only blank at index 40 gives lines of 40
        // and 19, the blank itself being dropped. With no blank to break at, or only a leading
        // one, the line is cut hard at 46, which also avoids writing an empty row.
        cut = rest.rfind(' ', 46);
        if (cut == std::string_view::npos || cut == 0) cut = 46;
      }
      messageWindow.WriteCentred(row, std::string(rest.substr(0, cut)), kEmphasisColour);
      rest.remove_prefix(cut);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
    tui::WaitKeyOrClick();
    messageWindow.Close();
    // Cleared only now, because rest is a view into this string while the lines are written.
    shellState.viewFault.clear();
  }
  if (shellState.pendingError == error::kNone) return;
  messageWindow.Open();
  messageWindow.WriteCentred(2, "There was an Error !", kTextColour);
  messageWindow.WriteCentred(5, ErrorMessage(shellState.pendingError), kEmphasisColour);
  tui::WaitKeyOrClick();
  messageWindow.Close();
  shellState.pendingError = error::kNone;
}

void ShowInformation() noexcept {
  constexpr int kColumn = 3;
  infoWindow.Open();
  // Kept apart from the rows because its length fixes where the directory starts: 23 characters
  // from column 3 put it at column 26, which FitTail needs to know. In the XMS row, a negative
  // byte count is raised to 0 before the conversion to unsigned, which would otherwise turn it
  // into a huge number.
  const std::string directoryPrompt = "Actual Directory     : ";
  const std::array<std::string, 8> rows = {
      std::string("FPU Support          : ") + std::string(YesNo(engine::engineState.fpuPresent)),
      std::string("Mouse Support        : ") + std::string(YesNo(tui::mousePresent)),
      std::string("VESA Support         : ") + std::string(YesNo(graphics::VesaPresent())),
      "Video Memory         : " + std::to_string(shellState.cardMemoryKB) + " KB.",
      "Available Memory     : " + Kilobytes(platform::FreeHeapBytes()),
      "Using XMS Memory     : " + Kilobytes(static_cast<std::uint64_t>(
                                      std::max<std::int32_t>(graphics::vesaScreen.xmsBytes, 0))),
      "Available Disksize   : " + Kilobytes(platform::DosFreeDiskBytes()),
      directoryPrompt + FitTail(platform::DosCurrentDirectory(), infoWindow,
                                kColumn + static_cast<int>(directoryPrompt.size())),
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    infoWindow.WriteText(kColumn, static_cast<int>(i) + 2, rows[i], kTextColour);
  }
  infoWindow.WriteCentred(11, BannerText(), kEmphasisColour);
  tui::WaitKeyOrClick();
  infoWindow.Close();
}

void ShowVideoModes() noexcept {
  choiceWindow.Open();
  choiceWindow.WriteText(5, 1, "X-Resolution   Y-Resolution   Number of Colors    Support",
                         kEmphasisColour);
  for (int row = 2; row <= graphics::kVideoModeCount; ++row) {
    const graphics::VideoMode& mode = graphics::VideoModeRow(row);
    const bool available = graphics::ModeAvailable(mode.modeNumber);
    const std::uint8_t colour = available ? kAvailableColour : kTextColour;
    const int y = row + 1;
    choiceWindow.WriteText(5, y, std::to_string(mode.width), colour);
    choiceWindow.WriteText(20, y, std::to_string(mode.height), colour);
    choiceWindow.WriteText(40, y, ModeDepthText(mode.bitsPerPixel), colour);
    choiceWindow.WriteText(60, y, available ? "Yes" : "No", colour);
  }
  choiceWindow.WriteCentred(23, "Press any key to continue !", choiceWindow.frameColour);
  tui::WaitKeyOrClick();
  choiceWindow.Close();
}

void SaveScreenText() noexcept {
  platform::DosFile file;
  // If the file cannot be created, the function returns without any message.
  if (!file.Create("screen.txt")) return;
  std::string line;
  for (int y = 1; y <= 25; ++y) {
    line.clear();
    // Screen positions count from 1. Each row becomes 81 bytes with its CR, so a full screen gives
    // 2025 bytes.
    for (int x = 1; x <= 80; ++x) line.push_back(static_cast<char>(tui::ReadCharAt(x, y)));
    line.push_back('\r');
    // A failed write ends the loop but still reaches Close; the rows written before it are not
    // removed.
    if (!file.Write(line.data(), line.size())) break;
  }
  file.Close();
}

}  // namespace shell
