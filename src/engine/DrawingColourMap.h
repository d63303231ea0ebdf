// The colour map a drawing starts with: the one named in the current fractal's values.
#pragma once

namespace engine {

// Loads fractalParams.mapFile into the screen's palette and DAC when the name is not empty and
// the file exists. A failing load is not reported; the current palette then stays.
void LoadDrawingColourMap() noexcept;

}  // namespace engine
