// The simulated sensor on its own: frames, state, timing, tank and faults.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "console.h"
#include "link/link.h"
#include "sim_fixture.h"

namespace lot5::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Bench : RecordedSim {
  // Input takes microseconds, the clock counts milliseconds. An answer reaches Out only when the
  // clock is run afterwards.
  void Send(const Bytes& request) { Sim.Input(request, Clock.Now() * 1000); }
  Bytes All() const {
    Bytes all;
    for (const auto& p : Out) all.insert(all.end(), p.Data.begin(), p.Data.end());
    return all;
  }
};

Bytes Req(uint8_t address, uint8_t command, const Bytes& payload = {}) {
  return Harness::Request(address, command, payload);
}

TEST(SimCrc, MatchesTheStandardCheckValueAndTheProgramsChecksum) {
  const std::string digits = "123456789";
  EXPECT_EQ(sim::SimCrc8(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0xA1);
  // A reading without its checksum byte: temperature 0x14 = 20, code 0x0800 = 2048, frequency
  // 0x4650 = 18000. The simulator's checksum and the program's must agree on it.
  const Bytes frame = {0x3E, 1, 7, 0x14, 0x00, 0x08, 0x50, 0x46};
  EXPECT_EQ(sim::SimCrc8(frame.data(), frame.size()), Crc8(frame.data(), frame.size()));
}

TEST(SimFrames, ParametersAnswerCarriesTheStateAtItsOffsets) {
  Bench b;
  sim::TSensorState& s = b.Sim.State;
  s.Id1 = 5;
  s.Id2 = 12;
  s.Id3 = 0x1234;
  // Two-byte values travel low byte first, so 0x7FFF appears in the answer as FF 7F.
  s.FMax = 0x7FFF;
  s.FMin = 0x04B0;
  s.PollMode = 1;
  s.UoutOff = true;
  s.LongAveraging = true;
  s.CodeRange = 2;  // with the two flags above: mode byte 0x0B
  s.Temperature = -10;
  s.FEmpty = 0x6D60;
  s.FFull = 0x1F40;
  s.OutputForm = 1;
  // The version is shifted up by one to leave the lowest bit for the litre flag: 21 * 2 + 1 = 43 =
  // 0x2B.
  s.Version = 21;  // with litres: 0x2B
  b.Send(Req(1, 5));
  b.Clock.RunFor(100);
  EXPECT_EQ(b.All(), (Bytes{0x3E, 1,    5,    5,    12,   0x34, 0x12, 0xFF, 0x7F, 0xB0, 0x04,
                            1,    0x0B, 0xF6, 0x60, 0x6D, 0x40, 0x1F, 0,    0x2B, 0,    0x83}));
}

TEST(SimTiming, AnswerArrivesAfterTheLineTimeOfBothFramesAndTheLatency) {
  Bench b;
  // Starting at 1000 ms shows that the answer is timed from its request and not from zero: 1000000
  // + 15046 = 1015046 us, which rounds up to 1016 ms.
  b.Clock.RunUntil(1000);
  b.Send(Req(1, 5));
  b.Clock.RunFor(100);
  ASSERT_EQ(b.Out.size(), 1u);
  // 4 + 22 bytes at 521 us (10 bits at 19200 baud) and 1500 us latency: 15046 us, and the
  // clock's millisecond grain rounds it up.
  EXPECT_EQ(b.Out[0].Ms, 1016);
}

struct IgnoredCase {
  const char* Name;
  Bytes Request;
};

class SimIgnores : public testing::TestWithParam<IgnoredCase> {};

TEST_P(SimIgnores, RequestThatIsNotForItOrDamaged) {
  Bench b;
  b.Sim.State.Address = 7;
  b.Send(GetParam().Request);
  b.Clock.RunFor(500);
  EXPECT_TRUE(b.Out.empty());
  // An unanswered frame could still have been recorded as a request; the empty list shows that
  // these are not.
  EXPECT_TRUE(b.Sim.Requests().empty());
}

Bytes Damaged(Bytes f) {
  f.back() ^= 0x01;
  return f;
}

INSTANTIATE_TEST_SUITE_P(Cases, SimIgnores,
                         testing::Values(IgnoredCase{"OtherAddress", Req(6, 5)},
                                         IgnoredCase{"BadChecksum", Damaged(Req(7, 5))},
                                         IgnoredCase{"UnknownCommand", Req(7, 40)},
                                         IgnoredCase{"WrongStartByte", Bytes{0x32, 7, 5, 0x00}}),
                         [](const testing::TestParamInfo<IgnoredCase>& i) {
                           return std::string(i.param.Name);
                         });

struct AccessCase {
  const char* Name;
  uint8_t Code;
  bool RightKey;
  uint8_t Status;
};

class SimAccess : public testing::TestWithParam<AccessCase> {};

TEST_P(SimAccess, AcceptsOnlyTheSharedCodeAndRule) {
  const AccessCase& c = GetParam();
  Bench b;
  b.Sim.State.Id3 = 0x0159;
  const uint8_t key = AccessKeyByte(0x59);
  b.Send(Req(1, 16, {c.Code, static_cast<uint8_t>(c.RightKey ? key : key ^ 0x80)}));
  b.Clock.RunFor(100);
  EXPECT_EQ(b.All(), Harness::Answer(1, 16, {c.Status}));
  EXPECT_EQ(b.Sim.State.AccessGranted, c.Status == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimAccess,
                         testing::Values(AccessCase{"Right", kDefaultAccessCode, true, 0},
                                         AccessCase{"WrongCode", kDefaultAccessCode ^ 1, true, 1},
                                         AccessCase{"WrongKey", kDefaultAccessCode, false, 1}),
                         [](const testing::TestParamInfo<AccessCase>& i) {
                           return std::string(i.param.Name);
                         });

TEST(SimCommands, SettingsChangeTheStateAndAreAcknowledged) {
  struct Case {
    Bytes Request;
    uint8_t Status;
    std::function<bool(const sim::TSensorState&)> Check;
  };
  // Refused rows check that the old value is still there: form 2 leaves OutputForm at 0 and range
  // 3 leaves CodeRange at 2. The last two rows send a table row and a table end with no table
  // begun, which is refused.
  const std::vector<Case> cases = {
      {Req(1, 4, {1}), 0, [](auto& s) { return s.OutputForm == 1; }},
      {Req(1, 4, {2}), 1, [](auto& s) { return s.OutputForm == 0; }},
      {Req(1, 29, {0}), 0, [](auto& s) { return s.CodeRange == 0; }},
      {Req(1, 29, {3}), 1, [](auto& s) { return s.CodeRange == 2; }},
      {Req(1, 30, {1}), 0, [](auto& s) { return s.LongAveraging; }},
      {Req(1, 12, {0x34, 0x12}), 0, [](auto& s) { return s.FEmpty == 0x1234; }},
      {Req(1, 11, {0x21, 0x03}), 0, [](auto& s) { return s.FFull == 0x0321; }},
      {Req(1, 26, {1, 0, 2, 0, 3, 0}), 1, [](auto& s) { return s.Table.empty(); }},
      {Req(1, 27, {0}), 1, [](auto& s) { return !s.TableWriteOpen; }},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    Bench b;
    b.Send(cases[i].Request);
    b.Clock.RunFor(100);
    EXPECT_EQ(b.All(), Harness::Answer(1, cases[i].Request[2], {cases[i].Status})) << i;
    EXPECT_TRUE(cases[i].Check(b.Sim.State)) << i;
  }
}

TEST(SimCommands, NewNumberIsAcknowledgedFromTheOldOneAndUsedAfterwards) {
  Bench b;
  b.Send(Req(1, 3, {9}));
  b.Clock.RunFor(100);
  EXPECT_EQ(b.All(), Harness::Answer(1, 3, {0}));
  // All() joins everything since the last clear, so the acknowledgement must go before the silence
  // at address 1 can be checked.
  b.Out.clear();
  b.Send(Req(1, 5));
  b.Clock.RunFor(100);
  EXPECT_TRUE(b.Out.empty());
  b.Send(Req(9, 5));
  b.Clock.RunFor(100);
  ASSERT_EQ(b.All().size(), 22u);
  EXPECT_EQ(b.All()[1], 9);
}

TEST(SimCommands, PollModeIsSetByCommand19OnlyWhenConfigured) {
  for (bool sets : {true, false}) {
    Bench b;
    b.Sim.State.PollMode = 0;
    b.Sim.State.Command19SetsPollMode = sets;
    b.Sim.Timing.StreamPeriodUs = 100'000;
    b.Send(Req(1, 19, {1}));
    b.Clock.RunFor(100);
    // The answer is the same in both cases, so status 0 does not tell that the poll mode was
    // changed.
    EXPECT_EQ(b.All(), Harness::Answer(1, 19, {0}));
    EXPECT_EQ(b.Sim.State.PollMode, sets ? 1 : 0);
    // Without poll mode 1 the stream does not start.
    b.Out.clear();
    b.Send(Req(1, 7));
    b.Clock.RunFor(500);
    // Counted from the request, readings arrive at 9, 109, 209, 309 and 409 ms; the next one, at
    // 509 ms, falls outside the 500 ms.
    EXPECT_EQ(b.Out.size(), sets ? 5u : 0u);
  }
}

TEST(SimCommands, TableIsStoredBetweenBeginAndEnd) {
  Bench b;
  // A row is frequency, volume and slope, two bytes each with the low byte first: 0x10, 0x27 is
  // 0x2710 = 10000, and 0x88, 0x13 is 0x1388 = 5000.
  for (const Bytes& r : {Req(1, 27, {1}), Req(1, 26, {0x10, 0x27, 0, 0, 5, 0}),
                         Req(1, 26, {0x88, 0x13, 100, 0, 7, 0}), Req(1, 27, {0})}) {
    b.Send(r);
    b.Clock.RunFor(50);
  }
  EXPECT_EQ(b.Sim.State.Table, (std::vector<sim::TStoredPoint>{{10000, 0, 5}, {5000, 100, 7}}));
  EXPECT_EQ(b.Out.size(), 4u);
}

TEST(SimStream, ReadingsFollowAtThePeriodUntilAnotherRequest) {
  Bench b;
  b.Sim.Timing.StreamPeriodUs = 250'000;
  b.Sim.Tank.SetVolume(125);  // box 1000 x 500: level 250 mm
  b.Sim.State.Temperature = -3;
  b.Send(Req(1, 7));
  b.Clock.RunFor(1000);
  // First reading after 2.1 + 1.5 + 4.7 ms (9 ms), then every 250 ms: 4 within the second.
  ASSERT_EQ(b.Out.size(), 4u);
  for (size_t i = 1; i < b.Out.size(); ++i) EXPECT_EQ(b.Out[i].Ms - b.Out[i - 1].Ms, 250);
  // F = 28000 - 0.25 * (28000 - 8000) = 23000 (0x59D8); code 0.25 * 4096 = 1024 (0x0400).
  EXPECT_EQ(b.Out[0].Data, Harness::Answer(1, 7, {0xFD, 0x00, 0x04, 0xD8, 0x59}));

  // The fifth reading was due at 1009 ms, but this request at 1000 ms ends the stream first, so
  // the fifth piece is the 22-byte parameters answer and nothing follows it.
  b.Send(Req(1, 5));
  b.Clock.RunFor(1000);
  EXPECT_EQ(b.Out.size(), 5u);
  EXPECT_EQ(b.Out.back().Data.size(), 22u);
  EXPECT_FALSE(b.Sim.Streaming());
}

TEST(SimStream, LitreFormGivesTheVolumeOfTheStoredTable) {
  Bench b;
  b.Sim.State.OutputForm = 1;
  // Frequency falls with the volume: 28000 Hz at 0 l, 18000 Hz at 250 l, 8000 Hz at 500 l.
  b.Sim.State.Table = {{28000, 0, 0}, {18000, 250, 0}, {8000, 500, 0}};
  b.Sim.Tank.SetVolume(125);  // F 23000: half-way between the first two rows
  EXPECT_EQ(b.Sim.CurrentReading().LevelCode, 125);
  b.Sim.Tank.SetVolume(450);  // level 900 mm, F 10000: 0.8 of the way from 18000 to 8000
  EXPECT_EQ(b.Sim.CurrentReading().LevelCode, 450);
}

struct ShapeCase {
  const char* Name;
  const char* Shape;
  double Litres;
  double LevelMm;
};

class TankShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(TankShapes, VolumeGivesTheLevel) {
  const ShapeCase& c = GetParam();
  sim::TTankModel t;
  ASSERT_TRUE(sim::ParseTankShape(c.Shape, t));
  t.SetVolume(c.Litres);
  // The level is capped at the tank's height: 900 l in the 500 l box would stand at 900 / 0.5 =
  // 1800 mm but gives 1000. The cylinder heights 150 and 450 mm mirror each other, so their
  // volumes add up to the capacity: 55.277 + 227.467 = 282.743 l, within rounding.
  EXPECT_NEAR(t.LevelMm(), c.LevelMm, 0.01);
}

// Horizontal cylinder, diameter 600 mm, length 1000 mm: capacity pi * 300^2 * 1000 mm3 =
// 282.743 l; a segment of height h holds (r^2 acos((r-h)/r) - (r-h) sqrt(2rh-h^2)) * L.
INSTANTIATE_TEST_SUITE_P(
    Cases, TankShapes,
    testing::Values(ShapeCase{"BoxQuarter", "box:1000,500,1000", 125, 250},
                    ShapeCase{"BoxOverfull", "box:1000,500,1000", 900, 1000},
                    ShapeCase{"CylinderHalf", "hcyl:600,1000", 141.3716694, 300},
                    ShapeCase{"CylinderQuarterHeight", "hcyl:600,1000", 55.2766364, 150},
                    ShapeCase{"CylinderThreeQuarterHeight", "hcyl:600,1000", 227.4667024, 450},
                    ShapeCase{"VerticalCylinder", "vcyl:400,800", 62.8318531, 500}),
    [](const testing::TestParamInfo<ShapeCase>& i) { return std::string(i.param.Name); });

TEST(TankProbe, FrequencyFallsLinearlyAlongTheWorkingLength) {
  sim::TTankModel t;  // box 1000 x 500 x 1000
  // The probe covers levels from 100 to 700 mm. At 250 mm a quarter of it is wet: (250 - 100) /
  // 600 = 0.25 and 30000 - 0.25 * 24000 = 24000. Below and above the probe the frequency stays at
  // the dry or the wet value.
  t.SensorLengthMm = 600;
  t.SensorOffsetMm = 100;
  t.FDry = 30000;
  t.FWet = 6000;
  const std::vector<std::pair<double, double>> levelToF = {
      {0, 30000}, {100, 30000}, {250, 24000}, {400, 18000}, {700, 6000}, {1000, 6000}};
  for (const auto& [level, f] : levelToF) {
    t.SetLevel(level);
    EXPECT_NEAR(t.Frequency(), f, 1e-6) << level;
  }
}

TEST(TankProbe, NoiseIsBoundedAndRepeatable) {
  // Two models with equal settings must give the same noise, sample by sample, so that a run with
  // noise can be repeated.
  sim::TTankModel a, b;
  a.NoiseHz = b.NoiseHz = 50;
  a.SetVolume(250);  // 18000
  b.SetVolume(250);
  bool varied = false;
  for (int i = 0; i < 200; ++i) {
    const int fa = a.SampleFrequency();
    EXPECT_EQ(fa, b.SampleFrequency());
    EXPECT_LE(std::abs(fa - 18000), 50);
    varied = varied || fa != 18000;
  }
  EXPECT_TRUE(varied);
}

TEST(LevelCode, SpansTheRangeBetweenTheStoredFrequencies) {
  struct Case {
    int F, Range, Code;
  };
  // Empty 28000, full 8000; the code counts from 0 to the range's last value.
  const std::vector<Case> cases = {{28000, 2, 0},    {30000, 2, 0},    {18000, 0, 512},
                                   {18000, 1, 1024}, {18000, 2, 2048}, {8000, 0, 1023},
                                   {8000, 2, 4095},  {23000, 2, 1024}};
  for (const auto& c : cases) {
    // Full gives the last code, 1023 or 4095, not the size of the range, while half-way gives 0.5
    // * 4096 = 2048. A frequency above the empty one is held at code 0.
    EXPECT_EQ(sim::LevelCodeFor(c.F, 28000, 8000, c.Range), c.Code) << c.F << " " << c.Range;
  }
}

TEST(SimFaults, FrameInPiecesArrivesWholeWithGaps) {
  Bench b;
  b.Sim.Faults.SplitPieces = 3;
  b.Sim.Faults.SplitGapUs = 4000;
  b.Send(Req(1, 30, {1}));
  b.Clock.RunFor(100);
  ASSERT_EQ(b.Out.size(), 3u);
  EXPECT_EQ(b.All(), Harness::Answer(1, 30, {0}));
  // At least, not exactly: arrival times are rounded up to whole milliseconds and the pieces take
  // line time themselves.
  EXPECT_GE(b.Out[1].Ms - b.Out[0].Ms, 4);
  EXPECT_GE(b.Out[2].Ms - b.Out[1].Ms, 4);
}

TEST(SimFaults, GarbageForeignAddressAndDamagedChecksum) {
  Bench b;
  b.Sim.Faults.GarbageBytes = 5;
  b.Sim.Faults.ForeignAddress = 77;
  // The first value is how many times the fault strikes, the second the command it applies to; -1
  // there means any command.
  b.Sim.Faults.BadChecksum = {1, -1};
  b.Send(Req(1, 4, {0}));
  b.Clock.RunFor(100);
  b.Send(Req(1, 4, {0}));
  b.Clock.RunFor(100);
  const Bytes all = b.All();
  ASSERT_EQ(all.size(), 20u);
  const Bytes good = Harness::Answer(77, 4, {0});
  // Garbage must not hold the start byte 0x3E, or a reader could take it for the start of a frame.
  for (int i = 0; i < 5; ++i) EXPECT_NE(all[i], 0x3E);
  EXPECT_EQ(Bytes(all.begin() + 5, all.begin() + 9), Bytes(good.begin(), good.end() - 1));
  // Just the checksum of the first frame is wrong; the fault is then used up and the second frame,
  // bytes 15 to 19, is whole.
  EXPECT_NE(all[9], good.back());
  EXPECT_EQ(Bytes(all.begin() + 15, all.end()), good);
}

TEST(SimFaults, SilenceAfterFramesAndIgnoredAndRefusedCommands) {
  Bench b;
  b.Sim.Faults.SilentAfterFrames = 2;
  b.Send(Req(1, 7));
  b.Clock.RunFor(1000);
  EXPECT_EQ(b.Out.size(), 2u);
  EXPECT_TRUE(b.Sim.Faults.Silent);

  Bench c;
  c.Sim.Faults.IgnoreRequests = {1, 5};
  c.Sim.Faults.Refuse = {2, 4};
  for (const Bytes& r : {Req(1, 5), Req(1, 5), Req(1, 4, {1}), Req(1, 4, {1}), Req(1, 4, {1})}) {
    c.Send(r);
    c.Clock.RunFor(50);
  }
  // Five requests, four answers: the first 5 is ignored, the first two 4s are refused and the
  // third is accepted, each fault counting requests for its own command.
  ASSERT_EQ(c.Out.size(), 4u);
  EXPECT_EQ(c.Out[0].Data.size(), 22u);
  EXPECT_EQ(c.Out[1].Data, Harness::Answer(1, 4, {1}));
  EXPECT_EQ(c.Out[2].Data, Harness::Answer(1, 4, {1}));
  EXPECT_EQ(c.Out[3].Data, Harness::Answer(1, 4, {0}));
  EXPECT_EQ(c.Sim.State.OutputForm, 1);
}

TEST(SimFaults, MisStoredFrequencyIsAcknowledgedButKeptOneHigher) {
  Bench b;
  std::ostringstream out;
  sim::TConsole console(b.Sim, out);
  // Here the count comes first and the command second, the other way round from the console's
  // refuse.
  ASSERT_TRUE(console.Execute("misstore 1 11"));
  struct Step {
    Bytes Request;
    uint16_t FEmpty, FFull;
  };
  // 12 is not the faulty command: stored as sent; 11 once one higher, then as sent again.
  const Step steps[] = {{Req(1, 12, {0xE0, 0x2E}), 12000, 8000},
                        {Req(1, 11, {0xB8, 0x0B}), 12000, 3001},
                        {Req(1, 11, {0xD0, 0x07}), 12000, 2000}};
  for (const Step& s : steps) {
    const size_t before = b.Out.size();
    b.Send(s.Request);
    b.Clock.RunFor(50);
    ASSERT_EQ(b.Out.size(), before + 1);
    // The acknowledgement reports success even for the wrong value, so it takes a look at the
    // stored state to see it.
    EXPECT_EQ(b.Out.back().Data, Harness::Answer(1, s.Request[2], {0}));
    EXPECT_EQ(b.Sim.State.FEmpty, s.FEmpty);
    EXPECT_EQ(b.Sim.State.FFull, s.FFull);
  }

  Bench c;
  // With -1 the fault hits any command, so 12 is affected too: 0x2EE0 = 12000 is kept as 12001.
  c.Sim.Faults.MisStore = {1, -1};
  c.Send(Req(1, 12, {0xE0, 0x2E}));
  c.Clock.RunFor(50);
  EXPECT_EQ(c.Sim.State.FEmpty, 12001);
}

TEST(SimConsole, CommandsChangeTankSensorAndFaults) {
  Bench b;
  std::ostringstream out;
  sim::TConsole console(b.Sim, out);
  // pour and drain change the volume by an amount, 300 - 50 = 250, while level sets it outright:
  // 100 mm * 0.5 l per mm = 50.
  EXPECT_TRUE(console.Execute("pour 300"));
  EXPECT_TRUE(console.Execute("drain 50"));
  EXPECT_DOUBLE_EQ(b.Sim.Tank.VolumeL, 250);
  EXPECT_TRUE(console.Execute("level 100"));
  EXPECT_DOUBLE_EQ(b.Sim.Tank.VolumeL, 50);
  EXPECT_TRUE(console.Execute("refuse 29 3"));
  EXPECT_EQ(b.Sim.Faults.Refuse.Count, 3);
  EXPECT_EQ(b.Sim.Faults.Refuse.Command, 29);
  EXPECT_TRUE(console.Execute("ignore any"));
  EXPECT_EQ(b.Sim.Faults.IgnoreRequests.Count, -1);
  EXPECT_TRUE(console.Execute("split 3 2.5"));
  EXPECT_EQ(b.Sim.Faults.SplitGapUs, 2500);
  EXPECT_TRUE(console.Execute("silent on"));
  EXPECT_TRUE(b.Sim.Faults.Silent);
  EXPECT_TRUE(console.Execute("set version 21"));
  EXPECT_EQ(b.Sim.State.Version, 21);
  EXPECT_TRUE(console.Execute("set averaging 25"));
  EXPECT_TRUE(b.Sim.State.LongAveraging);
  // clear resets the faults but leaves the sensor's settings: the version checked below is still
  // 21.
  EXPECT_TRUE(console.Execute("clear"));
  EXPECT_FALSE(b.Sim.Faults.Silent);
  EXPECT_EQ(b.Sim.Faults.SplitPieces, 1);

  // Drops the replies so far, so the first character belongs to the next command.
  out.str("");
  // A bad value still returns true: the reply starts with a question mark and the state stays as
  // it was. False is what quit returns.
  EXPECT_TRUE(console.Execute("set version 200"));
  EXPECT_EQ(out.str().substr(0, 1), "?");
  EXPECT_EQ(b.Sim.State.Version, 21);
  EXPECT_FALSE(console.Execute("quit"));
}

}  // namespace
}  // namespace lot5::test
