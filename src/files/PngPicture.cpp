#include "files/PngPicture.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "engine/deep/DeepView.h"
#include "files/DosFileStreams.h"
#include "files/ParFile.h"
#include "graphics/VesaScreen.h"
#include "graphics/VideoModeTable.h"
#include "platform/DosFiles.h"
#include "platform/LittleEndian.h"
#include "platform/PngStream.h"
#include "platform/ProgramVersion.h"

namespace files {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr char kMagic[4] = {'Z', 'E', 'L', 'V'};
constexpr char kDeepTag[4] = {'D', 'E', 'E', 'P'};
constexpr char kSpecialTag[4] = {'S', 'P', 'E', 'C'};
constexpr char kPaletteTag[4] = {'P', 'A', 'L', 'T'};
constexpr char kIterTag[4] = {'I', 'T', 'E', 'R'};
constexpr char kParameterTag[4] = {'P', 'A', 'R', 'M'};
constexpr std::uint32_t kMostPngMaxIter = 2147483647u;
constexpr std::size_t kSpecialSize = 3 * platform::kExtendedBytes + 4 * sizeof(std::int16_t);
// The format's limit for a chunk length.
constexpr std::uint32_t kLongestChunk = 0x7FFFFFFFu;
// The chunks the reader keeps in memory are small; anything longer is not one of ours.
constexpr std::uint32_t kLongestKeptChunk = 1u << 20;

// Appends bytes by size and copy (g++ 12 misreads the bounds of a range insert at -O2).
void PutBytes(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
  const std::size_t at = out.size();
  out.resize(at + size);
  if (size != 0) std::memcpy(out.data() + at, data, size);
}

void PutLittle16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  const std::size_t at = out.size();
  out.resize(at + 2);
  platform::WriteLe16(out.data() + at, value);
}

void PutLittle32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  const std::size_t at = out.size();
  out.resize(at + 4);
  platform::WriteLe32(out.data() + at, value);
}

std::uint32_t Big32(const std::uint8_t* p) noexcept {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
         std::uint32_t{p[3]};
}

void PutField(std::vector<std::uint8_t>& out, const char (&tag)[4], const std::uint8_t* data,
              std::size_t size) {
  PutBytes(out, tag, 4);
  PutLittle32(out, static_cast<std::uint32_t>(size));
  PutBytes(out, data, size);
}

bool ReadExactly(ByteSource& source, void* buffer, std::size_t count, bool& shortRead) noexcept {
  std::size_t got = 0;
  if (!source.Read(buffer, count, got)) return false;
  shortRead = got != count;
  return true;
}

bool WriteToSink(void* context, const void* data, std::size_t count) noexcept {
  return static_cast<ByteSink*>(context)->Write(data, count);
}

// A DOS file sink that remembers whether any write failed.
class CheckedFileSink : public ByteSink {
 public:
  explicit CheckedFileSink(platform::DosFile& file) noexcept : file_(file) {}
  bool Write(const void* buffer, std::size_t count) noexcept override {
    if (!file_.Write(buffer, count)) failed = true;
    return !failed;
  }
  bool failed = false;

 private:
  platform::DosFile& file_;
};

// The lines, each ended by CR LF.
std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// The entry as the chunk stores it: CR LF line ends become LF, as PNG text wants.
std::string StoredText(std::string_view text) {
  std::string stored;
  stored.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    stored.push_back(text[i]);
  }
  return stored;
}

// The entry as read back, with the CR LF line ends of a parameter file (older pictures stored
// them so; a lone LF gains its CR).
void AssignEntryText(std::string& entry, const std::uint8_t* begin, const std::uint8_t* end) {
  entry.clear();
  entry.reserve(static_cast<std::size_t>(end - begin));
  for (const std::uint8_t* p = begin; p != end; ++p) {
    if (*p == '\n' && (entry.empty() || entry.back() != '\r')) entry.push_back('\r');
    entry.push_back(static_cast<char>(*p));
  }
}

std::string EntryText(std::string_view entryName) {
  return CurrentParEntryText(entryName.empty() ? std::string_view("PICTURE") : entryName,
                             "drawn by Zelvarin");
}

}  // namespace

// --- The private chunk ---------------------------------------------------------------------

