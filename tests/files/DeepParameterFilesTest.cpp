// Julia parameters with more digits than 80 bits in parameter files and PNG pictures: read
// whole from `params=`, written back with every digit, carried in the values chunk only when
// they hold more than the 80-bit parameters, and refused with a reason when damaged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "TempDirectory.h"
#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/core/Picture.h"
#include "engine/deep/DeepParameter.h"
#include "engine/deep/DeepView.h"
#include "files/ParFile.h"
#include "files/PngPicture.h"

namespace files {
namespace {

using engine::deepParameter;
using engine::fractalParams;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// A Julia parameter of a period-40 minibrot's nucleus, 1e-29 across: 60 decimals each.
const std::string kRe = "0.000000000000000396657385111401566454123317069477940517698301";
const std::string kIm = "1.000000000000004127255574951227850970992030000000000000000001";

class DeepParameterFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::InitEngine();
    engine::InitFractalParams();
    engine::ClearDeepView();
    deepParameter = engine::DeepParameter{};
    ResetParFile();
    engine::SetWindow(0, 0, 640, 480);
  }
  void TearDown() override {
    ResetParFile();
    engine::ClearDeepView();
    deepParameter = engine::DeepParameter{};
  }
  testsupport::TempDirectory dir;
};

TEST_F(DeepParameterFilesTest, ParamsKeepEveryDigitAndAreWrittenBackWhole) {
  // Beyond the 255 characters a line keeps: the value is taken whole.
  const std::string longRe = kRe + std::string(300, '7');
  WriteBytes("J.PAR", "julia {\r\n type=julia-power maxiter=900\r\n params=" + longRe + "/" + kIm +
                          "/3 }\r\n");
  ReadParEntry("J.PAR", 1);
  EXPECT_EQ(parFile.entryFault, "");
  ASSERT_TRUE(engine::DeepParameterHeldNow());
  EXPECT_EQ(deepParameter.re, longRe);
  EXPECT_EQ(deepParameter.im, kIm);
  // The 80-bit parameters as params= always read them; the third one too.
  EXPECT_EQ(fractalParams.params[0], std::strtold(longRe.c_str(), nullptr));
  EXPECT_EQ(fractalParams.params[1], std::strtold(kIm.c_str(), nullptr));
  EXPECT_EQ(fractalParams.params[2], 3.0L);

  WriteParEntry("W.PAR", "BACK", "back");
  const std::string text = ReadBytes("W.PAR");
  EXPECT_NE(text.find("params=" + longRe + "/" + kIm + "/3.00000000000000\r\n"), std::string::npos)
      << text;
  engine::InitFractalParams();
  deepParameter = engine::DeepParameter{};
  ReadParEntry("W.PAR", 1);
  ASSERT_TRUE(engine::DeepParameterHeldNow());
  EXPECT_EQ(deepParameter.re, longRe);
  EXPECT_EQ(deepParameter.im, kIm);
}

TEST_F(DeepParameterFilesTest, ParamsOfFewDigitsAndMovedParametersKeepNoDeepParameter) {
  // 19 significant digits are an 80-bit parameter, written back as it always was.
  WriteBytes("S.PAR", "s {\r\n type=julia params=0.1234567890123456789/-0.5 }\r\n");
  ReadParEntry("S.PAR", 1);
  EXPECT_FALSE(deepParameter.active);
  WriteParEntry("W.PAR", "S", "s");
  EXPECT_NE(ReadBytes("W.PAR").find("params=0.12345678901235/-0.50000000000000\r\n"),
            std::string::npos);
  // A parameter set afterwards leaves the deep one behind.
  WriteBytes("D.PAR", "d {\r\n type=julia params=" + kRe + "/" + kIm + " }\r\n");
  ReadParEntry("D.PAR", 1);
  ASSERT_TRUE(engine::DeepParameterHeldNow());
  engine::SetParams(0.25L, 0.5L, 0.0L, 0.0L);
  EXPECT_FALSE(engine::DeepParameterHeldNow());
  EXPECT_FALSE(engine::PictureHoldsDeepParameter(engine::PictureFromGlobals()));
}

