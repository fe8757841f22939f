// The real window on the test fakes, offscreen, in virtual time: what the window tests share.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <string>

#include "gui/main_window.h"
#include "support/fakes.h"

namespace lot5::gui {

class WindowFixture : public ::testing::Test {
 protected:
  WindowFixture() {
    clock.SetTimerHandler([this](TimerId id) { form.OnTimer(id); });
  }

  // The widget that shows the control `name`, as type W; fails the test where there is none.
  template <class W = QWidget>
  W* Widget(const std::string& name) {
    auto* w = qobject_cast<W*>(window.WidgetFor(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  TVirtualClock clock;
  test::FakeSerialPort port{clock};
  test::FakeDialogs dialogs;
  test::FakePortList ports;
  test::FakeProcess process{clock};
  test::TempFolder folder;
  TPlatform platform{clock, port, dialogs, ports, process, (folder.Path() / "lot5").string()};
  TForm1 form{platform};
  MainWindow window{form};
};

}  // namespace lot5::gui
