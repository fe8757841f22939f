// The calibration tab through the real widgets, offscreen: clicks, typing and leaving the
// editors reach the handlers, and what they change shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "gui/main_window.h"
#include "gui/widgets.h"
#include "support/fakes.h"
#include "window_fixture.h"

namespace lot5::gui {
namespace {

using test::GiveLimits;
using test::GiveParameters;
using test::GiveReading;

// Starts the form, enables the sensor tabs, feeds the frequency limits and opens the calibration
// tab, so that each test begins on the shown and active window. From there the tests alternate two
// inputs: GiveReading feeds a frequency through the harness, and a click on a button makes the tab
// take the frequency fed last, so the reading must come before its click. Results are read from
// the widgets, and in places from the form's own controls, to show that both sides agree.
class CalibrationTabWindow : public WindowFixture {
 protected:
  CalibrationTabWindow() {
    form.FormCreate();
    form.SensorTabs.Enable();
    // The lower limit, 1200, is the F Min that the out-of-range test falls short of with its
    // reading of 1100.
    GiveLimits(h, 1200, 32767);
    window.show();
    window.activateWindow();
    // The tests move the keyboard focus and count on editors noticing that they lose it, which
    // needs a window that is exposed and active.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    ClickTab(2);
  }

  void Click(const std::string& name) { QTest::mouseClick(Widget(name), Qt::LeftButton); }
  // Clicks the middle of the tab itself instead of setting the index, so a locked page control can
  // refuse the switch as it would for the operator.
  void ClickTab(int index) {
    QTabBar* bar = Widget<QTabWidget>("PageControl1")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }
  QString Text(const std::string& name) { return Widget<QLabel>(name)->text(); }
  // Taking the focus first makes the editor that had it see itself left. Each character travels as
  // the text of a key event without a key code, so Cyrillic letters need no keyboard mapping.
  void Type(QWidget* w, const QString& text) {
    w->setFocus();
    for (const QChar ch : text) {
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
  }
  // "Пустой" and "Полный" at the given frequencies, then "Принять и сохранить".
  void TakePair(int32_t f1, int32_t f2) {
    // BitBtn4 comes first because BitBtn2 is disabled until it is clicked. F1 - F2 must exceed
    // 1025, or BitBtn3 refuses the second frequency.
    Click("BitBtn4");
    GiveReading(h, f1);
    Click("BitBtn2");
    GiveReading(h, f2);
    Click("BitBtn3");
    Click("BitBtn12");
  }
};

TEST_F(CalibrationTabWindow, ButtonsReadoutsAndRecordPanelShow) {
  ASSERT_EQ(form.PageControl1.ActivePage(), &form.CalibrationTab.TabSheet3);
  EXPECT_FALSE(Widget("BitBtn2")->isEnabled());
  Click("BitBtn4");
  EXPECT_TRUE(Widget("BitBtn2")->isEnabled());
  EXPECT_FALSE(Widget("BitBtn4")->isEnabled());
  GiveReading(h, 21000);
  Click("BitBtn2");
  EXPECT_TRUE(Widget("StaticText8")->isVisible());
  EXPECT_EQ(Text("StaticText8"), "21000");
  EXPECT_FALSE(Widget("StaticText11")->isVisible());
  GiveReading(h, 20000);
  Click("BitBtn3");  // span 1000: refused on the message line
  EXPECT_EQ(Text("StaticText2"), "Ошибка (F1-F2)=1000 <= 1025");
  EXPECT_FALSE(Widget("StaticText10")->isVisible());
  // The refused reading did not end the step: a second try with 21000 - 6000 = 15000 is above
  // 1025, so it is taken and the error line is emptied.
  GiveReading(h, 6000);
  Click("BitBtn3");
  EXPECT_EQ(Text("StaticText10"), "6000");
  EXPECT_EQ(Text("StaticText2"), "");
  EXPECT_FALSE(Widget("Panel3")->isVisible());
  Click("BitBtn12");
  EXPECT_TRUE(Widget("Panel3")->isVisible());
  EXPECT_FALSE(Widget("StaticText8")->isVisible());
  // A picture of the open record panel, for review.
  const QString dir = LOT5_SCREENSHOT_DIR;
  ASSERT_TRUE(QDir().mkpath(dir));
  EXPECT_TRUE(window.grab().toImage().save(dir + "/calibration_record.png"));
  Click("BitBtn14");  // "Отмена"
  EXPECT_FALSE(Widget("Panel3")->isVisible());
  // Cancelling keeps the pair: the record panel can be opened again without taking both
  // frequencies anew.
  EXPECT_TRUE(Widget("BitBtn12")->isEnabled());
}

TEST_F(CalibrationTabWindow, LengthTakesDigitsOnlyAndIsLimitedWhenSaveTakesTheFocus) {
  TakePair(12000, 3000);
  QLineEdit* length = Widget<SpinEditWidget>("RxSpinEdit4")->lineEdit();
  EXPECT_EQ(length->text(), "0");
  Type(Widget("Edit6"), "А123ВС");
  EXPECT_EQ(form.CalibrationTab.Edit6.Text(), "А123ВС");
  const std::string file = (folder.Path() / "КАЛИБРОВКА" / "K_А123ВС.klb").string();
  // A typo pasted whole does not enter: the design value 0 stays, and is refused.
  length->setFocus();
  length->selectAll();
  QApplication::clipboard()->setText("abc1");
  length->paste();
  EXPECT_EQ(length->text(), "0");
  Click("BitBtn13");
  EXPECT_EQ(Text("StaticText2"), "Введите правильно Рабочую длину ДУ!");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
  EXPECT_TRUE(Widget("Panel3")->isVisible());

  length->setFocus();
  length->selectAll();
  Type(length, "5000");
  Widget("Edit6")->setFocus();
  // Leaving the editor brought 5000 to 3000 before the click saved.
  EXPECT_EQ(length->text(), "3000");
  length->setFocus();
  length->selectAll();
  Type(length, "abc");  // the letters do not enter
  EXPECT_EQ(length->text(), "3000");
  Click("BitBtn13");
  // "Длина ДУ 3000" from byte 33, in Windows-1251.
  EXPECT_EQ(test::ReadFileBytes(file).substr(33), "\xC4\xEB\xE8\xED\xE0 \xC4\xD3 3000\r\n ");
  EXPECT_FALSE(Widget("Panel3")->isVisible());
  EXPECT_TRUE(form.Link.Asked(cmd::WriteEmptyFrequency));
}

TEST_F(CalibrationTabWindow, ScaleChooserAndResultLine) {
  GiveParameters(h, {.OutputForm = 0});
  // Enabled directly, since a disabled combo box would take neither the focus nor the key.
  form.CalibrationTab.ComboBox3.SetEnabled(true);
  auto* box = Widget<QComboBox>("ComboBox3");
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Down);  // "Code"
  EXPECT_TRUE(Widget("Panel2")->isVisible());
  EXPECT_FALSE(Widget("Panel4")->isVisible());

