// The menu bar above the designed window, the window that grows, the replacement panel in the
// grid's place, and Qt's own dialogs in Russian; offscreen.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include "gui/main_window.h"
#include "gui/qt_platform.h"
#include "gui/table_chart.h"
#include "gui/table_menu.h"
#include "gui/widgets.h"
#include "gui/window_menu.h"
#include "window_fixture.h"

namespace lot5::gui {
namespace {

// Runs the whole window offscreen through the shared fixture and compares what Qt reports with
// tables of expected captions, shortcuts and rectangles. The tests act on the form model or on a
// menu action, then read the resulting widgets, so they cover the path from model to screen. Most
// call FormCreate first, since it sets the form up, and show the window before they check
// visibility or layout. Resizes are followed by processEvents so that pending layout is done
// before geometry is read. The last test needs no window and looks at dialogs built by Qt itself.
const QRegularExpression kCyrillic("[А-Яа-яЁё]");

class MenuBarTest : public WindowFixture {
 protected:
  WindowMenu& Menus() { return *window.Menus(); }
  // Measured at run time because the height follows the font and style; the layout tests add it to
  // the designed 631 pixels.
  int Bar() { return Menus().Bar()->height(); }

};

TEST_F(MenuBarTest, MenusNameTheirItemsAndRepeatTheGridMenu) {
  form.FormCreate();
  Show();
  struct Item {
    const char* caption;
    QKeySequence keys;
  };
  struct Menu {
    QMenu* menu;
    const char* title;
    std::vector<Item> items;
  };
  // Items stand in menu order with separators left out. An empty QKeySequence states that the item
  // has no shortcut, so one added by accident fails too.
  const Menu menus[] = {
      {Menus().FileMenu(),
       "Файл",
       {{"Экспорт в CSV…", QKeySequence("Ctrl+E")},
        {"Экспорт таблицы…", QKeySequence("Ctrl+Shift+E")},
        {"Протокол в PDF…", QKeySequence("Ctrl+Shift+P")},
        {"Печать протокола…", QKeySequence("Ctrl+P")},
        {"Выход", QKeySequence("Ctrl+Q")}}},
      {Menus().ViewMenu(),
       "Вид",
       {{"График тарировки", QKeySequence("Ctrl+G")},
        {"Журнал обмена", QKeySequence("Ctrl+L")},
        {"Ход уровня", QKeySequence("Ctrl+T")},
        {"Крупно", QKeySequence("Ctrl+K")}}},
      {Menus().CalibrationMenu(),
       "Тарировка",
       {{"Автоприем точек", QKeySequence()},
        {"Звук при приеме точки", QKeySequence()},
        {"Называть точку голосом", QKeySequence()}}},
      {Menus().SensorMenu(), "Датчик", {{"Сканировать шину…", QKeySequence("Ctrl+B")}}},
      {Menus().HelpMenu(),
       "Справка",
       {{"Руководство", QKeySequence("F1")}, {"О программе", QKeySequence()}}},
  };
  // The bar's titles as screen readers see them.
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(Menus().Bar());
  ASSERT_NE(bar, nullptr);
  QStringList titles;
  for (int i = 0; i < bar->childCount(); ++i) {
    // Children flagged invisible are dropped, so the list compared below holds just the titles on
    // view.
    if (!bar->child(i)->state().invisible) titles << bar->child(i)->text(QAccessible::Name);
  }
  EXPECT_EQ(titles, (QStringList{"Файл", "Вид", "Тарировка", "Датчик", "Справка"}));

  for (const Menu& m : menus) {
    SCOPED_TRACE(m.title);
    const auto items = AccessibleItems(m.menu);
    // Has to stop the test on a mismatch: the loop below uses one index for both lists and would
    // run past the end of the shorter one.
    ASSERT_EQ(items.size(), m.items.size());
    std::vector<QAction*> actions;
    for (QAction* a : m.menu->actions()) {
      // Separators are actions too. Without this filter, the actions after a separator would be
      // compared with the wrong row of the table.
      if (!a->isSeparator()) actions.push_back(a);
    }
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].first, QString(m.items[i].caption));
      EXPECT_EQ(actions[i]->shortcut(), m.items[i].keys) << m.items[i].caption;
    }
  }
  // The grid menu's own actions: disabled without a table, enabled with one, in both places.
  TableMenu& grid = *window.TableTools();
  const std::vector<QAction*> repeated = {grid.CsvAction(), grid.ExportAction(), grid.PdfAction(),
                                          grid.PrintAction()};
  for (size_t i = 0; i < repeated.size(); ++i) {
    // Compares pointers, not captions: the File menu must hold the very same QAction objects, so
    // enabling one shows in both menus. The raw action list is indexed here, so these four must
    // come first with no separator among them.
    EXPECT_EQ(Menus().FileMenu()->actions()[static_cast<int>(i)], repeated[i]);
  }
  EXPECT_EQ(Menus().ViewMenu()->actions()[0], grid.ChartAction());
  for (const auto& [name, enabled] : AccessibleItems(Menus().FileMenu())) {
    // Expects enabled to be true for the exit item and false for the others, as there is no table
    // yet.
    EXPECT_EQ(enabled, name == "Выход") << name.toStdString();
  }
  Fill(2);
  for (const auto& [name, enabled] : AccessibleItems(Menus().FileMenu())) {
    EXPECT_TRUE(enabled) << name.toStdString();
  }
  // The second member of the pair is the enabled flag; item 0 is the chart action checked above.
  EXPECT_TRUE(AccessibleItems(Menus().ViewMenu())[0].second);

}

