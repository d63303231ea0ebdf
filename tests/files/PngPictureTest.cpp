// PNG pictures with their values: what an independent decoder reads, the chunks read back, and
// broken files refused without harm.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "DistinctChannels.h"
#include "PngReaderFuzz.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/DeepView.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/draw/OffscreenRenderer.h"
#include "engine/iterate/ComplexMath.h"
#include "files/PngPicture.h"
#include "platform/Machine.h"
#include "platform/PngStream.h"

namespace files {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Big32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void PutBig32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Where chunk `type` starts (its length field), or 0.
std::size_t FindChunk(const Bytes& png, const char* type) {
  for (std::size_t pos = 8; pos + 12 <= png.size(); pos += 12 + Big32(&png[pos])) {
    if (std::memcmp(&png[pos + 4], type, 4) == 0) return pos;
  }
  return 0;
}

void FixCrc(Bytes& png, std::size_t chunk) {
  const std::uint32_t length = Big32(&png[chunk]);
  const auto crc = static_cast<std::uint32_t>(crc32(0, &png[chunk + 4], length + 4));
  PutBig32(&png[chunk + 8 + length], crc);
}

class PngPictureTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::FreshDistinctChannels(); }
  void TearDown() override { engine::SetDrawingThreadCount(0); }

  // A small picture of this program as it lies on disk.
  static Bytes ValidPng() {
    MemorySink sink;
    PngPictureWriter writer(sink);
    const std::uint8_t rgb[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    PictureValues values = CurrentPictureValues(3, 2, 1, PictureOrigin::Offscreen);
    values.deepCentre = "-1.75/0.0/1e30";
    EXPECT_TRUE(writer.Begin(3, 2, values, "E {\r\n}\r\n"));
    EXPECT_TRUE(writer.WriteRows(rgb, 1));
    EXPECT_TRUE(writer.WriteRows(rgb + 9, 1));
    EXPECT_TRUE(writer.Finish());
    return sink.bytes;
  }

  static PngReadStatus Read(const Bytes& png, PngPictureInfo& info) {
    MemorySource source(png);
    return ReadPngPicture(source, info);
  }
};

TEST_F(PngPictureTest, OptionalFieldsSurviveAndUnknownOnesAreKept) {
  PictureValues values = CurrentPictureValues(640, 480, 8, PictureOrigin::Screen);
  values.deepCentre =
      "-0.743643887037158704752191506114774/0.131825904205311970493132056385139/4e33";
  values.otherFields.push_back({{'N', 'E', 'X', 'T'}, {1, 2, 3}});
  PictureValues back;
  ASSERT_EQ(DecodePictureValues(EncodePictureValues(values), back), PngReadStatus::Ok);
  EXPECT_EQ(back.block, values.block);
  EXPECT_EQ(back.width, 640u);
  EXPECT_EQ(back.height, 480u);
  EXPECT_EQ(back.supersampling, 8);
  EXPECT_EQ(back.origin, PictureOrigin::Screen);
  EXPECT_EQ(back.deepCentre, values.deepCentre);
  ASSERT_EQ(back.otherFields.size(), 1u);
  EXPECT_EQ(std::memcmp(back.otherFields[0].tag, "NEXT", 4), 0);
  EXPECT_EQ(back.otherFields[0].data, (Bytes{1, 2, 3}));
  PngPictureInfo info;
  ASSERT_EQ(Read(ValidPng(), info), PngReadStatus::Ok);
  EXPECT_EQ(info.values.deepCentre, "-1.75/0.0/1e30");
  EXPECT_EQ(info.entryText, "E {\r\n}\r\n");
}

// A deep view travels in the picture and is in force again when the picture is drawn again.
TEST_F(PngPictureTest, ADeepViewTravelsInThePicture) {
  const std::string x = "-0.7756837680090537974694835039347410457282465046158003947949520014";
  const std::string y = "0.1364673682946901247332744096178487651977721115924676964078001954";
  ASSERT_TRUE(engine::SetDeepView(x, y, 2.5e60L));
  const PictureValues values = CurrentPictureValues(64, 48, 1, PictureOrigin::Offscreen);
  EXPECT_EQ(values.deepCentre, x + "/" + y + "/2.5e+60");
  PictureValues back;
  ASSERT_EQ(DecodePictureValues(EncodePictureValues(values), back), PngReadStatus::Ok);
  engine::ClearDeepView();
  engine::InitFractalParams();
  ApplyPictureValues(back);
  ASSERT_TRUE(engine::DeepViewHeld());
  EXPECT_EQ(engine::deepView.centreX, x);
  EXPECT_EQ(engine::deepView.centreY, y);
  EXPECT_EQ(engine::deepView.magnification, 2.5e60L);
  // A picture without a deep view leaves none behind.
  PictureValues flat = back;
  flat.deepCentre.clear();
  ApplyPictureValues(flat);
  EXPECT_FALSE(engine::DeepViewHeld());
}

// A damaged DEEP field, or one beyond what this program draws, refuses the values instead of
// leaving the 80-bit corners to be drawn.
TEST_F(PngPictureTest, ADamagedDeepFieldIsRefused) {
  const char* fields[] = {"",
                          "-1.75/0.0",
                          "-1.75/0.0x/1e30",
                          "-1.75/0.0/abc",
                          "1e300000000/0/1e20",
                          "-0.75/0.1/9e499999/1e20",
                          "-0.75/0.1/1e500000"};
  for (const char* field : fields) {
    SCOPED_TRACE(field);
    PictureValues values = CurrentPictureValues(64, 48, 1, PictureOrigin::Offscreen);
    values.deepCentre = field;
    std::vector<std::uint8_t> bytes = EncodePictureValues(values);
    if (*field == 0) {
      // An empty field is written only when asked for: add it by hand.
      const std::uint8_t empty[8] = {'D', 'E', 'E', 'P', 0, 0, 0, 0};
      bytes.insert(bytes.end(), empty, empty + 8);
    }
    PictureValues back;
    EXPECT_EQ(DecodePictureValues(bytes, back), PngReadStatus::BadDeepView);
  }
}

