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

// Serves both as the key for the scripted answer and as the tail of the recorded question, so a
// change of wording in the program has to be followed here alone.
const char* const kOverwrite = "Файл с таким именем существует. Перезаписать?";

// A started program as after the first reading: sensor tabs open, limits known.
TForm1& StartedWithLimits(Harness& h) {
  TForm1& f = h.Start();
  f.SensorTabs.Enable();
  // The same limits as the fixture gives, but the calibration page is not selected: the record
  // tests click its buttons without opening it.
  GiveLimits(h, 1200, 32767);
  return f;
}

// Holds one started program with the calibration page open. The tests press buttons through Press,
// which delivers a reading first, and compare the whole state through the short strings of Buttons
// and Readouts. Tests that run a table of cases start a Harness of their own for each case, since
// a locked window or a saved file would carry over to the next.
class CalibrationTab : public ::testing::Test {
 protected:
  CalibrationTab() : f(h.Start()) {
    // As after the first reading: the sensor tabs open, limits and a frequency known.
    f.SensorTabs.Enable();
    f.PageControl1.SelectPage(&f.CalibrationTab.TabSheet3);
    // Wide limits, so that the usual pairs such as 20000 and 5000 pass the limit test and only the
    // later checks matter.
    GiveLimits(h, 1200, 32767);
  }

  // The reading has to come before the click, because the button takes the frequency of the latest
  // reading; in the other order it would take the previous one.
  void Press(TControl& button, int32_t frequency) {
    GiveReading(h, frequency);
    button.Click();
  }

  // Enabled (+) or not (-) of "Начать калибровку", "Пустой", "Полный", "Принять и сохранить",
  // "Сброс", and whether the record panel shows.
  std::string Buttons() const {
    // The order 4, 2, 3, 12, 5 is the order in which the buttons are used. A started calibration
    // reads "4- 2+ 3- 12- 5+ P-": only "Пустой" and "Сброс" can be pressed, and the panel is
    // hidden.
    std::string s;
    for (const TControl* b :
         {&f.CalibrationTab.BitBtn4, &f.CalibrationTab.BitBtn2, &f.CalibrationTab.BitBtn3,
          &f.CalibrationTab.BitBtn12, &f.CalibrationTab.BitBtn5}) {
      // Cuts off the six letters of "BitBtn", so BitBtn12 becomes "12". The names of the controls
      // are thus part of what the expected strings rely on.
      s += b->Name().substr(6) + (b->Enabled() ? "+ " : "- ");
    }
    return s + "P" + (f.CalibrationTab.Panel3.Visible() ? "+" : "-");
  }

  // The six readouts that show.
  std::string Readouts() const {
    // Gives the numbers of the visible fields only, each followed by a space, so F1 with its label
    // reads "7 8 " with the space at the end, and no visible field gives an empty string. Fields
    // 11 and 23 are the error texts of F1 and F2.
    std::string s;
    for (const TControl* c : {&f.CalibrationTab.StaticText7, &f.CalibrationTab.StaticText8,
                              &f.CalibrationTab.StaticText9, &f.CalibrationTab.StaticText10,
                              &f.CalibrationTab.StaticText11, &f.CalibrationTab.StaticText23}) {
      if (c->Visible()) s += c->Name().substr(10) + " ";
    }
    return s;
  }

  // Start, "Пустой", "Полный", "Принять и сохранить".
  void Accept(int32_t f1, int32_t f2) {
    f.CalibrationTab.BitBtn4.Click();
    Press(f.CalibrationTab.BitBtn2, f1);
    Press(f.CalibrationTab.BitBtn3, f2);
    f.CalibrationTab.BitBtn12.Click();
    // A fatal assertion returns from this helper only, which is why it has to return void; the
    // test that called it goes on.
    ASSERT_TRUE(f.CalibrationTab.Panel3.Visible());
  }

  // Has to stay declared before f: members are initialized in the order of declaration, and f is
  // bound to what h.Start() returns.
  Harness h;
  TForm1& f;
};

