// Off-screen pictures drawn into PNG files: what an independent decoder reads, the chunks read
// back, and a stopped or failed drawing that leaves the old file alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "TempDirectory.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/Picture.h"
#include "engine/deep/DeepView.h"
#include "engine/draw/DrawWorkers.h"
#include "engine/draw/OffscreenRenderer.h"
#include "engine/draw/Render.h"
#include "engine/iterate/ComplexMath.h"
#include "files/PngPicture.h"
#include "platform/Machine.h"
#include "platform/PngStream.h"
#include "shell/batch/PngDrawing.h"

namespace shell {
namespace {

using files::CreationTimeText;
using files::CurrentParEntryText;
using files::CurrentPictureValues;
using files::kPngEntryKeyword;
using files::MemorySink;
using files::PictureOrigin;
using files::PngPictureInfo;
using files::PngPictureWriter;
using files::PngReadStatus;
using files::ReadPngPicture;

using Bytes = std::vector<std::uint8_t>;

// Pillow's view of a file: "W H", the "Zelvarin entry" text with line ends shown as "|", the
// chunk names in order, then the pixels as RRGGBB words, one item per line.
const char* kPillowReader = R"PY(
import struct, sys
from PIL import Image
path = sys.argv[1]
im = Image.open(path)
im.load()
assert im.mode == "RGB", im.mode
w, h = im.size
print(w, h)
print(im.text.get("Zelvarin entry", "").replace("\r\n", "|").replace("\n", "|"))
data = open(path, "rb").read()
pos, names = 8, []
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    names.append(kind.decode())
    pos += 12 + n
print(" ".join(names))
print(" ".join("%02x%02x%02x" % im.getpixel((x, y)) for y in range(h) for x in range(w)))
)PY";

std::vector<std::string> PillowLines(const std::filesystem::path& png) {
  const auto script = png.parent_path() / "read_png.py";
  if (std::FILE* out = std::fopen(script.c_str(), "w")) {
    std::fputs(kPillowReader, out);
    std::fclose(out);
  }
  const std::string command = "/usr/bin/python3 " + script.string() + " " + png.string();
  std::string text;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[8192];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The names in a directory, so a test sees that no temporary file stayed behind.
std::vector<std::string> DirectoryNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory)) {
    names.push_back(item.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Bytes ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint32_t Big32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Every tEXt chunk of a file as keyword and text, in order.
std::vector<std::pair<std::string, std::string>> TextChunks(const Bytes& png) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (std::size_t pos = 8; pos + 12 <= png.size(); pos += 12 + Big32(&png[pos])) {
    if (std::memcmp(&png[pos + 4], "tEXt", 4) != 0) continue;
    const std::string data(png.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                           png.begin() + static_cast<std::ptrdiff_t>(pos + 8 + Big32(&png[pos])));
    const std::size_t zero = data.find('\0');
    texts.emplace_back(data.substr(0, zero), data.substr(zero + 1));
  }
  return texts;
}

engine::RenderRequest Request(std::int32_t width, std::int32_t height, std::int32_t n = 1,
                              unsigned threads = 0, const std::atomic<bool>* stop = nullptr) {
  engine::RenderRequest request;
  request.width = width;
  request.height = height;
  request.supersampling = n;
  request.threads = threads;
  request.stop = stop;
  return request;
}

class RgbCollector : public engine::BandSink {
 public:
  bool TakeBand(const engine::RgbBand& band) noexcept override {
    rgb.insert(rgb.end(), band.rgb,
               band.rgb + std::size_t(band.rows) * std::size_t(band.width) * 3);
    return true;
  }
  Bytes rgb;
};

class PngDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetMachine();
    engine::InitComplex();
    engine::InitEngine();
    engine::InitFractalParams();
    engine::SetFractalType(1);
    engine::SetMaxIter(30);
    engine::fractalParams.bitsPerPixel = 24;
    // Distinct channels, so a swap shows.
    engine::SetOutsideRed("ITER*7");
    engine::SetOutsideGreen("ZREAL*50+X*20");
    engine::SetOutsideBlue("ZIMAG*50-Y*30");
    engine::SetInsideGreen("X*80");
  }
  void TearDown() override { engine::SetDrawingThreadCount(0); }

  static Bytes Rendered(std::int32_t width, std::int32_t height, std::int32_t n) {
    engine::RenderRequest request;
    request.width = width;
    request.height = height;
    request.supersampling = n;
    RgbCollector sink;
    EXPECT_EQ(engine::RenderPicture(request, sink), engine::RenderResult::Complete);
    return sink.rgb;
  }
};

