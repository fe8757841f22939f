// Whole dialogues of the program with the simulated sensor, in virtual time.
#include <gtest/gtest.h>

#include "link/link.h"
#include "sim_fixture.h"

namespace lot5::test {
namespace {

// The default simulated tank is a 1000 x 500 x 1000 mm box (0.5 l per mm) with a 1000 mm probe
// whose frequency falls from 28000 (dry) to 8000 (covered); the sensor stores the same two
// frequencies as empty and full and uses the 4096 code range.
// 125 l: level 250 mm, F = 28000 - 0.25 * 20000 = 23000, code = 0.25 * 4096 = 1024.
constexpr double kQuarterLitres = 125;
// 250 l: level 500 mm, F = 18000, code 2048.
constexpr double kHalfLitres = 250;

struct StartCase {
  const char* Name;
  uint8_t Version;
  uint8_t PollMode;
  std::vector<int> Commands;
  const char* VersionText;
};

class StartUp : public testing::TestWithParam<StartCase> {};

TEST_P(StartUp, ReachesTheStreamAndShowsTheSensorsReadings) {
  const StartCase& c = GetParam();
  SimHarness s;
  s.Sensor.State.Version = c.Version;
  s.Sensor.State.PollMode = c.PollMode;
  s.Sensor.State.Temperature = -7;
  s.Sensor.Tank.SetVolume(kQuarterLitres);
  TForm1& f = s.Start();

  ASSERT_TRUE(s.RunUntilStreaming(3000));
  // Some readings later nothing else has been asked: the stream runs by itself.
  s.RunFor(1000);
  EXPECT_EQ(s.SentCommandsFrom(0), c.Commands);
  EXPECT_EQ(f.Link.State(), TLinkState::lsPolling);
  EXPECT_TRUE(s.Sensor.Streaming());

  EXPECT_EQ(f.StatusPanel.StaticText12.Caption(), "05");
  EXPECT_EQ(f.StatusPanel.StaticText13.Caption(), "12");
  EXPECT_EQ(f.StatusPanel.StaticText14.Caption(), "00345");
  EXPECT_EQ(f.StatusPanel.StaticText21.Caption(), "23000");
  EXPECT_EQ(f.TankTab.StaticText1.Caption(), "23000");
  EXPECT_EQ(f.StatusPanel.StaticText22.Caption(), "1024");
  EXPECT_EQ(f.StatusPanel.StaticText25.Caption(), "-7");
  EXPECT_EQ(f.StatusPanel.StaticText18.Caption(), "4096");
  EXPECT_EQ(f.StatusPanel.StaticText28.Caption(), "28000");
  EXPECT_EQ(f.StatusPanel.StaticText27.Caption(), "8000");
  EXPECT_EQ(f.StatusLine.StaticText30.Caption(), c.VersionText);
  EXPECT_TRUE(f.ModeTab.TabSheet2.Enabled());
  if (c.Version != 0) {
    // The sensor took the access request as its own rule demands.
    EXPECT_TRUE(s.Sensor.State.AccessGranted);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sensors, StartUp,
    testing::Values(StartCase{"Version0PollMode1", 0, 1, {5, 7}, ""},
                    StartCase{"Version0PollMode0", 0, 0, {5, 19, 5, 7}, ""},
                    StartCase{"Version21PollMode1", 21, 1, {5, 16, 7}, " Версия ДУ = 2.1"},
                    StartCase{
                        "Version21PollMode0", 21, 0, {5, 16, 19, 5, 16, 7}, " Версия ДУ = 2.1"}),
    [](const testing::TestParamInfo<StartCase>& i) { return std::string(i.param.Name); });

TEST(Dialogue, SilentSensorIsReportedAndRefreshRestoresTheStream) {
  SimHarness s;
  s.Sensor.Tank.SetVolume(kQuarterLitres);
  TForm1& f = s.Start();
  ASSERT_TRUE(s.RunUntilStreaming());

  s.Sensor.Faults.Silent = true;
  const size_t before = s.SentCount();
  // The program got the last reading when its last byte arrived (rounded up to the clock's ms).
  const int64_t lastReadingMs = (s.Sensor.LastReading()->TimeUs + 999) / 1000;
  ASSERT_TRUE(s.RunUntil([&] { return f.StatusLine.StaticText2.Caption() == kMsgNoLink; }, 10000));

  // The watchdog asks for the parameters 3000 ms after the last reading, then five repeats
  // 300 ms apart, each after the 10 ms pause before a transmission.
  EXPECT_EQ(s.SentCommandsFrom(before), (std::vector<int>{5, 5, 5, 5, 5, 5}));
  ASSERT_EQ(s.SentCount() - before, 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(s.H.Port.Sent[before + i].Time, lastReadingMs + 3000 + 10 + 310 * int64_t(i)) << i;
  }
  EXPECT_EQ(s.Clock().Now(), lastReadingMs + 3010 + 5 * 310 + 300);
  EXPECT_EQ(f.Link.State(), TLinkState::lsIdle);
  EXPECT_TRUE(f.StatusPanel.VrShadowButton3.Enabled());
  EXPECT_FALSE(f.ModeTab.TabSheet2.Enabled());

  // Nothing more is sent while the link is down.
  s.RunFor(5000);
  EXPECT_EQ(s.SentCount() - before, 6u);

  s.Sensor.Faults.Silent = false;
  s.Sensor.Tank.SetVolume(kHalfLitres);
  const size_t beforeRefresh = s.SentCount();
  f.StatusPanel.VrShadowButton3.Click();
  ASSERT_TRUE(s.RunUntilStreaming());
  EXPECT_EQ(s.SentCommandsFrom(beforeRefresh), (std::vector<int>{5, 7}));
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "");
  EXPECT_EQ(f.StatusPanel.StaticText21.Caption(), "18000");
  EXPECT_EQ(f.StatusPanel.StaticText22.Caption(), "2048");
  EXPECT_TRUE(f.ModeTab.TabSheet2.Enabled());
}

TEST(Dialogue, AveragingOf25SecondsIsWrittenAndShown) {
  SimHarness s;
  TForm1& f = s.Start();
  ASSERT_TRUE(s.RunUntilStreaming());
  EXPECT_EQ(f.StatusPanel.StaticText26.Caption(), "12");

  const size_t before = s.SentCount();
  f.ModeTab.ComboBox5.Choose(1);
  f.ModeTab.VrMediaButton9.Click();
  ASSERT_TRUE(s.RunUntil([&] { return f.StatusPanel.StaticText26.Caption() == "25"; }, 1000));
  EXPECT_TRUE(s.Sensor.State.LongAveraging);
  EXPECT_EQ(s.H.Port.Sent[before].Bytes, Harness::Request(1, 30, {1}));

  // The parameters are read right after the acknowledgement and once more about 2 s later.
  s.RunFor(3000);
  EXPECT_EQ(s.SentCommandsFrom(before), (std::vector<int>{30, 5, 7, 5, 7}));
  EXPECT_EQ(f.Link.State(), TLinkState::lsPolling);
}

TEST(Dialogue, TankTableWriteStoresEveryRowInTheSensor) {
  SimHarness s;
  TForm1& f = s.Start();
  ASSERT_TRUE(s.RunUntilStreaming());

  const std::vector<sim::TStoredPoint> rows = {
      {27000, 0, 12}, {24000, 50, 60}, {20000, 100, 80}, {15000, 150, 100}};
  TTankTable& t = f.TankTable.Table;
  for (size_t i = 0; i < rows.size(); ++i) {
    t.Frequency[i] = rows[i].Frequency;
    t.Volume[i] = rows[i].Volume;
    t.Slope[i] = rows[i].Slope;
  }
  t.PointCount = static_cast<int32_t>(rows.size());
  const size_t before = s.SentCount();
  f.Link.WriteTable(TableRowFrames(t));

  ASSERT_TRUE(s.RunUntil([&] { return s.SentCommandsFrom(before).size() >= 8; }, 2000));
  ASSERT_TRUE(s.RunUntilStreaming());
  EXPECT_EQ(s.SentCommandsFrom(before), (std::vector<int>{27, 26, 26, 26, 26, 27, 5, 7}));
  EXPECT_EQ(s.H.Port.Sent[before].Bytes, Harness::Request(1, 27, {1}));
  // Row 2: frequency 20000 = 0x4E20, volume 100, slope 80.
  EXPECT_EQ(s.H.Port.Sent[before + 3].Bytes, Harness::Request(1, 26, {0x20, 0x4E, 100, 0, 80, 0}));
  EXPECT_EQ(s.Sensor.State.Table, rows);
  EXPECT_FALSE(s.Sensor.State.TableWriteOpen);
}

// Faults of the line or the sensor that the program rides over without the operator.
struct ToleratedFault {
  const char* Name;
  std::function<void(sim::TFaults&)> Set;
  std::vector<int> Commands;  // sent until the stream runs
};

class Tolerated : public testing::TestWithParam<ToleratedFault> {};

TEST_P(Tolerated, StartUpStillReachesTheStream) {
  SimHarness s;
  s.Sensor.Tank.SetVolume(kQuarterLitres);
  GetParam().Set(s.Sensor.Faults);
  TForm1& f = s.Start();
  ASSERT_TRUE(s.RunUntilStreaming(5000));
  EXPECT_EQ(s.SentCommandsFrom(0), GetParam().Commands);
  EXPECT_EQ(f.StatusPanel.StaticText21.Caption(), "23000");
  EXPECT_EQ(f.StatusPanel.StaticText22.Caption(), "1024");
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Tolerated,
    testing::Values(
        ToleratedFault{"GarbageBetweenFrames", [](sim::TFaults& x) { x.GarbageBytes = 7; }, {5, 7}},
        ToleratedFault{"FramesInPieces",
                       [](sim::TFaults& x) {
                         x.SplitPieces = 4;
                         x.SplitGapUs = 3000;
                       },
                       {5, 7}},
        ToleratedFault{
            "AnswersFromAnotherAddress", [](sim::TFaults& x) { x.ForeignAddress = 9; }, {5, 7}},
        // A damaged checksum makes the program send the same request again.
        ToleratedFault{"TwoDamagedParameterAnswers",
                       [](sim::TFaults& x) {
                         x.BadChecksum = {2, 5};
                       },
                       {5, 5, 5, 7}},
        // A stream that does not start: the watchdog reads the parameters and starts it again.
        ToleratedFault{"FirstStreamStartUnanswered",
                       [](sim::TFaults& x) {
                         x.IgnoreRequests = {1, 7};
                       },
                       {5, 7, 5, 7}}),
    [](const testing::TestParamInfo<ToleratedFault>& i) { return std::string(i.param.Name); });

TEST(Dialogue, RefusedCommandIsRepeatedUntilAcceptedAndPastTheLimitDropsTheLink) {
  SimHarness s;
  TForm1& f = s.Start();
  ASSERT_TRUE(s.RunUntilStreaming());

  // Three refusals of the code range: the same frame four times, then the usual re-read.
  size_t before = s.SentCount();
  s.Sensor.Faults.Refuse = {3, 29};
  f.ModeTab.ComboBox4.Choose(1);
  f.ModeTab.VrMediaButton8.Click();
  ASSERT_TRUE(s.RunUntil([&] { return f.StatusPanel.StaticText18.Caption() == "2048"; }, 2000));
  ASSERT_TRUE(s.RunUntilStreaming());
  EXPECT_EQ(s.SentCommandsFrom(before), (std::vector<int>{29, 29, 29, 29, 5, 7}));

  // Refused for ever: eleven repeats, and the twelfth refusal drops the link.
  before = s.SentCount();
  s.Sensor.Faults.Refuse = {-1, 4};
  f.ModeTab.ComboBox1.Choose(1);
  f.ModeTab.VrMediaButton4.Click();
  ASSERT_TRUE(s.RunUntil([&] { return f.Link.State() == TLinkState::lsIdle; }, 3000));
  EXPECT_EQ(s.SentCommandsFrom(before), std::vector<int>(12, 4));
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), kMsgBadExchange);
  EXPECT_EQ(s.Sensor.State.OutputForm, 0);
}

