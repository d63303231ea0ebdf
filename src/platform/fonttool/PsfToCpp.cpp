// Build-time converter: reads an uncompressed PC screen font (PSF1 or PSF2) and writes a C++
// source that holds 256 glyphs of 8 pixels width in code page 437 order, one byte per row with
// the leftmost pixel in bit 7. Each code is mapped through the font's Unicode table, so fonts
// whose glyphs are not stored in code page 437 order come out right.
//
//   psf_to_cpp FONT.psf OUTPUT.cpp HEIGHT HEADER NAMESPACE SYMBOL
//
// The output includes HEADER (which declares `extern const std::array<std::uint8_t, 256 *
// HEIGHT> SYMBOL;` in NAMESPACE) and defines SYMBOL.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Cp437Table.h"
#include "platform/LittleEndian.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Font {
  std::size_t glyphCount = 0;
  std::size_t height = 0;
  std::size_t width = 8;
  std::size_t bytesPerGlyph = 0;
  std::size_t glyphOffset = 0;
  std::map<char32_t, std::size_t> glyphOf;  // Unicode code point -> glyph index
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "psf_to_cpp: %s\n", message.c_str());
  std::exit(1);
}

// First mapping wins: a font may list a code point for more than one glyph.
void Map(Font& font, char32_t codePoint, std::size_t glyph) {
  font.glyphOf.emplace(codePoint, glyph);
}

Font ParsePsf1(const Bytes& data) {
  Font font;
  const std::uint8_t mode = data[2];
  font.height = data[3];
  font.glyphCount = (mode & 0x01) != 0 ? 512 : 256;
  font.bytesPerGlyph = font.height;
  font.glyphOffset = 4;
  const std::size_t tableOffset = font.glyphOffset + font.glyphCount * font.bytesPerGlyph;
  if (tableOffset > data.size()) Fail("PSF1 font is truncated");
  if ((mode & 0x02) == 0) {
    for (std::size_t glyph = 0; glyph < 256; ++glyph)
      Map(font, platform::kCp437Unicode[glyph], glyph);
    return font;
  }
  // Per glyph: 16-bit little-endian code points, FFFEh starts a sequence (skipped), FFFFh ends.
  std::size_t at = tableOffset;
  for (std::size_t glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (at + 2 > data.size()) Fail("PSF1 Unicode table is truncated");
      const unsigned value = platform::ReadLe16(data.data() + at);
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) {
        inSequence = true;
        continue;
      }
      if (!inSequence) Map(font, value, glyph);
    }
  }
  return font;
}

