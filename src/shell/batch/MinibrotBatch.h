// The command line's minibrot path: "START /FIND=N [/SIZE=WxH]". From the view of START (a
// value file, a Zelvarin PNG or a parameter file's last entry) each level is the minibrot
// found from the centre of the level before, as the picture view's N key finds it (the first
// level the one nearest the start's centre, every later one the nearest deeper one beside the
// minibrot before). The start and the levels are written as the entries of NAME_FIND.PAR in
// the current directory, so that "zelvarin NAME_FIND.PAR /MOVIE=N" flies down the path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

constexpr std::int64_t kMostFindLevels = 1000;

// Exit statuses of a minibrot path.
constexpr int kFindDone = 0;
constexpr int kFindNothingFound = 1;  // a level found no minibrot, or the file was not written
constexpr int kFindBadInput = 2;      // a bad option or start: nothing was searched

struct FindOptions {
  std::int64_t levels = 0;    // /FIND=N
  std::int32_t width = 1280;  // /SIZE=WxH: the pictures the path is meant for
  std::int32_t height = 720;
  std::string start;  // the one parameter that names the start
};

// /FIND=... in any case.
bool IsFindOption(std::string_view parameter);

// True when some parameter is a /FIND= option.
bool IsFindRequest(const std::vector<std::string>& parameters);

// Reads the options and the start; "" when they are sound, else the one line that says what
// is wrong.
std::string ParseFindOptions(const std::vector<std::string>& parameters, FindOptions& options);

// Finds the levels and writes the path; one line on standard error per level, and for what
// went wrong.
int RunMinibrotBatch(const FindOptions& options);

}  // namespace shell
