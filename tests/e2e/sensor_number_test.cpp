// Finding the sensor and giving it a new number, through the real widgets and the serial path,
// against the simulator program: a sensor at 7 where the settings file names none.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "gui/widgets.h"
#include "link/link.h"
#include "live_program.h"
#include "support/iconv_cp1251.h"

namespace lot5::e2e {
namespace {

// The settings file as the program writes it: [Установки COM порта] "№ COM порта "=1,
// [Датчик] "№ датчика "=number, in Windows-1251 with CR LF.
std::string SettingsFor(int number) {
  return test::Cp1251Text("[Установки COM порта]\n№ COM порта =1\n\n[Датчик]\n№ датчика =" +
                          std::to_string(number) + "\n");
}

TEST(SensorNumberThroughTheWindow, TheSearchFindsTheSensorAndANewNumberSticks) {
  test::TempFolder folder;
  SimProcess sim(folder.Path(), {"--address", "7"});
  ASSERT_TRUE(sim.WaitForPort(5000)) << sim.Output();
  LiveProgram p(folder.Path());
  p.Start();
  ASSERT_TRUE(WaitFor([&] { return p.Shown("StaticText2") == kMsgNotFound; }, 5000));

  p.ClickWidget("VrShadowButton1");  // "Поиск № ДУ по RS485": 0, 1, ... one per 300 ms
  ASSERT_TRUE(WaitFor(
      [&] {
        return p.Form.Link.State() == TLinkState::lsPolling &&
               p.Shown("StaticText16") == " № ДУ по RS485 = 7";
      },
      10000))
      << p.Shown("StaticText2") << sim.Output();
  const std::filesystem::path settings = folder.Path() / std::filesystem::path(u8"Установки.ini");
  EXPECT_EQ(test::ReadFileBytes(settings), SettingsFor(7));
  EXPECT_FALSE(p.Window.WidgetFor("VrShadowButton1")->isVisible());

  // A new number typed beside "№ ДУ по RS485" and applied: the sensor answers under it.
  QLineEdit* number =
      qobject_cast<gui::SpinEditWidget*>(p.Window.WidgetFor("RxSpinEdit2"))->lineEdit();
  number->setFocus();
  number->selectAll();
  p.TypeInto("RxSpinEdit2", "20");
  p.ClickWidget("VrMediaButton2");
  ASSERT_TRUE(WaitFor(
      [&] {
        return p.Form.Link.State() == TLinkState::lsPolling &&
               p.Shown("StaticText16") == " № ДУ по RS485 = 20";
      },
      5000))
      << p.Shown("StaticText2") << sim.Output();
  EXPECT_EQ(test::ReadFileBytes(settings), SettingsFor(20));
  sim.Command("state");
  EXPECT_TRUE(
      WaitFor([&] { return sim.Output().find("sensor: number 20,") != std::string::npos; }, 3000))
      << sim.Output();
  EXPECT_EQ(p.Shown("StaticText2"), "");
  EXPECT_TRUE(p.Dialogs.Boxes.empty());
  EXPECT_TRUE(p.Dialogs.Errors.empty());
}

}  // namespace
}  // namespace lot5::e2e
