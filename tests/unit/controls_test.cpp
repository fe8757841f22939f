// The toolkit rules the behaviour relies on.
#include "controls/controls.h"

#include <gtest/gtest.h>

namespace lot5 {
namespace {

TEST(SpinEdit, ReadsTypedTextUnlimitedAndLimitsOnSetAndLeave) {
  TSpinEdit s("s", nullptr);
  s.SetRange(1, 65535);
  struct Case {
    const char* typed;
    int64_t read;
    const char* afterLeave;
  };
  const Case cases[] = {{"12", 12, "12"}, {"65536", 65536, "65535"},
                        {"0", 0, "1"},    {"", 1, "1"},
                        {"abc", 1, "1"},  {"3.5", 1, "1"},
                        {" 7 ", 7, "7"},  {"-4", -4, "1"},
                        {"12a", 1, "1"},  {"99999999999999999999", 1, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    s.TypeText(c.typed);
    EXPECT_EQ(s.Value(), c.read);
    s.Exit();
    EXPECT_EQ(s.Text(), c.afterLeave);
  }
  s.SetValue(70000);
  EXPECT_EQ(s.Value(), 65535);
  s.SetValue(-3);
  EXPECT_EQ(s.Value(), 1);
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

TEST(Edit, HoldsAtMost30Characters) {
  TEdit e("e", nullptr);
  e.SetText(std::string(40, 'x'));
  EXPECT_EQ(e.Text(), std::string(30, 'x'));
  // Cyrillic letters are characters, not bytes.
  std::string cyr;
  for (int i = 0; i < 35; ++i) cyr += "Ж";
  e.SetText(cyr);
  EXPECT_EQ(e.Text().size(), 60u);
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
