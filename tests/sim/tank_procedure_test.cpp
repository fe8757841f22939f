// The tank calibration procedure against the simulated sensor: start, points, continue,
// finish, and the table's way into the sensor.
#include <algorithm>
#include <filesystem>

#include "tank_fixture.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

const char* const kOverwrite = "Таблица с таким именем существует. Перезаписать?";
const char* const kFinished = "Тарировка завершена?";
const char* const kBadNumber = "Ошибка! Неправильно введен гос.номер";
const char* const kInvalidTable = "Ошибка! Неверная таблица тарировки";
const char* const kWriting = "Ожидание! Идет запись таблицы тарировки";
const std::vector<std::string> kHeader = {"АТП-5", "КамАЗ 5320", "А123ВС", "Иванов", "Петров"};
const std::vector<std::string> kMine = {"АТП-5", "ЗИЛ 130", "В777ОР", "Сидоров", "Петров"};
const std::vector<Row> kRising = {{0, 0, 28000}, {10, 82, 27600}, {20, 164, 27700}};

class TankProcedure : public TankTest {
 protected:
  // Starts a calibration under the header, with no file of that name yet.
  void StartCalibration(const std::vector<std::string>& header = kHeader) {
    SetHeader(header);
    f->TankTab.BitBtn9.Click();
    ASSERT_TRUE(f->TankProcedure.TankCalibrationActive()) << f->StatusLine.StaticText2.Caption();
  }
  void Accept() { f->TankTab.BitBtn10.Click(); }
  // A calibration of three points at 0, 10 and 20 l: F 28000, 27600, 27200.
  void TakeThreePoints() {
    StartAt(0);
    StartCalibration();
    for (int litres : {0, 10, 20}) {
      Fill(litres);
      Accept();
    }
  }
  // F1 and F2 typed into the replacement panel and applied.
  void TypePair(const std::string& f1, const std::string& f2) {
    f->ReplacementPanel.BitBtn17.Click();
    f->ReplacementPanel.RxSpinEdit6.TypeText(f1);
    f->ReplacementPanel.RxSpinEdit7.TypeText(f2);
    f->ReplacementPanel.VrMediaButton7.Click();
  }
  // Answers the finish's question with Yes and finishes.
  void Finish() {
    s.H.Dialogs.AnswerTo[kFinished] = true;
    f->TankTab.BitBtn9.Click();
  }
  bool WriteEnded() const { return !f->TankProcedure.TankCalibrationActive(); }
  // A calibration in progress whose finish was refused (its last frequency rises), which gives
  // "Продолжить тарировку" back while points can still be taken; the sensor reads F = 26800.
  void InProgressAfterARefusedFinish() {
    StartAt(30);
    Continue(kMine, kRising);
    Finish();
    ASSERT_EQ(f->StatusLine.StaticText2.Caption(), kInvalidTable);
    ASSERT_TRUE(f->TankTab.BitBtn6.Enabled());
  }
  // The next point goes to the calibration's own file, after its rows.
  void NextPointGoesToItsOwnFile(const std::vector<std::string>& header) {
    Accept();
    std::vector<Row> all = kRising;
    all.push_back(Reading(30));
    EXPECT_EQ(FileOf("В777ОР"), FileBytes(header, 10, all));
  }
  static uint8_t Lo(int v) { return static_cast<uint8_t>(v & 0xFF); }
  static uint8_t Hi(int v) { return static_cast<uint8_t>(v >> 8 & 0xFF); }
  fs::path ProtocolFile() const { return s.H.ProgramFolder() / "ПРОТОКОЛ" / "P_А123ВС.txt"; }
};

TEST_F(TankProcedure, StartSwitchesTheSensorToCodesAndWritesTheHeader) {
  s.Sensor.State.OutputForm = 1;  // litres
  StartAt(0);
  f->ModeTab.ComboBox1.SetItemIndex(1);
  SetHeader(kHeader);
  f->TankTab.RxSpinEdit8.SetValue(25);
  const size_t before = s.SentCount();
  f->TankTab.BitBtn9.Click();

  EXPECT_TRUE(s.H.Dialogs.Questions.empty());  // no file of that name yet
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 25, {}));
  EXPECT_EQ(f->TankTab.BitBtn9.Caption(), "Закончить тарировку");
  EXPECT_EQ(f->TankTab.StaticText4.Caption(), "1");
  EXPECT_EQ(f->TankTab.StaticText5.Caption(), "0");
  EXPECT_TRUE(f->TankTab.StaticText5.Visible());
  EXPECT_FALSE(f->TankTab.RxSpinEdit3.Visible());
  for (TControl* b :
       {&f->TankTab.BitBtn10, &f->TankTab.BitBtn7, &f->TankTab.BitBtn8, &f->TankTab.BitBtn11}) {
    EXPECT_TRUE(b->Enabled()) << b->Name();
  }
  EXPECT_FALSE(f->TankTab.BitBtn6.Enabled());
  EXPECT_FALSE(f->ModeTab.TabSheet2.Enabled());
  EXPECT_FALSE(f->CalibrationTab.TabSheet3.Enabled());
  EXPECT_EQ(f->ModeTab.ComboBox1.ItemIndex(), 0);

  // Command 4 with "Code" goes out at the next tick; the stream then gives the tabs back.
  ASSERT_TRUE(s.RunUntil([&] { return s.SentCommandsFrom(before).size() == 3; }, 1000));
  EXPECT_EQ(s.SentCommandsFrom(before), (std::vector<int>{4, 5, 7}));
  EXPECT_EQ(s.H.Port.Sent[before].Bytes, Harness::Request(1, 4, {0}));
  ASSERT_TRUE(s.RunUntilStreaming());
  EXPECT_EQ(s.Sensor.State.OutputForm, 0);
  EXPECT_TRUE(f->ModeTab.TabSheet2.Enabled());
}

