/*
 * Drives the value dialogs from scripted keystrokes and compares the text screen, the dialogs'
 * results and the global engine and shell state with fixed expectations. A script is one string of
 * key names, quoted text and snap:name marks; it is handed over before the dialog is called, and
 * the dialog then runs to its end on those keys. Screens taken at the marks are read back by name
 * afterwards, by one-based row and column. Because the dialogs write into shared globals such as
 * fractalParams and shellState, tests that loop over cases call Reset or set those globals again
 * before each round.
 */
#include "shell/menu/ValueDialogs.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/core/FractalTypeTable.h"
#include "engine/deep/DeepParameter.h"
#include "engine/deep/DeepView.h"
#include "engine/iterate/FunctionTable.h"
#include "shell/DialogFixture.h"
#include "tui/TextHelpers.h"

namespace dialogtest {
namespace {

using engine::fractalParams;
using platform::Extended;

// Each token is followed by a blank, the last one too, so results can be joined to further script
// text directly. A count of 0 gives an empty string, which the type without extra fields relies
// on.
std::string Repeat(std::string_view token, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += token;
    out += ' ';
  }
  return out;
}

// The six number fields that open the Input Values dialog, all left at their defaults.
const std::string kSixDefaults = Repeat("Enter", 6);
// Fast style, no preview, no inversion, no picture.
const std::string kPlainEnding = "Enter Enter Enter Enter ";

// Input Values window positions are screen column x + 1, row y + 1.
std::string InputPrompt(const Screen& screen, int windowRow) {
  // Columns 3 to 10 on the screen are window columns 2 to 9, so the result is eight characters, as
  // long as "Red   : ".
  return RowText(screen, windowRow + 1, 3, 10);
}

// Run returns what the dialog returned: true when the last question is accepted, false when it is
// answered with n.
class InputValuesTest : public DialogTest {
 protected:
  bool Run(std::string_view script) {
    Script(script);
    const bool result = shell::InputValuesDialog();
    // A dialog that asks fewer questions than the script answers would leave keys over. This check
    // therefore also proves the number of fields, even where a test never looks at the screen.
    EXPECT_TRUE(AllKeysTaken());
    return result;
  }
};

// formulaFields counts outside and inside formulas together: 2 is one red formula for each, 6 is
// red, green and blue for each.
struct DepthCase {
  std::uint16_t selectedMode;
  int formulaFields;
  std::vector<std::string> promptsFromRow5;  // columns 2..9 of window rows 5, 6, ...
};

TEST_F(InputValuesTest, AsksTheGreenAndBlueFormulasOnlyAboveEightBits) {
  // A blank entry stands for a heading row: the heading's text starts further right than the eight
  // columns compared.
  const std::string blank(8, ' ');
  const DepthCase cases[] = {
      {1, 2, {blank, "Red   : ", blank, "Red   : ", "Draw (N)", "Draw wit", "Drawing "}},
      {6,
       6,
       {blank, "Red   : ", "Green : ", "Blue  : ", blank,
        "Red   : ", "Green : ", "Blue  : ", "Draw (N)"}},
      {16,
       6,
       {blank, "Red   : ", "Green : ", "Blue  : ", blank,
        "Red   : ", "Green : ", "Blue  : ", "Draw (N)"}},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.selectedMode);
    Reset({});
    shell::shellState.selectedMode = c.selectedMode;
    // The number of Enters has to fit the mode exactly. Mode 1 takes 6 + 2 + 4 + 1 = 13 and modes
    // 6 and 16 take 6 + 6 + 4 + 1 = 17, the last Enter accepting the drawing. The snapshot is
    // taken just before that one, while all prompts are still up.
    EXPECT_TRUE(
        Run(kSixDefaults + Repeat("Enter", c.formulaFields) + kPlainEnding + "snap:end Enter"));
    const Screen& screen = Snap("end");
    for (std::size_t i = 0; i < c.promptsFromRow5.size(); ++i) {
      EXPECT_EQ(InputPrompt(screen, 5 + static_cast<int>(i)), c.promptsFromRow5[i])
          << "row " << 5 + i;
    }
    // Screen row 6 is window row 5, the first blank entry of the lists above.
    EXPECT_NE(RowText(screen, 6).find(" Parser when calculated Iter < Max Iteration OUTSIDE"),
              std::string::npos);
  }
}

