// A tank calibration as a fitter does it, through the real widgets and the serial path, against
// the simulator program. Its box tank of 500 l over a 1000 mm probe gives F = 28000 - 40 x litres.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QScatterSeries>
#include <QTest>
#include <cstdio>

#include "gui/table_chart.h"
#include "gui/table_menu.h"
#include "live_program.h"
#include "support/iconv_cp1251.h"

namespace lot5::e2e {
namespace {

namespace fs = std::filesystem;

const char* const kFinished = "Тарировка завершена?";
const std::vector<std::pair<const char*, const char*>> kHeader = {{"Edit2", "АТП-5"},
                                                                  {"Edit1", "КамАЗ 5320"},
                                                                  {"Edit3", "А123ВС"},
                                                                  {"Edit4", "Иванов И.И."},
                                                                  {"Edit5", "Петров П.П."}};

class TankCalibration : public testing::Test {
 protected:
  void SetUp() override {
    sim_ = std::make_unique<SimProcess>(folder_.Path(), std::vector<std::string>{"--volume", "0"});
    ASSERT_TRUE(sim_->WaitForPort(5000)) << sim_->Output();
    StartProgram();
  }
  // Starts the program with `litres` in the tank and shows the tank tab.
  void StartProgram(int litres = 0) {
    p_ = std::make_unique<LiveProgram>(folder_.Path());
    p_->Start();
    ASSERT_TRUE(WaitFor([&] { return Streaming(28000 - 40 * litres); }, 5000)) << sim_->Output();
    p_->ChoosePage("TabSheet4");
  }
  bool Streaming(int frequency) {
    return p_->Form.Link.State() == TLinkState::lsPolling &&
           p_->Shown("StaticText1") == std::to_string(frequency);
  }
  // Pours up to `litres` and waits until the tank tab shows the new frequency.
  void FillTo(int litres) {
    sim_->Command("volume " + std::to_string(litres));
    ASSERT_TRUE(WaitFor([&] { return Streaming(28000 - 40 * litres); }, 3000)) << sim_->Output();
  }
  // "Принять", and the row appears in the grid.
  void Accept(int point) {
    p_->ClickWidget("BitBtn10");
    ASSERT_TRUE(WaitFor([&] { return p_->GridCell("StringGrid1", point, 0) != " "; }, 2000));
    EXPECT_EQ(p_->Shown("StaticText4"), std::to_string(point + 1));
  }
  // "Закончить тарировку", Yes, and the write runs to its end.
  void Finish() {
    p_->Dialogs.AnswerTo[kFinished] = true;
    p_->ClickWidget("BitBtn9");
    ASSERT_TRUE(WaitFor([&] { return p_->Shown("BitBtn9") == "Начать тарировку"; }, 5000))
        << p_->Shown("StaticText2");
  }
  // The rows the grid shows, as the file writes them.
  std::string GridRowsAsFileLines(int count) const {
    std::string lines;
    for (int r = 1; r <= count; ++r) {
      char line[64];
      std::snprintf(line, sizeof line, "%05d %04d %05d\r\n",
                    std::stoi(p_->GridCell("StringGrid1", r, 1)),
                    std::stoi(p_->GridCell("StringGrid1", r, 2)),
                    std::stoi(p_->GridCell("StringGrid1", r, 3)));
      lines += line;
    }
    return lines;
  }
  std::string HeaderLines() const {
    std::string text;
    for (const auto& [edit, value] : kHeader) {
      const std::string cp = test::Cp1251Text(value);
      text += (cp.size() < 10 ? " " : "") + std::to_string(cp.size()) + " " + cp + "\r\n";
    }
    return text + " 10\r\n";
  }
  // The simulator's list of its stored table, once it shows `rows` rows (the sensor stores
  // the table before it acknowledges the end of the write).
  std::string StoredTable(int rows) {
    const std::string last = std::to_string(rows) + ": F";
    sim_->Command("table");
    WaitFor([&] { return sim_->Output().find(last) != std::string::npos; }, 3000);
    return sim_->Output();
  }