// Walks one program through idle, started, F1 taken, F2 taken, record entry, cancel and reset. The
// steps depend on each other, so a step put in between changes every later expectation.
TEST_F(CalibrationTab, ButtonsFollowTheCalibrationThroughEveryState) {
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12- 5- P-");  // idle after start-up
  EXPECT_EQ(Readouts(), "");

  f.CalibrationTab.BitBtn4.Click();
  EXPECT_EQ(Buttons(), "4- 2+ 3- 12- 5+ P-");  // started
  Press(f.CalibrationTab.BitBtn2, 20000);
  // Once F1 is taken "Пустой" goes off and "Полный" comes on, which fixes the order of the two
  // presses; another F1 needs "Сброс" and a new start.
  EXPECT_EQ(Buttons(), "4- 2- 3+ 12- 5+ P-");  // F1 taken
  EXPECT_EQ(Readouts(), "7 8 ");
  EXPECT_EQ(f.CalibrationTab.StaticText8.Caption(), "20000");
  EXPECT_EQ(f.CalibrationTab.StaticText7.Caption(), "Норма F1=");
  Press(f.CalibrationTab.BitBtn3, 5000);
  EXPECT_EQ(Buttons(), "4- 2- 3- 12+ 5+ P-");  // F2 taken
  EXPECT_EQ(Readouts(), "7 8 9 10 ");
  EXPECT_EQ(f.CalibrationTab.StaticText10.Caption(), "5000");
  EXPECT_EQ(f.CalibrationTab.StaticText9.Caption(), "Норма F2=");
  // The pair is stored by the presses themselves, before "Принять и сохранить" is clicked.
  EXPECT_EQ(f.Calibration.Pair.F1, 20000);
  EXPECT_EQ(f.Calibration.Pair.F2, 5000);

  f.CalibrationTab.BitBtn12.Click();
  // Accepting ends the measuring part, so a new start is allowed and "Сброс" goes off, while
  // button 12 stays on to open the panel again.
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12+ 5- P+");  // record entry
  EXPECT_EQ(Readouts(), "");
  f.CalibrationTab.BitBtn14.Click();
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12+ 5- P-");  // record cancelled
  // Cancelling closes the panel but keeps the pair; that is what lets the next click on button 12
  // reopen the panel without new presses.
  EXPECT_EQ(f.Calibration.Pair.F1, 20000);
  EXPECT_EQ(f.Calibration.Pair.F2, 5000);
  f.CalibrationTab.BitBtn12.Click();  // reopens the panel
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12+ 5- P+");

  // A new start leaves the open panel alone; "Сброс" too.
  f.CalibrationTab.BitBtn4.Click();
  EXPECT_EQ(Buttons(), "4- 2+ 3- 12- 5+ P+");
  Press(f.CalibrationTab.BitBtn2, 21000);
  EXPECT_EQ(Readouts(), "7 8 ");
  f.CalibrationTab.BitBtn5.Click();
  // Unlike cancelling, a reset turns button 12 off, so the calibration has to be started again
  // although the panel still shows.
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12- 5- P+");
  EXPECT_EQ(Readouts(), "");
  // Nothing of it went to the sensor: only the start-up exchange was sent, the parameters
  // request and the stream request that the parameters answer brought.
  EXPECT_EQ(h.SentCommands(), (std::vector<int>{cmd::ReadParameters, cmd::StartPolling}));
  // Asked also covers a command that is wanted but not sent yet, which the list of sent commands
  // cannot show.
  EXPECT_FALSE(f.Link.Asked(cmd::WriteEmptyFrequency));
}