TEST_F(MenuBarTest, KeyboardReachesTheMenusAndTheirItems) {
  form.FormCreate();
  Fill(3);
  Show();
  // F10 opens "Файл" whatever the keyboard layout; the shortcuts act from anywhere in the window.
  QTest::keyClick(&window, Qt::Key_F10);
  ASSERT_TRUE(Menus().FileMenu()->isVisible());
  // While a popup menu is open Qt does not pass shortcuts to the window behind it, so the menu
  // must go before Ctrl+G is sent.
  Menus().FileMenu()->hide();
  QTest::keyClick(&window, Qt::Key_G, Qt::ControlModifier);
  ASSERT_NE(window.TableTools()->Chart(), nullptr);
  EXPECT_TRUE(window.TableTools()->Chart()->isVisible());
  window.TableTools()->Chart()->close();
  // The chart was a window of its own and may have taken the activation. Window shortcuts fire in
  // the active window, so F1 has to wait until this one is active again.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_F1);
  ASSERT_NE(Menus().Guide(), nullptr);
  EXPECT_TRUE(Menus().Guide()->isVisible());
}

TEST_F(MenuBarTest, ExitClosesAsTheCloseBoxDoes) {
  Show();
  Menus().ExitAction()->trigger();
  // Without a reading stream the program ends at once with code 1, as on closing.
  EXPECT_EQ(process.ExitCode, 1);
  // The exit code is just recorded in process, and the test runs on; the window is expected to be
  // still up at this point.
  EXPECT_TRUE(window.isVisible());
}

TEST_F(MenuBarTest, AboutNamesTheVersionFoldersAndPorts) {
  ports.List = std::vector<PortEntry>{{"COM1", "/dev/ttyS0"}, {"COM3", "/dev/ttyUSB0"}};
  form.FormCreate();
  Menus().AboutAction()->trigger();
  ASSERT_NE(Menus().About(), nullptr);
  EXPECT_TRUE(Menus().About()->isVisible());
  EXPECT_EQ(Menus().About()->windowTitle(), QString("О программе"));
  EXPECT_EQ(Menus().About()->accessibleName(), QString("О программе"));
  const QString text = Menus().About()->Text();
  EXPECT_TRUE(text.contains("Версия: ")) << text.toStdString();
  const QString root = QString::fromStdString(folder.Path().string());
  // Each entry is appended straight to the root, which has no trailing slash. Folders must be
  // shown with a closing slash, the settings file without one.
  for (const char* sub : {"/ТАБЛИЦЫ/", "/КАЛИБРОВКА/", "/ПРОТОКОЛ/", "/Установки.ini", "/ports/"}) {
    EXPECT_TRUE(text.contains(root + sub)) << sub;
  }
  EXPECT_TRUE(text.contains("COM1 — /dev/ttyS0"));
  EXPECT_TRUE(text.contains("COM3 — /dev/ttyUSB0"));
  Menus().About()->close();
}