  form.CalibrationTab.StaticText29.SetCaption("Откалибровано для диапазона 2048");
  EXPECT_EQ(Text("StaticText29"), "Откалибровано для диапазона 2048");
  Click("StaticText29");
  EXPECT_EQ(Text("StaticText29"), "");
  // The line has a second way to be cleared: leaving the tab and coming back. The check comes
  // after both switches, so it does not tell which of them clears it.
  form.CalibrationTab.StaticText29.SetCaption("Откалибровано для диапазона 1024");
  ClickTab(0);
  ClickTab(2);
  EXPECT_EQ(Text("StaticText29"), "");
}

TEST_F(CalibrationTabWindow, FrequencyOutOfRangeLocksTheTabs) {
  Click("BitBtn4");
  GiveReading(h, 1100);
  Click("BitBtn2");
  EXPECT_EQ(Text("StaticText11"), "Ошибка F1<Fmin");
  EXPECT_TRUE(Widget("StaticText11")->isVisible());
  EXPECT_EQ(Text("StaticText2"), "Ошибка! Частота F1 меньше  F Min=1200");
  EXPECT_FALSE(Widget("PageControl1")->isEnabled());
  // The error text stays red on the locked tab.
  QLabel* error = Widget<QLabel>("StaticText11");
  EXPECT_FALSE(error->isEnabled());
  EXPECT_EQ(error->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::red));
  ClickTab(0);
  EXPECT_EQ(form.PageControl1.ActivePage(), &form.CalibrationTab.TabSheet3);
  Click("StaticText3");  // the status bar no longer clears the line
  EXPECT_EQ(Text("StaticText2"), "Ошибка! Частота F1 меньше  F Min=1200");

  // A picture of the locked tab, for review.
  const QString dir = LOT5_SCREENSHOT_DIR;
  ASSERT_TRUE(QDir().mkpath(dir));
  EXPECT_TRUE(window.grab().toImage().save(dir + "/calibration_locked.png"));
}

}  // namespace
}  // namespace lot5::gui
