// Connection management: port choice, number search, retry, number change, refresh, status bar.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"
#include "support/scripted_sensor.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

// Runs the program against a scripted sensor on the test clock. The sensor hooks itself to the
// port of the harness, gets every request the program writes and answers after its latency, but
// only if the address matches and it is not silent. Answers arrive while the clock runs, so the
// tests move the clock and then look at the requests sent.
class ConnectionTest : public ::testing::Test {
 protected:
  Harness h;
  // Declared after h, because it keeps a reference to h and sets the write hook of its port while
  // being built. It answers to number 1 until a test changes Address.
  ScriptedSensor sensor{h};

  // In a request byte 1 is the number of the sensor and byte 2 the command. The list keeps the
  // order of sending and includes requests that nobody answered, which sensor.Requests leaves out.
  std::vector<int> Addresses(int command) const {
    std::vector<int> out;
    for (const auto& s : h.Port.Sent) {
      if (s.Bytes[2] == command) out.push_back(s.Bytes[1]);
    }
    return out;
  }
  std::string Settings() const { return ReadFileBytes(h.SettingsFile()); }
};

TEST_F(ConnectionTest, SearchFindsTheSensorAt7) {
  sensor.Address = 7;
  TForm1& f = h.Start();
  // Longer than the 300 ms a request waits for its answer, so the start-up request to number 1 has
  // failed and the search button shows.
  h.Clock.RunFor(400);
  ASSERT_TRUE(f.SettingsTab.VrShadowButton1.Visible());
  f.SettingsTab.VrShadowButton1.Click();
  EXPECT_EQ(f.SettingsTab.RxSpinEdit2.Value(), 0);
  EXPECT_TRUE(f.StatusPanel.VrUserLed1.Active());
  EXPECT_FALSE(f.ModeTab.TabSheet2.Enabled());
  EXPECT_FALSE(f.SettingsTab.VrShadowButton1.Visible());
  EXPECT_FALSE(f.SettingsTab.VrMediaButton1.Enabled());
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling));
  // The first 1 is the start-up request. The search then begins at 0 and asks 1 again, so the
  // numbers run 0 to 7 after it.
  EXPECT_EQ(Addresses(5), (std::vector<int>{1, 0, 1, 2, 3, 4, 5, 6, 7}));
  // One request per number, 300 ms apart plus the 10 ms pause.
  EXPECT_EQ(h.Port.Sent[2].Time - h.Port.Sent[1].Time, 310);
  EXPECT_EQ(f.App.Settings.SensorNumber, 7);
  EXPECT_NE(Settings().find("=7\r\n"), std::string::npos);
  EXPECT_EQ(f.StatusLine.StaticText16.Caption(), " № ДУ по RS485 = 7");
  EXPECT_FALSE(f.SettingsTab.VrShadowButton1.Visible());
  EXPECT_FALSE(f.SettingsTab.VrShadowButton2.Visible());
  EXPECT_TRUE(f.SettingsTab.VrMediaButton1.Enabled());
  EXPECT_TRUE(f.SettingsTab.VrMediaButton2.Enabled());
  EXPECT_FALSE(f.Link.Searching());
  EXPECT_TRUE(f.Link.Established());
}

TEST_F(ConnectionTest, SearchWithoutSensorEndsAfterTheRequestTo255TimedOut) {
  sensor.Silent = true;
  TForm1& f = h.Start();
  h.Clock.RunFor(400);
  f.SettingsTab.VrShadowButton1.Click();
  // 257 requests are the one at start-up plus the numbers 0 to 255. At 310 ms each the search
  // takes about 79400 ms, within the 100000 allowed.
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return Addresses(5).size() == 257; }, 100000));
  const int64_t last = h.Port.Sent.back().Time;
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(255, 5));
  EXPECT_EQ(f.SettingsTab.RxSpinEdit2.Value(), 255);
  // One millisecond before the last timeout the search must still be waiting; the failure is
  // reported at exactly 300 ms.
  h.Clock.RunUntil(last + 299);
  EXPECT_NE(f.StatusLine.StaticText2.Caption(), "Поиск БРАК");
  h.Clock.RunUntil(last + 300);
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Поиск БРАК");
  // The box goes back to the number used before the search, not to the last one tried.
  EXPECT_EQ(f.SettingsTab.RxSpinEdit2.Value(), 1);
  EXPECT_TRUE(f.SettingsTab.VrShadowButton1.Visible());
  EXPECT_TRUE(f.SettingsTab.VrShadowButton2.Visible());
  EXPECT_TRUE(f.SettingsTab.VrMediaButton1.Enabled());
  EXPECT_FALSE(f.Link.Searching());
  EXPECT_EQ(f.Link.State(), TLinkState::lsReadParameters);
  // After a failed search the program stays quiet: no further request goes out until the user asks
  // for one.
  h.Clock.RunFor(5000);
  EXPECT_EQ(Addresses(5).size(), 257u);
}

