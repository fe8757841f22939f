// The dialogue in virtual time: chains, time-outs, refusals, checksums, scheduler, close.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/fakes.h"
#include "support/scripted_sensor.h"

namespace lot5::test {
namespace {

using Cmds = std::vector<int>;

class LinkTest : public ::testing::Test {
 protected:
  // Declared before the sensor, which is built on it: members are constructed in this order and
  // destroyed in reverse.
  Harness h;
  ScriptedSensor sensor{h};

  TForm1& StartPolling() {
    TForm1& f = h.StartStreaming();
    return f;
  }
  // Time of the last frame with this command.
  int64_t LastSent(int command) const {
    // Searches from the newest frame back. Byte 2 of a frame holds the command, so the first match
    // is the latest one; a command that was not sent gives -1.
    for (auto it = h.Port.Sent.rbegin(); it != h.Port.Sent.rend(); ++it) {
      if (it->Bytes[2] == command) return it->Time;
    }
    return -1;
  }
  size_t CountSent(int command) const {
    size_t n = 0;
    for (const auto& s : h.Port.Sent) n += s.Bytes[2] == command;
    return n;
  }
};

// Runs the dialogue from start to stream for each pairing of version and poll mode. A sensor with
// version 21 is also asked for access (16) after its parameters. Poll mode 0 adds command 19,
// after which the chain starts over from command 5.
TEST_F(LinkTest, StartupChainsByVersionAndPollMode) {
  struct Case {
    const char* name;
    // The version sits above the lowest bit: 0x2A is 42, and 42 >> 1 = 21, which the status line
    // shows as 2.1.
    uint8_t formAndVersion;
    uint8_t pollMode;
    Cmds expected;
  };
  const Case cases[] = {
      {"version 0, poll mode 1", 0x00, 1, {5, 7}},
      {"version 0, poll mode 0", 0x00, 0, {5, 19, 5, 7}},
      {"version 21, poll mode 1", 0x2A, 1, {5, 16, 7}},
      {"version 21, poll mode 0", 0x2A, 0, {5, 16, 19, 5, 16, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness hh;
    ScriptedSensor s(hh);
    s.Params.FormAndVersion = c.formAndVersion;
    s.Params.PollMode = c.pollMode;
    TForm1& f = hh.Start();
    EXPECT_EQ(f.Link.State(), TLinkState::lsReadParameters);
    // Stops once the stream has been requested, so that the list of sent commands ends with 7 when
    // it is compared.
    ASSERT_TRUE(hh.RunUntilLinkState(TLinkState::lsStartPolling, 5000));
    EXPECT_EQ(hh.SentCommands(), c.expected);
    ASSERT_TRUE(hh.RunUntilLinkState(TLinkState::lsPolling, 1000));
    EXPECT_TRUE(f.ModeTab.TabSheet2.Enabled());
    EXPECT_TRUE(f.TankTab.TabSheet4.Enabled());
    EXPECT_FALSE(f.StatusPanel.VrUserLed1.Active());
    EXPECT_TRUE(f.StatusPanel.VrShadowButton3.Enabled());
    EXPECT_EQ(f.StatusLine.StaticText30.Caption(), c.formAndVersion ? " Версия ДУ = 2.1" : "");
    if (c.formAndVersion) {
      // 345 = 0x0159: the access byte derives from 0x59.
      EXPECT_EQ(s.Requests[1], Harness::Request(1, 16, {kDefaultAccessCode, AccessKeyByte(0x59)}));
    }
  }
}

// Before the first contact an unanswered request is not repeated. The time-out shows the message
// and the two search buttons, and the state stays lsReadParameters instead of going to lsIdle.
TEST_F(LinkTest, SilentSensorBeforeFirstContactGivesOneRequestAndTheNotFoundMessage) {
  sensor.Silent = true;
  TForm1& f = h.Start();
  // One millisecond short of the 300 ms time-out, so the message must not be there yet.
  h.Clock.RunFor(299);  // the request went out at 110 ms
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "");
  h.Clock.RunFor(5000);
  EXPECT_EQ(h.SentCommands(), Cmds{5});
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Нет связи с ДУ. Повторить или начать поиск № ДУ");
  EXPECT_TRUE(f.SettingsTab.VrShadowButton1.Visible());
  EXPECT_TRUE(f.SettingsTab.VrShadowButton2.Visible());
  EXPECT_FALSE(f.ModeTab.TabSheet2.Enabled());
  EXPECT_EQ(f.Link.State(), TLinkState::lsReadParameters);
}

// After a contact, silence is handled in two stages: the watchdog replaces the stream with command
// 5, and that request is repeated five times before the link is given up.
TEST_F(LinkTest, StreamWatchdogThenFiveRepeatsThenLinkLost) {
  TForm1& f = StartPolling();
  h.Clock.RunFor(1000);
  sensor.Silent = true;
  sensor.StopStream();
  // The watchdog was restarted by the last reading; find when it fires.
  const int64_t due = h.Clock.TimerDue(TimerId::StreamWatchdog);
  const size_t before = h.Port.Sent.size();
  h.Clock.RunUntil(due);
  ASSERT_EQ(h.Port.Sent.size(), before + 1);
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(1, 5));
  // A frame is stamped 10 ms after the event that caused it; this pause comes before the
  // transmission.
  EXPECT_EQ(h.Port.Sent.back().Time, due + 10);
  EXPECT_EQ(f.Link.State(), TLinkState::lsReadParameters);
  EXPECT_FALSE(f.ModeTab.TabSheet2.Enabled());
  // Six frames 310 ms apart (the 300 ms time-out plus the 10 ms pause) take 1860 ms up to the last
  // time-out, so 5000 ms would also reveal a seventh frame.
  h.Clock.RunFor(5000);
  ASSERT_EQ(h.Port.Sent.size(), before + 6);
  for (size_t i = 1; i < 6; ++i) {
    EXPECT_EQ(h.Port.Sent[before + i].Time - h.Port.Sent[before + i - 1].Time, 310);
    EXPECT_EQ(h.Port.Sent[before + i].Bytes, Harness::Request(1, 5));
  }
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Ошибка! Нет связи с ДУ");
  EXPECT_EQ(f.Link.State(), TLinkState::lsIdle);
  EXPECT_TRUE(f.StatusPanel.VrShadowButton3.Enabled());
  // A time-out left running here would go on sending after the link has been declared lost.
  EXPECT_FALSE(h.Clock.IsTimerRunning(TimerId::ResponseTimeout));
  // Refresh takes the dialogue up again once the sensor answers.
  sensor.Silent = false;
  f.StatusPanel.VrShadowButton3.Click();
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "");
  EXPECT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling, 2000));
}