TEST_F(MenuBarTest, TheGuideIsShownWithItsPictures) {
  Menus().GuideAction()->trigger();
  QTextBrowser* guide = Menus().Guide();
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->isVisible());
  EXPECT_TRUE(guide->toPlainText().startsWith("Руководство оператора"));
  // Every picture the guide names loads.
  QTextDocument* doc = guide->document();
  int pictures = 0;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    // A picture in a QTextDocument is a fragment whose character format is an image format, so
    // walking all fragments of all blocks finds them without parsing the guide's source.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      if (!f.isImageFormat()) continue;
      ++pictures;
      const QString name = f.toImageFormat().name();
      const QVariant data = doc->resource(QTextDocument::ImageResource, QUrl(name));
      QImage image = data.value<QImage>();
      // The resource may come back as a ready image or as the file's raw bytes. In the second case
      // value<QImage>() gives a null image and the bytes are decoded here.
      if (image.isNull()) image = QImage::fromData(data.toByteArray());
      EXPECT_FALSE(image.isNull()) << name.toStdString();
    }
  }
  // Without this a guide with no pictures would pass, as the loop would have checked nothing.
  EXPECT_GT(pictures, 0);
  guide->close();
}

TEST_F(MenuBarTest, TheWindowGrowsButNeverBelowTheDesignedSize) {
  form.FormCreate();
  form.PageControl1.SetActivePage(&form.TankTab.TabSheet4);
  Show();
  const int bar = Bar();
  EXPECT_GT(bar, 0);
  // The status bar under the designed window takes its own height.
  const int status = window.StatusBar()->height();
  EXPECT_GT(status, 0);
  // Both bars are added to the designed height rather than taken from it, so the body below keeps
  // its full 676 × 631.
  EXPECT_EQ(window.size(), QSize(676, 631 + bar + status));
  EXPECT_EQ(window.minimumSize(), QSize(676, 631 + bar + status));
  EXPECT_EQ(window.Body()->geometry(), QRect(0, bar, 676, 631));
  EXPECT_EQ(window.StatusBar()->geometry(), QRect(0, bar + 631, 676, status));
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);

  // At 1280 × 1000 with the menu bar (the status bar below), fifteen rows are in view (the last
  // one nearly whole).
  auto* grid = Widget<GridWidget>("StringGrid1");
  window.resize(1280, 1000 + status);
  QCoreApplication::processEvents();
  // Counts from the first to the last visible row, both included, so a partly shown row counts. If
  // no row reached the bottom edge, rowAt would give -1 and the check would fail.
  EXPECT_GE(grid->rowAt(grid->viewport()->height() - 1) - grid->rowAt(0) + 1, 15);

  // The places that move, at 1280 × 1000 below the bar.
  window.resize(1280, 1000 + bar + status);
  QCoreApplication::processEvents();
  // The growth over the designed size: dw is 604 and dh is 369.
  const int dw = 1280 - 676, dh = 1000 - 631;
  struct Row {
    const char* name;
    QRect geometry;
  };
  // Designed rectangles, relative to each parent, plus the growth each one takes. PageControl1
  // stretches to 465 + 604 = 1069 wide and 538 + 369 = 907 high, while Panel1 keeps its width of
  // 208 and moves to x = 1069. Rows without dw or dh must stay put.
  const Row rows[] = {
      {"Label9", {89, 0, 584 + dw, 39}},
      {"PageControl1", {0, 40, 465 + dw, 538 + dh}},
      {"Panel1", {465 + dw, 39, 208, 538 + dh}},
      {"StaticText2", {0, 577 + dh, 673 + dw, 24}},
      {"StaticText3", {-1, 603 + dh, 98, 24}},
      {"StaticText16", {98, 603 + dh, 321, 24}},
      {"StaticText30", {418, 603 + dh, 255 + dw, 24}},
      {"StringGrid1", {54, 334, 361 + dw, 132 + dh}},
      {"BitBtn15", {2, 473 + dh, 159, 28}},
      {"BitBtn8", {170, 473 + dh, 143, 28}},
      {"BitBtn9", {9, 207, 200, 27}},
      {"Edit3", {208, 57, 250, 28}},
      {"VrShadowButton3", {35, 358, 139, 34}},
  };
  EXPECT_EQ(window.StatusBar()->geometry(), QRect(0, bar + 1000, 1280, status));
  for (const Row& r : rows) EXPECT_EQ(Widget(r.name)->geometry(), r.geometry) << r.name;
  // The grid shows fifteen whole rows; its columns fill its width.
  EXPECT_GE(grid->viewport()->height() / 30, 15);
  int columns = 0;
  for (int c = 0; c < 4; ++c) columns += grid->columnWidth(c);
  // The columns take up the whole growth: 367 pixels at the designed size become 971.
  EXPECT_EQ(columns, 67 + 95 + 92 + 113 + dw);
  EXPECT_LT(grid->columnWidth(0), grid->columnWidth(3));
  // The last three of fifty rows, where the program scrolls after a point, show with the rows
  // before them above, not above an empty grid.
  form.TankTab.StringGrid1.SetTopRow(48);
  const QRect last = grid->visualRect(grid->model()->index(49, 0));
  EXPECT_TRUE(grid->viewport()->rect().contains(last));
  // With row 49 at the bottom, a first row of 35 or less means at least fifteen rows, 35 to 49,
  // are in view.
  EXPECT_LE(grid->rowAt(0), 49 - 14);
  // The operator's scrolling stays where it went.
  grid->verticalScrollBar()->setValue(10);
  EXPECT_EQ(grid->rowAt(0), 10);
  // Writing a cell refreshes the grid, and that must not bring back the top row set through the
  // model earlier.
  form.TankTab.StringGrid1.SetCell(0, 12, " 12");
  EXPECT_EQ(grid->rowAt(0), 10);

  // Back at the designed size every control is where the model puts it.
  window.resize(100, 100);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.size(), QSize(676, 631 + bar + status));
  for (TControl* c : form.AllControls()) {
    // The form is skipped because its window also holds the two bars, and Panel5 because it is
    // placed by the grid's position, which the next test checks.
    if (c == &form.Form1 || c->Kind() == TControlKind::TabSheet ||
        c == &form.ReplacementPanel.Panel5) {
      continue;
    }
    EXPECT_EQ(window.WidgetFor(*c)->geometry(), QRect(c->Left(), c->Top(), c->Width(), c->Height()))
        << c->Name();
  }
  const int widths[] = {67, 95, 92, 113};
  // Checked one by one, since a correct sum could hide pixels left in the wrong column after
  // growing and shrinking.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grid->columnWidth(c), widths[c]);
}

