// The table archive: a table file replaced whole by another table is kept first in
// ТАБЛИЦЫ/АРХИВ/ under its name with the date and time, never over an archived one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "support/fakes.h"
#include "support/iconv_cp1251.h"
#include "support/scripted_sensor.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOverwrite = "Таблица с таким именем существует. Перезаписать?";

class TableArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    h.Clock.SetToday({2013, 3, 5});
    f = &h.Start();
    ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling, 2000));
    f->PageControl1.SetActivePage(&f->TankTab.TabSheet4);
    f->TankTab.Edit3.SetText("А123ВС");
    WriteFileBytes(Table(), kOldTable);
  }
  fs::path Tables() const { return h.ProgramFolder() / "ТАБЛИЦЫ"; }
  fs::path Table() const { return Tables() / "T_А123ВС.tar"; }
  fs::path Archive() const { return Tables() / "АРХИВ"; }
  std::set<std::string> Archived() const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Archive(), ec)) {
      names.insert(e.path().filename().string());
    }
    return names;
  }
  // The name the table gets at this virtual moment: the harness's day, whose virtual time
  // starts at 09:00, plus the virtual time that passed.
  std::string StampedName(const std::string& suffix = "") const {
    const int64_t s = (9 * 3600 * 1000 + h.Clock.Now()) / 1000;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_2013-03-05_%02d-%02d-%02d", static_cast<int>(s / 3600),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    return "T_А123ВС" + std::string(stamp) + suffix + ".tar";
  }

  // Another vehicle's table under the same number, as the program writes one.
  const std::string kOldTable = Cp1251Text(
      " 8 ООО Нива\n 0\n 6 А123ВС\n 0\n 0\n 10\n00000 0010 14000\n"
      "00010 0500 09000\n00020 1000 04100\n");
  Harness h;
  ScriptedSensor sensor{h};
  TForm1* f = nullptr;
};

TEST_F(TableArchive, ANewCalibrationOverAnAgreedOverwriteKeepsTheOldTable) {
  h.Dialogs.AnswerTo[kOverwrite] = true;
  const std::string first = StampedName();
  f->TankTab.BitBtn9.Click();  // "Начать тарировку"
  ASSERT_EQ(f->TankTab.BitBtn9.Caption(), "Закончить тарировку");
  EXPECT_EQ(Archived(), std::set<std::string>{first});
  EXPECT_EQ(ReadFileBytes(Archive() / first), kOldTable);
  EXPECT_NE(ReadFileBytes(Table()), kOldTable);

  // Archived again within the same second: the archived table stays, the next gets "_2".
  const std::string replaced = ReadFileBytes(Table());
  ASSERT_TRUE(f->TankFile.ArchiveTankFile());
  const std::string second = StampedName("_2");
  EXPECT_EQ(Archived(), (std::set<std::string>{first, second}));
  EXPECT_EQ(ReadFileBytes(Archive() / first), kOldTable);
  EXPECT_EQ(ReadFileBytes(Archive() / second), replaced);
}

TEST_F(TableArchive, NoOverwriteNoArchive) {
  h.Dialogs.AnswerTo[kOverwrite] = false;
  f->TankTab.BitBtn9.Click();
  EXPECT_EQ(f->TankTab.BitBtn9.Caption(), "Начать тарировку");
  EXPECT_TRUE(Archived().empty());
  EXPECT_EQ(ReadFileBytes(Table()), kOldTable);
}

TEST_F(TableArchive, ARecalculationKeepsTheTableItReplaces) {
  // The table on screen, continued from its file, then recalculated for a new sensor whose pair
  // was taken before (the calibration tab is closed during a tank calibration).
  TakeCalibrationPair(h, 15000, 4000);
  h.Dialogs.Files.push_back(Table().string());
  f->TankTab.BitBtn6.Click();  // "Продолжить тарировку"
  ASSERT_EQ(f->TankTable.Table.PointCount, 3);
  f->TankTab.BitBtn15.Click();  // "Замена датчика"
  f->ReplacementPanel.BitBtn18.SetEnabled(true);
  const std::string name = StampedName();
  f->ReplacementPanel.BitBtn18.Click();  // "Перерасчет таблицы"
  ASSERT_EQ(f->TankTable.Table.Frequency[0], 14892);
  EXPECT_EQ(Archived(), std::set<std::string>{name});
  EXPECT_EQ(ReadFileBytes(Archive() / name), kOldTable);
  EXPECT_NE(ReadFileBytes(Table()).find(Cp1251Text("00000 0010 14892\n")), std::string::npos);

  // An archived table is only ever looked at: while this calibration goes on it is not
  // opened, and the recalculated table under the number stays, with no second copy.
  h.Clock.RunFor(1000);
  const std::string recalculated = ReadFileBytes(Table());
  h.Dialogs.Files.push_back((Archive() / name).string());
  h.Dialogs.AnswerTo[kOverwrite] = true;
  f->TankProcedure.BitBtn6Click();  // the button is disabled while a calibration goes on
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(),
            "Таблица из архива открывается только для просмотра: сначала закончите тарировку");
  EXPECT_EQ(f->TankTable.Table.Frequency[0], 14892);
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(3, 3), " 4246");
  EXPECT_EQ(Archived(), std::set<std::string>{name});
  EXPECT_EQ(ReadFileBytes(Table()), recalculated);
}

TEST_F(TableArchive, AnArchiveThatCannotBeWrittenStopsTheReplacement) {
  // A plain file where the archive folder should be.
  WriteFileBytes(Archive(), "x");
  h.Dialogs.AnswerTo[kOverwrite] = true;
  const std::string name = StampedName();
  f->TankTab.BitBtn9.Click();
  EXPECT_EQ(f->TankTab.BitBtn9.Caption(), "Начать тарировку");
  ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
  EXPECT_EQ(h.Dialogs.MessageBoxes[0], "Файл " + name + " не удается открыть");
  EXPECT_EQ(ReadFileBytes(Table()), kOldTable);
}

}  // namespace
}  // namespace lot5::test