// The tabs depend on readings, not on answers: the parameters answer and the new stream request
// leave the mode tab closed, and it opens with lsPolling.
TEST_F(LinkTest, WatchdogAnswerKeepsTabsClosedUntilTheFirstReading) {
  TForm1& f = StartPolling();
  sensor.StopStream();  // readings stop, but requests are still answered
  h.Clock.RunUntil(h.Clock.TimerDue(TimerId::StreamWatchdog));
  EXPECT_FALSE(f.ModeTab.TabSheet2.Enabled());
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsStartPolling, 1000));
  EXPECT_FALSE(f.ModeTab.TabSheet2.Enabled());
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling, 1000));
  EXPECT_TRUE(f.ModeTab.TabSheet2.Enabled());
}

TEST_F(LinkTest, UnansweredRequestDuringStreamIsRepeatedFiveTimesThenReplacedByCommand5) {
  TForm1& f = StartPolling();
  sensor.Silent = true;
  f.ModeTab.VrMediaButton4.Click();
  // Long enough for the scheduler's tick: the click only sets a flag, and the tick sends the
  // request.
  h.Clock.RunFor(150);
  ASSERT_EQ(h.Port.Sent.back().Bytes[2], 4);
  const int64_t first = h.Port.Sent.back().Time;
  // The sixth frame goes out at first + 1550 and its time-out falls at first + 1850. This stops at
  // first + 1849, the last moment at which command 4 is still waiting and the state is still
  // lsPolling.
  h.Clock.RunUntil(first + 5 * 310 + 299);
  EXPECT_EQ(CountSent(4), 6u);
  EXPECT_EQ(f.Link.State(), TLinkState::lsPolling);
  // The sixth time-out at 1850 plus the 10 ms pause gives 1860: command 5 takes the place of a
  // seventh frame.
  h.Clock.RunUntil(first + 6 * 310);
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(1, 5));
  EXPECT_EQ(h.Port.Sent.back().Time, first + 6 * 310);
  EXPECT_EQ(f.Link.State(), TLinkState::lsReadParameters);
  EXPECT_FALSE(f.ModeTab.TabSheet2.Enabled());
}

