#include "platform/DosFiles.h"
#include "tui/TextHelpers.h"

namespace tui {

bool FileExists(std::string_view name) {
  platform::DosSearch search;
  return platform::DosFindFirst(name, platform::attribute::kFiles, search);
}

}  // namespace tui
