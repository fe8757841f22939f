// The table file: its bytes, its name, the loader's rules and writes that fail.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "support/fakes.h"
#include "support/iconv_cp1251.h"

namespace lot5 {

// GoogleTest finds this printer by argument-dependent lookup, so it stands in lot5 itself and not
// in the unnamed namespace below, which that lookup would not search. The fourth field of a point
// is not printed.
static void PrintTo(const TTankPoint& p, std::ostream* os) {
  *os << "{" << p.Volume << " " << p.LevelCode << " " << p.Frequency << "}";
}

namespace {

namespace fs = std::filesystem;
using test::Cp1251Text;
using test::Harness;
using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kBadFile = "Ошибка! Неправильный файл";
const std::string kTooLarge = "Ошибка! Очень большая таблица тарировки";
const std::string kBadNumber = "Ошибка! Неправильно введен гос.номер";

// The fixture starts the whole program in a harness and drives it through the form: tests fill the
// edits and the table, call TankFile, then compare file bytes, edits, rows and grid cells.
class TankFile : public ::testing::Test {
 protected:
  TankFile() : f(h.Start()) {}

  fs::path Tables() const { return h.ProgramFolder() / "ТАБЛИЦЫ"; }
  // Builds the expected path by hand rather than through TankFileName, so the two can disagree.
  // The number goes in as given, so pass one without outer spaces.
  fs::path TableFile(const std::string& number) const {
    return Tables() / ("T_" + number + ".tar");
  }
  // Directory order is unspecified, so the callers compare only against an empty list or a single
  // name. A missing folder makes the iterator throw.
  std::vector<std::string> FilesInTables() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Tables())) names.push_back(e.path().filename());
    return names;
  }
  // The arguments follow the order of the lines in the file, not the numbering of the edits: Edit2
  // comes first, then Edit1. Edits() returns the texts in this same order, so the two can be
  // compared directly.
  void SetHeader(const std::string& company, const std::string& vehicle, const std::string& number,
                 const std::string& by, const std::string& witness, int discreteness) {
    f.TankTab.Edit2.SetText(company);
    f.TankTab.Edit1.SetText(vehicle);
    f.TankTab.Edit3.SetText(number);
    f.TankTab.Edit4.SetText(by);
    f.TankTab.Edit5.SetText(witness);
    f.TankTab.RxSpinEdit8.SetValue(discreteness);
  }
  void SetRows(const std::vector<TTankPoint>& rows) { test::SetTableRows(f.TankTable.Table, rows); }
  std::vector<std::string> Edits() const {
    return {f.TankTab.Edit2.Text(), f.TankTab.Edit1.Text(), f.TankTab.Edit3.Text(),
            f.TankTab.Edit4.Text(), f.TankTab.Edit5.Text()};
  }
  // Only the first PointCount entries are read. The fourth field is filled with 0, which is why
  // expected rows end in 0 too.
  std::vector<TTankPoint> Rows() const {
    std::vector<TTankPoint> rows;
    for (int i = 0; i < f.TankTable.Table.PointCount; ++i) {
      rows.push_back({f.TankTable.Table.Volume[i], f.TankTable.Table.LevelCode[i],
                      f.TankTable.Table.Frequency[i], 0});
    }
    return rows;
  }
  // Writes a file of the given UTF-8 text (each "\n" a CR LF) to load.
  std::string FileOf(const std::string& text, const std::string& name = "in.tar") {
    // The file lies beside ТАБЛИЦЫ, not in it, so it never shows up in FilesInTables. With the
    // default name each call replaces the file of the previous one.
    const fs::path p = h.ProgramFolder() / name;
    WriteFileBytes(p, Cp1251Text(text));
    return p.string();
  }

  // Members are initialised in the order of declaration, and f is bound to what h.Start() returns,
  // so h has to stay above f.
  Harness h;
  TForm1& f;
};