TEST_F(TankProcedure, PointsComeFromTheReadingAndReachTheFileAtOnce) {
  StartAt(0);
  StartCalibration();
  f->TankTab.RxSpinEdit3.SetValue(500);  // hidden, and ignored for the first point
  Accept();
  const Row first = Reading(0);
  EXPECT_EQ(Rows(), std::vector<Row>{first});
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, {first}));
  char cells[4][16];
  std::snprintf(cells[2], 16, "%4d", first.LevelCode);
  EXPECT_EQ(GridRow(1), (std::vector<std::string>{"  1", "    0", cells[2], "28000"}));
  EXPECT_EQ(f->TankTab.StaticText4.Caption(), "2");
  EXPECT_TRUE(f->TankTab.RxSpinEdit3.Visible());
  EXPECT_FALSE(f->TankTab.StaticText5.Visible());
  EXPECT_EQ(f->TankTab.RxSpinEdit3.Value(), 10);
  EXPECT_EQ(f->TankTab.RxSpinEdit3.MinValue(), 1);

  // The fitter poured 12 l instead of the proposed 10 and types it.
  Fill(12);
  f->TankTab.RxSpinEdit3.TypeText("12");
  Accept();
  const Row second = Reading(12);
  EXPECT_EQ(Rows(), (std::vector<Row>{first, second}));
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, {first, second}));
  EXPECT_EQ(f->TankTab.RxSpinEdit3.Value(), 22);
  EXPECT_EQ(f->TankTab.RxSpinEdit3.MinValue(), 13);
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "");
}

struct LimitCase {
  int FMin, FMax;  // the sensor's limits; the tank gives F = 28000
  const char* Refusal;
};

class FrequencyLimits : public TankProcedure, public testing::WithParamInterface<LimitCase> {};

TEST_P(FrequencyLimits, EqualIsAcceptedOutsideLocksTheWindow) {
  const LimitCase c = GetParam();
  s.Sensor.State.FMin = static_cast<uint16_t>(c.FMin);
  s.Sensor.State.FMax = static_cast<uint16_t>(c.FMax);
  StartAt(0);
  StartCalibration();
  Accept();
  if (c.Refusal == nullptr) {
    EXPECT_EQ(f->TankTable.Table.PointCount, 1);
    EXPECT_TRUE(f->PageControl1.Enabled());
    return;
  }
  EXPECT_EQ(f->TankTable.Table.PointCount, 0);
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, {}));
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), c.Refusal);
  EXPECT_FALSE(f->PageControl1.Enabled());
  f->StatusLine.StaticText2.Click();  // locked: the message stays
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), c.Refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Tank, FrequencyLimits,
    testing::Values(LimitCase{28000, 32767, nullptr}, LimitCase{1200, 28000, nullptr},
                    LimitCase{28001, 32767, "Ошибка! Частота F меньше  F Min=1200"},
                    LimitCase{1200, 27999, "Ошибка! Частота F больше  F Max=32767"}));

TEST_F(TankProcedure, FrequencyThatDoesNotFallIsRefused) {
  StartAt(10);
  StartCalibration();
  Accept();
  const std::string file = FileOf("А123ВС");
  for (double litres : {10.0, 5.0}) {  // the same frequency, then a higher one
    SCOPED_TRACE(litres);
    Fill(litres);
    f->StatusLine.Clear();
    Accept();
    EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Очень небольшое изменение частоты");
    EXPECT_EQ(f->TankTable.Table.PointCount, 1);
    EXPECT_EQ(FileOf("А123ВС"), file);
    EXPECT_EQ(GridRow(2), (std::vector<std::string>{" ", " ", " ", " "}));
    EXPECT_EQ(f->TankTab.StaticText4.Caption(), "2");
  }
}

TEST_F(TankProcedure, The254thPointIsTakenAndTheNextRefused) {
  StartAt(50);  // F = 26000
  std::vector<Row> rows;
  for (int i = 0; i < 253; ++i) rows.push_back({10 * i, i, 30000 - 10 * i});  // down to 27480
  Continue(kHeader, rows);
  Accept();
  EXPECT_EQ(f->TankTable.Table.PointCount, 254);
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(0, 254), "254");
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(3, 254), "26000");
  EXPECT_EQ(f->TankTab.StringGrid1.TopRow(), 252);
  rows.push_back(Reading(2530));
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, rows));

  Fill(60);
  Accept();
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Очень большая таблица тарировки");
  EXPECT_EQ(f->TankTable.Table.PointCount, 254);
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, rows));
}

