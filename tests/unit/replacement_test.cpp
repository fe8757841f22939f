// The sensor replacement panel: the mode, F1 and F2 from a record or typed in, and the
// recalculated table on the grid and in the table file.
#include "tank/replacement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/iconv_cp1251.h"
#include "support/scripted_sensor.h"
#include "text/format.h"
#include "text/work_file_name.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

struct Row {
  int32_t Volume, LevelCode, Frequency;
};

// Drives the form as an operator would, with a scripted sensor connected, a table put on screen,
// then clicks and typed text. The members are built in the order they are declared and sensor
// takes h, so h has to stay first. f is null until SetUp has run Connect.
class Replacement : public ::testing::Test {
 protected:
  // The connected sensor's limits; a parameters answer brings them in.
  void Connect(uint16_t fMin = 1200, uint16_t fMax = 30000) {
    // The limits must be in the script before the link comes up, because the form learns them from
    // the parameters answer. The defaults equal the editors' range, so a test that needs the two
    // apart passes its own.
    sensor.Params.FMin = fMin;
    sensor.Params.FMax = fMax;
    f = &h.Start();
    ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling, 2000));
    // Both texts end up in the header of the table file and Edit3 also names it, so TableHeader
    // and TableFile have to change together with these lines.
    f->TankTab.Edit2.SetText("ООО Нива");
    f->TankTab.Edit3.SetText("А123ВС");
  }
  void SetUp() override { Connect(); }

  // A table on screen, as after a finished calibration.
  void ShowTable(const std::vector<Row>& rows) {
    // Setting PointCount back to 0 replaces the earlier table, so one test can show several. A
    // row's values are stored before ShowTankRow is called with its index.
    TTankTable& t = f->TankTable.Table;
    t.PointCount = 0;
    for (const Row& r : rows) {
      t.Volume[t.PointCount] = r.Volume;
      t.LevelCode[t.PointCount] = r.LevelCode;
      t.Frequency[t.PointCount] = r.Frequency;
      f->TankGrid.ShowTankRow(t.PointCount);
      ++t.PointCount;
    }
  }
  std::vector<Row> Table() const {
    std::vector<Row> rows;
    const TTankTable& t = f->TankTable.Table;
    for (int i = 0; i < t.PointCount; ++i)
      rows.push_back({t.Volume[i], t.LevelCode[i], t.Frequency[i]});
    return rows;
  }
  std::vector<std::string> GridColumn(int col, int rows) const {
    // Grid row 0 holds the headings, so table row i stands in grid row i + 1.
    std::vector<std::string> cells;
    for (int r = 1; r <= rows; ++r) cells.push_back(f->TankTab.StringGrid1.Cell(col, r));
    return cells;
  }
  fs::path TableFile() const { return h.ProgramFolder() / "ТАБЛИЦЫ" / "T_А123ВС.tar"; }
  // A calibration record in the layout the calibration tab writes, by hand.
  std::string Record(const std::string& f1, const std::string& f2,
                     const std::string& name = "K_1.klb") {
    // f1 and f2 go in as text, so a test decides on leading zeros itself, as in 04000. Calls
    // without a name share K_1.klb, so one record has to be opened before the next is made.
    const fs::path p = h.ProgramFolder() / "КАЛИБРОВКА" / name;
    WriteFileBytes(p, Cp1251Text("F1 " + f1 + " F2 " + f2 + " Диапазон 4096\nДлина ДУ 0850\n "));
    return p.string();
  }
  void FromFile(const std::optional<std::string>& path) {
    // The answer is queued before the click, since the click opens the dialog. An unset path
    // stands for a cancelled dialog.
    h.Dialogs.Files.push_back(path);
    f->ReplacementPanel.BitBtn16.Click();
  }
  void Typed(const std::string& f1, const std::string& f2) {
    // BitBtn17 opens the editors and VrMediaButton7 hands the typed pair over. The first click is
    // needed on every call, because an accepted pair closes the editors again.
    f->ReplacementPanel.BitBtn17.Click();
    f->ReplacementPanel.RxSpinEdit6.TypeText(f1);
    f->ReplacementPanel.RxSpinEdit7.TypeText(f2);
    f->ReplacementPanel.VrMediaButton7.Click();
  }
  std::vector<int32_t> Pair() const { return {f->Calibration.Pair.F1, f->Calibration.Pair.F2}; }

  Harness h;
  ScriptedSensor sensor{h};
  TForm1* f = nullptr;
};

