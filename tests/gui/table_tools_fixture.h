// The window with the tank tab shown and its grid's context menu: what the table tools' tests
// share.
#pragma once

#include <QAbstractItemView>
#include <QList>
#include <QPointF>
#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

#include "gui/table_menu.h"
#include "support/fakes.h"
#include "window_fixture.h"

namespace lot5::gui {

// Where the pictures for review go.
inline const QString kScreenshots = LOT5_SCREENSHOT_DIR;

class TableToolsTest : public WindowFixture {
 protected:
  TableToolsTest() {
    form.FormCreate();
    form.PageControl1.SetActivePage(&form.TankTab.TabSheet4);
  }

  QAbstractItemView* Grid() {
    return qobject_cast<QAbstractItemView*>(window.WidgetFor("StringGrid1"));
  }
  TableMenu& Tools() { return *window.TableTools(); }

  void FillHeader() { test::FillSampleHeader(h); }

  // The menu's items as screen readers see them: name and whether it can be taken.
  std::vector<std::pair<QString, bool>> AccessibleItems() {
    return WindowFixture::AccessibleItems(Tools().Menu());
  }

  static QList<QPointF> Points(std::initializer_list<std::pair<int, int>> xy) {
    QList<QPointF> out;
    for (auto [x, y] : xy) out << QPointF(x, y);
    return out;
  }
};

}  // namespace lot5::gui
