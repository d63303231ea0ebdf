// The interactive colour map editor on the 320 x 200 x 256 screen: a 16 x 16 grid of all colour
// registers, a cursor moved with the cursor keys, R, G and B stepping the colour under the
// cursor, ramps on the keys 1 to 8, and the map file loaded and saved with L and S.
#pragma once

#include <cstdint>
#include <string_view>

namespace graphics {

// Geometry of the grid: text-cell columns 13..28 and rows 0..15 of 11 x 11 pixel cells, the
// colour register 16 * row + column - 13 in each.
constexpr int kEditorFirstColumn = 13;
constexpr int kEditorLastColumn = 28;
constexpr int kEditorLastRow = 15;
constexpr int kEditorCellPitch = 11;

// The register shown in a grid cell.
constexpr std::uint8_t EditorCellColour(int column, int row) noexcept {
  return static_cast<std::uint8_t>(16 * row + column - kEditorFirstColumn);
}

// The 9 x 9 square of colour `colour` inside the cell: x = 11c + 1 .. 11c + 9,
// y = 11r + 1 .. 11r + 9.
void FillCell(int column, int row, std::uint8_t colour) noexcept;
// The outline of the cell's 11 x 11 square from (11c, 11r) to (11c + 10, 11r + 10).
void FrameCell(int column, int row, std::uint8_t colour) noexcept;

// Runs the editor until Escape. Pre: 320 x 200 x 8 is set and the console writes to the
// graphics screen. `fileName` is the map the S and L keys save and load. Leaves the DAC as
// edited.
void ColourMapEditor(std::string_view fileName) noexcept;

}  // namespace graphics