// The volume editors stop at 16383: after a row of 16382 the next volume proposed, or typed
// beyond, is 16383, and so it stays after a row of 16383.
TEST_F(TankProcedure, TheNextVolumeStopsAt16383) {
  StartAt(0);
  StartCalibration();
  Accept();
  for (const int volume : {16382, 16383}) {
    Fill(volume == 16382 ? 10 : 20);
    f->TankTab.RxSpinEdit3.TypeText(std::to_string(volume));
    f->TankTab.RxSpinEdit3.Exit();
    Accept();
    ASSERT_EQ(Rows().back().Volume, volume) << f->StatusLine.StaticText2.Caption();
    EXPECT_EQ(f->TankTab.RxSpinEdit3.Value(), 16383) << volume;
    f->TankTab.RxSpinEdit3.TypeText("20000");
    f->TankTab.RxSpinEdit3.Exit();
    EXPECT_EQ(f->TankTab.RxSpinEdit3.Text(), "16383") << volume;
  }
}

TEST_F(TankProcedure, PointIsNotTakenWhenItsLineCannotReachTheFile) {
  StartAt(0);
  StartCalibration();
  // Something in the way of the file: appending to it fails.
  fs::remove(TableFile("А123ВС"));
  fs::create_directory(TableFile("А123ВС"));
  Accept();
  EXPECT_EQ(s.H.Dialogs.MessageBoxes,
            std::vector<std::string>{"Файл T_А123ВС.tar не удается открыть"});
  EXPECT_EQ(f->TankTable.Table.PointCount, 0);
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(3, 1), " ");
  EXPECT_EQ(f->TankTab.StaticText4.Caption(), "1");
}

TEST_F(TankProcedure, ExistingTableIsKeptWhenTheFitterSaysNo) {
  StartAt(0);
  const std::string old = FileBytes(kHeader, 10, {{0, 0, 28000}, {10, 82, 27600}});
  WriteFileBytes(TableFile("А123ВС"), old);
  SetHeader(kHeader);
  const size_t before = s.SentCount();
  f->TankTab.BitBtn9.Click();
  EXPECT_EQ(s.H.Dialogs.Questions,
            std::vector<std::string>{std::string("ВНИМАНИЕ!|") + kOverwrite});
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), kBadNumber);
  EXPECT_FALSE(f->TankTab.BitBtn10.Enabled());
  EXPECT_FALSE(f->TankProcedure.TankCalibrationActive());
  EXPECT_EQ(f->TankTab.BitBtn9.Caption(), "Начать тарировку");
  EXPECT_EQ(FileOf("А123ВС"), old);
  s.RunFor(1000);
  const auto sent = s.SentCommandsFrom(before);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 4), 0);

  // Yes: the new calibration starts with a file of the header alone.
  s.H.Dialogs.AnswerTo[kOverwrite] = true;
  f->TankTab.BitBtn9.Click();
  EXPECT_TRUE(f->TankProcedure.TankCalibrationActive());
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, {}));
}

TEST_F(TankProcedure, NumberThatCannotNameAFileIsRefusedAtTheStart) {
  StartAt(0);
  SetHeader({"", "", "../А1", "", ""});
  f->TankTab.BitBtn9.Click();
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), kBadNumber);
  EXPECT_FALSE(f->TankProcedure.TankCalibrationActive());
  EXPECT_TRUE(s.H.Dialogs.Questions.empty());
}

TEST_F(TankProcedure, FinishWithoutPointsAsksNothing) {
  StartAt(0);
  StartCalibration();
  Finish();
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Не введены точки тарировки");
  EXPECT_TRUE(s.H.Dialogs.Questions.empty());
  EXPECT_TRUE(f->TankProcedure.TankCalibrationActive());
  EXPECT_FALSE(f->TankTab.BitBtn6.Enabled());
}

TEST_F(TankProcedure, FinishAnsweredNoChangesNothing) {
  StartAt(0);
  StartCalibration();
  Accept();
  f->TankTab.BitBtn9.Click();  // No
  EXPECT_EQ(s.H.Dialogs.Questions, std::vector<std::string>{std::string("ВНИМАНИЕ|") + kFinished});
  EXPECT_TRUE(f->TankTab.BitBtn10.Enabled());
  EXPECT_FALSE(f->TankTab.BitBtn6.Enabled());
  EXPECT_FALSE(f->Link.Asked(cmd::TableWrite));
  EXPECT_FALSE(fs::exists(ProtocolFile()));
}

TEST_F(TankProcedure, LoadedTableWithRisingFrequencyIsRefusedAtTheFinish) {
  StartAt(0);
  Continue(kHeader, {{0, 0, 27000}, {10, 80, 26000}, {20, 60, 26500}, {30, 200, 25000}});
  f->TankTable.Table.Slope[3] = 777;
  const size_t before = s.SentCount();
  Finish();
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), kInvalidTable);
  EXPECT_EQ(f->StatusLine.StaticText2.Color(), clBtnFace);
  EXPECT_TRUE(f->TankProcedure.TankCalibrationActive());
  EXPECT_TRUE(f->TankTab.BitBtn10.Enabled());
  EXPECT_TRUE(f->TankTab.BitBtn6.Enabled());
  EXPECT_EQ(f->TankTable.Table.Slope[3], 777);  // the check stopped at row 2
  EXPECT_FALSE(fs::exists(ProtocolFile()));
  s.RunFor(2000);
  const auto sent = s.SentCommandsFrom(before);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 27), 0);
}