// Both limits are inclusive: 5000 and 25000 pass, 4999 and 25001 do not. A refused press must keep
// the stored value, show the error in place of the readout and lock the window.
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
    // A new program for each case, because the lock of a refused press is never lifted and would
    // stop the cases after it.
    Harness hh;
    TForm1& ff = hh.Start();
    ff.SensorTabs.Enable();
    ff.PageControl1.SelectPage(&ff.CalibrationTab.TabSheet3);
    // A pair 11111/2222 taken earlier within wider limits, which a refused press must keep.
    GiveLimits(hh, 1200, 32767);
    // Has to run while the wide limits hold: 2222 lies below the 5000 set next and would be
    // refused, and the window locked, before the case begins.
    TakeCalibrationPair(hh, 11111, 2222);
    GiveLimits(hh, 5000, 25000);
    ff.CalibrationTab.BitBtn4.Click();
    TControl& button = c.Full ? ff.CalibrationTab.BitBtn3 : ff.CalibrationTab.BitBtn2;
    if (c.Full) {
      // "Полный" is enabled only after an accepted "Пустой". With F1 at 25000 the accepted F2 of
      // 5000 leaves a span of 20000, so the span test does not interfere.
      GiveReading(hh, 25000);
      ff.CalibrationTab.BitBtn2.Click();
    }
    // Taken just before the press under test, in the same order as isEnabled below, since the two
    // arrays are compared place by place.
    const bool wasEnabled[] = {
        ff.CalibrationTab.BitBtn4.Enabled(), ff.CalibrationTab.BitBtn2.Enabled(),
        ff.CalibrationTab.BitBtn3.Enabled(), ff.CalibrationTab.BitBtn12.Enabled(),
        ff.CalibrationTab.BitBtn5.Enabled()};
    GiveReading(hh, c.Frequency);
    button.Click();
    TControl& value = c.Full ? ff.CalibrationTab.StaticText10 : ff.CalibrationTab.StaticText8;
    TControl& error = c.Full ? ff.CalibrationTab.StaticText23 : ff.CalibrationTab.StaticText11;
    EXPECT_EQ(ff.StatusLine.StaticText2.Caption(), c.Status);
    if (!c.Field) {
      EXPECT_TRUE(value.Visible());
      EXPECT_EQ(value.Caption(), std::to_string(c.Frequency));
      EXPECT_EQ(c.Full ? ff.Calibration.Pair.F2 : ff.Calibration.Pair.F1, c.Frequency);
      EXPECT_TRUE(ff.PageControl1.Enabled());
      EXPECT_FALSE(ff.StatusLine.Locked());
      continue;
    }
    EXPECT_TRUE(error.Visible());
    EXPECT_EQ(error.Caption(), c.Field);
    EXPECT_FALSE(value.Visible());
    EXPECT_EQ(ff.StatusLine.StaticText2.Color(), clYellow);
    // A refused "Пустой" keeps the old 11111. In the "Полный" cases F1 is the 25000 taken a moment
    // ago, and the refused F2 leaves the old 2222.
    EXPECT_EQ(ff.Calibration.Pair.F1, c.Full ? 25000 : 11111);
    EXPECT_EQ(ff.Calibration.Pair.F2, 2222);
    const bool isEnabled[] = {
        ff.CalibrationTab.BitBtn4.Enabled(), ff.CalibrationTab.BitBtn2.Enabled(),
        ff.CalibrationTab.BitBtn3.Enabled(), ff.CalibrationTab.BitBtn12.Enabled(),
        ff.CalibrationTab.BitBtn5.Enabled()};
    // The lock works through the page control, not through the single buttons, whose own states
    // stay as they were.
    EXPECT_TRUE(std::equal(std::begin(isEnabled), std::end(isEnabled), std::begin(wasEnabled)));
    // Locked for good: no tab, no button, and the status bar no longer clears the line.
    EXPECT_FALSE(ff.PageControl1.Enabled());
    EXPECT_TRUE(ff.StatusLine.Locked());
    ff.StatusLine.StaticText3.Click();
    ff.StatusLine.StaticText2.Click();
    EXPECT_EQ(ff.StatusLine.StaticText2.Caption(), c.Status);
    // In this state a working "Сброс" would turn its own button off, so the button still being
    // enabled shows that the click did nothing.
    ff.CalibrationTab.BitBtn5.Click();
    EXPECT_TRUE(ff.CalibrationTab.BitBtn5.Enabled());
    ff.PageControl1.SelectPage(&ff.SettingsTab.TabSheet1);
    EXPECT_NE(ff.PageControl1.ActivePage(), &ff.SettingsTab.TabSheet1);
  }
}

