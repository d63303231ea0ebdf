// The colour map a drawing starts with: the one named in the current fractal's values.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Loads fractalParams.mapFile into the screen's palette and DAC when the name is not empty and
// the file exists: in the current directory, or else beside the file being drawn (see below).
// A failing load is not reported; the current palette then stays.
void LoadDrawingColourMap() noexcept;

// The file that load reads: the map's name, or its path beside the file being drawn; empty
// when there is none.
std::string DrawingColourMapPath() noexcept;
// The same for a map of that name.
std::string DrawingColourMapPath(std::string_view mapName) noexcept;

// The directory of the value or parameter file being drawn, as a prefix ending in a separator
// ("" for none); a colour map missing from the current directory is looked for there.
void SetDrawnFileDirectory(std::string_view directory) noexcept;

}  // namespace engine
