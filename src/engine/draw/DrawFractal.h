// Drawing the current fractal onto the graphics screen in one of four styles: Normal (every
// pixel), Fast (a 5-pixel grid whose blocks are filled when their corners agree), Preview (one
// colour per 5 x 5 block) and Sphere (the plane seen on a rotated sphere).
#pragma once

#include "graphics/VesaScreen.h"

namespace engine {

// Draws from the current position of engineState; on return calcPosX, calcPosY and interrupted
// of fractalParams hold the stop position and whether ESC ended the drawing.
void DrawFractal() noexcept;

// Tells the window's title which plane window the screen shows (the current corners on the
// current window); a sphere, or an empty window, shows none.
void DescribePicturePlane() noexcept;

// Takes one waiting character; ESC sets engineState.interrupted and gives true.
bool CheckEscapeKey() noexcept;

// Writes the colour at (posX, posY) of engineState; at 4 and 8 bits only byte 0 counts.
// Pixels beyond the screen (a window larger than the mode, from a malformed value file) are
// not drawn.
void PlotPixel(graphics::Colour3 colour) noexcept;

}  // namespace engine
