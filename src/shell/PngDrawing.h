// Off-screen pictures drawn into PNG files: the shell draws the picture and the files layer
// writes the bands as they come.
#pragma once

#include <string_view>

#include "engine/OffscreenRenderer.h"
#include "platform/ErrorCode.h"

namespace shell {

// Draws the current fractal off-screen (as RenderPicture with `request`) into the named PNG with
// its values (and, at 4 and 8 bits, the palette it coloured through) and entry. The picture goes
// to a temporary file beside it that replaces the named file only once it is complete; a stopped
// or failed drawing leaves the named file as it was. Gives 0, 1 (no memory), 4 (writing failed)
// or 10 (a bad size); `result` tells how the drawing ended (kStopped gives 0 and nothing
// written).
ErrorCode DrawPngPicture(std::string_view fileName, std::string_view entryName,
                         const engine::RenderRequest& request,
                         engine::RenderResult* result = nullptr) noexcept;

}  // namespace shell