std::vector<std::uint8_t> EncodePictureValues(const PictureValues& values) {
  std::vector<std::uint8_t> out;
  out.reserve(kPngValuesHeaderSize + engine::kPersistentBlockSize + 32 + values.deepCentre.size() +
              values.deepParameter.size());
  PutBytes(out, kMagic, 4);
  PutLittle16(out, kPngValuesVersion);
  PutLittle16(out, static_cast<std::uint16_t>(kPngValuesHeaderSize));
  PutLittle32(out, values.width);
  PutLittle32(out, values.height);
  out.push_back(values.supersampling);
  out.push_back(static_cast<std::uint8_t>(values.origin));
  PutLittle16(out, 0);
  PutLittle32(out, static_cast<std::uint32_t>(engine::kPersistentBlockSize));
  PutBytes(out, values.block.data(), values.block.size());
  if (values.hasSpecial) {
    std::uint8_t special[kSpecialSize];
    const engine::SpecialValues& v = values.special;
    platform::StoreExtended(v.invertFactor, special);
    platform::StoreExtended(v.invertX, special + 10);
    platform::StoreExtended(v.invertY, special + 20);
    const std::int16_t words[4] = {v.decompColors, v.biomorphColor, v.potentialMaxColor,
                                   v.potentialSlope};
    for (int i = 0; i < 4; ++i) {
      special[30 + 2 * i] = static_cast<std::uint8_t>(words[i]);
      special[31 + 2 * i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(words[i]) >> 8);
    }
    PutField(out, kSpecialTag, special, sizeof special);
  }
  if (values.hasPalette) {
    PutField(out, kPaletteTag, values.palette.bytes(), sizeof values.palette.entries);
  }
  if (!values.deepCentre.empty()) {
    PutField(out, kDeepTag, reinterpret_cast<const std::uint8_t*>(values.deepCentre.data()),
             values.deepCentre.size());
  }
  if (!values.deepParameter.empty()) {
    PutField(out, kParameterTag, reinterpret_cast<const std::uint8_t*>(values.deepParameter.data()),
             values.deepParameter.size());
  }
  if (values.maxIter > 65535) {
    std::vector<std::uint8_t> count;
    PutLittle32(count, values.maxIter);
    PutField(out, kIterTag, count.data(), count.size());
  }
  for (const PngValuesField& field : values.otherFields) {
    PutField(out, field.tag, field.data.data(), field.data.size());
  }
  return out;
}

