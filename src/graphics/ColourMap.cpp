#include "graphics/ColourMap.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>

#include "platform/DosFiles.h"

namespace graphics {

platform::FixedText<255> activeMapName;

void ResetColourMaps() noexcept {
  activeMapName = platform::FixedText<255>();
}

namespace {

constexpr int kEnd = -1;
constexpr int kCtrlZ = 0x1A;  // DOS editors end text files with it

bool IsEnd(int c) noexcept {
  return c == kEnd || c == kCtrlZ;
}
bool IsBlank(int c) noexcept {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsLineEnd(int c) noexcept {
  return c == '\r' || c == '\n';
}

// Byte sources for the reader: Peek gives the next byte or kEnd, Skip moves past it.
class TextSource {
 public:
  explicit TextSource(std::string_view text) noexcept : text_(text) {}
  int Peek() const noexcept {
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : kEnd;
  }
  void Skip() noexcept {
    if (position_ < text_.size()) ++position_;
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// Reads the file in blocks, so a file of any size or line length costs a fixed buffer.
class FileSource {
 public:
  explicit FileSource(platform::DosFile& file) noexcept : file_(file) {}
  int Peek() noexcept {
    if (position_ == filled_ && !Refill()) return kEnd;
    return buffer_[position_];
  }
  void Skip() noexcept {
    if (position_ < filled_) ++position_;
  }
  bool Failed() const noexcept { return failed_; }

 private:
  bool Refill() noexcept {
    if (atEnd_ || failed_) return false;
    std::size_t got = 0;
    if (!file_.Read(buffer_.data(), buffer_.size(), &got)) failed_ = true;
    if (got == 0) atEnd_ = true;
    position_ = 0;
    filled_ = failed_ ? 0 : got;
    return filled_ > 0;
  }

  platform::DosFile& file_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
};

template <typename Source>
void SkipBlanks(Source& source) noexcept {
  while (IsBlank(source.Peek())) source.Skip();
}

template <typename Source>
void SkipRestOfLine(Source& source) noexcept {
  for (int c = source.Peek(); !IsEnd(c) && !IsLineEnd(c); c = source.Peek()) source.Skip();
}

// Reads one word (up to a blank or the end) as a decimal integer and gives its low 8 bits.
// The value is kept modulo 256 digit by digit, so any number of digits is fine.
template <typename Source>
bool ReadNumberLow8(Source& source, std::uint8_t& low8) noexcept {
  bool negative = false;
  int c = source.Peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    source.Skip();
    c = source.Peek();
  }
  unsigned value = 0;
  bool anyDigit = false;
  for (; c >= '0' && c <= '9'; c = source.Peek()) {
    value = (value * 10U + static_cast<unsigned>(c - '0')) & 0xFFU;
    anyDigit = true;
    source.Skip();
  }
  if (!anyDigit || !(IsEnd(c) || IsBlank(c))) return false;
  if (negative) value = (256U - value) & 0xFFU;
  low8 = static_cast<std::uint8_t>(value);
  return true;
}

template <typename Source>
ErrorCode ReadEntries(Source& source, Palette& palette) noexcept {
  palette = Palette{};
  for (PaletteEntry& entry : palette.entries) {
    if (IsEnd(source.Peek())) break;
    std::array<std::uint8_t, 3> levels{};
    for (std::uint8_t& level : levels) {
      SkipBlanks(source);
      // A number missing at the very end reads as 0, as text-file number reading gives.
      if (IsEnd(source.Peek())) break;
      std::uint8_t low8 = 0;
      if (!ReadNumberLow8(source, low8)) return error::kDiskRead;
      level = static_cast<std::uint8_t>(low8 >> 2);
    }
    entry = PaletteEntry{levels[0], levels[1], levels[2]};
    SkipRestOfLine(source);
  }
  return error::kNone;
}

// The longest written line: "252  252  252  " and CR LF.
constexpr std::size_t kLongestLine = 17;
constexpr std::size_t kLongestText = kLongestLine * 256;
using MapText = std::array<char, kLongestText>;

char* AppendValue(char* out, std::uint8_t level) noexcept {
  const unsigned value = (level & 0x3FU) * 4U;  // the DAC's 6 bits, times 4
  out = std::to_chars(out, out + 3, value).ptr;
  *out++ = ' ';
  *out++ = ' ';
  return out;
}

// Writes the written form into `text`; gives its length.
std::size_t FormatInto(const Palette& palette, MapText& text) noexcept {
  char* out = text.data();
  for (const PaletteEntry& entry : palette.entries) {
    out = AppendValue(out, entry.red);
    out = AppendValue(out, entry.green);
    out = AppendValue(out, entry.blue);
    *out++ = '\r';
    *out++ = '\n';
  }
  return static_cast<std::size_t>(out - text.data());
}

}  // namespace

ErrorCode ParseColourMap(std::string_view text, Palette& palette) noexcept {
  TextSource source(text);
  return ReadEntries(source, palette);
}

std::string FormatColourMap(const Palette& palette) {
  MapText text;
  return std::string(text.data(), FormatInto(palette, text));
}

ErrorCode LoadColourMap(std::string_view fileName, Palette& palette,
                        const DacAccess& dac) noexcept {
  palette = Palette{};
  platform::DosFile file;
  if (!file.OpenRead(fileName)) return error::kDiskRead;
  FileSource source(file);
  const ErrorCode read = ReadEntries(source, palette);
  const bool closed = file.Close();
  if (read != error::kNone || source.Failed() || !closed) return error::kDiskRead;
  dac.writeBlock(palette);
  return error::kNone;
}

ErrorCode SaveColourMap(std::string_view fileName, Palette& palette,
                        const DacAccess& dac) noexcept {
  platform::DosFile file;
  if (!file.Create(fileName)) return error::kDiskWrite;
  dac.readBlock(palette);
  MapText text;
  const std::size_t size = FormatInto(palette, text);
  const bool written = file.Write(text.data(), size);
  const bool closed = file.Close();
  return written && closed ? error::kNone : error::kDiskWrite;
}

std::optional<RampDivisors> RampKeyDivisors(char key) noexcept {
  // Divisors of the keys '1' to '7': red, green, blue, yellow, magenta, cyan and grey ramps.
  static constexpr std::array<RampDivisors, 7> kKeys = {{
      {4, 255, 255},
      {255, 4, 255},
      {255, 255, 4},
      {4, 4, 255},
      {4, 255, 4},
      {255, 4, 4},
      {4, 4, 4},
  }};
  if (key < '1' || key > '7') return std::nullopt;
  return kKeys[static_cast<std::size_t>(key - '1')];
}

RampDivisors RandomRampDivisors(double (*uniform)() noexcept) noexcept {
  const auto draw = [uniform]() noexcept {
    double u = uniform();
    if (!(u >= 0.0)) u = 0.0;  // also a NaN
    if (u >= 1.0) return std::uint8_t{8};
    return static_cast<std::uint8_t>(1 + std::min(7, static_cast<int>(u * 8.0)));
  };
  RampDivisors divisors;
  divisors.red = draw();
  divisors.green = draw();
  divisors.blue = draw();
  return divisors;
}

void RampPalette(RampDivisors divisors, const DacAccess& dac) noexcept {
  const unsigned dr = std::max<unsigned>(divisors.red, 1);
  const unsigned dg = std::max<unsigned>(divisors.green, 1);
  const unsigned db = std::max<unsigned>(divisors.blue, 1);
  for (unsigned i = 0; i < 256; ++i) {
    dac.setColour(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / dr),
                  static_cast<std::uint8_t>(i / dg), static_cast<std::uint8_t>(i / db));
  }
  ResetEditorColours(dac);
}

void ResetEditorColours(const DacAccess& dac) noexcept {
  dac.setColour(0, 0, 0, 0);
  dac.setColour(7, 42, 42, 42);
}

}  // namespace graphics
