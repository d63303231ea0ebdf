// PNG pictures that carry what drew them: 8-bit RGB written through libpng, with a private chunk
// holding the 2000-byte value block, the picture's size and supersampling, and a tEXt chunk
// with the same fractal as a parameter-file entry a person can read. The reader walks the
// chunks of any PNG (every length and CRC checked) and gives those chunks back.
//
// The private chunk "zvAL" (ancillary, private, unsafe to copy), version 1, little-endian:
//   offset  size  field
//   0       4     "ZELV"
//   4       2     layout version (1); a reader refuses versions it does not know
//   6       2     header size: where the value block starts (24 in version 1; readers take the
//                 block from here, so a later version may add header fields in front of it)
//   8       4     width in pixels
//   12      4     height in pixels
//   16      1     supersampling N (1..8)
//   17      1     origin: 0 drawn off-screen, 1 saved from the screen
//   18      2     reserved, 0
//   20      4     value block size (2000)
//   24      2000  the value block exactly as a value file holds it
//   then    ...   optional fields, each a 4-letter tag, a 4-byte length and that many bytes;
//                 readers keep tags they do not know and skip them:
//                 "SPEC" (38 bytes) the settings value files leave out: invertFactor,
//                        invertX, invertY (10-byte reals), decompColors, biomorphColor,
//                        potentialMaxColor, potentialSlope (16-bit);
//                 "PALT" (768 bytes) the palette a 4- or 8-bit picture was coloured through,
//                        6-bit levels, red, green, blue per entry;
//                 "DEEP" a deep view: "X/Y/MAG" or "X/Y/MAG/XMAG", the centre's decimal texts and
//                 the
//                        magnification in the fewest digits that read back exactly;
//                 "ITER" (4 bytes) the Max Iteration where it is above the block's 65535,
//                        unsigned 32-bit, at most 2^31 - 1;
//                 "PARM" a Julia parameter with more digits than the block's 80-bit
//                        parameters: "RE/IM", decimal texts, at least one of 20 or more
//                        significant digits; the block holds their 80-bit roundings.
// With SPEC and PALT a picture draws again to the same pixels wherever it is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/Picture.h"
#include "engine/draw/OffscreenRenderer.h"
#include "files/ByteStreams.h"
#include "graphics/Palette.h"
#include "platform/ErrorCode.h"

namespace files {

constexpr char kPngValuesChunk[5] = "zvAL";
constexpr char kPngEntryKeyword[] = "Zelvarin entry";
constexpr std::uint16_t kPngValuesVersion = 1;
constexpr std::size_t kPngValuesHeaderSize = 24;

enum class PictureOrigin : std::uint8_t { Offscreen = 0, Screen = 1 };

// An optional field of the private chunk that this version does not interpret; kept so that a
// picture read and written again loses nothing.
struct PngValuesField {
  char tag[4] = {};
  std::vector<std::uint8_t> data;
};

struct PictureValues {
  engine::PersistentBlock block{};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t supersampling = 1;
  PictureOrigin origin = PictureOrigin::Offscreen;
  bool hasSpecial = false;  // "SPEC"
  engine::SpecialValues special;
  bool hasPalette = false;  // "PALT"
  graphics::Palette palette;
  std::string deepCentre;     // "DEEP"; empty: none
  std::uint32_t maxIter = 0;  // "ITER": the Max Iteration beyond the block's; 0: the block's
  std::string deepParameter;  // "PARM"; empty: none
  std::vector<PngValuesField> otherFields;
};

enum class PngReadStatus : std::uint8_t {
  Ok,
  ReadFailed,        // the file could not be opened or read
  NotPng,            // no PNG signature, or no IHDR first
  Truncated,         // the file ends inside a chunk (or a chunk's length runs past its end)
  BadChunk,          // a length beyond the format's limit, a chunk name not of letters, a bad IHDR
  BadCrc,            // a chunk's CRC does not match
  NoValues,          // a sound PNG without this program's chunk
  BadValues,         // the private chunk is there but malformed or of an unknown version
  BadDeepView,       // its DEEP field is damaged or names a view beyond what this program draws
  BadDeepParameter,  // its PARM field is damaged or does not round to the block's parameters
};

// The private chunk's bytes, and back. Decoding checks every length and offset.
std::vector<std::uint8_t> EncodePictureValues(const PictureValues& values);
PngReadStatus DecodePictureValues(std::span<const std::uint8_t> data,
                                  PictureValues& values) noexcept;

// The picture a PNG's values draw: the value block's values and escape test, the special
// values (`absentSpecial` when the PNG has none of its own), the palette when it has one, the
// size and supersampling stored, the deep view its text names held on the block's corners
// (none when the text is not a sound view), and the deep parameter its PARM text names.
engine::Picture PictureOfValues(const PictureValues& values,
                                const engine::SpecialValues& absentSpecial = {}) noexcept;

struct PngPictureInfo {
  std::uint32_t width = 0;  // from IHDR
  std::uint32_t height = 0;
  PictureValues values;  // when the status is Ok
  // PictureOfValues(values) when the status is Ok; a PNG without special values of its own
  // gets the start values (see values.hasSpecial).
  engine::Picture picture;
  std::string entryText;  // the "Zelvarin entry" text, empty when there is none
};

// Walks the chunks up to IEND. Ok only for a sound PNG with a well-formed private chunk.
PngReadStatus ReadPngPicture(ByteSource& source, PngPictureInfo& info) noexcept;
PngReadStatus ReadPngPicture(std::string_view fileName, PngPictureInfo& info) noexcept;

// The standard keywords of the text chunks every picture carries besides its entry.
constexpr char kPngSoftwareKeyword[] = "Software";
constexpr char kPngCreationTimeKeyword[] = "Creation Time";

// One picture: begin with its size, values and entry text; then rows (any number per call);
// then finish. Each call gives false once anything failed. The entry is stored with LF line
// ends, after a Software chunk; a Creation Time chunk follows when creationTime is not empty.
class PngPictureWriter {
 public:
  explicit PngPictureWriter(ByteSink& sink) noexcept;
  ~PngPictureWriter();
  PngPictureWriter(const PngPictureWriter&) = delete;
  PngPictureWriter& operator=(const PngPictureWriter&) = delete;

