// Answers that belong to the request, one request at a time, boxes after the handling, and
// the pending requests on a port change.
#include <gtest/gtest.h>

#include "link/commands.h"
#include "support/fakes.h"
#include "support/scripted_sensor.h"

namespace lot5::test {
namespace {

class AnswersTest : public ::testing::Test {
 protected:
  Harness h;
  ScriptedSensor sensor{h};

  TForm1& StartPolling() {
    TForm1& f = h.StartStreaming();
    h.Clock.RunFor(250);
    return f;
  }
  size_t CountSent(int command) const {
    size_t n = 0;
    for (const auto& s : h.Port.Sent) n += s.Bytes[2] == command;
    return n;
  }
};

TEST(CommandTable, AccessRequestBytesForId3Of345) {
  // Id3 345 = 0x0159: key byte (0x59 xor 0x5A) + 0x17 = 0x1A; CRC-8/MAXIM by hand.
  Harness h;
  ScriptedSensor s(h);
  s.Params.FormAndVersion = 0x2A;  // version 21
  h.Start();
  h.Clock.RunFor(100);
  ASSERT_GE(s.Requests.size(), 2u);
  EXPECT_EQ(s.Requests[1], (std::vector<uint8_t>{0x31, 0x01, 0x10, 0xA5, 0x1A, 0x7E}));
}

// An acknowledgement nobody asked for must not store a number, write F2 or end a table write.
TEST_F(AnswersTest, StrayAcknowledgementsThatChangeStateAreIgnored) {
  for (uint8_t code : {3, 11, 12, 26, 27}) {
    for (uint8_t status : {0, 1}) {
      SCOPED_TRACE(std::to_string(code) + " status " + std::to_string(status));
      Harness hh;
      ScriptedSensor s(hh);
      TForm1& f = hh.StartStreaming();
      // No number was chosen with the number-change button: a stray 3 acted on would store 0.
      f.TankTab.BitBtn9.SetCaption("Закончить тарировку");
      const std::string settings = ReadFileBytes(hh.SettingsFile());
      const size_t sent = hh.Port.Sent.size();
      const auto ack = Harness::Answer(1, code, {status});
      f.ApdComPort1TriggerAvail(ack.data(), ack.size());
      hh.Clock.RunFor(1000);  // the stream goes on; any tick could send
      EXPECT_EQ(hh.Port.Sent.size(), sent);
      EXPECT_EQ(f.App.Settings.SensorNumber, 1);
      EXPECT_EQ(ReadFileBytes(hh.SettingsFile()), settings);
      EXPECT_FALSE(f.Link.Asked(cmd::WriteFullFrequency));
      EXPECT_EQ(f.TankTab.BitBtn9.Caption(), "Закончить тарировку");
      EXPECT_EQ(f.Link.State(), TLinkState::lsPolling);
    }
  }
}

TEST_F(AnswersTest, StrayAcknowledgementOfAModeCommandStillReadsParameters) {
  TForm1& f = StartPolling();
  const auto ack = Harness::Answer(1, 4, {0});
  const size_t sent = h.Port.Sent.size();
  f.ApdComPort1TriggerAvail(ack.data(), ack.size());
  ASSERT_EQ(h.Port.Sent.size(), sent + 1);
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(1, 5));
}

TEST_F(AnswersTest, RepeatedAcknowledgementOfATableRowDoesNotSkipARow) {
  TForm1& f = StartPolling();
  TTankTable& t = f.TankTable.Table;
  t.PointCount = 3;
  for (int i = 0; i < 3; ++i) t.Frequency[i] = 20000 - 1000 * i;
  f.Link.WriteTable(TableRowFrames(t));
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return CountSent(26) == 1; }, 1000));
  sensor.Silent = true;  // the test answers by hand from here
  h.Clock.RunFor(3);
  const auto ack = Harness::Answer(1, 26, {0});
  std::vector<uint8_t> twice = ack;
  twice.insert(twice.end(), ack.begin(), ack.end());
  f.ApdComPort1TriggerAvail(twice.data(), twice.size());
  EXPECT_EQ(f.Link.TableRow(), 1u);
  ASSERT_EQ(CountSent(26), 2u);
  EXPECT_EQ(h.Port.Sent.back().Bytes[3] | h.Port.Sent.back().Bytes[4] << 8, 19000);
}