struct UntravelledCase {
  const char* Name;
  std::vector<Row> Rows;
  std::string Message;
  int Selected;  // the grid row selected
};

class RefusedRows : public TankProcedure, public testing::WithParamInterface<UntravelledCase> {};

TEST_P(RefusedRows, TheRowAndTheReasonAreNamedAndTheRowSelected) {
  const UntravelledCase c = GetParam();
  StartAt(0);
  Continue(kHeader, c.Rows);
  Finish();
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), c.Message);
  EXPECT_EQ(f->StatusLine.StaticText2.Color(), clBtnFace);
  EXPECT_TRUE(f->TankProcedure.TankCalibrationActive());
  EXPECT_TRUE(f->TankTab.BitBtn10.Enabled());
  EXPECT_EQ(f->TankTab.StringGrid1.Row(), c.Selected);
  EXPECT_EQ(f->TankProcedure.SelectedRow(), c.Selected);
  EXPECT_FALSE(f->Link.Asked(cmd::TableWrite));
  // "Удалить" now acts on the row shown.
  f->TankTab.BitBtn7.Click();
  EXPECT_EQ(s.H.Dialogs.Questions.back(),
            "ВНИМАНИЕ|Вы хотите удалить строки начиная с " + std::to_string(c.Selected) + "?");
}

INSTANTIATE_TEST_SUITE_P(
    Tank, RefusedRows,
    testing::Values(
        // 10 l over 10 Hz is a slope of 65536, one more than 16 bits hold.
        UntravelledCase{"SlopeOf65536",
                        {{0, 0, 28000}, {10, 80, 27600}, {20, 90, 27590}, {30, 200, 27000}},
                        "Ошибка! Строка 3: бак велик для диапазона датчика",
                        3},
        UntravelledCase{"StepOf16384",
                        {{0, 0, 28000}, {10, 80, 27600}, {16394, 90, 10000}},
                        "Ошибка! Строка 3: проверьте объем, шаг больше 16383 л",
                        3},
        UntravelledCase{"FallingVolume",
                        {{0, 0, 28000}, {20, 80, 27600}, {10, 90, 27000}},
                        "Ошибка! Строка 3: проверьте объем, он меньше прежнего",
                        3},
        UntravelledCase{"VolumeAbove16Bits",
                        {{0, 0, 28000}, {65536, 80, 27600}},
                        "Ошибка! Строка 2: объем или частота вне 0-65535",
                        2}),
    [](const testing::TestParamInfo<UntravelledCase>& i) { return i.param.Name; });

struct SlopeCase {
  const char* Name;
  std::vector<int> Volumes, Frequencies;
  TSlopes Result;
  int Row;
  std::vector<int> Slopes;  // expected slopes of the rows before Row (all rows when valid)
};

class Slopes : public TankTest, public testing::WithParamInterface<SlopeCase> {};

TEST_P(Slopes, ComputeSlopes) {
  const SlopeCase c = GetParam();
  StartAt(0);
  TTankTable& t = f->TankTable.Table;
  t.PointCount = static_cast<int32_t>(c.Volumes.size());
  for (int i = 0; i < t.PointCount; ++i) {
    t.Volume[i] = c.Volumes[i];
    t.Frequency[i] = c.Frequencies[i];
    t.Slope[i] = 999;
  }
  const TSlopeCheck check = ComputeSlopes(f->TankTable.Table);
  EXPECT_EQ(check.Result, c.Result);
  EXPECT_EQ(check.Row, c.Row);
  for (size_t i = 0; i < c.Slopes.size(); ++i) EXPECT_EQ(t.Slope[i], c.Slopes[i]) << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Tank, Slopes,
    testing::Values(
        SlopeCase{"StepOf10Over160", {0, 10}, {20000, 19840}, TSlopes::Valid, -1, {0, 4096}},
        SlopeCase{"StepOf10Over21", {0, 10}, {20000, 19979}, TSlopes::Valid, -1, {0, 31208}},
        SlopeCase{"OneRow", {0}, {20000}, TSlopes::Valid, -1, {0}},
        SlopeCase{
            "SeveralRows", {0, 10, 20}, {28000, 27600, 27210}, TSlopes::Valid, -1, {0, 1638, 1680}},
        SlopeCase{"EqualFrequency",
                  {0, 10, 20},
                  {20000, 19840, 19840},
                  TSlopes::FrequencyNotFalling,
                  2,
                  {0, 4096, 999}},
        SlopeCase{"StepOf16383", {0, 16383}, {30000, 10000}, TSlopes::Valid, -1, {0, 53684}},
        SlopeCase{
            "StepOf16384", {0, 16384}, {30000, 10000}, TSlopes::VolumeStepTooLarge, 1, {0}},
        SlopeCase{"SlopeOf65532", {0, 16382}, {30000, 13617}, TSlopes::Valid, -1, {0, 65532}},
        SlopeCase{
            "SlopeOf65536", {0, 10, 110}, {20000, 19840, 19740}, TSlopes::SlopeTooLarge, 2, {0, 4096}},
        SlopeCase{
            "FallingVolume", {0, 20, 10}, {20000, 19840, 19740}, TSlopes::VolumeFalling, 2, {0, 8192}},
        SlopeCase{
            "FrequencyAbove16Bits", {0, 10}, {70000, 19840}, TSlopes::ValueOutOfRange, 0, {}},
        SlopeCase{"VolumeAbove16Bits",
                  {60000, 65536},
                  {20000, 19840},
                  TSlopes::ValueOutOfRange,
                  1,
                  {0}}),
    [](const testing::TestParamInfo<SlopeCase>& i) { return i.param.Name; });

