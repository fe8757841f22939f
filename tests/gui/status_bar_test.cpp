// The status bar under the window, the number search's "Стоп" in it, the window's remembered
// place across two lifetimes, and F1 in every window of the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <memory>
#include <optional>

#include "gui/bus_scan_dialog.h"
#include "gui/exchange_log_window.h"
#include "gui/field_tools.h"
#include "gui/table_chart.h"
#include "gui/table_menu.h"
#include "gui/window_menu.h"
#include "support/scripted_sensor.h"
#include "window_fixture.h"

namespace lot5::gui {
namespace {

// Three fixtures drive the real main window and read the results back from its widgets. The status
// bar tests start a number search or report an outcome, then compare the strip's text, accessible
// name and button, with waiting done on a virtual clock. The placement tests build whole programs
// one after another, or side by side, on a single temporary folder, so the settings saved there
// are the only state that passes between them. The help tests press F1 in one window after another
// and expect the guide to open above it.
class StatusBarTest : public WindowFixture {
 protected:
  QLabel* Message() { return window.StatusBar()->Message(); }
  QPushButton* Stop() { return window.StatusBar()->StopButton(); }
};

TEST_F(StatusBarTest, TheSearchShowsItsProgressAndStopsAtTheButton) {
  test::ScriptedSensor sensor(h);
  // With no answers coming back the search never finds a number, so it keeps stepping and is still
  // running when the button is pressed.
  sensor.Silent = true;
  form.FormCreate();
  Show();
  clock.RunFor(400);
  EXPECT_FALSE(Stop()->isVisible());
  QTest::mouseClick(Widget("VrShadowButton1"), Qt::LeftButton);
  const int64_t sentAt0 = clock.Now();
  // One number takes 310 ms, so 310 · 17 = 5270 ms after the click the search, which begins at №
  // 0, has just reached № 17. The 74.08 s left are shown rounded up, as 1 min 15 s.
  clock.RunUntil(sentAt0 + 310 * 17);
  // 300 + (255 − 17) · 310 = 74 080 ms left.
  EXPECT_EQ(Message()->text(), "Поиск № ДУ: проверяется № 17, осталось 1 мин 15 с");
  EXPECT_EQ(Message()->accessibleName(), Message()->text());
  EXPECT_EQ(Message()->accessibleDescription(), "Строка состояния");
  ASSERT_TRUE(Stop()->isVisible());
  EXPECT_EQ(Stop()->accessibleName(), "Стоп");
  // Taken while the button is visible and compared after it hides: the strip must keep its height,
  // or the window's contents would shift whenever a search starts or ends.
  const int stripHeight = window.StatusBar()->height();
  const size_t sent = port.Sent.size();
  QTest::mouseClick(Stop(), Qt::LeftButton);
  EXPECT_TRUE(Message()->text().startsWith("Поиск № ДУ остановлен на № 17, ")) << Message()->text().toStdString();
  EXPECT_FALSE(Stop()->isVisible());
  EXPECT_EQ(window.StatusBar()->height(), stripHeight);
  EXPECT_TRUE(Widget("VrShadowButton1")->isVisible());
  // 60 000 ms would cover about 193 more numbers of the 238 left, so an unstopped search would
  // still be sending and the count of sent requests would grow.
  clock.RunFor(60000);
  EXPECT_EQ(port.Sent.size(), sent);
}

TEST_F(StatusBarTest, ALongPathGivesWayInItsMiddleAndTheWholeTextIsRead) {
  form.FormCreate();
  Show();
  const std::string path = "/" + std::string(40, 'x') + "/" + std::string(40, 'y') + "/T_А123ВС.tar";
  form.Outcomes.Tell(kOutcomeFileSaved + path);
  // The outcome's text already carries the time stamp. The label shortens only what is drawn,
  // while the tooltip and the accessible name keep this full string.
  const QString whole = QString::fromStdString(form.Outcomes.Text());
  EXPECT_EQ(Message()->accessibleName(), whole);
  EXPECT_EQ(Message()->toolTip(), whole);
  EXPECT_NE(Message()->text(), whole);
  EXPECT_TRUE(Message()->text().startsWith("Файл сохранен: /x"));
  EXPECT_TRUE(Message()->text().endsWith("T_А123ВС.tar, 09:00:00"));
}

// ---- the remembered window

class RememberedWindow : public ::testing::Test {
 protected:
  // A program on the folder with its window, created and shown where the settings put it.
  struct Program {
    // Members are built in the order harness, form, window, and destroyed in reverse. The window
    // therefore goes before the harness behind the form it refers to; keep this order.
    explicit Program(const std::filesystem::path& folder) : h(folder) {}
    test::Harness h;
    TForm1& form = h.Build();
    MainWindow window{form};
    void Start() {
      form.FormCreate();
      window.ShowPlaced();
      QCoreApplication::processEvents();
    }
  };
  test::TempFolder folder;
};

TEST_F(RememberedWindow, SizePlaceAndStateComeBackAtTheNextRun) {
  QRect closedAt;
  {
    // The inner scope destroys this program before the next one is built. If both were alive, the
    // second would count as another copy and open shifted instead of at the saved place.
    Program first(folder.Path());
    first.Start();
    first.window.setGeometry(40, 30, 720, first.window.minimumHeight() + 10);
    QCoreApplication::processEvents();
    closedAt = first.window.geometry();
    first.window.close();
  }
  {
    Program second(folder.Path());
    second.Start();
    EXPECT_EQ(second.window.geometry(), closedAt);
    EXPECT_FALSE(second.window.isMaximized());
    // Closed maximised: opened maximised, its normal place kept.
    second.window.showMaximized();
    QCoreApplication::processEvents();
    second.window.close();
    // The saved window is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(second.form.App.Settings.Window);
    EXPECT_TRUE(second.form.App.Settings.Window->Maximized);
    EXPECT_EQ(second.form.App.Settings.Window->Normal,
              (TWindowRect{closedAt.x(), closedAt.y(), closedAt.width(), closedAt.height()}));
  }
  Program third(folder.Path());
  third.Start();
  EXPECT_TRUE(third.window.isMaximized());
}

TEST_F(RememberedWindow, NeverBelowTheDesignedSizeAndASecondCopyOpensBeside) {
  {
    Program first(folder.Path());
    first.Start();
    // 300 × 200 is smaller than the window's minimum. The next run must keep the position (50, 20)
    // and raise only the size.
    first.form.App.RememberWindow({{50, 20, 300, 200}, false});
  }
  Program first(folder.Path());
  first.Start();
  EXPECT_EQ(first.window.geometry(),
            QRect(QPoint(50, 20), first.window.minimumSize()));
  // While this one is open, another copy on the same settings opens a title bar lower right.
  Program second(folder.Path());
  second.Start();
  const int t = second.window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
  // With a zero height the check below would also pass for a copy opened exactly on top of the
  // first.
  EXPECT_GT(t, 0);
  EXPECT_EQ(second.window.geometry().topLeft(), QPoint(50 + t, 20 + t));
}

// ---- F1

class HelpKey : public WindowFixture {
 protected:
  void SetUp() override {
    form.FormCreate();
    // The chart and the export dialog open only for a table that has rows.
    Fill(3);
    Show();
  }
  // F1 pressed in the widget opens the guide, above whatever holds the program.
  void ExpectGuideFrom(QWidget* w, const char* where) {
    ASSERT_NE(w, nullptr) << where;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window())) << where;
    // A guide left open by an earlier step would pass the visibility check without the key having
    // done anything.
    if (QTextBrowser* old = window.Menus()->Guide()) old->close();
    QCoreApplication::processEvents();
    QTest::keyClick(w, Qt::Key_F1);
    QTextBrowser* guide = window.Menus()->Guide();
    ASSERT_NE(guide, nullptr) << where;
    EXPECT_TRUE(guide->isVisible()) << where;
    // A dialog that holds the program does not hold the guide.
    QWidget* modal = QApplication::activeModalWidget();
    // A modal dialog blocks input to other windows, so the guide is usable only if no modal window
    // is active or the guide is itself the active one.
    EXPECT_TRUE(modal == nullptr || modal == guide) << where;
    guide->close();
    QCoreApplication::processEvents();
  }
};

