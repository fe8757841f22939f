// The bus scan's probe on a scripted line, and the exchange log: its verdicts, hiding,
// pause, bound and file.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"
#include "support/link_rig.h"
#include "support/scripted_sensor.h"
#include "tools/exchange_log.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

class ProbeEvents : public RecordingLinkEvents {
 public:
  std::vector<TProbeResult> Probes;
  void ProbeDone(const TProbeResult& r) override { Probes.push_back(r); }
};

// What comes back in a probe's time decides: one whole parameters frame of the probed number is
// an answer; a damaged frame, a frame cut short or two answers mean more than one sender; bytes
// that make no frame, a reading and another number's answer are no answer; nothing is silence.
// A frame under way when the time runs out is heard for 15 ms more.
TEST(BusProbe, OnlyOneWholeParametersFrameIsAnAnswer) {
  using O = TProbeResult::TOutcome;
  const auto good = Harness::Answer(9, 5, SensorParams{}.Payload());
  auto badCrc = good;
  badCrc.back() ^= 0x01;
  auto extra = good;
  extra.push_back(0x00);
  std::vector<uint8_t> strayBefore{0x00};
  strayBefore.insert(strayBefore.end(), good.begin(), good.end());
  auto twice = good;
  twice.insert(twice.end(), good.begin(), good.end());
  const std::vector<uint8_t> cut(good.begin(), good.begin() + 10);
  const auto reading = Harness::Answer(9, 7, ReadingPayload(20, 100, 15000));
  const auto other = Harness::Answer(8, 5, SensorParams{}.Payload());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    O outcome;
    int64_t doneAt;  // 10 ms pause, then the 300 ms time-out (and the 15 ms for a cut frame)
  } cases[] = {{"silence", {}, O::Silent, 310},
               {"answer", good, O::Answered, 310},
               {"bad checksum", badCrc, O::Damaged, 310},
               {"stray byte after", extra, O::Answered, 310},
               {"stray byte before", strayBefore, O::Answered, 310},
               {"two answers", twice, O::Damaged, 310},
               {"cut short", cut, O::Damaged, 325},
               {"a reading", reading, O::Silent, 310},
               {"another number's answer", other, O::Silent, 310}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVirtualClock clock;
    FakeSerialPort port{clock};
    ProbeEvents events;
    TLink link{port, clock, events};
    clock.SetTimerHandler([&](TimerId id) { link.OnTimer(id); });
    port.Open(1, {});
    link.BeginScan();
    link.Probe(9);
    ASSERT_EQ(port.Sent.size(), 1u);
    EXPECT_EQ(port.Sent[0].Bytes, Harness::Request(9, 5));
    EXPECT_EQ(port.Sent[0].Time, 10);
    if (!c.bytes.empty()) link.Receive(c.bytes.data(), c.bytes.size());
    clock.RunUntil(c.doneAt - 1);
    EXPECT_TRUE(events.Probes.empty());
    clock.RunUntil(c.doneAt);
    ASSERT_EQ(events.Probes.size(), 1u);
    EXPECT_EQ(events.Probes[0].Number, 9);
    EXPECT_EQ(events.Probes[0].Outcome, c.outcome);
    EXPECT_EQ(events.Probes[0].Bytes, c.bytes);
    if (c.outcome == O::Answered) {
      EXPECT_EQ(events.Probes[0].Parameters.Id3, 345);
    }
    // Nothing follows an answer or a time-out: no access, no stream, no repeat.
    clock.RunFor(2000);
    EXPECT_EQ(port.Sent.size(), 1u);
    EXPECT_TRUE(events.Events.empty());
  }
}

class LogBench {
 public:
  LogBench() {
    h.Port.OnWrite = [this](const std::vector<uint8_t>& b) { requests.push_back(b); };
    h.Start();
  }
  TExchangeLog& Log() { return h.Form().ExchangeLog; }
  void Feed(const std::vector<uint8_t>& bytes) {
    h.Form().ApdComPort1TriggerAvail(bytes.data(), bytes.size());
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const TLogEntry& e : h.Form().ExchangeLog.Entries()) out.push_back(LogLine(e));
    return out;
  }
  Harness h;
  std::vector<std::vector<uint8_t>> requests;
};

// Every line ends with its fields in this order; each expected tail must follow the one before.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& tails) {
  size_t at = 0;
  for (const std::string& tail : tails) {
    while (at < lines.size() && !lines[at].ends_with(tail)) ++at;
    ASSERT_LT(at, lines.size()) << "missing, or out of order: " << tail;
    ++at;
  }
}