TEST_F(TankProcedure, OneRowTravelsAs27Then26Then27AndTheParametersAreRead) {
  StartAt(0);
  StartCalibration();
  Accept();
  s.RunFor(1000);  // the output form goes out and the stream runs again
  ASSERT_TRUE(s.RunUntilStreaming());
  const size_t before = s.SentCount();
  Finish();
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), kWriting);
  EXPECT_EQ(f->StatusLine.StaticText2.Color(), clLime);
  for (TControl* b :
       {&f->TankTab.BitBtn10, &f->TankTab.BitBtn7, &f->TankTab.BitBtn8, &f->TankTab.BitBtn11}) {
    EXPECT_FALSE(b->Enabled()) << b->Name();
  }
  EXPECT_TRUE(f->TankTab.BitBtn6.Enabled());
  EXPECT_TRUE(fs::exists(ProtocolFile()));

  ASSERT_TRUE(s.RunUntil([&] { return WriteEnded(); }, 3000));
  ASSERT_TRUE(s.RunUntilStreaming());
  EXPECT_EQ(s.SentCommandsFrom(before), (std::vector<int>{27, 26, 27, 5, 7}));
  EXPECT_EQ(s.H.Port.Sent[before].Bytes, Harness::Request(1, 27, {1}));
  // Row 0: F = 28000 = 0x6D60, volume 0, slope 0.
  EXPECT_EQ(s.H.Port.Sent[before + 1].Bytes, Harness::Request(1, 26, {0x60, 0x6D, 0, 0, 0, 0}));
  EXPECT_EQ(s.H.Port.Sent[before + 2].Bytes, Harness::Request(1, 27, {0}));
  EXPECT_EQ(StoredTable(), (std::vector<sim::TStoredPoint>{{28000, 0, 0}}));
}

TEST_F(TankProcedure, TheSensorGetsEveryRowWithItsSlopeAndTheTabReturnsToIdle) {
  StartAt(0);
  StartCalibration();
  for (int litres : {0, 10, 20, 30, 40}) {
    Fill(litres);
    Accept();
  }
  const std::vector<Row> rows = Rows();
  Finish();
  ASSERT_TRUE(s.RunUntil([&] { return WriteEnded(); }, 5000));
  // 10 l per 400 Hz: 65536 x 10 / 400 = 1638.4, rounded 1638.
  EXPECT_EQ(StoredTable(), (std::vector<sim::TStoredPoint>{{28000, 0, 0},
                                                           {27600, 10, 1638},
                                                           {27200, 20, 1638},
                                                           {26800, 30, 1638},
                                                           {26400, 40, 1638}}));
  // The state after the write.
  EXPECT_EQ(f->TankTab.BitBtn9.Caption(), "Начать тарировку");
  EXPECT_TRUE(f->TankTab.BitBtn9.Enabled());
  for (TControl* b :
       {&f->TankTab.BitBtn10, &f->TankTab.BitBtn7, &f->TankTab.BitBtn8, &f->TankTab.BitBtn11}) {
    EXPECT_FALSE(b->Enabled()) << b->Name();
  }
  EXPECT_TRUE(f->TankTab.BitBtn6.Enabled());
  EXPECT_FALSE(f->TankTab.RxSpinEdit3.Visible());
  EXPECT_TRUE(f->TankTab.StaticText5.Visible());
  EXPECT_EQ(f->TankTab.StaticText4.Caption(), " ");
  EXPECT_EQ(f->TankTab.StaticText5.Caption(), " ");
  for (TControl* t : {&f->ModeTab.TabSheet2, &f->CalibrationTab.TabSheet3, &f->TankTab.TabSheet4})
    EXPECT_TRUE(t->Enabled());
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "");
  EXPECT_EQ(f->StatusLine.StaticText2.Color(), clBtnFace);
  // The table, the grid and the header stay for the protocol and a later replacement.
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(1, 5), "   40");
  EXPECT_EQ(Header(), kHeader);
  // Leaving a header field no longer writes the file.
  const std::string file = FileOf("А123ВС");
  f->TankTab.Edit1.SetText("ЗИЛ");
  f->TankTab.Edit1.Exit();
  EXPECT_EQ(FileOf("А123ВС"), file);
}

