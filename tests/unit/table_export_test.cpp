// The table for other programs and the protocol's content: CSV bytes, the curve's order
// marks, the save dialogs' proposals, the change notification and the gathered content.
#include "report/table_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>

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

// A row is given as volume, level code, frequency and a fourth value, while the file puts the code
// first: {10, 345, 25000, 123} becomes "345,10,25000". The fourth value is not written.
TEST(TankTableCsv, HeaderThenOneRowPerTableRowCodeVolumeFrequency) {
  TTankTable t;
  // Entries above the count carry no meaning and must not leak into the file.
  SetTableRows(t,
               {{0, 7, 30000, 0}, {10, 345, 25000, 123}, {16383, 12345, 1200, 9}, {99, 99, 99, 9}});
  // SetTableRows received four rows; lowering the count turns the last one into a leftover beyond
  // the end of the table.
  t.PointCount = 3;
  EXPECT_EQ(TankTableCsv(t), kCsvHeader +
                                 "7,0,30000\r\n"
                                 "345,10,25000\r\n"
                                 "12345,16383,1200\r\n");
  // An empty table still gets its header line.
  t.PointCount = 0;
  EXPECT_EQ(TankTableCsv(t), kCsvHeader);
}

// 10 l over 82 codes, 15 l over 118, 15 l over 100, then the last row.
void SetSample(TTankTable& t) {
  // The slopes are chosen to cover a quotient whose ninth decimal is 0, one that needs an offset
  // with decimals, and one that comes out exact.
  SetTableRows(t, {{0, 0, 28000, 0}, {10, 82, 27600, 0}, {25, 200, 27000, 0}, {40, 300, 26500, 0}});
}

// The formats differ in more than layout: the byte order mark and the semicolons belong to the
// spreadsheet form alone, and the JSON forms end their lines with LF where the other two use CR
// LF. The last segment has slope 0 and its own litres as offset, so codes above the last row stay
// at 40.
TEST(TableFormats, EachFormatsBytesForASampleTable) {
  TTankTable t;
  SetSample(t);
  const std::string bom = "\xEF\xBB\xBF";
  // 10/82 = 0.1219512195.. -> 0.121951220; 15/118 = 0.1271186440.. -> 0.127118644, whose
  // offset 10 - 0.127118644 x 82 = -0.423728808 -> -0.423729; 15/100 = 0.15, 25 - 30 = -5.
  const std::pair<TExportFile, std::string> cases[] = {
      {TExportFile::SpreadsheetCsv, bom +
                                        "Код уровня N;Объем (л);Частота F\r\n"
                                        "0;0;28000\r\n82;10;27600\r\n200;25;27000\r\n"
                                        "300;40;26500\r\n"},
      {TExportFile::Pairs, "0\t0\r\n82\t10\r\n200\t25\r\n300\t40\r\n"},
      {TExportFile::JsonPoints,
       "[\n"
       "  {\"in\": 0, \"out\": 0},\n"
       "  {\"in\": 82, \"out\": 10},\n"
       "  {\"in\": 200, \"out\": 25},\n"
       "  {\"in\": 300, \"out\": 40}\n"
       "]\n"},
      {TExportFile::JsonSegments,
       "[\n"
       "  {\"x\": 0, \"a\": 0.12195122, \"b\": 0},\n"
       "  {\"x\": 82, \"a\": 0.127118644, \"b\": -0.423729},\n"
       "  {\"x\": 200, \"a\": 0.15, \"b\": -5},\n"
       "  {\"x\": 300, \"a\": 0, \"b\": 40}\n"
       "]\n"},
  };
  for (const auto& [kind, bytes] : cases) {
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_EQ(TableFormatBytes(t, kind), bytes);
  }
  // Without rows the JSON is an empty array on one line, and the spreadsheet form keeps its mark
  // and header.
  t.PointCount = 0;
  EXPECT_EQ(TankTableJsonPoints(t), "[]\n");
  EXPECT_EQ(TankTableSpreadsheetCsv(t), bom + "Код уровня N;Объем (л);Частота F\r\n");
}