TEST_F(ConnectionTest, SpinBoxChangedDuringTheSearchRedirectsTheScan) {
  sensor.Silent = true;
  TForm1& f = h.Start();
  h.Clock.RunFor(400);
  f.SettingsTab.VrShadowButton1.Click();
  h.Clock.RunFor(310 * 3);  // requests to 0..3 sent
  // The search goes on from the number in the box plus one, so 100 typed after the request to 3
  // makes 101 the next number asked.
  f.SettingsTab.RxSpinEdit2.TypeText("100");
  h.Clock.RunFor(310);
  const auto a = Addresses(5);
  EXPECT_EQ(std::vector<int>(a.end() - 2, a.end()), (std::vector<int>{3, 101}));
}

TEST_F(ConnectionTest, LargestNumberTypedDuringTheSearchTakesItToTheLastNumber) {
  sensor.Silent = true;
  TForm1& f = h.Start();
  h.Clock.RunFor(400);
  f.SettingsTab.VrShadowButton1.Click();
  h.Clock.RunFor(310);
  // The largest signed 64-bit value: adding one to it as it stands would overflow. The search has
  // to go on to 255 and then end, not start over from 0.
  f.SettingsTab.RxSpinEdit2.TypeText("9223372036854775807");
  h.Clock.RunFor(310);
  EXPECT_EQ(Addresses(5).back(), 255);
  EXPECT_EQ(f.SettingsTab.RxSpinEdit2.Text(), "255");
  h.Clock.RunFor(310);
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Поиск БРАК");
  EXPECT_EQ(f.SettingsTab.RxSpinEdit2.Text(), "1");
}

TEST_F(ConnectionTest, RetryAsksTheNumberInTheSpinBox) {
  sensor.Address = 9;
  TForm1& f = h.Start();
  h.Clock.RunFor(400);
  f.SettingsTab.RxSpinEdit2.TypeText("9");
  f.SettingsTab.VrShadowButton2.Click();
  EXPECT_FALSE(f.SettingsTab.VrShadowButton2.Visible());
  // The clock has not moved since the click, so the request has to go out within it.
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(9, 5));
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling));
  EXPECT_EQ(f.App.Settings.SensorNumber, 9);
  // Retry with no answer: the not-found reaction again.
  Harness h2;
  ScriptedSensor s2(h2);
  s2.Silent = true;
  TForm1& f2 = h2.Start();
  h2.Clock.RunFor(400);
  f2.SettingsTab.VrShadowButton2.Click();
  EXPECT_EQ(f2.StatusLine.StaticText2.Caption(), "");
  h2.Clock.RunFor(400);
  EXPECT_EQ(f2.StatusLine.StaticText2.Caption(), "Нет связи с ДУ. Повторить или начать поиск № ДУ");
  EXPECT_TRUE(f2.SettingsTab.VrShadowButton2.Visible());
  // A retry sends one request to one number and must not turn into a search.
  EXPECT_FALSE(f2.Link.Searching());
}

