// The bus scan dialog's table against the status panel: the same sensor, the same words.
#include "gui/bus_scan_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <string>

#include "support/fakes.h"
#include "support/scripted_sensor.h"

namespace lot5::gui {
namespace {

TEST(BusScanDialogTable, WordsASensorAsTheStatusPanelDoes) {
  struct Case {
    const char* what;
    uint8_t id1, id2;
    uint16_t id3;
    uint8_t modeFlags;       // bits 2 and 3: code range; bit 1: long averaging
    uint8_t formAndVersion;  // bit 0: litres; bits 1 to 7: version
    const char* range;       // the panel's N max
    const char* version;     // the status line's version field
  };
  const Case cases[] = {
      {"range 3, version 0", 5, 12, 345, 0x0C, 0x00, "ERROR", ""},
      {"range 2, litres, version 21", 1, 2, 7, 0x0B, 0x2B, "4096", " Версия ДУ = 2.1"},
      {"range 1, code, version 1", 200, 30, 40000, 0x04, 0x02, "2048", " Версия ДУ = 0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::Harness h;
    test::ScriptedSensor sensor(h);
    sensor.Params.Id1 = c.id1;
    sensor.Params.Id2 = c.id2;
    sensor.Params.Id3 = c.id3;
    sensor.Params.ModeFlags = c.modeFlags;
    sensor.Params.FormAndVersion = c.formAndVersion;
    TForm1& f = h.StartStreaming();
    const TStatusPanel& panel = f.StatusPanel;
    ASSERT_EQ(panel.StaticText18.Caption(), c.range);
    ASSERT_EQ(f.StatusLine.StaticText30.Caption(), c.version);

    BusScanDialog dialog(f.BusScan);
    ASSERT_EQ(f.BusScan.Start(1, 1), "");
    ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return !f.BusScan.Running(); }, 5000));
    const QTableWidget* table = dialog.Table();
    ASSERT_EQ(table->rowCount(), 1);
    auto cell = [&](int column) { return table->item(0, column)->text().toStdString(); };
    EXPECT_EQ(cell(0), "1");
    EXPECT_EQ(cell(1), panel.StaticText12.Caption());
    EXPECT_EQ(cell(2), panel.StaticText13.Caption());
    EXPECT_EQ(cell(3), panel.StaticText14.Caption());
    // The status line frames the version its own way; no version is an empty cell.
    const std::string version = cell(4);
    EXPECT_EQ(version.empty() ? "" : " Версия ДУ = " + version, c.version);
    EXPECT_EQ(cell(5), panel.StaticText15.Caption());
    EXPECT_EQ(cell(6), panel.StaticText18.Caption());
    EXPECT_EQ(cell(7), panel.StaticText26.Caption());
    EXPECT_EQ(cell(8), panel.StaticText19.Caption());
    EXPECT_EQ(cell(9), panel.StaticText20.Caption());
  }
}

// A port that fails under the scan: the dialog names only the numbers that had their time and
// leaves the bar where the scan stopped.
TEST(BusScanDialogTable, APortThatFailedIsSaidWithTheNumbersProbed) {
  test::Harness h;
  test::ScriptedSensor sensor(h);
  TForm1& f = h.StartStreaming();
  BusScanDialog dialog(f.BusScan);
  ASSERT_EQ(f.BusScan.Start(0, 99), "");
  ASSERT_TRUE(h.Clock.RunUntilCondition([&] { return f.BusScan.Current() == 50; }, 60000));
  const int bar = dialog.Progress()->value();
  h.Port.Close();
  f.PortFailure("Порт COM1 перестал работать");
  EXPECT_EQ(dialog.StatusText()->text().toStdString(),
            "Поиск прерван: порт закрыт, проверены номера 0–49. Найдено датчиков: 1; номеров с "
            "несколькими датчиками: 0");
  EXPECT_EQ(dialog.Progress()->value(), bar);
  EXPECT_LT(bar, 100);
}

}  // namespace
}  // namespace lot5::gui