TEST_F(TankFile, HeaderLinesHoldLengthSpaceAndTextAndTheDiscreteness) {
  const std::string thirty = "ООО Автоколонна № 1 Заречный р";  // 30 characters
  struct Case {
    std::vector<std::string> header;
    int discreteness;
    std::string bytes;
  };
  // The length takes two places and counts characters, which are single bytes in Windows-1251. An
  // empty text leaves just the length, with no space after it. Spaces around a text are part of
  // it: " Иванов " is written as length 8. The discreteness is padded to three places, so 5
  // becomes two spaces and a 5.
  const Case cases[] = {
      {{"", "", "", "", ""}, 10, " 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n 10\r\n"},
      {{"", "", "", "", ""}, 5, " 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n  5\r\n"},
      {{"", "", "", "", ""}, 500, " 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n500\r\n"},
      {{thirty, "КамАЗ", "А123ВС", " Иванов ", "Петров"},
       10,
       "30 " + Cp1251Text(thirty) +
           "\r\n"
           " 5 \xCA\xE0\xEC\xC0\xC7\r\n"
           " 6 \xC0"
           "123\xC2\xD1\r\n"
           " 8  \xC8\xE2\xE0\xED\xEE\xE2 \r\n"
           " 6 \xCF\xE5\xF2\xF0\xEE\xE2\r\n"
           " 10\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto& v = c.header;
    SetHeader(v[0], v[1], v[2], v[3], v[4], c.discreteness);
    ASSERT_TRUE(f.TankFile.WriteTankHeader());
    EXPECT_EQ(ReadFileBytes(TableFile(v[2])), c.bytes);
    // Read back exactly, into edits that held other texts.
    SetHeader("x", "x", "x", "x", "x", 250);
    ASSERT_EQ(f.TankFile.LoadTankFile(TableFile(v[2]).string()), TTankLoad::Loaded);
    EXPECT_EQ(Edits(), v);
    EXPECT_EQ(f.TankGrid.Discreteness(), c.discreteness);
    // A header without rows is a valid table file and loads as an empty table.
    EXPECT_EQ(f.TankTable.Table.PointCount, 0);
  }
}

TEST_F(TankFile, RowsAppendAndRewriteInFixedFieldsAndReadBackWhole) {
  SetHeader("", "", "А123ВС", "", "", 10);
  ASSERT_TRUE(f.TankFile.WriteTankHeader());
  // Rows are added to the file that WriteTankHeader has just begun, so the header call has to come
  // first.
  ASSERT_TRUE(f.TankFile.AppendTankRow(0, 12, 15480));
  ASSERT_TRUE(f.TankFile.AppendTankRow(10, 1024, 30000));
  ASSERT_TRUE(f.TankFile.AppendTankRow(20, 12345, 9999));  // a five-digit level code
  // The literals are split after \xC0 because a hex escape takes in all hex digits that follow;
  // joined, "\xC0" and "123" would be read as one oversized character.
  const std::string header =
      " 0\r\n 0\r\n 6 \xC0"
      "123\xC2\xD1\r\n 0\r\n 0\r\n 10\r\n";
  // Volume and frequency are padded to five digits and the level code to at least four: 12 becomes
  // 0012, while 12345 widens its field to five instead of being cut.
  const std::string rows = "00000 0012 15480\r\n00010 1024 30000\r\n00020 12345 09999\r\n";
  EXPECT_EQ(ReadFileBytes(TableFile("А123ВС")), header + rows);

  // A different row is put in memory first, so the rows compared below can only have come from the
  // file.
  SetRows({{1, 2, 3, 0}});
  ASSERT_EQ(f.TankFile.LoadTankFile(TableFile("А123ВС").string()), TTankLoad::Loaded);
  EXPECT_EQ(Rows(), (std::vector<TTankPoint>{
                        {0, 12, 15480, 0}, {10, 1024, 30000, 0}, {20, 12345, 9999, 0}}));

  // A rewrite gives the same bytes from the table; a table without rows is the header alone.
  fs::remove(TableFile("А123ВС"));
  ASSERT_TRUE(f.TankFile.RewriteTankFile());
  EXPECT_EQ(ReadFileBytes(TableFile("А123ВС")), header + rows);
  f.TankTable.Table.PointCount = 0;
  ASSERT_TRUE(f.TankFile.RewriteTankFile());
  EXPECT_EQ(ReadFileBytes(TableFile("А123ВС")), header);
  EXPECT_EQ(FilesInTables(), std::vector<std::string>{"T_А123ВС.tar"});  // no temporary left
}

TEST_F(TankFile, NameComesFromTheRegistrationNumberWithoutTheSpacesAroundIt) {
  // An empty number is not refused: it names the file T_.tar. Below, the outer spaces go and the
  // inner one stays.
  EXPECT_EQ(f.TankFile.TankFileName(), (h.ProgramFolder() / "ТАБЛИЦЫ" / "T_.tar").string());
  f.TankTab.Edit3.SetText(" А 123 ");
  EXPECT_EQ(f.TankFile.TankFileName(), (h.ProgramFolder() / "ТАБЛИЦЫ" / "T_А 123.tar").string());
  // The name follows Edit3 at every write, whatever file was loaded.
  SetRows({{0, 1, 2, 0}});
  f.TankTab.Edit3.SetText("А124ВС");
  ASSERT_TRUE(f.TankFile.RewriteTankFile());
  EXPECT_TRUE(fs::exists(TableFile("А124ВС")));
}

TEST_F(TankFile, NumbersThatCannotNameAFileAreRefusedAndNothingIsWritten) {
  SetRows({{0, 1, 2, 0}});
  // Both kinds of slash are refused, the backslash too, although on this platform it is an
  // ordinary character in a file name.
  for (const char* number : {"../x", "..", "a/b", "..\\..\\x"}) {
    SCOPED_TRACE(number);
    // The status line is cleared before each call, so the caption checked afterwards must come
    // from that call and not from the one before.
    f.StatusLine.Clear();
    f.TankTab.Edit3.SetText(number);
    EXPECT_EQ(f.TankFile.TankFileName(), std::nullopt);
    EXPECT_FALSE(f.TankFile.WriteTankHeader());
    EXPECT_EQ(f.StatusLine.StaticText2.Caption(), kBadNumber);
    f.StatusLine.Clear();
    EXPECT_FALSE(f.TankFile.AppendTankRow(0, 1, 2));
    EXPECT_EQ(f.StatusLine.StaticText2.Caption(), kBadNumber);
    f.StatusLine.Clear();
    EXPECT_FALSE(f.TankFile.RewriteTankFile());
    EXPECT_EQ(f.StatusLine.StaticText2.Caption(), kBadNumber);
  }
  EXPECT_TRUE(FilesInTables().empty());
  EXPECT_FALSE(fs::exists(h.ProgramFolder() / "x.tar"));
  // A refused number is reported in the status line alone; the message box is for a file that
  // cannot be opened or written.
  EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());
}

