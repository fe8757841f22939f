// Views of the tank table follow it: every path that changes the rows announces the change
// once, with the rows already in place, and refused changes announce nothing.
#include <filesystem>

#include "report/table_export.h"
#include "tank_fixture.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kHeader = {"АТП-5", "КамАЗ 5320", "А123ВС", "Иванов", "Петров"};

class TableFollow : public TankTest {
 protected:
  // Records the curve the table had at each announcement.
  void Watch() {
    f->TankTable.WatchTable([this] { seen.push_back(TankCurve(f->TankTable.Table)); });
  }
  // The curve of the rows, none out of order.
  static std::vector<TCurvePoint> Curve(const std::vector<Row>& rows) {
    std::vector<TCurvePoint> c;
    for (const Row& r : rows) c.push_back({r.LevelCode, r.Volume, r.Frequency, false});
    return c;
  }
  std::vector<std::vector<TCurvePoint>> seen;
};

TEST_F(TableFollow, StartAcceptDeleteEditAndContinueEachAnnounceTheNewRows) {
  StartAt(0);
  Watch();
  // A table on screen from an earlier calibration.
  std::vector<Row> rows = {{0, 0, 28000}, {10, 82, 27600}, {20, 164, 27200}};
  Continue(kHeader, rows);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.back(), Curve(rows));

  // Accepting a point.
  Fill(30);
  const Row taken = Reading(30);
  f->TankTab.BitBtn10.Click();
  ASSERT_EQ(seen.size(), 2u);
  rows.push_back(taken);
  EXPECT_EQ(seen.back(), Curve(rows));

  // Editing the second row's volume shifts it and the later rows.
  f->TankTab.StringGrid1.ClickRow(2);
  f->TankTab.BitBtn8.Click();
  f->TankTab.RxSpinEdit5.TypeText("15");
  f->TankTab.VrMediaButton3.Click();
  ASSERT_EQ(seen.size(), 3u);
  for (size_t i = 1; i < rows.size(); ++i) rows[i].Volume += 5;
  EXPECT_EQ(seen.back(), Curve(rows));

  // Deleting from the third row on.
  f->TankTab.StringGrid1.ClickRow(3);
  s.H.Dialogs.AnswerTo["Вы хотите удалить строки начиная с 3?"] = true;
  f->TankTab.BitBtn7.Click();
  ASSERT_EQ(seen.size(), 4u);
  rows.resize(2);
  EXPECT_EQ(seen.back(), Curve(rows));

  // Finishing (slopes only, the rows stay) announces nothing; a new calibration empties the
  // table.
  s.H.Dialogs.AnswerTo["Тарировка завершена?"] = true;
  f->TankTab.BitBtn9.Click();
  ASSERT_TRUE(s.RunUntil([&] { return !f->TankProcedure.TankCalibrationActive(); }, 30000));
  EXPECT_EQ(seen.size(), 4u);
  s.H.Dialogs.AnswerTo["Таблица с таким именем существует. Перезаписать?"] = true;
  f->TankTab.BitBtn9.Click();
  ASSERT_TRUE(f->TankProcedure.TankCalibrationActive()) << f->StatusLine.StaticText2.Caption();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_TRUE(seen.back().empty());
}

TEST_F(TableFollow, ARecalculatedTableIsAnnouncedWithItsNewFrequencies) {
  StartAt(0);
  const std::vector<Row> rows = {{0, 10, 14000}, {50, 500, 9000}, {100, 1000, 4100}};
  Continue(kHeader, rows);
  Watch();
  f->TankTab.BitBtn15.Click();           // "Замена датчика"
  f->ReplacementPanel.BitBtn17.Click();  // "Ручной"
  f->ReplacementPanel.RxSpinEdit6.TypeText("15000");
  f->ReplacementPanel.RxSpinEdit7.TypeText("4000");
  f->ReplacementPanel.VrMediaButton7.Click();
  f->ReplacementPanel.BitBtn18.Click();  // "Перерасчет таблицы"
  ASSERT_EQ(seen.size(), 1u) << f->StatusLine.StaticText2.Caption();
  // The frequencies of the worked example for this table and pair.
  EXPECT_EQ(seen.back(), Curve({{0, 10, 14892}, {50, 500, 9515}, {100, 1000, 4246}}));
}

TEST_F(TableFollow, RefusedChangesAnnounceNothing) {
  StartAt(0);
  std::vector<Row> rows = {{0, 0, 28000}, {10, 82, 27600}, {20, 164, 27200}};
  Continue(kHeader, rows);
  Watch();
  // The same reading again: the frequency does not fall, the point is refused.
  Fill(20);
  f->TankTab.BitBtn10.Click();
  f->TankTab.BitBtn10.Click();
  EXPECT_TRUE(seen.empty());
  // Deleting answered No.
  f->TankTab.StringGrid1.ClickRow(2);
  f->TankTab.BitBtn7.Click();
  // The table file cannot be replaced: neither a deletion nor an edit is made.
  fs::remove(TableFile("А123ВС"));
  fs::create_directories(TableFile("А123ВС") / "x");
  s.H.Dialogs.AnswerTo["Вы хотите удалить строки начиная с 2?"] = true;
  f->TankTab.BitBtn7.Click();
  f->TankTab.BitBtn8.Click();
  f->TankTab.RxSpinEdit5.TypeText("15");
  f->TankTab.VrMediaButton3.Click();
  EXPECT_TRUE(seen.empty());
  // A table file that is no table.
  const fs::path bad = Tables() / "bad.tar";
  WriteFileBytes(bad, " 0\r\n");
  EXPECT_EQ(f->TankFile.LoadTankFile(bad.string()), TTankLoad::BadFile);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace lot5::test