// The heading row follows from the prompts: 5 plus their number. JULIA has a blank heading row and
// two labels, so its outside heading lies at 5 + 3 = 8.
struct TypeCase {
  std::uint16_t type;
  int extraFields;                   // functions and parameters asked
  int outsideHeaderRow;              // window row of the outside formula heading
  std::vector<std::string> prompts;  // window rows 5 up to the heading, columns 2..11
};

TEST_F(InputValuesTest, AsksFunctionsAndLabelledParametersOfTheType) {
  const TypeCase cases[] = {
      {1, 0, 5, {}},                                                  // MANDEL: nothing between
      {5, 2, 8, {std::string(10, ' '), "REAL      ", "IMAGINARY "}},  // JULIA
      {25, 1, 6, {"Function t"}},                                     // FN(Z*Z)
      {7, 3, 9, {std::string(10, ' '), "REAL      ", "IMAGINARY ", "POWER     "}},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.type);
    Reset({});
    engine::SetFractalType(c.type);
    // Set after the type is chosen, so that nothing the choice writes can replace them. Four
    // different values also show a parameter that ended up in another one's place.
    fractalParams.params = {1.5L, 2.5L, 3.5L, 4.5L};
    // The two Enters after the extra fields answer the outside and inside red formulas.
    EXPECT_TRUE(Run(kSixDefaults + Repeat("Enter", c.extraFields) + "Enter Enter " + kPlainEnding +
                    "snap:end Enter"));
    const Screen& screen = Snap("end");
    for (std::size_t i = 0; i < c.prompts.size(); ++i) {
      EXPECT_EQ(RowText(screen, 6 + static_cast<int>(i), 3, 12), c.prompts[i]);
    }
    EXPECT_NE(RowText(screen, c.outsideHeaderRow + 1).find("OUTSIDE"), std::string::npos);
    // Parameters that were not asked keep their values.
    const engine::FractalTypeEntry& entry = engine::FractalType(c.type);
    const std::array<long double, 4> before = {1.5L, 2.5L, 3.5L, 4.5L};
    for (std::size_t i = 0; i < 4; ++i) {
      // An empty label means the dialog has no field for that parameter. For type 7 only the
      // fourth one, 4.5, is compared here.
      if (entry.labels[i].empty()) {
        EXPECT_EQ(fractalParams.params[i], before[i]) << i;
      }
    }
  }
}

// The keys answer, in order, the maximum iteration, the bailout, xMin, xMax, yMin and yMax, then
// two formulas, the style (n), preview (y), inversion (y), the picture question and the final
// acceptance.
TEST_F(InputValuesTest, AcceptingAppliesTheAnswersAndKeepsTheLow16BitsOfMaxIteration) {
  graphics::activeMapName.Assign("MYMAP.MAP");
  // Starts at 1 so that the answer n, which stores 0, shows as a change.
  fractalParams.drawStyle = 1;
  EXPECT_TRUE(
      Run("Del \"65636\" Enter Del \"8\" Enter Del \"-1\" Enter Del \"1\" Enter "
          "Del \"-0.5\" Enter Del \"0.5\" Enter Enter Enter n y y Enter Enter"));
  // 65636 - 65536 = 100: what remains of the typed number in 16 bits.
  EXPECT_EQ(fractalParams.maxIter, 100);
  EXPECT_EQ(fractalParams.bailout, 8.0L);
  EXPECT_EQ(fractalParams.xMin, -1.0L);
  EXPECT_EQ(fractalParams.xMax, 1.0L);
  EXPECT_EQ(fractalParams.yMin, -0.5L);
  EXPECT_EQ(fractalParams.yMax, 0.5L);
  EXPECT_EQ(fractalParams.drawStyle, 0);
  EXPECT_EQ(fractalParams.previewFirst, 1);
  EXPECT_EQ(fractalParams.invert, 1);
  // Acceptance copies the name of the active colour map into the parameters; the test for
  // declining finds mapFile still empty.
  EXPECT_EQ(fractalParams.mapFile.view(), "MYMAP.MAP");
  EXPECT_EQ(shell::shellState.savePictureName.view(), "");
}

