// The tank calibration procedure against the simulated sensor: start, points, the frequency
// limits, the finish's questions and continuing a table from its file.
#include <algorithm>
#include <filesystem>

#include "tank_procedure_fixture.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

// The sensor starts in the other output form and the combo box on the other item, so the zeros
// checked at the end can only come from the start of the calibration.
TEST_F(TankProcedure, StartSwitchesTheSensorToCodesAndWritesTheHeader) {
  s.Sensor.State.OutputForm = 1;  // litres
  StartAt(0);
  f->ModeTab.ComboBox1.SetItemIndex(1);
  SetHeader(kHeader);
  f->TankTab.RxSpinEdit8.SetValue(25);
  // Taken just before the click, so Sent[before] is the first request the click causes.
  const size_t before = s.SentCount();
  f->TankTab.BitBtn9.Click();

  EXPECT_TRUE(s.H.Dialogs.Questions.empty());  // no file of that name yet
  // No rows yet: the file is the five header lines and the discreteness line " 25".
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 25, {}));
  EXPECT_EQ(f->TankTab.BitBtn9.Caption(), "Закончить тарировку");
  // StaticText4 shows the number of the point to be taken next, not the count of points held; with
  // an empty table that is 1.
  EXPECT_EQ(f->TankTab.StaticText4.Caption(), "1");
  // For the first point this fixed 0 stands where the volume editor appears later, so the table
  // begins at volume 0.
  EXPECT_EQ(f->TankTab.StaticText5.Caption(), "0");
  EXPECT_TRUE(f->TankTab.StaticText5.Visible());
  EXPECT_FALSE(f->TankTab.RxSpinEdit3.Visible());
  for (TControl* b :
       {&f->TankTab.BitBtn10, &f->TankTab.BitBtn7, &f->TankTab.BitBtn8, &f->TankTab.BitBtn11}) {
    EXPECT_TRUE(b->Enabled()) << b->Name();
  }
  EXPECT_FALSE(f->TankTab.BitBtn6.Enabled());
  // The two other tabs are locked from the click until the stream runs again; the last line of the
  // test sees the lock released.
  EXPECT_FALSE(f->ModeTab.TabSheet2.Enabled());
  EXPECT_FALSE(f->CalibrationTab.TabSheet3.Enabled());
  EXPECT_EQ(f->ModeTab.ComboBox1.ItemIndex(), 0);

  // Command 4 with "Code" goes out at the next tick; the stream then gives the tabs back.
  ASSERT_TRUE(s.RunUntil([&] { return s.SentCommandsFrom(before).size() == 3; }, 1000));
  EXPECT_EQ(s.SentCommandsFrom(before), (std::vector<int>{4, 5, 7}));
  // The single data byte 0 is the output form asked for, the same 0 that State.OutputForm holds
  // afterwards.
  EXPECT_EQ(s.H.Port.Sent[before].Bytes, Harness::Request(1, 4, {0}));
  ASSERT_TRUE(s.RunUntilStreaming());
  EXPECT_EQ(s.Sensor.State.OutputForm, 0);
  EXPECT_TRUE(f->ModeTab.TabSheet2.Enabled());
}

