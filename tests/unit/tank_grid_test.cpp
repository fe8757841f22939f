// The tank table on the tank tab: the grid's cells, scrolling and the next point's fields.
#include <gtest/gtest.h>

#include "support/fakes.h"

namespace lot5 {
namespace {

using test::Harness;

// Checks how the tank table in memory appears on the tab and how the fields for the next point are
// filled. Tests write points into the table, call the grid's methods and read back cells, top row,
// captions and editor limits. Table index i is shown in grid row i + 1, because row 0 holds the
// headings. Changing the table does not by itself fill the cells here: a row appears after
// ShowTankRow, and scrolling and the next point work from the table's point count.
class TankGrid : public ::testing::Test {
 protected:
  TankGrid() : f(h.Start()) {}

  void SetRows(std::initializer_list<TTankPoint> rows) {
    test::SetTableRows(f.TankTable.Table, rows);
  }
  std::vector<std::string> GridRow(int row) const {
    std::vector<std::string> cells;
    for (int c = 0; c < 4; ++c) cells.push_back(f.TankTab.StringGrid1.Cell(c, row));
    return cells;
  }

  // Must stay before f, which is bound during construction to the form that h starts.
  Harness h;
  TForm1& f;
};

TEST_F(TankGrid, StartsWithHeadingsOnlyAndNoPointShown) {
  EXPECT_EQ(GridRow(0), (std::vector<std::string>{"  N ", "Объем", "Code N", "F"}));
  EXPECT_EQ(f.TankTab.StringGrid1.ColCount(), 4);
  EXPECT_EQ(f.TankTab.StringGrid1.RowCount(), 255);
  EXPECT_EQ(f.TankTab.StringGrid1.TopRow(), 1);
  EXPECT_EQ(f.TankTab.StringGrid1.Row(), 1);
  // Cells start as empty strings, whereas ClearTankGrid leaves one space in each; the two states
  // are not equal in a comparison.
  for (int r = 1; r <= 254; ++r) EXPECT_EQ(GridRow(r), std::vector<std::string>(4)) << r;
  EXPECT_EQ(f.TankTable.Table.PointCount, 0);
  EXPECT_FALSE(f.TankProcedure.TankCalibrationActive());
  EXPECT_EQ(f.TankProcedure.SelectedRow(), 0);
  EXPECT_EQ(f.TankTab.StaticText4.Caption(), "");
  EXPECT_EQ(f.TankTab.StaticText5.Caption(), "");
  EXPECT_FALSE(f.TankTab.RxSpinEdit3.Visible());

  // Discreteness: 5..500 in steps of 5 from 10, by the buttons only.
  TSpinEdit& d = f.TankTab.RxSpinEdit8;
  EXPECT_EQ(f.TankGrid.Discreteness(), 10);
  EXPECT_EQ(d.MinValue(), 5);
  EXPECT_EQ(d.MaxValue(), 500);
  EXPECT_EQ(d.Increment(), 5);
  EXPECT_FALSE(d.EditorEnabled());
  // Typing is ignored because the editor is disabled, so the step up starts from 10 and gives 15,
  // not from 77.
  d.TypeText("77");
  d.StepUp();
  EXPECT_EQ(f.TankGrid.Discreteness(), 15);
}

TEST_F(TankGrid, RowsShowRightAlignedNumbersAndWideValuesWhole) {
  struct Case {
    int row;
    TTankPoint point;
    std::vector<std::string> cells;
  };
  // The columns are padded with blanks to 3, 5, 4 and 5 places. A wider value is shown whole, as
  // 12345 in the four-place column and 123456 in the last one.
  const Case cases[] = {
      {0, {0, 12, 15480, 0}, {"  1", "    0", "  12", "15480"}},
      {9, {25, 7, 30000, 0}, {" 10", "   25", "   7", "30000"}},
      {99, {1500, 1024, 980, 0}, {"100", " 1500", "1024", "  980"}},
      {253, {16383, 12345, 123456, 0}, {"254", "16383", "12345", "123456"}},
  };
  for (const Case& c : cases) {
    f.TankTable.Table.Volume[c.row] = c.point.Volume;
    f.TankTable.Table.LevelCode[c.row] = c.point.LevelCode;
    f.TankTable.Table.Frequency[c.row] = c.point.Frequency;
    f.TankGrid.ShowTankRow(c.row);
    EXPECT_EQ(GridRow(c.row + 1), c.cells) << c.row;
  }
  // The heading row is never written by a table row.
  EXPECT_EQ(GridRow(0), (std::vector<std::string>{"  N ", "Объем", "Code N", "F"}));
}

TEST_F(TankGrid, ClearingBlanksEveryDataRowAndKeepsTheHeadings) {
  SetRows({{0, 100, 30000, 0}, {10, 200, 29000, 0}});
  f.TankGrid.ShowTankRow(0);
  f.TankGrid.ShowTankRow(1);
  // Lies far below the two points in the table, so clearing must cover all data rows and not stop
  // at the point count.
  f.TankTab.StringGrid1.SetCell(2, 254, "x");
  f.TankGrid.ClearTankGrid();
  for (int r = 1; r <= 254; ++r) EXPECT_EQ(GridRow(r), std::vector<std::string>(4, " ")) << r;
  EXPECT_EQ(GridRow(0), (std::vector<std::string>{"  N ", "Объем", "Code N", "F"}));
}

TEST_F(TankGrid, ScrollingKeepsTheLastThreeRowsAtTheTop) {
  struct Case {
    int points;
    int topBefore;
    int afterLoad;    // ScrollTankGrid
    int afterAccept;  // ScrollTankGridToNewPoint
  };
  // After a load the top row is the point count less 2, but at least 1, so 10 points give 8. After
  // an accepted point the same rule applies from three points on; with fewer, the grid stays where
  // it was, here at 40.
  const Case cases[] = {
      {0, 40, 1, 40}, {1, 40, 1, 40}, {2, 40, 1, 40},     {3, 40, 1, 1},
      {10, 1, 8, 8},  {10, 8, 8, 8},  {254, 5, 252, 252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    f.TankTable.Table.PointCount = c.points;
    f.TankTab.StringGrid1.SetTopRow(c.topBefore);
    f.TankGrid.ScrollTankGrid();
    EXPECT_EQ(f.TankTab.StringGrid1.TopRow(), c.afterLoad);
    // Put back so that the second method is tested from the same start and not from the first
    // one's result.
    f.TankTab.StringGrid1.SetTopRow(c.topBefore);
    f.TankGrid.ScrollTankGridToNewPoint();
    EXPECT_EQ(f.TankTab.StringGrid1.TopRow(), c.afterAccept);
  }
}

TEST_F(TankGrid, NextPointOfAnEmptyTableIsOneWithVolumeZero) {
  // Both fields start the wrong way round, so the call has to switch each of them. The first
  // point's volume is fixed at 0 and shown as plain text; later points use the spin editor.
  f.TankTab.RxSpinEdit3.SetVisible(true);
  f.TankTab.StaticText5.SetVisible(false);
  f.TankGrid.PrepareNextPoint();
  EXPECT_EQ(f.TankTab.StaticText4.Caption(), "1");
  EXPECT_EQ(f.TankTab.StaticText5.Caption(), "0");
  EXPECT_TRUE(f.TankTab.StaticText5.Visible());
  EXPECT_FALSE(f.TankTab.RxSpinEdit3.Visible());
}

TEST_F(TankGrid, NextPointProposesTheLastVolumePlusTheDiscreteness) {
  struct Case {
    int discreteness;
    int32_t lastVolume;
    int64_t min, value;
  };
  // The lowest volume allowed is the last one plus 1, so volumes keep rising. The proposal is the
  // last one plus the discreteness, 20 + 10 = 30, held to the maximum: 16000 + 500 = 16500 becomes
  // 16383.
  const Case cases[] = {
      {10, 20, 21, 30},
      {5, 0, 1, 5},
      {500, 300, 301, 800},
      // The editor stops at 16383.
      {500, 16000, 16001, 16383},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastVolume);
    f.TankTab.RxSpinEdit8.SetValue(c.discreteness);
    SetRows({{0, 10, 30000, 0}, {c.lastVolume, 20, 29000, 0}});
    f.TankTable.Table.Volume[0] = 0;
    f.TankTab.StaticText5.SetVisible(true);
    f.TankTab.RxSpinEdit3.SetVisible(false);
    f.TankGrid.PrepareNextPoint();
    EXPECT_EQ(f.TankTab.StaticText4.Caption(), "3");
    EXPECT_EQ(f.TankTab.RxSpinEdit3.MinValue(), c.min);
    EXPECT_EQ(f.TankTab.RxSpinEdit3.MaxValue(), 16383);
    EXPECT_EQ(f.TankTab.RxSpinEdit3.Value(), c.value);
    EXPECT_TRUE(f.TankTab.RxSpinEdit3.Visible());
    EXPECT_FALSE(f.TankTab.StaticText5.Visible());
  }
}

TEST_F(TankGrid, AClickOnTheGridSelectsThatRow) {
  f.TankTab.StringGrid1.ClickRow(6);
  // The selection is the grid's row number, counted from 1, so the table index is one less. Before
  // any click it is 0, the heading row's number.
  EXPECT_EQ(f.TankProcedure.SelectedRow(), 6);
  f.TankTab.StringGrid1.ClickRow(1);
  EXPECT_EQ(f.TankProcedure.SelectedRow(), 1);
}

}  // namespace
}  // namespace lot5
