// The operator's guide (docs/guide.md) and its pictures: each picture it names is made here
// from the real window, offscreen, and must equal the one in docs/img/. A changed window thus
// fails here until the pictures are made again:
//   LOT5_UPDATE_GUIDE=1 build/tests/gui/lot5_gui_tests --gtest_filter='Guide*'
// writes them into docs/img/ (commit them with the change).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "gui/assistant_tools.h"
#include "gui/bus_scan_dialog.h"
#include "gui/exchange_log_window.h"
#include "gui/large_readout.h"
#include "gui/main_window.h"
#include "gui/window_menu.h"
#include "support/fakes.h"
#include "support/iconv_cp1251.h"
#include "support/scripted_sensor.h"
#include "window_fixture.h"

namespace lot5::gui {
namespace {

const QString kDocs = LOT5_DOCS_DIR;

// The pictures the guide names, in its order.
QStringList GuidePictures() {
  QFile f(kDocs + "/guide.md");
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromUtf8(f.readAll());
  QStringList names;
  auto it = QRegularExpression(R"(!\[[^\]]*\]\(img/([^)\s]+\.png)\))").globalMatch(text);
  while (it.hasNext()) names << it.next().captured(1);
  return names;
}

// The picture of `shot` must equal the committed docs/img/<name>; LOT5_UPDATE_GUIDE=1 makes it.
void CheckPicture(const QString& name, QWidget* shot) {
  const QImage made = shot->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(made.isNull());
  const QString committed = kDocs + "/img/" + name;
  if (qEnvironmentVariableIntValue("LOT5_UPDATE_GUIDE") == 1) {
    ASSERT_TRUE(QDir().mkpath(kDocs + "/img"));
    ASSERT_TRUE(made.save(committed)) << committed.toStdString();
    return;
  }
  const QImage kept = QImage(committed).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(kept.isNull()) << committed.toStdString() << " is missing";
  if (kept != made) {
    const QString dir = QString(LOT5_SCREENSHOT_DIR) + "/guide";
    QDir().mkpath(dir);
    made.save(dir + "/" + name);
    ADD_FAILURE() << committed.toStdString() << " is not the current window (see "
                  << (dir + "/" + name).toStdString()
                  << "); make the pictures again with LOT5_UPDATE_GUIDE=1";
  }
}

class GuideWindow : public WindowFixture {
 protected:
  void Feed(const std::vector<uint8_t>& frame) {
    form.ApdComPort1TriggerAvail(frame.data(), frame.size());
  }
  // Started and connected: the sensor's block and a few readings on the panel.
  void Connect() {
    form.FormCreate();
    Feed(test::Harness::Answer(1, 5,
                               {5, 12, 0x59, 0x01, 0x30, 0x75, 0xB0, 0x04, 1, 0x0B, 21, 0x20,
                                0x4E, 0x88, 0x13, 0, 0x2A, 0}));
    for (int i = 0; i < 6; ++i) {
      clock.RunFor(100);
      Feed(test::Harness::Answer(1, 7, {21, 0x00, 0x04, 0x98, 0x3A}));
    }
  }
  // A table of `points` points taken in steps of 10 l, continued from its file.
  void ContinueTable(int points = 8) {
    std::string text = "11 ООО Ромашка\r\n10 КамАЗ 5320\r\n 6 А123ВС\r\n 6 Иванов\r\n"
                       " 6 Петров\r\n 10\r\n";
    for (int i = 0; i < points; ++i) {
      char row[32];
      std::snprintf(row, sizeof row, "%05d %04d %05d\r\n", 10 * i, 40 + 50 * i, 28000 - 1000 * i);
      text += row;
    }
    const auto path = folder.Path() / "ТАБЛИЦЫ" / "T_А123ВС.tar";
    test::WriteFileBytes(path, test::Cp1251Text(text));
    form.TankTab.Edit7.SetText("12345");
    dialogs.Files.push_back(path.string());
    form.PageControl1.SetActivePage(&form.TankTab.TabSheet4);
    form.TankTab.BitBtn6.Click();
  }

  // What a picture shows when it is not the main window (a dialog of its own).
  QWidget* shown = nullptr;
  std::optional<test::ScriptedSensor> sensor;
  std::unique_ptr<BusScanDialog> scan;
  std::unique_ptr<ExchangeLogWindow> log;

  // Pours of 10 l (50 codes) into the tank, each poured in 6 s and sloshing after it, with a
  // little noise: the sensor's level every 100 ms from `fromMs` to `toMs` of the scene, the
  // pours starting at the times given, the frequency falling 20 Hz a code as in the table.
  void Pour(test::ScriptedSensor& poured, const std::vector<int>& startsS, int fromMs, int toMs,
            int base) {
    uint32_t noise = 12345;
    for (int ms = fromMs; ms < toMs; ms += 100) {
      double code = base;
      for (int start : startsS) {
        const double t = ms / 1000.0 - start;
        if (t <= 0) continue;
        code += 50 * std::min(1.0, t / 6);
        if (t > 6) code += 8 * std::exp(-(t - 6) / 5) * std::cos((t - 6) * 2.6);
      }
      noise = noise * 1103515245 + 12345;
      const int level = static_cast<int>(std::lround(code)) + static_cast<int>(noise >> 16) % 3 - 1;
      poured.Level = static_cast<uint16_t>(level);
      poured.Frequency = static_cast<uint16_t>(28800 - 20 * level);
      clock.RunFor(100);
    }
  }
  // The enlarged window with the trend beside it, during a calibration that takes its points
  // by itself: a point taken after a pour, the next pour sloshing.
  void HandsFree() {
    sensor.emplace(h);
    sensor->Level = 390;
    sensor->Frequency = 28800 - 20 * 390;
    form.FormCreate();
    ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling, 3000));
    ContinueTable();
    window.resize(1320, 760 + window.Body()->y());
    AssistantTools& tools = *window.Menus()->Assistant();
    tools.AutoAcceptAction()->trigger();
    tools.TrendAction()->setChecked(true);
    Pour(*sensor, {15, 75}, 0, 102000, 390);
    tools.ShowLarge();
    tools.Refresh();
  }

