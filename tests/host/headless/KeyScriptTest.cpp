#include "host/headless/KeyScript.h"

#include <gtest/gtest.h>

#include <thread>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempDirectory.h"
#include "host/headless/HeadlessFrontEnd.h"
#include "host/headless/Snapshot.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"
#include "platform/Mouse.h"
#include "platform/TextConsole.h"

namespace {

using host::KeyScript;
using host::ScriptToken;
using Kind = host::ScriptToken::Kind;

constexpr int kClosedExitCode = 42;
[[noreturn]] void ExitClosed() {
  std::fprintf(stderr, "closed\n");
  std::_Exit(kClosedExitCode);
}

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AttachFrontEnd(nullptr);
    platform::ResetMachine();
    platform::SetCloseHandler(&ExitClosed);
  }
  void TearDown() override {
    platform::AttachFrontEnd(nullptr);
    platform::SetCloseHandler(nullptr);
  }
  void Attach(std::string_view script) {
    std::string error;
    frontEnd_ = host::MakeHeadlessFrontEnd(script, error);
    ASSERT_TRUE(frontEnd_) << error;
    platform::AttachFrontEnd(frontEnd_.get());
  }
  // A poll of a program that has written nothing since its previous poll.
  static void IdlePoll() {
    platform::PumpFrontEnd(false);
    platform::PumpFrontEnd(false);
  }
  static void BusyPoll() {
    platform::NoteScreenWrite();
    platform::PumpFrontEnd(false);
  }
  std::unique_ptr<host::HeadlessFrontEnd> frontEnd_;
};

TEST(KeyScriptParse, AResizeGivesTheWindowsPixels) {
  KeyScript script;
  ASSERT_EQ(script.Parse("resize:1280,720"), "");
  ASSERT_EQ(script.Tokens().size(), 1u);
  EXPECT_EQ(script.Tokens()[0].kind, Kind::Resize);
  EXPECT_EQ(script.Tokens()[0].x, 1280);
  EXPECT_EQ(script.Tokens()[0].y, 720);
}

TEST(KeyScriptParse, ADropNamesItsFileAndShiftIsKeptWithTheKey) {
  KeyScript script;
  ASSERT_EQ(script.Parse("drop:in/A.PNG Shift+Backspace Backspace Shift+Backspace!"), "");
  const auto& tokens = script.Tokens();
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0].kind, Kind::Drop);
  EXPECT_EQ(tokens[0].name, "in/A.PNG");
  EXPECT_EQ(tokens[1].keyCode, 0x0E08);
  EXPECT_TRUE(tokens[1].shifted);
  EXPECT_EQ(tokens[2].keyCode, 0x0E08);
  EXPECT_FALSE(tokens[2].shifted);
  EXPECT_TRUE(tokens[3].shifted);
  EXPECT_TRUE(tokens[3].immediate);
}