TEST_F(Replacement, ThePanelTakesTheGridsPlaceForTablesOfThreeRowsOrMore) {
  const std::vector<Row> rows = {{0, 10, 14000}, {50, 500, 9000}, {100, 1000, 4100}};
  for (TControl* b : {&f->TankTab.BitBtn10, &f->TankTab.BitBtn7, &f->TankTab.BitBtn8})
    b->SetEnabled(true);

  ShowTable({rows[0], rows[1]});
  f->TankTab.BitBtn15.Click();
  EXPECT_EQ(f->TankTab.BitBtn15.Caption(), "Замена датчика");
  EXPECT_TRUE(f->TankTab.StringGrid1.Visible());
  EXPECT_FALSE(f->ReplacementPanel.Panel5.Visible());
  EXPECT_TRUE(f->TankTab.BitBtn10.Enabled());

  ShowTable(rows);
  // A pair is already held when the mode is entered, yet BitBtn18 must be disabled: the
  // recalculation waits for a pair chosen inside the mode. The numbers differ from 15000 and 4000,
  // so the later check can tell the pairs apart.
  TakeCalibrationPair(h, 20000, 5000);
  f->TankTab.BitBtn15.Click();
  EXPECT_EQ(f->TankTab.BitBtn15.Caption(), "Отмена замены");
  EXPECT_FALSE(f->TankTab.StringGrid1.Visible());
  EXPECT_TRUE(f->ReplacementPanel.Panel5.Visible());
  EXPECT_FALSE(f->ReplacementPanel.RxSpinEdit6.Enabled());
  EXPECT_FALSE(f->ReplacementPanel.RxSpinEdit7.Enabled());
  EXPECT_FALSE(f->ReplacementPanel.VrMediaButton7.Visible());
  EXPECT_FALSE(f->ReplacementPanel.BitBtn18.Enabled());
  for (TControl* b : {&f->TankTab.BitBtn10, &f->TankTab.BitBtn7, &f->TankTab.BitBtn8})
    EXPECT_FALSE(b->Enabled());

  // Accepted values make the recalculation usable; leaving and entering again disables it.
  Typed("15000", "4000");
  EXPECT_TRUE(f->ReplacementPanel.BitBtn18.Enabled());
  // The same button leaves the mode. The accepted pair outlives this, but the permission to
  // recalculate does not, so the second entry finds BitBtn18 disabled.
  f->TankTab.BitBtn15.Click();
  EXPECT_EQ(f->TankTab.BitBtn15.Caption(), "Замена датчика");
  EXPECT_TRUE(f->TankTab.StringGrid1.Visible());
  EXPECT_FALSE(f->ReplacementPanel.Panel5.Visible());
  for (TControl* b : {&f->TankTab.BitBtn10, &f->TankTab.BitBtn7, &f->TankTab.BitBtn8})
    EXPECT_TRUE(b->Enabled());
  EXPECT_EQ(Pair(), (std::vector<int32_t>{15000, 4000}));
  EXPECT_EQ(Table()[2].Frequency, 4100);  // leaving recalculates nothing
  f->TankTab.BitBtn15.Click();
  EXPECT_FALSE(f->ReplacementPanel.BitBtn18.Enabled());
  EXPECT_FALSE(fs::exists(TableFile()));
}

