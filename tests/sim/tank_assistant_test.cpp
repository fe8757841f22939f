// Points taken by themselves during a tank calibration, against the simulated sensor in
// virtual time: after each point a pour (a rise of R codes), then the steady sign (the level
// within ±B for T), then the point exactly as "Принять" takes it; never when a rule holds it.
#include <functional>
#include <string>
#include <vector>

#include "tank_procedure_fixture.h"

namespace lot5::test {
namespace {

class Assistant : public TankProcedure {
 public:
  TTankAssistant& A() { return f->TankAssistant; }
  // Starts a calibration with the mode on; the sensor streams every 125 ms.
  void StartAuto() {
    StartAt(0);
    A().SetAutoAccept(true);
    A().OnPointTaken = [this](const TTakenPoint& p) { heard.push_back(p); };
    StartCalibration();
  }
  int Points() const { return f->TankTable.Table.PointCount; }
  bool RunUntilPoints(int n, int64_t limitMs) {
    return s.RunUntil([&] { return Points() >= n; }, limitMs);
  }
  // The time of the first reading the program has after `ms`.
  int64_t FirstReadingAfter(int64_t ms) {
    EXPECT_TRUE(
        s.RunUntil([&] { return !A().Trend().empty() && A().Trend().back().Ms > ms; }, 1000));
    for (const TTrendSample& t : A().Trend()) {
      if (t.Ms > ms) return t.Ms;
    }
    return -1;
  }
  // Pours at once (the fixture's tank does not move) and returns the time of the first
  // reading at the new level.
  int64_t Pour(double litres) {
    const int64_t now = s.Clock().Now();
    s.Sensor.Tank.Pour(litres);
    return FirstReadingAfter(now);
  }
  std::vector<std::string> LogEvents() const {
    std::vector<std::string> out;
    for (const TLogEntry& e : f->ExchangeLog.Entries()) {
      if (e.Direction == TLogDirection::Event && e.Text().rfind("Автоприем", 0) == 0) {
        out.push_back(e.Text());
      }
    }
    return out;
  }
  // The first reading at or after `ms` (the trend still holds it).
  int64_t ReadingFrom(int64_t ms) {
    for (const TTrendSample& t : A().Trend()) {
      if (t.Ms >= ms) return t.Ms;
    }
    return -1;
  }
  // The point is taken at the first reading T = 30 s after the first one since `since`.
  void ExpectTakenThirtySecondsAfter(int64_t since) {
    ASSERT_FALSE(A().Taken().empty());
    EXPECT_EQ(A().Taken().back().Ms, ReadingFrom(since + 30000));
  }
  std::vector<TTakenPoint> heard;
};

// What a hold case may do: pour, drain, change the mode.
struct THoldRig {
  SimHarness& S;
  TTankAssistant& A;
  std::function<int64_t(double)> Pour;
};

TEST_F(Assistant, TheEmptyTankAndEachPourAreTakenOnceSteadyForT) {
  StartAuto();
  EXPECT_EQ(A().StateText(), "Ожидание успокоения");
  // The band must hold for T = 30 s from the first reading after the start.
  const int64_t first = FirstReadingAfter(s.Clock().Now());
  ASSERT_TRUE(RunUntilPoints(1, 40000));
  ExpectTakenThirtySecondsAfter(first);
  const Row empty = Reading(0);
  EXPECT_EQ(A().StateText(), "Ожидание налива");

  const int64_t poured = Pour(10);
  EXPECT_EQ(A().StateText(), "Ожидание успокоения");
  ASSERT_TRUE(RunUntilPoints(2, 40000));
  ExpectTakenThirtySecondsAfter(poured);
  const Row second = Reading(10);

  // The rows, the file and the next point are those "Принять" gives.
  EXPECT_EQ(Rows(), (std::vector<Row>{empty, second}));
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, {empty, second}));
  EXPECT_EQ(f->TankTab.StaticText4.Caption(), "3");
  EXPECT_EQ(f->TankTab.RxSpinEdit3.Value(), 20);
  EXPECT_EQ(A().NextPointNumber(), 3);
  EXPECT_EQ(A().NextVolume(), 20);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].Row, 1u);
  EXPECT_EQ(heard[1].Number, 2);
  EXPECT_EQ(heard[1].Volume, 10);
  EXPECT_EQ(heard[1].Code, second.LevelCode);
  EXPECT_TRUE(heard[1].Automatic);
  EXPECT_EQ(A().Taken().size(), 2u);
  EXPECT_EQ(LogEvents(),
            (std::vector<std::string>{"Автоприем: точка 1, 0 л, код уровня " +
                                          std::to_string(empty.LevelCode) + ", F=28000",
                                      "Автоприем: точка 2, 10 л, код уровня " +
                                          std::to_string(second.LevelCode) + ", F=27600"}));
  // A point pressed by hand is heard too, as such.
  Pour(10);
  Accept();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_FALSE(heard[2].Automatic);
  EXPECT_EQ(LogEvents().size(), 2u);
}

