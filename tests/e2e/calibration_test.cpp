// A sensor calibration through the real widgets and the simulator program on a
// pseudo-terminal, in real time. Every step waits for its condition with a deadline.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "gui/widgets.h"
#include "link/link.h"
#include "live_program.h"

namespace lot5::e2e {
namespace {

namespace fs = std::filesystem;

// Types text key by key into the focused widget, as the operator would.
void Type(QWidget* w, const QString& text) {
  w->setFocus();
  for (const QChar ch : text) {
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

// The simulated tank is a 1000 x 500 x 1000 mm box (500 l) whose probe gives 28000 dry and
// 8000 covered; the sensor starts with other stored frequencies, so the write shows.
TEST(CalibrationThroughTheWindow, SensorEndsHoldingThePairAndTheRecordIsOnDisk) {
  test::TempFolder folder;
  SimProcess sim(folder.Path(), {"--volume", "0", "--calibration", "30000,5000"});
  ASSERT_TRUE(sim.WaitForPort(5000)) << sim.Output();
  LiveProgram program(folder.Path());
  program.Start();
  program.Window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&program.Window));
  TForm1& f = program.Form;
  auto streaming = [&](const char* frequency) {
    return f.Link.State() == TLinkState::lsPolling && program.Shown("StaticText21") == frequency;
  };
  ASSERT_TRUE(WaitFor([&] { return streaming("28000"); }, 5000)) << sim.Output();
  EXPECT_EQ(program.Shown("StaticText28"), "30000");

  auto* tabs = qobject_cast<QTabWidget*>(program.Window.WidgetFor("PageControl1"));
  ASSERT_NE(tabs, nullptr);
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
  ASSERT_EQ(f.PageControl1.ActivePage(), &f.CalibrationTab.TabSheet3);

  program.ClickWidget("BitBtn4");  // "Начать калибровку"
  ASSERT_TRUE(
      WaitFor([&] { return !f.Link.Asked(cmd::ReadParameters) && streaming("28000"); }, 3000));
  program.ClickWidget("BitBtn2");  // "Пустой"
  EXPECT_EQ(program.Shown("StaticText8"), "28000");

  sim.Command("volume 500");
  ASSERT_TRUE(WaitFor([&] { return streaming("8000"); }, 3000)) << sim.Output();
  program.ClickWidget("BitBtn3");  // "Полный"
  EXPECT_EQ(program.Shown("StaticText10"), "8000");
  EXPECT_EQ(program.Shown("StaticText2"), "");

  program.ClickWidget("BitBtn12");  // "Принять и сохранить"
  ASSERT_TRUE(program.Window.WidgetFor("Panel3")->isVisible());
  QLineEdit* length =
      qobject_cast<gui::SpinEditWidget*>(program.Window.WidgetFor("RxSpinEdit4"))->lineEdit();
  length->setFocus();
  length->selectAll();
  Type(length, "850");
  Type(program.Window.WidgetFor("Edit6"), "А123ВС");
  program.ClickWidget("BitBtn13");  // "Сохранить"

  ASSERT_TRUE(WaitFor(
      [&] { return program.Shown("StaticText29") == "Откалибровано для диапазона 4096"; }, 5000))
      << sim.Output();
  // The parameters read back show the pair on the status panel, and the stream runs again.
  ASSERT_TRUE(WaitFor(
      [&] {
        return program.Shown("StaticText28") == "28000" &&
               program.Shown("StaticText27") == "8000" && streaming("8000");
      },
      3000));
  EXPECT_EQ(program.Shown("StaticText2"), "");
  EXPECT_FALSE(program.Window.WidgetFor("Panel3")->isVisible());

  // The simulator's own account of what it holds.
  sim.Command("state");
  EXPECT_TRUE(WaitFor(
      [&] { return sim.Output().find("F empty 28000, F full 8000") != std::string::npos; }, 3000))
      << sim.Output();

  // "F1 28000 F2 08000 Диапазон 4096" CR LF "Длина ДУ 0850" CR LF, space, in Windows-1251.
  const std::string record =
      "F1 28000 F2 08000 \xC4\xE8\xE0\xEF\xE0\xE7\xEE\xED 4096\r\n"
      "\xC4\xEB\xE8\xED\xE0 \xC4\xD3 0850\r\n ";
  EXPECT_EQ(test::ReadFileBytes(folder.Path() / "КАЛИБРОВКА" / "K_А123ВС.klb"), record);
  EXPECT_TRUE(program.Dialogs.Boxes.empty());
  EXPECT_TRUE(program.Dialogs.Errors.empty());
}

}  // namespace
}  // namespace lot5::e2e
