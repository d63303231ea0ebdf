#include "host/headless/Snapshot.h"

#include <cstdio>
#include <vector>

#include "host/frame/ScreenFrame.h"
#include "platform/FrontEnd.h"
#include "platform/PngWriter.h"
#include "platform/ReplacingFile.h"
#include "platform/ScreenOverlay.h"
#include "platform/TextConsole.h"
#include "platform/VideoCard.h"

namespace host {

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool WriteHostFrame(const std::string& base, const platform::HostFrame& frame) {
  return frame.width > 0 && frame.height > 0 &&
         frame.pixels.size() ==
             static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) &&
         platform::WritePng(base + ".png", frame.width, frame.height, frame.pixels.data());
}

}  // namespace

std::string TextScreenUtf8() {
  const std::uint8_t* memory = platform::TextMemory();
  std::string out;
  out.reserve(platform::kTextColumns * platform::kTextRows * 3 + platform::kTextRows);
  for (int row = 0; row < platform::kTextRows; ++row) {
    for (int column = 0; column < platform::kTextColumns; ++column) {
      AppendUtf8(out,
                 platform::Cp437ToUnicode(memory[platform::TextCellOffset(column + 1, row + 1)]));
    }
    out.push_back('\n');
  }
  return out;
}

bool WriteSnapshot(std::string_view name) {
  const std::string base(name);
  bool ok = false;
  {
    platform::ReplacingFile text;
    const std::string screen = TextScreenUtf8();
    ok = text.OpenHostPath(base + ".txt") && text.Write(screen.data(), screen.size()) &&
         text.Commit();
  }
  const platform::DisplayMode mode = platform::CurrentDisplayMode();
  if (const platform::HostFrame* shown = platform::HostFrameShown(); shown != nullptr) {
    // The window shows its own frame over the emulated screen.
    ok = WriteHostFrame(base, *shown) && ok;
  } else if (mode.kind == platform::DisplayKind::Graphics && mode.width > 0 && mode.height > 0) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(mode.width) *
                                      static_cast<std::size_t>(mode.height));
    platform::RenderGraphics(pixels.data());
    platform::DrawOverlay(pixels.data(), mode.width, mode.height);
    ok = platform::WritePng(base + ".png", mode.width, mode.height, pixels.data()) && ok;
  }
  if (!ok) std::fprintf(stderr, "zelvarin: cannot write the snapshot %s\n", base.c_str());
  return ok;
}

bool WriteWindowShot(std::string_view name) {
  const std::string base(name);
  if (const platform::HostFrame* shown = platform::HostFrameShown(); shown != nullptr) {
    const bool ok = WriteHostFrame(base, *shown);
    if (!ok) std::fprintf(stderr, "zelvarin: cannot write the shot %s\n", base.c_str());
    return ok;
  }
  FrameKey key = CurrentFrameKey(0);
  key.pointerShown = false;
  key.blinkVisible = true;
  key.cursorVisible = true;
  Frame frame;
  ComposeFrame(key, frame);
  const bool ok = frame.width > 0 && frame.height > 0 &&
                  platform::WritePng(base + ".png", frame.width, frame.height, frame.pixels.data());
  if (!ok) std::fprintf(stderr, "zelvarin: cannot write the shot %s\n", base.c_str());
  return ok;
}

}  // namespace host
