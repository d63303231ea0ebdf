// Runs the built program as a user starts it: in the current directory, with its environment
// set for the run, its standard output and error read back, and its snapshots read as lines.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/FractalParams.h"

namespace programrun {

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Sets or removes an environment variable for the life of the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Runs the program in the current directory; parameters are plain words.
inline Outcome RunZelvarin(const std::optional<std::string>& display,
                           const std::optional<std::string>& keys,
                           const std::string& parameters = "") {
  ScopedEnvironment displayVariable("ZELVARIN_DISPLAY", display);
  ScopedEnvironment keysVariable("ZELVARIN_KEYS", keys);
  const std::string command = std::string("'") + ZELVARIN_PROGRAM + "' " + parameters +
                              " >stdout.txt 2>stderr.txt </dev/null";
  const int status = std::system(command.c_str());
  Outcome outcome;
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  outcome.out = ReadFile("stdout.txt");
  outcome.err = ReadFile("stderr.txt");
  return outcome;
}

// Runs the program with no display on the key script; it must end well and write no errors.
inline void RunKeys(const std::string& keys) {
  const Outcome outcome = RunZelvarin("none", keys);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  ASSERT_EQ(outcome.err, "");
}

// The values stored in a value file.
inline engine::FractalParams ValuesOf(const std::string& fileName) {
  engine::FractalParams params;
  const std::string bytes = ReadFile(fileName);
  EXPECT_EQ(bytes.size(), engine::kPersistentBlockSize) << fileName;
  engine::PersistentBlock block{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), block.size()), block.begin());
  engine::DecodePersistentBlock(block, params);
  return params;
}

// The lines of a text snapshot (UTF-8, one line per screen row).
inline std::vector<std::string> SnapLines(const std::string& name) {
  std::ifstream file(name + ".txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Whether some row of the text snapshot holds the text.
inline bool SnapHolds(const std::string& name, const std::string& text) {
  for (const std::string& line : SnapLines(name)) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace programrun