TEST_F(AnswersTest, DropInTheMiddleOfAnEventSendsNothingArmedBeforeIt) {
  TForm1& f = StartPolling();
  sensor.Statuses[4] = std::deque<uint8_t>(10, 1);
  f.ModeTab.VrMediaButton4.Click();
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return sensor.Statuses[4].empty(); }, 5000));
  sensor.Silent = true;  // the tenth refusal is on its way; the eleventh frame goes unanswered
  h.Clock.RunFor(20);
  ASSERT_EQ(CountSent(4), 11u);
  ASSERT_EQ(f.Link.RepeatCount(), 10);
  // A damaged answer arms a repeat; the refusal after it in the same event drops the link.
  auto damaged = Harness::Answer(1, 4, {1});
  damaged.back() ^= 0xFF;
  auto refusal = Harness::Answer(1, 4, {1});
  damaged.insert(damaged.end(), refusal.begin(), refusal.end());
  const size_t sent = h.Port.Sent.size();
  f.ApdComPort1TriggerAvail(damaged.data(), damaged.size());
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Ошибка! Неправильный обмен");
  EXPECT_EQ(f.Link.State(), TLinkState::lsIdle);
  EXPECT_EQ(h.Port.Sent.size(), sent);
}

TEST_F(AnswersTest, LateReadingAfterTheWatchdogDoesNotLetTheSchedulerSend) {
  TForm1& f = StartPolling();
  f.ModeTab.VrMediaButton4.Click();  // waits for the next tick
  sensor.Silent = true;
  sensor.StopStream();
  f.Link.ForgetAsked();
  h.Clock.RunUntil(h.Clock.TimerDue(TimerId::StreamWatchdog));
  ASSERT_EQ(h.Port.Sent.back().Bytes, Harness::Request(1, 5));
  f.Mode.VrMediaButton4Click();
  const size_t sent = h.Port.Sent.size();
  h.Clock.RunFor(20);
  const auto late = Harness::Answer(1, 7, ReadingPayload(20, 300, 16000));
  f.ApdComPort1TriggerAvail(late.data(), late.size());
  EXPECT_EQ(f.StatusPanel.StaticText22.Caption(), "300");  // still shown
  h.Clock.RunFor(250);  // the time-out of command 5 is still ahead
  EXPECT_EQ(h.Port.Sent.size(), sent);
  // The repeat of command 5 is the next thing sent; the flag waits for the stream.
  h.Clock.RunFor(100);
  ASSERT_EQ(h.Port.Sent.size(), sent + 1);
  EXPECT_EQ(h.Port.Sent.back().Bytes, Harness::Request(1, 5));
  EXPECT_TRUE(f.Link.Asked(cmd::SetOutputForm));
}

TEST_F(AnswersTest, PortChangeClearsPendingRequestsButADropKeepsThem) {
  h.PortList.List = std::vector<PortEntry>{{"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}};
  TForm1& f = StartPolling();
  sensor.Silent = true;
  sensor.StopStream();
  f.ModeTab.VrMediaButton9.Click();
  f.SettingsTab.RxSpinEdit2.TypeText("7");
  f.SettingsTab.VrMediaButton2.Click();
  ASSERT_TRUE(f.Link.Asked(cmd::SetAveraging));
  ASSERT_TRUE(f.Link.Asked(cmd::SetAddress));
  f.SettingsTab.RxSpinEdit1.TypeText("2");
  f.SettingsTab.VrMediaButton1.Click();
  EXPECT_EQ(h.Port.OpenedCom, 2);
  sensor.Silent = false;
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling, 5000));
  h.Clock.RunFor(1000);
  EXPECT_EQ(CountSent(30), 0u);
  EXPECT_EQ(CountSent(3), 0u);
  EXPECT_EQ(f.App.Settings.SensorNumber, 1);
}

class TableWriteFailures : public AnswersTest {
 protected:
  TForm1& StartWrite() {
    TForm1& f = StartPolling();
    TTankTable& t = f.TankTable.Table;
    t.PointCount = 3;
    for (int i = 0; i < 3; ++i) {
      t.Frequency[i] = 20000 - 1000 * i;
      t.Volume[i] = 10 * i;
    }
    f.TankTab.BitBtn9.SetCaption("Закончить тарировку");
    f.Link.WriteTable(TableRowFrames(t));
    return f;
  }
  // The write did not end: the tank tab still shows a calibration in progress.
  void ExpectWriteNotFinished(TForm1& f) {
    EXPECT_EQ(f.TankTab.BitBtn9.Caption(), "Закончить тарировку");
    EXPECT_FALSE(f.TankTab.TabSheet4.Enabled());
    EXPECT_EQ(f.Link.State(), TLinkState::lsIdle);
  }
};

TEST_F(TableWriteFailures, RowRefusedPastItsLimitDropsTheLink) {
  sensor.Statuses[26] = std::deque<uint8_t>(12, 1);
  TForm1& f = StartWrite();
  h.Clock.RunFor(2000);
  EXPECT_EQ(CountSent(26), 12u);  // the first frame and 11 repeats, all of row 0
  for (const auto& s : h.Port.Sent) {
    if (s.Bytes[2] == 26) {
      EXPECT_EQ(s.Bytes[3] | s.Bytes[4] << 8, 20000);
    }
  }
  EXPECT_EQ(CountSent(27), 1u);
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Ошибка! Неправильный обмен");
  ExpectWriteNotFinished(f);
}

