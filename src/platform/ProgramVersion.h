// The program's version, as --version, the banner and the pictures' Software chunk give it.
#pragma once

#include <string_view>

namespace platform {

constexpr std::string_view kProgramVersion = "2.10";

}  // namespace platform
