// The hands-free calibration's window side, offscreen, in virtual time: the trend beside the
// tank tab only where the enlarged window has room, the trend and the large readout reached
// from the menu bar, what they show of the assistant, the switches, the suspicious rows in the
// grid, and the sound and words of a point taken.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QAreaSeries>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTest>
#include <QTextToSpeech>
#include <cstdio>

#include "gui/assistant_tools.h"
#include "gui/large_readout.h"
#include "gui/level_trend.h"
#include "gui/point_voice.h"
#include "gui/widgets.h"
#include "gui/window_menu.h"
#include "support/iconv_cp1251.h"
#include "support/scripted_sensor.h"
#include "window_fixture.h"

namespace lot5::gui {
namespace {

// What a point taken would make heard.
class RecordingVoice : public PointVoice {
 public:
  bool Tone() override {
    ++Tones;
    return true;
  }
  bool Say(const QString& text) override {
    Said << text;
    return true;
  }
  int Tones = 0;
  QStringList Said;
};

class AssistantWindow : public WindowFixture {
 protected:
  void SetUp() override {
    form.FormCreate();
    ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling, 3000));
  }
  AssistantTools& Tools() { return *window.Menus()->Assistant(); }
  int Bar() { return window.Menus()->Bar()->height(); }
  // The status bar under the designed window.
  int Strip() { return window.StatusBar()->height(); }
  // Every described control where the model puts it, the window at its designed size.
  void ExpectDesignedGeometry() {
    EXPECT_EQ(window.size(), QSize(676, 631 + Bar() + Strip()));
    EXPECT_EQ(window.Body()->geometry(), QRect(0, Bar(), 676, 631));
    for (TControl* c : form.AllControls()) {
      if (c == &form.Form1 || c->Kind() == TControlKind::TabSheet ||
          c == &form.ReplacementPanel.Panel5) {
        continue;
      }
      EXPECT_EQ(window.WidgetFor(*c)->geometry(),
                QRect(c->Left(), c->Top(), c->Width(), c->Height()))
          << c->Name();
    }
  }
  // A table file of `codes` (10 l apart from `firstLitres`, the frequency as Level gives it),
  // loaded as "Продолжить тарировку" loads it.
  void ContinueTable(const std::vector<int>& codes, int firstLitres = 0) {
    std::string text = " 0\r\n 0\r\n 6 А123ВС\r\n 0\r\n 0\r\n 10\r\n";
    for (size_t i = 0; i < codes.size(); ++i) {
      char row[32];
      std::snprintf(row, sizeof row, "%05zu %04d %05d\r\n", firstLitres + 10 * i, codes[i],
                    20000 - 3 * codes[i]);
      text += row;
    }
    const auto path = folder.Path() / "ТАБЛИЦЫ" / "T_А123ВС.tar";
    test::WriteFileBytes(path, test::Cp1251Text(text));
    dialogs.Files.push_back(path.string());
    form.PageControl1.SetActivePage(&form.TankTab.TabSheet4);
    form.TankTab.BitBtn6.Click();  // "Продолжить тарировку"
  }
  // The sensor reads `code` (and a frequency falling with it) for `ms`.
  void Level(int code, int64_t ms) {
    sensor.Level = static_cast<uint16_t>(code);
    sensor.Frequency = static_cast<uint16_t>(20000 - 3 * code);
    clock.RunFor(ms);
  }
  test::ScriptedSensor sensor{h};
};

