// A fresh machine, fractal and shell state in a temporary current directory, for the picture
// view and the picture and value file entries.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FreshProgram.h"
#include "TempDirectory.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/iterate/ComplexMath.h"
#include "files/PcxFile.h"
#include "graphics/ColourMap.h"
#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"
#include "graphics/XmsBlock.h"
#include "platform/FrontEnd.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"
#include "platform/VideoCard.h"
#include "shell/program/ShellState.h"
#include "tui/Input.h"

namespace pictureview_test {

[[noreturn]] inline void ClosedUnexpectedly() {
  std::fprintf(stderr, "the program waited for a key that no test gave\n");
  std::_Exit(86);
}

inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Distinct red, green and blue per pixel.
inline graphics::Colour3 Pattern(int x, int y) {
  return {static_cast<std::uint8_t>(x * 7 + y * 3 + 1), static_cast<std::uint8_t>(255 - x - y * 5),
          static_cast<std::uint8_t>(x * 3 + y * 11 + 17)};
}

class PictureViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::MachineProfile profile;
    profile.mousePresent = false;
    testsupport::FreshMachine(profile);
    tui::ResetInput();
    tui::InitInput();
    testsupport::FreshEngine();
    shell::ResetShellState();
    graphics::ResetColourMaps();
    files::pcxFile.Init();
    testsupport::FreshScreen();
    platform::SetCloseHandler(&ClosedUnexpectedly);
  }
  void TearDown() override {
    platform::SetCloseHandler(nullptr);
    graphics::vesaScreen.Done();
    files::pcxFile.Done();
  }

  // The screen in the video mode row with the pattern drawn, and values of that window, which
  // the picture belongs to.
  static void ShowPicture(std::uint16_t row) {
    ASSERT_EQ(graphics::vesaScreen.SetModeByIndex(row), 0);
    const graphics::VideoMode& mode = graphics::VideoModeRow(row);
    for (int y = 0; y < mode.height; ++y) {
      for (int x = 0; x < mode.width; ++x) graphics::vesaScreen.PutPixel(x, y, Pattern(x, y));
    }
    engine::SetWindow(0, 0, mode.width, mode.height);
    engine::SetVideoMode(static_cast<std::uint8_t>(row), mode.bitsPerPixel);
    shell::shellState.pictureValid = true;
  }

  // The view and the file entries end on the main screen, which puts the picture away into
  // extended memory; this brings it back, so a test can look at what the user left on it.
  static void BackToThePicture() {
    if (platform::CurrentDisplayMode().kind == platform::DisplayKind::Graphics) return;
    ASSERT_EQ(graphics::vesaScreen.ReopenGraphics(), 0);
  }

  static void Keys(const std::vector<std::uint16_t>& codes) {
    for (const std::uint16_t code : codes) platform::KeyboardPush(code);
  }

  testsupport::TempDirectory temp;
};

}  // namespace pictureview_test