// The dialog writes its answers at two moments. Formulas, preview and inversion are stored as they
// are given and survive the closing n, while the numbers, the draw style and the map name wait for
// acceptance.
TEST_F(InputValuesTest, DecliningKeepsTheFormulasAndChoicesButNotTheNumbers) {
  graphics::activeMapName.Assign("MYMAP.MAP");
  fractalParams.drawStyle = 1;
  const std::string redBefore(fractalParams.outsideRed.view());
  EXPECT_FALSE(
      Run("Del \"200\" Enter " + Repeat("Enter", 5) + "Del \"iter*2\" Enter Enter n y y Enter n"));
  EXPECT_EQ(fractalParams.maxIter, 50);
  EXPECT_EQ(fractalParams.drawStyle, 1);
  EXPECT_EQ(fractalParams.mapFile.view(), "");
  EXPECT_NE(fractalParams.outsideRed.view(), redBefore);
  // A stored formula is not the typed text: its number comes back with four decimals, so "iter*2"
  // reads ITER*2.0000 once blanks and case are evened out.
  EXPECT_EQ(tui::StripBlanksUpper(fractalParams.outsideRed.view()), "ITER*2.0000");
  EXPECT_EQ(fractalParams.previewFirst, 1);
  EXPECT_EQ(fractalParams.invert, 1);
  // The Actual Values are shown again (window (1,2)-(80,25)).
  EXPECT_EQ(RowText(4, 3, 20), "Max Iteration : 50");
}

TEST_F(InputValuesTest, ARefusedOrEmptyFormulaIsAskedAgainInPlace) {
  // Four formula answers fill two fields. "1..5" is refused, the emptied field is refused,
  // "iter*3" becomes the outside formula and only then does "5" reach the inside one. Had a
  // refusal moved on to the next field, the two results would be shifted.
  EXPECT_TRUE(Run(kSixDefaults +
                  "Del \"1..5\" Enter Del Enter Del \"iter*3\" Enter Del \"5\" Enter " +
                  kPlainEnding + "Enter"));
  EXPECT_EQ(tui::StripBlanksUpper(fractalParams.outsideRed.view()), "ITER*3.0000");
  EXPECT_EQ(tui::StripBlanksUpper(fractalParams.insideRed.view()), "5.0000");
}