TEST_F(TankProcedure, PointsComeFromTheReadingAndReachTheFileAtOnce) {
  StartAt(0);
  StartCalibration();
  // If the hidden editor were read, the first row would get volume 500 instead of 0.
  f->TankTab.RxSpinEdit3.SetValue(500);  // hidden, and ignored for the first point
  Accept();
  const Row first = Reading(0);
  EXPECT_EQ(Rows(), std::vector<Row>{first});
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, {first}));
  // Only cells[2] is filled, because the level code is the one cell whose text depends on the
  // sensor model; the others are known constants.
  char cells[4][16];
  std::snprintf(cells[2], 16, "%4d", first.LevelCode);
  // Grid row 1 holds table index 0, so a point's grid row equals its printed number.
  EXPECT_EQ(GridRow(1), (std::vector<std::string>{"  1", "    0", cells[2], "28000"}));
  EXPECT_EQ(f->TankTab.StaticText4.Caption(), "2");
  EXPECT_TRUE(f->TankTab.RxSpinEdit3.Visible());
  EXPECT_FALSE(f->TankTab.StaticText5.Visible());
  // The proposal is the last volume plus the discreteness, 0 + 10 = 10, and the minimum is the
  // last volume plus one, so volumes must rise.
  EXPECT_EQ(f->TankTab.RxSpinEdit3.Value(), 10);
  EXPECT_EQ(f->TankTab.RxSpinEdit3.MinValue(), 1);

  // The fitter poured 12 l instead of the proposed 10 and types it.
  Fill(12);
  // The text is accepted without leaving the editor first, so accepting a point has to take up
  // what is typed but not yet committed.
  f->TankTab.RxSpinEdit3.TypeText("12");
  Accept();
  const Row second = Reading(12);
  EXPECT_EQ(Rows(), (std::vector<Row>{first, second}));
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, {first, second}));
  // The proposal follows the typed volume and not the earlier proposal: 12 + 10 = 22, with a
  // minimum of 12 + 1 = 13.
  EXPECT_EQ(f->TankTab.RxSpinEdit3.Value(), 22);
  EXPECT_EQ(f->TankTab.RxSpinEdit3.MinValue(), 13);
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "");
}

struct LimitCase {
  int FMin, FMax;  // the sensor's limits; the tank gives F = 28000
  // Null means the point is accepted; otherwise the text expected in the status line.
  const char* Refusal;
};

class FrequencyLimits : public TankProcedure, public testing::WithParamInterface<LimitCase> {};

TEST_P(FrequencyLimits, EqualIsAcceptedOutsideLocksTheWindow) {
  const LimitCase c = GetParam();
  // The limits are set in the sensor before the program starts, so the program has them by the
  // time the point is accepted.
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
  // A refused point leaves no trace in the table, and the file still ends after its header.
  EXPECT_EQ(f->TankTable.Table.PointCount, 0);
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, {}));
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), c.Refusal);
  EXPECT_FALSE(f->PageControl1.Enabled());
  f->StatusLine.StaticText2.Click();  // locked: the message stays
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), c.Refusal);
}

// An empty tank gives exactly 28000, so a limit of 28000 on either side passes, while a minimum of
// 28001 or a maximum of 27999 refuses by 1.
INSTANTIATE_TEST_SUITE_P(
    Tank, FrequencyLimits,
    testing::Values(LimitCase{28000, 32767, nullptr}, LimitCase{1200, 28000, nullptr},
                    LimitCase{28001, 32767, "Ошибка! Частота F меньше  F Min=1200"},
                    LimitCase{1200, 27999, "Ошибка! Частота F больше  F Max=32767"}));

// A row is taken only if its frequency is below the last one. The first row has F = 27600; 10 l
// gives 27600 again and 5 l gives 27800, and both are refused.
TEST_F(TankProcedure, FrequencyThatDoesNotFallIsRefused) {
  StartAt(10);
  StartCalibration();
  Accept();
  const std::string file = FileOf("А123ВС");
  for (double litres : {10.0, 5.0}) {  // the same frequency, then a higher one
    SCOPED_TRACE(litres);
    Fill(litres);
    // Clears the message of the previous pass, so the caption checked below comes from this
    // attempt.
    f->StatusLine.Clear();
    Accept();
    EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Очень небольшое изменение частоты");
    EXPECT_EQ(f->TankTable.Table.PointCount, 1);
    EXPECT_EQ(FileOf("А123ВС"), file);
    // An unused grid cell holds one space, not an empty string.
    EXPECT_EQ(GridRow(2), (std::vector<std::string>{" ", " ", " ", " "}));
    EXPECT_EQ(f->TankTab.StaticText4.Caption(), "2");
  }
}