TEST_F(MenuBarTest, TheReplacementPanelTakesTheGridsPlaceAndCoversNothingElse) {
  form.FormCreate();
  form.SensorTabs.Enable();
  form.PageControl1.SetActivePage(&form.TankTab.TabSheet4);
  Show();
  for (QSize room : {QSize(676, 631), QSize(1000, 900)}) {
    SCOPED_TRACE(room.width());
    // The status bar's height is not added. The first size is therefore raised to the minimum,
    // giving the designed body, and the second leaves the body that much less than 900 high.
    window.resize(room.width(), room.height() + Bar());
    QCoreApplication::processEvents();
    form.TankTab.StringGrid1.SetVisible(false);
    form.ReplacementPanel.Panel5.SetVisible(true);
    QWidget* panel = Widget("Panel5");
    QWidget* page = Widget("TabSheet4");
    // Geometry is relative to the parent, so the comparisons below mean something only if the
    // panel and the grid share this page.
    ASSERT_EQ(panel->parentWidget(), page);
    EXPECT_TRUE(panel->isVisible());
    const QRect grid = Widget("StringGrid1")->geometry();
    EXPECT_TRUE(grid.contains(panel->geometry()));
    EXPECT_EQ(panel->y(), grid.y());
    for (QWidget* other : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      // The hidden grid is a sibling lying under the panel, so invisible widgets must be passed
      // over.
      if (other == panel || !other->isVisible()) continue;
      EXPECT_FALSE(other->geometry().intersects(panel->geometry()))
          << other->objectName().toStdString();
    }
    // Not over the other tabs.
    form.PageControl1.SetActivePage(&form.SettingsTab.TabSheet1);
    EXPECT_FALSE(panel->isVisible());
    // The next pass expects the panel to be visible, which needs its page to be the current one.
    form.PageControl1.SetActivePage(&form.TankTab.TabSheet4);
  }
  // The panel keeps its size and is centred across the wider grid: the extra width is 324, half of
  // it is 162, so x becomes 54 + 162 = 216. The top stays at 334.
  EXPECT_EQ(Widget("Panel5")->geometry(), QRect(54 + (1000 - 676) / 2, 334, 361, 132));
}