// A row may be stored with its answer lost: it is never sent again. The write begins anew once
// the line has been quiet for 300 ms; the silent sensor leaves the begin unanswered past its
// repeats, and the link falls back to reading the parameters and is lost.
TEST_F(TableWriteFailures, UnansweredRowBeginsTheWriteAgainThenTheLinkIsLost) {
  TForm1& f = StartWrite();
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return CountSent(26) == 2; }, 2000));
  sensor.Silent = true;  // row 1 is still answered, row 2 is not
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return CountSent(26) == 3; }, 100));
  const int64_t first = h.Port.Sent.back().Time;
  h.Clock.RunFor(5000);
  const std::vector<int> cmds = h.SentCommands();
  const std::vector<int> tail(cmds.end() - 13, cmds.end());
  EXPECT_EQ(tail, (std::vector<int>{26, 27, 27, 27, 27, 27, 27, 5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(CountSent(26), 3u);
  // Time-out at 300 ms, 300 ms of quiet, the 10 ms pause; then 310 ms between the six begins.
  const size_t begin = h.Port.Sent.size() - 12;
  EXPECT_EQ(h.Port.Sent[begin].Bytes, Harness::Request(1, 27, {1}));
  EXPECT_EQ(h.Port.Sent[begin].Time, first + 610);
  EXPECT_EQ(h.Port.Sent[begin + 6].Time, first + 610 + 6 * 310);
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Ошибка! Нет связи с ДУ");
  ExpectWriteNotFinished(f);
}

TEST_F(AnswersTest, CloseWaitsBehindARequestOfHigherPriority) {
  TForm1& f = StartPolling();
  f.ModeTab.VrMediaButton4.Click();
  f.HandleWmClose();
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return h.Process.ExitCode.has_value(); }, 3000));
  EXPECT_EQ(*h.Process.ExitCode, 1);
  const std::vector<int> cmds = h.SentCommands();
  const std::vector<int> tail(cmds.end() - 4, cmds.end());
  // The scheduler serves command 4 first; its acknowledgement reads the parameters and starts
  // the stream; the next tick sends the close's command 5, and the program ends 100 ms later.
  EXPECT_EQ(tail, (std::vector<int>{4, 5, 7, 5}));
  EXPECT_EQ(h.Process.ExitTime, h.Port.Sent.back().Time + 100);
}

// A settings file that cannot be written: its box opens once the answer has been handled and
// the next request is on its way, so the old time-out cannot fire inside the box.
TEST(AnswerBoxes, SettingsBoxAfterAnAnswerOpensOnceTheNextRequestIsOut) {
  struct Case {
    const char* name;
    bool viaNumberChange;
  };
  for (const Case c : {Case{"first contact", false}, Case{"number changed", true}}) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    Harness h(folder.Path());
    ScriptedSensor s(h);
    std::vector<std::vector<int>> sentAtOpen;
    h.Dialogs.WhileOpen = [&](const std::string&) {
      sentAtOpen.push_back(h.SentCommands());
      h.Clock.RunFor(2000);  // readings stream while the box is open
    };
    TForm1& f = h.Start();
    if (c.viaNumberChange) {
      ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling, 5000));
      h.Clock.RunFor(200);
      f.SettingsTab.RxSpinEdit2.TypeText("9");
      f.SettingsTab.VrMediaButton2.Click();
    }
    // The settings file becomes a folder: it can be read as missing but never written.
    std::filesystem::remove(h.SettingsFile());
    std::filesystem::create_directory(h.SettingsFile());
    ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return !sentAtOpen.empty(); }, 5000));
    ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
    EXPECT_EQ(h.Dialogs.MessageBoxes[0], "Файл Установки.INI не удается открыть");
    const std::vector<int>& out = sentAtOpen[0];
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), c.viaNumberChange ? 5 : 7);
    EXPECT_EQ(f.Link.State(), TLinkState::lsPolling);
    EXPECT_NE(f.StatusLine.StaticText2.Caption(),
              "Нет связи с ДУ. Повторить или начать поиск № ДУ");
    EXPECT_NE(f.StatusLine.StaticText2.Caption(), "Ошибка! Нет связи с ДУ");
    size_t threes = 0;
    for (int cmd : h.SentCommands()) threes += cmd == 3;
    EXPECT_EQ(threes, c.viaNumberChange ? 1u : 0u);
  }
}

}  // namespace
}  // namespace lot5::test
