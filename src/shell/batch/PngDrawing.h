// Off-screen pictures drawn into PNG files: the shell draws the picture and the files layer
// writes the bands as they come.
#pragma once

#include <string_view>

#include "engine/core/Picture.h"
#include "engine/draw/OffscreenRenderer.h"
#include "engine/draw/Render.h"
#include "platform/ErrorCode.h"

namespace shell {

// Draws the picture off-screen at its size and supersampling into the named PNG with its values
// as the drawing settles them (SettlePicture), at 4 and 8 bits the palette it colours through
// (its own, else OffscreenPalette()), and its entry. The picture goes to a temporary file beside
// the named one that replaces it only once it is complete; a stopped or failed drawing leaves
// the named file as it was. Gives 0, 1 (no memory), 4 (writing failed) or 10 (a bad size);
// `result` tells how the drawing ended (kStopped gives 0 and nothing written). The picture is
// drawn from its own values (engine::RenderOwnValues): the program's current fractal is left as
// it is unless the picture is drawn deep.
ErrorCode DrawPngPicture(std::string_view fileName, std::string_view entryName,
                         const engine::Picture& picture, const engine::BandTarget& target,
                         engine::RenderResult* result = nullptr) noexcept;

// The same for the current fractal drawn as RenderPicture draws it with `request`, the current
// fractal then left as that drawing leaves it (engine::LeaveAsRendered).
ErrorCode DrawPngPicture(std::string_view fileName, std::string_view entryName,
                         const engine::RenderRequest& request,
                         engine::RenderResult* result = nullptr) noexcept;

// The current fractal as a picture of the request's size, supersampling and palette (when it
// gives one), and the target of its other fields.
engine::Picture RequestedPicture(const engine::RenderRequest& request) noexcept;
engine::BandTarget RequestedTarget(const engine::RenderRequest& request);

}  // namespace shell
