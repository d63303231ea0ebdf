// The colour map entries of the main menu: choosing the active map, and the colour map editor
// on a new or an existing map.
#pragma once

namespace shell {

// " Active Color Map": picks a .MAP file from the colour map directory as the active map (it
// is not loaded) and remembers the directory the dialog ended in.
void ChooseActiveMap() noexcept;

// " Color Map Editor": asks whether to start a new map, then opens the editor on 320 x 200 with
// the map, a new one holding the screen's standard palette. Ends on the main screen.
void ColourMapMenu() noexcept;

}  // namespace shell
