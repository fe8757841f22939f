// The calibration tab and its record panel, driven through the control models.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/form.h"
#include "support/fakes.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

const char* const kOverwrite = "Файл с таким именем существует. Перезаписать?";

// A started program as after the first reading: sensor tabs open, limits known.
TForm1& StartedWithLimits(Harness& h) {
  TForm1& f = h.Start();
  f.EnableSensorTabs();
  f.Sensor.FMin = 1200;
  f.Sensor.FMax = 32767;
  return f;
}

class CalibrationTab : public ::testing::Test {
 protected:
  CalibrationTab() : f(h.Start()) {
    // As after the first reading: the sensor tabs open, limits and a frequency known.
    f.EnableSensorTabs();
    f.PageControl1.SelectPage(&f.TabSheet3);
    f.Sensor.FMin = 1200;
    f.Sensor.FMax = 32767;
  }

  void Press(TControl& button, int32_t frequency) {
    f.Sensor.GaugeFrequency = frequency;
    button.Click();
  }

  // Enabled (+) or not (-) of "Начать калибровку", "Пустой", "Полный", "Принять и сохранить",
  // "Сброс", and whether the record panel shows.
  std::string Buttons() const {
    std::string s;
    for (const TControl* b : {&f.BitBtn4, &f.BitBtn2, &f.BitBtn3, &f.BitBtn12, &f.BitBtn5}) {
      s += b->Name().substr(6) + (b->Enabled() ? "+ " : "- ");
    }
    return s + "P" + (f.Panel3.Visible() ? "+" : "-");
  }

  // The six readouts that show.
  std::string Readouts() const {
    std::string s;
    for (const TControl* c : {&f.StaticText7, &f.StaticText8, &f.StaticText9, &f.StaticText10,
                              &f.StaticText11, &f.StaticText23}) {
      if (c->Visible()) s += c->Name().substr(10) + " ";
    }
    return s;
  }

  // Start, "Пустой", "Полный", "Принять и сохранить".
  void Accept(int32_t f1, int32_t f2) {
    f.BitBtn4.Click();
    Press(f.BitBtn2, f1);
    Press(f.BitBtn3, f2);
    f.BitBtn12.Click();
    ASSERT_TRUE(f.Panel3.Visible());
  }

  Harness h;
  TForm1& f;
};

TEST_F(CalibrationTab, ButtonsFollowTheCalibrationThroughEveryState) {
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12- 5- P-");  // idle after start-up
  EXPECT_EQ(Readouts(), "");

  f.BitBtn4.Click();
  EXPECT_EQ(Buttons(), "4- 2+ 3- 12- 5+ P-");  // started
  Press(f.BitBtn2, 20000);
  EXPECT_EQ(Buttons(), "4- 2- 3+ 12- 5+ P-");  // F1 taken
  EXPECT_EQ(Readouts(), "7 8 ");
  EXPECT_EQ(f.StaticText8.Caption(), "20000");
  EXPECT_EQ(f.StaticText7.Caption(), "Норма F1=");
  Press(f.BitBtn3, 5000);
  EXPECT_EQ(Buttons(), "4- 2- 3- 12+ 5+ P-");  // F2 taken
  EXPECT_EQ(Readouts(), "7 8 9 10 ");
  EXPECT_EQ(f.StaticText10.Caption(), "5000");
  EXPECT_EQ(f.StaticText9.Caption(), "Норма F2=");
  EXPECT_EQ(f.Calibration.F1, 20000);
  EXPECT_EQ(f.Calibration.F2, 5000);

  f.BitBtn12.Click();
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12+ 5- P+");  // record entry
  EXPECT_EQ(Readouts(), "");
  f.BitBtn14.Click();
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12+ 5- P-");  // record cancelled
  EXPECT_EQ(f.Calibration.F1, 20000);
  EXPECT_EQ(f.Calibration.F2, 5000);
  f.BitBtn12.Click();  // reopens the panel
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12+ 5- P+");

  // A new start leaves the open panel alone; "Сброс" too.
  f.BitBtn4.Click();
  EXPECT_EQ(Buttons(), "4- 2+ 3- 12- 5+ P+");
  Press(f.BitBtn2, 21000);
  EXPECT_EQ(Readouts(), "7 8 ");
  f.BitBtn5.Click();
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12- 5- P+");
  EXPECT_EQ(Readouts(), "");
  // Nothing of it went to the sensor: only the start-up request was sent.
  EXPECT_EQ(h.Port.Sent.size(), 1u);
  EXPECT_FALSE(f.Link.PendingWriteEmptyFrequency);
}

