// Runs the parameter-file reader over arbitrary bytes, for the random-text test and fuzzers.
#pragma once

#include <string>
#include <string_view>

namespace files {

// Writes the bytes as a parameter file in the current directory, lists it and reads its
// entries into fresh values. Gives an empty text when every check held, else what failed.
std::string RunParFileInput(std::string_view bytes);

}  // namespace files
