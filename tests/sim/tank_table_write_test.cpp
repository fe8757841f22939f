// The table's way into the sensor: the slopes, the rows refused before they travel, the rows
// travelling with commands 27 and 26, and what the tab allows while they travel.
#include <algorithm>
#include <filesystem>

#include "tank_procedure_fixture.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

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
        SlopeCase{"StepOf16384", {0, 16384}, {30000, 10000}, TSlopes::VolumeStepTooLarge, 1, {0}},
        SlopeCase{"SlopeOf65532", {0, 16382}, {30000, 13617}, TSlopes::Valid, -1, {0, 65532}},
        SlopeCase{"SlopeOf65536",
                  {0, 10, 110},
                  {20000, 19840, 19740},
                  TSlopes::SlopeTooLarge,
                  2,
                  {0, 4096}},
        SlopeCase{"FallingVolume",
                  {0, 20, 10},
                  {20000, 19840, 19740},
                  TSlopes::VolumeFalling,
                  2,
                  {0, 8192}},
        SlopeCase{"FrequencyAbove16Bits", {0, 10}, {70000, 19840}, TSlopes::ValueOutOfRange, 0, {}},
        SlopeCase{
            "VolumeAbove16Bits", {60000, 65536}, {20000, 19840}, TSlopes::ValueOutOfRange, 1, {0}}),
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
  EXPECT_EQ(Rows(), rows);
  // Leaving the replacement is possible even now, and changes nothing.
  f->TankTab.BitBtn15.Click();
  EXPECT_EQ(f->TankTab.BitBtn15.Caption(), "Замена датчика");
  EXPECT_EQ(Rows(), rows);
  ASSERT_TRUE(s.RunUntil([&] { return WriteEnded(); }, 3000));
  // Every row the sensor holds is a row of the table on screen and in the file, with its slope.
  EXPECT_EQ(StoredTable(),
            (std::vector<sim::TStoredPoint>{{28000, 0, 0}, {27600, 10, 1638}, {27200, 20, 1638}}));
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, rows));
  // Once the write is over the recalculation works.
  f->TankTab.BitBtn15.Click();
  TypePair("20000", "4000");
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
