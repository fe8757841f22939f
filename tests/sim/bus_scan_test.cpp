// The bus scan against simulated sensors sharing one line, in virtual time.
#include <gtest/gtest.h>

#include <sstream>

#include "console.h"
#include "bus_line.h"

namespace lot5::test {
namespace {

// The pause before a request and the response time-out of the read-parameters request.
constexpr int64_t kProbeMs = 10 + 300;

struct SensorSetup {
  uint8_t Number, Id1, Id2;
  uint16_t Id3;
  uint8_t Version, Form, Range;
  bool LongAveraging;
  uint16_t FMin, FMax;
};

// Sensors 1, 7 and 200, and two sensors that both answer to 12.
const SensorSetup kBus[] = {
    {1, 5, 12, 345, 0, 0, 2, false, 1200, 32767},   {7, 6, 1, 1001, 21, 1, 1, true, 1500, 30000},
    {12, 7, 2, 2002, 0, 0, 2, false, 1200, 32767},  {12, 8, 3, 3003, 0, 0, 2, false, 1200, 32767},
    {200, 9, 4, 4004, 3, 0, 0, false, 1000, 20000},
};

class BusHarness : public BusLine {
 public:
  BusHarness() {
    for (const SensorSetup& s : kBus) {
      sim::TSensorSimulator& sensor = Bus.Add();
      sensor.State.Address = s.Number;
      sensor.State.Id1 = s.Id1;
      sensor.State.Id2 = s.Id2;
      sensor.State.Id3 = s.Id3;
      sensor.State.Version = s.Version;
      sensor.State.OutputForm = s.Form;
      sensor.State.CodeRange = s.Range;
      sensor.State.LongAveraging = s.LongAveraging;
      sensor.State.FMin = s.FMin;
      sensor.State.FMax = s.FMax;
    }
  }
  bool RunScan() {
    return H.Clock.RunUntilCondition([this] { return !H.Form().BusScan.Running(); },
                                     258 * kProbeMs + 1000);
  }
};

TEST(BusScan, ListsEverySensorFlagsTheDoubledNumberAndTakesUpTheDialogueAgain) {
  BusHarness b;
  TForm1& f = b.StartStreaming();
  const size_t from = b.H.Port.Sent.size();
  ASSERT_EQ(f.BusScan.Start(0, 255), "");
  ASSERT_TRUE(b.RunScan());
  ASSERT_TRUE(b.RunUntilStreaming());

  // The streaming sensor's own number first (its stream stops), then 0..255 in order, each
  // one read-parameters request 310 ms after the one before; then the dialogue with 1 again.
  const auto& sent = b.H.Port.Sent;
  ASSERT_GE(sent.size(), from + 258);
  EXPECT_EQ(sent[from].Bytes, Harness::Request(1, 5));
  for (int n = 0; n <= 255; ++n) {
    const SentFrame& s = sent[from + 1 + n];
    ASSERT_EQ(s.Bytes, Harness::Request(static_cast<uint8_t>(n), 5)) << n;
    ASSERT_EQ(s.Time - sent[from + n].Time, kProbeMs) << n;
  }
  EXPECT_EQ(sent[from + 257].Bytes, Harness::Request(1, 5));
  EXPECT_EQ(sent[from + 257].Time - sent[from + 256].Time, kProbeMs);
  // Nothing but the read-parameters request reached any sensor during the scan.
  for (sim::TSensorSimulator* s : b.Bus.Sensors()) {
    for (const sim::TRequestRecord& r : s->Requests()) {
      if (r.TimeUs / 1000 >= sent[from].Time && r.TimeUs / 1000 <= sent[from + 256].Time) {
        EXPECT_EQ(r.Command(), cmd::ReadParameters);
      }
    }
  }

  const auto& rows = f.BusScan.Rows();
  ASSERT_EQ(rows.size(), 4u);
  const SensorSetup* expected[] = {&kBus[0], &kBus[1], nullptr, &kBus[4]};
  const int numbers[] = {1, 7, 12, 200};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(numbers[i]);
    EXPECT_EQ(rows[i].Number, numbers[i]);
    EXPECT_EQ(rows[i].Collision, expected[i] == nullptr);
    if (!expected[i]) continue;
    const SensorSetup& s = *expected[i];
    const TSensorParameters& p = rows[i].Parameters;
    EXPECT_EQ(p.Id1, s.Id1);
    EXPECT_EQ(p.Id2, s.Id2);
    EXPECT_EQ(p.Id3, s.Id3);
    EXPECT_EQ(p.Version, s.Version);
    EXPECT_EQ(p.OutputForm, s.Form);
    EXPECT_EQ(p.CodeRange, s.Range);
    EXPECT_EQ(p.LongAveraging, s.LongAveraging);
    EXPECT_EQ(p.FMin, s.FMin);
    EXPECT_EQ(p.FMax, s.FMax);
  }
  EXPECT_EQ(b.Bus.Collisions(), 1u);
  // The two sensors at 12 changed nothing: the doubled number cannot be chosen.
  EXPECT_FALSE(f.BusScan.Choose(2));

