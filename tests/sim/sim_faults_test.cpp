// The simulator's faults for a shaky line: late answers (one command, or a random latency in a
// range), answers damaged at random, a sensor streaming on after the program stopped asking,
// and the port that dies under the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "console.h"
#include "sim_fixture.h"

namespace lot5::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The recorded simulator with its console.
struct Line : RecordedSim {
  std::ostringstream Printed;
  sim::TConsole Console{Sim, Printed};

  void Type(const std::string& line) {
    Printed.str("");
    ASSERT_TRUE(Console.Execute(line));
    ASSERT_EQ(Printed.str(), "ok\n") << line;
  }
  // Sends the request at the next whole second and returns when its answer arrived, in ms
  // after the request went (-1: no answer within a second).
  int64_t AnswerMs(const Bytes& request) {
    const int64_t sent = (Clock.Now() / 1000 + 1) * 1000;
    Clock.RunUntil(sent);
    const size_t before = Out.size();
    Sim.Input(request, sent * 1000);
    Clock.RunFor(999);
    return Out.size() > before ? Out[before].Ms - sent : -1;
  }
};

const Bytes kRow = Harness::Request(1, 26, {0x60, 0x6D, 0, 0, 0x66, 0x06});
const Bytes kForm = Harness::Request(1, 4, {0});
const Bytes kAveraging = Harness::Request(1, 30, {0});

TEST(SimLateAnswers, OneCommandAnswersAfterItsLatencyTheOthersAtTheLines) {
  Line l;
  l.Type("late 26 295");
  // 26: 10 request bytes at 521 us, 295 ms, 5 answer bytes: 302.8 ms, rounded up to the
  // clock's millisecond. 4: 5 + 5 bytes and the line's own 1.5 ms: 6.7 ms.
  EXPECT_EQ(l.AnswerMs(kRow), 303);
  EXPECT_EQ(l.AnswerMs(kForm), 7);
  EXPECT_EQ(l.AnswerMs(kRow), 303);
  l.Type("late off");
  EXPECT_EQ(l.AnswerMs(kRow), 10);
}

TEST(SimLateAnswers, ARangeDrawsEachLatencyAndASeedRepeatsTheDraws) {
  auto latencies = [](const std::string& seed) {
    Line l;
    l.Type("late any 250..300");
    l.Type("seed " + seed);
    std::vector<int64_t> ms;
    for (int i = 0; i < 200; ++i) ms.push_back(l.AnswerMs(i % 2 ? kRow : kForm));
    return ms;
  };
  const auto a = latencies("7");
  // 250..300 ms plus the line's 5.2 to 7.8 ms of bytes, rounded up.
  const auto [lo, hi] = std::minmax_element(a.begin(), a.end());
  EXPECT_GE(*lo, 253);
  EXPECT_LE(*hi, 308);
  // Spread over the range, not one value.
  EXPECT_LT(*lo, 262);
  EXPECT_GT(*hi, 298);
  EXPECT_EQ(latencies("7"), a);
  EXPECT_NE(latencies("8"), a);
}

TEST(SimDamagedAnswers, ShareOfOneCommandsAnswersIsDamagedAsTheSeedDraws) {
  auto damaged = [](const std::string& line) {
    Line l;
    l.Type("seed 3");
    l.Type(line);
    std::vector<bool> bad;
    for (int i = 0; i < 400; ++i) {
      const Bytes& request = i % 2 ? kAveraging : kForm;
      l.AnswerMs(request);
      const Bytes& got = l.Out.back().Data;
      const bool good = got == Harness::Answer(1, request[2], {0});
      // Only the checksum differs.
      const Bytes body = {kResponseStart, 1, request[2], 0};
      EXPECT_TRUE(good || Bytes(got.begin(), got.end() - 1) == body);
      bad.push_back(!good);
    }
    return bad;
  };
  const auto bad = damaged("damage 50 30");
  int averaging = 0, forms = 0;
  for (size_t i = 0; i < bad.size(); ++i) (i % 2 ? averaging : forms) += bad[i];
  EXPECT_EQ(forms, 0);
  EXPECT_GT(averaging, 70);  // half of 200, give or take a wide margin
  EXPECT_LT(averaging, 130);
  EXPECT_EQ(damaged("damage 50 30"), bad);
  const auto all = damaged("damage 100");
  EXPECT_EQ(std::count(all.begin(), all.end(), true), 400);
  const auto none = damaged("damage 0");
  EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
}

TEST(SimFaultWords, StateShowsTheLateAndDamagedAnswers) {
  Line l;
  EXPECT_NE(l.Console.StateText().find("; late off; damage 0 %\n"), std::string::npos);
  l.Type("late any 0.5..2");
  l.Type("damage 2.5 0x1A");
  EXPECT_NE(l.Console.StateText().find("; late 0.5..2 ms, any command; damage 2.5 %, command 26\n"),
            std::string::npos);
}

// A sensor streams until a request addressed to it arrives: one whose readings the program
// gave up on goes on streaming while the program asks other numbers (a scan) or nothing.
TEST(SimStream, GoesOnWhileOtherNumbersAreAsked) {
  Line l;
  // Readings, and frames of any kind, sent until then.
  auto readingsIn = [&l](int64_t untilMs) {
    const size_t before = l.Out.size();
    l.Clock.RunUntil(untilMs);
    size_t n = 0;
    for (size_t i = before; i < l.Out.size(); ++i) n += l.Out[i].Data[2] == cmd::StartPolling;
    return std::pair{n, l.Out.size() - before};
  };
  l.Clock.RunUntil(1000);
  l.Sim.Input(Harness::Request(1, 7), 1'000'000);
  // Every 125 ms from about 9 ms after the request: 8 within the second.
  EXPECT_EQ(readingsIn(1999), (std::pair<size_t, size_t>{8, 8}));
  Bytes damaged = Harness::Request(1, 5);
  damaged.back() ^= 1;
  l.Sim.Input(Harness::Request(2, 5), 2'000'000);
  l.Sim.Input(damaged, 2'050'000);
  EXPECT_EQ(readingsIn(2999), (std::pair<size_t, size_t>{8, 8}));
  EXPECT_TRUE(l.Sim.Streaming());
}

// The fake port dies as a pulled adapter does: it closes, the form shows the reason, and
// what the program writes later reaches neither the line nor the record of sent frames.
TEST(FakePort, DiesUnderTheProgram) {
  SimHarness s;
  s.Start();
  ASSERT_TRUE(s.RunUntilStreaming());
  const size_t sent = s.SentCount();
  const size_t heard = s.Sensor.Requests().size();
  s.H.Port.Fail();
  EXPECT_FALSE(s.H.Port.IsOpen());
  EXPECT_EQ(s.H.Dialogs.Errors, std::vector<std::string>{FakeSerialPort::kFailureReason});
  // The stream's watchdog (3 s) runs out and the program would ask again: nothing is written
  // into the dead port.
  s.RunFor(5000);
  EXPECT_EQ(s.SentCount(), sent);
  EXPECT_EQ(s.Sensor.Requests().size(), heard);
  EXPECT_TRUE(s.H.Port.Dropped.empty());
  s.H.Port.Fail();  // a dead port fails once
  EXPECT_EQ(s.H.Port.failCount, 1);
}

}  // namespace
}  // namespace lot5::test
