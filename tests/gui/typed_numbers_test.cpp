// Numbers typed into the real window's spin editors, offscreen: a typo never reaches the
// sensor, the port or a file as some number the fitter did not see.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "gui/main_window.h"
#include "gui/widgets.h"
#include "support/fakes.h"
#include "support/scripted_sensor.h"
#include "window_fixture.h"

namespace lot5::gui {
namespace {

class TypedNumbers : public WindowFixture {
 protected:
  // The program connected to the sensor at 1, its stream running, the window shown on `page`.
  void StartOn(TControl& page) {
    form.FormCreate();
    ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling));
    form.PageControl1.SetActivePage(&page);
    Show();
  }
  QLineEdit* SpinText(const std::string& name) { return Widget<SpinEditWidget>(name)->lineEdit(); }
  // The operator empties the box and types `keys` one by one.
  void TypeOver(QLineEdit* box, const QString& keys) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, keys);
  }
  void Click(const std::string& name) {
    QTest::mouseClick(window.InputWidgetFor(name), Qt::LeftButton);
  }
  QString Line() { return Widget<QLabel>("StaticText2")->text(); }
  int Sent(int command) const {
    int n = 0;
    for (const auto& s : port.Sent) n += s.Bytes.size() > 2 && s.Bytes[2] == command;
    return n;
  }
  std::string Settings() const { return test::ReadFileBytes(h.SettingsFile()); }

  test::ScriptedSensor sensor{h};
};

TEST_F(TypedNumbers, LettersNeverRenumberTheSensor) {
  StartOn(form.SettingsTab.TabSheet1);
  const std::string settings = Settings();
  QLineEdit* number = SpinText("RxSpinEdit2");
  TypeOver(number, "abc");
  EXPECT_EQ(number->text(), QString(""));
  EXPECT_EQ(form.SettingsTab.RxSpinEdit2.Text(), "");
  Click("VrMediaButton2");  // ▶ takes no focus: the box is still empty
  EXPECT_EQ(Line(), QString("Ошибка! Неправильный номер по RS485"));
  clock.RunFor(1000);
  EXPECT_EQ(Sent(3), 0);
  EXPECT_EQ(Settings(), settings);

  // Only the digits go in, and the number sent is the one shown.
  TypeOver(number, "12a");
  EXPECT_EQ(number->text(), QString("12"));
  Click("VrMediaButton2");
  ASSERT_TRUE(clock.RunUntilCondition([&] { return Sent(3) == 1; }, 1000));
  EXPECT_EQ(port.Sent.back().Bytes, test::Harness::Request(1, 3, {12}));
}

TEST_F(TypedNumbers, ALetterAfterThePortNumberNeverMovesToCom1) {
  ports.List = std::vector<PortEntry>{{"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}};
  StartOn(form.SettingsTab.TabSheet1);
  QLineEdit* com = SpinText("RxSpinEdit1");
  TypeOver(com, "2x");
  EXPECT_EQ(com->text(), QString("2"));
  Click("VrMediaButton1");
  EXPECT_EQ(port.OpenedCom, 2);
  EXPECT_NE(Settings().find("=2\r\n"), std::string::npos);

  // An emptied box names no port: refused with the box, and the port in use shown again.
  TypeOver(com, "x");
  Click("VrMediaButton1");
  EXPECT_EQ(dialogs.MessageBoxes, std::vector<std::string>{"Неверный номер COM порта"});
  EXPECT_EQ(com->text(), QString("2"));
  EXPECT_EQ(port.OpenedCom, 2);
  EXPECT_EQ(port.closeCount, 1);
}

TEST_F(TypedNumbers, TheRowEditorShowsWhatItTakesBeforeItTakesIt) {
  StartOn(form.TankTab.TabSheet4);
  Fill(4);  // volumes 0, 10, 20, 30
  form.TankTab.StringGrid1.ClickRow(4);
  form.TankTab.BitBtn8.SetEnabled(true);
  Click("BitBtn8");  // "Редактировать" the last row: 21..16383
  QLineEdit* editor = SpinText("RxSpinEdit5");
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->text(), QString("30"));
  const std::vector<int32_t> volumes = {0, 10, 20, 30};
  const auto Volumes = [&] {
    const TTankTable& t = form.TankTable.Table;
    return std::vector<int32_t>(t.Volume.begin(), t.Volume.begin() + t.PointCount);
  };
  struct Case {
    const char* typed;
    const char* shown;  // after "Применить"
  };
  for (const Case& c : {Case{"abc", ""}, Case{"5", "21"}, Case{"20000", "16383"}}) {
    SCOPED_TRACE(c.typed);
    TypeOver(editor, c.typed);
    Click("VrMediaButton3");  // "Применить"
    EXPECT_EQ(Line(), QString("Ошибка! Введите объем от 21 до 16383"));
    EXPECT_EQ(editor->text(), QString(c.shown));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Volumes(), volumes);
  }
  // What the editor shows is taken at the next click.
  Click("VrMediaButton3");
  EXPECT_EQ(Volumes(), (std::vector<int32_t>{0, 10, 20, 16383}));
  EXPECT_FALSE(editor->isVisible());
}

}  // namespace
}  // namespace lot5::gui