TEST_F(Replacement, ARecordWithinTheSensorsLimitsGivesF1AndF2) {
  ShowTable({{0, 10, 14000}, {50, 500, 9000}, {100, 1000, 4100}});
  f->TankTab.BitBtn15.Click();
  f->ReplacementPanel.BitBtn17.Click();  // the file choice closes the typing again
  std::string filter;
  h.Dialogs.WhileOpen = [&](const std::string& text) { filter = text; };
  // 04000 has to be read as decimal; taken as octal because of its leading zero it would be 2048.
  FromFile(Record("15000", "04000"));
  EXPECT_EQ(filter, "таблицы калибровки (*.klb)|*.klb");
  EXPECT_EQ(h.Dialogs.FileDialogFolders,
            std::vector<std::string>{f->App.Folders.CalibrationFolder});
  EXPECT_EQ(Pair(), (std::vector<int32_t>{15000, 4000}));
  EXPECT_EQ(f->ReplacementPanel.RxSpinEdit6.Text(), "15000");
  EXPECT_EQ(f->ReplacementPanel.RxSpinEdit7.Text(), "4000");
  EXPECT_FALSE(f->ReplacementPanel.RxSpinEdit6.Enabled());
  EXPECT_FALSE(f->ReplacementPanel.RxSpinEdit7.Enabled());
  EXPECT_FALSE(f->ReplacementPanel.VrMediaButton7.Visible());
  EXPECT_TRUE(f->ReplacementPanel.BitBtn18.Enabled());
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "");
}

TEST_F(Replacement, RecordsThatDoNotSuitTheSensorOrCannotBeFoundChangeNothingSilently) {
  struct Case {
    const char* name;
    std::optional<std::string> f1, f2;  // no record file when unset
    bool cancel;
  };
  // The sensor's limits are 1200 and 30000, and the span must be above 1025. 10000 - 8975 is
  // exactly 1025, while 1199 and 30001 lie one outside the limits. 15000 with 1199 has a span of
  // 13801 and 1199 with 100 one of 1099, so there it is the limits that refuse the pair and not
  // the span.
  const Case cases[] = {
      {"span of 1025", "10000", "08975", false},
      {"F2 below FMin", "15000", "01199", false},
      {"F1 below FMin", "01199", "00100", false},
      {"F1 above FMax", "30001", "04000", false},
      {"F2 above FMax", "30001", "30000", false},
      {"F2 above F1", "04000", "15000", false},
      {"missing file", std::nullopt, std::nullopt, false},
      {"dialog cancelled", std::nullopt, std::nullopt, true},
  };
  ShowTable({{0, 10, 14000}, {50, 500, 9000}, {100, 1000, 4100}});
  f->TankTab.BitBtn15.Click();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pair, editors and status line get known values before each case, so a change made by one
    // cannot hide in the next. 11111 and 2222 lie inside the editors' range and are shown as
    // given. The error text has nothing to do with records and has to survive.
    TakeCalibrationPair(h, 20000, 5000);
    f->ReplacementPanel.RxSpinEdit6.SetValue(11111);
    f->ReplacementPanel.RxSpinEdit7.SetValue(2222);
    f->StatusLine.ShowError("Ошибка! Нет связи с ДУ");
    if (c.cancel) {
      FromFile(std::nullopt);
    } else if (c.f1) {
      FromFile(Record(*c.f1, *c.f2));
    } else {
      FromFile((h.ProgramFolder() / "КАЛИБРОВКА" / "K_none.klb").string());
    }
    EXPECT_EQ(Pair(), (std::vector<int32_t>{20000, 5000}));
    EXPECT_EQ(f->ReplacementPanel.RxSpinEdit6.Text(), "11111");
    EXPECT_EQ(f->ReplacementPanel.RxSpinEdit7.Text(), "2222");
    EXPECT_FALSE(f->ReplacementPanel.BitBtn18.Enabled());
    EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Нет связи с ДУ");
  }
}

TEST_F(Replacement, ADamagedRecordIsReportedAndAGoodOneClearsOnlyThatReport) {
  ShowTable({{0, 10, 14000}, {50, 500, 9000}, {100, 1000, 4100}});
  f->TankTab.BitBtn15.Click();
  TakeCalibrationPair(h, 20000, 5000);
  // The second number is missing, then is no number; then the record is cut off early, and last
  // the file is empty.
  for (const char* damaged : {"F1 15000 F2 ", "F1 15000 F2 xx", "F1 15", ""}) {
    SCOPED_TRACE(damaged);
    f->StatusLine.Clear();
    const fs::path p = h.ProgramFolder() / "КАЛИБРОВКА" / "K_bad.klb";
    WriteFileBytes(p, damaged);
    FromFile(p.string());
    EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Неправильный файл");
    EXPECT_EQ(f->StatusLine.StaticText2.Color(), clYellow);
    EXPECT_EQ(Pair(), (std::vector<int32_t>{20000, 5000}));
    EXPECT_FALSE(f->ReplacementPanel.BitBtn18.Enabled());
  }
  // A readable record clears the report even when its values are dropped.
  FromFile(Record("10000", "08975"));
  // The span of 1025 is too small, so the pair stays at 20000 and 5000. The report goes all the
  // same, since it is about the file and not about its values.
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "");
  EXPECT_EQ(f->StatusLine.StaticText2.Color(), clBtnFace);
  EXPECT_EQ(Pair(), (std::vector<int32_t>{20000, 5000}));
  // Any other text stays.
  f->StatusLine.ShowError("Ошибка! Неправильные F1 или F2");
  FromFile(Record("15000", "04000"));
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Неправильные F1 или F2");
  EXPECT_EQ(Pair(), (std::vector<int32_t>{15000, 4000}));
}

