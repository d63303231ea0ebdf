// The information screens, the video mode list, the text screenshot and the error box.
#pragma once

#include <string_view>

#include "platform/ErrorCode.h"

namespace shell {

// The error box's message for a code ("Unknown Error ! " for codes without one).
std::string_view ErrorMessage(ErrorCode code) noexcept;
// Shows and clears shellState.pendingError; nothing when it is error::kNone.
void ShowErrorBox() noexcept;
void ShowInformation() noexcept;
void ShowVideoModes() noexcept;
// The text screen to "screen.txt": 25 rows of 80 characters, each followed by a CR.
void SaveScreenText() noexcept;

}  // namespace shell