// The span F1-F2 has to be greater than 1025. Failing this test is milder than failing the limits:
// the window is not locked, the refused F2 is stored all the same, and "Полный" can be pressed
// again.
TEST_F(CalibrationTab, SpanOf1025IsRefusedAndTheRefusedF2Kept) {
  f.CalibrationTab.BitBtn4.Click();
  Press(f.CalibrationTab.BitBtn2, 20000);
  // 20000 - 18975 = 1025, the largest span that is still refused.
  Press(f.CalibrationTab.BitBtn3, 18975);
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Ошибка (F1-F2)=1025 <= 1025");
  EXPECT_EQ(f.StatusLine.StaticText2.Color(), clYellow);
  EXPECT_EQ(f.Calibration.Pair.F2, 18975);
  EXPECT_EQ(Buttons(), "4- 2- 3+ 12- 5+ P-");  // still F1 taken: "Полный" again
  EXPECT_EQ(Readouts(), "7 8 ");
  EXPECT_TRUE(f.PageControl1.Enabled());

  // 20000 - 21000 = -1000: the difference is signed, so an F2 above F1 fails the same test and
  // does not wrap to a large span.
  Press(f.CalibrationTab.BitBtn3, 21000);  // above F1: a negative difference
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Ошибка (F1-F2)=-1000 <= 1025");
  EXPECT_EQ(f.Calibration.Pair.F2, 21000);

  // 20000 - 18974 = 1026, the first span accepted. The good press also has to remove the message
  // and the yellow colour left by the refused ones.
  Press(f.CalibrationTab.BitBtn3, 18974);  // 1026
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "");
  EXPECT_EQ(f.StatusLine.StaticText2.Color(), clBtnFace);
  EXPECT_EQ(f.Calibration.Pair.F2, 18974);
  EXPECT_EQ(Buttons(), "4- 2- 3- 12+ 5+ P-");
  EXPECT_EQ(Readouts(), "7 8 9 10 ");

  // A frequency equal to the upper limit passes the limit test and meets the span test.
  Harness hh;
  TForm1& ff = StartedWithLimits(hh);
  ff.CalibrationTab.BitBtn4.Click();
  GiveReading(hh, 32767);
  // Both presses take the same reading of 32767, so the span is 0.
  ff.CalibrationTab.BitBtn2.Click();
  ff.CalibrationTab.BitBtn3.Click();
  EXPECT_EQ(ff.StatusLine.StaticText2.Caption(), "Ошибка (F1-F2)=0 <= 1025");
  EXPECT_FALSE(ff.StatusLine.Locked());
}

TEST_F(CalibrationTab, StartResetAndTheResultLine) {
  // The result text is put in by hand, so the test sees who empties it without running a whole
  // write to the sensor.
  f.CalibrationTab.StaticText29.SetCaption("Откалибровано для диапазона 4096");
  f.StatusLine.ShowError("Ошибка! Нет связи с ДУ");
  f.CalibrationTab.BitBtn4.Click();
  EXPECT_TRUE(f.Link.Asked(cmd::ReadParameters));  // fresh limits before the first press
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "");
  EXPECT_EQ(f.CalibrationTab.StaticText29.Caption(), "");

  Press(f.CalibrationTab.BitBtn2, 20000);
  Press(f.CalibrationTab.BitBtn3, 5000);
  // Put in once more, because the start above has emptied the line and the reset could not be seen
  // to do it.
  f.CalibrationTab.StaticText29.SetCaption("Откалибровано для диапазона 4096");
  f.CalibrationTab.BitBtn5.Click();
  EXPECT_EQ(f.CalibrationTab.StaticText29.Caption(), "");
  // A reset drops the state of the calibration but not the pair taken.
  EXPECT_EQ(f.Calibration.Pair.F1, 20000);
  EXPECT_EQ(f.Calibration.Pair.F2, 5000);
  EXPECT_FALSE(f.Link.Asked(cmd::WriteEmptyFrequency));

  // Showing the tab, and a click on the line, empty it.
  f.CalibrationTab.StaticText29.SetCaption("Откалибровано для диапазона 2048");
  f.PageControl1.SelectPage(&f.SettingsTab.TabSheet1);
  // Leaving the page keeps the result; only showing the page again empties it.
  EXPECT_EQ(f.CalibrationTab.StaticText29.Caption(), "Откалибровано для диапазона 2048");
  f.PageControl1.SelectPage(&f.CalibrationTab.TabSheet3);
  EXPECT_EQ(f.CalibrationTab.StaticText29.Caption(), "");
  f.CalibrationTab.StaticText29.SetCaption("Откалибровано для диапазона 1024");
  f.CalibrationTab.StaticText29.Click();
  EXPECT_EQ(f.CalibrationTab.StaticText29.Caption(), "");
}

