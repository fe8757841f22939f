// The simulated tank's motion: a pour at a flow rate and the damped swing of the surface, as
// their definitions give them.
#include <gtest/gtest.h>

#include <cmath>

#include "tank_model.h"

namespace lot5::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int64_t kS = 1'000'000;

TEST(TankMotion, APourRunsInAtTheFlowRate) {
  sim::TTankModel t;  // the box: 0.5 l per mm, 40 Hz per litre
  t.Motion.FlowLps = 2;
  t.SetVolume(100);
  t.Advance(10 * kS);
  t.Pour(10);
  EXPECT_TRUE(t.Pouring());
  t.Advance(12 * kS + kS / 2);
  EXPECT_NEAR(t.VolumeL, 105, 1e-9);
  EXPECT_EQ(t.SettledUs(1), INT64_MAX);
  t.Advance(20 * kS);
  EXPECT_FALSE(t.Pouring());
  EXPECT_NEAR(t.VolumeL, 110, 1e-9);
  // No swing asked: settled as the pour ended, 5 s after it began.
  EXPECT_EQ(t.SettledUs(1), 15 * kS);
  EXPECT_DOUBLE_EQ(t.Frequency(), 28000 - 40 * 110);
}

TEST(TankMotion, TheSurfaceSwingsWhileAPourRunsAndDiesAwayAfterIt) {
  sim::TTankModel t;
  t.Motion = {1, 8, 2, 4};  // 1 l/s; 8 mm, a period of 2 s, decaying over 4 s
  t.Pour(4);                // at 0 s; ends at 4 s
  t.Advance(kS / 2);        // a quarter period: the crest
  EXPECT_NEAR(t.SloshMm(), 8, 1e-9);
  EXPECT_NEAR(t.Frequency(), 28000 - 40 * (0.5 + 8 * 0.5), 1e-6);
  t.Advance(4 * kS + kS / 2);  // 0.5 s after the end: e^(-0.5/4) of the crest
  EXPECT_NEAR(t.SloshMm(), 8 * std::exp(-0.125) * std::sin(2 * kPi * 4.5 / 2), 1e-9);
  t.Advance(8 * kS + kS / 2);  // one decay time later still
  EXPECT_NEAR(t.SloshMm(), 8 * std::exp(-1.125), 1e-9);
  // Within ±1 mm for good once 8·e^(-t/4) <= 1: 4·ln 8 s after the end.
  EXPECT_EQ(t.SettledUs(1), 4 * kS + static_cast<int64_t>(std::ceil(4 * std::log(8.0) * kS)));
  // A level set at once is calm.
  t.SetVolume(50);
  EXPECT_EQ(t.SloshMm(), 0);
}

TEST(TankMotion, WithoutMotionAPourIsThereAtOnce) {
  sim::TTankModel t;
  t.Pour(10);
  EXPECT_FALSE(t.Pouring());
  EXPECT_EQ(t.VolumeL, 10);
  EXPECT_EQ(t.SampleFrequency(), 27600);
}

}  // namespace
}  // namespace lot5::test
