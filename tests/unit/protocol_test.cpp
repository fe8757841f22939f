// The tank calibration protocol: every line, the two-column table and its sources.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"
#include "support/iconv_cp1251.h"

namespace lot5 {
namespace {

namespace fs = std::filesystem;
using test::Cp1251Text;
using test::Harness;
using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kSeparator = std::string(31, '-') + "  " + std::string(31, '-') + "\n";
// The right half is one dash longer than in kSeparator, so the two lines can't share a constant.
const std::string kClosing = std::string(31, '-') + "  " + std::string(32, '-') + "\n";

// The parts of the protocol that tests vary. The defaults are what the fixture's sample header,
// clock and 850 mm record give, so a test sets only the field it changes.
struct TProtocolFields {
  std::string Date = "05.03.13";
  std::string Identity = "01 02 00345";
  std::string LengthLine = "Длина датчика уровня  850 мм.\n";
};

// The protocol as the layout gives it, with the table lines between the separators.
std::string Expected(const std::string& tableLines, const TProtocolFields& p = {}) {
  // Cp1251Text also turns each \n into \r\n, so the text built here can be compared byte for byte
  // with the file.
  return Cp1251Text(std::string(26, ' ') + "ПРОТОКОЛ\n" + std::string(16, ' ') +
                    "тарировки датчика уровня\n"
                    "Дата " +
                    p.Date +
                    "г.\n"
                    "Номер датчика (ID)  " +
                    p.Identity +
                    "\n"
                    "Номер пломбы   12345\n"
                    "Предприятие         ООО Ромашка\n"
                    "Автомобиль   КамАЗ 5320       Гос. номер   А123ВС\n" +
                    p.LengthLine +
                    "Дискретность тарировки:   10 литров\n\n\n"
                    "Данные тарировки:\n" +
                    kSeparator +
                    "| Объем | Число N | Частота F |  | Объем | Число N | Частота F |\n" +
                    kSeparator + tableLines + kClosing +
                    "\n\n"
                    "Тарировку выполнил        _______________Иванов\n"
                    "При тарировке присутствовал_______________Петров\n");
}

// A table line of two cells or of one on the left; the empty last cell is 10 or 11 wide.
std::string Cell(int volume, int code, int frequency) {
  // The widths are minimums: a cell is 31 characters long up to code 9999, and from row 100 on,
  // with code 10000, it grows to 32 instead of being cut.
  char buf[64];
  std::snprintf(buf, sizeof buf, "| %05d |  %04d   |  %05d    |", volume, code, frequency);
  return buf;
}
// Takes row numbers from 1 and works out the same values as SetRows: row 1 is volume 10, code 100,
// frequency 29900.
std::string Both(int row1, int row2) {
  return Cell(row1 * 10, row1 * 100, 30000 - row1 * 100) + "  " +
         Cell(row2 * 10, row2 * 100, 30000 - row2 * 100) + "\n";
}
// With its line end the line is 31 + 2 + 19 + lastWidth + 2 characters: 64 for a width of 10 and
// 65 for 11.
std::string Alone(int row, int lastWidth) {
  return Cell(row * 10, row * 100, 30000 - row * 100) + "  |       |         |" +
         std::string(lastWidth, ' ') + "|\n";
}

class Protocol : public ::testing::Test {
 protected:
  Protocol() : f(h.Start()) {
    test::FillSampleHeader(h);
    WriteRecord(Cp1251Text("F1 12000 F2 03000 Диапазон 4096\nДлина ДУ 0850\n "));
  }

  // Rows numbered 1..n: volume 10 (n-1), code 100 (n-1), frequency 30000 - 100 (n-1).
  void SetRows(int n) {
    // Must stay in step with Cell's callers, which compute the expected numbers from the row
    // alone. At 254 rows the frequency is still positive, 30000 - 25400 = 4600.
    TTankTable& t = f.TankTable.Table;
    t.PointCount = n;
    for (int i = 0; i < n; ++i) {
      t.Volume[i] = (i + 1) * 10;
      t.LevelCode[i] = (i + 1) * 100;
      t.Frequency[i] = 30000 - (i + 1) * 100;
    }
  }
  fs::path ProtocolFile(const std::string& number = "А123ВС") const {
    return h.ProgramFolder() / "ПРОТОКОЛ" / ("P_" + number + ".txt");
  }
  void WriteRecord(const std::string& bytes) {
    WriteFileBytes(h.ProgramFolder() / "КАЛИБРОВКА" / "K_А123ВС.klb", bytes);
  }
  // Reads the file named after the sample number А123ВС, so a test that types another number can't
  // use it.
  std::string Written() {
    f.Protocol.WriteProtocolReport();
    return ReadFileBytes(ProtocolFile());
  }