// Command 3 allows 5 repeats and the other two allow 11, so the 6th or the 12th refusal passes the
// limit. Commands 4 and 3 then drop the link, while the begin of a table write shows the same
// message and leaves the stream state as it is.
TEST_F(LinkTest, RefusalLimitsPerCommand) {
  struct Case {
    const char* name;
    int command;
    size_t framesAtLimit;  // first send plus repeats
    bool drops;
  };
  const Case cases[] = {{"output form", 4, 12, true},
                        {"rs485 number", 3, 6, true},
                        {"table write begin", 27, 12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness hh;
    ScriptedSensor s(hh);
    TForm1& f = hh.StartStreaming();
    const uint32_t settingsBefore = f.App.Settings.SensorNumber;
    // Queues exactly as many refusals as the limit takes. An empty queue later tells that the
    // sensor has used the last one.
    s.Statuses[c.command] = std::deque<uint8_t>(c.framesAtLimit, 1);
    if (c.command == 4) f.ModeTab.VrMediaButton4.Click();
    if (c.command == 3) {
      f.SettingsTab.RxSpinEdit2.TypeText("9");
      f.SettingsTab.VrMediaButton2.Click();
    }
    if (c.command == 27) {
      f.Link.WriteTable({{0, 0, 0}});
    }
    ASSERT_TRUE(hh.Clock.RunUntilCondition(
        [&] { return s.Requests.size() >= 3 && s.Statuses[c.command].empty(); }, 5000));
    // The queue is empty as soon as the sensor takes the last status, while the answer is still on
    // its way; this lets it arrive and be handled.
    hh.Clock.RunFor(20);
    size_t sent = 0;
    for (const auto& r : s.Requests) sent += r[2] == c.command;
    EXPECT_EQ(sent, c.framesAtLimit);
    EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Ошибка! Неправильный обмен");
    EXPECT_EQ(f.Link.State(), c.drops ? TLinkState::lsIdle : TLinkState::lsPolling);
    // The new number 9 counts only once the sensor has acknowledged it. After refusals, both the
    // settings in memory and the file must still hold 1.
    if (c.command == 3) {
      EXPECT_EQ(f.App.Settings.SensorNumber, settingsBefore);
      EXPECT_NE(ReadFileBytes(hh.SettingsFile()).find("=1\r\n\r\n"), std::string::npos);
    }
    if (!c.drops) {
      // The time-out still running from the last transmission repeats the request.
      hh.Clock.RunFor(300);
      size_t after = 0;
      for (const auto& r : s.Requests) after += r[2] == c.command;
      EXPECT_EQ(after, c.framesAtLimit + 1);
    }
  }
}

// A damaged answer causes the last request to be sent again. While waiting for parameters that is
// command 5; in the stream it is command 7, which starts the readings anew.
TEST_F(LinkTest, BadChecksumRepeatsTheRequestAndOnAReadingRestartsTheStream) {
  sensor.BadChecksums = 1;
  TForm1& f = h.Start();
  h.Clock.RunFor(200);
  const Cmds sent = h.SentCommands();
  ASSERT_GE(sent.size(), 2u);
  // Only the first two commands are compared, since the chain goes on with the stream request
  // within the same 200 ms.
  EXPECT_EQ(Cmds(sent.begin(), sent.begin() + 2), (Cmds{5, 5}));
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling, 1000));
  const size_t before = h.Port.Sent.size();
  sensor.BadChecksums = 1;
  h.Clock.RunFor(150);
  ASSERT_EQ(h.Port.Sent.size(), before + 1);
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(1, 7));
  // The repeat is counted, although it was a reading and not an answer to a waiting request that
  // arrived damaged.
  EXPECT_EQ(f.Link.RepeatCount(), 1);
}

