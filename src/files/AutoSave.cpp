#include "files/AutoSave.h"

#include <cstdio>

#include "tui/TextHelpers.h"

namespace files {

std::string AutoSaveName(std::uint16_t number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(number));
  return std::string("ZELVA") + digits;
}

std::uint16_t FindNextAutoSaveNumber() {
  std::uint16_t lastFound = 0;
  for (std::uint16_t n = 1; n <= 999; ++n) {
    if (!tui::FileExists(AutoSaveName(n) + ".FRA")) break;
    lastFound = n;
  }
  return static_cast<std::uint16_t>(lastFound + 1);
}

}  // namespace files
