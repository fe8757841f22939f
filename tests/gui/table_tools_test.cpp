// The tank grid's context menu offscreen: reached by keyboard and mouse, its items named and
// disabled without a table; the chart window following the table; the table's exports read
// back; pictures of the chart for review.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "gui/export_dialog.h"
#include "gui/main_window.h"
#include "gui/qt_platform.h"
#include "gui/table_chart.h"
#include "gui/table_menu.h"
#include "support/fakes.h"
#include "table_tools_fixture.h"

namespace lot5::gui {
namespace {

namespace fs = std::filesystem;

// The same menu is opened twice, first without a table and then with three rows. Names and states
// are read through Qt's accessibility interface, so the test sees what a screen reader would get
// and not just the QAction properties.
TEST_F(TableToolsTest, MenuKeyAndShiftF10OpenTheMenuWithNamedItemsDisabledWithoutATable) {
  Show();
  QAbstractItemView* grid = Grid();
  ASSERT_NE(grid, nullptr);
  grid->setFocus();
  QMenu* menu = Tools().Menu();
  const QStringList names = {"График тарировки", "Экспорт в CSV…", "Экспорт таблицы…",
                             "Протокол в PDF…", "Печать протокола…"};

  QTest::keyClick(grid, Qt::Key_Menu);
  ASSERT_TRUE(menu->isVisible());
  auto items = AccessibleItems();
  // Asserted, not just expected, because the loop below indexes both lists from 0 to 4.
  ASSERT_EQ(items.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(items[i].first, names[i]);
    EXPECT_FALSE(items[i].second) << names[i].toStdString();
  }
  // Enter on a disabled menu opens nothing.
  QTest::keyClick(menu, Qt::Key_Return);
  // Chart() stays null until a chart has been opened, so null here proves that Enter triggered
  // nothing.
  EXPECT_EQ(Tools().Chart(), nullptr);
  // Closed so that the visibility check after Shift+F10 cannot pass on the menu the first key left
  // open.
  menu->hide();

  // Fill both writes the rows and announces the change; the announcement is what lets the items
  // become enabled.
  Fill(3);
  QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_TRUE(menu->isVisible());
  items = AccessibleItems();
  ASSERT_EQ(items.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(items[i].second) << names[i].toStdString();
  // The first item is active: Enter opens the chart window.
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_FALSE(menu->isVisible());
  ASSERT_NE(Tools().Chart(), nullptr);
  EXPECT_TRUE(Tools().Chart()->isVisible());
  EXPECT_EQ(Tools().Chart()->windowTitle(), QString("График тарировки"));
  // A modal chart would block the main window while the operator goes on filling the table.
  EXPECT_FALSE(Tools().Chart()->isModal());
}

TEST_F(TableToolsTest, RightClickOpensTheMenuAndItsItemsFollowTheTable) {
  Show();
  QWidget* viewport = Grid()->viewport();
  // The event goes straight to the viewport, the child of an item view that lies under the
  // pointer. It carries the same point twice, in viewport and in global coordinates.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20),
                          viewport->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(viewport, &click);
  QMenu* menu = Tools().Menu();
  ASSERT_TRUE(menu->isVisible());
  EXPECT_FALSE(Tools().CsvAction()->isEnabled());
  // A table taken while the menu is open enables the items; an emptied one disables them.
  Fill(1);
  EXPECT_TRUE(Tools().CsvAction()->isEnabled());
  // Fill(0) only sets PointCount to 0 and announces it; the cells of row 0 keep their values. The
  // items therefore have to follow the count, not the contents.
  Fill(0);
  EXPECT_FALSE(Tools().PrintAction()->isEnabled());
  menu->hide();
}

// One chart window stays open while rows are added, edited, deleted and loaded. The two chart
// references are taken once, so the updates must reach those same objects.
TEST_F(TableToolsTest, ChartFollowsTheTableAndMarksPointsOutOfOrder) {
  Fill(3);
  Tools().ChartAction()->trigger();
  ChartWindow* w = Tools().Chart();
  ASSERT_NE(w, nullptr);
  const TableChart& byCode = w->Chart(ChartAxis::LevelCode);
  const TableChart& byF = w->Chart(ChartAxis::Frequency);
  // Each point is (code or frequency, volume): row 1 of Fill(3) gives (140, 10) here and (29800,
  // 10) on the frequency chart.
  EXPECT_EQ(byCode.Line()->points(), Points({{100, 0}, {140, 10}, {180, 20}}));
  EXPECT_EQ(byCode.Points()->points(), byCode.Line()->points());
  EXPECT_EQ(byF.Line()->points(), Points({{30000, 0}, {29800, 10}, {29600, 20}}));
  EXPECT_TRUE(byCode.Breaks()->points().isEmpty());

  // A row added and announced, as accepting a point does (the paths' own announcements are
  // tested in the core).
  TTankTable& t = form.TankTable.Table;
  // The cells of the fourth row are written before PointCount takes it in, and the change is
  // announced once both are consistent.
  t.Volume[3] = 30;
  t.LevelCode[3] = 220;
  t.Frequency[3] = 29700;  // not below the previous one
  t.PointCount = 4;
  form.TankTable.TableChanged();
  EXPECT_EQ(byCode.Line()->points().size(), 4);
  // The code itself rises from 180 to 220; only the frequency breaks the order, with 29700 after
  // 29600. A row that breaks the order is marked on both charts, so the same row can be found on
  // either.
  EXPECT_EQ(byCode.Breaks()->points(), Points({{220, 30}}));
  EXPECT_EQ(byF.Breaks()->points(), Points({{29700, 30}}));
  EXPECT_TRUE(w->View(ChartAxis::LevelCode)->accessibleDescription().contains("4"));

  // A volume edited: this row and the later ones shift.
  t.Volume[2] = 25;
  // The test writes the arrays directly, so the shift of the later row by the same 5 litres is
  // done by hand.
  t.Volume[3] = 35;
  form.TankTable.TableChanged();
  EXPECT_EQ(byCode.Line()->points(), Points({{100, 0}, {140, 10}, {180, 25}, {220, 35}}));

  // Rows deleted from the third on.
  t.PointCount = 2;
  form.TankTable.TableChanged();
  EXPECT_EQ(byCode.Line()->points(), Points({{100, 0}, {140, 10}}));
  EXPECT_TRUE(byCode.Breaks()->points().isEmpty());

  // A table file loaded.
  const fs::path file = folder.Path() / "loaded.tar";
  // Six leading lines, then volume, code and frequency in each row: "00040 0210 29000" becomes the
  // point (29000, 40) on the frequency chart.
  test::WriteFileBytes(file,
                       " 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n 10\r\n"
                       "00000 0050 31000\r\n00010 0090 30500\r\n00020 0130 30000\r\n"
                       "00030 0170 29500\r\n00040 0210 29000\r\n");
  // No TableChanged call follows here: the load has to reach the open chart by itself.
  ASSERT_EQ(form.TankFile.LoadTankFileIntoGrid(file.string()), TTankLoad::Loaded);
  EXPECT_EQ(byF.Line()->points().size(), 5);
  EXPECT_EQ(byF.Line()->points().last(), QPointF(29000, 40));
  EXPECT_EQ(byCode.Line()->points().first(), QPointF(50, 0));

  // The axes hold every point.
  for (const TableChart* c : {&byCode, &byF}) {
    auto* x = qobject_cast<QValueAxis*>(c->Chart()->axes(Qt::Horizontal).first());
    auto* y = qobject_cast<QValueAxis*>(c->Chart()->axes(Qt::Vertical).first());
    for (const QPointF& p : c->Line()->points()) {
      EXPECT_TRUE(p.x() >= x->min() && p.x() <= x->max());
      EXPECT_TRUE(p.y() >= y->min() && p.y() <= y->max());
    }
    EXPECT_FALSE(x->titleText().isEmpty());
    EXPECT_EQ(y->titleText(), QString("Объем, л"));
  }
}

// The level code axis runs over the sensor's code range that holds the table (1024, 2048 or
// 4096 codes: codes 0..1023, 0..2047, 0..4095), not up to a rounded number beyond it.
TEST(TableChartAxis, TheLevelCodeAxisIsTheCodeRangeThatHoldsTheTable) {
  const std::pair<int, double> rows[] = {
      {300, 1024}, {1023, 1024}, {1024, 2048}, {2047, 2048}, {2048, 4096}, {4095, 4096}};
  for (const auto& [highest, end] : rows) {
    TableChart chart(ChartAxis::LevelCode);
    chart.Show({{0, 0, 28000, false}, {highest / 2, 100, 20000, false}, {highest, 200, 12000, false}});
    auto* x = qobject_cast<QValueAxis*>(chart.Chart()->axes(Qt::Horizontal).first());
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->min(), 0) << highest;
    EXPECT_EQ(x->max(), end) << highest;
    EXPECT_EQ(x->tickCount(), 9) << highest;
  }
  // A code beyond every range, as only a file edited by hand holds: the axis still holds it.
  TableChart chart(ChartAxis::LevelCode);
  chart.Show({{0, 0, 28000, false}, {5000, 100, 20000, false}});
  auto* x = qobject_cast<QValueAxis*>(chart.Chart()->axes(Qt::Horizontal).first());
  EXPECT_GE(x->max(), 5000);
}

TEST_F(TableToolsTest, PicturesOfTheChartWindowForReview) {
  Fill(20);
  // Row 11 has frequency 27800, so row 12 becomes 27850 instead of 27600. Row 13 is 27400, below
  // it again, which leaves exactly one break.
  form.TankTable.Table.Frequency[12] = form.TankTable.Table.Frequency[11] + 50;  // a misread point
  form.TankTable.TableChanged();
  Tools().ShowChart();
  ChartWindow* w = Tools().Chart();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  ASSERT_TRUE(QDir().mkpath(kScreenshots));
  EXPECT_TRUE(w->grab().save(kScreenshots + "/chart_code.png"));
  // grab() draws the window as it stands, so the second tab has to be brought forward before its
  // picture is taken.
  w->Tabs()->setCurrentIndex(1);
  EXPECT_TRUE(w->grab().save(kScreenshots + "/chart_frequency.png"));
  // Row 12 has code 100 + 40·12 = 580 and volume 120; the mark appears on the code chart although
  // only the frequency is out of order.
  EXPECT_EQ(w->Chart(ChartAxis::LevelCode).Breaks()->points(), Points({{580, 120}}));
}

TEST_F(TableToolsTest, WithAnEmptyTableTheItemsDoNothing) {
  for (QAction* a : {Tools().ChartAction(), Tools().CsvAction(), Tools().ExportAction(),
                     Tools().PdfAction(), Tools().PrintAction()}) {
    EXPECT_FALSE(a->isEnabled());
  }
  int asked = 0;
  // Stands in for the print dialog: the comma expression counts the request and then returns
  // false, so printing would not go on even if it were asked for.
  Tools().ChoosePrinter = [&](QPrinter&) { return ++asked, false; };
  // The methods are called directly, past the disabled actions, because each has to refuse an
  // empty table on its own. No dialog, chart or printer request may result.
  Tools().ExportTable();
  EXPECT_EQ(Tools().ExportDialog(), nullptr);
  Tools().ShowChart();
  Tools().SaveProtocolPdf();
  Tools().PrintProtocol();
  EXPECT_EQ(Tools().Chart(), nullptr);
  EXPECT_TRUE(dialogs.SaveDialogs.empty());
  EXPECT_EQ(asked, 0);
}

// Each format written through the window from a ten-row table reads back into that table.
TEST_F(TableToolsTest, EachExportFormatReadsBackIntoTheTable) {
  Show();
  Fill(10);
  FillHeader();
  // (N, litres) of the table: code 100 + 40 i, volume 10 i.
  std::vector<std::pair<int, double>> table;
  for (int i = 0; i < 10; ++i) table.emplace_back(100 + 40 * i, 10 * i);

  // Turns the bytes of any format into (N, litres) rows, so that one comparison serves them all.
  // It uses EXPECT_ checks because the ASSERT_ macros return without a value and cannot stand in a
  // function that returns rows.
  const auto readBack = [](TExportFile kind, const QByteArray& bytes) {
    std::vector<std::pair<int, double>> rows;
    const QString text = QString::fromUtf8(bytes);
    // Skipping empty parts drops the piece after a final line end, which would otherwise count as
    // a row.
    QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
    if (kind == TExportFile::SpreadsheetCsv) {
      EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));  // the byte order mark
      // takeFirst also removes the heading, leaving only table rows for the loop. The mark is
      // taken out before the comparison because its bytes were already checked above.
      EXPECT_EQ(lines.takeFirst().remove(QChar(0xFEFF)),
                QString("Код уровня N;Объем (л);Частота F"));
      for (const QString& line : lines) {
        const QStringList cells = line.split(';');  // three columns
        EXPECT_EQ(cells.size(), 3) << line.toStdString();
        rows.emplace_back(cells[0].toInt(), QString(cells[1]).replace(',', '.').toDouble());
      }
    } else if (kind == TExportFile::Pairs) {
      for (const QString& line : lines) {
        const QStringList cells = line.split('\t');
        EXPECT_EQ(cells.size(), 2) << line.toStdString();
        rows.emplace_back(cells[0].toInt(), cells[1].toDouble());
      }
    } else {
      const QJsonArray items = QJsonDocument::fromJson(text.toUtf8()).array();
      for (const QJsonValue& v : items) {
        const QJsonObject o = v.toObject();
        if (kind == TExportFile::JsonPoints) {
          rows.emplace_back(o["in"].toInt(), o["out"].toDouble());
        } else {
          // This form stores a line for each x, so the volume is a·x + b. For x = 140, a = 0.25
          // and b = -25 give 10 litres, the volume of row 1.
          rows.emplace_back(o["x"].toInt(), o["a"].toDouble() * o["x"].toInt() + o["b"].toDouble());
        }
      }
    }
    return rows;
  };