// A sensor whose limits lie beyond the editors' range 1200..30000.
class ReplacementWideSensor : public Replacement {
 protected:
  // Replaces the base SetUp instead of adding to it, so the form is started once, with these
  // limits.
  void SetUp() override { Connect(1000, 40000); }
};

TEST_F(ReplacementWideSensor, RecordValuesBeyondTheEditorsRangeAreTaken) {
  ShowTable({{0, 10, 14000}, {50, 500, 9000}, {100, 1000, 4100}});
  f->TankTab.BitBtn15.Click();
  // Both values suit this sensor, but the editors clip what they show to 30000 and 1200. The pair
  // therefore has to come from the record itself and not be read back from the editors.
  FromFile(Record("35000", "01100"));
  EXPECT_EQ(Pair(), (std::vector<int32_t>{35000, 1100}));
  EXPECT_EQ(f->ReplacementPanel.RxSpinEdit6.Text(), "30000");
  EXPECT_EQ(f->ReplacementPanel.RxSpinEdit7.Text(), "1200");
  EXPECT_TRUE(f->ReplacementPanel.BitBtn18.Enabled());
}

TEST_F(Replacement, TypedValuesNeedASpanAbove1025AndNothingElse) {
  ShowTable({{0, 10, 14000}, {50, 500, 9000}, {100, 1000, 4100}});
  f->TankTab.BitBtn15.Click();
  TakeCalibrationPair(h, 20000, 5000);
  f->ReplacementPanel.BitBtn17.Click();
  EXPECT_TRUE(f->ReplacementPanel.RxSpinEdit6.Enabled());
  EXPECT_TRUE(f->ReplacementPanel.RxSpinEdit7.Enabled());
  EXPECT_TRUE(f->ReplacementPanel.VrMediaButton7.Visible());

  struct Refused {
    const char* f1;
    const char* f2;
  };
  // A span of 1025, a rising pair, a number no 32-bit frequency can hold, an emptied box.
  for (const Refused& c : {Refused{"10000", "8975"}, Refused{"4000", "15000"},
                           Refused{"99999999999", "1200"}, Refused{"10000", ""}}) {
    SCOPED_TRACE(std::string(c.f1) + " " + c.f2);
    f->StatusLine.Clear();
    Typed(c.f1, c.f2);
    EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Неправильные F1 или F2");
    EXPECT_EQ(f->StatusLine.StaticText2.Color(), clYellow);
    EXPECT_EQ(Pair(), (std::vector<int32_t>{20000, 5000}));
    EXPECT_TRUE(f->ReplacementPanel.RxSpinEdit6.Enabled());
    EXPECT_TRUE(f->ReplacementPanel.RxSpinEdit7.Enabled());
    EXPECT_TRUE(f->ReplacementPanel.VrMediaButton7.Visible());
    EXPECT_FALSE(f->ReplacementPanel.BitBtn18.Enabled());
  }

  Typed("10000", "8974");
  EXPECT_EQ(Pair(), (std::vector<int32_t>{10000, 8974}));
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "");
  EXPECT_FALSE(f->ReplacementPanel.RxSpinEdit6.Enabled());
  EXPECT_FALSE(f->ReplacementPanel.RxSpinEdit7.Enabled());
  EXPECT_FALSE(f->ReplacementPanel.VrMediaButton7.Visible());
  EXPECT_TRUE(f->ReplacementPanel.BitBtn18.Enabled());

  // Not compared with the sensor's limits, nor with the editors' range; another message stays.
  f->StatusLine.ShowError("Ошибка! Неправильный файл");
  Typed("50000000", "100");
  EXPECT_EQ(Pair(), (std::vector<int32_t>{50000000, 100}));
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Неправильный файл");
}

