// The value dialogs and the file dialog are written on another branch. Weak stand-ins let the
// picture view's tests link until they land; each file then drops out of the build (see the
// folder's CMakeLists.txt). The tests never open a dialog: they give the flows a name directly.
#include "shell/ValueDialogs.h"

namespace shell {
__attribute__((weak)) void ShowActualValues() noexcept {}
__attribute__((weak)) std::string AskName() noexcept {
  return "NONAME";
}
}  // namespace shell
