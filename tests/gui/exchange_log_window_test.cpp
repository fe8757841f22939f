// The exchange log's window: the marker of entries the bound dropped above the rows it keeps,
// and the choice of hiding the readings passed on to be remembered.
#include "gui/exchange_log_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <string>

#include "support/fakes.h"
#include "tools/exchange_log.h"

namespace lot5::gui {
namespace {

QString Line(int i) {
  return QString::fromUtf8("        0 мс  09:00:00.000  связь  %1").arg(i);
}

TEST(ExchangeLogWindow, TheRowsTheBoundDroppedAreCountedInAFirstRow) {
  TVirtualClock clock;
  test::FakeDialogs dialogs;
  TMessageBoxes boxes{dialogs};
  TWorkFolders folders;
  std::vector<bool> chosen;
  TExchangeLog log({clock, dialogs, boxes, folders, nullptr, [&](bool h) { chosen.push_back(h); }},
                   5);
  ExchangeLogWindow window(log);
  for (int i = 1; i <= 3; ++i) log.Event(std::to_string(i));
  window.Refresh();
  EXPECT_EQ(window.ShownLines(), (QStringList{Line(1), Line(2), Line(3)}));
  // Steps that drop some and add some, each seen by the view as it goes.
  struct Step {
    int upTo;  // events recorded so far
    QStringList shown;
  } steps[] = {
      {7, {QString::fromUtf8("… удалено более ранних записей: 2 …"), Line(3), Line(4), Line(5),
           Line(6), Line(7)}},
      {8, {QString::fromUtf8("… удалено более ранних записей: 3 …"), Line(4), Line(5), Line(6),
           Line(7), Line(8)}},
      {20, {QString::fromUtf8("… удалено более ранних записей: 15 …"), Line(16), Line(17),
            Line(18), Line(19), Line(20)}},
  };
  int recorded = 3;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.upTo);
    while (recorded < s.upTo) log.Event(std::to_string(++recorded));
    window.Refresh();
    EXPECT_EQ(window.ShownLines(), s.shown);
    EXPECT_EQ(window.View()->model()->rowCount(), 6);
  }
  window.ClearButton()->click();
  log.Event("21");
  window.Refresh();
  EXPECT_EQ(window.ShownLines(), QStringList{Line(21)});

  // Hidden from the first start; unticked and ticked again, each choice passed on.
  EXPECT_TRUE(window.HideReadings()->isChecked());
  window.HideReadings()->click();
  EXPECT_FALSE(log.HideStreamed());
  window.HideReadings()->click();
  EXPECT_TRUE(log.HideStreamed());
  EXPECT_EQ(chosen, (std::vector<bool>{false, true}));
}

// At the bound the lines a fitter scrolled back to stay where they are while later ones come;
// at the end the view follows the newest.
TEST(ExchangeLogWindow, LinesScrolledBackToStayInPlaceAtTheBound) {
  TVirtualClock clock;
  test::FakeDialogs dialogs;
  TMessageBoxes boxes{dialogs};
  TWorkFolders folders;
  TExchangeLog log({clock, dialogs, boxes, folders}, 200);
  ExchangeLogWindow window(log);
  window.resize(600, 300);
  window.show();
  int recorded = 0;
  while (recorded < 250) log.Event(std::to_string(++recorded));
  window.Refresh();
  QListView* view = window.View();
  QScrollBar* bar = view->verticalScrollBar();
  ASSERT_EQ(bar->value(), bar->maximum());
  bar->setValue(bar->maximum() / 2);
  const QString top = view->indexAt(QPoint(2, 2)).data().toString();
  ASSERT_FALSE(top.isEmpty());
  for (int i = 0; i < 7; ++i) log.Event(std::to_string(++recorded));
  window.Refresh();
  EXPECT_EQ(view->indexAt(QPoint(2, 2)).data().toString(), top);
  // Following the end, the picture on screen is what a window opened now shows: the lines
  // moved up and only the new ones drawn.
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  for (int i = 0; i < 3; ++i) log.Event(std::to_string(++recorded));
  window.Refresh();
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), bar->maximum());
  ExchangeLogWindow fresh(log);
  fresh.resize(window.size());
  fresh.show();
  fresh.Refresh();
  QApplication::processEvents();
  const auto onScreen = [](ExchangeLogWindow& w) {
    const QRect area(w.View()->viewport()->mapTo(&w, QPoint(0, 0)), w.View()->viewport()->size());
    return w.screen()->grabWindow(w.winId(), area.x(), area.y(), area.width(), area.height())
        .toImage();
  };
  const QImage shown = onScreen(window);
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown, onScreen(fresh));
  EXPECT_EQ(window.ShownLines().back(), Line(recorded));
  EXPECT_EQ(window.ShownLines().front(),
            QString::fromUtf8("… удалено более ранних записей: 60 …"));
}

}  // namespace
}  // namespace lot5::gui