// A picture the program did not write: a sound PNG with a chunk of another program.
Bytes ForeignPng() {
  platform::PngExtraChunk chunk;
  std::memcpy(chunk.type, "prVt", 4);
  chunk.data = {1, 2, 3, 4};
  const platform::PngTextChunk text{"Software", "another program"};
  MemorySink sink;
  platform::PngStreamWriter writer;
  const std::uint8_t row[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(writer.Begin(
      [](void* context, const void* data, std::size_t count) noexcept {
        return static_cast<MemorySink*>(context)->Write(data, count);
      },
      &sink, 2, 1, 6, {&text, 1}, {&chunk, 1}));
  EXPECT_TRUE(writer.WriteRows(row, 1));
  EXPECT_TRUE(writer.Finish());
  return sink.bytes;
}

struct BrokenCase {
  const char* name;
  PngReadStatus expected;
  Bytes bytes;
};

TEST_F(PngPictureTest, BrokenFilesAreRefusedWithTheirReason) {
  const Bytes valid = ValidPng();
  const std::size_t values = FindChunk(valid, "zvAL");
  const std::size_t idat = FindChunk(valid, "IDAT");
  const std::size_t iend = FindChunk(valid, "IEND");
  ASSERT_TRUE(values != 0 && idat != 0 && iend != 0);
  std::vector<BrokenCase> cases;
  auto add = [&](const char* name, PngReadStatus expected, auto change) {
    Bytes bytes = valid;
    change(bytes);
    cases.push_back({name, expected, std::move(bytes)});
  };
  auto cut = [](std::size_t size) { return [size](Bytes& b) { b.resize(size); }; };
  add("empty", PngReadStatus::NotPng, cut(0));
  add("half a signature", PngReadStatus::NotPng, cut(5));
  add("signature only", PngReadStatus::NotPng, cut(8));
  add("inside IHDR", PngReadStatus::Truncated, cut(20));
  add("inside the values", PngReadStatus::Truncated, cut(values + 100));
  add("inside IDAT", PngReadStatus::Truncated, cut(idat + 10));
  add("before IEND", PngReadStatus::Truncated, cut(iend));
  add("a PCX", PngReadStatus::NotPng, [](Bytes& b) { b[0] = 10; });
  add("a length past the end", PngReadStatus::Truncated,
      [&](Bytes& b) { PutBig32(&b[values], 0x7FFFFF00u); });
  add("a length beyond the format", PngReadStatus::BadChunk,
      [&](Bytes& b) { PutBig32(&b[idat], 0x80000000u); });
  add("a length that lands inside the file", PngReadStatus::BadCrc,
      [&](Bytes& b) { PutBig32(&b[values], 16); });
  add("IDAT's CRC", PngReadStatus::BadCrc, [&](Bytes& b) { b[iend - 1] ^= 1; });
  add("a byte of the values", PngReadStatus::BadCrc, [&](Bytes& b) { b[values + 40] ^= 0x10; });
  add("IHDR not first", PngReadStatus::NotPng, [](Bytes& b) { b[12] = 'X'; });
  add("version 2 of the values", PngReadStatus::BadValues, [&](Bytes& b) {
    b[values + 8 + 4] = 2;
    FixCrc(b, values);
  });
  add("values without their magic", PngReadStatus::BadValues, [&](Bytes& b) {
    b[values + 8] = 'X';
    FixCrc(b, values);
  });
  add("a block size that lies", PngReadStatus::BadValues, [&](Bytes& b) {
    b[values + 8 + 20] = 0xFF;
    FixCrc(b, values);
  });
  add("a header size past the chunk", PngReadStatus::BadValues, [&](Bytes& b) {
    b[values + 8 + 7] = 0x7F;
    FixCrc(b, values);
  });
  add("an optional field whose length lies", PngReadStatus::BadValues, [&](Bytes& b) {
    b[values + 8 + 2024 + 4] = 0xF0;
    FixCrc(b, values);
  });
  add("a zero width in the values", PngReadStatus::BadValues, [&](Bytes& b) {
    std::memset(&b[values + 8 + 8], 0, 4);
    FixCrc(b, values);
  });
  cases.push_back({"another program's picture", PngReadStatus::NoValues, ForeignPng()});

  for (const BrokenCase& c : cases) {
    PngPictureInfo info;
    EXPECT_EQ(Read(c.bytes, info), c.expected) << c.name;
    EXPECT_EQ(RunPngReaderInput({reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size()}),
              "")
        << c.name;
  }
}

// Random damage to a valid picture: every reader gives an answer and nothing more.
TEST_F(PngPictureTest, RandomlyDamagedFilesAreReadWithoutHarm) {
  const Bytes valid = ValidPng();
  std::mt19937 random(16);
  std::uniform_int_distribution<std::size_t> position(0, valid.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255), flips(1, 8);
  for (int round = 0; round < 400; ++round) {
    Bytes bytes = valid;
    for (int i = flips(random); i > 0; --i)
      bytes[position(random)] = static_cast<std::uint8_t>(byte(random));
    if (round % 4 == 0) bytes.resize(position(random));
    ASSERT_EQ(RunPngReaderInput({reinterpret_cast<const char*>(bytes.data()), bytes.size()}), "")
        << "round " << round;
  }
}

}  // namespace
}  // namespace files