TEST_F(AssistantWindow, TheTrendStandsBesideTheTabsOnlyWhereTheEnlargedWindowHasRoom) {
  Show();
  QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);  // "Ход уровня"
  LevelTrendPanel* trend = Tools().Trend();
  ASSERT_TRUE(Tools().TrendAction()->isChecked());
  // At the designed size the trend is a window of its own and nothing moves.
  EXPECT_TRUE(trend->isVisible());
  EXPECT_TRUE(trend->isWindow());
  EXPECT_FALSE(Tools().TrendBeside());
  ExpectDesignedGeometry();

  // Enlarged, it takes its width on the right; the designed window keeps the rest.
  window.resize(1280, 1000 + Bar() + Strip());
  QCoreApplication::processEvents();
  const int panel = AssistantTools::kTrendWidth, rest = 1280 - panel;
  EXPECT_TRUE(Tools().TrendBeside());
  EXPECT_FALSE(trend->isWindow());
  EXPECT_TRUE(trend->isVisible());
  EXPECT_EQ(trend->geometry(), QRect(rest, Bar(), panel, 1000));
  EXPECT_EQ(window.Body()->geometry(), QRect(0, Bar(), rest, 1000));
  const int dw = rest - 676, dh = 1000 - 631;
  EXPECT_EQ(Widget("Panel1")->geometry(), QRect(465 + dw, 39, 208, 538 + dh));
  EXPECT_EQ(Widget("PageControl1")->geometry(), QRect(0, 40, 465 + dw, 538 + dh));

  // Too narrow for both: a window of its own again, the body as designed.
  window.resize(676 + panel - 1, 700 + Bar());
  QCoreApplication::processEvents();
  EXPECT_TRUE(trend->isWindow());
  EXPECT_TRUE(trend->isVisible());
  EXPECT_EQ(window.Body()->width(), 676 + panel - 1);

  // Closing its window switches it off; the enlarged window then keeps its whole width.
  trend->close();
  EXPECT_FALSE(Tools().TrendAction()->isChecked());
  window.resize(1280, 1000 + Bar() + Strip());
  QCoreApplication::processEvents();
  EXPECT_FALSE(trend->isVisible());
  EXPECT_EQ(window.Body()->geometry(), QRect(0, Bar(), 1280, 1000));
  window.resize(100, 100);
  QCoreApplication::processEvents();
  ExpectDesignedGeometry();
}