TEST(KeyScriptParse, ReadsEveryKindOfToken) {
  KeyScript script;
  const std::string error = script.Parse(
      "# a comment line\n"
      "Enter Ctrl+Up Alt+PgUp F2 a  # keys\n"
      "\"Hi x\" Esc! wait:250\n"
      "mouse:320,100 press:left press:right press:both release\n"
      "snap:shot1 shot:window1 quit\n"
      "press:Ctrl+PgUp press:Shift+a\n");
  ASSERT_EQ(error, "");
  struct Want {
    Kind kind;
    int line;
    std::uint16_t key;
  };
  const Want want[] = {
      {Kind::Key, 2, 0x1C0D}, {Kind::Key, 2, 0x8DE0},  {Kind::Key, 2, 0x9900},
      {Kind::Key, 2, 0x3C00}, {Kind::Key, 2, 0x1E61},  {Kind::Key, 3, 0x2348},
      {Kind::Key, 3, 0x1769}, {Kind::Key, 3, 0x3920},  {Kind::Key, 3, 0x2D78},
      {Kind::Key, 3, 0x011B}, {Kind::Wait, 3, 0},      {Kind::Mouse, 4, 0},
      {Kind::Press, 4, 0},    {Kind::Press, 4, 0},     {Kind::Press, 4, 0},
      {Kind::Release, 4, 0},  {Kind::Snap, 5, 0},      {Kind::Shot, 5, 0},
      {Kind::Quit, 5, 0},     {Kind::Hold, 6, 0x84E0}, {Kind::Hold, 6, 0x1E41},
  };
  const auto& tokens = script.Tokens();
  ASSERT_EQ(tokens.size(), std::size(want));
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tokens[i].kind, want[i].kind);
    EXPECT_EQ(tokens[i].line, want[i].line);
    if (want[i].kind == Kind::Key || want[i].kind == Kind::Hold) {
      EXPECT_EQ(tokens[i].keyCode, want[i].key);
    }
    EXPECT_EQ(tokens[i].immediate, i == 9);
  }
  EXPECT_EQ(tokens[10].waitMs, 250u);
  EXPECT_EQ(tokens[11].x, 320);
  EXPECT_EQ(tokens[11].y, 100);
  EXPECT_EQ(tokens[12].buttons, 1);
  EXPECT_EQ(tokens[13].buttons, 2);
  EXPECT_EQ(tokens[14].buttons, 3);
  EXPECT_EQ(tokens[16].name, "shot1");
  EXPECT_EQ(tokens[17].name, "window1");
  EXPECT_TRUE(tokens[20].shifted);
}

TEST(KeyScriptParse, LoneExclamationMarkIsTheKeyItself) {
  KeyScript script;
  ASSERT_EQ(script.Parse("! a! # no!"), "");
  ASSERT_EQ(script.Tokens().size(), 2u);
  EXPECT_EQ(script.Tokens()[0].keyCode, 0x0221);
  EXPECT_FALSE(script.Tokens()[0].immediate);
  EXPECT_TRUE(script.Tokens()[1].immediate);
}

TEST(KeyScriptParse, RejectsAMalformedTokenNamingItAndItsLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"Enter\n  Entr Esc", "line 2: unknown token \"Entr\""},
      {"wait:abc", "line 1: unknown token \"wait:abc\""},
      {"wait:", "line 1: unknown token \"wait:\""},
      {"mouse:1", "line 1: unknown token \"mouse:1\""},
      {"mouse:1,-2", "line 1: unknown token \"mouse:1,-2\""},
      {"press:middle", "line 1: unknown token \"press:middle\""},
      {"wheel:left", "line 1: unknown token \"wheel:left\""},
      {"wheel:", "line 1: unknown token \"wheel:\""},
      {"\n\nsnap:../x", "line 3: unknown token \"snap:../x\""},
      {"snap:", "line 1: unknown token \"snap:\""},
      {"drop:", "line 1: unknown token \"drop:\""},
      {"resize:0,720", "line 1: unknown token \"resize:0,720\""},
      {"resize:1280", "line 1: unknown token \"resize:1280\""},
      {"resize:16385,2", "line 1: unknown token \"resize:16385,2\""},
      {"Ctrl+", "line 1: unknown token \"Ctrl+\""},
      {"a\n\"open text\nb", "line 2: text without its closing quote"},
      {"\"tab\there\"", "line 1: cannot type '\t' in \"tab\there\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    KeyScript script;
    EXPECT_EQ(script.Parse(c.script), c.error);
    EXPECT_TRUE(script.Tokens().empty());
  }
}