struct THoldCase {
  const char* Name;
  std::function<void(SimHarness&)> Before;  // before the program starts
  std::function<void(THoldRig&)> After;     // once the empty tank's point is in
  const char* State;
};

class AssistantHolds : public Assistant, public testing::WithParamInterface<THoldCase> {};

TEST_P(AssistantHolds, NoPointIsTakenWhile) {
  const THoldCase& c = GetParam();
  if (c.Before) c.Before(s);
  StartAuto();
  ASSERT_TRUE(RunUntilPoints(1, 40000));
  THoldRig rig{s, A(), [this](double litres) { return Pour(litres); }};
  c.After(rig);
  s.RunFor(120000);
  EXPECT_EQ(Points(), 1) << c.Name;
  EXPECT_EQ(A().StateText(), c.State) << c.Name;
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "") << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Tank, AssistantHolds,
    testing::Values(
        THoldCase{"the mode is off", nullptr,
                  [](THoldRig& r) {
                    r.A.SetAutoAccept(false);
                    r.Pour(10);
                  },
                  "Автоприем выключен"},
        // 4 l raise the code by 33 (40 Hz a litre, 4096 codes over 20000 Hz): below R = 40.
        THoldCase{"the rise is below R", nullptr, [](THoldRig& r) { r.Pour(4); },
                  "Ожидание налива"},
        THoldCase{"the level fell after the pour", nullptr,
                  [](THoldRig& r) {
                    r.Pour(10);
                    r.S.RunFor(1000);
                    r.S.Sensor.Tank.Drain(10);
                  },
                  "Уровень упал, ожидание налива"},
        // The sensor's F Min lies above the poured level's 27600.
        THoldCase{"the frequency is outside the limits",
                  [](SimHarness& sim) { sim.Sensor.State.FMin = 27700; },
                  [](THoldRig& r) { r.Pour(10); }, "Частота вне пределов датчика"}),
    [](const testing::TestParamInfo<THoldCase>& i) { return "Case" + std::to_string(i.index); });

TEST_F(Assistant, AnOpenBoxHoldsThePointUntilItCloses) {
  StartAuto();
  ASSERT_TRUE(RunUntilPoints(1, 40000));
  Pour(10);
  std::string stateInside;
  // A box runs the event loop: readings go on while it is open for two minutes.
  s.H.Dialogs.WhileOpen = [&](const std::string&) {
    s.RunFor(120000);
    stateInside = A().StateText();
  };
  f->Dialogs.MessageBox("Сообщение");
  EXPECT_EQ(stateInside, "Ожидание: открыто окно сообщения");
  EXPECT_EQ(Points(), 1);
  // Steady long since: the next reading takes it.
  const int64_t next = FirstReadingAfter(s.Clock().Now());
  ASSERT_TRUE(RunUntilPoints(2, 1000));
  EXPECT_EQ(A().Taken().back().Ms, next);
}

TEST_F(Assistant, ADeletedPointComesBackOnlyWithANewPour) {
  StartAuto();
  ASSERT_TRUE(RunUntilPoints(1, 40000));
  Pour(10);
  ASSERT_TRUE(RunUntilPoints(2, 40000));
  // "Удалить" takes the point away as any other.
  f->TankTab.StringGrid1.ClickRow(2);
  s.H.Dialogs.AnswerTo["Вы хотите удалить строки начиная с 2?"] = true;
  f->TankTab.BitBtn7.Click();
  ASSERT_EQ(Points(), 1);
  EXPECT_EQ(A().Taken().size(), 1u);
  // The level in the tank has not changed: no pour, no point.
  s.RunFor(120000);
  EXPECT_EQ(Points(), 1);
  EXPECT_EQ(A().StateText(), "Ожидание налива");
  const int64_t poured = Pour(10);
  ASSERT_TRUE(RunUntilPoints(2, 40000));
  ExpectTakenThirtySecondsAfter(poured);
  EXPECT_EQ(Volumes(), (std::vector<int>{0, 10}));
  EXPECT_EQ(Rows().back(), Reading(10));
}