TEST_F(ConnectionTest, ChangingTheNumber) {
  TForm1& f = h.StartStreaming();
  f.SettingsTab.RxSpinEdit2.TypeText("9");
  f.SettingsTab.VrMediaButton2.Click();
  EXPECT_FALSE(f.SettingsTab.VrMediaButton2.Enabled());
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return !Addresses(3).empty(); }, 500));
  // The command still goes to the old number 1 and carries the new one as its data.
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(1, 3, {9}));
  // On accepting the command the sensor changes its own address, so the next parameters request
  // has to go to 9. The start-up request is already in the list, so back() never meets an empty
  // one.
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return Addresses(5).back() == 9; }, 500));
  EXPECT_EQ(f.App.Settings.SensorNumber, 9);
  EXPECT_NE(Settings().find("=9\r\n"), std::string::npos);
  EXPECT_EQ(f.StatusLine.StaticText16.Caption(), " № ДУ по RS485 = 9");
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling));
  EXPECT_TRUE(f.SettingsTab.VrMediaButton2.Enabled());

  // The same number again still sends command 3 and rewrites the file.
  fs::remove(h.SettingsFile());
  f.SettingsTab.VrMediaButton2.Click();
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return Addresses(3).size() == 2; }, 500));
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(9, 3, {9}));
  h.Clock.RunFor(50);
  EXPECT_NE(Settings().find("=9\r\n"), std::string::npos);
}

TEST_F(ConnectionTest, NumberOutOfRangeOrNoneIsRefusedWithoutSending) {
  TForm1& f = h.StartStreaming();
  // Typed, focus not left: read as typed. A typo cannot enter the emptied box, which names no
  // number (command 3 with 0 would renumber the sensor).
  for (const char* text : {"256", "1000", "", "abc", "12a", "-1"}) {
    SCOPED_TRACE(text);
    f.SettingsTab.RxSpinEdit2.TypeText(text);
    f.SettingsTab.VrMediaButton2.Click();
    EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Ошибка! Неправильный номер по RS485");
    EXPECT_FALSE(f.Link.Asked(cmd::SetAddress));
  }
  // Gives a command that was wrongly queued time to be sent, so an empty list means it was refused
  // and not merely late.
  h.Clock.RunFor(500);
  EXPECT_TRUE(Addresses(3).empty());
}

TEST_F(ConnectionTest, PortNumberChecks) {
  TForm1& f = h.StartStreaming();
  for (const char* text : {"0", "65536"}) {
    SCOPED_TRACE(text);
    h.Dialogs.MessageBoxes.clear();
    f.SettingsTab.RxSpinEdit1.TypeText(text);
    f.SettingsTab.VrMediaButton1.Click();
    ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
    EXPECT_EQ(h.Dialogs.MessageBoxes[0], "Неверный номер COM порта");
    // The box returns to the port in use, and the number is checked before the open port is
    // closed.
    EXPECT_EQ(f.SettingsTab.RxSpinEdit1.Text(), "1");
    EXPECT_EQ(h.Port.closeCount, 0);
  }
  // An emptied box names no port, and a typo cannot enter it: neither moves to COM1.
  for (const char* text : {"", "2x"}) {
    SCOPED_TRACE(text);
    h.Dialogs.MessageBoxes.clear();
    // Empties the box first, so that "2x", which the box does not take in, leaves it empty and not
    // with the valid 1 from before.
    f.SettingsTab.RxSpinEdit1.TypeText("");
    f.SettingsTab.RxSpinEdit1.TypeText(text);
    f.SettingsTab.VrMediaButton1.Click();
    EXPECT_EQ(h.Dialogs.MessageBoxes, std::vector<std::string>{"Неверный номер COM порта"});
    EXPECT_EQ(f.SettingsTab.RxSpinEdit1.Text(), "1");
    EXPECT_EQ(h.Port.closeCount, 0);
  }
}

