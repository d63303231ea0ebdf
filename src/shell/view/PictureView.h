// Looking at a finished picture, and the menu entries that load and save pictures and values.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// The picture view: colour cycling, palette keys, "S" to save, "P" to save as PNG, "Z" to zoom;
// ends on the main screen.
void ViewPicture() noexcept;

// The menu entries " Zooming in File ", " Load PCX File   ", " Load FRA Values ",
// " Save FRA Values ".
void ZoomingInFile() noexcept;
void LoadPcxFile() noexcept;
void LoadFraValues() noexcept;
void SaveFraValues() noexcept;

// Loads a picture's values and then the picture onto the screen, its drawing set to go on where
// the values say it stopped; false, with pendingError set and the main screen back, when
// either cannot be loaded.
bool ShowStoredPicture(const std::string& valuesName, const std::string& pictureName) noexcept;

// The same entries once the name (without extension) has been chosen.
void ZoomInPictureFile(std::string_view name) noexcept;
void LoadPictureFile(std::string_view name) noexcept;
void LoadValuesFile(std::string_view name) noexcept;
void SaveValuesFile(std::string_view name) noexcept;

}  // namespace shell
