#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ParFileFuzz.h"
#include "TempDirectory.h"
#include "files/ParFile.h"

namespace files {
namespace {

// Random texts made of the pieces a parameter file is built from, and of junk bytes.
std::string RandomParText(std::mt19937& random) {
  static const std::vector<std::string> pieces = {
      "type",        "maxiter",     "corners",   "center-mag", "params",      "colors",
      "bailout",     "inside",      "outside",   "map",        "biomorph",    "invert",
      "function",    "potential",   "decomp",    "bailoutest", "reset",       "julia",
      "mandel",      "sqr(fn)",     "sin",       "=",          "=",           "/",
      "/",           "{",           "{",         "}",          "}",           ";",
      " ",           " ",           "\t",        "\r\n",       "\n",          "\r",
      "@",           ".",           "-",         "1e",         "0",           "12",
      "3.5",         "-2.25",       "1e4000",    "65536",      "99999999999", "iter",
      "type=julia",  "type=mandel", "E {",       "\nF { ",     "maxiter=",    "corners=",
      "center-mag=", "params=",     "function=", "inside=",    "outside=",    "invert=",
      "potential=",  "decomp=",     "biomorph=", "colors=@",   "bailout=",    "map=",
      "(",
  };
  std::uniform_int_distribution<int> pieceCount(0, 400);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> runLength(1, 600);
  std::string text;
  const int count = pieceCount(random);
  for (int i = 0; i < count; ++i) {
    switch (kind(random)) {
      case 0:
        text.push_back(static_cast<char>(byte(random)));  // NUL and bytes >= 80h included
        break;
      case 1:
        if (i % 7 == 0) text.append(static_cast<std::size_t>(runLength(random)), 'x');
        break;
      default:
        text += pieces[pick(random)];
        break;
    }
  }
  return text;
}

TEST(ParFileRandom, AnyTextReadsWithoutHarm) {
  testsupport::TempDirectory dir;
  std::mt19937 random(20240611);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = RandomParText(random);
    const std::string failure = RunParFileInput(text);
    ASSERT_EQ(failure, "") << "input " << i << ": " << ::testing::PrintToString(text);
  }
  ResetParFile();
}

}  // namespace
}  // namespace files
