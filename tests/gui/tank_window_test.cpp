// A table file loaded into the real window's grid, offscreen.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "gui/main_window.h"
#include "gui/widgets.h"
#include "support/fakes.h"

namespace lot5::gui {
namespace {

TEST(TankWindow, ALoadedTableShowsItsLastRowsEvenAfterTheOperatorScrolledAway) {
  test::Harness h;
  TForm1& form = h.Start();
  MainWindow window(form);
  form.PageControl1.SetActivePage(&form.TankTab.TabSheet4);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* grid = qobject_cast<GridWidget*>(window.WidgetFor("StringGrid1"));
  ASSERT_NE(grid, nullptr);

  std::string text = " 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n 10\r\n";
  for (int i = 0; i < 10; ++i) text += "000" + std::to_string(10 + i) + " 0012 15480\r\n";
  const auto path = h.ProgramFolder() / "in.tar";
  test::WriteFileBytes(path, text);

  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    // The operator scrolls somewhere else first; the load brings rows 8 to 10 to the top.
    grid->verticalScrollBar()->setValue(100);
    ASSERT_EQ(form.TankTab.StringGrid1.TopRow(), 101);
    ASSERT_EQ(form.TankFile.LoadTankFileIntoGrid(path.string()), TTankLoad::Loaded);
    EXPECT_EQ(grid->rowAt(0), 7);
    EXPECT_EQ(grid->item(7, 0)->text(), QString("  8"));
    EXPECT_EQ(grid->item(9, 1)->text(), QString("   19"));
    EXPECT_EQ(grid->item(10, 1)->text(), QString(" "));
  }
}

}  // namespace
}  // namespace lot5::gui