TEST_F(CalibrationTab, FrequencyOutsideTheSensorsLimitsLocksTheWindow) {
  struct Case {
    bool Full;  // "Полный" (after an accepted "Пустой" of 25000), else "Пустой"
    int32_t Frequency;
    const char* Field;   // error text beside the button, or nullptr when accepted
    const char* Status;  // message line
  };
  // The sensor reports 5000..25000; the long texts keep their fixed numbers.
  const Case cases[] = {
      {false, 5000, nullptr, ""},
      {false, 25000, nullptr, ""},
      {false, 4999, "Ошибка F1<Fmin", "Ошибка! Частота F1 меньше  F Min=1200"},
      {false, 25001, "Ошибка F1>Fmax", "Ошибка! Частота F1 больше  F Max=32767"},
      {true, 5000, nullptr, ""},
      {true, 4999, "Ошибка F2<Fmin", "Ошибка! Частота F2 меньше  F Min=1200"},
      {true, 25001, "Ошибка F2>Fmax", "Ошибка! Частота F2 больше  F Max=32767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Full ? "Полный " : "Пустой ") + std::to_string(c.Frequency));
    Harness hh;
    TForm1& ff = hh.Start();
    ff.EnableSensorTabs();
    ff.PageControl1.SelectPage(&ff.TabSheet3);
    ff.Sensor.FMin = 5000;
    ff.Sensor.FMax = 25000;
    ff.BitBtn4.Click();
    ff.Calibration.F1 = 11111;
    ff.Calibration.F2 = 2222;
    TControl& button = c.Full ? ff.BitBtn3 : ff.BitBtn2;
    if (c.Full) {
      ff.Sensor.GaugeFrequency = 25000;
      ff.BitBtn2.Click();
    }
    const bool wasEnabled[] = {ff.BitBtn4.Enabled(), ff.BitBtn2.Enabled(), ff.BitBtn3.Enabled(),
                               ff.BitBtn12.Enabled(), ff.BitBtn5.Enabled()};
    ff.Sensor.GaugeFrequency = c.Frequency;
    button.Click();
    TControl& value = c.Full ? ff.StaticText10 : ff.StaticText8;
    TControl& error = c.Full ? ff.StaticText23 : ff.StaticText11;
    EXPECT_EQ(ff.StaticText2.Caption(), c.Status);
    if (!c.Field) {
      EXPECT_TRUE(value.Visible());
      EXPECT_EQ(value.Caption(), std::to_string(c.Frequency));
      EXPECT_EQ(c.Full ? ff.Calibration.F2 : ff.Calibration.F1, c.Frequency);
      EXPECT_TRUE(ff.PageControl1.Enabled());
      EXPECT_FALSE(ff.StatusLocked);
      continue;
    }
    EXPECT_TRUE(error.Visible());
    EXPECT_EQ(error.Caption(), c.Field);
    EXPECT_FALSE(value.Visible());
    EXPECT_EQ(ff.StaticText2.Color(), clYellow);
    EXPECT_EQ(ff.Calibration.F1, c.Full ? 25000 : 11111);
    EXPECT_EQ(ff.Calibration.F2, 2222);
    const bool isEnabled[] = {ff.BitBtn4.Enabled(), ff.BitBtn2.Enabled(), ff.BitBtn3.Enabled(),
                              ff.BitBtn12.Enabled(), ff.BitBtn5.Enabled()};
    EXPECT_TRUE(std::equal(std::begin(isEnabled), std::end(isEnabled), std::begin(wasEnabled)));
    // Locked for good: no tab, no button, and the status bar no longer clears the line.
    EXPECT_FALSE(ff.PageControl1.Enabled());
    EXPECT_TRUE(ff.StatusLocked);
    ff.StaticText3.Click();
    ff.StaticText2.Click();
    EXPECT_EQ(ff.StaticText2.Caption(), c.Status);
    ff.BitBtn5.Click();
    EXPECT_TRUE(ff.BitBtn5.Enabled());
    ff.PageControl1.SelectPage(&ff.TabSheet1);
    EXPECT_NE(ff.PageControl1.ActivePage(), &ff.TabSheet1);
  }
}

TEST_F(CalibrationTab, SpanOf1025IsRefusedAndTheRefusedF2Kept) {
  f.BitBtn4.Click();
  Press(f.BitBtn2, 20000);
  Press(f.BitBtn3, 18975);
  EXPECT_EQ(f.StaticText2.Caption(), "Ошибка (F1-F2)=1025 <= 1025");
  EXPECT_EQ(f.StaticText2.Color(), clYellow);
  EXPECT_EQ(f.Calibration.F2, 18975);
  EXPECT_EQ(Buttons(), "4- 2- 3+ 12- 5+ P-");  // still F1 taken: "Полный" again
  EXPECT_EQ(Readouts(), "7 8 ");
  EXPECT_TRUE(f.PageControl1.Enabled());

  Press(f.BitBtn3, 21000);  // above F1: a negative difference
  EXPECT_EQ(f.StaticText2.Caption(), "Ошибка (F1-F2)=-1000 <= 1025");
  EXPECT_EQ(f.Calibration.F2, 21000);

  Press(f.BitBtn3, 18974);  // 1026
  EXPECT_EQ(f.StaticText2.Caption(), "");
  EXPECT_EQ(f.StaticText2.Color(), clBtnFace);
  EXPECT_EQ(f.Calibration.F2, 18974);
  EXPECT_EQ(Buttons(), "4- 2- 3- 12+ 5+ P-");
  EXPECT_EQ(Readouts(), "7 8 9 10 ");

  // A frequency equal to the upper limit passes the limit test and meets the span test.
  Harness hh;
  TForm1& ff = StartedWithLimits(hh);
  ff.BitBtn4.Click();
  ff.Sensor.GaugeFrequency = 32767;
  ff.BitBtn2.Click();
  ff.BitBtn3.Click();
  EXPECT_EQ(ff.StaticText2.Caption(), "Ошибка (F1-F2)=0 <= 1025");
  EXPECT_FALSE(ff.StatusLocked);
}

TEST_F(CalibrationTab, StartResetAndTheResultLine) {
  f.StaticText29.SetCaption("Откалибровано для диапазона 4096");
  f.ShowStatusError("Ошибка! Нет связи с ДУ");
  f.BitBtn4.Click();
  EXPECT_TRUE(f.Link.PendingReadParameters);  // fresh limits before the first press
  EXPECT_EQ(f.StaticText2.Caption(), "");
  EXPECT_EQ(f.StaticText29.Caption(), "");

  Press(f.BitBtn2, 20000);
  Press(f.BitBtn3, 5000);
  f.StaticText29.SetCaption("Откалибровано для диапазона 4096");
  f.BitBtn5.Click();
  EXPECT_EQ(f.StaticText29.Caption(), "");
  EXPECT_EQ(f.Calibration.F1, 20000);
  EXPECT_EQ(f.Calibration.F2, 5000);
  EXPECT_FALSE(f.Link.PendingWriteEmptyFrequency);

  // Showing the tab, and a click on the line, empty it.
  f.StaticText29.SetCaption("Откалибровано для диапазона 2048");
  f.PageControl1.SelectPage(&f.TabSheet1);
  EXPECT_EQ(f.StaticText29.Caption(), "Откалибровано для диапазона 2048");
  f.PageControl1.SelectPage(&f.TabSheet3);
  EXPECT_EQ(f.StaticText29.Caption(), "");
  f.StaticText29.SetCaption("Откалибровано для диапазона 1024");
  f.StaticText29.Click();
  EXPECT_EQ(f.StaticText29.Caption(), "");
}

TEST_F(CalibrationTab, GaugeScaleChooser) {
  f.Sensor.CodeRange = 2;  // 4096
  f.Sensor.LevelCode = 1024;
  f.Sensor.GaugeFrequency = 10000;
  f.Sensor.OutputForm = 0;
  f.ComboBox3.SetEnabled(true);

  f.ComboBox3.Choose(1);  // "Code"
  EXPECT_TRUE(f.Panel2.Visible());
  EXPECT_FALSE(f.Panel4.Visible());
  EXPECT_EQ(f.VrGauge2.Position(), 25);  // 1024 * 100.1 / 4096
  f.ComboBox3.Choose(0);                 // "Частота"
  EXPECT_TRUE(f.Panel4.Visible());
  EXPECT_FALSE(f.Panel2.Visible());
  EXPECT_EQ(f.VrGauge2.Position(), 74);  // (35000 - 10000) * 100 / 34000, rounded

  // In the litre form only the frequency scale exists.
  f.Sensor.OutputForm = 1;
  f.ComboBox3.Choose(1);
  EXPECT_EQ(f.ComboBox3.ItemIndex(), 0);
  EXPECT_TRUE(f.Panel4.Visible());
  EXPECT_FALSE(f.Panel2.Visible());
  EXPECT_EQ(f.VrGauge2.Position(), 74);
}

class RecordPanel : public CalibrationTab {
 protected:
  fs::path RecordFile(const std::string& number) const {
    return h.ProgramFolder() / "КАЛИБРОВКА" / ("K_" + number + ".klb");
  }
  // Every file under the program folder.
  std::set<std::string> Files() const {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(h.ProgramFolder())) {
      out.insert(e.path().lexically_relative(h.ProgramFolder()).string());
    }
    return out;
  }
  void Enter(const std::string& length, const std::string& number) {
    f.RxSpinEdit4.TypeText(length);
    f.RxSpinEdit4.Exit();
    f.Edit6.SetText(number);
  }
};