// litres = a·N + b of the segment whose x is the last not above N.
double Evaluate(const std::string& json, int32_t n) {
  // Returned when N lies below the first segment, a value that no row's litres can match.
  double litres = -1;
  std::istringstream lines(json);
  std::string line;
  while (std::getline(lines, line)) {
    long long x = 0;
    double a = 0, b = 0;
    // The bracket lines do not yield three numbers and are skipped.
    if (std::sscanf(line.c_str(), " {\"x\": %lld, \"a\": %lf, \"b\": %lf}", &x, &a, &b) != 3) {
      continue;
    }
    // A later match overwrites an earlier one, which picks the right segment only while x rises
    // from line to line.
    if (x <= n) litres = a * n + b;
  }
  return litres;
}

// Checks the rounded slopes and offsets by computing the litres back from the text, for three
// difficult tables and fifty random ones.
TEST(TableFormats, TheSegmentTableGivesBackEveryRowsLitres) {
  // A fixed seed makes the engine give the same numbers on each run, so a failing table can be
  // reproduced.
  std::mt19937 rng(20261215);
  std::vector<std::vector<TTankPoint>> tables = {
      {{0, 0, 28000, 0}, {16383, 1, 27000, 0}},             // a slope of 16383 l per code
      {{0, 0, 28000, 0}, {1, 4095, 27000, 0}},              // 1 l over the whole range
      {{0, 7, 28000, 0}, {3, 10, 27000, 0}, {10, 13, 26000, 0}}};  // thirds
  for (int k = 0; k < 50; ++k) {
    std::vector<TTankPoint> rows;
    int32_t v = 0, n = static_cast<int32_t>(rng() % 50);
    // The bound is drawn anew on each pass, so the length varies, with 2 rows at the least and 61
    // at the most. The last code is then at most 49 + 60 x 200 = 12049, which stays within 16383.
    for (int i = 0; i < 2 + static_cast<int>(rng() % 60); ++i) {
      rows.push_back({v, n, 30000 - i, 0});
      v += static_cast<int32_t>(rng() % 300);
      // The added 1 keeps the codes strictly rising; two equal codes would leave a segment without
      // a slope. The volume above may repeat, which is just a flat segment.
      n += 1 + static_cast<int32_t>(rng() % 200);
    }
    tables.push_back(rows);
  }
  for (const auto& rows : tables) {
    TTankTable t;
    SetTableRows(t, rows);
    const std::string json = TankTableJsonSegments(t);
    for (const TTankPoint& p : rows) {
      // At a row's own code the segment starting there is the one used. Nine decimals of slope are
      // off by at most 0.0000000005, which times 16383 is under 0.00001 l, so the tolerance leaves
      // ample room.
      EXPECT_NEAR(Evaluate(json, p.LevelCode), p.Volume, 0.001) << "N " << p.LevelCode;
    }
  }
}

// Covers the check, its message and the export of such a table together: the operator is warned,
// but the rows are still written.
TEST(TableFormats, RowsWhoseLevelCodeDoesNotRiseAreNamed) {
  TTankTable t;
  SetTableRows(t, {{0, 10, 30000, 0},
                   {10, 20, 29000, 0},
                   {20, 20, 28000, 0},  // equal
                   {30, 15, 27000, 0},  // lower
                   {40, 40, 26000, 0}});
  // Row numbers count from 1, as the operator reads them, and a row is compared with the one just
  // before it: 20 after 20 and 15 after 20 are named, 40 after 15 is not.
  EXPECT_EQ(NonRisingRows(t), (std::vector<int>{3, 4}));
  EXPECT_EQ(NonRisingWarning({3, 4}),
            "Внимание! Код уровня N не растет в строках 3, 4. Таблица будет записана как есть; "
            "платформа может ее не принять.");
  // A single row takes the singular wording, and an empty list gives no message.
  EXPECT_EQ(NonRisingWarning({2}),
            "Внимание! Код уровня N не растет в строке 2. Таблица будет записана как есть; "
            "платформа может ее не принять.");
  EXPECT_EQ(NonRisingWarning({}), "");
  // Nothing is dropped: every row is written, a segment that cannot rise keeps its litres.
  const std::string json = TankTableJsonSegments(t);
  // Row 3 has code 20 and the next row 15, so no slope can be formed; the segment gets slope 0 and
  // the row's 20 litres as offset.
  EXPECT_NE(json.find("{\"x\": 20, \"a\": 0, \"b\": 20}"), std::string::npos) << json;
  EXPECT_EQ(TankTablePairs(t), "10\t0\r\n20\t10\r\n20\t20\r\n15\t30\r\n40\t40\r\n");
}