TEST(Dialogue, ReadingWithAnImpossibleLevelCodeLeavesThePanelAlone) {
  SimHarness s;
  s.Sensor.Tank.SetVolume(kQuarterLitres);
  TForm1& f = s.Start();
  ASSERT_TRUE(s.RunUntilStreaming());
  const int activity = f.StatusPanel.VrGauge1.Position();

  s.Sensor.Tank.SetVolume(kHalfLitres);
  s.Sensor.Faults.BadLevel = {1, 7};
  const uint64_t framesBefore = s.Sensor.FramesSent();
  ASSERT_TRUE(s.RunUntil([&] { return s.Sensor.FramesSent() == framesBefore + 1; }, 200));
  s.RunFor(20);  // the frame has arrived, the next one has not
  EXPECT_GE(s.Sensor.LastReading()->LevelCode, 16384);
  EXPECT_EQ(f.StatusPanel.StaticText21.Caption(), "23000");
  EXPECT_EQ(f.StatusPanel.StaticText22.Caption(), "1024");
  EXPECT_EQ(f.StatusPanel.VrGauge1.Position(), activity);

  ASSERT_TRUE(s.RunUntil([&] { return f.StatusPanel.StaticText21.Caption() == "18000"; }, 200));
  EXPECT_EQ(f.StatusPanel.StaticText22.Caption(), "2048");
}

}  // namespace
}  // namespace lot5::test
