// The main screen is written on another branch. Weak stand-ins let the picture view's tests link
// until it lands; this file then drops out of the build (see the folder's CMakeLists.txt).
#include "shell/MainMenu.h"

namespace shell {
__attribute__((weak)) void ShowMainScreen() noexcept {}
__attribute__((weak)) void HideMainScreen() noexcept {}
}  // namespace shell