TEST_F(LinkTest, ElevenDamagedAnswersAreRepeatedTheTwelfthDropsTheLink) {
  sensor.BadChecksums = 12;
  TForm1& f = h.Start();
  h.Clock.RunFor(1000);
  // Parentheses make a vector of twelve fives; braces would make the two numbers 12 and 5. It
  // stands for the first request and 11 repeats, and the twelfth damaged answer is not followed by
  // another frame.
  EXPECT_EQ(h.SentCommands(), Cmds(12, 5));
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Ошибка! Неправильная КС");
  EXPECT_EQ(f.Link.State(), TLinkState::lsIdle);
}

// The buttons are clicked as 29, then 4, yet 4 goes out first: the order of the queue decides, not
// that of the clicks. Each acknowledgement leads to 5 and 7 before the next flag is served.
TEST_F(LinkTest, FlagsGoOutOnePerTickInOrderEachAfterTheStreamRunsAgain) {
  TForm1& f = StartPolling();
  f.ModeTab.ComboBox4.Choose(1);
  f.ModeTab.VrMediaButton8.Click();
  f.ModeTab.VrMediaButton4.Click();
  const size_t before = h.Port.Sent.size();
  h.Clock.RunFor(2000);
  const Cmds all = h.SentCommands();
  // Only the first six frames are compared, because the run of 2000 ms may hold more than the test
  // is about.
  EXPECT_EQ(Cmds(all.begin() + before, all.begin() + before + 6), (Cmds{4, 5, 7, 29, 5, 7}));
  // Command 29 waited for a reading of the restarted stream, then 100 ms.
  const auto& s = h.Port.Sent;
  EXPECT_GE(s[before + 3].Time - s[before + 2].Time, 100 + 10);
  EXPECT_EQ(s[before + 3].Bytes, Harness::Request(1, 29, {1}));
}

TEST_F(LinkTest, PayloadIsReadAtTheTickAndAFlagWaitsWhileTheLinkIsDown) {
  TForm1& f = StartPolling();
  f.ModeTab.VrMediaButton8.Click();
  f.ModeTab.ComboBox4.Choose(2);  // changed after the click, before the tick
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return CountSent(29) == 1; }, 150));
  // The payload is 2, the choice at the moment of sending, and not the one that stood in the box
  // when the button was clicked.
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(1, 29, {2}));

  h.Clock.RunFor(1000);
  sensor.Silent = true;
  // Covers the watchdog and then the six unanswered frames of command 5, which take 1860 ms.
  h.Clock.RunFor(3000 + 2000);
  ASSERT_EQ(f.Link.State(), TLinkState::lsIdle);
  // The mode tab is disabled now; the flag stands for one set before the link went down.
  f.Mode.VrMediaButton4Click();
  // With the link idle the flag must stay set and unsent. Refresh below brings the stream back,
  // and only then does command 4 go out.
  h.Clock.RunFor(1000);
  EXPECT_EQ(CountSent(4), 0u);
  sensor.Silent = false;
  f.StatusPanel.VrShadowButton3.Click();
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return CountSent(4) == 1; }, 2000));
  // It went out after a reading of the restarted stream.
  EXPECT_EQ(h.Port.Sent[h.Port.Sent.size() - 2].Bytes[2], 7);
  EXPECT_EQ(f.Link.State(), TLinkState::lsPolling);
}

