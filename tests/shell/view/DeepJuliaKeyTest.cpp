// J on a deep view of the window view, walked with a key script through the built program: the
// Julia set it adopts keeps the point's digits as its parameter, and the picture saved after it
// carries them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "TempDirectory.h"
#include "engine/core/FractalParams.h"
#include "engine/deep/DeepParameter.h"
#include "engine/deep/MpfrReal.h"
#include "files/PngPicture.h"
#include "shell/ProgramRunner.h"

namespace {

using programrun::RunKeys;

// A view 2e-28 high beside the Misiurewicz point i, deep at every window size.
const char* const kDeepPar =
    "MINI {\r\n  type=MANDEL maxiter=1200\r\n"
    "  center-mag=0.0000000000000003966573851114015664541233170694779405176983/"
    "1.00000000000000412725557495122785097099203/1e28\r\n  }\r\n";

// Draw PAR File: the file dialog's third name, the first entry; the drawing ends in the view.
const std::string kDrawPar = "M D Right Right Enter Enter ";

// |text - reference| in units of the view's height.
double Gap(const std::string& text, const char* reference) {
  engine::MpfrReal a(512), b(512);
  mpfr_set_str(a, text.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(b, reference, 10, MPFR_RNDN);
  mpfr_sub(a, a, b, MPFR_RNDN);
  return std::abs(static_cast<double>(mpfr_get_ld(a, MPFR_RNDN) / 2e-28L));
}

TEST(DeepJuliaKey, JOnADeepViewKeepsThePointsDigitsAsTheJuliaParameter) {
  testsupport::TempDirectory temp;
  std::ofstream("TEST.PAR", std::ios::binary) << kDeepPar;
  // The pointer a quarter of the window right of its centre.
  RunKeys(kDrawPar + "resize:640,360 F11 mouse:480,180 J Enter P F11 M Q");
  files::PngPictureInfo info;
  ASSERT_EQ(files::ReadPngPicture("ZELVA001.PNG", info), files::PngReadStatus::Ok);
  engine::FractalParams julia;
  engine::DecodePersistentBlock(info.values.block, julia);
  EXPECT_EQ(julia.fractalType, 5);
  engine::DeepParameter parameter;
  ASSERT_TRUE(engine::ParseDeepParameterText(info.values.deepParameter, parameter))
      << info.values.deepParameter;
  EXPECT_TRUE(engine::DeepParameterHeld(parameter, julia));
  // A quarter of the window right of the centre (the window's width in heights: 16/9), on its
  // row, to a tenth of a pixel of the 360 rows.
  EXPECT_NEAR(Gap(parameter.re, "0.0000000000000003966573851114015664541233170694779405176983"),
              16.0 / 9.0 / 4.0, 0.1 / 360);
  EXPECT_LT(Gap(parameter.im, "1.00000000000000412725557495122785097099203"), 1.0 / 360);
  EXPECT_NE(info.entryText.find("params=" + parameter.re + "/" + parameter.im), std::string::npos)
      << info.entryText;
}

TEST(DeepJuliaKey, BackspaceAndShiftBackspaceAcrossTheAdoptedSetKeepItsDigits) {
  testsupport::TempDirectory temp;
  std::ofstream("TEST.PAR", std::ios::binary) << kDeepPar;
  RunKeys(kDrawPar + "resize:640,360 F11 mouse:480,180 J Enter P Backspace P Shift+Backspace P " +
          "F11 M Q");
  files::PngPictureInfo adopted;
  files::PngPictureInfo back;
  files::PngPictureInfo forward;
  ASSERT_EQ(files::ReadPngPicture("ZELVA001.PNG", adopted), files::PngReadStatus::Ok);
  ASSERT_EQ(files::ReadPngPicture("ZELVA002.PNG", back), files::PngReadStatus::Ok);
  ASSERT_EQ(files::ReadPngPicture("ZELVA003.PNG", forward), files::PngReadStatus::Ok);
  engine::FractalParams values;
  engine::DecodePersistentBlock(back.values.block, values);
  // Back: the deep Mandelbrot view, without the Julia parameter.
  EXPECT_EQ(values.fractalType, 1);
  EXPECT_EQ(back.values.deepParameter, "");
  EXPECT_NE(back.entryText.find("center-mag="), std::string::npos) << back.entryText;
  // Forward: the Julia set with its digits, as adopted.
  engine::DecodePersistentBlock(forward.values.block, values);
  EXPECT_EQ(values.fractalType, 5);
  EXPECT_FALSE(adopted.values.deepParameter.empty());
  EXPECT_EQ(forward.values.deepParameter, adopted.values.deepParameter);
  EXPECT_EQ(forward.values.block, adopted.values.block);
}

}  // namespace