TEST_F(TankProcedure, The254thPointIsTakenAndTheNextRefused) {
  StartAt(50);  // F = 26000
  std::vector<Row> rows;
  // The 253 rows end at volume 2520 and F = 27480. The tank's 26000 lies below that, so the 254th
  // point passes the frequency check.
  for (int i = 0; i < 253; ++i) rows.push_back({10 * i, i, 30000 - 10 * i});  // down to 27480
  Continue(kHeader, rows);
  Accept();
  EXPECT_EQ(f->TankTable.Table.PointCount, 254);
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(0, 254), "254");
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(3, 254), "26000");
  // The grid scrolls along with the new row: the top row is now 252, two above row 254.
  EXPECT_EQ(f->TankTab.StringGrid1.TopRow(), 252);
  // The volume is the proposal made from the loaded table, 2520 + 10, and has nothing to do with
  // the 50 l in the simulated tank.
  rows.push_back(Reading(2530));
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, rows));

  // 60 l gives F = 25600, a valid fall from 26000, so the refusal that follows can only be due to
  // the table's size.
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
    // The litres serve only to lower the frequency, to 27600 and then 27200, so that each point is
    // accepted; the volumes stored are the typed ones.
    Fill(volume == 16382 ? 10 : 20);
    f->TankTab.RxSpinEdit3.TypeText(std::to_string(volume));
    // Leaving the editor applies its range to the typed text.
    f->TankTab.RxSpinEdit3.Exit();
    Accept();
    ASSERT_EQ(Rows().back().Volume, volume) << f->StatusLine.StaticText2.Caption();
    // After the row of 16382 the sum would be 16392, which is cut to 16383.
    EXPECT_EQ(f->TankTab.RxSpinEdit3.Value(), 16383) << volume;
    f->TankTab.RxSpinEdit3.TypeText("20000");
    f->TankTab.RxSpinEdit3.Exit();
    EXPECT_EQ(f->TankTab.RxSpinEdit3.Text(), "16383") << volume;
  }
}

TEST_F(TankProcedure, TheStepChangedAfterTheStartIsTheStepOfTheFileAndTheProtocol) {
  StartAt(0);
  StartCalibration();
  // Each step adds 5 l, so six steps lead from 10 to 40. The file is rewritten on the change
  // itself, before any point is taken.
  for (int i = 0; i < 6; ++i) f->TankTab.RxSpinEdit8.StepUp();  // 10 -> 40 l
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 40, {}));
  std::vector<Row> rows;
  // The proposals 0, 40 and 80 follow the new step and match the litres poured, so nothing has to
  // be typed.
  for (const int litres : {0, 40, 80}) {
    Fill(litres);
    Accept();
    rows.push_back(Reading(litres));
  }
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 40, rows));
  Finish();
  // The calibration ends only when the sensor has the whole table, which takes virtual time; the
  // protocol is read after that.
  ASSERT_TRUE(s.RunUntil([&] { return WriteEnded(); }, 10000));
  const std::string protocol = ReadFileBytes(ProtocolFile());
  EXPECT_NE(protocol.find(Cp1251Text("Дискретность тарировки:   40 литров\n")), std::string::npos)
      << protocol;
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 40, rows));
}

TEST_F(TankProcedure, AStepTheFileCannotTakeGoesBack) {
  StartAt(0);
  StartCalibration();
  fs::remove(TableFile("А123ВС"));
  // A directory with something in it can neither be opened as a file nor removed by a plain
  // delete, so rewriting the table must fail.
  fs::create_directories(TableFile("А123ВС") / "x");
  f->TankTab.RxSpinEdit8.StepUp();
  EXPECT_EQ(s.H.Dialogs.MessageBoxes,
            std::vector<std::string>{"Файл T_А123ВС.tar не удается открыть"});
  // The editor returns to 10, so the step on screen stays the one the calibration uses.
  EXPECT_EQ(f->TankTab.RxSpinEdit8.Text(), "10");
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
  // A point counts only once its line is in the file. When the append fails, the table, the grid
  // and the point number stay as they were, and the same point can be tried again.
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
  // The harness records a question as its title and text joined by a bar. No answer was set for
  // it, which counts as No.
  EXPECT_EQ(s.H.Dialogs.Questions,
            std::vector<std::string>{std::string("ВНИМАНИЕ!|") + kOverwrite});
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), kBadNumber);
  EXPECT_FALSE(f->TankTab.BitBtn10.Enabled());
  EXPECT_FALSE(f->TankProcedure.TankCalibrationActive());
  EXPECT_EQ(f->TankTab.BitBtn9.Caption(), "Начать тарировку");
  EXPECT_EQ(FileOf("А123ВС"), old);
  // A start sends command 4 only at the next tick, so time must pass before its absence proves
  // anything.
  s.RunFor(1000);
  const auto sent = s.SentCommandsFrom(before);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 4), 0);

  // Yes: the new calibration starts with a file of the header alone.
  s.H.Dialogs.AnswerTo[kOverwrite] = true;
  f->TankTab.BitBtn9.Click();
  EXPECT_TRUE(f->TankProcedure.TankCalibrationActive());
  // The two old rows are gone: agreeing replaces the file and does not append to it.
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, {}));
}