TEST_F(ConnectionTest, MissingPortEndsTheOldPortsDialogueAndKeepsItsNumber) {
  TForm1& f = h.StartStreaming();
  // A number change asked for the old port's sensor, not sent yet.
  f.SettingsTab.RxSpinEdit2.TypeText("7");
  f.SettingsTab.VrMediaButton2.Click();
  f.SettingsTab.RxSpinEdit1.TypeText("5");
  f.SettingsTab.VrMediaButton1.Click();
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Запрашиваемый номер COM порта отсутствует");
  EXPECT_EQ(f.StatusLine.StaticText3.Caption(), " COM1");
  EXPECT_NE(Settings().find("=1\r\n\r\n"), std::string::npos);
  // The old port is closed although no new one is opened, so the sensor's values become stale and
  // the mode page goes off.
  EXPECT_EQ(h.Port.closeCount, 1);
  EXPECT_FALSE(h.Port.IsOpen());
  EXPECT_FALSE(f.ModeTab.TabSheet2.Enabled());
  EXPECT_FALSE(f.StatusPanel.VrShadowButton3.Enabled());
  EXPECT_TRUE(f.Sensor.Stale());
  // A later save (a remembered header field) keeps the port last in use.
  f.TankTab.Edit2.SetText("АТП-5");
  f.TankTab.Edit2.OnExit();
  EXPECT_EQ(f.App.Settings.ComPortNumber, 1);
  EXPECT_NE(Settings().find("=1\r\n\r\n"), std::string::npos);
  // The header text ends in 5 as well, but after a hyphen, so only a saved port or sensor number
  // could match.
  EXPECT_EQ(Settings().find("=5\r\n"), std::string::npos);
  // That port again connects; what was asked for its sensor before is not sent.
  f.SettingsTab.RxSpinEdit1.TypeText("1");
  f.SettingsTab.VrMediaButton1.Click();
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling));
  // Time enough for a leftover number change to be sent; it was meant for the sensor of the
  // earlier connection and has to be dropped with it.
  h.Clock.RunFor(1000);
  EXPECT_TRUE(Addresses(3).empty());
  EXPECT_FALSE(f.Sensor.Stale());
}

TEST_F(ConnectionTest, ChangingThePortReopensAndAsksTheSensor) {
  h.PortList.List = std::vector<PortEntry>{{"COM1", "/dev/ttyS0"}, {"COM12", "/dev/ttyUSB0"}};
  TForm1& f = h.StartStreaming();
  EXPECT_EQ(f.SettingsTab.RxSpinEdit1.Hint(), "COM1 — /dev/ttyS0\nCOM12 — /dev/ttyUSB0");
  f.SettingsTab.RxSpinEdit1.TypeText("12");
  const int64_t t = h.Clock.Now();
  const size_t before = h.Port.Sent.size();
  f.SettingsTab.VrMediaButton1.Click();
  EXPECT_EQ(f.StatusLine.StaticText3.Caption(), " COM12");
  EXPECT_NE(Settings().find("=12\r\n"), std::string::npos);
  EXPECT_EQ(h.Port.closeCount, 1);
  EXPECT_EQ(h.Port.OpenedCom, 12);
  // The clock is not run after the click, so the opening at 100 ms and the request 110 ms after it
  // both have to happen within the click.
  EXPECT_EQ(h.Port.OpenedAt, t + 100);
  ASSERT_EQ(h.Port.Sent.size(), before + 1);
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(1, 5));
  EXPECT_EQ(h.Port.Sent.back().Time, t + 210);
  EXPECT_EQ(f.Link.State(), TLinkState::lsReadParameters);
}

