// The recalculation of a table's frequency column for a new sensor.
#include "tank/recalculation.h"

#include <gtest/gtest.h>

#include <vector>

namespace lot5 {
namespace {

struct Row {
  int32_t LevelCode, Frequency;
};

TTankTable TableOf(const std::vector<Row>& rows) {
  TTankTable t;
  for (const Row& r : rows) {
    t.Volume[t.PointCount] = 10 * t.PointCount;
    t.LevelCode[t.PointCount] = r.LevelCode;
    t.Frequency[t.PointCount] = r.Frequency;
    ++t.PointCount;
  }
  return t;
}

TEST(Recalculation, NewFrequenciesComeOutExactly) {
  struct Case {
    const char* name;
    int32_t f1, f2;
    std::vector<Row> rows;
    int32_t a, b;
    std::vector<int32_t> expected;
  };
  // The first two are the description's worked examples. In the others the span 4092 makes
  // the new slope exactly -4 and the old table's exactly -2, so the values follow by hand:
  // A = 10000, B = 10000 - 4 * N_last / k, new = 10000 + 2 * (old - 20000) / k, with the
  // range factor k chosen by the last level code (1023 -> 1, 1024 and 2047 -> 2, 2048 -> 4).
  const Case cases[] = {
      {"k1 worked example",
       15000,
       4000,
       {{10, 14000}, {500, 9000}, {1000, 4100}},
       14892,
       4247,
       {14892, 9515, 4246}},
      {"k2 worked example",
       15000,
       4000,
       {{20, 14000}, {1500, 9000}, {2040, 4100}},
       14892,
       4032,
       {14892, 9407, 4031}},
      {"last code 1023",
       10000,
       5908,
       {{0, 20000}, {500, 19001}, {1023, 17954}},
       10000,
       5908,
       {10000, 8002, 5908}},
      {"last code 1024",
       10000,
       5908,
       {{0, 20000}, {500, 19001}, {1024, 17952}},
       10000,
       7952,
       {10000, 9001, 7952}},
      {"last code 2047",
       10000,
       5908,
       {{0, 20000}, {500, 19001}, {2047, 15906}},
       10000,
       5906,
       {10000, 9001, 5906}},
      {"last code 2048",
       10000,
       5908,
       {{0, 20000}, {500, 19001}, {2048, 15904}},
       10000,
       7952,
       {10000, 9500, 7952}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRecalculation r = RecalculateFrequencies(TableOf(c.rows), c.f1, c.f2);
    EXPECT_EQ(r.Outcome, TRecalcOutcome::Done);
    EXPECT_EQ(r.A, c.a);
    EXPECT_EQ(r.B, c.b);
    EXPECT_EQ(r.Frequency, c.expected);
  }
}

TEST(Recalculation, LastFrequencyMayLieTwoFromTheLineButNotThree) {
  // Typed pairs far beyond a real sensor's, where single precision moves the last row off the
  // line. Expected values from exact rational arithmetic with correctly rounded single
  // precision quotients: F1 50000000 gives B 1198 and a last frequency of 1200, F1 50000016
  // gives B 1198 and 1201.
  const TTankTable t = TableOf({{0, 30000}, {500, 20000}, {1023, 4100}});
  const TRecalculation two = RecalculateFrequencies(t, 50000000, 1200);
  EXPECT_EQ(two.Outcome, TRecalcOutcome::Done);
  EXPECT_EQ(two.B, 1198);
  EXPECT_EQ(two.Frequency, (std::vector<int32_t>{50000000, 30695444, 1200}));

  const TRecalculation three = RecalculateFrequencies(t, 50000016, 1200);
  EXPECT_EQ(three.Outcome, TRecalcOutcome::OffTheLine);
  EXPECT_EQ(three.B, 1198);
  EXPECT_TRUE(three.Frequency.empty());
}

TEST(Recalculation, TablesWithoutAUsableSlopeAreRefused) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {"same first and last level code", {{500, 14000}, {600, 9000}, {500, 4100}}},
      {"same first and last frequency", {{10, 9000}, {500, 8000}, {1000, 9000}}},
      {"one row", {{10, 14000}}},
      {"no rows", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRecalculation r = RecalculateFrequencies(TableOf(c.rows), 15000, 4000);
    EXPECT_EQ(r.Outcome, TRecalcOutcome::NoSlope);
    EXPECT_TRUE(r.Frequency.empty());
  }
}

TEST(Recalculation, ResultsBeyondA32BitIntegerAreRefused) {
  // A pair typed far outside the editors' range and a negative first level code (a file can
  // hold one) put A beyond 32 bits.
  const TRecalculation a =
      RecalculateFrequencies(TableOf({{-999, 30000}, {500, 20000}, {1000, 4100}}), 2147483000, 0);
  EXPECT_EQ(a.Outcome, TRecalcOutcome::OutOfRange);
  // A middle row far from the others: its new frequency does not fit although A and B do.
  const TRecalculation middle =
      RecalculateFrequencies(TableOf({{0, 10001}, {500, -2000000000}, {9999, 10000}}), 15000, 4000);
  EXPECT_EQ(middle.Outcome, TRecalcOutcome::OutOfRange);
  EXPECT_TRUE(middle.Frequency.empty());
}

}  // namespace
}  // namespace lot5
