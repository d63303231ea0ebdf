// How the platform's file services turn DOS names into host paths; shared by the DOS file
// services and the replacing file, not by the program above the platform.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct SplitName {
  std::string directory;  // host path of the directory part ("" for the current directory)
  std::string leaf;       // the last part as spelled
};

// Splits a DOS name into its resolved directory and its last part.
SplitName SplitDosName(std::string_view dosName);

// Joins a directory prefix ("" for the current directory, "/" for the root) and a part.
std::string JoinPath(const std::string& directory, std::string_view part);

// The spelling a file written as `leaf` in `directory` gets: the name as spelled when it exists
// or when no other spelling does, the one spelling on disk when there is exactly one (DOS names
// one file in any case), and the name as spelled again when several are there, so that none of
// them is replaced.
std::string LeafForWriting(const std::string& directory, const std::string& leaf);

}  // namespace platform