Font ParsePsf2(const Bytes& data) {
  if (data.size() < 32) Fail("PSF2 header is truncated");
  Font font;
  const std::uint32_t headerSize = platform::ReadLe32(data.data() + 8);
  const std::uint32_t flags = platform::ReadLe32(data.data() + 12);
  const std::uint32_t count = platform::ReadLe32(data.data() + 16);
  const std::uint32_t bytesPerGlyph = platform::ReadLe32(data.data() + 20);
  const std::uint32_t height = platform::ReadLe32(data.data() + 24);
  const std::uint32_t width = platform::ReadLe32(data.data() + 28);
  if (count == 0 || count > 65536 || bytesPerGlyph == 0 || bytesPerGlyph > 4096 || height > 64)
    Fail("PSF2 header holds implausible sizes");
  font.glyphCount = count;
  font.bytesPerGlyph = bytesPerGlyph;
  font.height = height;
  font.width = width;
  font.glyphOffset = headerSize;
  const std::size_t tableOffset =
      static_cast<std::size_t>(headerSize) + static_cast<std::size_t>(count) * bytesPerGlyph;
  if (tableOffset > data.size()) Fail("PSF2 font is truncated");
  if ((flags & 0x01) == 0) {
    for (std::size_t glyph = 0; glyph < 256 && glyph < font.glyphCount; ++glyph)
      Map(font, platform::kCp437Unicode[glyph], glyph);
    return font;
  }
  // Per glyph: UTF-8 code points, FEh starts a sequence (skipped), FFh ends the glyph's entry.
  std::size_t at = tableOffset;
  for (std::size_t glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (at >= data.size()) Fail("PSF2 Unicode table is truncated");
      const std::uint8_t lead = data[at];
      if (lead == 0xFF) {
        ++at;
        break;
      }
      if (lead == 0xFE) {
        ++at;
        inSequence = true;
        continue;
      }
      const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (at + length > data.size()) Fail("PSF2 Unicode table is truncated");
      char32_t codePoint = length == 1 ? lead : lead & (0x3F >> (length - 1));
      for (std::size_t i = 1; i < length; ++i) codePoint = codePoint << 6 | (data[at + i] & 0x3F);
      at += length;
      if (!inSequence) Map(font, codePoint, glyph);
    }
  }
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) Fail("usage: psf_to_cpp FONT.psf OUTPUT.cpp HEIGHT HEADER NAMESPACE SYMBOL");
  const std::string inputPath = argv[1];
  const std::string outputPath = argv[2];
  const int heightArgument = std::atoi(argv[3]);
  if (heightArgument <= 0) Fail("HEIGHT must be a positive number");
  const auto wantedHeight = static_cast<std::size_t>(heightArgument);
  const std::string header = argv[4];
  const std::string nameSpace = argv[5];
  const std::string symbol = argv[6];

  std::ifstream input(inputPath, std::ios::binary);
  if (!input) Fail("cannot read " + inputPath);
  const Bytes data{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};

  Font font;
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
    font = ParsePsf1(data);
  } else if (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A &&
             data[3] == 0x86) {
    font = ParsePsf2(data);
  } else {
    Fail(inputPath + " is not a PSF font");
  }
  if (font.width != 8 || font.height != wantedHeight || font.bytesPerGlyph != wantedHeight)
    Fail(inputPath + ": expected glyphs of 8 x " + std::to_string(wantedHeight) + ", found " +
         std::to_string(font.width) + " x " + std::to_string(font.height));

  // A code the font lacks falls back to its replacement glyph, or blank where it has none.
  std::optional<std::size_t> fallback;
  for (const char32_t candidate : {U'\uFFFD', U'?'}) {
    if (const auto found = font.glyphOf.find(candidate); found != font.glyphOf.end()) {
      fallback = found->second;
      break;
    }
  }
  std::string missing;
  std::vector<std::uint8_t> glyphs(256 * wantedHeight, 0);
  for (std::size_t code = 0; code < 256; ++code) {
    const char32_t codePoint = platform::kCp437Unicode[code];
    std::optional<std::size_t> glyph;
    if (const auto found = font.glyphOf.find(codePoint); found != font.glyphOf.end())
      glyph = found->second;
    // Code FFh is the no-break space: a blank glyph serves as well as the font's own.
    const bool blank = codePoint == U' ' || codePoint == U'\u00A0';
    if (!glyph && !blank) {
      char text[8];
      std::snprintf(text, sizeof text, " %02Xh", static_cast<unsigned>(code));
      missing += text;
      glyph = fallback;
    }
    if (!glyph) continue;
    const std::size_t from = font.glyphOffset + *glyph * font.bytesPerGlyph;
    for (std::size_t row = 0; row < wantedHeight; ++row)
      glyphs[code * wantedHeight + row] = data[from + row];
  }
  if (!missing.empty())
    std::fprintf(stderr, "psf_to_cpp: %s has no glyph for code page 437 codes%s; using %s\n",
                 inputPath.c_str(), missing.c_str(), fallback ? "its replacement glyph" : "blanks");

  std::ofstream output(outputPath, std::ios::binary | std::ios::trunc);
  if (!output) Fail("cannot write " + outputPath);
  output << "// Generated at build time from " << inputPath << "; do not edit.\n"
         << "#include \"" << header << "\"\n\n"
         << "namespace " << nameSpace << " {\n\n"
         << "const std::array<std::uint8_t, " << glyphs.size() << "> " << symbol << " = {\n";
  for (std::size_t code = 0; code < 256; ++code) {
    output << "   ";
    for (std::size_t row = 0; row < wantedHeight; ++row) {
      char text[8];
      std::snprintf(text, sizeof text, " 0x%02X,", glyphs[code * wantedHeight + row]);
      output << text;
    }
    char comment[16];
    std::snprintf(comment, sizeof comment, "  // %02Xh\n", static_cast<unsigned>(code));
    output << comment;
  }
  output << "};\n\n}  // namespace " << nameSpace << "\n";
  output.close();
  if (!output) Fail("cannot write " + outputPath);
  return 0;
}