// Lets writes of the current process grow no file beyond `bytes`, as a full disk does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit fails with
    // an error the program can handle, so this must come before the limit is lowered.
    old_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard one stays, so an unprivileged process can raise the
    // soft limit again in the destructor.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undone in reverse: the limit is lifted before the signal gets its old handler back, so no
  // write can meet the low limit with the default action in force. The limit holds for the whole
  // process, so keep the object's scope narrow.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_;
};

TEST_F(TankFile, AWriteThatFailsKeepsTheOldTableAndSaysSo) {
  SetHeader("", "", "А123ВС", "", "", 10);
  SetRows({{0, 12, 15480, 0}, {10, 1024, 15000, 0}});
  ASSERT_TRUE(f.TankFile.RewriteTankFile());
  // The old file has 68 bytes: a header of 32 and two rows of 18. The limit of ten more is 78.
  const std::string before = ReadFileBytes(TableFile("А123ВС"));
  const std::string box = "Файл T_А123ВС.tar не удается открыть";

  // A longer header than fits.
  f.TankTab.Edit2.SetText(std::string(30, 'x'));
  // Each 30-character text adds 31 bytes, a space and the text, so the header alone grows from 32
  // to 94 bytes and both writes below exceed 78.
  f.TankTab.Edit1.SetText(std::string(30, 'x'));
  {
    FileSizeLimit full(before.size() + 10);
    EXPECT_FALSE(f.TankFile.RewriteTankFile());
    EXPECT_FALSE(f.TankFile.WriteTankHeader());
  }
  EXPECT_EQ(ReadFileBytes(TableFile("А123ВС")), before);
  EXPECT_EQ(h.Dialogs.MessageBoxes, (std::vector<std::string>{box, box}));
  // A row that does not fit is not left half written.
  {
    FileSizeLimit full(before.size() + 10);
    // The row needs 18 bytes and only 10 are left, so part of it could reach the disk. The file
    // must still end up as it was before the call.
    EXPECT_FALSE(f.TankFile.AppendTankRow(20, 900, 14000));
  }
  EXPECT_EQ(ReadFileBytes(TableFile("А123ВС")), before);
  EXPECT_EQ(h.Dialogs.MessageBoxes.size(), 3u);
  // The table in memory is untouched by the failures.
  EXPECT_EQ(Rows(), (std::vector<TTankPoint>{{0, 12, 15480, 0}, {10, 1024, 15000, 0}}));
  EXPECT_EQ(FilesInTables(), std::vector<std::string>{"T_А123ВС.tar"});
}