TEST_F(ConnectionTest, PortThatCannotBeOpenedIsReportedAndAlreadyNamed) {
  h.PortList.List = std::vector<PortEntry>{{"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}};
  TForm1& f = h.StartStreaming();
  // Set only once the stream runs, so the first port opens normally and just the change to COM2
  // fails.
  h.Port.OpenError = "Порт COM2 занят другой программой";
  const size_t before = h.Port.Sent.size();
  f.SettingsTab.RxSpinEdit1.TypeText("2");
  f.SettingsTab.VrMediaButton1.Click();
  ASSERT_EQ(h.Dialogs.Errors.size(), 1u);
  EXPECT_EQ(h.Dialogs.Errors[0], "Порт COM2 занят другой программой");
  // Unlike a port missing from the list, one that is listed but cannot be opened is already shown
  // and saved as the chosen port.
  EXPECT_EQ(f.StatusLine.StaticText3.Caption(), " COM2");
  EXPECT_NE(Settings().find("=2\r\n"), std::string::npos);
  EXPECT_EQ(h.Port.Sent.size(), before);
  EXPECT_FALSE(h.Port.IsOpen());
  h.Clock.RunFor(5000);  // the window stays usable: no crash, the link reports itself
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Ошибка! Нет связи с ДУ");
}

// Takes the link through its states in turn. A refresh counts only while polling, where it waits
// for the next tick, and when idle, where it is sent at once; during the parameters request and
// the start of polling it is ignored.
TEST_F(ConnectionTest, RefreshInEachLinkState) {
  TForm1& f = h.Start();
  // lsReadParameters: nothing.
  const size_t atStart = h.Port.Sent.size();
  f.StatusPanel.VrShadowButton3.Click();
  EXPECT_EQ(h.Port.Sent.size(), atStart);
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling));
  // lsPolling: one command 5 at the next tick.
  const size_t before = h.Port.Sent.size();
  f.StatusPanel.VrShadowButton3.Click();
  EXPECT_TRUE(f.Link.Asked(cmd::ReadParameters));
  EXPECT_EQ(h.Port.Sent.size(), before);
  h.Clock.RunFor(110);
  ASSERT_GT(h.Port.Sent.size(), before);
  // The index is the count taken before the click, so this is the first request sent after it.
  EXPECT_EQ(h.Port.Sent[before].Bytes, Harness::Request(1, 5));
  // lsStartPolling: nothing.
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsStartPolling, 100));
  const size_t mid = h.Port.Sent.size();
  f.StatusPanel.VrShadowButton3.Click();
  EXPECT_FALSE(f.Link.Asked(cmd::ReadParameters));
  EXPECT_EQ(h.Port.Sent.size(), mid);
  // lsIdle: the message is cleared and command 5 goes out at once.
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling));
  // A silent sensor also ends its stream, because the next scheduled reading returns without
  // planning another. With no data and no answers the link falls to idle.
  sensor.Silent = true;
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsIdle, 10000));
  sensor.Silent = false;
  f.StatusPanel.VrShadowButton3.Click();
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "");
  EXPECT_EQ(f.StatusLine.StaticText2.Color(), clBtnFace);
  EXPECT_FALSE(f.StatusPanel.VrShadowButton3.Enabled());
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(1, 5));
  EXPECT_EQ(f.Link.State(), TLinkState::lsReadParameters);
}

TEST_F(ConnectionTest, StatusBarClickClearsTheMessageUnlessLocked) {
  TForm1& f = h.Start();
  const auto fields = {&f.StatusLine.StaticText2, &f.StatusLine.StaticText3,
                       &f.StatusLine.StaticText16, &f.StatusLine.StaticText30};
  for (TControl* field : fields) {
    SCOPED_TRACE(field->Name());
    f.StatusLine.ShowError("Ошибка! Неправильный обмен");
    field->Click();
    EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "");
    EXPECT_EQ(f.StatusLine.StaticText2.Color(), clBtnFace);
  }
  // The lock holds until the program ends.
  f.StatusLine.Lock();
  for (TControl* field : fields) {
    SCOPED_TRACE(field->Name());
    // The lock does not stop new messages from being shown; it only stops a click from clearing
    // them.
    f.StatusLine.ShowError("Ошибка! Неправильный обмен");
    field->Click();
    EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Ошибка! Неправильный обмен");
    EXPECT_EQ(f.StatusLine.StaticText2.Color(), clYellow);
  }
}

TEST_F(ConnectionTest, FirstContactSavesTheNumberThatAnsweredNotTheClampedSpinValue) {
  // The settings name 300: the spin box can show only 255, the requests carry 300's low byte.
  WriteFileBytes(h.SettingsFile(),
                 "[\xD3\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE8 COM \xEF\xEE\xF0\xF2\xE0]\r\n"
                 "\xB9 COM \xEF\xEE\xF0\xF2\xE0 =1\r\n\r\n[\xC4\xE0\xF2\xF7\xE8\xEA]\r\n"
                 "\xB9 \xE4\xE0\xF2\xF7\xE8\xEA\xE0 =300\r\n");
  // 300 & 0xFF = 44, the number that really goes out in the requests.
  sensor.Address = 300 & 0xFF;
  TForm1& f = h.Start();
  EXPECT_EQ(f.SettingsTab.RxSpinEdit2.Value(), 255);
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling));
  // Neither the 300 of the file nor the 255 of the box may be kept: the number saved is the one
  // that answered.
  EXPECT_EQ(f.App.Settings.SensorNumber, 44);
  EXPECT_EQ(f.StatusLine.StaticText16.Caption(), " № ДУ по RS485 = 44");
}

}  // namespace
}  // namespace lot5::test
