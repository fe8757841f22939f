// The table for other programs and the protocol's content: CSV bytes, the curve's order
// marks, the save dialogs' proposals, the change notification and the gathered content.
#include "report/table_export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "report/protocol_content.h"
#include "support/fakes.h"

namespace lot5 {
namespace {

namespace fs = std::filesystem;
using test::Harness;
using test::ReadFileBytes;
using test::WriteFileBytes;

using test::SetTableRows;

// "Код уровня N,Объем (л),Частота F" in UTF-8, CR LF.
const std::string kCsvHeader =
    "\xD0\x9A\xD0\xBE\xD0\xB4 \xD1\x83\xD1\x80\xD0\xBE\xD0\xB2\xD0\xBD\xD1\x8F N,"
    "\xD0\x9E\xD0\xB1\xD1\x8A\xD0\xB5\xD0\xBC (\xD0\xBB),"
    "\xD0\xA7\xD0\xB0\xD1\x81\xD1\x82\xD0\xBE\xD1\x82\xD0\xB0 F\r\n";

TEST(TankTableCsv, HeaderThenOneRowPerTableRowCodeVolumeFrequency) {
  TTankTable t;
  // Entries above the count carry no meaning and must not leak into the file.
  SetTableRows(t,
               {{0, 7, 30000, 0}, {10, 345, 25000, 123}, {16383, 12345, 1200, 9}, {99, 99, 99, 9}});
  t.PointCount = 3;
  EXPECT_EQ(TankTableCsv(t), kCsvHeader +
                                 "7,0,30000\r\n"
                                 "345,10,25000\r\n"
                                 "12345,16383,1200\r\n");
  t.PointCount = 0;
  EXPECT_EQ(TankTableCsv(t), kCsvHeader);
}

TEST(TankCurve, MarksEveryPointWhoseFrequencyIsNotBelowThePreviousOne) {
  TTankTable t;
  SetTableRows(t, {{0, 10, 30000, 0},
                   {10, 20, 25000, 0},
                   {20, 30, 25000, 0},  // equal: breaks
                   {30, 40, 26000, 0},  // higher: breaks
                   {40, 50, 20000, 0},  // below the previous: in order again
                   {50, 60, 19999, 0}});
  const std::vector<TCurvePoint> expected = {{10, 0, 30000, false},  {20, 10, 25000, false},
                                             {30, 20, 25000, true},  {40, 30, 26000, true},
                                             {50, 40, 20000, false}, {60, 50, 19999, false}};
  EXPECT_EQ(TankCurve(t), expected);
}

TEST(TableChanged, TellsEachObserverUntilItIsRemoved) {
  Harness h;
  TForm1& f = h.Start();
  int a = 0, b = 0;
  const uint64_t before = f.TankTable.TableVersion();
  const int idA = f.TankTable.WatchTable([&] { ++a; });
  // An observer that leaves on its first call.
  int idB = 0;
  idB = f.TankTable.WatchTable([&] {
    ++b;
    f.TankTable.UnwatchTable(idB);
  });
  f.TankTable.TableChanged();
  f.TankTable.TableChanged();
  f.TankTable.UnwatchTable(idA);
  f.TankTable.TableChanged();
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(f.TankTable.TableVersion(), before + 3);
}

TEST(TableChanged, ALoadedFileIsAnnouncedWithItsRowsAndAFailedLoadIsNot) {
  Harness h;
  TForm1& f = h.Start();
  std::vector<int> seen;  // the row count each announcement found
  f.TankTable.WatchTable([&] { seen.push_back(f.TankTable.Table.PointCount); });
  const fs::path good = h.ProgramFolder() / "good.tar";
  WriteFileBytes(good,
                 " 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n 10\r\n"
                 "00000 0100 30000\r\n00010 0140 29800\r\n00020 0180 29600\r\n");
  ASSERT_EQ(f.TankFile.LoadTankFile(good.string()), TTankLoad::Loaded);
  EXPECT_EQ(seen, std::vector<int>{3});
  const fs::path bad = h.ProgramFolder() / "bad.tar";
  WriteFileBytes(bad, " 0\r\n");
  ASSERT_EQ(f.TankFile.LoadTankFile(bad.string()), TTankLoad::BadFile);
  EXPECT_EQ(seen, std::vector<int>{3});
}

class TableExportTest : public ::testing::Test {
 protected:
  TableExportTest() : f(h.Start()) {
    SetTableRows(f.TankTable.Table, {{0, 7, 30000, 0}, {10, 345, 25000, 0}});
    f.TankTab.Edit3.SetText("А123ВС");
  }
  fs::path Tables() const { return h.ProgramFolder() / "ТАБЛИЦЫ"; }

