// Operating mode: the three apply buttons and what reaches the sensor.
#include <gtest/gtest.h>

#include "support/fakes.h"
#include "support/scripted_sensor.h"

namespace lot5::test {
namespace {

TEST(Mode, AppliedChoicesGoOutWithTheSensorNumberAndTheItemIndex) {
  // The item index is also the payload byte: for "4096", item 2 of box 4 must go out as command 29
  // with the single byte 2.
  struct Case {
    const char* name;
    int box;  // 1, 4 or 5
    int item;
    uint8_t command;
  };
  const Case cases[] = {{"Litre", 1, 1, 4},
                        {"2048", 4, 1, 29},
                        {"4096", 4, 2, 29},
                        {"25", 5, 1, 30},
                        {"12", 5, 0, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness and sensor for each case keep one case's requests out of the next one's count.
    Harness h;
    ScriptedSensor sensor(h, 7);
    h.PortList.List = std::vector<PortEntry>{{"COM1", "/dev/ttyS0"}};
    TForm1& f = h.Start();
    // The scripted sensor has number 7, so the program must be set to 7 and be polling before a
    // choice can reach it.
    f.SettingsTab.RxSpinEdit2.TypeText("7");
    f.SettingsTab.VrShadowButton2.Click();
    ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling, 2000));
    TComboBox& box = c.box == 1   ? f.ModeTab.ComboBox1
                     : c.box == 4 ? f.ModeTab.ComboBox4
                                  : f.ModeTab.ComboBox5;
    TControl& apply = c.box == 1   ? f.ModeTab.VrMediaButton4
                      : c.box == 4 ? f.ModeTab.VrMediaButton8
                                   : f.ModeTab.VrMediaButton9;
    box.Choose(c.item);
    apply.Click();
    apply.Click();  // twice before the tick: one command
    h.Clock.RunFor(1000);
    int sent = 0;
    for (const auto& r : sensor.Requests) {
      // Byte 2 of a request is its command. Polling goes on all the while, so the other commands
      // are passed over rather than counted as errors.
      if (r[2] != c.command) continue;
      ++sent;
      EXPECT_EQ(r, Harness::Request(7, c.command, {static_cast<uint8_t>(c.item)}));
    }
    EXPECT_EQ(sent, 1);
    // The box keeps the operator's choice whatever the panel shows.
    EXPECT_EQ(box.ItemIndex(), c.item);
  }
}

TEST(Mode, AveragingTwentyFiveIsShownOnThePanel) {
  Harness h;
  ScriptedSensor sensor(h);
  TForm1& f = h.StartStreaming(2000);
  // The panel must start at 12, or the 25 awaited below would prove nothing about the applied
  // choice.
  EXPECT_EQ(f.StatusPanel.StaticText26.Caption(), "12");
  f.ModeTab.ComboBox5.Choose(1);
  f.ModeTab.VrMediaButton9.Click();
  ASSERT_TRUE(h.Clock.RunUntilCondition(
      [&] { return f.StatusPanel.StaticText26.Caption() == "25"; }, 1000));
}

}  // namespace
}  // namespace lot5::test