TEST_F(TankProcedure, NumberThatCannotNameAFileIsRefusedAtTheStart) {
  StartAt(0);
  // The third text is the number that names the file, and its slash cannot be part of a file name.
  // The number is checked before the overwrite question, so nothing is asked.
  SetHeader({"", "", "../А1", "", ""});
  f->TankTab.BitBtn9.Click();
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), kBadNumber);
  EXPECT_FALSE(f->TankProcedure.TankCalibrationActive());
  EXPECT_TRUE(s.H.Dialogs.Questions.empty());
}

TEST_F(TankProcedure, FinishWithoutPointsAsksNothing) {
  StartAt(0);
  StartCalibration();
  // Yes is already prepared as the answer, yet the question is not reached: the empty table is
  // refused first.
  Finish();
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Не введены точки тарировки");
  EXPECT_TRUE(s.H.Dialogs.Questions.empty());
  EXPECT_TRUE(f->TankProcedure.TankCalibrationActive());
  // Unlike a finish refused for an invalid table, this refusal does not make continuing from a
  // file available again.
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
  // Neither the write to the sensor nor the protocol may begin before the question is answered
  // with Yes.
  EXPECT_FALSE(f->Link.Asked(cmd::TableWrite));
  EXPECT_FALSE(fs::exists(ProtocolFile()));
}

TEST_F(TankProcedure, LoadedTableWithRisingFrequencyIsRefusedAtTheFinish) {
  StartAt(0);
  // Row 2 rises from 26000 to 26500. Loading accepts it, because the fall of the frequency across
  // a loaded table is checked at the finish.
  Continue(kHeader, {{0, 0, 27000}, {10, 80, 26000}, {20, 60, 26500}, {30, 200, 25000}});
  // A marker in the last row's slope. Had the check gone on past row 2, it would have put 65536 x
  // 10 / 1500, about 437, here.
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
  // Gives the scheduler time to send; command 27, which opens a table write, must still be absent.
  s.RunFor(2000);
  const auto sent = s.SentCommandsFrom(before);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 27), 0);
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
  // The proposal uses the discreteness read from the file: 20 + 15 = 35.
  EXPECT_EQ(f->TankTab.RxSpinEdit3.Value(), 35);
  EXPECT_EQ(f->TankTab.BitBtn9.Caption(), "Закончить тарировку");
  EXPECT_FALSE(f->TankTab.BitBtn6.Enabled());
  EXPECT_TRUE(f->TankTab.BitBtn10.Enabled());
  // The table comes from the very file its number names, so there is nothing to overwrite and
  // nothing to ask.
  EXPECT_TRUE(s.H.Dialogs.Questions.empty());
  Accept();
  std::vector<Row> all = rows;
  // The row pairs the proposed volume 35 with the level code and frequency the sensor gives at 30
  // l.
  all.push_back(Reading(35));
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 15, all));
}