TEST_F(Assistant, APointThatPrinyatRefusesStopsTheMode) {
  StartAuto();
  ASSERT_TRUE(RunUntilPoints(1, 40000));
  // A volume the box cannot take: "Принять" says so and takes nothing.
  f->TankTab.RxSpinEdit3.TypeText("");
  Pour(10);
  s.RunFor(60000);
  EXPECT_EQ(Points(), 1);
  EXPECT_EQ(A().StateText(), "Автоприем остановлен: точка не принята");
  EXPECT_NE(f->StatusLine.StaticText2.Caption(), "");
  // Switched on again with the box still empty, it is refused again; once a volume is typed,
  // the point is taken with it.
  A().SetAutoAccept(true);
  s.RunFor(1000);
  EXPECT_EQ(Points(), 1);
  EXPECT_EQ(A().StateText(), "Автоприем остановлен: точка не принята");
  f->TankTab.RxSpinEdit3.TypeText("10");
  A().SetAutoAccept(true);
  ASSERT_TRUE(RunUntilPoints(2, 1000));
  EXPECT_EQ(Volumes(), (std::vector<int>{0, 10}));
}

TEST_F(Assistant, NoPointIsTakenWhileTheTableIsWritten) {
  StartAt(0);
  A().SetAutoAccept(true);
  A().SetWindowS(5);
  std::vector<Row> rows;
  for (int i = 0; i < 30; ++i) rows.push_back({10 * i, 82 * i, 28000 - 400 * i});
  Continue(kMine, rows);
  // Each row's answer comes 250 ms late: the write lasts over 7 s, longer than a pour and T.
  s.Sensor.Faults.Late = {26, 250000, 250000};
  s.Sensor.Tank.SetVolume(300);
  const int64_t finished = s.Clock().Now();
  Finish();
  ASSERT_EQ(f->StatusLine.StaticText2.Caption(), kWriting);
  Pour(10);
  std::vector<std::string> states;
  ASSERT_TRUE(s.RunUntil(
      [&] {
        if (states.empty() || states.back() != A().StateText()) states.push_back(A().StateText());
        return WriteEnded();
      },
      20000));
  EXPECT_GT(s.Clock().Now() - finished, 7000);
  EXPECT_EQ(Points(), 30);
  EXPECT_EQ(states, (std::vector<std::string>{"Идет запись таблицы", "Тарировка не идет"}));
  s.RunFor(60000);
  EXPECT_EQ(Points(), 30);
}

TEST_F(Assistant, ALoadedTableAndEachPointAreSearchedForSuspiciousSteps) {
  StartAt(100);
  // Ten rows 10 l and 82 codes apart, but from row 6 on one pour more than the volumes say.
  std::vector<Row> rows;
  for (int i = 0; i < 10; ++i) {
    const int poured = i < 5 ? i : i + 1;
    rows.push_back({10 * i, 82 * poured, 28000 - 400 * poured});
  }
  Continue(kMine, rows);
  EXPECT_EQ(A().Suspicious(),
            (std::vector<TSuspiciousStep>{{5, "Точка 6: подъем 164 кода на 10 л, у соседних 82"}}));
  // The rows from the faulty step on deleted, the rest is clean.
  f->TankTab.StringGrid1.ClickRow(6);
  s.H.Dialogs.AnswerTo["Вы хотите удалить строки начиная с 6?"] = true;
  f->TankTab.BitBtn7.Click();
  EXPECT_TRUE(A().Suspicious().empty());
}

TEST_F(Assistant, TheSteadySignAndTheTrendAlsoRunWithoutACalibration) {
  StartAt(50);
  EXPECT_FALSE(f->TankProcedure.TankCalibrationActive());
  s.RunFor(40000);
  EXPECT_EQ(A().SteadyText(), "Уровень стабилен");
  EXPECT_EQ(A().StateText(), "Автоприем выключен");
  const uint64_t changes = A().Changes();
  const int64_t poured = Pour(10);
  EXPECT_GT(A().Changes(), changes);
  s.RunFor(10000);
  // 30 s from the first reading at the new level, 10 s of them gone.
  const TSteadyVerdict v = A().Steady();
  EXPECT_FALSE(v.Steady);
  EXPECT_EQ(v.SecondsLeft, static_cast<int>((poured + 30000 - s.Clock().Now() + 999) / 1000));
  EXPECT_EQ(A().SteadyText(), "Уровень меняется, осталось " + std::to_string(v.SecondsLeft) + " с");
  // The trend holds the last two minutes: 120 s / 125 ms readings.
  s.RunFor(200000);
  const auto& trend = A().Trend();
  EXPECT_GE(trend.front().Ms, s.Clock().Now() - 120000);
  EXPECT_NEAR(static_cast<double>(trend.size()), 960, 2);
  EXPECT_EQ(trend.back().Frequency, 28000 - 40 * 60);
}

}  // namespace
}  // namespace lot5::test