TEST_F(InputValuesTest, CornersLeftAsOfferedKeepTheirValueWhereTheTextsWouldLoseTheWindow) {
  // Nothing is typed, so any change in the corners can come only from the dialog reading its own
  // offered text back.
  const std::string enterThrough = kSixDefaults + "Enter Enter " + kPlainEnding + "Enter";
  struct Case {
    const char* name;
    bool deep;
    Extended xMin, xMax;
  };
  // A deep view 1e-21 wide, its 80-bit corners one number in x and in y; and a plain window
  // one 80-bit step wide, whose two 18-decimal texts are the same.
  const Case cases[] = {
      {"a deep view", true, 0.0L, 0.0L},
      {"a window one step wide", false, 0.1L, std::nextafter(0.1L, 1.0L)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case leaves a deep view held, which must be gone before the plain window is set.
    engine::ClearDeepView();
    if (c.deep) {
      ASSERT_TRUE(engine::SetDeepView("-0.7531249999999999999347361325",
                                      "0.1050000000000000000259229442", 7.870610804782742023e20L,
                                      4.0L / 3.0L));
    } else {
      // The order is xMin, yMin, xMax, yMax. One step at 0.1 is about 7e-21, far below the 1e-18
      // that eighteen decimals resolve, so both x texts are equal and reading them back would give
      // a window without width.
      engine::SetCorners(c.xMin, -1.0L, c.xMax, 1.0L);
    }
    const engine::FractalParams before = fractalParams;
    EXPECT_TRUE(Run(enterThrough));
    EXPECT_EQ(fractalParams.xMin, before.xMin);
    EXPECT_EQ(fractalParams.xMax, before.xMax);
    EXPECT_EQ(fractalParams.yMin, before.yMin);
    EXPECT_EQ(fractalParams.yMax, before.yMax);
    EXPECT_EQ(engine::DeepViewHeld(), c.deep);
  }
}

// Parameter fields left as offered keep the parameter whole: a deep Julia parameter, and one
// whose 14 offered decimals would round it, stay; a parameter typed anew replaces it.
TEST_F(InputValuesTest, ParametersLeftAsOfferedKeepTheirValue) {
  // The real part has 29 decimals. Fourteen of them would end at -0.12345678901234, so reading the
  // offered text back would visibly change the value.
  const std::string re = "-0.12345678901234567890123456789", im = "0.75";
  struct Case {
    const char* name;
    const char* paramKeys;
    bool kept;
  };
  const Case cases[] = {
      {"left as offered", "Enter Enter ", true},
      {"the first typed anew", "Del \"0.5\" Enter Enter ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::SetFractalType(5);
    // The 80-bit parameter and the deep one are set from the same digits, so both describe the
    // same number before the dialog opens.
    engine::SetParams(std::strtold(re.c_str(), nullptr), 0.75L, 0.0L, 0.0L);
    ASSERT_TRUE(engine::MakeDeepParameter(re, im, engine::deepParameter));
    const engine::FractalParams before = fractalParams;
    EXPECT_TRUE(Run(kSixDefaults + c.paramKeys + "Enter Enter " + kPlainEnding + "Enter"));
    // Compares two truth values, so the second case demands a change: after 0.5 is typed the old
    // number must be gone.
    EXPECT_EQ(fractalParams.params[0] == before.params[0], c.kept);
    EXPECT_EQ(fractalParams.params[1], before.params[1]);
    // Retyping one of the two parts is enough to drop the deep parameter, although the other was
    // left as offered.
    EXPECT_EQ(engine::DeepParameterHeldNow(), c.kept);
  }
  // This is a global, so what the loop left in it is cleared for whatever runs next.
  engine::deepParameter = engine::DeepParameter{};
}

// Both x corners are given as 0.5. The refusal comes only after yMax has been answered, Space
// closes the message, and asking resumes at xMin, not at the maximum iteration. The refused 0.5 is
// offered again, so Enter keeps it for xMin and only xMax is typed anew.
TEST_F(InputValuesTest, CornersWithoutWidthOrHeightAreRefusedWithAMessageAndAskedAgain) {
  EXPECT_TRUE(
      Run("Enter Enter Del \"0.5\" Enter Del \"0.5\" Enter Enter Enter snap:refused Space " +
          std::string("Enter Del \"1\" Enter Enter Enter Enter Enter ") + kPlainEnding + "Enter"));
  EXPECT_TRUE(ScreenHolds(Snap("refused"), "These Corners give no Window !"));
  EXPECT_EQ(fractalParams.xMin, 0.5L);
  EXPECT_EQ(fractalParams.xMax, 1.0L);
  EXPECT_EQ(fractalParams.yMin, -1.5L);
  EXPECT_EQ(fractalParams.yMax, 1.5L);
}

TEST_F(InputValuesTest, AnExistingPictureNameOrAnEmptyOneIsAskedAgain) {
  // The temporary stream closes at the end of the statement, so the file exists before the dialog
  // looks for it. "moon" must meet it in spite of the other case and the extension left out.
  std::ofstream("MOON.PCX") << "x";
  // After y for a picture, a bare Enter gives the empty name, "moon" is refused and "sun" is
  // taken. No Del is needed in between: a refused name does not run into the next one.
  EXPECT_TRUE(Run(kSixDefaults + "Enter Enter Enter Enter Enter y Enter \"moon\" Enter "
                                 "\"sun\" Enter Enter"));
  EXPECT_EQ(shell::shellState.savePictureName.view(), "sun");
}

TEST_F(InputValuesTest, APictureNameKeepsOnlyItsNamePartAndAWildcardOneIsAskedAgain) {
  // Both wildcard characters are tried before "../qq", whose directory part is cut off instead of
  // being refused.
  EXPECT_TRUE(Run(kSixDefaults + "Enter Enter Enter Enter Enter y Enter \"A*\" Enter "
                                 "\"B?\" Enter \"../qq\" Enter Enter"));
  EXPECT_EQ(shell::shellState.savePictureName.view(), "qq");
}

struct StyleCase {
  const char* keys;  // from the style question up to the inversion question
  int style;
  int previewFirst;
  long double rotateX, rotateY;
};

// Style 1 and style 0 are followed by the preview question, style 3 by none and style 2 by two
// angles. A wrong follow-up question would swallow keys meant for inversion, picture or
// acceptance.
TEST_F(InputValuesTest, TheStyleDecidesWhetherPreviewOrSphereDegreesAreAsked) {
  const StyleCase cases[] = {
      {"Enter Enter", 1, 0, 0.0L, 0.0L},
      {"f y", 1, 1, 0.0L, 0.0L},
      {"N y", 0, 1, 0.0L, 0.0L},
      {"Down p", 3, 0, 0.0L, 0.0L},  // an arrow's scan code 50h is not the letter P
      {"s Del \"30\" Enter Del \"-45.5\" Enter", 2, 0, 30.0L, -45.5L},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.keys);
    Reset({});
    // The three closing Enters answer inversion, picture and the final question; the preview
    // answer or the degrees are already part of the case's keys.
    EXPECT_TRUE(Run(kSixDefaults + "Enter Enter " + c.keys + " Enter Enter Enter"));
    EXPECT_EQ(fractalParams.drawStyle, c.style);
    EXPECT_EQ(fractalParams.previewFirst, c.previewFirst);
    EXPECT_EQ(fractalParams.rotateX, c.rotateX);
    EXPECT_EQ(fractalParams.rotateY, c.rotateY);
  }
}

TEST_F(InputValuesTest, SphereDegreesAreKeptEvenWhenTheDrawingIsDeclined) {
  // The final n turns the drawing down after both angles were entered, so the angles join the
  // values stored at once while the style s is dropped.
  EXPECT_FALSE(Run(kSixDefaults + "Enter Enter s Del \"30\" Enter Del \"45\" Enter Enter Enter n"));
  EXPECT_EQ(fractalParams.rotateX, 30.0L);
  EXPECT_EQ(fractalParams.rotateY, 45.0L);
  EXPECT_EQ(fractalParams.drawStyle, 0);
}

TEST_F(InputValuesTest, FunctionsAreAskedAgainWhenEmptyAndSetOnAcceptance) {
  engine::SetFractalType(26);  // FN*FN: two functions
  // Del and Enter send an empty function name, which is asked again in the same field; "sin"
  // therefore still lands in the first function and "cos" in the second. Lower case gives the same
  // codes as the upper-case names looked up below.
  EXPECT_TRUE(Run(kSixDefaults + "Del Enter Del \"sin\" Enter Del \"cos\" Enter Enter Enter " +
                  kPlainEnding + "Enter"));
  EXPECT_EQ(fractalParams.functionCodes[0], engine::FunctionCodeByName("SIN"));
  EXPECT_EQ(fractalParams.functionCodes[1], engine::FunctionCodeByName("COS"));
}

// Actual Values window (1,2)-(80,25): window position (x, y) is screen column x + 1, row y + 2.
class ActualValuesTest : public DialogTest {};

TEST_F(ActualValuesTest, ShowsEveryValueWithItsDecimals) {
  engine::SetFractalType(7);  // JULIA-POWER: three labelled parameters
  fractalParams.maxIter = 300;
  fractalParams.bailout = 4.0L;
  fractalParams.xMin = -2.0L;
  fractalParams.xMax = 2.0L;
  fractalParams.yMin = -1.5L;
  fractalParams.yMax = 1.25L;
  // The fourth value is set to 9 although this type has no label for it, so a row shown by mistake
  // would not be blank.
  fractalParams.params = {0.325L, -0.043L, 2.0L, 9.0L};
  fractalParams.functionCodes = {engine::FunctionCodeByName("SIN"),
                                 engine::FunctionCodeByName("COS"), 13, 13};
  fractalParams.mapFile.Assign("DEFAULT.MAP");
  fractalParams.drawStyle = 2;
  fractalParams.rotateX = 12.5L;
  fractalParams.rotateY = -3.0L;
  fractalParams.calcPosX = 17;
  fractalParams.calcPosY = 23;
  shell::shellState.selectedMode = 7;  // 640 x 480 at 15 bits
  // Shown as minutes, seconds and hundredths: 75.4 seconds are 1 minute, 15 seconds and 40
  // hundredths, "1.15:40".
  shell::shellState.calcTotal = 75.4L;
  shell::actualValuesWindow.Open();
  shell::ShowActualValues();

  struct Expected {
    int x, y;
    std::string text;
  };
  // The decimals differ by kind: 6 for the bailout, 18 for corners, 16 for parameters and 8 for
  // angles. The character F8h is the degree sign of the PC's code page 437.
  const Expected rows[] = {
      {2, 1, "Fractal Typ   : JULIA-POWER"},
      {38, 1, "Calculation Time : 1.15:40"},
      {2, 2, "Max Iteration : 300"},
      {38, 2, "Bailout       : 4.000000"},
      {2, 3, "Resolution    :  640x 480"},
      {38, 3, "Colors        : 32678 colors   "},
      {2, 4, "MAP file      : DEFAULT.MAP"},
      {2, 5, "Function F1(Z) : SIN"},
      {38, 5, "Function F2(Z) : COS"},
      {2, 7, "xmin : -2.000000000000000000"},
      {38, 7, "xmax : 2.000000000000000000"},
      {2, 8, "ymin : -1.500000000000000000"},
      {38, 8, "ymax : 1.250000000000000000"},
      {2, 10, "REAL      0.3250000000000000"},
      {38, 10, "IMAGINARY -0.0430000000000000"},
      {2, 11, "POWER     2.0000000000000000"},
      {2, 20, "Calc at posx : 17"},
      {38, 20, "Calc at posy : 23"},
      {2, 21, "X-Axis       : 12.50000000\xF8"},
      {38, 21, "Y-Axis       : -3.00000000\xF8"},
  };
  const Screen screen = ScreenCopy();
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.text);
    // Both column bounds are inclusive, so starting at x + 1 the last column is x plus the length
    // of the text.
    EXPECT_EQ(RowText(screen, e.y + 2, e.x + 1, e.x + static_cast<int>(e.text.size())), e.text);
  }
  // AttrAt takes the column before the row, the reverse of RowText. 1Fh is bright white on blue.
  EXPECT_EQ(AttrAt(screen, 3, 3), 0x1F);
  // The fourth parameter has no label and is not shown.
  EXPECT_EQ(RowText(screen, 13, 39, 79), std::string(41, ' '));
  EXPECT_NE(RowText(screen, 8).find("Corner Values"), std::string::npos);
  // The position found counts from 0 and screen columns from 1, hence the + 1.
  EXPECT_EQ(AttrAt(screen, static_cast<int>(RowText(screen, 8).find("Corner")) + 1, 8), 0x14);
  EXPECT_EQ(RowText(screen, 15, 3, 15), "Red   : ITER ");
}

