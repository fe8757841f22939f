// What the real window shows of its state, offscreen: a port that cannot be used shows no
// sensor, the replacement panel always lets the fitter out, and the grid's menu is announced
// where it is shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include "gui/main_window.h"
#include "gui/table_chart.h"
#include "gui/table_menu.h"
#include "gui/widgets.h"
#include "gui/window_menu.h"
#include "support/scripted_sensor.h"
#include "window_fixture.h"

namespace lot5::gui {
namespace {

const QColor kGrey(128, 128, 128);

class WindowState : public WindowFixture {
 protected:
  void Click(const std::string& name) { QTest::mouseClick(Widget(name), Qt::LeftButton); }

  // As with the link down: red LED, the sensor tabs and "Начать тарировку" disabled; with no
  // port the search, the retry and "Обновить" are disabled too.
  void ExpectNoSensorShown() {
    EXPECT_TRUE(Widget<LedWidget>("VrUserLed1")->Active());
    auto* tabs = Widget<QTabWidget>("PageControl1");
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(tabs->isTabEnabled(i)) << i;
    for (const char* name : {"BitBtn9", "VrShadowButton1", "VrShadowButton2", "VrShadowButton3"}) {
      EXPECT_FALSE(Widget(name)->isEnabled()) << name;
    }
  }
};

TEST_F(WindowState, APortThatCannotBeOpenedShowsNoSensor) {
  // A second copy of the program holds the port.
  port.OpenError = "Нет доступа к порту COM1 (/dev/ttyS0)";
  form.FormCreate();
  Show();
  EXPECT_EQ(dialogs.Errors, std::vector<std::string>{*port.OpenError});
  ExpectNoSensorShown();
}

TEST_F(WindowState, AMissingPortEndsTheOldPortsReadingsAndGreysThem) {
  test::ScriptedSensor sensor(h);
  form.FormCreate();
  ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling));
  clock.RunFor(300);
  form.PageControl1.SetActivePage(&form.SettingsTab.TabSheet1);
  Show();
  auto* frequency = Widget<QLabel>("StaticText21");
  ASSERT_EQ(frequency->text(), QString("15000"));
  ASSERT_EQ(frequency->palette().color(QPalette::WindowText), QColor(0, 0, 0));

  QLineEdit* number = Widget<SpinEditWidget>("RxSpinEdit1")->lineEdit();
  number->setFocus();
  number->selectAll();
  QTest::keyClicks(number, "5");
  Click("VrMediaButton1");
  EXPECT_EQ(Widget<QLabel>("StaticText2")->text(),
            QString("Запрашиваемый номер COM порта отсутствует"));
  ExpectNoSensorShown();
  EXPECT_EQ(frequency->palette().color(QPalette::WindowText), kGrey);
  EXPECT_FALSE(port.IsOpen());

  // The sensor on the old port reads on; nothing of it reaches the panel.
  sensor.Frequency = 16000;
  clock.RunFor(1000);
  EXPECT_EQ(frequency->text(), QString("15000"));
  EXPECT_EQ(frequency->palette().color(QPalette::WindowText), kGrey);
  EXPECT_EQ(form.App.Settings.ComPortNumber, 1);
}

TEST_F(WindowState, TheReplacementPanelKeepsTheTableBehindItAndCanAlwaysBeLeft) {
  form.FormCreate();
  form.SensorTabs.Enable();
  form.PageControl1.SetActivePage(&form.TankTab.TabSheet4);
  Fill(3);
  Show();
  ASSERT_TRUE(Widget("BitBtn9")->isEnabled());
  ASSERT_TRUE(Widget("BitBtn6")->isEnabled());
  Click("BitBtn15");
  ASSERT_TRUE(Widget("Panel5")->isVisible());
  // A new or continued table would empty or replace the table the panel recalculates.
  EXPECT_FALSE(Widget("BitBtn9")->isEnabled());
  EXPECT_FALSE(Widget("BitBtn6")->isEnabled());

  // The trap as it was: a start behind the panel left a table too short for the replacement.
  form.TankProcedure.BitBtn9Click();
  ASSERT_EQ(form.TankTable.Table.PointCount, 0);
  Click("BitBtn15");  // "Отмена замены"
  EXPECT_FALSE(Widget("Panel5")->isVisible());
  EXPECT_TRUE(Widget("StringGrid1")->isVisible());
  EXPECT_EQ(Widget<QAbstractButton>("BitBtn15")->text(), QString("Замена датчика"));
  // The buttons take what the start gave them while they were held.
  EXPECT_EQ(Widget<QAbstractButton>("BitBtn9")->text(), QString("Закончить тарировку"));
  EXPECT_TRUE(Widget("BitBtn9")->isEnabled());
  EXPECT_FALSE(Widget("BitBtn6")->isEnabled());
}

TEST_F(WindowState, TheGridMenusItemsAreAnnouncedAsShownWhileItIsOpen) {
  form.FormCreate();
  form.PageControl1.SetActivePage(&form.TankTab.TabSheet4);
  Fill(3);
  Show();
  // A screen reader has walked the menu bar before: the closed menus' items are known to it.
  WindowMenu& bar = *window.Menus();
  for (QMenu* m : {bar.FileMenu(), bar.ViewMenu()}) {
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(m);
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < menu->childCount(); ++i) EXPECT_TRUE(menu->child(i)->state().invisible);
  }

  QWidget* grid = Widget("StringGrid1");
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Menu);
  QMenu* open = window.TableTools()->Menu();
  ASSERT_TRUE(open->isVisible());
  QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(open);
  ASSERT_NE(menu, nullptr);
  QStringList shown;
  for (int i = 0; i < menu->childCount(); ++i) {
    QAccessibleInterface* item = menu->child(i);
    if (item->role() != QAccessible::MenuItem) continue;
    const QString name = item->text(QAccessible::Name);
    EXPECT_FALSE(item->state().invisible) << name.toStdString();
    EXPECT_FALSE(item->state().offscreen) << name.toStdString();
    EXPECT_FALSE(item->state().disabled) << name.toStdString();
    shown << name;
  }
  EXPECT_EQ(shown, (QStringList{"График тарировки", "Экспорт в CSV…", "Экспорт таблицы…",
                                "Протокол в PDF…", "Печать протокола…"}));
  // One item, one behaviour: the menu shows the bar's keys, and its item opens the chart.
  EXPECT_EQ(open->actions().front()->shortcut(), QKeySequence("Ctrl+G"));
  QTest::keyClick(open, Qt::Key_Return);
  ASSERT_NE(window.TableTools()->Chart(), nullptr);
  EXPECT_TRUE(window.TableTools()->Chart()->isVisible());
}

}  // namespace
}  // namespace lot5::gui