// The header of the table file for Edit2 "ООО Нива", Edit3 "А123ВС" and discreteness 10.
std::string TableHeader() {
  // The number before a text is its length, 8 for ООО Нива with its blank and 6 for А123ВС. In
  // Windows-1251 that is also its length in bytes.
  return Cp1251Text(" 8 ООО Нива\n 0\n 6 А123ВС\n 0\n 0\n 10\n");
}

TEST_F(Replacement, TheRecalculatedTableIsShownAndStoredAndTheModeEnds) {
  struct Case {
    const char* name;
    bool fromRecord;
    std::string f1, f2;
    std::vector<Row> rows;
    std::vector<std::string> shown;  // the grid's frequency column afterwards
    std::string fileRows;
  };
  // The description's two worked examples, from a record and typed in, and a typed pair whose
  // last new frequency lies 2 from the line (see the recalculation's own tests).
  const Case cases[] = {
      {"k 1",
       true,
       "15000",
       "04000",
       {{0, 10, 14000}, {50, 500, 9000}, {100, 1000, 4100}},
       {"14892", " 9515", " 4246"},
       "00000 0010 14892\n00050 0500 09515\n00100 1000 04246\n"},
      {"k 2",
       false,
       "15000",
       "4000",
       {{0, 20, 14000}, {50, 1500, 9000}, {100, 2040, 4100}},
       {"14892", " 9407", " 4031"},
       "00000 0020 14892\n00050 1500 09407\n00100 2040 04031\n"},
      {"2 from the line",
       false,
       "50000000",
       "1200",
       {{0, 0, 30000}, {10, 500, 20000}, {20, 1023, 4100}},
       {"50000000", "30695444", " 1200"},
       "00000 0000 50000000\n00010 0500 30695444\n00020 1023 01200\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the previous case's file, so the comparison below sees what this case wrote.
    // Removing a missing file is no error.
    fs::remove(TableFile());
    ShowTable(c.rows);
    // Scrolled down first, so that the top row of 1 expected later is a real move.
    f->TankTab.StringGrid1.SetTopRow(3);
    f->TankTab.EnablePointButtons(true);  // a calibration in progress
    f->TankTab.BitBtn15.Click();
    if (c.fromRecord) {
      FromFile(Record(c.f1, c.f2));
    } else {
      Typed(c.f1, c.f2);
    }
    f->StatusLine.ShowError("Ошибка! Неправильные расчеты");
    f->ReplacementPanel.BitBtn18.Click();

    EXPECT_EQ(GridColumn(3, 3), c.shown);
    EXPECT_EQ(GridColumn(1, 3)[2], FormatText("%5d", c.rows[2].Volume));
    EXPECT_EQ(f->TankTab.StringGrid1.Cell(2, 2), FormatText("%4d", c.rows[1].LevelCode));
    EXPECT_EQ(f->TankTab.StringGrid1.TopRow(), 1);
    EXPECT_EQ(ReadFileBytes(TableFile()), TableHeader() + Cp1251Text(c.fileRows));
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(Table()[i].Volume, c.rows[i].Volume);
      EXPECT_EQ(Table()[i].LevelCode, c.rows[i].LevelCode);
    }
    EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "");
    // A success ends the mode without another click, and the next case relies on that when its
    // click enters the mode again.
    EXPECT_EQ(f->TankTab.BitBtn15.Caption(), "Замена датчика");
    EXPECT_TRUE(f->TankTab.StringGrid1.Visible());
    EXPECT_FALSE(f->ReplacementPanel.Panel5.Visible());
    for (TControl* b : {&f->TankTab.BitBtn10, &f->TankTab.BitBtn7, &f->TankTab.BitBtn8})
      EXPECT_TRUE(b->Enabled());
  }
}