TEST_F(ActualValuesTest, RotationOnlyForSphereAndLongTextsStayInsideTheWindow) {
  fractalParams.drawStyle = 1;
  fractalParams.outsideGreen.Assign(std::string(200, 'A'));
  shell::actualValuesWindow.Open();
  shell::ShowActualValues();
  // The X-Axis and Y-Axis line would stand on this row, window row 21; a style other than 2 leaves
  // it blank between the frame's sides.
  EXPECT_EQ(RowText(23, 2, 79), std::string(78, ' '));
  // Window row 14 ends at the frame; the next row still shows its own line.
  EXPECT_EQ(RowText(16, 3, 79), "Green : " + std::string(69, 'A'));
  // Each cell is a character byte and an attribute byte, so row 16, column 80 lies at (15 * 80 +
  // 79) * 2 = 2558. BAh is the frame's double vertical line, which the long text must not
  // overwrite.
  EXPECT_EQ(platform::TextMemory()[((16 - 1) * 80 + 79) * 2], 0xBA);
  EXPECT_EQ(RowText(17, 3, 10), "Blue  : ");
}

TEST(DepthText, GivesTheFifteenCharacterTextOfEachDepth) {
  EXPECT_EQ(shell::DepthText(8), "256 colors     ");
  EXPECT_EQ(shell::DepthText(15), "32678 colors   ");
  EXPECT_EQ(shell::DepthText(16), "65355 colors   ");
  EXPECT_EQ(shell::DepthText(24), "16.7 mil colors");
  // The unknown depth gives a bare question mark, not padded to fifteen characters.
  EXPECT_EQ(shell::DepthText(32), "?");
}