  const QString tables = QString::fromStdString(form.App.Folders.TablesFolder);
  // A format added to TableFormats is tested here without further change, but readBack must know
  // its layout: any kind it does not name is read as x, a, b items.
  for (size_t k = 0; k < TableFormats().size(); ++k) {
    const TExportFile kind = TableFormats()[k].Kind;
    SCOPED_TRACE(TableFormats()[k].Caption);
    Tools().ExportAction()->trigger();
    auto* dialog = qobject_cast<TableExportDialog*>(Tools().ExportDialog());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->Warning().isEmpty());
    // The buttons are named by position in TableFormats, so the dialog and this loop must use the
    // same order.
    auto* choice = dialog->findChild<QRadioButton*>(QString("ExportFormat%1").arg(k));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->accessibleName(), QString::fromUtf8(TableFormats()[k].Caption));
    QTest::mouseClick(choice, Qt::LeftButton);
    EXPECT_EQ(dialog->Format(), kind);
    const QString path = tables + QString("out%1").arg(k);
    // The answer is queued before Save is pressed, because the file is asked for and written
    // during that click.
    dialogs.SaveFiles.push_back(path.toStdString());
    QTest::mouseClick(dialog->findChild<QPushButton*>("ExportSave"), Qt::LeftButton);
    EXPECT_EQ(dialogs.SaveDialogs.back().Folder, tables.toStdString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto rows = readBack(kind, file.readAll());
    ASSERT_EQ(rows.size(), table.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].first, table[i].first);
      // The a·x + b form yields the volume by arithmetic, so the values are compared within a
      // tolerance.
      EXPECT_NEAR(rows[i].second, table[i].second, 0.001);
    }
  }

  // A level code that does not rise is named before anything is written; cancelling writes
  // nothing.
  form.TankTable.Table.LevelCode[4] = form.TankTable.Table.LevelCode[3];
  // Index 4 now holds 220, the same code as index 3. Equal counts as not rising, and the message
  // counts rows from 1, hence row 5.
  form.TankTable.TableChanged();
  Tools().ExportAction()->trigger();
  auto* dialog = qobject_cast<TableExportDialog*>(Tools().ExportDialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Warning(), QString("Внимание! Код уровня N не растет в строке 5. Таблица "
                                       "будет записана как есть; платформа может ее не принять."));
  // Taken after the loop's own saves, so only a request caused by Cancel could change it.
  const size_t asked = dialogs.SaveDialogs.size();
  QTest::mouseClick(dialog->findChild<QPushButton*>("ExportCancel"), Qt::LeftButton);
  EXPECT_EQ(dialogs.SaveDialogs.size(), asked);
}