TEST_F(MenuBarTest, StaleValuesAreDrawnGrey) {
  form.FormCreate();
  test::GiveReading(h, 15000);
  auto* value = Widget<QLabel>("StaticText21");
  const QColor black = value->palette().color(QPalette::WindowText);
  EXPECT_EQ(black, QColor(0, 0, 0));
  // The start-up request goes unanswered: the sensor is not found and its values grey.
  clock.RunUntil(clock.TimerDue(TimerId::ResponseTimeout));
  EXPECT_EQ(value->palette().color(QPalette::WindowText), QColor(128, 128, 128));
  // Going stale changes the colour alone; the last value stays readable.
  EXPECT_EQ(value->text(), QString("15000"));
  test::GiveReading(h, 15000);  // a fresh answer
  EXPECT_EQ(value->palette().color(QPalette::WindowText), black);
}

// Qt's own dialogs speak Russian whatever the locale: the file dialog's labels and buttons
// and the standard buttons hold Cyrillic text instead of Qt's English.
TEST(RussianDialogs, StandardButtonsAndTheFileDialogAreRussian) {
  // Must come before any dialog is built, because Qt looks up these captions as it creates the
  // widgets.
  ASSERT_TRUE(LoadRussianTranslations(*qApp));
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
  for (auto which : {QDialogButtonBox::Cancel, QDialogButtonBox::Save}) {
    const QString text = box.button(which)->text();
    // One Cyrillic letter is enough to pass. The pattern lists Ё and ё separately because they lie
    // outside the А-Я and а-я code ranges.
    EXPECT_TRUE(text.contains(kCyrillic)) << text.toStdString();
  }
  QFileDialog dialog;
  // A native dialog would not offer Qt's own child widgets, and the searches by object name below
  // would find nothing.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
    auto* label = dialog.findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_TRUE(label->text().contains(kCyrillic)) << label->text().toStdString();
  }
  auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(buttons, nullptr);
  for (QAbstractButton* b : buttons->buttons()) {
    EXPECT_TRUE(b->text().contains(kCyrillic)) << b->text().toStdString();
  }
  // The print dialog: its title and its buttons.
  QPrinter printer;
  // The dialog keeps using the printer it is given, so the printer is declared first and destroyed
  // last.
  QPrintDialog print(&printer);
  EXPECT_TRUE(print.windowTitle().contains(kCyrillic)) << print.windowTitle().toStdString();
  int printButtons = 0;
  for (auto* group : print.findChildren<QDialogButtonBox*>()) {
    for (QAbstractButton* b : group->buttons()) {
      ++printButtons;
      EXPECT_TRUE(b->text().contains(kCyrillic)) << b->text().toStdString();
    }
  }
  // Guards against a pass with no buttons found, in which case the loops above would have compared
  // nothing.
  EXPECT_GT(printButtons, 0);
}

}  // namespace
}  // namespace lot5::gui