TEST_F(CalibrationTab, GaugeScaleChooser) {
  GiveParameters(h, {.CodeRange = 2, .OutputForm = 0});  // 4096
  GiveReading(h, 10000, 1024);
  f.CalibrationTab.ComboBox3.SetEnabled(true);

  f.CalibrationTab.ComboBox3.Choose(1);  // "Code"
  EXPECT_TRUE(f.CalibrationTab.Panel2.Visible());
  EXPECT_FALSE(f.CalibrationTab.Panel4.Visible());
  // 1024 * 100.1 / 4096 = 25.02, shown as 25.
  EXPECT_EQ(f.CalibrationTab.VrGauge2.Position(), 25);  // 1024 * 100.1 / 4096
  f.CalibrationTab.ComboBox3.Choose(0);                 // "Частота"
  EXPECT_TRUE(f.CalibrationTab.Panel4.Visible());
  EXPECT_FALSE(f.CalibrationTab.Panel2.Visible());
  // 25000 * 100 / 34000 = 73.5, shown as 74. The frequency scale runs backwards: the lower the
  // frequency, the higher the gauge.
  EXPECT_EQ(f.CalibrationTab.VrGauge2.Position(), 74);  // (35000 - 10000) * 100 / 34000, rounded

  // In the litre form only the frequency scale exists.
  GiveParameters(h, {.CodeRange = 2, .OutputForm = 1});
  f.CalibrationTab.ComboBox3.Choose(1);
  // The choice of "Code" is not kept: the box goes back to the first item, and the gauge still
  // shows 74 from the same reading.
  EXPECT_EQ(f.CalibrationTab.ComboBox3.ItemIndex(), 0);
  EXPECT_TRUE(f.CalibrationTab.Panel4.Visible());
  EXPECT_FALSE(f.CalibrationTab.Panel2.Visible());
  EXPECT_EQ(f.CalibrationTab.VrGauge2.Position(), 74);
}

// Adds what the record tests need: the path of a record, a list of the files on disk and the
// filling in of the panel. Accept has to come first, since it opens the panel.
class RecordPanel : public CalibrationTab {
 protected:
  fs::path RecordFile(const std::string& number) const {
    return h.ProgramFolder() / "КАЛИБРОВКА" / ("K_" + number + ".klb");
  }
  // Every file under the program folder.
  std::set<std::string> Files() const {
    // Holds relative names, folders included, and no contents. Being a set it does not depend on
    // the order in which the folder is read, so two calls can be compared directly.
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(h.ProgramFolder())) {
      out.insert(e.path().lexically_relative(h.ProgramFolder()).string());
    }
    return out;
  }
  void Enter(const std::string& length, const std::string& number) {
    f.CalibrationTab.RxSpinEdit4.TypeText(length);
    // Leaving the editor brings the typed length within 1 to 3000; without it the save would judge
    // the text as typed.
    f.CalibrationTab.RxSpinEdit4.Exit();
    f.CalibrationTab.Edit6.SetText(number);
  }
};

TEST_F(RecordPanel, SaveWritesTheRecordArmsTheWriteAndReturnsToIdle) {
  struct Case {
    int32_t F1, F2;
    const char* Length;
    std::string Bytes;
  };
  // The code range follows from the span F1-F2: up to 2049 gives 1024, from 2050 to 4097 gives
  // 2048, from 4098 gives 4096. For example 7097 - 3000 = 4097 is still 2048. In the record
  // frequencies are padded to five digits and the length to four, so 850 becomes 0850.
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
    ff.CalibrationTab.BitBtn4.Click();
    GiveReading(hh, c.F1);
    ff.CalibrationTab.BitBtn2.Click();
    GiveReading(hh, c.F2);
    ff.CalibrationTab.BitBtn3.Click();
    ff.CalibrationTab.BitBtn12.Click();
    ff.CalibrationTab.RxSpinEdit4.TypeText(c.Length);
    ff.CalibrationTab.Edit6.SetText("А123ВС");
    ff.CalibrationTab.BitBtn13.Click();

    const fs::path file = hh.ProgramFolder() / "КАЛИБРОВКА" / "K_А123ВС.klb";
    EXPECT_EQ(ReadFileBytes(file), c.Bytes);
    EXPECT_TRUE(ff.Link.Asked(cmd::WriteEmptyFrequency));
    EXPECT_TRUE(hh.Dialogs.Questions.empty());  // a new file asks nothing
    EXPECT_FALSE(ff.CalibrationTab.Panel3.Visible());
    // After a save button 12 is off as well, unlike after a cancel, so one accepted pair is not
    // saved twice.
    for (const TControl* b : {&ff.CalibrationTab.BitBtn2, &ff.CalibrationTab.BitBtn3,
                              &ff.CalibrationTab.BitBtn5, &ff.CalibrationTab.BitBtn12}) {
      EXPECT_FALSE(b->Enabled()) << b->Name();
    }
    EXPECT_TRUE(ff.CalibrationTab.BitBtn4.Enabled());
  }
}

