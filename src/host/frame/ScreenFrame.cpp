#include "host/frame/ScreenFrame.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/frame/Font8x16.h"
#include "platform/FrontEnd.h"
#include "platform/Mouse.h"
#include "platform/ScreenOverlay.h"
#include "platform/TextConsole.h"
#include "platform/VideoCard.h"

namespace host {

// VGA text colours: the DAC levels 0, 21, 42 and 63 of the standard text palette.
const std::uint32_t kTextColours[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

namespace {

// Blink of attribute bit 7 at 2 Hz; the cursor blinks twice as fast, as on the VGA, in step
// with it so that the two together change the picture only eight times a second.
constexpr std::uint64_t kBlinkHalfPeriodMs = 250;
constexpr std::uint64_t kCursorHalfPeriodMs = 125;

// The arrow: 'X' black outline, 'o' white inside, tip at the top-left corner.
constexpr std::array<const char*, 17> kArrow = {{
    "X          ",
    "XX         ",
    "XoX        ",
    "XooX       ",
    "XoooX      ",
    "XooooX     ",
    "XoooooX    ",
    "XooooooX   ",
    "XoooooooX  ",
    "XooooooooX ",
    "XoooooXXXXX",
    "XooXooX    ",
    "XoX XooX   ",
    "XX  XooX   ",
    "X    XooX  ",
    "     XooX  ",
    "      XX   ",
}};

bool AnyBlinkingCell(const std::uint8_t* cells) {
  for (int i = 1; i < platform::kTextMemoryBytes; i += 2) {
    if ((cells[i] & 0x80) != 0) return true;
  }
  return false;
}

}  // namespace

bool CursorLines(std::uint16_t shape, int& first, int& last) {
  if ((shape & 0x2000) != 0) return false;
  int start = (shape >> 8) & 0x1F;
  int end = shape & 0x1F;
  if (start > end) return false;
  if (end <= 7) {
    // An 8-line shape: 0607h, the underline, becomes lines 13 and 14 of the 16-line cell.
    start = start == 0 ? 0 : start * 2 + 1;
    end = end == 7 ? 14 : end * 2 + 1;
  }
  if (start > 15) return false;
  first = start;
  last = std::min(end, 15);
  return true;
}

FrameKey CurrentFrameKey(std::uint64_t nowMs) {
  FrameKey key;
  const platform::DisplayMode mode = platform::CurrentDisplayMode();
  key.screenWrites = platform::screenWriteCount;
  key.modeNumber = mode.modeNumber;
  key.graphics = mode.kind == platform::DisplayKind::Graphics && mode.width > 0 && mode.height > 0;
  if (key.graphics) {
    key.dacWrites = platform::DacWriteCount();
    key.overlayChanges = platform::OverlayChangeCount();
    key.width = mode.width;
    key.height = mode.height;
  } else {
    key.width = kTextPixelWidth;
    key.height = kTextPixelHeight;
    key.cursorColumn = platform::CursorColumn();
    key.cursorRow = platform::CursorRow();
    key.cursorShape = platform::BiosCursorShape();
    if (AnyBlinkingCell(platform::TextMemory()))
      key.blinkVisible = (nowMs / kBlinkHalfPeriodMs) % 2 == 0;
    int first = 0, last = 0;
    if (CursorLines(key.cursorShape, first, last))
      key.cursorVisible = (nowMs / kCursorHalfPeriodMs) % 2 == 0;
  }
  key.pointerShown = platform::MousePointerShown();
  if (key.pointerShown) {
    const platform::MouseStatus view = platform::MouseHostView();
    key.pointerX = view.x;
    key.pointerY = view.y;
  }
  return key;
}

void ComposeText(const std::uint8_t* cells, int cursorColumn, int cursorRow,
                 std::uint16_t cursorShape, bool blinkVisible, bool cursorVisible, Frame& frame) {
  frame.width = kTextPixelWidth;
  frame.height = kTextPixelHeight;
  frame.pixels.resize(static_cast<std::size_t>(kTextPixelWidth) * kTextPixelHeight);
  for (int row = 0; row < platform::kTextRows; ++row) {
    for (int column = 0; column < platform::kTextColumns; ++column) {
      const std::uint8_t* cell = cells + platform::TextCellOffset(column + 1, row + 1);
      const std::uint8_t attribute = cell[1];
      const std::uint32_t background = kTextColours[(attribute >> 4) & 0x07];
      std::uint32_t foreground = kTextColours[attribute & 0x0F];
      if ((attribute & 0x80) != 0 && !blinkVisible) foreground = background;
      const std::uint8_t* glyph = &kFont8x16[static_cast<std::size_t>(cell[0]) * kFont8x16Height];
      std::uint32_t* out =
          frame.pixels.data() +
          static_cast<std::size_t>(row * kFont8x16Height * kTextPixelWidth + column * 8);
      for (int y = 0; y < kFont8x16Height; ++y, out += kTextPixelWidth) {
        const std::uint8_t bits = glyph[y];
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) != 0 ? foreground : background;
      }
    }
  }
  int first = 0, last = 0;
  if (!cursorVisible || !CursorLines(cursorShape, first, last)) return;
  if (cursorColumn < 1 || cursorColumn > platform::kTextColumns || cursorRow < 1 ||
      cursorRow > platform::kTextRows)
    return;
  const std::uint8_t attribute = cells[platform::TextCellOffset(cursorColumn, cursorRow) + 1];
  const std::uint32_t colour = kTextColours[attribute & 0x0F];
  for (int y = first; y <= last; ++y) {
    std::uint32_t* out =
        frame.pixels.data() +
        static_cast<std::size_t>(((cursorRow - 1) * kFont8x16Height + y) * kTextPixelWidth +
                                 (cursorColumn - 1) * 8);
    std::fill(out, out + 8, colour);
  }
}

namespace {

// One output pixel's share of a source pixel along one axis, in units of 1/outputSize of a
// source pixel: output pixel j covers [j * in, (j + 1) * in) of the source's [0, in * out).
struct Share {
  std::size_t source = 0;
  std::uint32_t weight = 0;
};

// For each output index, its shares; the weights of one output index add up to inSize.
std::vector<std::vector<Share>> Shares(int inSize, int outSize) {
  std::vector<std::vector<Share>> shares(static_cast<std::size_t>(outSize));
  for (int j = 0; j < outSize; ++j) {
    const long long begin = static_cast<long long>(j) * inSize;
    const long long end = begin + inSize;
    for (long long i = begin / outSize; i * outSize < end && i < inSize; ++i) {
      const long long from = std::max(begin, i * outSize);
      const long long to = std::min(end, (i + 1) * outSize);
      if (to > from)
        shares[static_cast<std::size_t>(j)].push_back(
            {static_cast<std::size_t>(i), static_cast<std::uint32_t>(to - from)});
    }
  }
  return shares;
}

}  // namespace

void ShrinkByAreaAverage(const Frame& in, int width, int height, Frame& out) {
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000);
  if (width <= 0 || height <= 0 || in.width < width || in.height < height) return;
  const auto outWidth = static_cast<std::size_t>(width);
  const auto outHeight = static_cast<std::size_t>(height);
  const auto inWidth = static_cast<std::size_t>(in.width);
  const auto inHeight = static_cast<std::size_t>(in.height);
  const auto columns = Shares(in.width, width);
  const auto rows = Shares(in.height, height);
  // Rows first: each source row becomes `width` sums of channel x weight (at most 255 x in.width).
  std::vector<std::uint32_t> narrowed(outWidth * inHeight * 3);
  for (std::size_t y = 0; y < inHeight; ++y) {
    const std::uint32_t* source = in.pixels.data() + y * inWidth;
    std::uint32_t* sums = narrowed.data() + y * outWidth * 3;
    for (std::size_t x = 0; x < outWidth; ++x) {
      std::uint32_t red = 0, green = 0, blue = 0;
      for (const Share& share : columns[x]) {
        const std::uint32_t pixel = source[share.source];
        red += ((pixel >> 16) & 0xFF) * share.weight;
        green += ((pixel >> 8) & 0xFF) * share.weight;
        blue += (pixel & 0xFF) * share.weight;
      }
      sums[x * 3] = red;
      sums[x * 3 + 1] = green;
      sums[x * 3 + 2] = blue;
    }
  }
  const std::uint64_t total = std::uint64_t{inWidth} * inHeight;
  for (std::size_t y = 0; y < outHeight; ++y) {
    std::uint32_t* target = out.pixels.data() + y * outWidth;
    for (std::size_t x = 0; x < outWidth; ++x) {
      std::uint64_t channel[3] = {0, 0, 0};
      for (const Share& share : rows[y]) {
        const std::uint32_t* sums = narrowed.data() + (share.source * outWidth + x) * 3;
        for (int c = 0; c < 3; ++c) channel[c] += std::uint64_t{sums[c]} * share.weight;
      }
      // Rounded to the nearest level.
      std::uint32_t pixel = 0xFF000000;
      for (int c = 0; c < 3; ++c)
        pixel |= static_cast<std::uint32_t>((channel[c] + total / 2) / total) << (16 - 8 * c);
      target[x] = pixel;
    }
  }
}