TEST_F(TankProcedure, PointsTakenAfterAnUnreadableTailAreKept) {
  const std::vector<Row> rows = {{0, 0, 28000}, {10, 82, 27600}};
  // Three ways for a row to be unreadable: a zero byte in front, a line cut off before its
  // frequency, and a letter among the digits. The explicit length 1 is needed because a plain
  // literal would end at the zero byte.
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
    // The tail is gone from the file and the new row follows the last good one. Left in place, the
    // tail would stop the next reading before the new row.
    EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, all));
    // The next continue starts from a fresh calibration in progress; refused finish first.
    s.H.Dialogs.AnswerTo[kFinished] = false;
    f->TankTab.BitBtn9.Click();
    // A finish answered No leaves this button disabled, so the test enables it itself for the next
    // tail.
    f->TankTab.BitBtn6.SetEnabled(true);
  }
}

TEST_F(TankProcedure, ContinueRefusesWhatIsNotATableFile) {
  StartAt(0);
  // The dialog hands these out in order, one for each click below: a cancel, a file that does not
  // exist, and a file that breaks off in its header.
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
  // The source's own name carries no number; the file the calibration goes on in is named from the
  // third header text.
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
  // The file opened is only read; the new point does not reach it.
  EXPECT_EQ(ReadFileBytes(stick / "copy.tar"), FileBytes(kHeader, 10, rows));
}

TEST_F(TankProcedure, TableOpenedFromElsewhereDoesNotOverwriteAnotherTableUnasked) {
  StartAt(30);
  // Its single row differs from the one on the stick, so an overwrite would show in the bytes.
  const std::string other = FileBytes(kHeader, 10, {{0, 0, 20000}});
  WriteFileBytes(TableFile("А123ВС"), other);
  const fs::path stick = s.H.ProgramFolder() / "stick";
  fs::create_directory(stick);
  WriteFileBytes(stick / "copy.tar", FileBytes(kHeader, 10, {{0, 0, 28000}}));
  s.H.Dialogs.Files.push_back((stick / "copy.tar").string());
  f->TankTab.BitBtn6.Click();  // No
  EXPECT_EQ(s.H.Dialogs.Questions,
            std::vector<std::string>{std::string("ВНИМАНИЕ!|") + kOverwrite});
  // The number was fine: the line says what was kept, on the normal background.
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), kTableKept);
  EXPECT_EQ(f->StatusLine.StaticText2.Color(), clBtnFace);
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
  // Discreteness, header and rows all differ from the calibration in progress, so anything taken
  // over from this file would show in the checks below.
  WriteFileBytes(stick / "copy.tar", FileBytes(kHeader, 25, {{0, 0, 28000}}));
  s.H.Dialogs.Files.push_back((stick / "copy.tar").string());
  f->TankTab.BitBtn6.Click();
  EXPECT_EQ(s.H.Dialogs.Questions.back(), std::string("ВНИМАНИЕ!|") + kOverwrite);
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), kTableKept);

  // The calibration in progress goes on with its own table, header and file.
  EXPECT_TRUE(f->TankProcedure.TankCalibrationActive());
  EXPECT_EQ(Header(), mine);
  EXPECT_EQ(Rows(), kRising);
  EXPECT_EQ(f->TankTab.RxSpinEdit8.Value(), 10);
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(3, 3), "27700");
  EXPECT_EQ(f->TankTab.StaticText4.Caption(), "4");
  // Still 20 + 10 from the calibration's own table; the refused file would have given 0 + 25.
  EXPECT_EQ(f->TankTab.RxSpinEdit3.Value(), 30);
  mine[1] = "ЗИЛ 131";
  f->TankTab.Edit1.SetText(mine[1]);
  // Leaving the field writes the changed header into the calibration's own file, which the next
  // check compares together with its rows.
  f->TankTab.Edit1.Exit();
  // The sensor's 26800 is below the last row's 27700, so the point is accepted although the table
  // already holds a rise.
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
  // The two fields that were read had replaced this calibration's enterprise and vehicle, so
  // equality here shows they were put back.
  EXPECT_EQ(Header(), kMine);
  EXPECT_EQ(Rows(), kRising);
  NextPointGoesToItsOwnFile(kMine);
}

}  // namespace
}  // namespace lot5::test