TEST_F(HelpKey, F1OpensTheGuideFromEveryWindow) {
  ExpectGuideFrom(Widget("StringGrid1"), "the main window");
  window.TableTools()->ShowChart();
  ExpectGuideFrom(window.TableTools()->Chart(), "the chart");
  window.TableTools()->Chart()->close();
  ExpectGuideFrom(ShowExchangeLog(window), "the log");
  ShowExchangeLog(window)->close();
  BusScanDialog* scan = OpenBusScan(window);
  ExpectGuideFrom(scan, "the scan dialog");
  scan->close();
  window.TableTools()->ExportTable();
  ExpectGuideFrom(window.TableTools()->ExportDialog(), "the export dialog");
  window.TableTools()->ExportDialog()->close();
  window.Menus()->ShowAbout();
  ExpectGuideFrom(window.Menus()->About(), "the about box");
  window.Menus()->About()->close();
  QMessageBox box(QMessageBox::Warning, "ВНИМАНИЕ!", "Перезаписать?",
                  QMessageBox::Yes | QMessageBox::No, &window);
  // Unlike exec(), open() returns at once, which lets the test send F1 while the box is still up.
  box.open();
  ExpectGuideFrom(&box, "a message box");
  box.close();
  // The guide itself: F1 there keeps it open.
  window.Menus()->ShowGuide();
  QTest::keyClick(window.Menus()->Guide(), Qt::Key_F1);
  EXPECT_TRUE(window.Menus()->Guide()->isVisible());
}

}  // namespace
}  // namespace lot5::gui