PngReadStatus DecodePictureValues(std::span<const std::uint8_t> data,
                                  PictureValues& values) noexcept {
  values = PictureValues{};
  const std::uint8_t* p = data.data();
  const std::size_t size = data.size();
  if (size < kPngValuesHeaderSize || std::memcmp(p, kMagic, 4) != 0) {
    return PngReadStatus::BadValues;
  }
  if (platform::ReadLe16(p + 4) != kPngValuesVersion) return PngReadStatus::BadValues;
  const std::size_t headerSize = platform::ReadLe16(p + 6);
  const std::uint32_t blockSize = platform::ReadLe32(p + 20);
  if (headerSize < kPngValuesHeaderSize || blockSize != engine::kPersistentBlockSize ||
      headerSize > size || size - headerSize < blockSize) {
    return PngReadStatus::BadValues;
  }
  values.width = platform::ReadLe32(p + 8);
  values.height = platform::ReadLe32(p + 12);
  values.supersampling = p[16];
  if (p[17] > 1) return PngReadStatus::BadValues;
  values.origin = static_cast<PictureOrigin>(p[17]);
  if (values.width == 0 || values.height == 0 || values.supersampling == 0) {
    return PngReadStatus::BadValues;
  }
  std::memcpy(values.block.data(), p + headerSize, blockSize);
  try {
    std::size_t at = headerSize + blockSize;
    while (at < size) {
      if (size - at < 8) return PngReadStatus::BadValues;
      const std::uint32_t length = platform::ReadLe32(p + at + 4);
      if (length > size - at - 8) return PngReadStatus::BadValues;
      const std::uint8_t* field = p + at + 8;
      if (std::memcmp(p + at, kDeepTag, 4) == 0) {
        values.deepCentre.assign(reinterpret_cast<const char*>(field), length);
        // A damaged view (or one beyond what this program draws) is no view: the picture's
        // values are refused rather than drawn from its 80-bit corners.
        engine::DeepViewTextFields view;
        if (!engine::ParseDeepViewText(values.deepCentre, view)) return PngReadStatus::BadDeepView;
      } else if (std::memcmp(p + at, kParameterTag, 4) == 0) {
        values.deepParameter.assign(reinterpret_cast<const char*>(field), length);
        // A damaged parameter, or one whose roundings are not the block's parameters, is refused
        // as a damaged view is: drawing the block's 80-bit parameter instead would be silent.
        engine::DeepParameter parameter;
        engine::FractalParams blockValues;
        engine::DecodePersistentBlock(values.block, blockValues);
        if (!engine::ParseDeepParameterText(values.deepParameter, parameter) ||
            !engine::DeepParameterHeld(parameter, blockValues)) {
          return PngReadStatus::BadDeepParameter;
        }
      } else if (std::memcmp(p + at, kSpecialTag, 4) == 0) {
        if (length != kSpecialSize) return PngReadStatus::BadValues;
        engine::SpecialValues& v = values.special;
        v.invertFactor = platform::LoadExtended(field);
        v.invertX = platform::LoadExtended(field + 10);
        v.invertY = platform::LoadExtended(field + 20);
        std::int16_t* words[4] = {&v.decompColors, &v.biomorphColor, &v.potentialMaxColor,
                                  &v.potentialSlope};
        for (std::size_t i = 0; i < 4; ++i) {
          *words[i] = static_cast<std::int16_t>(platform::ReadLe16(field + 30 + 2 * i));
        }
        values.hasSpecial = true;
      } else if (std::memcmp(p + at, kIterTag, 4) == 0) {
        if (length != 4) return PngReadStatus::BadValues;
        const std::uint32_t count = platform::ReadLe32(field);
        if (count <= 65535 || count > kMostPngMaxIter) return PngReadStatus::BadValues;
        values.maxIter = count;
      } else if (std::memcmp(p + at, kPaletteTag, 4) == 0) {
        if (length != sizeof values.palette.entries) return PngReadStatus::BadValues;
        std::memcpy(values.palette.bytes(), field, length);
        values.hasPalette = true;
      } else {
        PngValuesField other;
        std::memcpy(other.tag, p + at, 4);
        other.data.assign(field, field + length);
        values.otherFields.push_back(std::move(other));
      }
      at += 8 + std::size_t{length};
    }
  } catch (const std::bad_alloc&) {
    return PngReadStatus::BadValues;
  }
  return PngReadStatus::Ok;
}

// --- Reading ---------------------------------------------------------------------------------