TEST_F(PngDrawingTest, PillowReadsThePixelsAndBothChunks) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
  const testsupport::TempDirectory temp;
  const std::int32_t width = 37, height = 23, n = 2;
  ASSERT_EQ(DrawPngPicture("PICTURE.PNG", "SEAHORSE", Request(width, height, n, 3)), error::kNone);
  EXPECT_EQ(DirectoryNames(temp.path), std::vector<std::string>{"PICTURE.PNG"});
  const Bytes expected = Rendered(width, height, n);
  const std::vector<std::string> lines = PillowLines(temp.path / "PICTURE.PNG");
  ASSERT_EQ(lines.size(), 4u) << "Pillow could not read the file";
  EXPECT_EQ(lines[0], "37 23");
  std::string entry = CurrentParEntryText("SEAHORSE", "drawn by Zelvarin");
  for (std::size_t at; (at = entry.find("\r\n")) != std::string::npos;) entry.replace(at, 2, "|");
  EXPECT_EQ(lines[1], entry);
  EXPECT_EQ(lines[1].substr(0, 10), "SEAHORSE {");
  // Both ahead of the pixels, so a reader finds them without decoding the picture.
  // The entry, Software and Creation Time.
  EXPECT_TRUE(lines[2].starts_with("IHDR zvAL tEXt tEXt tEXt IDAT") ||
              lines[2].starts_with("IHDR tEXt tEXt tEXt zvAL IDAT"))
      << lines[2];
  EXPECT_EQ(lines[2].substr(lines[2].size() - 4), "IEND");
  std::string words;
  char word[8];
  for (std::size_t i = 0; i < expected.size(); i += 3) {
    std::snprintf(word, sizeof word, "%02x%02x%02x", expected[i], expected[i + 1], expected[i + 2]);
    words += (i == 0 ? "" : " ") + std::string(word);
  }
  EXPECT_EQ(lines[3], words);
}

// The text chunks as PNG wants them: LF line ends, then the standard Software and Creation Time
// keywords; the creation time is SOURCE_DATE_EPOCH's when it is set, so a gallery can be
// reproduced byte for byte.
TEST_F(PngDrawingTest, TextChunksHaveLfLinesSoftwareAndCreationTime) {
  const testsupport::TempDirectory temp;
  ::setenv("SOURCE_DATE_EPOCH", "1798885875", 1);
  ASSERT_EQ(DrawPngPicture("A.PNG", "SEAHORSE", Request(9, 4)), error::kNone);
  ::unsetenv("SOURCE_DATE_EPOCH");
  const auto texts = TextChunks(ReadFile("A.PNG"));
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].first, kPngEntryKeyword);
  EXPECT_EQ(texts[0].second.find('\r'), std::string::npos) << texts[0].second;
  EXPECT_EQ(texts[0].second.substr(0, 10), "SEAHORSE {");
  EXPECT_NE(texts[0].second.find('\n'), std::string::npos);
  EXPECT_EQ(texts[1], (std::pair<std::string, std::string>{"Software", "Zelvarin 2.10"}));
  EXPECT_EQ(texts[2], (std::pair<std::string, std::string>{"Creation Time",
                                                           "Sat, 02 Jan 2027 10:31:15 GMT"}));
  PngPictureInfo info;
  ASSERT_EQ(ReadPngPicture("A.PNG", info), PngReadStatus::Ok);
  EXPECT_EQ(info.entryText, CurrentParEntryText("SEAHORSE", "drawn by Zelvarin"));

  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  const Case cases[] = {{0, "Thu, 01 Jan 1970 00:00:00 GMT"},
                        {951782400, "Tue, 29 Feb 2000 00:00:00 GMT"},
                        {4102444799, "Thu, 31 Dec 2099 23:59:59 GMT"}};
  for (const Case& c : cases) EXPECT_EQ(CreationTimeText(c.seconds), c.text) << c.seconds;
  // A frame of a movie is the same file whichever run draws it: no creation time.
  MemorySink sink;
  PngPictureWriter writer(sink);
  const std::uint8_t rgb[3] = {1, 2, 3};
  ASSERT_TRUE(writer.Begin(1, 1, CurrentPictureValues(1, 1, 1, PictureOrigin::Offscreen), "F {}"));
  ASSERT_TRUE(writer.WriteRows(rgb, 1) && writer.Finish());
  EXPECT_EQ(TextChunks(sink.bytes).size(), 2u);
}