// The acknowledgement of command 30 causes two readings of the parameters: one at once and one
// after a timer of 2000 ms.
TEST_F(LinkTest, AveragingAcknowledgementReadsParametersAgainAfterTimer3) {
  TForm1& f = StartPolling();
  f.ModeTab.ComboBox5.Choose(1);
  f.ModeTab.VrMediaButton9.Click();
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return CountSent(30) == 1; }, 500));
  // The first command 5 belongs to the start, so the second is the one that follows the
  // acknowledgement.
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return CountSent(5) == 2; }, 500));
  const int64_t ackTime = LastSent(5) - 10;               // the answer came, then the 10 ms pause
  EXPECT_EQ(f.StatusPanel.StaticText26.Caption(), "12");  // the new block is not decoded yet
  h.Clock.RunFor(100);
  EXPECT_EQ(f.StatusPanel.StaticText26.Caption(), "25");
  EXPECT_EQ(h.Clock.TimerDue(TimerId::AveragingReread), ackTime + 2000);
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return CountSent(5) == 3; }, 3000));
  EXPECT_GT(LastSent(5), ackTime + 2000);
  // The timer does not send by itself. It leaves a request to the scheduler, whose next tick comes
  // within 100 ms, and the pause before the transmission adds 10 ms.
  EXPECT_LE(LastSent(5), ackTime + 2000 + 100 + 10);
  // The timer runs once for each acknowledgement; left running, it would read the parameters again
  // and again.
  EXPECT_FALSE(h.Clock.IsTimerRunning(TimerId::AveragingReread));
}

TEST_F(LinkTest, Timer3WaitsForTheStream) {
  TForm1& f = StartPolling();
  sensor.Silent = true;
  sensor.StopStream();
  h.Clock.RunUntil(h.Clock.TimerDue(TimerId::StreamWatchdog));
  ASSERT_EQ(f.Link.State(), TLinkState::lsReadParameters);
  // Started by hand, since no averaging command was sent here. When it fires after 2000 ms, the
  // repeats of command 5 have run out (1860 ms) and the link is not streaming.
  h.Clock.StartTimer(TimerId::AveragingReread, 2000);
  h.Clock.RunFor(2000);
  EXPECT_FALSE(f.Link.Asked(cmd::ReadParameters));
  // Instead of setting a flag, the timer puts itself off by another 2000 ms.
  EXPECT_EQ(h.Clock.TimerDue(TimerId::AveragingReread), h.Clock.Now() + 2000);
}

// Closing in the stream is a request like the others: it waits for a tick, sends command 5 in
// place of the stream and lets the program end 100 ms later.
TEST_F(LinkTest, CloseDuringStreamSendsCommand5ThenExitsAfter100ms) {
  TForm1& f = StartPolling();
  f.HandleWmClose();
  EXPECT_FALSE(h.Process.ExitCode);
  h.Clock.RunFor(1000);
  ASSERT_TRUE(h.Process.ExitCode);
  EXPECT_EQ(*h.Process.ExitCode, 1);
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(1, 5));
  EXPECT_EQ(h.Process.ExitTime, h.Port.Sent.back().Time + 100);
}

TEST_F(LinkTest, CloseInOtherStatesExitsAtOnce) {
  sensor.Silent = true;
  TForm1& f = h.Start();
  // Well inside the 300 ms time-out, so the first request is still waiting for its answer when the
  // window is closed.
  h.Clock.RunFor(50);
  const int64_t t = h.Clock.Now();
  f.HandleWmClose();
  ASSERT_TRUE(h.Process.ExitCode);
  EXPECT_EQ(*h.Process.ExitCode, 1);
  // The clock has not moved and no second frame has gone out: outside the stream there is nothing
  // to stop first.
  EXPECT_EQ(h.Process.ExitTime, t);
  EXPECT_EQ(h.Port.Sent.size(), 1u);
}

TEST_F(LinkTest, CloseRequestedThenStreamStopsSecondCloseExitsAtOnce) {
  TForm1& f = StartPolling();
  sensor.Silent = true;
  sensor.StopStream();
  // One millisecond before the watchdog, so the first close still finds the state lsPolling and is
  // put off.
  h.Clock.RunUntil(h.Clock.TimerDue(TimerId::StreamWatchdog) - 1);
  f.HandleWmClose();  // no reading comes, so no tick serves the request
  h.Clock.RunFor(1);  // the watchdog falls back to command 5
  EXPECT_FALSE(h.Process.ExitCode);
  // The state is no longer lsPolling, so this close ends the program at once, and the earlier one
  // cannot keep it open.
  f.HandleWmClose();
  ASSERT_TRUE(h.Process.ExitCode);
  EXPECT_EQ(*h.Process.ExitCode, 1);
}

