// A whole tank calibration with "Автоприем точек" against the sloshing simulator: twenty pours
// at a flow rate, each followed by a damped swing, and no key pressed between "Начать
// тарировку" and "Закончить тарировку", give the table file, the protocol and the table in
// the sensor that pressing "Принять" at the settled moments gives.
#include <string>
#include <vector>

#include "tank_procedure_fixture.h"

namespace lot5::test {
namespace {

constexpr int kPours = 20;
constexpr int64_t kPourEveryMs = 70000;  // 10 l at 1 l/s, the swing's decay, T and room
// ±B = 5 codes of 4096 over 20000 Hz: 24 Hz, 1.2 mm of the 1000 mm probe.
constexpr double kBandMm = 5 * 20000.0 / 4096 / 20;

struct TRun {
  std::string Table, Protocol;
  std::vector<sim::TStoredPoint> Stored;
  std::vector<int64_t> TakenMs, SettledMs;
};

class AssistantRun : public TankProcedure {
 public:
  // Pours at fixed times from the start; `byHand`: "Принять" is pressed T + 1 s after each
  // swing has settled (or at the times `pressAt` gives), else the mode takes the points.
  TRun Calibrate(bool byHand, double noiseHz = 0, const std::vector<int64_t>& pressAt = {}) {
    s.Sensor.Tank.Motion = {1.0, 8.0, 1.5, 4.0};
    s.Sensor.Tank.NoiseHz = noiseHz;
    StartAt(0);
    f->TankAssistant.SetAutoAccept(!byHand);
    StartCalibration();
    const int64_t start = s.Clock().Now();
    TRun run;
    for (int k = 0; k <= kPours; ++k) {
      if (k > 0) {
        s.RunFor(start + k * kPourEveryMs - s.Clock().Now());
        s.Sensor.Tank.Pour(10);
      }
      // Settled: the pour has run in and the swing lies within ±B.
      EXPECT_TRUE(s.RunUntil([&] { return !s.Sensor.Tank.Pouring(); }, 20000));
      const int64_t settled = (s.Sensor.Tank.SettledUs(kBandMm) + 999) / 1000;
      run.SettledMs.push_back(settled);
      if (byHand) {
        const int64_t at = pressAt.empty() ? settled + 31000 : pressAt.at(k);
        s.RunFor(at - s.Clock().Now());
        Accept();
      } else {
        EXPECT_TRUE(
            s.RunUntil([&] { return f->TankTable.Table.PointCount == k + 1; }, kPourEveryMs - 1000))
            << "point " << k + 1;
        run.TakenMs.push_back(f->TankAssistant.Taken().back().Ms);
      }
    }
    // The same moment in both runs, as the protocol carries the time.
    s.RunFor(start + (kPours + 1) * kPourEveryMs - s.Clock().Now());
    Finish();
    EXPECT_TRUE(s.RunUntil([&] { return WriteEnded(); }, 20000));
    run.Table = FileOf("А123ВС");
    run.Protocol = ReadFileBytes(ProtocolFile());
    run.Stored = StoredTable();
    return run;
  }
};

TEST_F(AssistantRun, NoKeyGivesTheTableOfPointsAcceptedAtTheSettledMoments) {
  const TRun automatic = Calibrate(false);
  EXPECT_EQ(s.H.Dialogs.Questions.size(), 1u);  // "Тарировка завершена?" only
  // The same pours into a program of its own, accepted by hand.
  struct TByHand : AssistantRun {
    void TestBody() override {}
  } other;
  const TRun byHand = other.Calibrate(true);
  EXPECT_EQ(f->TankTable.Table.PointCount, kPours + 1);
  EXPECT_EQ(automatic.Table, byHand.Table);
  EXPECT_EQ(automatic.Protocol, byHand.Protocol);
  EXPECT_EQ(automatic.Stored, byHand.Stored);
  EXPECT_EQ(automatic.Stored.size(), static_cast<size_t>(kPours + 1));
  // Each point came T after its level settled. Readings 125 ms apart catch the swing's crests
  // to within 15° of its 1.5 s period and round to whole codes, and the first crest after a
  // reading may come half a period (and e^(-0.75/4) of decay) later; so their spread first
  // fits 2B with an envelope of (2B + 1) / (2 cos 15° e^(-0.1875)) = 6.9 codes: up to
  // 4 s · ln(6.9 / 5) = 1.27 s before the envelope reaches B. At the latest, one reading
  // after it.
  ASSERT_EQ(automatic.TakenMs.size(), automatic.SettledMs.size());
  for (size_t i = 1; i < automatic.TakenMs.size(); ++i) {
    EXPECT_GE(automatic.TakenMs[i], automatic.SettledMs[i] + 30000 - 1270) << i;
    EXPECT_LE(automatic.TakenMs[i], automatic.SettledMs[i] + 30000 + 125) << i;
  }
}

TEST_F(AssistantRun, WithNoiseTheMomentsItChoseGiveTheSameTableByHand) {
  // Noise of ±2 Hz, the same draws in both programs: "Принять" pressed at the readings the
  // mode took its points from stores what the mode stored.
  const TRun automatic = Calibrate(false, 2);
  struct TByHand : AssistantRun {
    void TestBody() override {}
  } other;
  const TRun byHand = other.Calibrate(true, 2, automatic.TakenMs);
  EXPECT_EQ(automatic.Table, byHand.Table);
  EXPECT_EQ(automatic.Protocol, byHand.Protocol);
  EXPECT_EQ(automatic.Stored, byHand.Stored);
  EXPECT_EQ(automatic.Stored.size(), static_cast<size_t>(kPours + 1));
}

}  // namespace
}  // namespace lot5::test
