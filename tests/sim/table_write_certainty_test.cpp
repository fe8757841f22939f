// A table write whose answers may be lost: the sensor appends every row it takes, so a row whose
// fate is unknown is never sent again; the write begins anew, and a write cut short is said.
#include <functional>

#include "support/iconv_cp1251.h"
#include "tank_procedure_fixture.h"

namespace lot5::test {
namespace {

constexpr int kRows = 8;
constexpr int kFaultRow = 5;  // counted from 0

// 10 l and 400 Hz apart: every slope after the first row is 65536 x 10 / 400 = 1638.4 -> 1638.
std::vector<Row> Table() {
  std::vector<Row> rows;
  for (int i = 0; i < kRows; ++i) rows.push_back({10 * i, 40 * i, 28000 - 400 * i});
  return rows;
}
std::vector<sim::TStoredPoint> Stored() {
  std::vector<sim::TStoredPoint> points;
  for (int i = 0; i < kRows; ++i) {
    points.push_back({static_cast<uint16_t>(28000 - 400 * i), static_cast<uint16_t>(10 * i),
                      static_cast<uint16_t>(i == 0 ? 0 : 1638)});
  }
  return points;
}
std::string Cut(int written, int total) {
  return "Таблица в датчик записана не полностью: " + std::to_string(written) + " из " +
         std::to_string(total) + " строк. Запишите ее снова";
}

class TableWriteCertainty : public TankProcedure {
 protected:
  // A calibration of the table above, continued from its file and finished.
  void FinishTable() {
    StartAt(0);
    Continue(kHeader, Table());
    before = s.SentCount();
    Finish();
  }
  // Runs until the program has sent `count` rows of the table since the finish.
  bool UntilRowsSent(size_t count) {
    return s.RunUntil([&] { return RowsSent() == count; }, 10000);
  }
  size_t RowsSent() const {
    size_t n = 0;
    for (int c : s.SentCommandsFrom(before)) n += c == cmd::WriteTablePoint;
    return n;
  }
  std::vector<int> Expected(std::initializer_list<std::vector<int>> parts) const {
    std::vector<int> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
  static std::vector<int> Rows(int n) { return std::vector<int>(static_cast<size_t>(n), 26); }
  size_t before = 0;
};

struct UnknownCase {
  const char* Name;
  std::function<void(sim::TSensorSimulator&)> Fault, Heal;
  // From the row whose answer was lost to the new begin: the time-out or the damaged answer's
  // last byte, then 300 ms of a quiet line and the 10 ms pause before a request. At 19200 baud
  // a byte takes 521 us: the row goes in 5.2 ms, its 5-byte answer in 2.6 ms.
  int64_t BeginAgainAfterMs;
};

class UnknownRow : public TableWriteCertainty, public testing::WithParamInterface<UnknownCase> {};

TEST_P(UnknownRow, IsNeverSentAgainTheWriteBeginsAnewOnAQuietLine) {
  const UnknownCase& c = GetParam();
  FinishTable();
  ASSERT_TRUE(UntilRowsSent(kFaultRow + 1));
  c.Fault(s.Sensor);
  ASSERT_TRUE(s.RunUntil([&] { return s.Sensor.State.TableBeingWritten.size() == kFaultRow + 1; },
                         1000));
  c.Heal(s.Sensor);
  ASSERT_TRUE(s.RunUntil([&] { return WriteEnded(); }, 10000));
  ASSERT_TRUE(s.RunUntilStreaming());

  EXPECT_EQ(s.SentCommandsFrom(before),
            Expected({{27}, Rows(kFaultRow + 1), {27}, Rows(kRows), {27, 5, 7}}));
  const auto& sent = s.H.Port.Sent;
  const SentFrame& lost = sent[before + 1 + kFaultRow];
  const SentFrame& again = sent[before + 2 + kFaultRow];
  EXPECT_EQ(again.Bytes, Harness::Request(1, 27, {1}));
  EXPECT_EQ(again.Time - lost.Time, c.BeginAgainAfterMs);
  EXPECT_EQ(StoredTable(), Stored());
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "");
  EXPECT_TRUE(s.H.Dialogs.MessageBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnknownRow,
    testing::Values(
        // Stored, and its acknowledgement damaged: 5.2 + 1.5 + 2.6 = 9.3 ms, the 10th ms.
        UnknownCase{"DamagedAnswer",
                    [](sim::TSensorSimulator& s) { s.Faults.BadChecksum = {1, 26}; },
                    [](sim::TSensorSimulator&) {}, 10 + 300 + 10},
        // Stored, and acknowledged 320 ms late, after the 300 ms time-out:
        // 5.2 + 320 + 2.6 = 327.8 ms, the 328th.
        UnknownCase{"LateAnswer",
                    [](sim::TSensorSimulator& s) { s.Timing.AnswerLatencyUs = 320'000; },
                    [](sim::TSensorSimulator& s) { s.Timing.AnswerLatencyUs = 1500; },
                    328 + 300 + 10}),
    [](const testing::TestParamInfo<UnknownCase>& i) { return i.param.Name; });

TEST_F(TableWriteCertainty, ARefusedRowWasNotStoredAndIsSentAgain) {
  FinishTable();
  ASSERT_TRUE(UntilRowsSent(kFaultRow + 1));
  s.Sensor.Faults.Refuse = {1, 26};
  ASSERT_TRUE(s.RunUntil([&] { return WriteEnded(); }, 10000));
  EXPECT_EQ(s.SentCommandsFrom(before), Expected({{27}, Rows(kRows + 1), {27, 5}}));
  EXPECT_EQ(s.H.Port.Sent[before + 1 + kFaultRow].Bytes,
            s.H.Port.Sent[before + 2 + kFaultRow].Bytes);
  EXPECT_EQ(StoredTable(), Stored());
}

TEST_F(TableWriteCertainty, NoCertainAnswerAfterThreeNewBeginsCutsTheWriteAndSaysSoUntilAWholeWrite) {
  FinishTable();
  s.Sensor.Faults.BadChecksum = {-1, 26};
  ASSERT_TRUE(s.RunUntil([&] { return !f->Link.TableWriteUnderWay(); }, 10000));
  ASSERT_TRUE(s.RunUntilStreaming());
  // The first begin and three more, each with its first row; then the parameters are read.
  EXPECT_EQ(s.SentCommandsFrom(before), Expected({{27, 26, 27, 26, 27, 26, 27, 26, 5, 7}}));
  EXPECT_TRUE(StoredTable().empty());
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), Cut(0, kRows));
  EXPECT_EQ(f->StatusLine.StaticText2.Color(), clYellow);
  ASSERT_EQ(s.H.Dialogs.MessageBoxes.size(), 1u);
  EXPECT_TRUE(s.H.Dialogs.MessageBoxes[0].starts_with(Cut(0, kRows) + ".\n"));
  EXPECT_NE(s.H.Dialogs.MessageBoxes[0].find("«Закончить тарировку»"), std::string::npos);
  // Still the calibration to finish, and the message stays when the line is clicked.
  EXPECT_EQ(f->TankTab.BitBtn9.Caption(), "Закончить тарировку");
  f->StatusLine.StaticText2.Click();
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), Cut(0, kRows));