// Takes F1 and F2 through the calibration tab, saves them and follows the writes and the
// read-back. The range comes from F1 - F2: 2049 still gives 1024, 2050 gives 2048, 4097 still
// gives 2048 and 4098 gives 4096.
TEST_F(LinkTest, CalibrationWriteReportsRangeAndChecksTheReadBack) {
  struct Case {
    int32_t f1, f2;
    const char* text;
    bool misstored;  // the sensor reads back another F2: the text is taken back
  };
  const Case cases[] = {{6049, 4000, "Откалибровано для диапазона 1024", false},
                        {6050, 4000, "Откалибровано для диапазона 2048", false},
                        {8097, 4000, "Откалибровано для диапазона 2048", false},
                        {8098, 4000, "Откалибровано для диапазона 4096", false},
                        {8098, 4000, "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.misstored ? " misstored" : ""));
    Harness hh;
    ScriptedSensor s(hh);
    TForm1& f = hh.StartStreaming();
    // These are the values the sensor will report in its parameters, set beforehand. In the
    // misstored case it reports F2 as 1, whatever command 11 wrote.
    s.Params.FEmpty = static_cast<uint16_t>(c.f1);
    s.Params.FFull = static_cast<uint16_t>(c.misstored ? 1 : c.f2);
    // The pair taken on the calibration tab at the sensor's readings, then saved.
    f.CalibrationTab.BitBtn4.Click();  // reads the limits again: 5, then the stream again
    // Four requests are 5 and 7 from the start, then 5 and 7 from the button.
    ASSERT_TRUE(hh.Clock.RunUntilCondition([&] { return s.Requests.size() == 4; }, 1000));
    // The button may be pressed only when the new frequency has reached the status panel; pressed
    // earlier, it would take the previous reading.
    const auto pressAt = [&](TControl& button, int32_t frequency) {
      s.Frequency = static_cast<uint16_t>(frequency);
      ASSERT_TRUE(hh.Clock.RunUntilCondition(
          [&] { return f.StatusPanel.StaticText21.Caption() == std::to_string(frequency); }, 1000));
      button.Click();
    };
    pressAt(f.CalibrationTab.BitBtn2, c.f1);
    pressAt(f.CalibrationTab.BitBtn3, c.f2);
    f.CalibrationTab.BitBtn12.Click();
    f.CalibrationTab.RxSpinEdit4.TypeText("850");
    f.CalibrationTab.Edit6.SetText("А123ВС");
    const size_t before = s.Requests.size();
    f.CalibrationTab.BitBtn13.Click();
    // The four requests are 12 with F1, 11 with F2, 5 to read both back, and 7. The comparison
    // with the stored values needs the answer to 5.
    ASSERT_TRUE(hh.Clock.RunUntilCondition([&] { return s.Requests.size() >= before + 4; }, 2000));
    // The low byte goes first: 6049 is 0x17A1 and travels as A1 17.
    EXPECT_EQ(
        s.Requests[before],
        Harness::Request(1, 12, {static_cast<uint8_t>(c.f1), static_cast<uint8_t>(c.f1 >> 8)}));
    EXPECT_EQ(
        s.Requests[before + 1],
        Harness::Request(1, 11, {static_cast<uint8_t>(c.f2), static_cast<uint8_t>(c.f2 >> 8)}));
    EXPECT_EQ(s.Requests[before + 2][2], 5);
    hh.Clock.RunFor(50);
    EXPECT_EQ(f.CalibrationTab.StaticText29.Caption(), c.text);
    if (c.misstored) {
      EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Запись калибровки ошибка");
    } else {
      EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "");
    }
  }
}