TEST(ExchangeLog, EachKindOfFrameAndEventWithItsVerdict) {
  LogBench b;
  b.Log().SetHideStreamed(false);
  const SensorParams params;
  // The start-up request is the first line, its time in both forms.
  ASSERT_FALSE(b.Lines().empty());
  EXPECT_EQ(b.Lines()[0],
            "      110 мс  09:00:00.110  ПК→ДУ  31 01 05 8E  чтение параметров  запрос");
  std::vector<uint8_t> noisy{0x00, 0xFF};
  const auto answer = Harness::Answer(1, 5, params.Payload());
  noisy.insert(noisy.end(), answer.begin(), answer.end());
  b.Feed(noisy);
  b.Feed(Harness::Answer(1, 7, ReadingPayload(20, 100, 15000)));
  // A refused request is repeated; a reading meanwhile is passed over.
  b.h.Form().Mode.VrMediaButton4Click();
  b.h.Clock.RunFor(100);
  b.Feed(Harness::Answer(1, 4, {2}));
  b.Feed(Harness::Answer(1, 7, ReadingPayload(20, 100, 15000)));
  auto damaged = Harness::Answer(1, 4, {0});
  damaged.back() ^= 0xFF;
  b.Feed(damaged);
  b.Feed(Harness::Answer(1, 3, {0}));
  // A frame begun with a code no answer has, and one cut short by the time-out.
  b.Feed({0x3E, 0x01, 0x63});
  b.Feed({0x3E, 0x01, 0x04});
  b.h.Clock.RunFor(300);
  // Silence to the end: the stream's fall-back, then the link lost.
  b.h.Clock.RunFor(5000);
  ExpectInOrder(
      b.Lines(),
      {"ДУ→ПК  00 FF  байты вне кадра", "ДУ→ПК  " + HexBytes(answer) + "  чтение параметров  ответ",
       "первый ответ датчика № 1",
       "ПК→ДУ  " + HexBytes(Harness::Request(1, 7)) + "  поток показаний  запрос",
       "поток показаний  ответ", "связь  поток показаний начат",
       "ПК→ДУ  " + HexBytes(Harness::Request(1, 4, {0})) + "  форма выдачи  запрос",
       "форма выдачи  отказ, статус 2", "форма выдачи  повтор",
       "поток показаний  показание во время другого запроса, пропущено",
       "ДУ→ПК  " + HexBytes(damaged) + "  форма выдачи  неверная КС",
       "ДУ→ПК  " + HexBytes(Harness::Answer(1, 3, {0})) + "  новый номер  без запроса, не принят",
       "ДУ→ПК  3E 01 63  байты вне кадра", "ДУ→ПК  3E 01 04  форма выдачи  неверная длина",
       "ДУ→ПК  —  форма выдачи  нет ответа (тайм-аут)",
       "связь  поток прерван, снова чтение параметров", "чтение параметров  нет ответа (тайм-аут)",
       "связь  связь потеряна: Ошибка! Нет связи с ДУ"});
}

TEST(ExchangeLog, StreamedReadingsHiddenAreCountedAndPauseRecordsNothing) {
  LogBench b;
  b.Feed(Harness::Answer(1, 5, SensorParams{}.Payload()));
  b.Log().SetHideStreamed(true);
  const size_t entries = b.Log().Entries().size();
  for (int i = 0; i < 3; ++i) b.Feed(Harness::Answer(1, 7, ReadingPayload(20, 100, 15000)));
  // The event of the stream stays; the readings are only counted.
  EXPECT_EQ(b.Log().Entries().size(), entries + 1);
  EXPECT_EQ(b.Log().HiddenReadings(), 3u);
  EXPECT_TRUE(b.Log().Text().ends_with("Скрыто показаний потока: 3\n"));
  b.Log().SetPaused(true);
  b.h.Clock.RunFor(5000);
  EXPECT_EQ(b.Log().Entries().size(), entries + 1);
  b.Log().Clear();
  EXPECT_TRUE(b.Log().Entries().empty());
  EXPECT_EQ(b.Log().HiddenReadings(), 0u);
}

TEST(ExchangeLog, HoldsItsBoundTheOldestGoing) {
  TVirtualClock clock;
  FakeDialogs dialogs;
  TMessageBoxes boxes{dialogs};
  TWorkFolders folders;
  TExchangeLog log({clock, dialogs, boxes, folders}, 5);
  for (int i = 1; i <= 12; ++i) log.Event(std::to_string(i));
  ASSERT_EQ(log.Entries().size(), 5u);
  EXPECT_EQ(log.Entries().front().Text(), "8");
  EXPECT_EQ(log.Entries().back().Text(), "12");
  EXPECT_EQ(log.Recorded(), 12u);
  // The program's log is bounded the same way, at a whole day's work.
  EXPECT_EQ(kExchangeLogCapacity, 100'000u);
  LogBench b;
  b.Log().SetHideStreamed(false);
  for (size_t i = 0; i < kExchangeLogCapacity + 3; ++i) {
    b.Feed(Harness::Answer(1, 7, ReadingPayload(20, 100, 15000)));
  }
  EXPECT_EQ(b.Log().Entries().size(), kExchangeLogCapacity);
}

TEST(ExchangeLog, SavedInTheProtocolFolderUnderTheProposedName) {
  LogBench b;
  b.h.Clock.RunFor(61'000);
  const std::string folder = b.h.Form().App.Folders.ProtocolFolder;
  EXPECT_TRUE(folder.ends_with("/ПРОТОКОЛ/"));
  const fs::path file = fs::path(folder) / "L_2026-12-15_09-01-01.txt";
  b.h.Dialogs.SaveFiles.push_back(file.string());
  b.Log().SaveClick();
  ASSERT_EQ(b.h.Dialogs.SaveDialogs.size(), 1u);
  EXPECT_EQ(b.h.Dialogs.SaveDialogs[0].Folder, folder);
  EXPECT_EQ(b.h.Dialogs.SaveDialogs[0].FileName, "L_2026-12-15_09-01-01.txt");
  const std::string text = ReadFileBytes(file);
  EXPECT_TRUE(text.starts_with(
      "      110 мс  09:00:00.110  ПК→ДУ  31 01 05 8E  чтение параметров  запрос\n"));
  EXPECT_EQ(text, b.Log().Text());
}

}  // namespace
}  // namespace lot5::test