TEST_F(TankProcedure, FinishDuringTheWriteIsIgnored) {
  TakeThreePoints();
  const size_t before = s.SentCount();
  Finish();
  f->TankTab.BitBtn9.Click();  // still waiting for the scheduler
  ASSERT_TRUE(s.RunUntil([&] { return s.SentCommandsFrom(before).size() == 3; }, 1000));
  f->TankTab.BitBtn9.Click();  // rows are travelling
  f->TankTab.BitBtn6.Click();  // and another table cannot replace them
  EXPECT_EQ(s.H.Dialogs.Questions.size(), 1u);
  EXPECT_TRUE(s.H.Dialogs.FileDialogFolders.empty());
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), kWriting);
  ASSERT_TRUE(s.RunUntil([&] { return WriteEnded(); }, 3000));
  ASSERT_TRUE(s.RunUntilStreaming());
  EXPECT_EQ(s.SentCommandsFrom(before), (std::vector<int>{27, 26, 26, 26, 27, 5, 7}));
  EXPECT_EQ(StoredTable().size(), 3u);
}

TEST_F(TankProcedure, EditedVolumeIsNotAppliedWhileTheRowsTravel) {
  StartAt(0);
  StartCalibration();
  for (int litres : {0, 10}) {
    Fill(litres);
    Accept();
  }
  f->TankTab.StringGrid1.ClickRow(2);
  f->TankTab.BitBtn8.Click();
  f->TankTab.RxSpinEdit5.SetValue(15);
  Finish();
  f->TankTab.VrMediaButton3.Click();
  EXPECT_EQ(Volumes(), (std::vector<int>{0, 10}));
  EXPECT_TRUE(f->TankTab.VrMediaButton3.Visible());
  ASSERT_TRUE(s.RunUntil([&] { return WriteEnded(); }, 3000));
  EXPECT_EQ(StoredTable()[1].Volume, 10);
}

TEST_F(TankProcedure, WriteThatFailedIsStartedAgainByTheNextFinish) {
  TakeThreePoints();
  s.Sensor.Faults.Refuse = {12, 26};  // row 0 refused past its limit
  Finish();
  ASSERT_TRUE(s.RunUntil([&] { return f->Link.State() == TLinkState::lsIdle; }, 5000));
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Неправильный обмен");
  // Still writing the table.
  EXPECT_TRUE(f->TankProcedure.TankCalibrationActive());
  EXPECT_EQ(f->TankTab.BitBtn9.Caption(), "Закончить тарировку");
  EXPECT_FALSE(f->TankTab.BitBtn10.Enabled());
  EXPECT_TRUE(StoredTable().empty());

  f->StatusPanel.VrShadowButton3.Click();  // "Обновить"
  ASSERT_TRUE(s.RunUntilStreaming());
  fs::remove(ProtocolFile());
  const size_t before = s.SentCount();
  Finish();
  EXPECT_EQ(s.H.Dialogs.Questions.size(), 2u);
  EXPECT_TRUE(fs::exists(ProtocolFile()));
  ASSERT_TRUE(s.RunUntil([&] { return WriteEnded(); }, 3000));
  const auto sent = s.SentCommandsFrom(before);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(s.H.Port.Sent[before].Bytes, Harness::Request(1, 27, {1}));
  EXPECT_EQ(s.H.Port.Sent[before + 1].Bytes,
            Harness::Request(1, 26, {Lo(28000), Hi(28000), 0, 0, 0, 0}));
  EXPECT_EQ(StoredTable().size(), 3u);
}

TEST_F(TankProcedure, ContinueReadsTheFileAndTakesPointsAfterIt) {
  StartAt(30);  // F = 26800
  const std::vector<Row> rows = {{0, 0, 28000}, {10, 82, 27600}, {20, 164, 27200}};
  Continue(kHeader, rows, 15);
  EXPECT_EQ(s.H.Dialogs.FileDialogFolders, std::vector<std::string>{f->App.Folders.TablesFolder});
  EXPECT_EQ(Header(), kHeader);
  EXPECT_EQ(f->TankTab.RxSpinEdit8.Value(), 15);
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(3, 3), "27200");
  EXPECT_EQ(f->TankTab.StaticText4.Caption(), "4");
  EXPECT_EQ(f->TankTab.RxSpinEdit3.Value(), 35);
  EXPECT_EQ(f->TankTab.BitBtn9.Caption(), "Закончить тарировку");
  EXPECT_FALSE(f->TankTab.BitBtn6.Enabled());
  EXPECT_TRUE(f->TankTab.BitBtn10.Enabled());
  EXPECT_TRUE(s.H.Dialogs.Questions.empty());
  Accept();
  std::vector<Row> all = rows;
  all.push_back(Reading(35));
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 15, all));
}

TEST_F(TankProcedure, PointsTakenAfterAnUnreadableTailAreKept) {
  const std::vector<Row> rows = {{0, 0, 28000}, {10, 82, 27600}};
  const std::string tails[] = {
      std::string("\0", 1) + "00020 0164 27200\r\n",
      "00020 0164",
      "x0020 0164 27200\r\n",
  };
  StartAt(30);
  for (const std::string& tail : tails) {
    SCOPED_TRACE(testing::PrintToString(tail));
    WriteFileBytes(TableFile("А123ВС"), FileBytes(kHeader, 10, rows) + tail);
    s.H.Dialogs.Files.push_back(TableFile("А123ВС").string());
    f->TankTab.BitBtn6.Click();
    ASSERT_TRUE(f->TankProcedure.TankCalibrationActive());
    EXPECT_EQ(Rows(), rows);
    Accept();
    std::vector<Row> all = rows;
    all.push_back(Reading(20));
    EXPECT_EQ(Rows(), all);
    EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, all));
    // The next continue starts from a fresh calibration in progress; refused finish first.
    s.H.Dialogs.AnswerTo[kFinished] = false;
    f->TankTab.BitBtn9.Click();
    f->TankTab.BitBtn6.SetEnabled(true);
  }
}

