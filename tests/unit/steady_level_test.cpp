// The steady sign: synthetic level sequences whose verdicts follow from the rule's definition
// (steady once the readings have stayed within ±B codes for T seconds).
#include "tank/steady_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace lot5 {
namespace {

constexpr int kPeriodMs = 100;

// A sequence: the code read at each time in ms.
using TLevel = std::function<int(int64_t ms)>;

// Noise of -1, 0, +1 codes in a fixed pattern.
int Noise(int64_t ms) {
  static const int pattern[] = {0, 1, -1, 1, 0, -1, -1, 1, 0};
  return pattern[(ms / kPeriodMs) % 9];
}

// 100 codes until 5 s, then a step to 300 with a damped slosh (40 codes, decaying over 2 s,
// a period of 1.6 s) and the noise.
int StepWithSlosh(int64_t ms) {
  if (ms < 5000) return 100 + Noise(ms);
  const double t = (ms - 5000) / 1000.0;
  const double pi = std::acos(-1.0);
  return 300 + static_cast<int>(std::lround(40 * std::exp(-t / 2) * std::cos(2 * pi * t / 1.6))) +
         Noise(ms);
}

struct TCase {
  std::string Name;
  TLevel Level;
  int64_t UntilMs;  // readings every 100 ms from 0 up to and including this time
  int64_t AtMs;     // the verdict's time
  bool Steady;
  int SecondsLeft;  // -1: any number above 0
};

TSteadyVerdict Feed(const TCase& c) {
  TSteadyDetector d;
  d.SetWindowMs(30000);
  d.SetBand(5);
  for (int64_t ms = 0; ms <= c.UntilMs; ms += kPeriodMs) d.Add(ms, c.Level(ms));
  return d.Verdict(c.AtMs);
}

TEST(SteadyDetector, VerdictsFollowFromTheBandAndTheWindow) {
  const auto step = [](int64_t ms) { return ms < 10000 ? 100 : 200; };
  const std::vector<TCase> cases = {
      // A clean step at 10 s: steady exactly 30 s after the first reading at the new level.
      {"step, 20 s after", step, 30000, 30000, false, 10},
      {"step, 100 ms before", step, 39900, 39900, false, 1},
      {"step, at 30 s", step, 40000, 40000, true, 0},
      // Readings end, time goes on: the band held from 10 s on.
      {"step, no reading since", step, 20000, 40000, true, 0},
      // The band is 2B wide: 10 codes between the lowest and the highest reading holds, 11 not.
      {"alternating 100/110", [](int64_t ms) { return ms / kPeriodMs % 2 ? 110 : 100; }, 60000,
       60000, true, 0},
      {"alternating 100/111", [](int64_t ms) { return ms / kPeriodMs % 2 ? 111 : 100; }, 60000,
       60000, false, 30},
      // A creep of 1 code a second leaves the 10-code band every 10 s: never steady.
      {"creep 1 code/s", [](int64_t ms) { return static_cast<int>(100 + ms / 1000); }, 120000,
       120000, false, -1},
      // A creep of 1 code in 10 s stays within the band for 100 s.
      {"creep 1 code/10 s", [](int64_t ms) { return static_cast<int>(100 + ms / 10000); }, 60000,
       60000, true, 0},
      // One reading 20 codes off at 50 s: steady again 30 s after the next reading.
      {"spike, just before", [](int64_t ms) { return ms == 50000 ? 120 : 100; }, 80000, 80000,
       false, 1},
      {"spike, after", [](int64_t ms) { return ms == 50000 ? 120 : 100; }, 80100, 80100, true, 0},
      // Step and slosh: readings at 7.4 s (-12 + noise) and 8.2 s (+8 + noise) lie 18 apart,
      // so no band holds from before 7.4 s; from 9.61 s on every reading lies within 300±5
      // (40·e^(-t/2) + 1 <= 5 for t >= 2·ln 10 s after the step).
      {"slosh, before 7.4 + 30 s", StepWithSlosh, 37300, 37300, false, -1},
      {"slosh, after 9.7 + 30 s", StepWithSlosh, 39700, 39700, true, 0},
  };
  for (const TCase& c : cases) {
    const TSteadyVerdict v = Feed(c);
    EXPECT_EQ(v.Steady, c.Steady) << c.Name;
    if (c.SecondsLeft >= 0) {
      EXPECT_EQ(v.SecondsLeft, c.SecondsLeft) << c.Name;
    } else {
      EXPECT_GT(v.SecondsLeft, 0) << c.Name;
    }
  }
}

TEST(SteadyDetector, NoReadingsIsNotSteadyWithTheWholeWindowLeft) {
  TSteadyDetector d;
  EXPECT_EQ(d.Verdict(100000), (TSteadyVerdict{false, 30, -1}));
  d.SetWindowMs(7500);
  EXPECT_EQ(d.Verdict(0).SecondsLeft, 8);
  d.Add(0, 50);
  d.Reset();
  EXPECT_FALSE(d.Verdict(100000).Steady);
}

TEST(SteadyDetector, WindowAndBandStayWithinTheirLimits) {
  TSteadyDetector d;
  for (auto [asked, kept] :
       {std::pair{1000, 5000}, {5000, 5000}, {120000, 120000}, {500000, 120000}}) {
    d.SetWindowMs(asked);
    EXPECT_EQ(d.WindowMs(), kept) << asked;
  }
  d.SetBand(0);
  EXPECT_EQ(d.Band(), 1);
}

TEST(SteadyDetector, DefaultBandGrowsWithTheCodeRange) {
  EXPECT_EQ(DefaultSteadyBand(1024), 2);
  EXPECT_EQ(DefaultSteadyBand(2048), 3);
  EXPECT_EQ(DefaultSteadyBand(4096), 5);
  EXPECT_EQ(CodeRangeSize(0), 1024);
  EXPECT_EQ(CodeRangeSize(2), 4096);
  EXPECT_EQ(CodeRangeSize(-1), 4096);
}

TEST(SteadyDetector, TextSaysSteadyOrTheSecondsLeft) {
  EXPECT_EQ(SteadyText({true, 0, 0}), "Уровень стабилен");
  EXPECT_EQ(SteadyText({false, 17, 0}), "Уровень меняется, осталось 17 с");
}

}  // namespace
}  // namespace lot5