  // The sensor at 7 is chosen: the number is saved as a number change saves it, and the
  // dialogue goes on with 7.
  const size_t beforeChoice = sent.size();
  ASSERT_TRUE(f.BusScan.Choose(1));
  ASSERT_TRUE(b.H.Clock.RunUntilCondition(
      [&] {
        return f.Link.State() == TLinkState::lsPolling && f.Link.Address() == 7 &&
               b.Bus.Sensor(1).Streaming();
      },
      5000));
  EXPECT_EQ(f.App.Settings.SensorNumber, 7);
  EXPECT_TRUE(ReadFileBytes(b.H.SettingsFile()).ends_with("=7\r\n"));
  EXPECT_EQ(f.StatusLine.StaticText16.Caption(), " № ДУ по RS485 = 7");
  EXPECT_EQ(f.StatusPanel.StaticText20.Caption(), "30000");
  EXPECT_FALSE(b.Bus.Sensor(0).Streaming());
  // Sensor 1 is quietened with a read, then 7 is read and its stream asked for.
  ASSERT_GT(sent.size(), beforeChoice + 2);
  EXPECT_EQ(sent[beforeChoice].Bytes, Harness::Request(1, 5));
  EXPECT_EQ(sent[beforeChoice + 1].Bytes, Harness::Request(7, 5));
  EXPECT_EQ(sent[beforeChoice + 1].Time - sent[beforeChoice].Time, kProbeMs);
}

TEST(BusScan, StopHalfWayEndsAfterTheNumberUnderTestAndKeepsWhatWasFound) {
  BusHarness b;
  TForm1& f = b.StartStreaming();
  const size_t from = b.H.Port.Sent.size();
  ASSERT_EQ(f.BusScan.Start(0, 255), "");
  EXPECT_EQ(f.BusScan.Start(0, 255), kScanBusy);
  ASSERT_TRUE(b.H.Clock.RunUntilCondition([&] { return f.BusScan.Current() == 100; }, 60000));
  EXPECT_EQ(f.BusScan.RemainingMs(), 156 * kProbeMs);
  f.BusScan.Stop();
  ASSERT_TRUE(b.RunScan());
  ASSERT_TRUE(b.RunUntilStreaming());
  const auto& sent = b.H.Port.Sent;
  // 1, then 0..100, then the dialogue with 1 again.
  EXPECT_EQ(sent[from + 101].Bytes, Harness::Request(100, 5));
  EXPECT_EQ(sent[from + 102].Bytes, Harness::Request(1, 5));
  EXPECT_EQ(sent[from + 102].Time - sent[from + 101].Time, kProbeMs);
  ASSERT_EQ(f.BusScan.Rows().size(), 3u);
  EXPECT_EQ(f.BusScan.Rows()[2].Number, 12);
  EXPECT_TRUE(f.BusScan.Rows()[2].Collision);
  EXPECT_EQ(f.App.Settings.SensorNumber, 1);
}

TEST(BusScan, NotStartedOnAClosedPortOrAnEmptyRange) {
  BusHarness b;
  TForm1& f = b.StartStreaming();
  const size_t sent = b.H.Port.Sent.size();
  EXPECT_EQ(f.BusScan.Start(9, 8), kScanBadRange);
  b.H.Port.Close();
  EXPECT_EQ(f.BusScan.Start(0, 255), kScanPortClosed);
  EXPECT_FALSE(f.BusScan.Busy());
  EXPECT_EQ(b.H.Port.Sent.size(), sent);
}

// The console addresses one sensor of the line, or all of them.
TEST(BusConsole, CommandsGoToTheSensorAddressed) {
  BusHarness b;
  std::ostringstream out;
  sim::TConsole console(b.Bus.Sensors(), out);
  EXPECT_TRUE(console.Execute("sensor 2"));
  EXPECT_TRUE(console.Execute("silent on"));
  EXPECT_TRUE(console.Execute("set address 40"));
  EXPECT_EQ(b.Bus.Sensor(1).State.Address, 40);
  EXPECT_TRUE(b.Bus.Sensor(1).Faults.Silent);
  EXPECT_FALSE(b.Bus.Sensor(0).Faults.Silent);
  EXPECT_TRUE(console.Execute("sensor all"));
  EXPECT_TRUE(console.Execute("set temp -5"));
  for (sim::TSensorSimulator* s : b.Bus.Sensors()) EXPECT_EQ(s->State.Temperature, -5);
  out.str("");
  EXPECT_TRUE(console.Execute("sensor 6"));
  EXPECT_EQ(out.str(), "? sensor 6   (sensor 1..5 or all)\n");
  out.str("");
  EXPECT_TRUE(console.Execute("sensors"));
  EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "sensor 1: number 1, id 5 12 345 *");
  EXPECT_FALSE(console.Execute("quit"));
}

}  // namespace
}  // namespace lot5::test
