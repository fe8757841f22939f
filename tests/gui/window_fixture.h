// The real window on the test fakes, offscreen, in virtual time: what the window tests share.
#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "gui/main_window.h"
#include "gui/status_strip.h"
#include "support/fakes.h"

namespace lot5::gui {

class WindowFixture : public ::testing::Test {
 protected:
  // The widget that shows the control `name`, as type W; fails the test where there is none.
  template <class W = QWidget>
  W* Widget(const std::string& name) {
    auto* w = qobject_cast<W*>(window.WidgetFor(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  // Shows the window and waits until it is exposed and active.
  void Show() {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // Row i: volume 10·i, code 100 + 40·i, frequency 30000 − 200·i; the change is announced as
  // the procedure announces it.
  void Fill(int n) {
    TTankTable& t = form.TankTable.Table;
    t.PointCount = n;
    for (int i = 0; i < n; ++i) {
      t.Volume[i] = 10 * i;
      t.LevelCode[i] = 100 + 40 * i;
      t.Frequency[i] = 30000 - 200 * i;
    }
    form.TankTable.TableChanged();
  }

  // A menu's items as screen readers see them: name and whether it can be taken.
  static std::vector<std::pair<QString, bool>> AccessibleItems(QMenu* menu) {
    std::vector<std::pair<QString, bool>> items;
    QAccessibleInterface* m = QAccessible::queryAccessibleInterface(menu);
    if (!m) return items;
    for (int i = 0; i < m->childCount(); ++i) {
      QAccessibleInterface* item = m->child(i);
      if (item->role() != QAccessible::MenuItem) continue;
      items.emplace_back(item->text(QAccessible::Name), !item->state().disabled);
    }
    return items;
  }

  // The form on the harness (answers reach it with h.Deliver), not yet created.
  test::TempFolder folder;
  test::Harness h{folder.Path()};
  TVirtualClock& clock = h.Clock;
  test::FakeSerialPort& port = h.Port;
  test::FakeDialogs& dialogs = h.Dialogs;
  test::FakePortList& ports = h.PortList;
  test::FakeProcess& process = h.Process;
  TForm1& form = h.Build();
  MainWindow window{form};
};

}  // namespace lot5::gui