// The length is valid from 1 to 3000. Leaving the editor corrects a number outside that range,
// while a click on save with the editor still active refuses it: 5000 is saved as 3000 after
// leaving, but 3001 without leaving is an error.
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
      {"not a number", "abc1", true, nullptr},  // refused as typed: the design value 0 stays
      {"emptied", "", true, nullptr},
      {"lowest", "1", false, "0001"},
      {"highest", "3000", false, "3000"},
      {"above, still in the editor", "3001", false, nullptr},
      {"below, still in the editor", "-5", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Harness hh;
    TForm1& ff = StartedWithLimits(hh);
    ff.CalibrationTab.BitBtn4.Click();
    GiveReading(hh, 12000);
    ff.CalibrationTab.BitBtn2.Click();
    GiveReading(hh, 3000);
    ff.CalibrationTab.BitBtn3.Click();
    ff.CalibrationTab.BitBtn12.Click();
    // Here nullptr and "" differ: the first leaves the editor untouched, the second empties it.
    if (c.Typed) ff.CalibrationTab.RxSpinEdit4.TypeText(c.Typed);
    if (c.LeaveEditor) ff.CalibrationTab.RxSpinEdit4.Exit();
    ff.CalibrationTab.Edit6.SetText("X1");
    ff.CalibrationTab.BitBtn13.Click();
    const fs::path file = hh.ProgramFolder() / "КАЛИБРОВКА" / "K_X1.klb";
    if (c.Saved) {
      EXPECT_EQ(ReadFileBytes(file), CalibrationRecordBytes("12000", "03000", "4096", c.Saved));
      EXPECT_EQ(ff.StatusLine.StaticText2.Caption(), "");
      EXPECT_TRUE(ff.Link.Asked(cmd::WriteEmptyFrequency));
    } else {
      EXPECT_EQ(ff.StatusLine.StaticText2.Caption(), "Введите правильно Рабочую длину ДУ!");
      EXPECT_EQ(ff.StatusLine.StaticText2.Color(), clYellow);
      EXPECT_FALSE(fs::exists(file));
      EXPECT_FALSE(ff.Link.Asked(cmd::WriteEmptyFrequency));
      EXPECT_TRUE(ff.CalibrationTab.Panel3.Visible());
    }
  }
}

TEST_F(RecordPanel, OverwriteQuestionAnsweredNoLeavesTheFileAndSendsNothing) {
  Accept(12000, 3000);
  const fs::path file = RecordFile("А123ВС");
  const std::string old = CalibrationRecordBytes("20000", "05000", "4096", "0700");
  WriteFileBytes(file, old);
  // Taken after the old record is written, so the list already holds its name and must be the same
  // after both answers.
  const auto before = Files();
  Enter("850", "А123ВС");

  h.Dialogs.AnswerTo[kOverwrite] = false;
  f.CalibrationTab.BitBtn13.Click();
  ASSERT_EQ(h.Dialogs.Questions.size(), 1u);
  EXPECT_EQ(h.Dialogs.Questions[0], std::string("ВНИМАНИЕ!|") + kOverwrite);
  EXPECT_EQ(ReadFileBytes(file), old);
  EXPECT_EQ(Files(), before);
  EXPECT_FALSE(f.Link.Asked(cmd::WriteEmptyFrequency));
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12+ 5- P+");  // the panel stays open

  // The panel still holds the length and the number, so a second click is enough; nothing is typed
  // again.
  h.Dialogs.AnswerTo[kOverwrite] = true;
  f.CalibrationTab.BitBtn13.Click();
  EXPECT_EQ(ReadFileBytes(file), CalibrationRecordBytes("12000", "03000", "4096", "0850"));
  EXPECT_EQ(Files(), before);  // replaced in place, nothing left beside it
  EXPECT_TRUE(f.Link.Asked(cmd::WriteEmptyFrequency));
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12- 5- P-");
}