TEST_F(AssistantWindow, TheTrendAndTheLargeReadoutAreReachedFromTheMenuBarByKeyboard) {
  Show();
  // Their names as screen readers read them, and the switches of their own menu.
  const auto view = AccessibleItems(window.Menus()->ViewMenu());
  const std::vector<std::pair<QString, bool>> calibration = {
      {"Автоприем точек", true}, {"Звук при приеме точки", true}, {"Называть точку голосом", true}};
  EXPECT_EQ(AccessibleItems(window.Menus()->CalibrationMenu()), calibration);
  for (QAction* a : window.Menus()->CalibrationMenu()->actions()) EXPECT_TRUE(a->isCheckable());

  struct Case {
    QString item;
    std::function<QWidget*()> shown;
  };
  const Case cases[] = {{"Ход уровня", [this] { return Tools().Trend(); }},
                        {"Крупно", [this] { return Tools().Large(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.toStdString());
    EXPECT_NE(std::find(view.begin(), view.end(), std::make_pair(c.item, true)), view.end());
    // F10, then to "Вид", then down to the item, then Enter.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F10);
    ASSERT_TRUE(window.Menus()->FileMenu()->isVisible());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
    QMenu* menu = window.Menus()->ViewMenu();
    ASSERT_TRUE(menu->isVisible());
    for (int i = 0; i < 10 && (!menu->activeAction() || menu->activeAction()->text() != c.item);
         ++i) {
      QTest::keyClick(menu, Qt::Key_Down);
    }
    ASSERT_NE(menu->activeAction(), nullptr);
    ASSERT_EQ(menu->activeAction()->text(), c.item);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_NE(c.shown(), nullptr);
    EXPECT_TRUE(c.shown()->isVisible());
    EXPECT_EQ(c.shown()->accessibleName(), c.item);
  }
  // Their shortcuts, from the main window.
  Tools().Trend()->close();
  Tools().Large()->close();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
  EXPECT_TRUE(Tools().Large()->isVisible());
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
  EXPECT_TRUE(Tools().Trend()->isVisible());
}

TEST_F(AssistantWindow, TheTrendAndTheLargeReadoutShowTheAssistantsState) {
  Tools().TrendAction()->setChecked(true);
  Tools().ShowLarge();
  LevelTrendPanel& trend = *Tools().Trend();
  LargeReadout& large = *Tools().Large();
  ContinueTable({100, 140, 180});
  Level(220, 40000);              // the fourth portion poured long ago
  form.TankTab.BitBtn10.Click();  // "Принять"
  const int taken = 220;
  Level(220, 35000);
  trend.Refresh();
  large.Refresh();
  const TTankAssistant& a = form.TankAssistant;
  ASSERT_EQ(a.Taken().size(), 1u);

  // Steady: the words, and the colour with them.
  EXPECT_EQ(trend.SteadyText()->text(), QString("Уровень стабилен"));
  EXPECT_EQ(trend.SteadyText()->palette().color(QPalette::Window), SteadyColour(true));
  EXPECT_EQ(trend.StateText()->text(), QString::fromStdString(a.StateText()));
  EXPECT_EQ(large.SteadyText()->text(), QString("Уровень стабилен"));
  // The chart: every reading of the trend, the latest at time 0; the point taken 35 s ago;
  // the band ±B around the steady level over more than T seconds.
  const LevelTrendChart& chart = trend.Trend();
  ASSERT_EQ(chart.Codes()->count(), static_cast<int>(a.Trend().size()));
  EXPECT_EQ(chart.Codes()->at(chart.Codes()->count() - 1), QPointF(0, 220));
  ASSERT_EQ(chart.Taken()->count(), 1);
  EXPECT_NEAR(chart.Taken()->at(0).x(), -35.0, 0.2);
  EXPECT_EQ(chart.Taken()->at(0).y(), taken);
  EXPECT_EQ(trend.View()->accessibleDescription(), QString("Код уровня N 220; принятых точек: 1"));
  const QLineSeries* up = chart.Band()->upperSeries();
  const QLineSeries* down = chart.Band()->lowerSeries();
  ASSERT_EQ(up->count(), 2);
  EXPECT_EQ(up->at(0).y(), 220 + a.Band());
  EXPECT_EQ(down->at(0).y(), 220 - a.Band());
  EXPECT_LE(up->at(0).x(), -a.WindowS());
  EXPECT_EQ(up->at(1).x(), 0);
  // The next point as the tank tab shows it.
  EXPECT_EQ(large.PointText()->text(),
            "Точка " + QString::fromStdString(form.TankTab.StaticText4.Caption()).trimmed());
  EXPECT_EQ(large.VolumeText()->text(),
            QString::fromStdString(form.TankTab.RxSpinEdit3.Text()).trimmed() + " л");
  EXPECT_EQ(large.CodeText()->text(), QString("N 220"));

  // A pour: the level moves, the countdown in words and the other colour.
  Level(300, 300);
  Level(305, 1000);
  trend.Refresh();
  large.Refresh();
  const QString moving = QString("Уровень меняется, осталось %1 с").arg(a.Steady().SecondsLeft);
  EXPECT_GT(a.Steady().SecondsLeft, 0);
  EXPECT_EQ(trend.SteadyText()->text(), moving);
  EXPECT_EQ(large.SteadyText()->accessibleName(), moving);
  // The large type keeps the count and its unit together.
  EXPECT_EQ(large.SteadyText()->text(), moving.chopped(2) + QChar(0xA0) + "с");
  EXPECT_EQ(trend.SteadyText()->accessibleName(), moving);
  EXPECT_EQ(trend.SteadyText()->palette().color(QPalette::Window), SteadyColour(false));
  EXPECT_EQ(large.CodeText()->text(), QString("N 305"));
  // The frequency on a second axis at its switch.
  EXPECT_EQ(chart.Frequencies()->count(), 0);
  trend.ShowFrequency()->setChecked(true);
  EXPECT_EQ(chart.Frequencies()->count(), chart.Codes()->count());
  EXPECT_EQ(chart.Frequencies()->at(chart.Frequencies()->count() - 1), QPointF(0, 20000 - 3 * 305));
}

TEST_F(AssistantWindow, TheSwitchesAndSettingsReachTheAssistant) {
  Tools().TrendAction()->setChecked(true);
  LevelTrendPanel& panel = *Tools().Trend();
  TTankAssistant& a = form.TankAssistant;
  // Each switch of the menu bar sets the assistant and follows it.
  struct Switch {
    QAction* action;
    std::function<bool()> value;
  };
  const Switch switches[] = {{Tools().AutoAcceptAction(), [&a] { return a.AutoAccept(); }},
                             {Tools().SoundAction(), [&a] { return a.Sound(); }},
                             {Tools().SpeechAction(), [&a] { return a.Speech(); }}};
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.action->text().toStdString());
    EXPECT_EQ(s.action->isChecked(), s.value());
    const bool was = s.value();
    s.action->trigger();
    EXPECT_EQ(s.value(), !was);
    EXPECT_EQ(s.action->isChecked(), !was);
  }
  // The panel's "Автоприем точек" is the same switch.
  ASSERT_TRUE(a.AutoAccept());
  panel.Refresh();
  EXPECT_TRUE(panel.AutoAccept()->isChecked());
  panel.AutoAccept()->click();
  EXPECT_FALSE(a.AutoAccept());
  Tools().Refresh();
  EXPECT_FALSE(Tools().AutoAcceptAction()->isChecked());
  // T, B and R.
  struct Setting {
    QSpinBox* box;
    int value;
    std::function<int()> taken;
  };
  const Setting settings[] = {{panel.WindowBox(), 45, [&a] { return a.WindowS(); }},
                              {panel.BandBox(), 7, [&a] { return a.Band(); }},
                              {panel.RiseBox(), 60, [&a] { return a.RiseCodes(); }}};
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.box->accessibleName().toStdString());
    EXPECT_EQ(s.box->value(), s.taken());
    s.box->setValue(s.value);
    EXPECT_EQ(s.taken(), s.value);
  }
  EXPECT_EQ(panel.WindowBox()->minimum(), 5);
  EXPECT_EQ(panel.WindowBox()->maximum(), 120);
}

