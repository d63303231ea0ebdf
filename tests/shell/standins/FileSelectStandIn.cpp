// See DialogStandIns.cpp.
#include "shell/FileSelect.h"

namespace shell {
__attribute__((weak)) std::string SelectFile(std::string_view) {
  return {};
}
}  // namespace shell