TEST_F(LinkTest, OneRowTableWrite) {
  TForm1& f = StartPolling();
  f.Link.WriteTable({{0x1234, 0, 0x10005}});  // only the low 16 bits of the slope travel
  // Counted after WriteTable, which only queues the write; the begin frame leaves at a later tick
  // and so stands at this index.
  const size_t before = sensor.Requests.size();
  ASSERT_TRUE(
      h.Clock.RunUntilCondition([&] { return sensor.Requests.size() >= before + 5; }, 2000));
  // Command 27 frames the rows: payload 1 begins the write and payload 0 ends it.
  EXPECT_EQ(sensor.Requests[before], Harness::Request(1, 27, {1}));
  EXPECT_EQ(sensor.Requests[before + 1],
            Harness::Request(1, 26, {0x34, 0x12, 0x00, 0x00, 0x05, 0x00}));
  EXPECT_EQ(sensor.Requests[before + 2], Harness::Request(1, 27, {0}));
  EXPECT_EQ(sensor.Requests[before + 3], Harness::Request(1, 5));
  EXPECT_EQ(sensor.Requests[before + 4], Harness::Request(1, 7));
  EXPECT_FALSE(f.TankProcedure.TankCalibrationActive());
  // The acknowledged end of the write also ends the tank calibration, so the button offers to
  // start a new one.
  EXPECT_EQ(f.TankTab.BitBtn9.Caption(), "Начать тарировку");
}

// The sensor stays silent, and the test hands the bytes to the receiver itself, so it decides what
// one event contains.
TEST_F(LinkTest, ReceiverAssemblesSplitFramesAndSendsOneRequestPerEvent) {
  sensor.Silent = true;
  TForm1& f = h.Start();
  h.Clock.RunFor(20);
  // A parameters answer split over two events, with noise before the start byte.
  auto params = Harness::Answer(1, 5, SensorParams{}.Payload());
  std::vector<uint8_t> first{0x00, 0x31, 0x55};
  // The first 9 bytes of the answer come now and the rest in the next event. The receiver has to
  // keep the unfinished part between the two calls, and nothing may be sent until the frame is
  // whole.
  first.insert(first.end(), params.begin(), params.begin() + 9);
  const std::vector<uint8_t> rest(params.begin() + 9, params.end());
  f.ApdComPort1TriggerAvail(first.data(), first.size());
  EXPECT_EQ(h.Port.Sent.size(), 1u);
  f.ApdComPort1TriggerAvail(rest.data(), rest.size());
  EXPECT_EQ(f.StatusPanel.StaticText14.Caption(), "00345");
  ASSERT_EQ(h.Port.Sent.size(), 2u);
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(1, 7));
  // Two readings plus a rejected frame from another address in one event: both shown, no
  // request sent (readings never ask for one).
  std::vector<uint8_t> two = Harness::Answer(9, 7, ReadingPayload(1, 100, 20000));
  const auto r2 = Harness::Answer(1, 7, ReadingPayload(2, 200, 19000));
  // These bytes look like the beginning of an answer from sensor 1. The receiver must get past
  // them without losing the real reading that follows.
  two.insert(two.end(), {0x3E, 0x01, 10, 0x00});
  two.insert(two.end(), r2.begin(), r2.end());
  f.ApdComPort1TriggerAvail(two.data(), two.size());
  EXPECT_EQ(f.StatusPanel.StaticText22.Caption(), "200");
  EXPECT_EQ(h.Port.Sent.size(), 2u);
  EXPECT_EQ(f.Link.State(), TLinkState::lsPolling);
  // Two acknowledgements in one event: one request goes out afterwards.
  std::vector<uint8_t> acks = Harness::Answer(1, 4, {0});
  const auto a2 = Harness::Answer(1, 29, {0});
  acks.insert(acks.end(), a2.begin(), a2.end());
  f.ApdComPort1TriggerAvail(acks.data(), acks.size());
  // Either acknowledgement alone would ask for the parameters; together they must still add one
  // frame, from 2 to 3.
  EXPECT_EQ(h.Port.Sent.size(), 3u);
}