TEST_F(RecordPanel, UnsafeRegistrationNumberIsRefusedBeforeAnythingIsWritten) {
  Accept(12000, 3000);
  const auto before = Files();
  for (const char* number : {"../../Установки", "a/b", "..", "x\\y", "A:1"}) {
    SCOPED_TRACE(number);
    // Clears the message of the previous number, so each number has to bring up the error itself.
    f.StatusLine.Clear();
    Enter("850", number);
    f.CalibrationTab.BitBtn13.Click();
    EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Ошибка! Неправильно введен гос.номер");
    EXPECT_EQ(Files(), before);
    EXPECT_FALSE(f.Link.Asked(cmd::WriteEmptyFrequency));
    EXPECT_TRUE(f.CalibrationTab.Panel3.Visible());
    // The number is checked before the file is looked for, so no overwrite question may appear.
    EXPECT_TRUE(h.Dialogs.Questions.empty());
  }
  // The empty number is a file name of its own.
  Enter("850", "");
  f.CalibrationTab.BitBtn13.Click();
  EXPECT_EQ(ReadFileBytes(RecordFile("")),
            CalibrationRecordBytes("12000", "03000", "4096", "0850"));
  EXPECT_TRUE(f.Link.Asked(cmd::WriteEmptyFrequency));
}

TEST_F(RecordPanel, ALatinNumberIsQuestionedBeforeTheRecordIsWritten) {
  const std::string latin = "В гос. номере есть латинские буквы. Заменить их русскими?";
  Accept(12000, 3000);
  const auto before = Files();
  // Starts as true, so the test also fails if the question is never asked and the hook below never
  // runs.
  bool writtenWhileAsked = true;
  h.Dialogs.WhileOpen = [&](const std::string&) { writtenWhileAsked = Files() != before; };
  h.Dialogs.AnswerTo[latin] = true;
  // The letters here are Latin, and those expected below are Cyrillic letters that look the same,
  // so take care when retyping either. The spaces at both ends must be dropped too.
  Enter("850", " B777OP ");
  f.CalibrationTab.BitBtn13.Click();
  EXPECT_EQ(h.Dialogs.Questions, std::vector<std::string>{"ВНИМАНИЕ!|" + latin});
  EXPECT_FALSE(writtenWhileAsked);
  // The corrected number goes back into the box and also names the file; nothing may be saved
  // under the Latin spelling.
  EXPECT_EQ(f.CalibrationTab.Edit6.Text(), "В777ОР");
  EXPECT_EQ(ReadFileBytes(RecordFile("В777ОР")),
            CalibrationRecordBytes("12000", "03000", "4096", "0850"));
  EXPECT_FALSE(fs::exists(RecordFile("B777OP")));
}

TEST_F(RecordPanel, RecordThatCannotBeWrittenIsReportedAndNothingIsArmed) {
  Accept(12000, 3000);
  // A regular file where the folder should be: nothing can be created in it, even for root.
  const fs::path folder = h.ProgramFolder() / "КАЛИБРОВКА";
  fs::remove_all(folder);
  WriteFileBytes(folder, "not a folder");
  Enter("850", "А1");
  f.CalibrationTab.BitBtn13.Click();
  ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
  EXPECT_EQ(h.Dialogs.MessageBoxes[0], "Файл K_А1.klb не удается открыть");
  EXPECT_FALSE(f.Link.Asked(cmd::WriteEmptyFrequency));
  // A failed write leaves the panel open and button 12 on, so the user can try again with the same
  // pair.
  EXPECT_EQ(Buttons(), "4+ 2- 3- 12+ 5- P+");
  EXPECT_EQ(ReadFileBytes(folder), "not a folder");

  // Once the folder is back the same panel saves.
  fs::remove(folder);
  fs::create_directory(folder);
  f.CalibrationTab.BitBtn13.Click();
  EXPECT_EQ(ReadFileBytes(RecordFile("А1")),
            CalibrationRecordBytes("12000", "03000", "4096", "0850"));
  EXPECT_TRUE(f.Link.Asked(cmd::WriteEmptyFrequency));
}

}  // namespace
}  // namespace lot5::test