  test::TempFolder folder_;
  std::unique_ptr<SimProcess> sim_;
  std::unique_ptr<LiveProgram> p_;
};

TEST_F(TankCalibration, FromTheEmptyTankToTheTableInTheSensor) {
  for (const auto& [edit, value] : kHeader) p_->TypeInto(edit, value);
  p_->Focus("Edit7");
  p_->ClickWidget("BitBtn9");
  ASSERT_EQ(p_->Shown("BitBtn9"), "Закончить тарировку") << p_->Shown("StaticText2");
  EXPECT_EQ(p_->Shown("StaticText4"), "1");
  EXPECT_EQ(p_->Shown("StaticText5"), "0");

  Accept(1);  // the empty tank
  for (int point = 2; point <= 6; ++point) {
    FillTo(10 * (point - 1));
    Accept(point);
  }
  EXPECT_EQ(p_->GridCell("StringGrid1", 6, 3), "26000");

  // The last point again: delete it and take it anew.
  p_->Dialogs.AnswerTo["Вы хотите удалить строки начиная с 6?"] = true;
  p_->ClickGridRow("StringGrid1", 6);
  p_->ClickWidget("BitBtn7");
  ASSERT_EQ(p_->GridCell("StringGrid1", 6, 3), " ");
  EXPECT_EQ(p_->Shown("StaticText4"), "6");
  Accept(6);

  Finish();
  // 10 l per 400 Hz: 65536 x 10 / 400 = 1638.4, rounded 1638.
  const std::string stored = StoredTable(6);
  EXPECT_NE(stored.find("1: F 28000, volume 0, slope 0\n"), std::string::npos) << stored;
  for (int i = 1; i < 6; ++i) {
    const std::string row = std::to_string(i + 1) + ": F " + std::to_string(28000 - 400 * i) +
                            ", volume " + std::to_string(10 * i) + ", slope 1638\n";
    EXPECT_NE(stored.find(row), std::string::npos) << row << stored;
  }
  EXPECT_EQ(stored.find("7: F"), std::string::npos);

  // The table file holds the header and the rows the grid shows.
  const fs::path tables = folder_.Path() / "ТАБЛИЦЫ";
  EXPECT_EQ(test::ReadFileBytes(tables / "T_А123ВС.tar"), HeaderLines() + GridRowsAsFileLines(6));
  // The protocol lists them in two columns: 1|4, 2|5, 3|6.
  const std::string protocol = test::ReadFileBytes(folder_.Path() / "ПРОТОКОЛ" / "P_А123ВС.txt");
  for (int r = 1; r <= 3; ++r) {
    char line[96];
    auto cell = [&](int row, int col) { return std::stoi(p_->GridCell("StringGrid1", row, col)); };
    std::snprintf(line, sizeof line,
                  "| %05d |  %04d   |  %05d    |  | %05d |  %04d   |  %05d    |\r\n", cell(r, 1),
                  cell(r, 2), cell(r, 3), cell(r + 3, 1), cell(r + 3, 2), cell(r + 3, 3));
    EXPECT_NE(protocol.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(p_->Shown("StaticText2"), "");
  EXPECT_TRUE(p_->Dialogs.Boxes.empty());
}

// The grid's menu, reached by keyboard, opens the chart; it follows the points as they are
// taken and deleted; the finished table goes out as CSV through the same menu.
TEST_F(TankCalibration, TheChartFollowsThePointsAndTheTableGoesOutAsCsv) {
  for (const auto& [edit, value] : kHeader) p_->TypeInto(edit, value);
  p_->Focus("Edit7");
  p_->ClickWidget("BitBtn9");
  ASSERT_EQ(p_->Shown("BitBtn9"), "Закончить тарировку") << p_->Shown("StaticText2");

  gui::TableMenu& tools = *p_->Window.TableTools();
  auto* grid = qobject_cast<QAbstractItemView*>(p_->Window.WidgetFor("StringGrid1"));
  ASSERT_NE(grid, nullptr);
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_TRUE(tools.Menu()->isVisible());
  EXPECT_FALSE(tools.ChartAction()->isEnabled());  // no point yet
  QTest::keyClick(tools.Menu(), Qt::Key_Escape);

  Accept(1);
  QTest::keyClick(grid, Qt::Key_Menu);
  ASSERT_TRUE(tools.Menu()->isVisible());
  ASSERT_TRUE(tools.ChartAction()->isEnabled());
  QTest::keyClick(tools.Menu(), Qt::Key_Return);  // the first item: the chart
  ASSERT_NE(tools.Chart(), nullptr);
  const gui::TableChart& byF = tools.Chart()->Chart(gui::ChartAxis::Frequency);
  EXPECT_EQ(byF.Line()->points(), QList<QPointF>{QPointF(28000, 0)});

  for (int point = 2; point <= 4; ++point) {
    FillTo(10 * (point - 1));
    Accept(point);
    ASSERT_EQ(byF.Line()->points().size(), point);
    EXPECT_EQ(byF.Line()->points().last(), QPointF(28000 - 400 * (point - 1), 10 * (point - 1)));
  }
  EXPECT_TRUE(byF.Breaks()->points().isEmpty());

  p_->Dialogs.AnswerTo["Вы хотите удалить строки начиная с 4?"] = true;
  p_->ClickGridRow("StringGrid1", 4);
  p_->ClickWidget("BitBtn7");
  EXPECT_EQ(byF.Line()->points().size(), 3);
  Finish();
  EXPECT_EQ(byF.Line()->points().size(), 3);

  const fs::path csv = folder_.Path() / "export.csv";
  p_->Dialogs.SaveFiles.push_back(csv.string());
  tools.CsvAction()->trigger();
  ASSERT_EQ(p_->Dialogs.SaveProposals.size(), 1u);
  EXPECT_EQ(p_->Dialogs.SaveProposals[0], (folder_.Path() / "ТАБЛИЦЫ" / "T_А123ВС.csv").string());
  std::string expected = "Код уровня N,Объем (л),Частота F\r\n";
  auto cell = [&](int row, int col) {
    return std::to_string(std::stoi(p_->GridCell("StringGrid1", row, col)));
  };
  for (int r = 1; r <= 3; ++r)
    expected += cell(r, 2) + "," + cell(r, 1) + "," + cell(r, 3) + "\r\n";
  EXPECT_EQ(test::ReadFileBytes(csv), expected);
  EXPECT_TRUE(p_->Dialogs.Boxes.empty());
}

TEST_F(TankCalibration, AnInterruptedCalibrationGoesOnFromItsFileAfterARestart) {
  for (const auto& [edit, value] : kHeader) p_->TypeInto(edit, value);
  p_->Focus("Edit7");
  p_->ClickWidget("BitBtn9");
  Accept(1);
  FillTo(10);
  Accept(2);
  FillTo(20);
  Accept(3);

  // The program ends and is started again; the simulator keeps serving the port.
  p_.reset();
  StartProgram(20);
  p_->Dialogs.Files.push_back((folder_.Path() / "ТАБЛИЦЫ" / "T_А123ВС.tar").string());
  p_->ClickWidget("BitBtn6");
  ASSERT_EQ(p_->Shown("BitBtn9"), "Закончить тарировку") << p_->Shown("StaticText2");
  for (const auto& [edit, value] : kHeader) {
    EXPECT_EQ(qobject_cast<QLineEdit*>(p_->Window.WidgetFor(edit))->text().toStdString(), value);
  }
  EXPECT_EQ(p_->GridCell("StringGrid1", 3, 3), "27200");
  EXPECT_EQ(p_->Shown("StaticText4"), "4");

  FillTo(30);
  Accept(4);
  Finish();
  const std::string stored = StoredTable(4);
  EXPECT_NE(stored.find("4: F 26800, volume 30, slope 1638\n"), std::string::npos) << stored;
  EXPECT_EQ(test::ReadFileBytes(folder_.Path() / "ТАБЛИЦЫ" / "T_А123ВС.tar"),
            HeaderLines() + GridRowsAsFileLines(4));
}

}  // namespace
}  // namespace lot5::e2e