void DrawArrowPointer(int x, int y, Frame& frame) {
  for (std::size_t row = 0; row < kArrow.size(); ++row) {
    const int py = y + static_cast<int>(row);
    if (py < 0 || py >= frame.height) continue;
    for (std::size_t column = 0; kArrow[row][column] != '\0'; ++column) {
      const int px = x + static_cast<int>(column);
      const char mark = kArrow[row][column];
      if (px < 0 || px >= frame.width || mark == ' ') continue;
      frame.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(frame.width) +
                   static_cast<std::size_t>(px)] = mark == 'X' ? 0xFF000000 : 0xFFFFFFFF;
    }
  }
}

void ComposeFrame(const FrameKey& key, Frame& frame) {
  if (key.graphics) {
    frame.width = key.width;
    frame.height = key.height;
    frame.pixels.assign(static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height),
                        0xFF000000);
    platform::RenderGraphics(frame.pixels.data());
    platform::DrawOverlay(frame.pixels.data(), key.width, key.height);
    if (key.pointerShown) {
      int planeWidth = key.width, planeHeight = key.height;
      platform::MouseDriverPlane(planeWidth, planeHeight);
      DrawArrowPointer(key.pointerX * key.width / std::max(planeWidth, 1),
                       key.pointerY * key.height / std::max(planeHeight, 1), frame);
    }
    return;
  }
  std::array<std::uint8_t, platform::kTextMemoryBytes> cells;
  std::memcpy(cells.data(), platform::TextMemory(), cells.size());
  if (key.pointerShown) {
    // The driver's text pointer: the cell keeps its character, its colours are inverted.
    const int column = std::clamp(key.pointerX / 8, 0, platform::kTextColumns - 1);
    const int row = std::clamp(key.pointerY / 8, 0, platform::kTextRows - 1);
    std::uint8_t& attribute = cells[platform::TextCellOffset(column + 1, row + 1) + 1];
    attribute = static_cast<std::uint8_t>((attribute & 0x77) ^ 0x77);
  }
  ComposeText(cells.data(), key.cursorColumn, key.cursorRow, key.cursorShape, key.blinkVisible,
              key.cursorVisible, frame);
}

}  // namespace host
