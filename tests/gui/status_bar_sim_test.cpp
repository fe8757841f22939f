// The status bar through the window after a real table write into the simulated sensor, in
// virtual time: the rows as they go once the write takes over a second, the table written with
// its rows and time, and a close during the write that says why the window stays.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <cstdio>
#include <string>

#include "gui/main_window.h"
#include "gui/status_strip.h"
#include "sim_fixture.h"
#include "support/iconv_cp1251.h"
#include "tools/outcomes.h"

namespace lot5::gui {
namespace {

class StatusBarWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    s.Sensor.Tank.SetVolume(0);
    form = &s.Start();
    ASSERT_TRUE(s.RunUntilStreaming());
    window = std::make_unique<MainWindow>(*form);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    s.H.Dialogs.WhileOpen = [this](const std::string&) { s.RunFor(300); };
  }
  // A table of n rows continued from its file, then finished (the question answered Yes).
  void ContinueAndFinish(int n) {
    std::string text = "11 ООО Ромашка\n10 КамАЗ 5320\n 6 А123ВС\n 6 Иванов\n 6 Петров\n 10\n";
    for (int i = 0; i < n; ++i) {
      char row[32];
      std::snprintf(row, sizeof row, "%05d %04d %05d\n", 10 * i, 8 * i, 28000 - 100 * i);
      text += row;
    }
    const auto path = s.H.ProgramFolder() / "ТАБЛИЦЫ" / "T_А123ВС.tar";
    test::WriteFileBytes(path, test::Cp1251Text(text));
    s.H.Dialogs.Files.push_back(path.string());
    form->PageControl1.SetActivePage(&form->TankTab.TabSheet4);
    QTest::mouseClick(window->WidgetFor("BitBtn6"), Qt::LeftButton);  // "Продолжить тарировку"
    ASSERT_TRUE(form->TankProcedure.TankCalibrationActive());
    s.H.Dialogs.AnswerTo["Тарировка завершена?"] = true;
    QTest::mouseClick(window->WidgetFor("BitBtn9"), Qt::LeftButton);  // "Закончить тарировку"
    ASSERT_TRUE(form->Link.TableWriteUnderWay());
  }
  QString Shown() const { return window->StatusBar()->Message()->accessibleName(); }
  QString Line() const {
    return qobject_cast<QLabel*>(window->WidgetFor("StaticText2"))->text();
  }
  // ", HH:MM:SS" now (the virtual clock starts at 09:00:00).
  std::string Stamp() {
    const int64_t sec = 9 * 3600 + s.Clock().Now() / 1000;
    char buf[16];
    std::snprintf(buf, sizeof buf, ", %02d:%02d:%02d", static_cast<int>(sec / 3600),
                  static_cast<int>(sec / 60 % 60), static_cast<int>(sec % 60));
    return buf;
  }

  test::SimHarness s;
  TForm1* form = nullptr;
  std::unique_ptr<MainWindow> window;
};

TEST_F(StatusBarWrite, TheRowsAsTheyGoThenTheTableWrittenWithItsRowsAndTime) {
  ContinueAndFinish(150);
  // The message line says what it says during the write; the status bar counts the rows.
  EXPECT_EQ(Line(), "Ожидание! Идет запись таблицы тарировки");
  ASSERT_TRUE(s.RunUntil([&] { return Shown().startsWith("Запись таблицы: строка "); }, 5000));
  EXPECT_TRUE(Shown().endsWith(" из 150")) << Shown().toStdString();
  EXPECT_EQ(window->StatusBar()->Message()->text(), Shown());
  ASSERT_TRUE(s.RunUntil([&] { return !form->Link.TableWriteUnderWay(); }, 30000));
  EXPECT_EQ(Shown().toStdString(), "Таблица записана в датчик: 150 строк" + Stamp());
  EXPECT_FALSE(window->StatusBar()->StopButton()->isVisible());
  EXPECT_EQ(s.Sensor.State.Table.size(), 150u);
}

TEST_F(StatusBarWrite, ACloseDuringTheWriteSaysWhyTheWindowStays) {
  ContinueAndFinish(60);
  s.RunFor(200);
  window->close();
  EXPECT_FALSE(form->Terminated());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(Shown().startsWith(kOutcomeCloseDuringWrite)) << Shown().toStdString();
  EXPECT_EQ(Line(), "Ожидание! Идет запись таблицы тарировки");
  ASSERT_TRUE(s.RunUntil([&] { return form->Terminated(); }, 30000));
  EXPECT_EQ(Shown().toStdString(), "Таблица записана в датчик: 60 строк" + Stamp());
}

}  // namespace
}  // namespace lot5::gui