TEST_F(TankProcedure, ContinueRefusesWhatIsNotATableFile) {
  StartAt(0);
  s.H.Dialogs.Files = {std::nullopt, (Tables() / "T_нет.tar").string(),
                       (Tables() / "T_обрыв.tar").string()};
  WriteFileBytes(Tables() / "T_обрыв.tar", " 3 АТП\r\n 0\r\n");
  f->TankTab.BitBtn6.Click();  // cancelled
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "");
  f->TankTab.BitBtn6.Click();
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Неправильное имя файла");
  f->TankTab.BitBtn6.Click();
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Неправильный файл");
  EXPECT_FALSE(f->TankProcedure.TankCalibrationActive());
  EXPECT_TRUE(f->TankTab.BitBtn6.Enabled());
}

TEST_F(TankProcedure, TableOpenedFromElsewhereGoesOnInTheFileItsNumberNames) {
  StartAt(30);
  const std::vector<Row> rows = {{0, 0, 28000}, {10, 82, 27600}};
  const fs::path stick = s.H.ProgramFolder() / "stick";
  fs::create_directory(stick);
  WriteFileBytes(stick / "copy.tar", FileBytes(kHeader, 10, rows));
  s.H.Dialogs.Files.push_back((stick / "copy.tar").string());
  f->TankTab.BitBtn6.Click();
  ASSERT_TRUE(f->TankProcedure.TankCalibrationActive());
  // The named file holds the whole table before the next point is appended to it.
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, rows));
  Accept();
  std::vector<Row> all = rows;
  all.push_back(Reading(20));
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, all));
  EXPECT_EQ(ReadFileBytes(stick / "copy.tar"), FileBytes(kHeader, 10, rows));
}

TEST_F(TankProcedure, TableOpenedFromElsewhereDoesNotOverwriteAnotherTableUnasked) {
  StartAt(30);
  const std::string other = FileBytes(kHeader, 10, {{0, 0, 20000}});
  WriteFileBytes(TableFile("А123ВС"), other);
  const fs::path stick = s.H.ProgramFolder() / "stick";
  fs::create_directory(stick);
  WriteFileBytes(stick / "copy.tar", FileBytes(kHeader, 10, {{0, 0, 28000}}));
  s.H.Dialogs.Files.push_back((stick / "copy.tar").string());
  f->TankTab.BitBtn6.Click();  // No
  EXPECT_EQ(s.H.Dialogs.Questions,
            std::vector<std::string>{std::string("ВНИМАНИЕ!|") + kOverwrite});
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), kBadNumber);
  EXPECT_FALSE(f->TankProcedure.TankCalibrationActive());
  EXPECT_EQ(FileOf("А123ВС"), other);
}

TEST_F(TankProcedure, RefusedOverwriteOnContinueKeepsTheCalibrationInProgress) {
  InProgressAfterARefusedFinish();
  std::vector<std::string> mine = kMine;

  // Another vehicle's table from a stick, whose number names an existing file: No.
  const std::string other = FileBytes(kHeader, 10, {{0, 0, 20000}});
  WriteFileBytes(TableFile("А123ВС"), other);
  const fs::path stick = s.H.ProgramFolder() / "stick";
  fs::create_directory(stick);
  WriteFileBytes(stick / "copy.tar", FileBytes(kHeader, 25, {{0, 0, 28000}}));
  s.H.Dialogs.Files.push_back((stick / "copy.tar").string());
  f->TankTab.BitBtn6.Click();
  EXPECT_EQ(s.H.Dialogs.Questions.back(), std::string("ВНИМАНИЕ!|") + kOverwrite);
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), kBadNumber);

  // The calibration in progress goes on with its own table, header and file.
  EXPECT_TRUE(f->TankProcedure.TankCalibrationActive());
  EXPECT_EQ(Header(), mine);
  EXPECT_EQ(Rows(), kRising);
  EXPECT_EQ(f->TankTab.RxSpinEdit8.Value(), 10);
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(3, 3), "27700");
  EXPECT_EQ(f->TankTab.StaticText4.Caption(), "4");
  EXPECT_EQ(f->TankTab.RxSpinEdit3.Value(), 30);
  mine[1] = "ЗИЛ 131";
  f->TankTab.Edit1.SetText(mine[1]);
  f->TankTab.Edit1.Exit();
  NextPointGoesToItsOwnFile(mine);
  EXPECT_EQ(FileOf("А123ВС"), other);
}