  // Each picture of the guide and the window's state it shows.
  std::map<QString, std::function<void()>> Pictures() {
    return {
        {"settings.png",
         [this] {
           Connect();
           form.PageControl1.SetActivePage(&form.SettingsTab.TabSheet1);
         }},
        {"mode.png",
         [this] {
           Connect();
           form.PageControl1.SetActivePage(&form.ModeTab.TabSheet2);
         }},
        {"calibration.png",
         [this] {
           Connect();
           form.PageControl1.SetActivePage(&form.CalibrationTab.TabSheet3);
           form.CalibrationTab.BitBtn4.Click();  // "Начать калибровку"
         }},
        {"tank.png",
         [this] {
           Connect();
           ContinueTable();
         }},
        {"enlarged.png",
         [this] {
           Connect();
           ContinueTable(20);
           window.resize(900, 900 + window.Body()->y());
         }},
        {"replacement.png",
         [this] {
           Connect();
           ContinueTable();
           form.TankTab.BitBtn15.Click();  // "Замена датчика"
         }},
        {"scan.png",
         [this] {
           Connect();
           // Another sensor on the line, at 7; the program's own sensor stays silent.
           sensor.emplace(h, 7);
           scan = std::make_unique<BusScanDialog>(form.BusScan, &window);
           scan->From()->setValue(0);
           scan->To()->setValue(10);
           scan->StartButton()->click();
           ASSERT_TRUE(clock.RunUntilCondition([this] { return !form.BusScan.Running(); }, 10000));
           scan->Table()->selectRow(0);
           shown = scan.get();
         }},
        {"status_bar.png",
         [this] {
           // The number search under way: the number under test, the time left and "Стоп".
           sensor.emplace(h, 7);
           sensor->Silent = true;
           form.FormCreate();
           clock.RunFor(400);
           form.SettingsTab.VrShadowButton1.Click();  // "Поиск № ДУ по RS485"
           clock.RunFor(310 * 17);
           ASSERT_TRUE(form.Outcomes.CanStop());
         }},
        {"log.png",
         [this] {
           // A session with the sensor answering: start-up, the stream, a mode changed.
           sensor.emplace(h);
           form.FormCreate();
           ASSERT_TRUE(clock.RunUntilCondition(
               [this] { return form.Link.State() == TLinkState::lsPolling; }, 5000));
           clock.RunFor(3000);
           form.ModeTab.VrMediaButton4.Click();
           clock.RunFor(1000);
           log = std::make_unique<ExchangeLogWindow>(form.ExchangeLog);
           log->show();
           log->Refresh();
           log->layout()->activate();
           shown = log.get();
         }},
        {"no_link.png",
         [this] {
           Connect();
           clock.RunFor(10000);  // the sensor falls silent
         }},
        {"assistant.png", [this] { HandsFree(); }},
        {"large.png",
         [this] {
           HandsFree();
           shown = window.Menus()->Assistant()->Large();
         }},
    };
  }
};

// Each picture in a test of its own, on a window of its own.
class GuidePicture : public GuideWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(GuidePicture, IsMadeFromTheCurrentWindow) {
  const QString name = GetParam();
  auto pictures = Pictures();
  ASSERT_TRUE(pictures.count(name)) << name.toStdString();
  pictures[name]();
  CheckPicture(name, shown ? shown : &window);
}

INSTANTIATE_TEST_SUITE_P(Guide, GuidePicture,
                         ::testing::Values("settings.png", "mode.png", "calibration.png",
                                           "tank.png", "enlarged.png", "replacement.png",
                                           "scan.png", "status_bar.png", "log.png", "no_link.png",
                                           "assistant.png", "large.png"),
                         [](const ::testing::TestParamInfo<const char*>& picture) {
                           return QString(picture.param).section('.', 0, 0).toStdString();
                         });

TEST_F(GuideWindow, GuideNamesExactlyThePicturesMadeHere) {
  const QStringList named = GuidePictures();
  ASSERT_FALSE(named.isEmpty());
  QSet<QString> made;
  for (const auto& [name, show] : Pictures()) made.insert(name);
  EXPECT_EQ(QSet<QString>(named.begin(), named.end()), made);
  // Every picture the guide names is in docs/img/ (so it is also built into the program).
  for (const QString& n : named) EXPECT_TRUE(QFile::exists(kDocs + "/img/" + n)) << n.toStdString();
}

}  // namespace
}  // namespace lot5::gui
