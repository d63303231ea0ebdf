#include "tui/EditField.h"

#include "TuiFixture.h"
#include "platform/Keyboard.h"
#include "platform/TextConsole.h"

namespace tuitest {
namespace {

using tui::TextWindow;

// Hands one key to each blocking read and notes what the screen and cursor looked like then.
class KeyFeeder final : public platform::FrontEnd {
 public:
  explicit KeyFeeder(std::vector<std::uint16_t> keys) : keys_(std::move(keys)) {}
  void Pump(bool, bool blocking) override {
    if (!blocking) return;
    shapes.push_back(platform::BiosCursorShape());
    if (screens.empty()) screens.push_back(ScreenCopy());
    if (next_ == keys_.size()) ClosedUnexpectedly();
    platform::KeyboardPush(keys_[next_++]);
  }
  void Present() override {}
  void Bell() override {}
  std::vector<std::uint16_t> shapes;
  std::vector<std::vector<std::uint8_t>> screens;

 private:
  std::vector<std::uint16_t> keys_;
  std::size_t next_ = 0;
};

class EditFieldTest : public TuiTest {
 protected:
  void SetUp() override {
    TuiTest::SetUp();
    window.Init(10, 5, 60, 12, 15, 1, "Input", false, 0);
    window.Open();
  }
  // The field of prompt "Name:" at window (2, 2) starts at screen column 10 + 8 = 18, row 7.
  std::string Field(std::string_view script, std::uint8_t maxLength, std::string_view fallback) {
    Script(script);
    return window.EditField("Name:", 2, 2, maxLength, fallback).str();
  }
  TextWindow window;
};

TEST_F(EditFieldTest, KeysEditTheText) {
  struct Case {
    const char* script;
    int maxLength;
    const char* fallback;
    const char* want;
  };
  const Case cases[] = {
      {"\"abcdefghij\" Enter", 8, "", "abcdefgh"},
      {"a ! b ~ c \" \" Enter", 8, "", "abc "},
      {"\"'(){|}\" Enter", 8, "", "(){"},  // 28h to 7Bh only
      {"\"abc\" Del \"xy\" Enter", 8, "", "xy"},
      {"\"abc\" Backspace Backspace z Tab", 8, "", "az"},
      {"Backspace Backspace Backspace q Enter", 8, "ab", "q"},
      {"Esc Left F1 Enter", 8, "keep", "keep"},
      {"x Enter", 8, "123456789012", "123456789012"},
      {"Backspace x Enter", 8, "123456789012", "12345678901"},
      {"Del x Enter", 8, "123456789012", "x"},
      {"Enter", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    EXPECT_EQ(Field(c.script, static_cast<std::uint8_t>(c.maxLength), c.fallback), c.want);
    EXPECT_EQ(platform::KeyboardPending(), 0u);
  }
}

TEST_F(EditFieldTest, ShowsTheFieldBarWhileEditingAndRemovesItAfterwards) {
  KeyFeeder feeder({0x1E61, 0x1C0D});  // "a", Enter
  platform::AttachFrontEnd(&feeder);
  const auto text = window.EditField("Name:", 2, 2, 8, "xy");
  EXPECT_EQ(text.view(), "xya");

  ASSERT_FALSE(feeder.screens.empty());
  const auto& editing = feeder.screens.front();
  const auto attr = [&](int x) { return editing[platform::TextCellOffset(x, 7) + 1]; };
  const auto chr = [&](int x) { return editing[platform::TextCellOffset(x, 7)]; };
  EXPECT_EQ(chr(12), 'N');
  EXPECT_EQ(attr(12), 0x1F);  // prompt in the window's text colour
  EXPECT_EQ(chr(18), 'x');
  for (int x = 18; x <= 25; ++x) EXPECT_EQ(attr(x), 0x7F) << x;  // the bar, light grey
  EXPECT_EQ(attr(26), 0x1F);
  for (const std::uint16_t shape : feeder.shapes) EXPECT_EQ(shape, tui::kCursorUnderline);
  EXPECT_EQ(platform::CursorColumn(), 21);  // the edit column was where the cursor waited

  EXPECT_EQ(RowText(7, 18, 26), "xya      ");
  for (int x = 18; x <= 25; ++x) EXPECT_EQ(AttrAt(x, 7), 0x1F) << x;
  EXPECT_EQ(tui::cursorShape, tui::kCursorHidden);
  EXPECT_EQ(platform::BiosCursorShape(), tui::kCursorHidden);
}

TEST_F(EditFieldTest, IntegerFieldAsksAgainUntilTheTextConverts) {
  Script("\"12a\" Enter Del Enter \" 42\" Enter");
  EXPECT_EQ(tui::EditInteger(window, "Count:", 2, 2, 6, ""), 42);
  EXPECT_EQ(RowText(7, 19, 21), " 42");
}

TEST_F(EditFieldTest, IntegerFieldOffersTheDefaultEachTime) {
  Script("Backspace x Enter Enter");
  EXPECT_EQ(tui::EditInteger(window, "Count:", 2, 2, 6, "25"), 25);
}

TEST_F(EditFieldTest, RealFieldAsksAgainUntilTheTextConverts) {
  Script("Del \"1.5q\" Enter Del Enter Del \"-2.5e-1\" Enter");
  EXPECT_EQ(tui::EditReal(window, "Value:", 2, 2, 20, "1.000"), -0.25L);
}

TEST(ParseInteger, AcceptsLeadingBlanksSignAndDigitsKeepingSixteenBits) {
  struct Case {
    const char* text;
    bool ok;
    std::uint16_t value;
  };
  const Case cases[] = {
      {"42", true, 42},
      {" 42", true, 42},
      {"   -5", true, 0xFFFB},
      {"+7", true, 7},
      {"70000", true, 4464},
      {"-32768", true, 0x8000},
      {"123456789012345678901234567890", true, 0x0AD2},
      {"12a", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"4 2", false, 0},
      {"-", false, 0},
      {"42 ", false, 0},
      {"1.0", false, 0},
      {"--1", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::uint16_t value = 1234;
    EXPECT_EQ(tui::ParseInteger(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(ParseReal, AcceptsTheUsualDecimalNotation) {
  struct Case {
    const char* text;
    bool ok;
    long double value;
  };
  const Case cases[] = {
      {"1.5", true, 1.5L},   {" -2.25e3", true, -2250.0L},
      {"1e-2", true, 0.01L}, {".5", true, 0.5L},
      {"5.", true, 5.0L},    {"+3E+2", true, 300.0L},
      {"0.1", true, 0.1L},   {"1.5x", false, 0},
      {"e5", false, 0},      {"1e", false, 0},
      {"", false, 0},        {".", false, 0},
      {"1e99999", false, 0}, {"nan", false, 0},
      {"inf", false, 0},     {"1,5", false, 0},
      {"1.5 ", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform::Extended value = 0;
    EXPECT_EQ(tui::ParseReal(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

}  // namespace
}  // namespace tuitest