TEST_F(RecordPanel, SaveWritesTheRecordArmsTheWriteAndReturnsToIdle) {
  struct Case {
    int32_t F1, F2;
    const char* Length;
    std::string Bytes;
  };
  const Case cases[] = {
      {12000, 3000, "3000", CalibrationRecordBytes("12000", "03000", "4096", "3000")},
      {12000, 3000, "850", CalibrationRecordBytes("12000", "03000", "4096", "0850")},
      {5049, 3000, "1", CalibrationRecordBytes("05049", "03000", "1024", "0001")},   // span 2049
      {5050, 3000, "10", CalibrationRecordBytes("05050", "03000", "2048", "0010")},  // 2050
      {7097, 3000, "10", CalibrationRecordBytes("07097", "03000", "2048", "0010")},  // 4097
      {7098, 3000, "10", CalibrationRecordBytes("07098", "03000", "4096", "0010")},  // 4098
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.F1) + " " + c.Length);
    Harness hh;
    TForm1& ff = StartedWithLimits(hh);
    ff.BitBtn4.Click();
    ff.Sensor.GaugeFrequency = c.F1;
    ff.BitBtn2.Click();
    ff.Sensor.GaugeFrequency = c.F2;
    ff.BitBtn3.Click();
    ff.BitBtn12.Click();
    ff.RxSpinEdit4.TypeText(c.Length);
    ff.Edit6.SetText("А123ВС");
    ff.BitBtn13.Click();

    const fs::path file = hh.ProgramFolder() / "КАЛИБРОВКА" / "K_А123ВС.klb";
    EXPECT_EQ(ReadFileBytes(file), c.Bytes);
    EXPECT_TRUE(ff.Link.PendingWriteEmptyFrequency);
    EXPECT_TRUE(hh.Dialogs.Questions.empty());  // a new file asks nothing
    EXPECT_FALSE(ff.Panel3.Visible());
    for (const TControl* b : {&ff.BitBtn2, &ff.BitBtn3, &ff.BitBtn5, &ff.BitBtn12}) {
      EXPECT_FALSE(b->Enabled()) << b->Name();
    }
    EXPECT_TRUE(ff.BitBtn4.Enabled());
  }
}