  s.Sensor.Faults.BadChecksum = {};
  Finish();
  ASSERT_TRUE(s.RunUntil([&] { return WriteEnded(); }, 10000));
  EXPECT_EQ(StoredTable(), Stored());
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "");
}

TEST_F(TableWriteCertainty, APulledLineIsToldWithTheRowsConfirmedAndTheCloseWaits) {
  FinishTable();
  ASSERT_TRUE(UntilRowsSent(kFaultRow + 1));
  // The close asked during the write waits for it.
  f->HandleWmClose();
  s.Sensor.Faults.Silent = true;
  ASSERT_TRUE(s.RunUntil([&] { return !f->Link.TableWriteUnderWay(); }, 10000));
  // Row 5 went unanswered, then the new begin six times: none of the table is confirmed.
  const auto sent = s.SentCommandsFrom(before);
  const auto expected = Expected({{27}, Rows(kFaultRow + 1), {27, 27, 27, 27, 27, 27, 5}});
  ASSERT_GE(sent.size(), expected.size());
  EXPECT_EQ(std::vector<int>(sent.begin(), sent.begin() + expected.size()), expected);
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), Cut(0, kRows));
  ASSERT_EQ(s.H.Dialogs.MessageBoxes.size(), 1u);
  // The window stays with the message; the link gives up on the silent sensor.
  ASSERT_TRUE(s.RunUntil([&] { return f->Link.State() == TLinkState::lsIdle; }, 10000));
  s.RunFor(3000);
  EXPECT_FALSE(s.H.Process.ExitCode.has_value());
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Нет связи с ДУ");

  // The line is back: "Обновить" clears the link message, and the cut write is said again.
  s.Sensor.Faults.Silent = false;
  f->StatusPanel.VrShadowButton3.Click();
  ASSERT_TRUE(s.RunUntilStreaming());
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), Cut(0, kRows));
}

TEST_F(TableWriteCertainty, ACutAfterConfirmedRowsCountsThem) {
  FinishTable();
  ASSERT_TRUE(UntilRowsSent(kFaultRow + 1));
  s.Sensor.Faults.Refuse = {-1, 26};  // refused past its repeats: the link is dropped
  ASSERT_TRUE(s.RunUntil([&] { return !f->Link.TableWriteUnderWay(); }, 10000));
  ASSERT_EQ(s.H.Dialogs.MessageBoxes.size(), 1u);
  EXPECT_TRUE(s.H.Dialogs.MessageBoxes[0].starts_with(Cut(kFaultRow, kRows)));
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Неправильный обмен");
}

// Points taken from one sensor go only into that sensor: while a calibration is under way the
// sensor, its number and the port stay.
TEST_F(TankProcedure, NoOtherSensorNumberOrPortDuringACalibration) {
  StartAt(0);
  const std::string busy =
      "Идет калибровка или тарировка: сначала закончите ее, потом меняйте датчик, номер или порт";
  const auto refusedEverything = [&] {
    EXPECT_EQ(f->BusScan.Start(0, 10), busy);
    f->StatusLine.StaticText2.Click();
    f->SettingsTab.RxSpinEdit2.SetValue(50);
    f->SettingsTab.VrMediaButton2.Click();
    EXPECT_EQ(f->StatusLine.StaticText2.Caption(), busy);
    f->StatusLine.StaticText2.Click();
    f->SettingsTab.RxSpinEdit1.SetValue(2);
    f->SettingsTab.VrMediaButton1.Click();
    EXPECT_EQ(f->StatusLine.StaticText2.Caption(), busy);
    s.RunFor(1000);
    EXPECT_EQ(s.Sensor.State.Address, 1);
    EXPECT_EQ(f->App.Settings.ComPortNumber, 1);
    EXPECT_EQ(s.H.Port.OpenedCom, 1);
  };
  StartCalibration();
  refusedEverything();
}

TEST_F(TankProcedure, NoOtherSensorDuringASensorCalibration) {
  StartAt(0);
  f->CalibrationTab.BitBtn4.Click();  // "Начать калибровку"
  EXPECT_NE(f->BusScan.Start(0, 10), "");
  f->CalibrationTab.BitBtn5.Click();  // "Сброс"
  EXPECT_EQ(f->BusScan.Start(0, 10), "");
}

}  // namespace
}  // namespace lot5::test