// A file that breaks off in its header fills the fields it reached; during a calibration in
// progress they are put back, so its next points still go to its own file.
TEST_F(TankProcedure, ABrokenFileOnContinueLeavesTheCalibrationInProgressItsHeader) {
  InProgressAfterARefusedFinish();

  // Cut off inside line 3: the enterprise and the vehicle were read.
  const fs::path broken = s.H.ProgramFolder() / "broken.tar";
  WriteFileBytes(broken, test::Cp1251Text(" 4 Друг\n 8 МАЗ 5551\n 6 А1"));
  s.H.Dialogs.Files.push_back(broken.string());
  f->TankTab.BitBtn6.Click();
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Неправильный файл");
  EXPECT_TRUE(f->TankProcedure.TankCalibrationActive());
  EXPECT_EQ(Header(), kMine);
  EXPECT_EQ(Rows(), kRising);
  NextPointGoesToItsOwnFile(kMine);
}

TEST_F(TankProcedure, PointsAreNeitherTakenNorDeletedWhileTheRowsTravel) {
  TakeThreePoints();
  const std::vector<Row> rows = Rows();
  Fill(30);  // a lower frequency that would make a valid fourth point
  const size_t before = s.SentCount();
  Finish();
  ASSERT_TRUE(s.RunUntil([&] { return s.SentCommandsFrom(before).size() == 2; }, 1000));
  // A sensor replacement cannot start mid-write, so it cannot give the buttons back.
  f->TankTab.BitBtn15.Click();
  EXPECT_EQ(f->TankTab.BitBtn15.Caption(), "Замена датчика");
  EXPECT_FALSE(f->TankTab.BitBtn10.Enabled());
  // Nor would the buttons act if something else did.
  f->TankTab.EnablePointButtons(true);
  Accept();
  s.H.Dialogs.AnswerTo["Вы хотите удалить строки начиная с 2?"] = true;
  f->TankTab.StringGrid1.ClickRow(2);
  f->TankTab.BitBtn7.Click();

  ASSERT_TRUE(s.RunUntil([&] { return WriteEnded(); }, 3000));
  // The sensor holds the table checked at the finish: 10 l per 400 Hz gives slope 1638.
  EXPECT_EQ(StoredTable(),
            (std::vector<sim::TStoredPoint>{{28000, 0, 0}, {27600, 10, 1638}, {27200, 20, 1638}}));
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, rows));
}

TEST_F(TankProcedure, NoRecalculationWhileTheRowsTravel) {
  TakeThreePoints();
  const std::vector<Row> rows = Rows();
  // The replacement is ready to recalculate when the fitter finishes.
  f->TankTab.BitBtn15.Click();
  TypePair("20000", "4000");
  ASSERT_TRUE(f->ReplacementPanel.BitBtn18.Enabled());
  const size_t before = s.SentCount();
  Finish();
  // 27 and the first two rows have gone out.
  ASSERT_TRUE(s.RunUntil([&] { return s.SentCommandsFrom(before).size() == 3; }, 1000));
  f->ReplacementPanel.BitBtn18.Click();
  f->TankTab.BitBtn15.Click();
  EXPECT_EQ(f->TankTab.BitBtn15.Caption(), "Отмена замены");
  EXPECT_EQ(Rows(), rows);
  ASSERT_TRUE(s.RunUntil([&] { return WriteEnded(); }, 3000));
  // Every row the sensor holds is a row of the table on screen and in the file, with its slope.
  EXPECT_EQ(StoredTable(),
            (std::vector<sim::TStoredPoint>{{28000, 0, 0}, {27600, 10, 1638}, {27200, 20, 1638}}));
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, rows));
  // Once the write is over the recalculation works.
  f->ReplacementPanel.BitBtn18.Click();
  EXPECT_NE(Rows(), rows);
}

TEST_F(TankProcedure, LeavingTheReplacementGivesThePointButtonsTheirStateBack) {
  TakeThreePoints();
  Finish();
  ASSERT_TRUE(s.RunUntil([&] { return WriteEnded(); }, 3000));
  // No calibration in progress: "Принять", "Удалить", "Редактировать" are off and stay off.
  for (int pass = 0; pass < 2; ++pass) {
    f->TankTab.BitBtn15.Click();
    ASSERT_EQ(f->TankTab.BitBtn15.Caption(), "Отмена замены");
    if (pass == 1) {
      TypePair("20000", "4000");
      f->ReplacementPanel.BitBtn18.Click();  // recalculates and leaves the mode
    } else {
      f->TankTab.BitBtn15.Click();
    }
    EXPECT_EQ(f->TankTab.BitBtn15.Caption(), "Замена датчика");
    for (TControl* b : {&f->TankTab.BitBtn10, &f->TankTab.BitBtn7, &f->TankTab.BitBtn8})
      EXPECT_FALSE(b->Enabled()) << b->Name() << " pass " << pass;
  }
  // A calibration in progress gets them back enabled.
  Continue(kMine, {{0, 0, 28000}, {10, 80, 27600}, {20, 160, 27200}});
  f->TankTab.BitBtn15.Click();
  EXPECT_FALSE(f->TankTab.BitBtn10.Enabled());
  f->TankTab.BitBtn15.Click();
  for (TControl* b : {&f->TankTab.BitBtn10, &f->TankTab.BitBtn7, &f->TankTab.BitBtn8})
    EXPECT_TRUE(b->Enabled()) << b->Name();
}

}  // namespace
}  // namespace lot5::test
