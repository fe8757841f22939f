// What the bus scan lists must be what the line really said: a late answer, a sensor still
// streaming, a stray byte and a port that fails; and a sensor chosen from it gets nothing that
// was asked for another one.
#include <gtest/gtest.h>

#include <functional>

#include "bus_line.h"

namespace lot5::test {
namespace {

class TruthBus : public BusLine {
 public:
  explicit TruthBus(std::initializer_list<uint8_t> numbers) {
    uint16_t id = 100;
    for (uint8_t n : numbers) {
      sim::TSensorSimulator& s = Bus.Add();
      s.State.Address = n;
      s.State.Id3 = id++;
    }
  }
  // Scans from..to and returns the rows as "number" or "number?" for a doubled number.
  std::vector<std::string> Scan(int from, int to) {
    TForm1& f = H.Form();
    EXPECT_EQ(f.BusScan.Start(from, to), "");
    EXPECT_TRUE(H.Clock.RunUntilCondition([&] { return !f.BusScan.Running(); }, 120000));
    return Listed();
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    for (const TScanRow& r : H.Form().BusScan.Rows()) {
      out.push_back(std::to_string(r.Number) + (r.Collision ? "?" : ""));
    }
    return out;
  }
};

using Listing = std::vector<std::string>;

struct TruthCase {
  const char* Name;
  std::function<void(TruthBus&)> Setup;
  Listing Expected;
};

class ScanTruth : public testing::TestWithParam<TruthCase> {};

TEST_P(ScanTruth, ListsWhatTheLineSaid) {
  TruthBus b{1, 5, 9};
  b.StartStreaming();
  GetParam().Setup(b);
  EXPECT_EQ(b.Scan(0, 12), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Scan, ScanTruth,
    testing::Values(
        TruthCase{"Plain", [](TruthBus&) {}, {"1", "5", "9"}},
        // 9 answers 305 ms after the request, after its 300 ms: the answer is in the time of
        // 10's probe and names 9, so it counts for neither.
        TruthCase{"AnswerAfterItsProbe",
                  [](TruthBus& b) { b.Bus.Sensor(2).Timing.AnswerLatencyUs = 305'000; },
                  {"1", "5"}},
        // 9's answer begins within its time and ends after it: heard to its end, it is 9's.
        TruthCase{"AnswerBegunWithinItsProbe",
                  [](TruthBus& b) {
                    sim::TSensorSimulator& s = b.Bus.Sensor(2);
                    s.Timing.AnswerLatencyUs = 285'000;
                    s.Faults.SplitPieces = 2;
                    s.Faults.SplitGapUs = 5'000;
                  },
                  {"1", "5", "9"}},
        // A byte of noise before every frame of every sensor is not a second sender.
        TruthCase{"StrayByteBeforeEveryFrame",
                  [](TruthBus& b) {
                    for (sim::TSensorSimulator* s : b.Bus.Sensors()) s->Faults.GarbageBytes = 1;
                  },
                  {"1", "5", "9"}},
        // Two sensors at 5: a doubled number.
        TruthCase{"TwoSensorsAtOneNumber",
                  [](TruthBus& b) { b.Bus.Sensor(2).State.Address = 5; },
                  {"1", "5?"}}),
    [](const testing::TestParamInfo<TruthCase>& i) { return i.param.Name; });

// The link gave up on sensor 1 after damaged frames, and 1 streams on: it is quietened before
// the range, so its readings make no other number a doubled one.
TEST(ScanTruthAfterALostLink, ASensorStillStreamingIsQuietenedFirst) {
  TruthBus b{1, 7};
  TForm1& f = b.StartStreaming();
  b.Bus.Sensor(0).Faults.BadChecksum = {12, -1};
  ASSERT_TRUE(b.H.Clock.RunUntilCondition([&] { return f.Link.State() == TLinkState::lsIdle; },
                                          10000));
  b.H.Clock.RunFor(500);
  ASSERT_TRUE(b.Bus.Sensor(0).Streaming());
  const size_t from = b.H.Port.Sent.size();
  EXPECT_EQ(b.Scan(0, 8), (Listing{"1", "7"}));
  EXPECT_EQ(b.H.Port.Sent.at(from).Bytes, Harness::Request(1, 5));
  EXPECT_EQ(b.H.Port.Sent.at(from + 1).Bytes, Harness::Request(0, 5));
}

TEST(ScanTruthAfterALostLink, APortThatFailsEndsTheScanWithWhatWasProbed) {
  TruthBus b{1, 7, 60};
  TForm1& f = b.StartStreaming();
  ASSERT_EQ(f.BusScan.Start(0, 255), "");
  ASSERT_TRUE(b.H.Clock.RunUntilCondition([&] { return f.BusScan.Current() == 40; }, 60000));
  const size_t sent = b.H.Port.Sent.size();
  const size_t logged = f.ExchangeLog.Entries().size();
  b.H.Port.Close();
  f.PortFailure("Порт COM1 перестал работать");
  EXPECT_FALSE(f.BusScan.Running());
  EXPECT_TRUE(f.BusScan.CutByPort());
  EXPECT_EQ(f.BusScan.LastProbed(), 39);
  EXPECT_EQ(b.Listed(), (Listing{"1", "7"}));
  // Nothing more is written, and the log tells no request that never left.
  b.H.Clock.RunFor(5000);
  EXPECT_EQ(b.H.Port.Sent.size(), sent);
  for (size_t i = logged; i < f.ExchangeLog.Entries().size(); ++i) {
    EXPECT_NE(f.ExchangeLog.Entries()[i].Direction, TLogDirection::Sent) << i;
  }
}

// A number change asked while sensor 1 was lost must not reach sensor 7, chosen from the scan.
TEST(ScanChoice, DropsWhatWasAskedForAnotherSensor) {
  TruthBus b{1, 7};
  TForm1& f = b.StartStreaming();
  b.Bus.Sensor(0).Faults.Silent = true;
  ASSERT_TRUE(b.H.Clock.RunUntilCondition([&] { return f.Link.State() == TLinkState::lsIdle; },
                                          10000));
  ASSERT_EQ(f.StatusLine.StaticText2.Caption(), "Ошибка! Нет связи с ДУ");
  f.SettingsTab.RxSpinEdit2.SetValue(50);
  f.SettingsTab.VrMediaButton2.Click();
  ASSERT_TRUE(f.Link.Asked(cmd::SetAddress));
  EXPECT_EQ(b.Scan(0, 10), (Listing{"7"}));
  ASSERT_TRUE(f.BusScan.Choose(0));
  ASSERT_TRUE(b.RunUntilStreaming());
  b.H.Clock.RunFor(2000);
  EXPECT_EQ(b.Bus.Sensor(1).State.Address, 7);
  EXPECT_EQ(f.App.Settings.SensorNumber, 7);
  EXPECT_TRUE(ReadFileBytes(b.H.SettingsFile()).ends_with("=7\r\n"));
  for (const SentFrame& s : b.H.Port.Sent) EXPECT_NE(s.Bytes[2], cmd::SetAddress);
}

}  // namespace
}  // namespace lot5::test