TEST_F(Replacement, ALongTableIsScrolledToItsLastRows) {
  std::vector<Row> rows;
  for (int i = 0; i < 10; ++i) rows.push_back({10 * i, 100 * i, 20000 - 1000 * i});
  ShowTable(rows);
  f->TankTab.BitBtn15.Click();
  Typed("15000", "4000");
  f->ReplacementPanel.BitBtn18.Click();
  // Ten rows give a top row of 8 where three rows give 1, so the last three rows start at the top.
  // The first row has level code 0, which makes its new frequency F1 itself.
  EXPECT_EQ(f->TankTab.StringGrid1.TopRow(), 8);
  EXPECT_EQ(f->TankTable.Table.Frequency[0], 15000);
}

TEST_F(Replacement, RefusedRecalculationsLeaveTableGridFileAndMode) {
  struct Case {
    const char* name;
    std::string f1, f2;
    std::vector<Row> rows;
  };
  // In the last two cases the first and last rows differ by 0 in level code or in frequency, so
  // the old table has no usable slope, whatever its middle row holds.
  const Case cases[] = {
      // The last new frequency would lie 3 from the line (see the recalculation's own tests).
      {"3 from the line", "50000016", "1200", {{0, 0, 30000}, {10, 500, 20000}, {20, 1023, 4100}}},
      {"equal first and last level codes",
       "15000",
       "4000",
       {{0, 500, 14000}, {10, 700, 9000}, {20, 500, 4100}}},
      {"equal first and last frequencies",
       "15000",
       "4000",
       {{0, 10, 9000}, {10, 500, 8000}, {20, 1000, 9000}}},
  };
  // The word old is no table row, so a rewrite of the file would show.
  const std::string oldFile = TableHeader() + "old";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(TableFile(), oldFile);
    ShowTable(c.rows);
    const std::vector<std::string> shown = GridColumn(3, 3);
    f->TankTab.BitBtn15.Click();
    Typed(c.f1, c.f2);
    f->ReplacementPanel.BitBtn18.Click();
    EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Неправильные расчеты");
    EXPECT_EQ(f->StatusLine.StaticText2.Color(), clYellow);
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(Table()[i].Frequency, c.rows[i].Frequency);
    EXPECT_EQ(GridColumn(3, 3), shown);
    EXPECT_EQ(ReadFileBytes(TableFile()), oldFile);
    EXPECT_EQ(f->TankTab.BitBtn15.Caption(), "Отмена замены");
    EXPECT_TRUE(f->ReplacementPanel.Panel5.Visible());
    EXPECT_FALSE(f->TankTab.StringGrid1.Visible());
    EXPECT_TRUE(f->ReplacementPanel.BitBtn18.Enabled());
    // A refusal keeps the mode on, so it is ended by hand; otherwise the next case's click would
    // leave the mode instead of entering it.
    f->TankTab.BitBtn15.Click();
  }
}

TEST_F(Replacement, ATableFileThatCannotBeWrittenIsReportedAndTheNewValuesStay) {
  ShowTable({{0, 10, 14000}, {50, 500, 9000}, {100, 1000, 4100}});
  fs::create_directory(TableFile());  // nothing can be renamed over a folder
  f->TankTab.BitBtn15.Click();
  Typed("15000", "4000");
  f->ReplacementPanel.BitBtn18.Click();
  // The failed write is reported once, with the bare file name. Grid and table keep the new values
  // and the mode ends as after a success, so the file alone is out of step.
  EXPECT_EQ(h.Dialogs.MessageBoxes, std::vector<std::string>{MsgCannotOpenFile("T_А123ВС.tar")});
  EXPECT_EQ(GridColumn(3, 3), (std::vector<std::string>{"14892", " 9515", " 4246"}));
  EXPECT_EQ(Table()[1].Frequency, 9515);
  EXPECT_EQ(f->TankTab.BitBtn15.Caption(), "Замена датчика");

  // Once the file can be written, rewriting it stores the values on screen.
  fs::remove(TableFile());
  ASSERT_TRUE(f->TankFile.RewriteTankFile());
  EXPECT_EQ(ReadFileBytes(TableFile()),
            TableHeader() + Cp1251Text("00000 0010 14892\n00050 0500 09515\n00100 1000 04246\n"));
}

}  // namespace
}  // namespace lot5::test