class SpecialValuesTest : public DialogTest {};

TEST_F(SpecialValuesTest, StoresEachAnswerWithSixteenBitIntegers) {
  // Seven fields are answered in the order of the checks below. The snapshot comes before the
  // slope is typed, so the screen still shows 1000 there.
  Script(
      "Del \"2.5\" Enter Enter Del \"-0.25\" Enter Del \"-5\" Enter Enter Enter "
      "snap:last Del \"70000\" Enter");
  shell::SpecialValuesDialog();
  EXPECT_TRUE(AllKeysTaken());
  const engine::SpecialValues& s = engine::specialValues;
  EXPECT_EQ(s.invertFactor, 2.5L);
  EXPECT_EQ(s.invertX, 0.0L);
  EXPECT_EQ(s.invertY, -0.25L);
  EXPECT_EQ(s.decompColors, -5);
  EXPECT_EQ(s.biomorphColor, 0);
  EXPECT_EQ(s.potentialMaxColor, 256);
  // 70000 does not fit in 16 bits and 4464 is what is left.
  EXPECT_EQ(s.potentialSlope, 70000 - 65536);
  // choiceWindow (1,1)-(80,25): labels at screen column 3, fields from column 22.
  const Screen& screen = Snap("last");
  EXPECT_EQ(RowText(screen, 4, 3, 30), "Invert Factor  :   2.5      ");
  EXPECT_EQ(RowText(screen, 12, 3, 25), "Maxcolor       :   256 ");
  EXPECT_EQ(RowText(screen, 13, 3, 25), "Slope          :   1000");
  EXPECT_NE(RowText(screen, 11).find("Potential Values"), std::string::npos);
}

