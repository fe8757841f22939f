// The toolkit rules the behaviour relies on.
#include "controls/controls.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace lot5 {
namespace {

TEST(TypedInteger, DigitsOnlyWithAMinusWhereNegativeValuesAreAllowed) {
  struct Case {
    const char* text;
    bool accepted, acceptedWithMinus;
    std::optional<int64_t> number;
  };
  const Case cases[] = {
      {"12", true, true, 12},
      {"007", true, true, 7},
      {"", true, true, std::nullopt},  // on the way to a number
      {"-", false, true, std::nullopt},
      {"-4", false, true, -4},
      {"abc", false, false, std::nullopt},
      {"12a", false, false, std::nullopt},
      {"2x", false, false, std::nullopt},
      {"abc1", false, false, std::nullopt},
      {"3.5", false, false, std::nullopt},
      {" 7 ", false, false, std::nullopt},
      {"+7", false, false, std::nullopt},
      {"1-", false, false, std::nullopt},
      {"--1", false, false, std::nullopt},
      {"\xD9\xA3", false, false, std::nullopt},  // ARABIC-INDIC DIGIT THREE is no digit here
      {"9223372036854775807", true, true, std::numeric_limits<int64_t>::max()},
      {"99999999999999999999", true, true, std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", false, true, std::numeric_limits<int64_t>::min()},
      {"-99999999999999999999", false, true, std::numeric_limits<int64_t>::min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsTypedInteger(c.text, false), c.accepted);
    EXPECT_EQ(IsTypedInteger(c.text, true), c.acceptedWithMinus);
    if (c.acceptedWithMinus) {
      EXPECT_EQ(TypedInteger(c.text), c.number);
    }
  }
}

TEST(SpinEdit, RefusesWhatIsNoStepToANumberAndLimitsOnSetAndLeave) {
  TSpinEdit s("s", nullptr);
  s.SetRange(1, 65535);
  s.SetValue(4);
  struct Case {
    const char* typed;
    bool taken;
    std::optional<int64_t> read, valid;
    const char* afterLeave;
  };
  // Each typed over the text the previous case left.
  const Case cases[] = {
      {"12", true, 12, 12, "12"},
      {"65536", true, 65536, std::nullopt, "65535"},
      {"0", true, 0, std::nullopt, "1"},
      {"abc", false, 1, 1, "1"},  // refused: the box keeps its number
      {"2x", false, 1, 1, "1"},
      {"-4", false, 1, 1, "1"},                    // no minus where the minimum is positive
      {"", true, std::nullopt, std::nullopt, ""},  // stays empty for its handler to refuse
      {"3.5", false, std::nullopt, std::nullopt, ""},
      {"99999999999999999999", true, std::numeric_limits<int64_t>::max(), std::nullopt, "65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(s.TypeText(c.typed), c.taken);
    EXPECT_EQ(s.Value(), c.read);
    EXPECT_EQ(s.ValidValue(), c.valid);
    s.Exit();
    EXPECT_EQ(s.Text(), c.afterLeave);
  }
  s.SetValue(70000);
  EXPECT_EQ(s.Value(), 65535);
  s.SetValue(-3);
  EXPECT_EQ(s.Value(), 1);
  // A negative minimum lets the minus in.
  TSpinEdit n("n", nullptr);
  n.SetRange(-50, 50);
  EXPECT_TRUE(n.TypeText("-"));
  EXPECT_EQ(n.Value(), std::nullopt);
  EXPECT_TRUE(n.TypeText("-60"));
  n.Exit();
  EXPECT_EQ(n.Text(), "-50");
}

TEST(SpinEdit, LeavingLimitsOnlyWhatWasTyped) {
  // The working length's editor: design value 0, below its minimum, until the fitter types.
  TSpinEdit s("s", nullptr);
  s.SetRange(1, 3000, 5);
  s.SetInitialValue(0);
  EXPECT_FALSE(s.TypeText("abc1"));
  s.Exit();
  EXPECT_EQ(s.Text(), "0");
  EXPECT_EQ(s.ValidValue(), std::nullopt);
  s.TypeText("0");
  s.Exit();
  EXPECT_EQ(s.Text(), "1");
  EXPECT_EQ(s.ValidValue(), 1);
}

TEST(SpinEdit, AnEmptiedBoxStepsFromTheValueItHeldNotFromZero) {
  TSpinEdit s("s", nullptr);
  s.SetRange(5, 500, 5);
  s.SetValue(40);
  s.TypeText("7");  // a typed value is not held
  s.TypeText("");
  s.StepUp();
  EXPECT_EQ(s.Text(), "45");
  s.TypeText("");
  s.StepDown();
  EXPECT_EQ(s.Text(), "40");
  int steps = 0;
  s.OnStep = [&steps] { ++steps; };
  s.SetValue(500);
  s.StepUp();  // at the limit nothing moves
  s.StepDown();
  EXPECT_EQ(steps, 1);
}

TEST(SpinEdit, StepsByIncrementWithinLimitsAndTypingCanBeDisabled) {
  TSpinEdit s("s", nullptr);
  s.SetRange(5, 500, 5);
  s.SetInitialValue(10);
  s.SetEditorEnabled(false);
  s.TypeText("77");
  EXPECT_EQ(s.Value(), 10);
  s.StepUp();
  EXPECT_EQ(s.Value(), 15);
  for (int i = 0; i < 200; ++i) s.StepUp();
  EXPECT_EQ(s.Value(), 500);
  for (int i = 0; i < 200; ++i) s.StepDown();
  EXPECT_EQ(s.Value(), 5);
  // Without a range (max == min) nothing is limited, and the design value may lie below min.
  TSpinEdit u("u", nullptr);
  u.SetRange(1, 3000, 5);
  u.SetInitialValue(0);
  EXPECT_EQ(u.Value(), 0);
}

TEST(SpinEdit, ArithmeticOnAHugeTypedValueSaturatesInsteadOfWrapping) {
  // The largest and smallest numbers the editor reads, stepped past the ends of the range.
  struct Case {
    int64_t min, max;
    const char* typed;
    bool up;
    const char* shown;
  };
  const Case cases[] = {
      {1, 65535, "9223372036854775807", true, "65535"},
      {0, 255, "9223372036854775807", true, "255"},
      {1, 65535, "-9223372036854775808", false, "1"},
      {0, 255, "-9223372036854775808", false, "0"},
      {0, 255, "9223372036854775807", false, "255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.up ? " up" : " down"));
    TSpinEdit s("s", nullptr);
    s.SetRange(c.min, c.max);
    s.TypeText(c.typed);
    c.up ? s.StepUp() : s.StepDown();
    EXPECT_EQ(s.Text(), c.shown);
  }
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(SaturatingAdd(kMax, 1), kMax);
  EXPECT_EQ(SaturatingAdd(kMax - 1, 1), kMax);
  EXPECT_EQ(SaturatingAdd(kMin, -1), kMin);
  EXPECT_EQ(SaturatingAdd(kMin, kMax), -1);
  EXPECT_EQ(SaturatingAdd(-5, 3), -2);
}

TEST(SpinEdit, AVolumeEditorStopsAtItsMaximumWhenTheMinimumReachesIt) {
  // The minimum is the last volume + 1: 16383 after a row of 16382, 16384 after one of 16383.
  for (const int64_t min : {16383, 16384}) {
    TSpinEdit s("s", nullptr);
    s.SetRange(0, 16383);
    s.SetMinValue(min);
    s.SetValue(min + 9);  // the proposal: last + the discreteness
    EXPECT_EQ(s.Value(), 16383) << min;
    s.TypeText("20000");
    s.Exit();
    EXPECT_EQ(s.Text(), "16383") << min;
    s.StepUp();
    EXPECT_EQ(s.Value(), 16383) << min;
  }
}

TEST(SpinEdit, MinimumSetAloneLimitsWhatComesNext) {
  // As the volume editors are readied: the minimum first, then the value.
  TSpinEdit s("s", nullptr);
  s.SetRange(0, 16383);
  s.SetInitialValue(1000);
  int changes = 0;
  s.OnChange = [&changes] { ++changes; };
  s.SetMinValue(1201);
  EXPECT_EQ(s.MinValue(), 1201);
  EXPECT_EQ(s.MaxValue(), 16383);
  EXPECT_EQ(s.Increment(), 1);
  // The shown value stays until it is set or the box is left.
  EXPECT_EQ(s.Text(), "1000");
  EXPECT_EQ(changes, 1);
  s.SetValue(1210);
  EXPECT_EQ(s.Text(), "1210");
  s.StepDown();
  for (int i = 0; i < 20; ++i) s.StepDown();
  EXPECT_EQ(s.Value(), 1201);
  EXPECT_FALSE(s.TypeText("abc"));
  EXPECT_EQ(s.Value(), 1201);
  s.SetMaxValue(1205);
  s.TypeText("1300");
  s.Exit();
  EXPECT_EQ(s.Text(), "1205");
}

TEST(Edit, HoldsAtMost30CharactersCountedAsTheFilesStoreThem) {
  struct Case {
    const char* name;
    std::string unit;  // one character, UTF-8
    size_t bytes;      // its UTF-8 length
  };
  const Case cases[] = {
      {"latin", "x", 1},
      {"cyrillic", "Ж", 2},
      {"euro sign", "€", 3},  // one byte 0x88 in Windows-1251
      {"outside the basic plane", "\xF0\x9F\x98\x80", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (int i = 0; i < 35; ++i) text += c.unit;
    EXPECT_EQ(TEdit::Length(text), 35u);
    TEdit e("e", nullptr);
    e.SetText(text);
    EXPECT_EQ(e.Text().size(), 30 * c.bytes);
    EXPECT_EQ(TEdit::Length(e.Text()), 30u);
  }
  EXPECT_EQ(TEdit::Length(""), 0u);
}

TEST(Control, ChangesInsideAnUpdateReachTheWindowOnce) {
  TControl panel(TControlKind::Panel, "p", nullptr);
  int changes = 0;
  panel.OnChange = [&changes] { ++changes; };
  {
    TControl::TUpdate outer(panel);
    panel.SetCaption("a");
    {
      TControl::TUpdate inner(panel);
      panel.SetColor(clRed);
    }
    EXPECT_EQ(changes, 0);  // nested: only the outermost end renders
    panel.SetVisible(false);
  }
  EXPECT_EQ(changes, 1);
  {
    // Nothing changed: nothing to render.
    TControl::TUpdate idle(panel);
    panel.SetCaption("a");
  }
  EXPECT_EQ(changes, 1);
  panel.EndUpdate();  // unmatched: ignored
  panel.SetCaption("b");
  EXPECT_EQ(changes, 2);
}

class GridTest : public ::testing::Test {
 protected:
  GridTest() {
    grid.SetSize(4, 255);
    grid.OnChange = [this] { ++changes; };
  }
  TStringGrid grid{"g", nullptr};
  int changes = 0;
};

TEST_F(GridTest, CellsAreTextAndOutsideCellsAreIgnored) {
  EXPECT_EQ(grid.ColCount(), 4);
  EXPECT_EQ(grid.RowCount(), 255);
  EXPECT_EQ(grid.Cell(3, 254), "");
  grid.SetCell(3, 254, "  123");
  grid.SetCell(0, 0, "  N ");
  EXPECT_EQ(grid.Cell(3, 254), "  123");
  EXPECT_EQ(grid.Cell(0, 0), "  N ");
  EXPECT_EQ(changes, 2);
  for (auto [col, row] : {std::pair{4, 1}, {-1, 1}, {0, 255}, {0, -1}}) {
    grid.SetCell(col, row, "x");
    EXPECT_EQ(grid.Cell(col, row), "") << col << "," << row;
  }
  grid.SetCell(3, 254, "  123");  // unchanged
  EXPECT_EQ(changes, 2);
}

TEST_F(GridTest, FillingEveryRowInsideAnUpdateRendersOnce) {
  {
    TControl::TUpdate update(grid);
    for (int r = 1; r <= 254; ++r) {
      for (int c = 0; c < 4; ++c) grid.SetCell(c, r, " ");
    }
    grid.SetTopRow(1);
  }
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(grid.Cell(2, 200), " ");
  {
    // A loaded table: every row written, then scrolled to its end.
    TControl::TUpdate update(grid);
    for (int r = 1; r <= 254; ++r) grid.SetCell(1, r, std::to_string(10 * r));
    grid.SetTopRow(252);
  }
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(grid.Cell(1, 254), "2540");
  EXPECT_EQ(grid.TopRow(), 252);
}

TEST_F(GridTest, ScrollPositionComesFromTheProgramAndFromTheOperator) {
  EXPECT_EQ(grid.TopRow(), 1);
  EXPECT_EQ(grid.Row(), 1);
  grid.SetTopRow(8);
  EXPECT_EQ(grid.TopRow(), 8);
  EXPECT_EQ(changes, 1);
  // The program's scroll to the row the model already holds still goes there.
  grid.SetTopRow(8);
  EXPECT_EQ(changes, 2);
  // The operator's scrolling reaches the model...
  grid.ScrollTo(40);
  EXPECT_EQ(grid.TopRow(), 40);
  EXPECT_EQ(changes, 3);
  grid.ScrollTo(40);
  EXPECT_EQ(changes, 3);
  // ...and the program's next scroll leaves it.
  grid.SetTopRow(8);
  EXPECT_EQ(grid.TopRow(), 8);
  // Rows outside the grid are no top row.
  for (int r : {-1, 255}) {
    grid.SetTopRow(r);
    grid.ScrollTo(r);
    EXPECT_EQ(grid.TopRow(), 8) << r;
  }
}

TEST_F(GridTest, ClickChoosesTheRowOnlyWhenEnabled) {
  int clicks = 0;
  grid.OnClick = [&clicks] { ++clicks; };
  grid.ClickRow(5);
  EXPECT_EQ(grid.Row(), 5);
  EXPECT_EQ(clicks, 1);
  grid.SetEnabled(false);
  grid.ClickRow(7);
  EXPECT_EQ(grid.Row(), 5);
  EXPECT_EQ(clicks, 1);
}

TEST(Gauge, ClampsToTheRange) {
  TGauge g("g", nullptr);
  for (auto [in, out] : {std::pair<int64_t, int>{-5, 0},
                         {0, 0},
                         {57, 57},
                         {100, 100},
                         {101, 100},
                         {1LL << 40, 100}}) {
    g.SetPosition(in);
    EXPECT_EQ(g.Position(), out) << in;
  }
}

TEST(ComboBox, AcceptsOnlyItsItems) {
  TComboBox c("c", nullptr);
  c.SetItems({"12", "25"});
  c.SetItemIndex(0);
  c.SetText("30");
  EXPECT_EQ(c.ItemIndex(), 0);
  c.SetText("25");
  EXPECT_EQ(c.ItemIndex(), 1);
  c.Choose(7);
  EXPECT_EQ(c.ItemIndex(), 1);
}

TEST(Control, ClickReachesTheHandlerOnlyWhenTheControlAndItsParentsAreEnabledAndVisible) {
  TControl tab(TControlKind::TabSheet, "tab", nullptr);
  TControl button(TControlKind::BitBtn, "b", &tab);
  int clicks = 0;
  button.OnClick = [&] { ++clicks; };
  button.Click();
  tab.SetEnabled(false);
  button.Click();
  tab.SetEnabled(true);
  button.SetVisible(false);
  button.Click();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace lot5