TEST(TankCurve, MarksEveryPointWhoseFrequencyIsNotBelowThePreviousOne) {
  TTankTable t;
  SetTableRows(t, {{0, 10, 30000, 0},
                   {10, 20, 25000, 0},
                   {20, 30, 25000, 0},  // equal: breaks
                   {30, 40, 26000, 0},  // higher: breaks
                   {40, 50, 20000, 0},  // below the previous: in order again
                   {50, 60, 19999, 0}});
  // A curve point holds level code, volume, frequency and the mark. The first point has nothing
  // before it and stays unmarked; a drop of 1, from 20000 to 19999, is enough to be in order.
  const std::vector<TCurvePoint> expected = {{10, 0, 30000, false},  {20, 10, 25000, false},
                                             {30, 20, 25000, true},  {40, 30, 26000, true},
                                             {50, 40, 20000, false}, {60, 50, 19999, false}};
  EXPECT_EQ(TankCurve(t), expected);
}

// Three announcements are made: the first observer is removed after two, the second removes itself
// during the first, and the third reaches neither of them.
TEST(TableChanged, TellsEachObserverUntilItIsRemoved) {
  Harness h;
  TForm1& f = h.Start();
  int a = 0, b = 0;
  const uint64_t before = f.TankTable.TableVersion();
  const int idA = f.TankTable.WatchTable([&] { ++a; });
  // An observer that leaves on its first call.
  int idB = 0;
  // The callback reads idB through a reference when it is called, by which time the returned
  // number has been stored. That is why the variable is declared before the call.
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
  // The version rises with each announcement, including the last one, which had neither observer
  // left.
  EXPECT_EQ(f.TankTable.TableVersion(), before + 3);
}

TEST(TableChanged, ALoadedFileIsAnnouncedWithItsRowsAndAFailedLoadIsNot) {
  Harness h;
  TForm1& f = h.Start();
  std::vector<int> seen;  // the row count each announcement found
  // Recording the count inside the callback shows that the rows are in place before the
  // announcement goes out.
  f.TankTable.WatchTable([&] { seen.push_back(f.TankTable.Table.PointCount); });
  const fs::path good = h.ProgramFolder() / "good.tar";
  // Six header lines come first, then rows of volume, code and frequency.
  WriteFileBytes(good,
                 " 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n 10\r\n"
                 "00000 0100 30000\r\n00010 0140 29800\r\n00020 0180 29600\r\n");
  ASSERT_EQ(f.TankFile.LoadTankFile(good.string()), TTankLoad::Loaded);
  EXPECT_EQ(seen, std::vector<int>{3});
  const fs::path bad = h.ProgramFolder() / "bad.tar";
  // The file ends after its first header line, so loading fails; the list below must stay at one
  // entry.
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

  // Must stay declared before f: members are initialised in declaration order, and f is bound to
  // the result of h.Start().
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
      {"А123ВС", TExportFile::Csv, "ТАБЛИЦЫ/", "T_А123ВС.csv", "Таблицы CSV (*.csv)|*.csv"},
      {"А123ВС", TExportFile::Pdf, "ПРОТОКОЛ/", "P_А123ВС.pdf", "Протоколы PDF (*.pdf)|*.pdf"},
      {"", TExportFile::Csv, "ТАБЛИЦЫ/", "T_.csv", "Таблицы CSV (*.csv)|*.csv"},
      // A number that cannot name a file proposes no name; the operator types one.
      {"../А123", TExportFile::Csv, "ТАБЛИЦЫ/", "", "Таблицы CSV (*.csv)|*.csv"},
      {"А1:23", TExportFile::Pdf, "ПРОТОКОЛ/", "", "Протоколы PDF (*.pdf)|*.pdf"},
      // Each format has a name of its own: one export never replaces another's file.
      {"А123ВС", TExportFile::SpreadsheetCsv, "ТАБЛИЦЫ/", "T_А123ВС_таблица.csv",
       "Таблицы CSV (*.csv)|*.csv"},
      {"А123ВС", TExportFile::Pairs, "ТАБЛИЦЫ/", "T_А123ВС.txt", "Пары N и литры (*.txt)|*.txt"},
      {"А123ВС", TExportFile::JsonPoints, "ТАБЛИЦЫ/", "T_А123ВС_точки.json",
       "Таблицы JSON (*.json)|*.json"},
      {"А123ВС", TExportFile::JsonSegments, "ТАБЛИЦЫ/", "T_А123ВС_отрезки.json",
       "Таблицы JSON (*.json)|*.json"},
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
  // Differs from the proposed name, so the test shows that the path chosen in the dialog is the
  // one written.
  const fs::path target = Tables() / "fleet.csv";
  // Queues the path that the fake save dialog will return; with nothing queued the dialog counts
  // as cancelled.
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

  // The other formats go the same way, each proposing its own extension.
  const fs::path pairs = Tables() / "fleet.txt";
  h.Dialogs.SaveFiles.push_back(pairs.string());
  f.Protocol.ExportTable(TExportFile::Pairs);
  EXPECT_EQ(h.Dialogs.SaveDialogs.back().FileName, "T_А123ВС.txt");
  EXPECT_EQ(ReadFileBytes(pairs), "1\t0\r\n");
}

