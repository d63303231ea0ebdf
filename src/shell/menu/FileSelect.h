// The file selection dialog and the splitting of DOS paths.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// Lets the user pick a file of the extension (".PCX", ".FRA", ".MAP", ".PAR", ".FLI") from the
// current directory; directories are shown for navigation. Gives the name without directory and
// extension, or an empty text after Escape or on an empty list. A long name found on disk is
// given whole, so the caller opens exactly the listed file.
std::string SelectFile(std::string_view extension);

// The name part of a path without drive, directory and extension, cut to 8 characters.
std::string FileBaseName(std::string_view path);
// The extension part including its dot, cut to 4 characters; empty when there is none.
std::string FileExtension(std::string_view path);

}  // namespace shell
