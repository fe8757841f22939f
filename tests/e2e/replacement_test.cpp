// Replacing the sensor of a calibrated tank, through the real widgets and the serial path
// against the simulator program, in real time. Every step waits for its condition.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "gui/widgets.h"
#include "live_program.h"
#include "support/iconv_cp1251.h"

namespace lot5::e2e {
namespace {

namespace fs = std::filesystem;

// The grid's four columns of data rows 1..rows, as the window shows them.
std::vector<std::string> GridRows(const LiveProgram& p, int rows) {
  std::vector<std::string> cells;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 0; c < 4; ++c) cells.push_back(p.GridCell("StringGrid1", r, c));
  }
  return cells;
}

// Clicks wherever the control's centre lies in the window, so the click reaches whatever the
// operator would hit there.
void ClickWhereShown(LiveProgram& p, const std::string& control) {
  QWidget* w = p.Window.WidgetFor(control);
  ASSERT_NE(w, nullptr);
  const QPoint at = w->mapTo(&p.Window, w->rect().center());
  QWidget* hit = p.Window.childAt(at);
  ASSERT_TRUE(hit == w || w->isAncestorOf(hit)) << control << " is covered";
  QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&p.Window, at));
}

// The table of the description's first worked example: level codes 10, 500 and 1000 with the
// old sensor's 14000, 9000 and 4100; the new sensor's record says 15000 and 4000, which gives
// 14892, 9515 and 4246.
TEST(SensorReplacementThroughTheWindow, TheRecalculatedTableIsShownStoredAndReadBack) {
  test::TempFolder folder;
  const fs::path tables = folder.Path() / "ТАБЛИЦЫ";
  const fs::path records = folder.Path() / "КАЛИБРОВКА";
  fs::create_directories(tables);
  fs::create_directories(records);
  const fs::path table = tables / "T_А123ВС.tar";
  const std::string header = test::Cp1251Text(" 5 АТП-5\n 0\n 6 А123ВС\n 0\n 0\n 50\n");
  test::WriteFileBytes(
      table, header + test::Cp1251Text("00000 0010 14000\n00050 0500 09000\n00100 1000 04100\n"));
  const fs::path record = records / "K_Б456ГД.klb";
  test::WriteFileBytes(record,
                       test::Cp1251Text("F1 15000 F2 04000 Диапазон 4096\nДлина ДУ 0850\n "));

  SimProcess sim(folder.Path(), {"--volume", "0"});
  ASSERT_TRUE(sim.WaitForPort(5000)) << sim.Output();
  LiveProgram p(folder.Path());
  p.Start();
  TForm1& f = p.Form;
  ASSERT_TRUE(WaitFor([&] { return f.Link.State() == TLinkState::lsPolling; }, 5000))
      << sim.Output();
  p.ChoosePage("TabSheet4");

  // A calibrated table on screen: continued from its file and finished into the sensor.
  p.Dialogs.Files.push_back(table.string());
  p.ClickWidget("BitBtn6");  // "Продолжить тарировку"
  ASSERT_TRUE(WaitFor([&] { return p.GridCell("StringGrid1", 3, 3) == " 4100"; }, 2000));
  p.Dialogs.AnswerTo["Тарировка завершена?"] = true;
  p.ClickWidget("BitBtn9");  // "Закончить тарировку"
  ASSERT_TRUE(WaitFor([&] { return p.Shown("BitBtn9") == "Начать тарировку"; }, 5000))
      << p.Shown("StaticText2");

  ClickWhereShown(p, "BitBtn15");  // "Замена датчика"
  EXPECT_EQ(p.Shown("BitBtn15"), "Отмена замены");
  EXPECT_TRUE(p.Window.WidgetFor("StringGrid1")->isHidden());
  EXPECT_TRUE(p.Window.WidgetFor("Panel5")->isVisible());
  EXPECT_FALSE(p.Window.WidgetFor("BitBtn18")->isEnabled());

  p.Dialogs.Files.push_back(record.string());
  ClickWhereShown(p, "BitBtn16");  // "Из файла"
  ASSERT_TRUE(WaitFor([&] { return p.Window.WidgetFor("BitBtn18")->isEnabled(); }, 2000));
  auto spinText = [&](const char* name) {
    return qobject_cast<gui::SpinEditWidget*>(p.Window.WidgetFor(name))->lineEdit()->text();
  };
  EXPECT_EQ(spinText("RxSpinEdit6"), QString("15000"));
  EXPECT_EQ(spinText("RxSpinEdit7"), QString("4000"));

  ClickWhereShown(p, "BitBtn18");  // "Перерасчет таблицы"
  ASSERT_TRUE(WaitFor([&] { return p.GridCell("StringGrid1", 1, 3) == "14892"; }, 2000));
  const std::vector<std::string> shown = GridRows(p, 3);
  EXPECT_EQ(shown, (std::vector<std::string>{"  1", "    0", "  10", "14892",  //
                                             "  2", "   50", " 500", " 9515",  //
                                             "  3", "  100", "1000", " 4246"}));
  EXPECT_FALSE(p.Window.WidgetFor("StringGrid1")->isHidden());
  EXPECT_FALSE(p.Window.WidgetFor("Panel5")->isVisible());
  EXPECT_EQ(p.Shown("BitBtn15"), "Замена датчика");
  EXPECT_EQ(p.Shown("StaticText2"), "");
  EXPECT_EQ(test::ReadFileBytes(table),
            header + test::Cp1251Text("00000 0010 14892\n00050 0500 09515\n00100 1000 04246\n"));

  // Continuing from that file shows the same grid.
  p.Dialogs.Files.push_back(table.string());
  p.ClickWidget("BitBtn6");
  ASSERT_TRUE(WaitFor([&] { return p.Shown("BitBtn9") == "Закончить тарировку"; }, 2000));
  EXPECT_EQ(GridRows(p, 3), shown);
  EXPECT_EQ(p.GridCell("StringGrid1", 4, 3), " ");
  EXPECT_TRUE(p.Dialogs.Files.empty());
  EXPECT_TRUE(p.Dialogs.Boxes.empty());
  EXPECT_TRUE(p.Dialogs.Errors.empty());
}

}  // namespace
}  // namespace lot5::e2e