TEST_F(TableExportTest, CancelledEmptyOrUnwritableExportsWriteNothing) {
  // Cancelled.
  f.Protocol.ExportTankTableCsv();
  EXPECT_EQ(h.Dialogs.SaveDialogs.size(), 1u);
  EXPECT_TRUE(fs::is_empty(Tables()));

  // Nothing to export: no dialog at all.
  f.TankTable.Table.PointCount = 0;
  // A path is ready here, so a dialog opened by mistake would lead to a file and raise the count
  // above 1.
  h.Dialogs.SaveFiles.push_back((Tables() / "x.csv").string());
  f.Protocol.ExportTankTableCsv();
  EXPECT_EQ(h.Dialogs.SaveDialogs.size(), 1u);
  EXPECT_FALSE(f.Protocol.TableMenuEnabled());
  // The queued path was not used and would otherwise answer the dialog of the next step.
  h.Dialogs.SaveFiles.clear();

  // A folder that is gone: the operator is told, nothing is left behind.
  f.TankTable.Table.PointCount = 1;
  // Setting the count back is enough, as the rows from the constructor are still in the table. The
  // missing folder must not be created, and the message names the file without its path.
  h.Dialogs.SaveFiles.push_back((h.ProgramFolder() / "нет" / "x.csv").string());
  f.Protocol.ExportTankTableCsv();
  EXPECT_EQ(h.Dialogs.MessageBoxes, std::vector<std::string>{"Файл x.csv не удается открыть"});
  EXPECT_FALSE(fs::exists(h.ProgramFolder() / "нет"));
}

TEST_F(TableExportTest, ProtocolContentIsGatheredFromTheProgramState) {
  test::FillSampleHeader(h);
  // The tank step, which the protocol shows as "25 литров".
  f.TankTab.RxSpinEdit8.SetValue(25);
  // A calibration record with F1 12000, F2 3000, range 4096 and a length of 850 mm, as the
  // record file lays it out (49 bytes, Windows-1251).
  const std::string record =
      "F1 12000 F2 03000 \xC4\xE8\xE0\xEF\xE0\xE7\xEE\xED 4096\r\n"
      "\xC4\xEB\xE8\xED\xE0 \xC4\xD3 0850\r\n ";
  // Guards the hand-written bytes: 33 in the first line with its CR LF, 15 in the second and one
  // closing space.
  ASSERT_EQ(record.size(), 49u);
  // The record is found by the registration number and must exist before the content is gathered,
  // since the length of 850 mm comes from it.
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
  // Table cells are padded with zeros to five, four and five digits.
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
  // Content without an identity still prints full-width zeros.
  EXPECT_EQ(ProtocolIdText(TProtocolContent{}), "00 00 00000");
}

}  // namespace
}  // namespace lot5
