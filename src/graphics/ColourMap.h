// Colour maps: the .MAP text form (read and written), loading and saving through the DAC, the
// generated ramp palettes and the active map's name.
//
// A .MAP file holds one line per colour register, 0 to 255: red, green and blue on the 0..255
// scale (the DAC level times 4). Written lines are "R  G  B  " ended by CR LF.
//
// Nothing here knows the video driver: the operations take the palette they fill and the DAC
// operations to use. The driver's own LoadColourMap(fileName) and SaveColourMap(fileName) are
// one-line calls, e.g. `return graphics::LoadColourMap(fileName, palette,
// graphics::PlatformDac());`
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "graphics/Palette.h"
#include "platform/ErrorCode.h"
#include "platform/FixedText.h"

namespace graphics {

// The DAC operations the colour maps use: the whole block of 256 registers, and one register.
// Single-register values may exceed 63 (ramps with small divisors); the DAC keeps what it keeps.
struct DacAccess {
  void (*writeBlock)(const Palette& palette) noexcept = nullptr;
  void (*readBlock)(Palette& palette) noexcept = nullptr;
  void (*setColour)(std::uint8_t index, std::uint8_t red, std::uint8_t green,
                    std::uint8_t blue) noexcept = nullptr;
  void (*getColour)(std::uint8_t index, std::uint8_t& red, std::uint8_t& green,
                    std::uint8_t& blue) noexcept = nullptr;
};

// --- The text form -----------------------------------------------------------------------

// Reads the text form into `palette`, which is zeroed first. Three numbers per entry; blanks,
// tabs and line ends before a number are skipped, and the rest of the line after an entry's third
// number is ignored. A number is an optional sign and decimal digits of any length; its low
// 8 bits (two's complement for negative numbers) shifted right by 2 give the level. Reading stops
// after 256 entries or at the end of the text (a Ctrl-Z ends a text as it does on DOS); entries
// not read stay black, and an entry cut short by the end keeps the numbers it has.
// Returns error::kNone, or error::kDiskRead when a word is not a number; the entries before the
// faulty one are then kept.
ErrorCode ParseColourMap(std::string_view text, Palette& palette) noexcept;

// The written form: 256 lines "R  G  B  " + CR LF, each value the level's 6 bits times 4.
std::string FormatColourMap(const Palette& palette);

// --- Files -------------------------------------------------------------------------------

// Zeroes `palette` and reads the file into it. On success the DAC gets all 256 registers and the
// result is error::kNone. Any failure (missing file, a directory, a read error, text that is not
// a number) gives error::kDiskRead and leaves the DAC untouched; `palette` then holds what was
// read.
ErrorCode LoadColourMap(std::string_view fileName, Palette& palette, const DacAccess& dac) noexcept;

// Creates (or overwrites) the file, fills `palette` from the DAC and writes it in the written
// form. error::kDiskWrite on any failure, else error::kNone.
ErrorCode SaveColourMap(std::string_view fileName, Palette& palette, const DacAccess& dac) noexcept;

// --- Generated palettes ------------------------------------------------------------------

struct RampDivisors {
  std::uint8_t red = 1;
  std::uint8_t green = 1;
  std::uint8_t blue = 1;
};

// The divisors of the editor's keys '1' to '7'; nothing for any other key.
std::optional<RampDivisors> RampKeyDivisors(char key) noexcept;

// Key '8': three divisors 1..8, drawn for red, green and blue in that order from `uniform`
// (values in [0, 1); anything outside is clamped).
RampDivisors RandomRampDivisors(double (*uniform)() noexcept) noexcept;

// Register i gets (i div red, i div green, i div blue) through setColour, then
// ResetEditorColours. A divisor of 0 counts as 1, so nothing is ever divided by zero.
void RampPalette(RampDivisors divisors, const DacAccess& dac) noexcept;

// Register 0 black and register 7 grey (42, 42, 42): the editor's background and text colour.
void ResetEditorColours(const DacAccess& dac) noexcept;

// --- The active map ----------------------------------------------------------------------

// The file name of the active colour map, ".MAP" included; empty at start-up.
extern platform::FixedText<255> activeMapName;

// Back to the start-up state (an empty active map name).
void ResetColourMaps() noexcept;

}  // namespace graphics