TEST_F(AssistantWindow, SuspiciousRowsAreMarkedInTheGridAndNamedInThePanel) {
  Tools().TrendAction()->setChecked(true);
  auto* grid = Widget<GridWidget>("StringGrid1");
  // 20 codes per 10 l, a pour missed before the sixth row (twice the rise).
  ContinueTable({100, 120, 140, 160, 180, 220, 240, 260, 280});
  Tools().Refresh();
  const auto& steps = form.TankAssistant.Suspicious();
  ASSERT_FALSE(steps.empty());
  for (int r = 0; r < grid->rowCount(); ++r) {
    QString mark;
    for (const TSuspiciousStep& s : steps) {
      if (s.Row == static_cast<size_t>(r)) mark = QString::fromStdString(s.Text);
    }
    for (int c = 0; c < grid->columnCount(); ++c) {
      const QTableWidgetItem* item = grid->item(r, c);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->toolTip(), mark) << r;
      EXPECT_EQ(item->data(Qt::AccessibleDescriptionRole).toString(), mark) << r;
      EXPECT_EQ(item->background().style() != Qt::NoBrush, !mark.isEmpty()) << r;
      // The texts stay those of the grid's model.
      EXPECT_EQ(item->text(), QString::fromStdString(form.TankTab.StringGrid1.Cell(c, r + 1)));
    }
  }
  Tools().Trend()->Refresh();
  for (const TSuspiciousStep& s : steps) {
    EXPECT_TRUE(Tools().Trend()->SuspiciousText()->text().contains(QString::fromStdString(s.Text)));
  }
  // A clean table loaded: no mark is left.
  std::string clean = " 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n 10\r\n";
  for (int i = 0; i < 7; ++i) {
    char row[32];
    std::snprintf(row, sizeof row, "%05d %04d %05d\r\n", 10 * i, 100 + 20 * i, 20000 - 300 * i);
    clean += row;
  }
  const auto path = folder.Path() / "clean.tar";
  test::WriteFileBytes(path, clean);
  ASSERT_EQ(form.TankFile.LoadTankFileIntoGrid(path.string()), TTankLoad::Loaded);
  ASSERT_TRUE(form.TankAssistant.Suspicious().empty());
  Tools().Refresh();
  for (int r = 0; r < grid->rowCount(); ++r) {
    EXPECT_EQ(grid->item(r, 0)->background().style(), Qt::NoBrush) << r;
    EXPECT_TRUE(grid->item(r, 0)->toolTip().isEmpty()) << r;
  }
}

