// The numbered automatic picture names: "ZELVA" + the number in three digits (ZELVA001...).
#pragma once

#include <cstdint>
#include <string>

namespace files {

// The automatic base name of a number, without extension: ZELVA001 for 1. Numbers above 999
// take as many digits as they need (ZELVA1000), so no automatic save ever overwrites ZELVA100.
std::string AutoSaveName(std::uint16_t number);

// One more than the last of the unbroken series ZELVA001.FRA, ZELVA002.FRA ... found in the
// current directory (1 when ZELVA001.FRA is missing); the search stops at the first gap and
// after 999.
std::uint16_t FindNextAutoSaveNumber();

}  // namespace files
