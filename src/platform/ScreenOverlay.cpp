#include "platform/ScreenOverlay.h"

#include <algorithm>

#include "platform/Font8x8.h"

namespace platform {

namespace {

std::vector<std::string> overlayLines;
bool overlayShown = false;
std::uint64_t overlayChanges = 0;

constexpr std::uint32_t kTextColour = 0xFFFFFFFF;
constexpr std::uint32_t kHeadingColour = 0xFFFFFF55;
constexpr std::uint32_t kFrameColour = 0xFFAAAAAA;
constexpr int kGlyph = 8;
constexpr int kMargin = 1;  // glyph cells between the frame and the text

// A quarter of the brightness: the picture stays faintly visible behind the card.
std::uint32_t Darkened(std::uint32_t pixel) {
  return 0xFF000000u | ((pixel >> 2) & 0x003F3F3Fu);
}

void Fill(std::uint32_t* pixels, int width, int x, int y, int w, int h, std::uint32_t colour) {
  for (int row = y; row < y + h; ++row)
    std::fill_n(pixels + static_cast<std::ptrdiff_t>(row) * width + x, w, colour);
}

}  // namespace

void ShowOverlay(std::vector<std::string> lines) {
  overlayLines = std::move(lines);
  overlayShown = true;
  ++overlayChanges;
}

void HideOverlay() noexcept {
  if (!overlayShown) return;
  overlayShown = false;
  ++overlayChanges;
}

bool OverlayShown() noexcept {
  return overlayShown;
}

std::uint64_t OverlayChangeCount() noexcept {
  return overlayChanges;
}

void DrawOverlay(std::uint32_t* pixels, int width, int height) noexcept {
  if (!overlayShown || pixels == nullptr || width <= 0 || height <= 0) return;
  std::size_t longest = 0;
  for (const std::string& line : overlayLines) longest = std::max(longest, line.size());
  const int columns = static_cast<int>(longest) + 2 * kMargin;
  const int rows = static_cast<int>(overlayLines.size()) + 2 * kMargin;
  int scale = std::max(1, width / 320);
  while (scale > 1 && (columns * kGlyph * scale > width || rows * kGlyph * scale > height)) --scale;
  const int cell = kGlyph * scale;
  // A card too large for the frame is clipped at its right and bottom edges.
  const int cardWidth = std::min(columns * cell, width);
  const int cardHeight = std::min(rows * cell, height);
  const int left = (width - cardWidth) / 2;
  const int top = (height - cardHeight) / 2;
  for (int y = top; y < top + cardHeight; ++y) {
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = left; x < left + cardWidth; ++x) row[x] = Darkened(row[x]);
  }
  Fill(pixels, width, left, top, cardWidth, 1, kFrameColour);
  Fill(pixels, width, left, top + cardHeight - 1, cardWidth, 1, kFrameColour);
  Fill(pixels, width, left, top, 1, cardHeight, kFrameColour);
  Fill(pixels, width, left + cardWidth - 1, top, 1, cardHeight, kFrameColour);

  for (std::size_t line = 0; line < overlayLines.size(); ++line) {
    const std::uint32_t colour = line == 0 ? kHeadingColour : kTextColour;
    const int y0 = top + (static_cast<int>(line) + kMargin) * cell;
    for (std::size_t i = 0; i < overlayLines[line].size(); ++i) {
      const int x0 = left + (static_cast<int>(i) + kMargin) * cell;
      const auto code = static_cast<std::uint8_t>(overlayLines[line][i]);
      const std::uint8_t* glyph = &kFont8x8[static_cast<std::size_t>(code) * kFont8x8Height];
      for (int gy = 0; gy < kFont8x8Height * scale; ++gy) {
        const int y = y0 + gy;
        if (y >= top + cardHeight - 1) break;
        const std::uint8_t bits = glyph[gy / scale];
        for (int gx = 0; gx < kGlyph * scale; ++gx) {
          const int x = x0 + gx;
          if (x >= left + cardWidth - 1) break;
          if ((bits & (0x80 >> (gx / scale))) != 0)
            pixels[static_cast<std::ptrdiff_t>(y) * width + x] = colour;
        }
      }
    }
  }
}

}  // namespace platform