TEST_F(RecordPanel, WorkingLengthThroughTheEditorsRule) {
  struct Case {
    const char* Name;
    const char* Typed;  // nullptr: never typed
    bool LeaveEditor;
    const char* Saved;  // nullptr: refused
  };
  const Case cases[] = {
      {"never entered", nullptr, false, nullptr},  // starts at 0, below the minimum
      {"0 on leaving", "0", true, "0001"},
      {"5000 on leaving", "5000", true, "3000"},
      {"not a number", "abc", true, "0001"},
      {"lowest", "1", false, "0001"},
      {"highest", "3000", false, "3000"},
      {"above, still in the editor", "3001", false, nullptr},
      {"below, still in the editor", "-5", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Harness hh;
    TForm1& ff = StartedWithLimits(hh);
    ff.BitBtn4.Click();
    ff.Sensor.GaugeFrequency = 12000;
    ff.BitBtn2.Click();
    ff.Sensor.GaugeFrequency = 3000;
    ff.BitBtn3.Click();
    ff.BitBtn12.Click();
    if (c.Typed) ff.RxSpinEdit4.TypeText(c.Typed);
    if (c.LeaveEditor) ff.RxSpinEdit4.Exit();
    ff.Edit6.SetText("X1");
    ff.BitBtn13.Click();
    const fs::path file = hh.ProgramFolder() / "КАЛИБРОВКА" / "K_X1.klb";
    if (c.Saved) {
      EXPECT_EQ(ReadFileBytes(file), CalibrationRecordBytes("12000", "03000", "4096", c.Saved));
      EXPECT_EQ(ff.StaticText2.Caption(), "");
      EXPECT_TRUE(ff.Link.PendingWriteEmptyFrequency);
    } else {
      EXPECT_EQ(ff.StaticText2.Caption(), "Введите правильно Рабочую длину ДУ!");
      EXPECT_EQ(ff.StaticText2.Color(), clYellow);
      EXPECT_FALSE(fs::exists(file));
      EXPECT_FALSE(ff.Link.PendingWriteEmptyFrequency);
      EXPECT_TRUE(ff.Panel3.Visible());
    }
  }
}

TEST_F(RecordPanel, OverwriteQuestionAnsweredNoLeavesTheFileAndSendsNothing) {
  Accept(12000, 3000);
  const fs::path file = RecordFile("А123ВС");
  const std::string old = CalibrationRecordBytes("20000", "05000", "4096", "0700");
  WriteFileBytes(file, old);
  const auto before = Files();
  Enter("850", "А123ВС");

  h.Dialogs.AnswerTo[kOverwrite] = false;
  f.BitBtn13.Click();
  ASSERT_EQ(h.Dialogs.Questions.size(), 1u);
  EXPECT_EQ(h.Dialogs.Questions[0], std::string("ВНИМАНИЕ!|") + kOverwrite);
  EXPECT_EQ(ReadFileBytes(file), old);
  EXPECT_EQ(Files(), before);
  EXPECT_FALSE(f.Link.PendingWriteEmptyFrequency);
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12+ 5- P+");  // the panel stays open

  h.Dialogs.AnswerTo[kOverwrite] = true;
  f.BitBtn13.Click();
  EXPECT_EQ(ReadFileBytes(file), CalibrationRecordBytes("12000", "03000", "4096", "0850"));
  EXPECT_EQ(Files(), before);  // replaced in place, nothing left beside it
  EXPECT_TRUE(f.Link.PendingWriteEmptyFrequency);
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12- 5- P-");
}

TEST_F(RecordPanel, UnsafeRegistrationNumberIsRefusedBeforeAnythingIsWritten) {
  Accept(12000, 3000);
  const auto before = Files();
  for (const char* number : {"../../Установки", "a/b", "..", "x\\y", "A:1"}) {
    SCOPED_TRACE(number);
    f.ClearStatusLine();
    Enter("850", number);
    f.BitBtn13.Click();
    EXPECT_EQ(f.StaticText2.Caption(), "Ошибка! Неправильно введен гос.номер");
    EXPECT_EQ(Files(), before);
    EXPECT_FALSE(f.Link.PendingWriteEmptyFrequency);
    EXPECT_TRUE(f.Panel3.Visible());
    EXPECT_TRUE(h.Dialogs.Questions.empty());
  }
  // The empty number is a file name of its own.
  Enter("850", "");
  f.BitBtn13.Click();
  EXPECT_EQ(ReadFileBytes(RecordFile("")),
            CalibrationRecordBytes("12000", "03000", "4096", "0850"));
  EXPECT_TRUE(f.Link.PendingWriteEmptyFrequency);
}

TEST_F(RecordPanel, RecordThatCannotBeWrittenIsReportedAndNothingIsArmed) {
  Accept(12000, 3000);
  // A regular file where the folder should be: nothing can be created in it, even for root.
  const fs::path folder = h.ProgramFolder() / "КАЛИБРОВКА";
  fs::remove_all(folder);
  WriteFileBytes(folder, "not a folder");
  Enter("850", "А1");
  f.BitBtn13.Click();
  ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
  EXPECT_EQ(h.Dialogs.MessageBoxes[0], "Файл K_А1.klb не удается открыть");
  EXPECT_FALSE(f.Link.PendingWriteEmptyFrequency);
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12+ 5- P+");
  EXPECT_EQ(ReadFileBytes(folder), "not a folder");

  // Once the folder is back the same panel saves.
  fs::remove(folder);
  fs::create_directory(folder);
  f.BitBtn13.Click();
  EXPECT_EQ(ReadFileBytes(RecordFile("А1")),
            CalibrationRecordBytes("12000", "03000", "4096", "0850"));
  EXPECT_TRUE(f.Link.PendingWriteEmptyFrequency);
}

}  // namespace
}  // namespace lot5::test