namespace {

PngReadStatus ReadChunks(ByteSource& source, PngPictureInfo& info) noexcept {
  const std::int64_t fileSize = source.Size();
  if (fileSize < 0 || !source.Seek(0)) return PngReadStatus::ReadFailed;
  bool shortRead = false;
  std::uint8_t signature[8];
  if (!ReadExactly(source, signature, 8, shortRead)) return PngReadStatus::ReadFailed;
  if (shortRead || std::memcmp(signature, kSignature, 8) != 0) return PngReadStatus::NotPng;

  std::uint64_t position = 8;
  bool first = true;
  bool haveValues = false;
  PngReadStatus valuesStatus = PngReadStatus::NoValues;
  std::vector<std::uint8_t> kept;
  std::uint8_t piece[16384];
  for (;;) {
    std::uint8_t head[8];
    if (!ReadExactly(source, head, 8, shortRead)) return PngReadStatus::ReadFailed;
    if (shortRead) return first ? PngReadStatus::NotPng : PngReadStatus::Truncated;
    const std::uint32_t length = Big32(head);
    char type[4];
    std::memcpy(type, head + 4, 4);
    for (const char c : type) {
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return PngReadStatus::BadChunk;
    }
    const bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
    if (first != isHeader) return first ? PngReadStatus::NotPng : PngReadStatus::BadChunk;
    if (length > kLongestChunk) return PngReadStatus::BadChunk;
    // A chunk that runs past the end of the file: cut short, or its length lies.
    if (position + 12 + length > static_cast<std::uint64_t>(fileSize)) {
      return PngReadStatus::Truncated;
    }
    const bool isValues = std::memcmp(type, kPngValuesChunk, 4) == 0;
    const bool isText = std::memcmp(type, "tEXt", 4) == 0;
    const bool keep = isHeader || isValues || isText;
    if (keep && length > kLongestKeptChunk) {
      if (isHeader) return PngReadStatus::BadChunk;
    }
    const bool keepThis = keep && length <= kLongestKeptChunk;
    try {
      kept.clear();
      if (keepThis) kept.reserve(length);
    } catch (const std::bad_alloc&) {
      return PngReadStatus::ReadFailed;
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, head + 4, 4);
    for (std::uint32_t left = length; left > 0;) {
      const std::uint32_t count = std::min<std::uint32_t>(left, sizeof piece);
      if (!ReadExactly(source, piece, count, shortRead)) return PngReadStatus::ReadFailed;
      if (shortRead) return PngReadStatus::Truncated;
      crc = crc32(crc, piece, count);
      if (keepThis) kept.insert(kept.end(), piece, piece + count);
      left -= count;
    }
    std::uint8_t stored[4];
    if (!ReadExactly(source, stored, 4, shortRead)) return PngReadStatus::ReadFailed;
    if (shortRead) return PngReadStatus::Truncated;
    if (Big32(stored) != static_cast<std::uint32_t>(crc)) return PngReadStatus::BadCrc;
    position += 12 + std::uint64_t{length};

    if (isHeader) {
      if (length != 13) return PngReadStatus::BadChunk;
      info.width = Big32(kept.data());
      info.height = Big32(kept.data() + 4);
      if (info.width == 0 || info.height == 0 || info.width > kLongestChunk ||
          info.height > kLongestChunk) {
        return PngReadStatus::BadChunk;
      }
    } else if (isValues && !haveValues) {
      haveValues = true;
      valuesStatus = keepThis ? DecodePictureValues(kept, info.values) : PngReadStatus::BadValues;
    } else if (isText && keepThis) {
      const auto end = std::find(kept.begin(), kept.end(), std::uint8_t{0});
      const std::string_view keyword(reinterpret_cast<const char*>(kept.data()),
                                     static_cast<std::size_t>(end - kept.begin()));
      if (end != kept.end() && keyword == kPngEntryKeyword && info.entryText.empty()) {
        try {
          AssignEntryText(info.entryText, kept.data() + (end - kept.begin()) + 1,
                          kept.data() + kept.size());
        } catch (const std::bad_alloc&) {
          return PngReadStatus::ReadFailed;
        }
      }
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    first = false;
  }
  return valuesStatus;
}

}  // namespace

PngReadStatus ReadPngPicture(ByteSource& source, PngPictureInfo& info) noexcept {
  info = PngPictureInfo{};
  const PngReadStatus status = ReadChunks(source, info);
  // Values only come with a sound file.
  if (status != PngReadStatus::Ok) {
    info.values = PictureValues{};
    return status;
  }
  info.picture = PictureOfValues(info.values);
  return status;
}

engine::Picture PictureOfValues(const PictureValues& values,
                                const engine::SpecialValues& absentSpecial) noexcept {
  engine::Picture picture = engine::PictureFromBlock(values.block);
  if (values.maxIter != 0) picture.values.maxIter = values.maxIter;
  picture.special = values.hasSpecial ? values.special : absentSpecial;
  picture.hasPalette = values.hasPalette;
  if (values.hasPalette) picture.palette = values.palette;
  picture.width = static_cast<std::int32_t>(std::min<std::uint32_t>(values.width, INT32_MAX));
  picture.height = static_cast<std::int32_t>(std::min<std::uint32_t>(values.height, INT32_MAX));
  picture.supersampling = values.supersampling;
  // "X/Y/MAG[/XMAG]": the view's centre as its texts; the corners are those of the value block,
  // which the view gave.
  engine::DeepViewTextFields fields;
  if (!values.deepCentre.empty() && engine::ParseDeepViewText(values.deepCentre, fields)) {
    engine::MakeDeepView(fields.centreX, fields.centreY, fields.magnification, fields.xMagFactor,
                         picture.values, picture.deep);
  }
  if (!values.deepParameter.empty()) {
    engine::ParseDeepParameterText(values.deepParameter, picture.parameter);
  }
  return picture;
}

PngReadStatus ReadPngPicture(std::string_view fileName, PngPictureInfo& info) noexcept {
  platform::DosFile file;
  if (!file.OpenRead(fileName)) {
    info = PngPictureInfo{};
    return PngReadStatus::ReadFailed;
  }
  DosFileSource source(file);
  return ReadPngPicture(source, info);
}

// --- Writing ---------------------------------------------------------------------------------

struct PngPictureWriter::State {
  platform::PngStreamWriter stream;
};

PngPictureWriter::PngPictureWriter(ByteSink& sink) noexcept : sink_(sink) {}
PngPictureWriter::~PngPictureWriter() = default;

bool PngPictureWriter::Begin(std::uint32_t width, std::uint32_t height, const PictureValues& values,
                             std::string_view entryText, std::string_view creationTime) noexcept {
  if (state_ != nullptr) return false;
  try {
    state_ = std::make_unique<State>();
    std::vector<platform::PngTextChunk> texts;
    if (!entryText.empty()) texts.push_back({kPngEntryKeyword, StoredText(entryText)});
    texts.push_back({kPngSoftwareKeyword, "Zelvarin " + std::string(platform::kProgramVersion)});
    if (!creationTime.empty()) {
      texts.push_back({kPngCreationTimeKeyword, std::string(creationTime)});
    }
    std::vector<platform::PngExtraChunk> chunks(1);
    std::memcpy(chunks[0].type, kPngValuesChunk, 4);
    chunks[0].data = EncodePictureValues(values);
    return state_->stream.Begin(WriteToSink, &sink_, width, height, platform::kPngPictureLevel,
                                texts, chunks);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool PngPictureWriter::WriteRows(const std::uint8_t* rgb, std::uint32_t rows) noexcept {
  return state_ != nullptr && state_->stream.WriteRows(rgb, rows);
}

bool PngPictureWriter::Finish() noexcept {
  return state_ != nullptr && state_->stream.Finish();
}

PictureValues CurrentPictureValues(std::uint32_t width, std::uint32_t height,
                                   std::uint8_t supersampling, PictureOrigin origin) noexcept {
  engine::Picture picture = engine::PictureFromGlobals();
  PictureValues values = PictureValuesOf(picture, origin);
  values.width = width;
  values.height = height;
  values.supersampling = supersampling;
  return values;
}

PictureValues PictureValuesOf(const engine::Picture& picture, PictureOrigin origin) noexcept {
  PictureValues values;
  values.block = engine::BlockOfPicture(picture);
  if (picture.values.maxIter > 65535) values.maxIter = picture.values.maxIter;
  values.width = static_cast<std::uint32_t>(std::max(picture.width, 0));
  values.height = static_cast<std::uint32_t>(std::max(picture.height, 0));
  values.supersampling = static_cast<std::uint8_t>(std::clamp(picture.supersampling, 0, 255));
  values.origin = origin;
  values.hasSpecial = true;
  values.special = picture.special;
  if (engine::PictureHoldsDeepView(picture)) {
    try {
      values.deepCentre = engine::DeepViewTextOf(picture.deep);
    } catch (const std::bad_alloc&) {
      values.deepCentre.clear();
    }
  }
  if (engine::PictureHoldsDeepParameter(picture)) {
    try {
      values.deepParameter = engine::DeepParameterText(picture.parameter);
    } catch (const std::bad_alloc&) {
      values.deepParameter.clear();
    }
  }
  return values;
}

void ApplyPictureValues(const PictureValues& values) noexcept {
  engine::ApplyPictureToGlobals(PictureOfValues(values, engine::specialValues));
}

std::string CreationTimeText(std::int64_t secondsSinceEpoch) {
  static constexpr const char* kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto time = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm parts{};
  if (gmtime_r(&time, &parts) == nullptr || parts.tm_year + 1900 > 9999 ||
      parts.tm_year + 1900 < 0) {
    return "";
  }
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday % 7],
                parts.tm_mday, kMonths[parts.tm_mon % 12], parts.tm_year + 1900, parts.tm_hour,
                parts.tm_min, parts.tm_sec);
  return text;
}

std::string PictureCreationTime() {
  std::int64_t seconds = static_cast<std::int64_t>(std::time(nullptr));
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH"); fixed != nullptr && *fixed != '\0') {
    const char* end = fixed + std::strlen(fixed);
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(fixed, end, value);
    if (error == std::errc() && stop == end && value >= 0) seconds = value;
  }
  return CreationTimeText(seconds);
}

