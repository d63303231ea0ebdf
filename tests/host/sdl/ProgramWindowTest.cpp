// The built program in its window on a real (virtual) display, driven by a key script: the
// snapshots it writes and the window the X server shows while it runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TempDirectory.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Lines(const std::string& fileName) {
  std::ifstream file(fileName);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

bool HasProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// What a command writes to its standard output.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// The number after "LABEL:" in xwininfo's report.
std::optional<int> Field(const std::string& report, const std::string& label) {
  const std::size_t at = report.find(label + ":");
  if (at == std::string::npos) return std::nullopt;
  return std::atoi(report.c_str() + at + label.size() + 1);
}

// The program started with the window front end and a key script, standard output and error
// going to files in the current directory.
pid_t StartProgram(const std::string& keys) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("ZELVARIN_DISPLAY", "sdl", 1);
    ::setenv("ZELVARIN_KEYS", keys.c_str(), 1);
    if (!std::freopen("stdout.txt", "w", stdout) || !std::freopen("stderr.txt", "w", stderr))
      ::_exit(127);
    ::execl(ZELVARIN_PROGRAM, ZELVARIN_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// The exit code, or -1 when the program has not ended within the time (it is then stopped).
int WaitForExit(pid_t pid, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  int status = 0;
  while (Clock::now() < end) {
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

TEST(ProgramWindow, ShowsTheMenuInAWindowOfTheTextScreenSizeAndQuitsByTheScript) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    GTEST_SKIP() << "no display to test in";
  if (!HasProgram("xwininfo")) GTEST_SKIP() << "no display to test in: xwininfo is missing";
  testsupport::TempDirectory temp;

  // The menu, a pull-down, then the window stays up long enough to be looked at.
  const pid_t pid = StartProgram("snap:menu D snap:open Esc Esc wait:2500 quit");
  ASSERT_GT(pid, 0);
  std::string report;
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < end) {
    report = CommandOutput("xwininfo -name Zelvarin 2>/dev/null");
    if (Field(report, "Width").value_or(0) > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::string screen = CommandOutput("xwininfo -root 2>/dev/null");
  const int exitCode = WaitForExit(pid, std::chrono::seconds(20));
  EXPECT_EQ(exitCode, 0) << CommandOutput("cat stderr.txt");

  // The text screen at its own size, or twice that where the desktop has room for it.
  const int width = Field(report, "Width").value_or(0);
  const int height = Field(report, "Height").value_or(0);
  const bool roomForTwice = Field(screen, "Width").value_or(0) >= 2 * 640 + 64 &&
                            Field(screen, "Height").value_or(0) >= 2 * 400 + 96;
  EXPECT_EQ(width, roomForTwice ? 1280 : 640) << report;
  EXPECT_EQ(height, roomForTwice ? 800 : 400) << report;

  const std::vector<std::string> menu = Lines("menu.txt");
  ASSERT_EQ(menu.size(), 25u);
  EXPECT_EQ(menu[0].substr(0, 72),
            " Differents  Fractales   Resolution  Colors      Work        Movie & PAR");
  EXPECT_NE(menu[1].find("[ Actual Values ]"), std::string::npos);
  const std::vector<std::string> open = Lines("open.txt");
  ASSERT_EQ(open.size(), 25u);
  EXPECT_NE(open[2].find(" Informations    "), std::string::npos) << open[2];
  EXPECT_NE(open[5].find(" Quit            "), std::string::npos) << open[5];

  std::ifstream out("stdout.txt");
  const std::string farewell{std::istreambuf_iterator<char>(out), {}};
  EXPECT_NE(farewell.find("Thank You for using this program !"), std::string::npos);
}

// The size and name of the program's window in the X server's list of windows, as they change
// while the program runs, until `done` says enough.
struct WindowSeen {
  int width = 0;
  int height = 0;
  std::string name;
};

std::optional<WindowSeen> FindZelvarinWindow() {
  const std::string tree = CommandOutput("xwininfo -root -tree 2>/dev/null");
  std::size_t at = 0;
  while ((at = tree.find("\"Zelvarin", at)) != std::string::npos) {
    const std::size_t close = tree.find('"', at + 1);
    const std::size_t lineEnd = tree.find('\n', at);
    if (close == std::string::npos) break;
    WindowSeen seen;
    seen.name = tree.substr(at + 1, close - at - 1);
    // "...": ("zelvarin" "zelvarin")  960x600+32+84  +32+84
    const std::string rest = tree.substr(close, lineEnd - close);
    const std::size_t x = rest.find_first_of("0123456789");
    if (x != std::string::npos &&
        std::sscanf(rest.c_str() + x, "%dx%d", &seen.width, &seen.height) == 2 && seen.width > 1) {
      return seen;
    }
    at = close;
  }
  return std::nullopt;
}

TEST(ProgramWindow, AGraphicsModeFitsTheWindowAndTheTitleTellsTheZoom) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    GTEST_SKIP() << "no display to test in";
  if (!HasProgram("xwininfo")) GTEST_SKIP() << "no display to test in: xwininfo is missing";
  testsupport::TempDirectory temp;

  // The default MANDEL at 320 x 200, zoomed in by two with the wheel, then looked at for a
  // while.
  const pid_t pid = StartProgram(
      "F D Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter "
      "mouse:160,100 wheel:up snap:zoomed wait:2500 M wait:1500 quit");
  ASSERT_GT(pid, 0);
  std::optional<WindowSeen> graphics;
  std::optional<WindowSeen> text;
  const auto end = Clock::now() + std::chrono::seconds(15);
  // The title changes before the window's size does, so the text screen's size is read until
  // it has settled (or the time is up).
  const auto textSettled = [&] { return text && text->width == 640 && text->height == 400; };
  while (Clock::now() < end && !(graphics && textSettled())) {
    if (const auto seen = FindZelvarinWindow()) {
      if (seen->name.find("zoom 2") != std::string::npos) graphics = seen;
      if (graphics && seen->name == "Zelvarin") text = seen;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  const int exitCode = WaitForExit(pid, std::chrono::seconds(20));
  EXPECT_EQ(exitCode, 0) << CommandOutput("cat stderr.txt");
  ASSERT_TRUE(graphics.has_value()) << "no window named with the zoom";
  // Three times 320 x 200 fits a 1024 x 768 desktop with room for the window's frame.
  const bool roomForThree =
      std::stoi(CommandOutput("xwininfo -root | sed -n 's/.*Width: //p'")) >= 3 * 320 + 64;
  EXPECT_EQ(graphics->width, roomForThree ? 960 : 640) << graphics->name;
  EXPECT_EQ(graphics->height, roomForThree ? 600 : 400) << graphics->name;
  ASSERT_TRUE(text.has_value()) << "the title did not go back to the program's name";
  EXPECT_EQ(text->width, 640);
  EXPECT_EQ(text->height, 400);
  EXPECT_FALSE(Lines("zoomed.txt").empty());
  EXPECT_TRUE(std::filesystem::exists("zoomed.png"));
}

TEST(ProgramWindow, TheTitleShowsTheIterationsAndNamesASavedFile) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    GTEST_SKIP() << "no display to test in";
  if (!HasProgram("xwininfo")) GTEST_SKIP() << "no display to test in: xwininfo is missing";
  testsupport::TempDirectory temp;

  const pid_t pid = StartProgram(
      "F D Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter "
      "] ] wait:1500 P wait:1500 M quit");
  ASSERT_GT(pid, 0);
  bool iterations = false;
  bool saved = false;
  const auto end = Clock::now() + std::chrono::seconds(15);
  while (Clock::now() < end && !(iterations && saved)) {
    if (const auto seen = FindZelvarinWindow()) {
      if (seen->name.find("iter 200") != std::string::npos) iterations = true;
      if (seen->name.find("saved ZELVA001.PNG") != std::string::npos) saved = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 0) << CommandOutput("cat stderr.txt");
  EXPECT_TRUE(iterations) << "no title with the iterations";
  EXPECT_TRUE(saved) << "no title naming the saved file";
}

}  // namespace
