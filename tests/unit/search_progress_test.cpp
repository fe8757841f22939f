// The number search in the status bar, in virtual time: the number under test and the time
// left at each step, "Стоп" and what it leaves, and the end with or without a sensor.
#include <gtest/gtest.h>

#include "support/fakes.h"
#include "support/scripted_sensor.h"

namespace lot5::test {
namespace {

class SearchProgress : public ::testing::Test {
 protected:
  // Starts the program with no sensor answering at its number and clicks "Поиск № ДУ по RS485";
  // the request to 0 goes out after the 10 ms pause.
  TForm1& StartSearch() {
    TForm1& f = h.Start();
    h.Clock.RunFor(400);
    f.SettingsTab.VrShadowButton1.Click();
    sentAt0 = h.Clock.Now();
    EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(0, 5));
    EXPECT_EQ(h.Port.Sent.back().Time, sentAt0);
    return f;
  }
  bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
  }
  Harness h;
  ScriptedSensor sensor{h};
  int64_t sentAt0 = 0;
};

struct StepCase {
  int Number;
  const char* Text;
};

class SearchSteps : public SearchProgress, public testing::WithParamInterface<StepCase> {};

// Each number has 310 ms (10 ms pause, 300 ms time-out); the number under test has the rest of
// its 300 ms: at number k, 300 + (255 − k) · 310 ms are left.
TEST_P(SearchSteps, TheNumberUnderTestAndTheTimeLeft) {
  sensor.Silent = true;
  TForm1& f = StartSearch();
  const StepCase c = GetParam();
  h.Clock.RunUntil(sentAt0 + 310 * c.Number);
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(static_cast<uint8_t>(c.Number), 5));
  EXPECT_EQ(f.Outcomes.Text(), c.Text);
  EXPECT_TRUE(f.Outcomes.CanStop());
  // Nothing changes until the next number's turn.
  h.Clock.RunUntil(sentAt0 + 310 * c.Number + 299);
  EXPECT_EQ(f.Outcomes.Text(), c.Text);
}

INSTANTIATE_TEST_SUITE_P(
    Search, SearchSteps,
    testing::Values(StepCase{0, "Поиск № ДУ: проверяется № 0, осталось 1 мин 20 с"},      // 79 350
                    StepCase{1, "Поиск № ДУ: проверяется № 1, осталось 1 мин 20 с"},      // 79 040
                    StepCase{3, "Поиск № ДУ: проверяется № 3, осталось 1 мин 19 с"},      // 78 420
                    StepCase{62, "Поиск № ДУ: проверяется № 62, осталось 1 мин 01 с"},    // 60 130
                    StepCase{63, "Поиск № ДУ: проверяется № 63, осталось 1 мин 00 с"},    // 59 820
                    StepCase{66, "Поиск № ДУ: проверяется № 66, осталось 59 с"},          // 58 890
                    StepCase{100, "Поиск № ДУ: проверяется № 100, осталось 49 с"},        // 48 350
                    StepCase{254, "Поиск № ДУ: проверяется № 254, осталось 1 с"},         // 610
                    StepCase{255, "Поиск № ДУ: проверяется № 255, осталось 1 с"}),        // 300
    [](const testing::TestParamInfo<StepCase>& i) { return std::to_string(i.param.Number); });

TEST_F(SearchProgress, StopEndsTheSearchAtOnceAndNothingMoreGoesOut) {
  sensor.Silent = true;
  TForm1& f = StartSearch();
  h.Clock.RunUntil(sentAt0 + 310 * 5 + 120);  // 120 ms into the request to 5
  const size_t sent = h.Port.Sent.size();
  f.Outcomes.Stop();
  EXPECT_TRUE(StartsWith(f.Outcomes.Text(), "Поиск № ДУ остановлен на № 5, ")) << f.Outcomes.Text();
  EXPECT_FALSE(f.Outcomes.CanStop());
  EXPECT_FALSE(f.Link.Searching());
  // As after a search that found nothing, without its failure: the settings' number back, the
  // search and the retry offered, the number and port buttons usable.
  EXPECT_EQ(f.SettingsTab.RxSpinEdit2.Value(), 1);
  EXPECT_TRUE(f.SettingsTab.VrShadowButton1.Visible());
  EXPECT_TRUE(f.SettingsTab.VrShadowButton2.Visible());
  EXPECT_TRUE(f.SettingsTab.VrMediaButton1.Enabled());
  EXPECT_TRUE(f.SettingsTab.VrMediaButton2.Enabled());
  EXPECT_FALSE(f.ModeTab.TabSheet2.Enabled());
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "");
  h.Clock.RunFor(100000);
  EXPECT_EQ(h.Port.Sent.size(), sent);
  EXPECT_TRUE(StartsWith(f.Outcomes.Text(), "Поиск № ДУ остановлен на № 5, "));
  // The search can be started again, from 0.
  f.SettingsTab.VrShadowButton1.Click();
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(0, 5));
  EXPECT_TRUE(f.Outcomes.CanStop());
}

TEST_F(SearchProgress, ASensorFoundEndsTheProgressWithItsNumber) {
  sensor.Address = 7;
  TForm1& f = StartSearch();
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling));
  EXPECT_TRUE(StartsWith(f.Outcomes.Text(), "Датчик № 7 найден, ")) << f.Outcomes.Text();
  EXPECT_FALSE(f.Outcomes.CanStop());
}

TEST_F(SearchProgress, NoNumberAnsweringIsSaidBesideTheFailure) {
  sensor.Silent = true;
  TForm1& f = StartSearch();
  h.Clock.RunUntil(sentAt0 + 310 * 255 + 300);
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Поиск БРАК");
  EXPECT_TRUE(StartsWith(f.Outcomes.Text(), "Поиск № ДУ закончен: ни один номер не ответил, "))
      << f.Outcomes.Text();
  EXPECT_FALSE(f.Outcomes.CanStop());
}

TEST_F(SearchProgress, ASensorChosenFromTheScanIsSaid) {
  TForm1& f = h.Start();
  f.App.UseScannedNumber(12);
  EXPECT_TRUE(StartsWith(f.Outcomes.Text(), "Датчик № 12 найден, ")) << f.Outcomes.Text();
}

}  // namespace
}  // namespace lot5::test