std::string CurrentParEntryText(std::string_view entryName, std::string_view comment) {
  return CrLfLines(ParEntryLines(entryName, comment));
}

std::string ParEntryText(const engine::Picture& picture, std::string_view entryName,
                         std::string_view comment) {
  return CrLfLines(ParEntryLines(picture, entryName, comment));
}

// --- Pictures on disk --------------------------------------------------------------------

std::string DrawnEntryText(std::string_view entryName) {
  return EntryText(entryName);
}

std::string DrawnEntryText(const engine::Picture& picture, std::string_view entryName) {
  return ParEntryText(picture, entryName.empty() ? std::string_view("PICTURE") : entryName,
                      "drawn by Zelvarin");
}

struct PngPictureFile::State {
  platform::DosFile file;
  CheckedFileSink sink{file};
  PngPictureWriter writer{sink};
  bool open = false;
};

PngPictureFile::PngPictureFile() noexcept = default;

PngPictureFile::~PngPictureFile() {
  Abandon();
}

ErrorCode PngPictureFile::Open(std::string_view fileName, std::uint32_t width, std::uint32_t height,
                               const PictureValues& values, std::string_view entryText,
                               std::string_view creationTime) noexcept {
  Abandon();
  try {
    state_ = std::make_unique<State>();
  } catch (const std::bad_alloc&) {
    return error::kMemory;
  }
  // The file replaces an existing one only once it is complete (DosFile::Create).
  if (!state_->file.Create(fileName)) {
    state_.reset();
    return error::kDiskWrite;
  }
  state_->open = true;
  if (!state_->writer.Begin(width, height, values, entryText, creationTime)) {
    Abandon();
    return error::kDiskWrite;
  }
  return error::kNone;
}