  bool Begin(std::uint32_t width, std::uint32_t height, const PictureValues& values,
             std::string_view entryText, std::string_view creationTime = {}) noexcept;
  bool WriteRows(const std::uint8_t* rgb, std::uint32_t rows) noexcept;
  bool Finish() noexcept;

 private:
  struct State;
  ByteSink& sink_;
  std::unique_ptr<State> state_;
};

// The current fractal's values for a picture of that size: its persistent block as it stands,
// the special values and a deep view that is held; no palette.
PictureValues CurrentPictureValues(std::uint32_t width, std::uint32_t height,
                                   std::uint8_t supersampling, PictureOrigin origin) noexcept;

// The same for the given picture at its own size and supersampling.
PictureValues PictureValuesOf(const engine::Picture& picture, PictureOrigin origin) noexcept;

// Puts a picture's values in force: the persistent block as a value file's, the special values
// when the picture has them, and its deep view (or none); ApplyPictureToGlobals of its
// PictureOfValues with the current special values where it has none.
void ApplyPictureValues(const PictureValues& values) noexcept;

// The time in the form of RFC 1123 that the Creation Time chunk takes ("Sat, 02 Jan 2027
// 10:31:15 GMT"), always in English and UTC.
std::string CreationTimeText(std::int64_t secondsSinceEpoch);

// When a picture saved now was made: the time SOURCE_DATE_EPOCH gives when it is set to a whole
// number (so builds of a gallery can be reproduced byte for byte), else the clock's.
std::string PictureCreationTime();

// The current fractal as a parameter-file entry (the text WriteParEntry appends), CR LF lines.
std::string CurrentParEntryText(std::string_view entryName, std::string_view comment);
// The same for the given picture.
std::string ParEntryText(const engine::Picture& picture, std::string_view entryName,
                         std::string_view comment);

// The entry text a drawn picture carries: the current fractal as the entry of that name
// ("PICTURE" when empty), commented "drawn by Zelvarin".
std::string DrawnEntryText(std::string_view entryName);
// The same for the given picture.
std::string DrawnEntryText(const engine::Picture& picture, std::string_view entryName);

// A PNG picture written as the renderer hands on its bands. Open creates the file (through a
// temporary beside it that replaces the named file only once complete) and writes the values
// and the entry ahead of the pixels; the bands follow; Finish completes it. A file not finished
// (a stopped or failed drawing, a sink destroyed unfinished) leaves the named file as it was.
class PngPictureFile final : public engine::BandSink {
 public:
  PngPictureFile() noexcept;
  ~PngPictureFile() override;
  PngPictureFile(const PngPictureFile&) = delete;
  PngPictureFile& operator=(const PngPictureFile&) = delete;

  // Gives 0, or 4 when the file cannot be created or the header not written. The creation
  // time is stored as PngPictureWriter::Begin stores it.
  ErrorCode Open(std::string_view fileName, std::uint32_t width, std::uint32_t height,
                 const PictureValues& values, std::string_view entryText,
                 std::string_view creationTime = {}) noexcept;
  bool TakeBand(const engine::RgbBand& band) noexcept override;
  // Gives 0 when every row was written and the file put in place, else 4 (nothing replaced).
  ErrorCode Finish() noexcept;
  // Drops the file; the named file stays as it was.
  void Abandon() noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Saves the inclusive screen rectangle as a PNG with the current values (origin Screen), as
// PcxFile::SavePicture saves a PCX: at 4 and 8 bits through the DAC (level x 4), otherwise the
// pixels' red, green, blue as the screen holds them. Gives 0, 4 or 10 (a rectangle beyond the
// screen), through a temporary file as above.
ErrorCode SaveScreenPng(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
                        std::string_view fileName, std::string_view entryName) noexcept;

}  // namespace files
