// Looking at a finished picture, saving it under automatic names, zooming, and the menu entries
// that load and save pictures and values.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/ZoomBox.h"

namespace shell {

// Saves the screen of the selected mode as baseName.PCX and, when that worked, the values as
// baseName.FRA; the first failure goes to pendingError; the bell sounds. Nothing for an empty
// name.
void SavePictureAndValues(std::string_view baseName) noexcept;

// The picture view: colour cycling, palette keys, "S" to save, "Z" to zoom; ends on the main
// screen.
void ViewPicture() noexcept;

// New corners from a box chosen on a window of width x height pixels.
void ZoomToBox(const graphics::ScreenBox& box, std::uint16_t width, std::uint16_t height) noexcept;

// The menu entries " Zooming in File ", " Load PCX File   ", " Load FRA Values ",
// " Save FRA Values ".
void ZoomingInFile() noexcept;
void LoadPcxFile() noexcept;
void LoadFraValues() noexcept;
void SaveFraValues() noexcept;

}  // namespace shell