TEST_F(TankFile, LoaderTakesRowsInThreesUntilANumberIsMissing) {
  const std::string header = " 0\n 0\n 0\n 0\n 0\n 10\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<TTankPoint> rows;
  };
  // Any white space separates numbers, so a row may span lines. The first thing that is not a
  // number ends the table without an error, and an incomplete last row is dropped: five numbers
  // give one row.
  const Case cases[] = {
      {"no rows", header, {}},
      {"last row without line end",
       header + "00000 0012 15480\n00010 0020 15000",
       {{0, 12, 15480, 0}, {10, 20, 15000, 0}}},
      {"fourth row begins with a letter",
       header + "00000 0012 15480\n00010 0020 15000\n00020 0030 14000\nx0030 0040 13000\n",
       {{0, 12, 15480, 0}, {10, 20, 15000, 0}, {20, 30, 14000, 0}}},
      {"blank lines and numbers spread over lines",
       header + "\n\n00000\n0012 15480   00010\n\n 0020\n15000\n\n",
       {{0, 12, 15480, 0}, {10, 20, 15000, 0}}},
      {"a row cut after two numbers", header + "00000 0012 15480\n00010 0020", {{0, 12, 15480, 0}}},
      {"a level code of five digits and a file of the Windows tool's four",
       header + "00000 12345 15480\n00010 9999 15000\n",
       {{0, 12345, 15480, 0}, {10, 9999, 15000, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRows({{5, 5, 5, 0}});
    ASSERT_EQ(f.TankFile.LoadTankFile(FileOf(c.text)), TTankLoad::Loaded);
    EXPECT_EQ(Rows(), c.rows);
  }
}

TEST_F(TankFile, LoadingClearsTheGridOfALongerTable) {
  SetRows(std::vector<TTankPoint>(20, {1, 2, 3, 0}));
  // ShowTankRow takes an index from 0 and draws into the grid row one below it, as row 0 of the
  // grid is the heading.
  for (int i = 0; i < 20; ++i) f.TankGrid.ShowTankRow(i);
  ASSERT_EQ(f.TankFile.LoadTankFile(FileOf(" 0\n 0\n 0\n 0\n 0\n 10\n00000 0012 15480\n")),
            TTankLoad::Loaded);
  // Even grid row 1 is blank although one row was loaded: LoadTankFile clears the grid but does
  // not draw the new table. LoadTankFileIntoGrid does that. A cleared cell holds one space, not an
  // empty string.
  for (int r = 1; r <= 254; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(f.TankTab.StringGrid1.Cell(c, r), " ") << r << "," << c;
  }
  EXPECT_EQ(f.TankTable.Table.PointCount, 1);
}

TEST_F(TankFile, AFileThatIsNotATableChangesOnlyTheEditsReadBeforeTheFault) {
  const std::string rows = "00000 0012 15480\n";
  struct Case {
    const char* what;
    std::string text;
    TTankLoad result;
    std::vector<std::string> edits;  // "old" where the edit keeps its text
  };
  const std::vector<std::string> old(5, "old"), blank(5, "");
  // Each header text goes into its edit as soon as it is read whole, even if its line end is then
  // missing. A text shorter than its stated length is not taken. 4294967297 is 2^32 + 1, which
  // would wrap to 1 in 32 bits, so too many digits must make the file bad rather than end the
  // rows.
  const Case cases[] = {
      {"empty file", "", TTankLoad::BadFile, old},
      {"cut inside line 3's text",
       " 3 ООО\n 5 КамАЗ\n 6 А12",
       TTankLoad::BadFile,
       {"ООО", "КамАЗ", "old", "old", "old"}},
      {"cut before line 3's line end",
       " 3 ООО\n 5 КамАЗ\n 6 А123ВС",
       TTankLoad::BadFile,
       {"ООО", "КамАЗ", "А123ВС", "old", "old"}},
      {"cut before the discreteness",
       " 0\n 0\n 0\n 0\n 0\n",
       TTankLoad::BadFile,
       blank},
      {"a length of 31", "31 " + std::string(31, 'x') + "\n 0\n 0\n 0\n 0\n 10\n" + rows,
       TTankLoad::BadFile, old},
      {"a length that is no number",
       " 0\n x\n 0\n 0\n 0\n 10\n" + rows,
       TTankLoad::BadFile,
       {"", "old", "old", "old", "old"}},
      {"a negative length", "-1\n 0\n 0\n 0\n 0\n 10\n" + rows, TTankLoad::BadFile, old},
      {"a number of ten digits in a row",
       " 0\n 0\n 0\n 0\n 0\n 10\n4294967297 00000 15480\n00010 0020 15000\n",
       TTankLoad::BadFile,
       blank},
      {"a level code of six digits",
       " 0\n 0\n 0\n 0\n 0\n 10\n00000 123456 15480\n",
       TTankLoad::BadFile,
       blank},
      {"a frequency of six digits in the last row",
       " 0\n 0\n 0\n 0\n 0\n 10\n00000 0012 154800",
       TTankLoad::BadFile,
       blank},
      {"a discreteness of four digits",
       " 0\n 0\n 0\n 0\n 0\n1000\n" + rows,
       TTankLoad::BadFile,
       blank},
      {"a discreteness that is no number",
       " 0\n 0\n 0\n 0\n 0\nx10\n" + rows,
       TTankLoad::BadFile,
       blank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetHeader("old", "old", "old", "old", "old", 250);
    SetRows({{7, 8, 9, 0}, {17, 18, 8, 0}});
    f.TankGrid.ShowTankRow(0);
    f.TankGrid.ShowTankRow(1);
    EXPECT_EQ(f.TankFile.LoadTankFile(FileOf(c.text)), c.result);
    EXPECT_EQ(Edits(), c.edits);
    // Several cases hold a valid discreteness of 10 before the fault, yet 250 stays: discreteness
    // and rows are taken over only once the whole file has been accepted.
    EXPECT_EQ(f.TankGrid.Discreteness(), 250);
    EXPECT_EQ(Rows(), (std::vector<TTankPoint>{{7, 8, 9, 0}, {17, 18, 8, 0}}));
    EXPECT_EQ(f.TankTab.StringGrid1.Cell(1, 2), "   17");
  }
}

TEST_F(TankFile, MoreRowsThanTheTableHoldsAreRefusedWhole) {
  std::string text = " 0\n 0\n 6 А123ВС\n 0\n 0\n 10\n";
  // One row more than the 254 the table holds. The header is valid, so its edits change before the
  // excess is found, while the table, grid and discreteness stay.
  for (int i = 0; i < 255; ++i) text += "00000 0012 15480\n";
  SetHeader("old", "old", "old", "old", "old", 250);
  SetRows({{7, 8, 9, 0}});
  f.TankGrid.ShowTankRow(0);
  EXPECT_EQ(f.TankFile.LoadTankFile(FileOf(text)), TTankLoad::TooManyRows);
  EXPECT_EQ(Edits(), (std::vector<std::string>{"", "", "А123ВС", "", ""}));
  EXPECT_EQ(f.TankGrid.Discreteness(), 250);
  EXPECT_EQ(Rows(), (std::vector<TTankPoint>{{7, 8, 9, 0}}));
  EXPECT_EQ(f.TankTab.StringGrid1.Cell(3, 1), "    9");

  // 254 rows fit.
  text.resize(text.size() - std::string("00000 0012 15480\n").size());
  EXPECT_EQ(f.TankFile.LoadTankFile(FileOf(text)), TTankLoad::Loaded);
  EXPECT_EQ(f.TankTable.Table.PointCount, 254);
}

TEST_F(TankFile, LoadedTableShowsInTheGridScrolledToItsEnd) {
  struct Case {
    int rows;
    int topRow;
  };
  // The top row is the row count less 2, but at least 1, which puts the last row third from the
  // top: 10 rows give 8, and 2 rows give 1 instead of 0.
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{10, 8}}) {
    SCOPED_TRACE(c.rows);
    std::string text = " 0\n 0\n 0\n 0\n 0\n 10\n";
    for (int i = 0; i < c.rows; ++i) {
      text += "000" + std::to_string(10 + i) + " 0012 " + std::to_string(30000 - i) + "\n";
    }
    // Starts the grid scrolled elsewhere, so that the expected top row shows the loader set it,
    // even for short tables.
    f.TankTab.StringGrid1.SetTopRow(30);
    ASSERT_EQ(f.TankFile.LoadTankFileIntoGrid(FileOf(text)), TTankLoad::Loaded);
    EXPECT_EQ(f.TankTab.StringGrid1.TopRow(), c.topRow);
    EXPECT_EQ(f.TankTab.StringGrid1.Cell(1, c.rows), "   " + std::to_string(10 + c.rows - 1));
    // The caption is one more than the number of rows loaded, so 10 rows show 11.
    EXPECT_EQ(f.TankTab.StaticText4.Caption(), std::to_string(c.rows + 1));
  }
}

TEST_F(TankFile, AFullTableReachesTheWindowInOneRender) {
  std::string text = " 0\n 0\n 0\n 0\n 0\n 10\n";
  for (int i = 0; i < 254; ++i) text += std::to_string(10000 + i) + " 0012 15480\n";
  const std::string path = FileOf(text);
  int renders = 0;
  // Counts change notifications of the grid. Clearing, drawing 254 rows and scrolling must
  // together raise just one.
  f.TankTab.StringGrid1.OnChange = [&renders] { ++renders; };
  ASSERT_EQ(f.TankFile.LoadTankFileIntoGrid(path), TTankLoad::Loaded);
  EXPECT_EQ(renders, 1);
  EXPECT_EQ(f.TankTab.StringGrid1.Cell(1, 254), "10253");
  EXPECT_EQ(f.TankTab.StringGrid1.TopRow(), 252);
  renders = 0;
  f.TankGrid.ClearTankGrid();
  EXPECT_EQ(renders, 1);
  // A file that is refused leaves the grid alone.
  renders = 0;
  EXPECT_EQ(f.TankFile.LoadTankFileIntoGrid(FileOf("")), TTankLoad::BadFile);
  EXPECT_EQ(renders, 0);
}

}  // namespace
}  // namespace lot5
