// The field tools through their real windows against the simulator serving several sensors on
// one line: the bus scan finds them and the doubled number, a sensor is picked, and the
// exchange log shows the session's frames and saves them.
#include "gui/field_tools.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "gui/bus_scan_dialog.h"
#include "gui/exchange_log_window.h"
#include "live_program.h"
#include "tools/bus_scan.h"

namespace lot5::e2e {
namespace {

void TypeNumber(QSpinBox* box, const char* text) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Tab);
}

TEST(FieldToolsThroughTheWindows, ScanPickAndTheLogOfTheSession) {
  test::TempFolder folder;
  SimProcess sim(folder.Path(), {"--bus", "1,7,12,12"});
  ASSERT_TRUE(sim.WaitForPort(5000)) << sim.Output();
  LiveProgram p(folder.Path());
  p.Start();
  ASSERT_TRUE(WaitFor([&] { return p.Form.Link.State() == TLinkState::lsPolling; }, 5000))
      << sim.Output();

  // The two actions as the menu bar will carry them.
  QMenu view("Вид"), sensor("Датчик");
  const gui::FieldToolActions actions = gui::AddFieldTools(p.Window, &view, &sensor);
  ASSERT_EQ(actions.ExchangeLog->text().toStdString(), "Журнал обмена");
  ASSERT_EQ(actions.BusScan->text().toStdString(), "Сканировать шину…");
  actions.ExchangeLog->trigger();
  gui::ExchangeLogWindow* log = gui::ShowExchangeLog(p.Window);  // the window just opened
  ASSERT_NE(log, nullptr);
  EXPECT_TRUE(log->isVisible());
  // From the first start the readings are counted, not listed.
  EXPECT_TRUE(log->HideReadings()->isChecked());

  actions.BusScan->trigger();
  auto* scan = p.Window.findChild<gui::BusScanDialog*>();
  ASSERT_NE(scan, nullptr);
  // Screen readers find each control by its caption or its label.
  const std::pair<QWidget*, const char*> named[] = {
      {scan->From(), "С номера"},
      {scan->To(), "по номер"},
      {scan->StartButton(), "Начать"},
      {scan->StopButton(), "Стоп"},
      {scan->ChooseButton(), "Работать с этим датчиком"},
      {log->SaveButton(), "Сохранить…"}};
  for (const auto& [widget, name] : named) {
    EXPECT_EQ(widget->accessibleName().toStdString(), name);
  }
  EXPECT_EQ(scan->From()->value(), 0);
  EXPECT_EQ(scan->To()->value(), 255);
  TypeNumber(scan->To(), "12");
  ASSERT_EQ(scan->To()->value(), 12);
  QTest::mouseClick(scan->StartButton(), Qt::LeftButton);
  EXPECT_TRUE(p.Form.BusScan.Running());
  EXPECT_FALSE(scan->StartButton()->isEnabled());
  EXPECT_TRUE(scan->StopButton()->isEnabled());
  // 14 numbers of about 310 ms each, the current sensor's first.
  ASSERT_TRUE(WaitFor([&] { return !p.Form.BusScan.Running(); }, 15000)) << sim.Output();
  QTableWidget* table = scan->Table();
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->item(0, 0)->text().toStdString(), "1");
  EXPECT_EQ(table->item(1, 0)->text().toStdString(), "7");
  EXPECT_EQ(table->item(1, 3)->text().toStdString(), "00346");  // the second sensor's identity
  EXPECT_EQ(table->item(2, 0)->text().toStdString(), "12");
  EXPECT_EQ(table->item(2, 1)->text().toStdString(), kScanCollision);
  EXPECT_EQ(table->item(1, 3)->data(Qt::AccessibleTextRole).toString().toStdString(), "Id3: 00346");

  // The collision cannot be chosen; sensor 7 can.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    table->visualItemRect(table->item(2, 0)).center());
  EXPECT_FALSE(scan->ChooseButton()->isEnabled());
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    table->visualItemRect(table->item(1, 0)).center());
  ASSERT_TRUE(scan->ChooseButton()->isEnabled());
  QTest::mouseClick(scan->ChooseButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor(
      [&] {
        return p.Form.Link.State() == TLinkState::lsPolling &&
               p.Shown("StaticText16") == " № ДУ по RS485 = 7";
      },
      5000))
      << sim.Output();
  scan->close();

  // The log shows the session: the scan's requests, the damaged answer at 12, the switch to 7;
  // the streamed readings are counted, not listed.
  log->Refresh();
  const QString text = log->ShownLines().join('\n');
  for (const char* line : {"ПК→ДУ  31 0C 05", "неверная КС", "ПК→ДУ  31 07 05",
                           "поток показаний начат", "нет ответа (тайм-аут)"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
  }
  ASSERT_TRUE(WaitFor([&] { return p.Form.ExchangeLog.HiddenReadings() > 0; }, 3000));
  log->Refresh();
  EXPECT_TRUE(log->HiddenText()->text().startsWith("скрыто показаний: "));

  // Closing and reopening the window changes nothing on the line: the stream goes on and the
  // log keeps counting it meanwhile.
  const uint64_t hidden = p.Form.ExchangeLog.HiddenReadings();
  log->close();
  EXPECT_FALSE(log->isVisible());
  ASSERT_TRUE(WaitFor([&] { return p.Form.ExchangeLog.HiddenReadings() > hidden + 2; }, 3000));
  actions.ExchangeLog->trigger();
  EXPECT_TRUE(log->isVisible());
  EXPECT_EQ(gui::ShowExchangeLog(p.Window), log);
  EXPECT_EQ(p.Form.Link.State(), TLinkState::lsPolling);
  EXPECT_EQ(p.Shown("StaticText16"), " № ДУ по RS485 = 7");

  const std::filesystem::path saved = folder.Path() / "saved_log.txt";
  p.Dialogs.SaveFiles.push_back(saved.string());
  QTest::mouseClick(log->SaveButton(), Qt::LeftButton);
  ASSERT_EQ(p.Dialogs.SaveProposals.size(), 1u);
  EXPECT_TRUE(p.Dialogs.SaveProposals[0].find("/ПРОТОКОЛ/L_") != std::string::npos);
  const std::string file = test::ReadFileBytes(saved);
  EXPECT_NE(file.find("ДУ→ПК"), std::string::npos);
  EXPECT_NE(file.find("неверная КС"), std::string::npos);
  EXPECT_TRUE(p.Dialogs.Boxes.empty());
  EXPECT_TRUE(p.Dialogs.Errors.empty());
}

}  // namespace
}  // namespace lot5::e2e
