// The main menu: the titles and items of its bar and the dispatch of menu choices to actions.
#pragma once

#include <cstdint>

namespace shell {

// Fills the main menu bar with its titles and pull-down items.
void BuildMainMenu() noexcept;

// Runs the action of a menu choice, then shows the error box for a pending error.
void Dispatch(std::uint8_t column, std::uint8_t item) noexcept;

// One run of the menu bar; a choice made with Enter closes the open pull-down and is
// dispatched. Escape at the bar does nothing.
void RunMenuOnce() noexcept;

// The menu loop; it is left only through Quit.
[[noreturn]] void RunMenuLoop() noexcept;

}  // namespace shell