TEST_F(DeepParameterFilesTest, AParamsFieldOfDeepDigitsThatIsNoNumberIsRefused) {
  struct Case {
    const char* value;
    const char* fault;
  };
  const Case cases[] = {
      {"0.12345678901234567890123x/0.5", "params: its first value is not a number"},
      {"0.5/1.2345678901234567890123.4", "params: its second value is not a number"},
      {"0.5/--12345678901234567890123", "params: its second value is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    engine::SetParams(0.25L, 0.5L, 0.0L, 0.0L);
    WriteBytes("B.PAR", std::string("b {\r\n params=") + c.value + " }\r\n");
    ReadParEntry("B.PAR", 1);
    EXPECT_EQ(parFile.entryFault, c.fault);
    EXPECT_FALSE(deepParameter.active);
    // The parameters stay as they were.
    EXPECT_EQ(fractalParams.params[0], 0.25L);
    EXPECT_EQ(fractalParams.params[1], 0.5L);
  }
  // A short field that is no number is read as it always was.
  WriteBytes("O.PAR", "o {\r\n type=julia params=0.3x/0.6 }\r\n");
  ReadParEntry("O.PAR", 1);
  EXPECT_EQ(parFile.entryFault, "");
}

TEST_F(DeepParameterFilesTest, APngCarriesTheDeepParameterOnlyWhenThereIsOne) {
  engine::SetFractalType(5);
  const PictureValues plain = CurrentPictureValues(64, 48, 1, PictureOrigin::Offscreen);
  EXPECT_EQ(plain.deepParameter, "");
  const std::vector<std::uint8_t> plainBytes = EncodePictureValues(plain);
  EXPECT_EQ(std::string(plainBytes.begin(), plainBytes.end()).find("PARM"), std::string::npos);

  WriteBytes("D.PAR", "d {\r\n type=julia params=" + kRe + "/" + kIm + " }\r\n");
  ReadParEntry("D.PAR", 1);
  const PictureValues values = CurrentPictureValues(64, 48, 1, PictureOrigin::Offscreen);
  EXPECT_EQ(values.deepParameter, kRe + "/" + kIm);
  PictureValues back;
  ASSERT_EQ(DecodePictureValues(EncodePictureValues(values), back), PngReadStatus::Ok);
  engine::InitFractalParams();
  deepParameter = engine::DeepParameter{};
  ApplyPictureValues(back);
  ASSERT_TRUE(engine::DeepParameterHeldNow());
  EXPECT_EQ(deepParameter.re, kRe);
  EXPECT_EQ(deepParameter.im, kIm);
  // Without the field the picture draws its 80-bit parameter and holds no deep one.
  PictureValues flat = back;
  flat.deepParameter.clear();
  EXPECT_FALSE(engine::PictureHoldsDeepParameter(PictureOfValues(flat)));
}

TEST_F(DeepParameterFilesTest, ADamagedParameterFieldIsRefused) {
  WriteBytes("D.PAR", "d {\r\n type=julia params=" + kRe + "/" + kIm + " }\r\n");
  ReadParEntry("D.PAR", 1);
  const std::string fields[] = {
      "",                                 // empty
      kRe,                                // one coordinate
      kRe + "/" + kIm + "x",              // not a number
      "0.5/0.25",                         // no deep digits
      "0.1" + kRe.substr(3) + "/" + kIm,  // another parameter than the block's roundings
      "1" + kRe + "/" + kIm,
  };
  for (const std::string& field : fields) {
    SCOPED_TRACE(field);
    PictureValues values = CurrentPictureValues(64, 48, 1, PictureOrigin::Offscreen);
    values.deepParameter = field;
    std::vector<std::uint8_t> bytes = EncodePictureValues(values);
    if (field.empty()) {
      const std::uint8_t empty[8] = {'P', 'A', 'R', 'M', 0, 0, 0, 0};
      bytes.insert(bytes.end(), empty, empty + 8);
    }
    PictureValues back;
    EXPECT_EQ(DecodePictureValues(bytes, back), PngReadStatus::BadDeepParameter);
  }
}

}  // namespace
}  // namespace files