class ChooseTypeTest : public DialogTest {};

// The grid has four columns, and the type chosen is row * 4 + column + 1, both counted from 0. A
// move to a cell without a type leaves the highlight where it was.
TEST_F(ChooseTypeTest, MovesThatLandOnEmptyCellsAreUndone) {
  struct Case {
    const char* keys;
    std::uint16_t type;
  };
  // Six Downs and a Right reach row 6, column 1: 6 * 4 + 1 + 1 = 26, the last type. From column 2
  // the sixth Down would land on 27, which is empty, so the choice stays at 5 * 4 + 2 + 1 = 23.
  // Esc gives 0, which is no type, and keys without a meaning here are passed over.
  const Case cases[] = {
      {"Enter", 1},
      {"Right Right Enter", 3},
      {"Left Enter", 4},  // from column 0 to column 3
      {"Up Enter", 1},    // row 22 is empty
      {"Down Down Down Down Down Down Right Enter", 26},
      {"Down Down Down Down Down Down Right Right Enter", 26},  // right of the last type
      {"Down Down Down Down Down Down Down Enter", 25},         // below the last row
      {"Right Right Down Down Down Down Down Down Enter", 23},
      {"Esc", 0},
      {"Down Esc", 0},
      {"x Tab Enter", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Reset({});
    Script(c.keys);
    EXPECT_EQ(shell::ChooseFractalType(), c.type);
    EXPECT_TRUE(AllKeysTaken());
  }
}

TEST_F(ChooseTypeTest, ShowsTheGridWithTheHighlight) {
  const Screen before = ScreenCopy();
  Script("snap:start Right snap:moved Up snap:up Enter");
  EXPECT_EQ(shell::ChooseFractalType(), 2);
  // Grid columns begin at screen columns 3, 23, 43 and 63, and grid row 0 is screen row 2. FN*FN
  // at row 8, column 23 is thus type 26.
  const Screen& start = Snap("start");
  EXPECT_EQ(RowText(start, 2, 3, 8), "MANDEL");
  EXPECT_EQ(RowText(start, 2, 23, 32), "MANDEL-BIO");
  EXPECT_EQ(RowText(start, 7, 63, 72), "JULFN+EXP ");
  EXPECT_EQ(RowText(start, 8, 23, 28), "FN*FN ");
  EXPECT_EQ(AttrAt(start, 3, 2), 0x4F);
  EXPECT_EQ(AttrAt(start, 23, 2), 0x1F);
  const Screen& moved = Snap("moved");
  EXPECT_EQ(AttrAt(moved, 3, 2), 0x1F);
  EXPECT_EQ(AttrAt(moved, 23, 2), 0x4F);
  // Up from the top row finds no type, so the whole screen must equal the one before the key,
  // highlight included.
  EXPECT_EQ(Snap("up"), moved);
  // Closing the dialog puts back the full screen, characters and attributes, not just the result.
  EXPECT_EQ(ScreenCopy(), before);
}

TEST_F(DialogTest, OriginalValuesShowTheTypeDefaults) {
  const Screen before = ScreenCopy();
  Script("snap:shown Enter");
  shell::ShowOriginalValues(5);  // JULIA
  EXPECT_TRUE(AllKeysTaken());
  // originalValuesWindow (5,5)-(75,20): window (x, y) is screen column x + 5, row y + 5.
  const Screen& shown = Snap("shown");
  EXPECT_EQ(RowText(shown, 7, 7, 25), "Fractal Typ : JULIA");
  EXPECT_EQ(RowText(shown, 8, 7, 28), "Bailout     : 4.000000");
  EXPECT_EQ(RowText(shown, 11, 7, 22), "xmin : -2.000000");
  EXPECT_EQ(RowText(shown, 11, 40, 55), "xmax : 2.000000 ");
  EXPECT_EQ(RowText(shown, 15, 7, 24), "REAL      0.325000");
  EXPECT_EQ(RowText(shown, 15, 40, 58), "IMAGINARY -0.043000");
  // JULIA has two labelled parameters, so the row where a third would stand is blank.
  EXPECT_EQ(RowText(shown, 16, 7, 20), std::string(14, ' '));
  EXPECT_EQ(AttrAt(shown, 7, 7), 0x4F);
  EXPECT_EQ(ScreenCopy(), before);
}

TEST_F(DialogTest, AskNameGivesTheBaseNameAndAsksAgainUntilThereIsOne) {
  struct Case {
    const char* keys;
    const char* name;
  };
  // Directory, drive and extension are cut: "A:B" gives B and "X." gives X. "PICS" followed by a
  // backslash leaves nothing after the cut, so it counts as empty and the question returns, as it
  // does for a plain Enter and for wildcards.
  const Case cases[] = {
      {"\"MOON.PCX\" Enter", "MOON"},
      {"Enter \"sun\" Enter", "sun"},
      {"\"PICS\" \\ Enter Del \"A:B\" Enter", "B"},
      {"\"X.\" Enter", "X"},
      {"\"A*\" Enter \"B?\" Enter \"ok\" Enter", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Reset({});
    Script(c.keys);
    EXPECT_EQ(shell::AskName(), c.name);
    EXPECT_TRUE(AllKeysTaken());
  }
}

}  // namespace
}  // namespace dialogtest