// The real save dialog: opened in the proposed folder with the proposed name; a name typed
// without an extension gets the filter's.
TEST(QtSaveDialog, OpensOnTheProposalAndAddsTheFiltersExtension) {
  test::TempFolder folder;
  const QString dir = QString::fromStdString(folder.Path().string());
  QtDialogs dialogs;
  QString shownDir, shownName;
  int tries = 0;
  // ChooseSaveFile does not return until the dialog closes, so the timer works from inside the
  // dialog's event loop: it looks for the dialog, notes what it shows and answers it.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d) {
      // 500 tries at 10 ms give the dialog about five seconds to appear.
      if (++tries > 500) poll.stop();  // the dialog never came: the result shows it
      return;
    }
    poll.stop();
    shownDir = d->directory().absolutePath();
    shownName = QFileInfo(d->selectedFiles().value(0)).fileName();
    // The object name of the name field in Qt's own file dialog. If it is not found, the proposed
    // name stays and the last check fails.
    auto* name = d->findChild<QLineEdit*>("fileNameEdit");
    if (name) name->setText("fleet");
    // accept is protected in QFileDialog, so it is called by name; queued, it runs only after this
    // handler has returned.
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  poll.start(10);
  const auto chosen =
      dialogs.ChooseSaveFile("таблица CSV (*.csv)|*.csv", dir.toStdString() + "/", "T_А123ВС.csv");
  // Both sides go through QDir, so the trailing slash passed in the proposal makes no difference.
  EXPECT_EQ(shownDir, QDir(dir).absolutePath());
  EXPECT_EQ(shownName, QString("T_А123ВС.csv"));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(QString::fromStdString(*chosen), QDir(dir).absoluteFilePath("fleet.csv"));
}

}  // namespace
}  // namespace lot5::gui
