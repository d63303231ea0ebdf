// The picture view's N key, walked with key scripts through the built program: it lands on the
// minibrot nearest the pointer, whose nucleus the test finds by its own Newton search, in one
// new view that Backspace leaves; the bell rings where there is none.
#include "shell/view/MinibrotZoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "NucleusNewton.h"
#include "TempDirectory.h"
#include "engine/iterate/IterationFormulas.h"
#include "files/PngPicture.h"
#include "host/headless/HeadlessFrontEnd.h"
#include "shell/PictureViewFixture.h"
#include "shell/ProgramRunner.h"
#include "shell/view/PictureView.h"
#include "shell/view/ViewHistory.h"

namespace {

using programrun::RunKeys;
using programrun::ValuesOf;

// The deep view a PNG carries: centre texts and magnification.
struct CarriedView {
  std::string x, y;
  long double magnification = 0.0L;
  int maxIter = 0;
};

CarriedView ViewOf(const std::string& name) {
  CarriedView view;
  files::PngPictureInfo info;
  EXPECT_EQ(files::ReadPngPicture(name, info), files::PngReadStatus::Ok) << name;
  const std::string& text = info.values.deepCentre;
  const std::size_t first = text.find('/');
  const std::size_t second = text.find('/', first + 1);
  if (second == std::string::npos) {
    ADD_FAILURE() << name << " holds no deep view";
    return view;
  }
  view.x = text.substr(0, first);
  view.y = text.substr(first + 1, second - first - 1);
  view.magnification = std::strtold(text.c_str() + second + 1, nullptr);
  engine::FractalParams params;
  engine::DecodePersistentBlock(info.values.block, params);
  view.maxIter = static_cast<decltype(view.maxIter)>(params.maxIter);
  return view;
}

double Gap(const std::string& text, const engine::MpfrReal& value, long double unit) {
  engine::MpfrReal a(nucleustest::kTestBits);
  mpfr_set_str(a, text.c_str(), 10, MPFR_RNDN);
  mpfr_sub(a, a, value, MPFR_RNDN);
  return std::fabs(static_cast<double>(mpfr_get_ld(a, MPFR_RNDN) / unit));
}

// A view 2e-28 high beside the Misiurewicz point i, deep at 320 x 200; a minibrot of period 40
// lies near its centre, about a fifteenth of the view across.
const char* const kDeepPar =
    "MINI {\r\n  type=MANDEL maxiter=1200\r\n"
    "  center-mag=0.0000000000000003966573851114015664541233170694779405176983/"
    "1.00000000000000412725557495122785097099203/1e28\r\n  }\r\n";

// Draw PAR File: the file dialog's third name, the first entry; the drawing ends in the view.
const std::string kDrawPar = "M D Right Right Enter Enter ";

TEST(MinibrotZoom, NLandsOnTheNucleusNearThePointerInOneViewThatBackspaceLeaves) {
  testsupport::TempDirectory temp;
  std::ofstream("TEST.PAR", std::ios::binary) << kDeepPar;
  // The pointer 10 pixels right of and 5 above the centre of the 320 x 200 picture.
  RunKeys(kDrawPar + "P mouse:170,95 N P Backspace P M Q");
  const CarriedView before = ViewOf("ZELVA001.PNG");
  const CarriedView found = ViewOf("ZELVA002.PNG");
  const CarriedView back = ViewOf("ZELVA003.PNG");
  // The test's own Newton search of period 40 from the view's centre.
  nucleustest::Nucleus own;
  nucleustest::OwnNewton(before.x, before.y, 40, 2, own);
  // To the found view's precision: its digits lie within a ten-millionth of its height, so
  // far within one of its pixels.
  const long double pixel = 2.0L / found.magnification / 200.0L;
  EXPECT_LT(Gap(found.x, own.x, pixel), 1e-3) << found.x;
  EXPECT_LT(Gap(found.y, own.y, pixel), 1e-3) << found.y;
  // The minibrot fills the view: some 11 times deeper than the view it was seen in.
  EXPECT_GT(found.magnification, 8.0L * before.magnification);
  EXPECT_LT(found.magnification, 15.0L * before.magnification);
  // Its period asks for more iterations than the view had.
  EXPECT_EQ(found.maxIter, 40 * shell::kIterationsPerPeriod);
  // One view in the history: Backspace is back where N started.
  EXPECT_EQ(back.x, before.x);
  EXPECT_EQ(back.y, before.y);
  EXPECT_EQ(back.magnification, before.magnification);
  EXPECT_EQ(back.maxIter, 1200);
}

TEST(MinibrotZoom, NFromAShallowViewFindsThePeriodThreeIslandAndStaysWhereThereIsNone) {
  testsupport::TempDirectory temp;
  // The default MANDEL at 320 x 200 (-2..1 wide): pixel (26, 100) lies beside the island of
  // period 3 at -1.7549; pixel (319, 0) at 1 + 1.5i is far from the set.
  const programrun::Outcome outcome = programrun::RunZelvarin(
      "none",
      "F D Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter "
      "mouse:319,0 N S mouse:26,100 N S M Q");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const engine::FractalParams unmoved = ValuesOf("ZELVA001.FRA");
  EXPECT_EQ(unmoved.xMin, -2.0L);
  EXPECT_EQ(unmoved.xMax, 1.0L);
  const engine::FractalParams island = ValuesOf("ZELVA002.FRA");
  nucleustest::Nucleus own;
  nucleustest::OwnNewton("-1.75", "0", 3, 2, own);
  const long double centre = (island.xMin + island.xMax) / 2.0L;
  // To a thousandth of a pixel of the 200 rows.
  const double pixel = static_cast<double>(island.yMax - island.yMin) / 200.0;
  EXPECT_NEAR(static_cast<double>(centre - mpfr_get_ld(own.x, MPFR_RNDN)), 0.0, pixel * 1e-3);
  EXPECT_NEAR(static_cast<double>(island.yMin + island.yMax), 0.0, 1e-15);
  // Three sizes (about 0.019 each) high.
  EXPECT_NEAR(static_cast<double>(island.yMax - island.yMin), 0.057, 0.002);
}

using MinibrotBellTest = pictureview_test::PictureViewTest;

TEST_F(MinibrotBellTest, NRingsTheBellAndKeepsTheViewWhereThereIsNoMinibrot) {
  struct Case {
    const char* name;
    std::uint16_t type;
    long double xMin, yMin, xMax, yMax;
  };
  const Case cases[] = {
      // Without a mouse N searches about the picture's centre, here 3 + 3i.
      {"MANDEL far from the set", 1, 2.0L, 2.0L, 4.0L, 4.0L},
      {"JULIA has no minibrots", 5, -2.0L, -1.5L, 2.0L, 1.5L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowPicture(1);
    engine::SetFractalType(c.type);
    engine::SetCorners(c.xMin, c.yMin, c.xMax, c.yMax);
    engine::SetMaxIter(50);
    engine::SelectFormula();
    shell::shellState.pictureValid = true;
    shell::viewHistory.Clear();
    const std::uint32_t bells = platform::BellCount();
    std::string error;
    const auto keys = host::MakeHeadlessFrontEnd("N Esc", error);
    ASSERT_TRUE(keys) << error;
    platform::AttachFrontEnd(keys.get());
    shell::ViewPicture();
    platform::AttachFrontEnd(nullptr);
    EXPECT_EQ(platform::BellCount(), bells + 1);
    EXPECT_EQ(shell::viewHistory.Size(), 0u);
    EXPECT_EQ(engine::fractalParams.xMin, c.xMin);
    EXPECT_EQ(engine::fractalParams.yMax, c.yMax);
  }
}

}  // namespace