bool PngPictureFile::TakeBand(const engine::RgbBand& band) noexcept {
  return state_ != nullptr && state_->open &&
         state_->writer.WriteRows(band.rgb, static_cast<std::uint32_t>(band.rows));
}

ErrorCode PngPictureFile::Finish() noexcept {
  if (state_ == nullptr || !state_->open) return error::kDiskWrite;
  const bool written = state_->writer.Finish();
  if (written && !state_->sink.failed && state_->file.Close()) {
    state_.reset();
    return error::kNone;
  }
  Abandon();
  return error::kDiskWrite;
}

void PngPictureFile::Abandon() noexcept {
  if (state_ != nullptr && state_->open) state_->file.Abandon();
  state_.reset();
}

ErrorCode SaveScreenPng(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
                        std::string_view fileName, std::string_view entryName) noexcept {
  graphics::VesaScreen& screen = graphics::vesaScreen;
  if (!graphics::IsVideoModeRow(screen.modeIndex)) return error::kVesaMode;
  const graphics::VideoMode& mode = graphics::VideoModeRow(screen.modeIndex);
  if (x1 > x2 || y1 > y2 || x2 >= mode.width || y2 >= mode.height) return error::kVesaMode;
  const std::uint32_t width = x2 - x1 + 1u;
  const std::uint32_t height = y2 - y1 + 1u;
  std::string entry;
  std::string created;
  std::vector<std::uint8_t> row;
  try {
    entry = EntryText(entryName);
    created = PictureCreationTime();
    row.resize(std::size_t{width} * 3);
  } catch (const std::bad_alloc&) {
    return error::kMemory;
  }
  graphics::Palette dac;
  screen.ReadDacBlock(dac);
  PictureValues values = CurrentPictureValues(width, height, 1, PictureOrigin::Screen);
  if (screen.depth <= 8) {
    values.hasPalette = true;
    values.palette = dac;
  }

  platform::DosFile file;
  // The file replaces an existing one only once it is complete (DosFile::Create).
  if (!file.Create(fileName)) return error::kDiskWrite;
  CheckedFileSink sink(file);
  PngPictureWriter writer(sink);
  bool written = writer.Begin(width, height, values, entry, created);
  for (std::uint32_t y = y1; written && y <= y2; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const graphics::Colour3 colour =
          screen.GetPixel(static_cast<std::int32_t>(x1 + x), static_cast<std::int32_t>(y));
      std::uint8_t* out = &row[std::size_t{x} * 3];
      if (screen.depth <= 8) {
        const graphics::PaletteEntry& level = dac.entries[colour[0]];
        out[0] = static_cast<std::uint8_t>((level.red & 0x3F) * 4);
        out[1] = static_cast<std::uint8_t>((level.green & 0x3F) * 4);
        out[2] = static_cast<std::uint8_t>((level.blue & 0x3F) * 4);
      } else {
        std::memcpy(out, colour.data(), 3);
      }
    }
    written = writer.WriteRows(row.data(), 1);
  }
  written = written && writer.Finish();
  if (written && !sink.failed && file.Close()) return error::kNone;
  file.Abandon();
  return error::kDiskWrite;
}

}  // namespace files