TEST(KeyScriptSource, ReadsANamedFileOrTakesTheTextItself) {
  const testsupport::TempDirectory temp;
  const auto path = temp.path / "keys.txt";
  {
    std::ofstream file(path);
    file << "Enter # from the file\n";
  }
  std::string text;
  EXPECT_EQ(host::KeyScriptSource(path.string(), text), "");
  EXPECT_EQ(text, "Enter # from the file\n");
  EXPECT_EQ(host::KeyScriptSource("r 7 Enter", text), "");
  EXPECT_EQ(text, "r 7 Enter");
  // A directory is not a script file.
  EXPECT_EQ(host::KeyScriptSource(path.parent_path().string(), text), "");
  EXPECT_EQ(text, path.parent_path().string());
}

TEST(HeadlessFactory, BuildsFromTheKeysVariable) {
  std::string error;
  auto none = host::MakeHeadlessFrontEndFromKeys(nullptr, error);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->HasScript());
  auto scripted = host::MakeHeadlessFrontEndFromKeys("Enter Esc", error);
  ASSERT_TRUE(scripted);
  EXPECT_TRUE(scripted->HasScript());
  EXPECT_EQ(scripted->Script()->Tokens().size(), 2u);
  EXPECT_FALSE(host::MakeHeadlessFrontEndFromKeys("Enter\nBogus", error));
  EXPECT_EQ(error, "ZELVARIN_KEYS: line 2: unknown token \"Bogus\"");
}

TEST_F(HeadlessTest, KeysWaitUntilTheProgramPollsIdle) {
  Attach("a b");
  BusyPoll();
  BusyPoll();
  EXPECT_EQ(platform::KeyboardPending(), 0u);
  IdlePoll();
  ASSERT_EQ(platform::KeyboardPending(), 1u);
  // The next key waits until this one is taken.
  IdlePoll();
  EXPECT_EQ(platform::KeyboardPending(), 1u);
  EXPECT_EQ(platform::BiosReadKey(), 0x1E61);
  EXPECT_EQ(platform::BiosReadKey(), 0x3062);  // a blocking read takes the next at once
}

TEST_F(HeadlessTest, ExclamationKeysArriveWhileTheProgramIsBusy) {
  Attach("Enter Esc!");
  IdlePoll();
  EXPECT_EQ(platform::BiosReadKey(), 0x1C0D);
  BusyPoll();
  ASSERT_EQ(platform::KeyboardPending(), 1u);
  EXPECT_EQ(platform::BiosReadKey(), 0x011B);
}

TEST_F(HeadlessTest, WaitCountsFromWhenTheProgramWaits) {
  Attach("wait:80 a");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::BiosReadKey(), 0x1E61);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
}

TEST_F(HeadlessTest, MouseTokensMoveAndPressInTurn) {
  Attach("mouse:320,100 press:both release");
  IdlePoll();
  EXPECT_EQ(platform::MouseHostView().x, 320);
  EXPECT_EQ(platform::MouseHostView().y, 100);
  IdlePoll();
  EXPECT_EQ(platform::MouseHostView().buttons, 3);
  // The program reads the pressed state before the release comes.
  EXPECT_EQ(platform::MouseDriverStatus().buttons, 3);
  IdlePoll();
  EXPECT_EQ(platform::MouseHostView().buttons, 0);
}

TEST_F(HeadlessTest, AHeldKeyIsQueuedOnceAndStaysDownUntilTheRelease) {
  Attach("press:Ctrl+PgUp wait:50 release a");
  EXPECT_EQ(platform::BiosReadKey(), platform::kKeyCtrlPgUp);
  EXPECT_TRUE(platform::KeyHeldDown(platform::kKeyCtrlPgUp));
  EXPECT_FALSE(platform::KeyHeldDown(platform::kKeyCtrlPgDn));
  EXPECT_EQ(platform::KeyboardPending(), 0u);
  IdlePoll();
  EXPECT_TRUE(platform::KeyHeldDown(platform::kKeyCtrlPgUp));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  IdlePoll();
  EXPECT_FALSE(platform::KeyHeldDown(platform::kKeyCtrlPgUp));
  EXPECT_EQ(platform::BiosReadKey(), 0x1E61);
}