TEST_F(AssistantWindow, TheWindowsOwnModalWindowsCountAsOpenBoxes) {
  // No point is taken by itself behind "О программе" or the export dialog.
  ASSERT_FALSE(form.Dialogs.Open());
  window.Menus()->AboutAction()->trigger();
  ASSERT_NE(window.Menus()->About(), nullptr);
  EXPECT_TRUE(form.Dialogs.Open());
  window.Menus()->About()->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(form.Dialogs.Open());
  // A window of its own that does not hold the main one back does not count.
  Tools().ShowLarge();
  EXPECT_FALSE(form.Dialogs.Open());
}

struct Announcing {
  bool Sound, Speech;
  int Tones;
  QStringList Said;
};

void PrintTo(const Announcing& a, std::ostream* os) {
  *os << "sound " << a.Sound << ", speech " << a.Speech;
}

class AnnouncedPoint : public AssistantWindow, public ::testing::WithParamInterface<Announcing> {};

TEST_P(AnnouncedPoint, IsSoundedAndSpokenAsTheSwitchesSay) {
  const Announcing& c = GetParam();
  RecordingVoice voice;
  Tools().UseVoice(&voice);
  // Six rows of 10 l from 10 l: the next is the seventh point, 70 l.
  ContinueTable({100, 140, 180, 220, 260, 300}, 10);
  ASSERT_EQ(form.TankAssistant.NextPointNumber(), 7);
  ASSERT_EQ(form.TankAssistant.NextVolume(), 70);
  form.TankAssistant.SetSound(c.Sound);
  form.TankAssistant.SetSpeech(c.Speech);
  Level(400, 500);
  form.TankTab.BitBtn10.Click();  // "Принять"
  ASSERT_EQ(form.TankTable.Table.PointCount, 7);
  EXPECT_EQ(voice.Tones, c.Tones);
  EXPECT_EQ(voice.Said, c.Said);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, AnnouncedPoint,
    ::testing::Values(Announcing{true, true, 1, {"Точка семь, семьдесят литров"}},
                      Announcing{true, false, 1, {}},
                      Announcing{false, true, 0, {"Точка семь, семьдесят литров"}},
                      Announcing{false, false, 0, {}}));

TEST_F(AssistantWindow, WithoutASpeechEngineOrASoundDeviceAPointIsTakenSilently) {
  // The machine's own outputs, whatever it has.
  DeviceVoice device;
  if (QTextToSpeech::availableEngines().isEmpty()) {
    EXPECT_FALSE(device.CanSpeak());
    EXPECT_FALSE(device.Say("Точка один, ноль литров"));
  }
  form.TankAssistant.SetSound(true);
  form.TankAssistant.SetSpeech(true);
  ContinueTable({100, 140});
  Level(180, 500);
  form.TankTab.BitBtn10.Click();
  EXPECT_EQ(form.TankTable.Table.PointCount, 3);
  EXPECT_TRUE(dialogs.MessageBoxes.empty());
  EXPECT_TRUE(dialogs.Errors.empty());
}

}  // namespace
}  // namespace lot5::gui
