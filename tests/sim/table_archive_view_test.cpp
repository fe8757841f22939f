// A table from ТАБЛИЦЫ/АРХИВ/ chosen with "Продолжить тарировку" is only looked at: it is shown
// in the grid without a question, no calibration starts and no file changes.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tank_procedure_fixture.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

const char* const kArchivedName = "T_А123ВС_2013-03-01_10-00-00.tar";
const std::vector<std::string> kArchivedHeader = {"АТП-2", "ГАЗ 53", "А123ВС", "Сидоров",
                                                  "Орлов"};
const std::vector<Row> kArchivedRows = {{0, 0, 26000}, {15, 120, 25400}, {30, 240, 24800}};

class ArchivedTable : public TankProcedure {
 protected:
  fs::path Archive() const { return Tables() / "АРХИВ"; }
  // The table now under the number, and an older one of it in the archive.
  void WriteTables() {
    WriteFileBytes(TableFile("А123ВС"), FileBytes(kHeader, 10, {{0, 0, 20000}}));
    fs::create_directories(Archive());
    WriteFileBytes(Archive() / kArchivedName, FileBytes(kArchivedHeader, 15, kArchivedRows));
  }
  void OpenArchived() {
    s.H.Dialogs.Files.push_back((Archive() / kArchivedName).string());
    f->TankTab.BitBtn6.Click();
  }
  std::vector<std::string> Folder(const fs::path& folder) const {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
      if (e.is_regular_file()) files.push_back(e.path().filename().string() + "=" +
                                               ReadFileBytes(e.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
  }
};

TEST_F(ArchivedTable, IsShownWithoutAQuestionAndNothingIsWritten) {
  StartAt(30);
  WriteTables();
  const auto tables = Folder(Tables());
  const auto archive = Folder(Archive());
  const size_t sent = s.SentCount();
  OpenArchived();

  EXPECT_TRUE(s.H.Dialogs.Questions.empty());
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(),
            std::string("Таблица из архива, только просмотр: ") + kArchivedName);
  EXPECT_EQ(f->StatusLine.StaticText2.Color(), clBtnFace);
  // On screen as it is in the file.
  EXPECT_EQ(Rows(), kArchivedRows);
  EXPECT_EQ(Header(), kArchivedHeader);
  EXPECT_EQ(f->TankTab.RxSpinEdit8.Value(), 15);
  EXPECT_EQ(GridRow(3), (std::vector<std::string>{"  3", "   30", " 240", "24800"}));
  // No calibration: the tab stays idle, nothing can be taken into the table.
  EXPECT_FALSE(f->TankProcedure.TankCalibrationActive());
  EXPECT_EQ(f->TankTab.BitBtn9.Caption(), "Начать тарировку");
  EXPECT_FALSE(f->TankTab.BitBtn10.Enabled());
  EXPECT_TRUE(f->TankTab.BitBtn6.Enabled());
  Accept();
  EXPECT_EQ(Rows(), kArchivedRows);
  // Nothing written anywhere, and the sensor's output form is not switched.
  s.RunFor(1000);
  EXPECT_EQ(Folder(Tables()), tables);
  EXPECT_EQ(Folder(Archive()), archive);
  const auto commands = s.SentCommandsFrom(sent);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), 4), 0);
}

TEST_F(ArchivedTable, IsNotShownOverACalibrationInProgress) {
  InProgressAfterARefusedFinish();
  WriteTables();
  const auto tables = Folder(Tables());
  const size_t asked = s.H.Dialogs.Questions.size();
  OpenArchived();
  EXPECT_EQ(s.H.Dialogs.Questions.size(), asked);
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(),
            "Таблица из архива открывается только для просмотра: сначала закончите тарировку");
  EXPECT_TRUE(f->TankProcedure.TankCalibrationActive());
  EXPECT_EQ(Header(), kMine);
  EXPECT_EQ(Rows(), kRising);
  EXPECT_EQ(Folder(Tables()), tables);
}

}  // namespace
}  // namespace lot5::test