TEST_F(HeadlessTest, WheelTokensTurnTheWheelOneNotchAtTheMousePosition) {
  Attach("mouse:100,50 wheel:up a");
  IdlePoll();
  IdlePoll();
  const platform::MouseStatus status = platform::MouseDriverStatus();
  EXPECT_EQ(status.x, 100);
  EXPECT_EQ(status.wheel, 1);
  // Each status read takes the notches away.
  EXPECT_EQ(platform::MouseDriverStatus().wheel, 0);
  EXPECT_EQ(platform::BiosReadKey(), 0x1E61);
  // Notches the program has not read yet add up.
  Attach("wheel:down wheel:DOWN a");
  IdlePoll();
  IdlePoll();
  EXPECT_EQ(platform::MouseDriverStatus().wheel, -2);
}

TEST_F(HeadlessTest, SnapWritesTheTextScreenAsUtf8) {
  const testsupport::TempDirectory temp;
  platform::GotoXY(1, 1);
  platform::ConsoleWrite("\xC9\xCD Zelvarin");
  platform::GotoXY(80, 25);
  platform::ConsoleWrite("\xBC");
  Attach("snap:screen1 a");
  EXPECT_EQ(platform::BiosReadKey(), 0x1E61);

  std::ifstream file("screen1.txt", std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(contents, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "\u2554\u2550 Zelvarin" + std::string(69, ' '));
  EXPECT_EQ(lines[24], std::string(79, ' ') + "\u255D");
  EXPECT_FALSE(std::filesystem::exists("screen1.png"));  // text mode: no picture
}

// The PNG's size as its IHDR chunk gives it (width, height), or (0, 0).
std::pair<std::uint32_t, std::uint32_t> PngSize(const char* name) {
  std::ifstream file(name, std::ios::binary);
  unsigned char header[24] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  if (!file) return {0, 0};
  auto word = [&](int at) {
    return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
           std::uint32_t{header[at + 2]} << 8 | header[at + 3];
  };
  return {word(16), word(20)};
}

TEST_F(HeadlessTest, ShotWritesTheTextScreenAsTheWindowShowsIt) {
  testsupport::TempDirectory directory;
  Attach("shot:window1 a");
  EXPECT_EQ(platform::BiosReadKey(), 0x1E61);
  EXPECT_EQ(PngSize("window1.png"), (std::pair<std::uint32_t, std::uint32_t>{640, 400}));
  EXPECT_FALSE(std::filesystem::exists("window1.txt"));
}

TEST_F(HeadlessTest, WithoutAScriptIdlePollsReturnAndABlockingReadCloses) {
  host::HeadlessFrontEnd frontEnd;
  platform::AttachFrontEnd(&frontEnd);
  IdlePoll();
  EXPECT_FALSE(platform::DosInputStatus());
  EXPECT_EXIT(platform::BiosReadKey(), testing::ExitedWithCode(kClosedExitCode), "closed");
}

TEST_F(HeadlessTest, TheRunEndsWhenTheScriptRunsOutAndTheProgramWaits) {
  Attach("a");
  EXPECT_EQ(platform::BiosReadKey(), 0x1E61);
  BusyPoll();  // drawing goes on after the last key
  EXPECT_EXIT(IdlePoll(), testing::ExitedWithCode(kClosedExitCode), "closed");
  EXPECT_EXIT(platform::BiosReadKey(), testing::ExitedWithCode(kClosedExitCode), "closed");
}

TEST_F(HeadlessTest, TheLastKeyIsTakenBeforeTheRunEnds) {
  Attach("a");
  IdlePoll();
  IdlePoll();
  EXPECT_EQ(platform::KeyboardPending(), 1u);
}

TEST_F(HeadlessTest, QuitEndsTheRunWhenReachedEvenWithTokensLeft) {
  Attach("quit a");
  EXPECT_EXIT(platform::BiosReadKey(), testing::ExitedWithCode(kClosedExitCode), "closed");
}

}  // namespace