  Harness h;
  TForm1& f;
};

TEST_F(TableExportTest, SaveDialogsProposeTheWorkFolderAndTheRegistrationNumber) {
  struct Case {
    const char* number;
    TExportFile kind;
    const char* folder;
    const char* name;
    const char* filter;
  };
  const Case cases[] = {
      {"А123ВС", TExportFile::Csv, "ТАБЛИЦЫ/", "T_А123ВС.csv", "таблица CSV (*.csv)|*.csv"},
      {"А123ВС", TExportFile::Pdf, "ПРОТОКОЛ/", "P_А123ВС.pdf", "протокол PDF (*.pdf)|*.pdf"},
      {"", TExportFile::Csv, "ТАБЛИЦЫ/", "T_.csv", "таблица CSV (*.csv)|*.csv"},
      // A number that cannot name a file proposes no name; the operator types one.
      {"../А123", TExportFile::Csv, "ТАБЛИЦЫ/", "", "таблица CSV (*.csv)|*.csv"},
      {"А1:23", TExportFile::Pdf, "ПРОТОКОЛ/", "", "протокол PDF (*.pdf)|*.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    f.TankTab.Edit3.SetText(c.number);
    const TSaveProposal p = f.Protocol.ExportSaveProposal(c.kind);
    EXPECT_EQ(p.Folder, (h.ProgramFolder() / c.folder).string());
    EXPECT_EQ(p.FileName, c.name);
    EXPECT_EQ(p.Filter, c.filter);
  }
}

TEST_F(TableExportTest, CsvExportWritesTheChosenFile) {
  const fs::path target = Tables() / "fleet.csv";
  h.Dialogs.SaveFiles.push_back(target.string());
  f.Protocol.ExportTankTableCsv();
  ASSERT_EQ(h.Dialogs.SaveDialogs.size(), 1u);
  EXPECT_EQ(h.Dialogs.SaveDialogs[0].FileName, "T_А123ВС.csv");
  EXPECT_EQ(ReadFileBytes(target), kCsvHeader + "7,0,30000\r\n345,10,25000\r\n");
  EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());

  // An existing file (the dialog asked) is replaced whole.
  SetTableRows(f.TankTable.Table, {{0, 1, 2, 0}});
  h.Dialogs.SaveFiles.push_back(target.string());
  f.Protocol.ExportTankTableCsv();
  EXPECT_EQ(ReadFileBytes(target), kCsvHeader + "1,0,2\r\n");
}

TEST_F(TableExportTest, CancelledEmptyOrUnwritableExportsWriteNothing) {
  // Cancelled.
  f.Protocol.ExportTankTableCsv();
  EXPECT_EQ(h.Dialogs.SaveDialogs.size(), 1u);
  EXPECT_TRUE(fs::is_empty(Tables()));

  // Nothing to export: no dialog at all.
  f.TankTable.Table.PointCount = 0;
  h.Dialogs.SaveFiles.push_back((Tables() / "x.csv").string());
  f.Protocol.ExportTankTableCsv();
  EXPECT_EQ(h.Dialogs.SaveDialogs.size(), 1u);
  EXPECT_FALSE(f.Protocol.TableMenuEnabled());
  h.Dialogs.SaveFiles.clear();

  // A folder that is gone: the operator is told, nothing is left behind.
  f.TankTable.Table.PointCount = 1;
  h.Dialogs.SaveFiles.push_back((h.ProgramFolder() / "нет" / "x.csv").string());
  f.Protocol.ExportTankTableCsv();
  EXPECT_EQ(h.Dialogs.MessageBoxes, std::vector<std::string>{"Файл x.csv не удается открыть"});
  EXPECT_FALSE(fs::exists(h.ProgramFolder() / "нет"));
}

TEST_F(TableExportTest, ProtocolContentIsGatheredFromTheProgramState) {
  test::FillSampleHeader(f, h.Clock);
  f.TankTab.RxSpinEdit8.SetValue(25);
  // A calibration record with F1 12000, F2 3000, range 4096 and a length of 850 mm, as the
  // record file lays it out (49 bytes, Windows-1251).
  const std::string record =
      "F1 12000 F2 03000 \xC4\xE8\xE0\xEF\xE0\xE7\xEE\xED 4096\r\n"
      "\xC4\xEB\xE8\xED\xE0 \xC4\xD3 0850\r\n ";
  ASSERT_EQ(record.size(), 49u);
  WriteFileBytes(h.ProgramFolder() / "КАЛИБРОВКА" / "K_А123ВС.klb", record);

  TProtocolContent c = f.Protocol.GatherContent();
  EXPECT_EQ(ProtocolDateText(c), "05.03.13г.");
  EXPECT_EQ(ProtocolIdText(c), "01 02 00345");
  EXPECT_EQ(c.Seal, "12345");
  EXPECT_EQ(c.Company, "ООО Ромашка");
  EXPECT_EQ(c.Vehicle, "КамАЗ 5320");
  EXPECT_EQ(c.RegistrationNumber, "А123ВС");
  EXPECT_EQ(c.CalibratedBy, "Иванов");
  EXPECT_EQ(c.Witness, "Петров");
  EXPECT_EQ(ProtocolLengthText(c), "850 мм.");
  EXPECT_EQ(ProtocolStepText(c), "25 литров");
  const std::vector<TTankPoint> rows = {{0, 7, 30000, 0}, {10, 345, 25000, 0}};
  EXPECT_EQ(c.Rows, rows);
  const TProtocolCells cells = ProtocolCells({25, 7, 30000, 0});
  EXPECT_EQ(cells.Volume, "00025");
  EXPECT_EQ(cells.LevelCode, "0007");
  EXPECT_EQ(cells.Frequency, "30000");

  // No record for the number, or a number that cannot name one: no length.
  for (const char* number : {"В456ОР", "../А123ВС"}) {
    f.TankTab.Edit3.SetText(number);
    c = f.Protocol.GatherContent();
    EXPECT_EQ(ProtocolLengthText(c), "НЕ ВВЕДЕНА") << number;
  }
  EXPECT_EQ(ProtocolIdText(TProtocolContent{}), "00 00 00000");
}

}  // namespace
}  // namespace lot5