TEST_F(LinkTest, AnswersToCommands2And6LeadToAParametersRequest) {
  sensor.Silent = true;
  TForm1& f = h.Start();
  h.Clock.RunFor(20);
  // The program waits for command 5 here, yet the answer to command 2 is accepted. The last two
  // bytes are a number with the low byte first: 0x3039 = 12345.
  const auto id = Harness::Answer(1, 2, {7, 3, 0x39, 0x30});
  f.ApdComPort1TriggerAvail(id.data(), id.size());
  EXPECT_EQ(f.StatusPanel.StaticText12.Caption(), "7");
  EXPECT_EQ(f.StatusPanel.StaticText14.Caption(), "12345");
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(1, 5));
  EXPECT_EQ(h.Port.Sent.size(), 2u);
  const auto r = Harness::Answer(1, 6, ReadingPayload(3, 77, 12000));
  f.ApdComPort1TriggerAvail(r.data(), r.size());
  // Unlike a reading from command 7, one that comes as the answer to command 6 asks for the
  // parameters again, and it is also shown.
  EXPECT_EQ(h.Port.Sent.size(), 3u);
  EXPECT_EQ(f.StatusPanel.StaticText22.Caption(), "77");
}

// No byte stream, however hostile, may crash the program, send more than one request per
// data-available event, or let the scheduler send while a request is unanswered.
TEST_F(LinkTest, SeededRandomStreamsNeverSendMoreThanOneRequestPerEvent) {
  // A fixed seed makes the standard generator give the same streams in every run, so a failure can
  // be repeated.
  std::mt19937 rng(20261215);
  for (int run = 0; run < 20; ++run) {
    // No scripted sensor is attached to this harness; the chunks built below are the only input
    // from the line.
    Harness hh;
    TForm1& f = hh.Start();
    // Only time-outs (Timer2, Timer4) may send while a request waits for its answer.
    hh.Clock.SetTimerHandler([&](TimerId id) {
      // Both values are taken before OnTimer, which may itself send and so change them.
      const bool awaiting = f.Link.AwaitingAnswer();
      const size_t before = hh.Port.Sent.size();
      f.OnTimer(id);
      if (id == TimerId::Scheduler || id == TimerId::AveragingReread) {
        EXPECT_FALSE(awaiting && hh.Port.Sent.size() > before)
            << "request sent while another was unanswered, at " << hh.Clock.Now();
      }
    });
    // Valid frames mixed into the noise carry the link through its states. The index rng() % 6
    // below must agree with the number of entries here.
    const std::vector<uint8_t> good[] = {Harness::Answer(1, 5, SensorParams{}.Payload()),
                                         Harness::Answer(1, 7, ReadingPayload(1, 100, 20000)),
                                         Harness::Answer(1, 4, {0}),
                                         Harness::Answer(1, 27, {1}),
                                         Harness::Answer(1, 3, {0}),
                                         Harness::Answer(1, 7, ReadingPayload(2, 90, 21000))};
    for (int event = 0; event < 300; ++event) {
      std::vector<uint8_t> chunk;
      // Between 0 and 3 pieces, so some events come with no bytes at all.
      const int pieces = rng() % 4;
      for (int p = 0; p < pieces; ++p) {
        if (rng() % 2) {
          const auto& g = good[rng() % 6];
          chunk.insert(chunk.end(), g.begin(), g.end());
        } else {
          const int n = rng() % 40;
          // About one byte in four is the start byte 0x3E, so false frame starts are frequent and
          // the receiver often has to find its place again.
          for (int i = 0; i < n; ++i) chunk.push_back(rng() % 4 ? rng() % 256 : 0x3E);
        }
      }
      const size_t before = hh.Port.Sent.size();
      f.ApdComPort1TriggerAvail(chunk.data(), chunk.size());
      ASSERT_LE(hh.Port.Sent.size(), before + 1);
      ASSERT_LE(f.Link.Receiver().Stored, kReceiveBufferSize);
      // Now and then an operator's request is set, which gives the scheduler something it could
      // wrongly send.
      if (rng() % 8 == 0) f.Mode.VrMediaButton4Click();
      // A step of 0 to 399 ms falls on either side of the 300 ms time-out, so chunks arrive both
      // before and after repeats.
      hh.Clock.RunFor(rng() % 400);
    }
  }
}

}  // namespace
}  // namespace lot5::test