TEST_F(PngDrawingTest, TheChunksReadBackAsWritten) {
  const testsupport::TempDirectory temp;
  ASSERT_EQ(DrawPngPicture("A.PNG", "A", Request(9, 4, 3)), error::kNone);
  PngPictureInfo info;
  ASSERT_EQ(ReadPngPicture("a.png", info), PngReadStatus::Ok);  // any case, as DOS names are
  EXPECT_EQ(info.width, 9u);
  EXPECT_EQ(info.height, 4u);
  EXPECT_EQ(info.values.width, 9u);
  EXPECT_EQ(info.values.height, 4u);
  EXPECT_EQ(info.values.supersampling, 3);
  EXPECT_EQ(info.values.origin, PictureOrigin::Offscreen);
  engine::PersistentBlock block;
  engine::EncodePersistentBlock(engine::fractalParams, block);
  EXPECT_EQ(info.values.block, block);
  EXPECT_EQ(info.entryText, CurrentParEntryText("A", "drawn by Zelvarin"));
  EXPECT_TRUE(info.values.deepCentre.empty());
}

TEST_F(PngDrawingTest, AStoppedDrawingLeavesTheOldFileAsItWas) {
  const testsupport::TempDirectory temp;
  { std::ofstream("OLD.PNG") << "old"; }
  std::atomic<bool> stop{true};
  engine::RenderResult result = engine::RenderResult::Complete;
  EXPECT_EQ(DrawPngPicture("OLD.PNG", "OLD", Request(50, 50, 1, 0, &stop), &result), error::kNone);
  EXPECT_EQ(result, engine::RenderResult::Stopped);
  EXPECT_EQ(ReadFile("OLD.PNG"), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(DirectoryNames(temp.path), std::vector<std::string>{"OLD.PNG"});
  EXPECT_EQ(DrawPngPicture("NOWHERE/X.PNG", "X", Request(5, 5)), error::kDiskWrite);
  EXPECT_EQ(DrawPngPicture("X.PNG", "X", Request(0, 5)), error::kVesaMode);
}

// The road from a picture to its file reads nothing of the current fractal: the same picture
// gives the same bytes whatever the globals hold by then (another type, window, formulas,
// colouring settings, depth and deep view).
TEST_F(PngDrawingTest, APictureDrawsTheSameWhateverTheCurrentFractalHolds) {
  const testsupport::TempDirectory temp;
  // One creation time for both files, which may otherwise be written in different seconds.
  ::setenv("SOURCE_DATE_EPOCH", "1798885875", 1);
  engine::specialValues.potentialSlope = 700;
  engine::Picture picture = engine::PictureFromGlobals();
  picture.width = 23;
  picture.height = 17;
  picture.supersampling = 2;
  engine::BandTarget target;
  ASSERT_EQ(DrawPngPicture("A.PNG", "A", picture, target), error::kNone);

  engine::SetFractalType(3);
  engine::SetCorners(-0.1L, -0.2L, 0.3L, 0.4L);
  engine::SetMaxIter(7);
  engine::SetOutsideRed("X*3");
  engine::SetOutsideGreen("0");
  engine::SetMapFile("NONE.MAP");
  engine::fractalParams.bitsPerPixel = 8;
  engine::specialValues = engine::SpecialValues{};
  engine::specialValues.invertFactor = 2.0L;
  ASSERT_TRUE(engine::SetDeepView("-0.75", "0.1", 1e30L));
  ASSERT_EQ(DrawPngPicture("B.PNG", "A", picture, target), error::kNone);
  ::unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_EQ(ReadFile("A.PNG"), ReadFile("B.PNG"));
  EXPECT_GT(ReadFile("A.PNG").size(), 100u);
}

}  // namespace
}  // namespace shell