  // Declared before f, because members are initialised in this order and f refers to the form that
  // h starts.
  Harness h;
  TForm1& f;
};

TEST_F(Protocol, TableRunsDownTheLeftThenTheRightColumn) {
  struct Case {
    int rows;
    std::string lines;
  };
  const Case cases[] = {
      {0, ""},
      {1, Alone(1, 10)},
      {2, Both(1, 2)},
      {3, Both(1, 3) + Alone(2, 11)},
      {5, Both(1, 4) + Both(2, 5) + Alone(3, 11)},
      {6, Both(1, 4) + Both(2, 5) + Both(3, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    SetRows(c.rows);
    EXPECT_EQ(Written(), Expected(c.lines));
  }
  // A lone first row is 63 characters long, a lone middle row 64, like a line of two.
  EXPECT_EQ(Alone(1, 10).size(), 64u);
  EXPECT_EQ(Alone(1, 11).size(), 65u);
  EXPECT_EQ(Both(1, 2).size(), 65u);
}

TEST_F(Protocol, AFullTableFillsBothColumnsToTheirEnd) {
  SetRows(254);
  std::string lines;
  // Half of 254 is 127, so line i pairs row i with row 127 + i, and no line is left with an empty
  // cell.
  for (int i = 1; i <= 127; ++i) lines += Both(i, 127 + i);
  const std::string text = Written();
  EXPECT_EQ(text, Expected(lines));
  // First and last table lines as the layout states them.
  EXPECT_NE(text.find("| 00010 |  0100   |  29900    |  | 01280 |  12800   |  17200    |\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("| 01270 |  12700   |  17300    |  | 02540 |  25400   |  04600    |\r\n"),
            std::string::npos);
}

// The length is read at a fixed place. In this one-byte encoding the first line takes 31 bytes and
// its line end 2, and "Длина ДУ " takes 9 more, so the digits start at byte 42. The number is
// padded to four places, hence two spaces before 850 and one before 3000.
TEST_F(Protocol, LengthComesFromTheRecordOrReadsNotEntered) {
  SetRows(1);
  const std::string notEntered = "Длина датчика уровня      НЕ ВВЕДЕНА\n";
  struct Case {
    const char* what;
    std::optional<std::string> record;
    std::string line;
  };
  const Case cases[] = {
      {"850 mm", Cp1251Text("F1 12000 F2 03000 Диапазон 4096\nДлина ДУ 0850\n "),
       "Длина датчика уровня  850 мм.\n"},
      {"3000 mm", Cp1251Text("F1 12000 F2 03000 Диапазон 4096\nДлина ДУ 3000\n "),
       "Длина датчика уровня 3000 мм.\n"},
      {"no record", std::nullopt, notEntered},
      {"a length of 0", Cp1251Text("F1 12000 F2 03000 Диапазон 4096\nДлина ДУ 0000\n "),
       notEntered},
      {"a record cut before the length", Cp1251Text("F1 12000 F2 03000 Диапазон 4096\n"),
       notEntered},
      {"no number at byte 42", Cp1251Text("F1 12000 F2 03000 Диапазон 4096\nДлина ДУ xxxx\n "),
       notEntered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the record of the fixture or of the case before; otherwise "no record" would find an
    // old length.
    fs::remove(h.ProgramFolder() / "КАЛИБРОВКА" / "K_А123ВС.klb");
    if (c.record) WriteRecord(*c.record);
    TProtocolFields fields;
    fields.LengthLine = c.line;
    EXPECT_EQ(Written(), Expected(Alone(1, 10), fields));
  }
}

// Letters that look alike in Cyrillic and Latin count as the same, and outer spaces are dropped,
// but the whole number must match: В777О is only the beginning of В777ОР and finds nothing.
TEST_F(Protocol, TheRecordIsFoundUnderEitherSpellingOfTheNumber) {
  const fs::path records = h.ProgramFolder() / "КАЛИБРОВКА";
  struct Case {
    const char* record;  // the number the record was saved under
    const char* typed;   // the number on the tank tab
    int32_t length;
  };
  const Case cases[] = {
      {"В777ОР", "B777OP", 850},    // Cyrillic record, Latin tank
      {"B777OP", "В777ОР", 850},    // the other way round
      {"В777ОР", "В777OP", 850},    // a mix
      {"А123ВС", " А123ВС ", 850},  // spaces around the typed number
      {"В777ОР", "В777ОВ", 0},      // another number
      {"В777ОР", "В777О", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " / " + c.typed);
    // Only this case's record may lie in the folder, or a non-matching number could be answered by
    // an earlier one. The folder goes too, so it is made again.
    fs::remove_all(records);
    fs::create_directories(records);
    WriteFileBytes(records / ("K_" + std::string(c.record) + ".klb"),
                   Cp1251Text("F1 12000 F2 03000 Диапазон 4096\nДлина ДУ 0850\n "));
    f.TankTab.Edit3.SetText(c.typed);
    // A length of 0 means that no record was found; the protocol then reads "НЕ ВВЕДЕНА".
    EXPECT_EQ(f.Protocol.GatherContent().Length, c.length);
  }
}

TEST_F(Protocol, IdentityBeforeAnySensorAnsweredAndTheDate) {
  // A second program with its own folder, without the fixture's sample identity, record or rows.
  // The header is therefore typed in by hand, and the identity stays at zeros, padded to 2, 2 and
  // 5 digits.
  Harness fresh;
  TForm1& g = fresh.Start();
  // Set after the start, so the expected date also shows that it is taken when the protocol is
  // written.
  fresh.Clock.SetToday({2009, 12, 31});
  g.TankTab.Edit7.SetText("12345");
  g.TankTab.Edit2.SetText("ООО Ромашка");
  g.TankTab.Edit1.SetText("КамАЗ 5320");
  g.TankTab.Edit3.SetText("А123ВС");
  g.TankTab.Edit4.SetText("Иванов");
  g.TankTab.Edit5.SetText("Петров");
  g.Protocol.WriteProtocolReport();
  TProtocolFields fields;
  fields.Date = "31.12.09";
  fields.Identity = "00 00 00000";
  fields.LengthLine = "Длина датчика уровня      НЕ ВВЕДЕНА\n";
  EXPECT_EQ(ReadFileBytes(fresh.ProgramFolder() / "ПРОТОКОЛ" / "P_А123ВС.txt"),
            Expected("", fields));
}

TEST_F(Protocol, IdentityIsThatOfTheLatestIdentityAnswer) {
  SetRows(1);
  // Command 2 carries Id1, Id2 and Id3 (low byte first): 7, 3, 0x3039 = 12345.
  const auto id = Harness::Answer(1, 2, {7, 3, 0x39, 0x30});
  // The answer comes in without the test asking for it, and its identity still replaces the
  // sample's 01 02 00345.
  f.ApdComPort1TriggerAvail(id.data(), id.size());
  TProtocolFields fields;
  fields.Identity = "07 03 12345";
  EXPECT_EQ(Written(), Expected(Alone(1, 10), fields));
}

TEST_F(Protocol, AnOlderProtocolIsReplacedWithoutAQuestion) {
  // Longer than the new protocol, so any old text left behind its end would fail the comparison.
  WriteFileBytes(ProtocolFile(), std::string(5000, 'o'));
  SetRows(2);
  EXPECT_EQ(Written(), Expected(Both(1, 2)));
  EXPECT_TRUE(h.Dialogs.Questions.empty());
  EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());
}

TEST_F(Protocol, ANumberThatCannotNameAFileWritesNothing) {
  SetRows(2);
  // Taken as a path from ПРОТОКОЛ, this number leads to the folder above the program's, which is
  // why that place is checked as well as ПРОТОКОЛ itself.
  f.TankTab.Edit3.SetText("../../P_x");
  f.Protocol.WriteProtocolReport();
  EXPECT_EQ(f.StatusLine.StaticText2.Caption(), "Ошибка! Неправильно введен гос.номер");
  // Nothing beside the exchange log's own folder.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(h.ProgramFolder() / "ПРОТОКОЛ")) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"ЖУРНАЛ"});
  EXPECT_FALSE(fs::exists(h.ProgramFolder().parent_path() / "P_x.txt"));
}

TEST_F(Protocol, AProtocolThatCannotBeWrittenIsReportedOnce) {
  SetRows(2);
  // With its folder gone the file can't be opened, and the writer reports this instead of making
  // the folder again. Comparing the whole list of message boxes proves there was just one.
  fs::remove_all(h.ProgramFolder() / "ПРОТОКОЛ");
  f.Protocol.WriteProtocolReport();
  EXPECT_EQ(h.Dialogs.MessageBoxes,
            std::vector<std::string>{"Файл P_А123ВС.txt не удается открыть"});
  // The table stays as it was.
  EXPECT_EQ(f.TankTable.Table.PointCount, 2);
  EXPECT_EQ(f.TankTable.Table.Volume[1], 20);
}

TEST_F(Protocol, TheHiddenButtonWritesTheSameProtocol) {
  SetRows(5);
  // The test shows and enables the button itself before pressing it. The file must equal what a
  // direct call gives for five rows.
  f.TankTab.BitBtn11.SetVisible(true);
  f.TankTab.BitBtn11.SetEnabled(true);
  f.TankTab.BitBtn11.Click();
  EXPECT_EQ(ReadFileBytes(ProtocolFile()), Expected(Both(1, 4) + Both(2, 5) + Alone(3, 11)));
}

}  // namespace
}  // namespace lot5
