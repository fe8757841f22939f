// Corrections during a tank calibration: deleting rows, changing a volume and the header
// fields, each carried into the table file.
#include <filesystem>

#include "tank_fixture.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

// Entry 2 is the registration number and also names the table file, hence T_А123ВС.tar. Tests that
// change a field copy this list and replace one entry by its index.
const std::vector<std::string> kHeader = {"АТП-5", "КамАЗ 5320", "А123ВС", "Иванов", "Петров"};
// A cleared grid row holds one space in each cell, not empty strings, so the comparison has to use
// the same.
const std::vector<std::string> kBlank = {" ", " ", " ", " "};

// Each test starts from a table file the program has loaded, acts through the tab's controls, then
// compares the program's rows, the grid and the bytes of the file with `rows`, which the test
// keeps in step by hand.
class TankEditing : public TankTest {
 protected:
  // A calibration continued from a file of `count` rows, 10 l and 400 Hz apart.
  void ContinueWith(int count) {
    StartAt(0);
    // 10 l lower the frequency by 400 Hz, which is 400 * 4096 / 20000 = 81.92, so 82 codes. Row
    // index 3 is therefore {30, 246, 26800}.
    for (int i = 0; i < count; ++i) rows.push_back({10 * i, 82 * i, 28000 - 400 * i});
    Continue(kHeader, rows);
  }
  // Grid rows count from 1, so grid row n shows rows[n - 1]; Cell takes the column first, then the
  // row.
  void Select(int gridRow) { f->TankTab.StringGrid1.ClickRow(gridRow); }
  // The key must match the question's full text, row number included, but without the caption that
  // Questions records before the bar. The answer stays set for later questions with that text.
  void AnswerYes(const std::string& question) { s.H.Dialogs.AnswerTo[question] = true; }
  // Needs n <= rows.size(), as the end iterator is not checked.
  std::vector<Row> First(size_t n) const { return {rows.begin(), rows.begin() + n}; }
  // The expected table. ContinueWith appends to it, so call that once in a test.
  std::vector<Row> rows;
};

TEST_F(TankEditing, DeletingFromRow4KeepsThreeRows) {
  ContinueWith(10);
  Select(4);
  AnswerYes("Вы хотите удалить строки начиная с 4?");
  f->TankTab.BitBtn7.Click();
  EXPECT_EQ(s.H.Dialogs.Questions,
            std::vector<std::string>{"ВНИМАНИЕ|Вы хотите удалить строки начиная с 4?"});
  EXPECT_EQ(Rows(), First(3));
  for (int row = 4; row <= 10; ++row) EXPECT_EQ(GridRow(row), kBlank) << row;
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(1, 3), "   20");
  EXPECT_EQ(f->TankTab.StringGrid1.TopRow(), 1);
  EXPECT_EQ(f->TankTab.StaticText4.Caption(), "4");
  // The last remaining volume is 20: the next one offered is 20 + 10 = 30, and the smallest
  // allowed is 20 + 1 = 21, because volumes must rise from row to row.
  EXPECT_EQ(f->TankTab.RxSpinEdit3.Value(), 30);
  EXPECT_EQ(f->TankTab.RxSpinEdit3.MinValue(), 21);
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, First(3)));
}

TEST_F(TankEditing, DeletingFromRow1EmptiesTheTableAndKeepsTheHeader) {
  ContinueWith(5);
  Select(1);
  AnswerYes("Вы хотите удалить строки начиная с 1?");
  f->TankTab.BitBtn7.Click();
  EXPECT_EQ(f->TankTable.Table.PointCount, 0);
  EXPECT_EQ(GridRow(1), kBlank);
  EXPECT_EQ(f->TankTab.StaticText4.Caption(), "1");
  EXPECT_EQ(f->TankTab.StaticText5.Caption(), "0");
  // With no points left the volume is fixed at 0, so a plain label takes the place of the spin
  // box.
  EXPECT_TRUE(f->TankTab.StaticText5.Visible());
  EXPECT_FALSE(f->TankTab.RxSpinEdit3.Visible());
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, {}));
  // The next point is the first again: volume 0.
  Fill(3);
  f->TankTab.BitBtn10.Click();
  EXPECT_EQ(Rows(), std::vector<Row>{Reading(0)});
}

TEST_F(TankEditing, AnsweringNoDeletesNothing) {
  ContinueWith(5);
  const std::string file = FileOf("А123ВС");
  Select(1);
  f->TankTab.BitBtn7.Click();
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(3, 1), "28000");
  EXPECT_EQ(FileOf("А123ВС"), file);
}

TEST_F(TankEditing, TheSelectedRowStaysUntilTheNextClick) {
  ContinueWith(8);
  Select(6);
  f->TankTab.BitBtn7.Click();
  // The first click was answered no, which leaves the selection alone, so the same row is asked
  // about without another click in the grid.
  f->TankTab.BitBtn7.Click();
  EXPECT_EQ(s.H.Dialogs.Questions,
            (std::vector<std::string>{"ВНИМАНИЕ|Вы хотите удалить строки начиная с 6?",
                                      "ВНИМАНИЕ|Вы хотите удалить строки начиная с 6?"}));
}

TEST_F(TankEditing, NoRowSelectedOrBeyondTheTableDoesNothing) {
  ContinueWith(3);
  f->TankTab.BitBtn7.Click();  // no row clicked yet
  f->TankTab.BitBtn8.Click();
  // The grid has a row 5 but the table ends at row 3. A selection past the last point must act
  // like no selection, for deleting and for editing.
  Select(5);
  f->TankTab.BitBtn7.Click();
  f->TankTab.BitBtn8.Click();
  EXPECT_TRUE(s.H.Dialogs.Questions.empty());
  EXPECT_FALSE(f->TankTab.RxSpinEdit5.Visible());
  EXPECT_EQ(Rows(), rows);
}

TEST_F(TankEditing, ChangesThatCannotReachTheFileAreNotMade) {
  ContinueWith(4);
  // A folder in the file's place: the table file cannot be replaced.
  fs::remove(TableFile("А123ВС"));
  // The inner folder keeps the outer one from being empty, so it can be neither removed as a plain
  // entry nor replaced by a file.
  fs::create_directories(TableFile("А123ВС") / "x");
  Select(2);
  AnswerYes("Вы хотите удалить строки начиная с 2?");
  f->TankTab.BitBtn7.Click();
  EXPECT_EQ(s.H.Dialogs.MessageBoxes,
            std::vector<std::string>{"Файл T_А123ВС.tar не удается открыть"});
  // The deletion was confirmed, yet the table, the grid and the next point's number all stay as
  // before, so memory and file do not drift apart.
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(3, 4), "26800");
  EXPECT_EQ(f->TankTab.StaticText4.Caption(), "5");

  // The failed deletion kept row 2 selected, so the editor opens for it without a new click.
  f->TankTab.BitBtn8.Click();
  f->TankTab.RxSpinEdit5.TypeText("15");
  f->TankTab.VrMediaButton3.Click();
  EXPECT_EQ(s.H.Dialogs.MessageBoxes.size(), 2u);
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(1, 2), "   10");
  EXPECT_TRUE(f->TankTab.VrMediaButton3.Visible());  // for another try
}

// The play button takes no focus, so the editor is not left before it acts. A typo cannot
// enter it, and a volume beyond its range is refused: the editor shows the nearer limit and a
// second click applies that (9999999999 would wrap the table's 32-bit volumes).
TEST_F(TankEditing, ARowVolumeIsNeverChangedUnseen) {
  StartAt(0);
  rows = {{0, 0, 28000}, {10, 82, 27600}, {11, 164, 27200}, {16383, 246, 26800}};
  Continue(kHeader, rows);
  const std::string file = FileOf("А123ВС");
  struct Case {
    int Row;
    const char* Typed;
    const char* Shown;  // the editor after the click
    std::string Message;
  };
  // The lower limit is the previous row's volume plus 1: row 2 gets 0 + 1 = 1, row 3 gets 10 + 1 =
  // 11, row 4 gets 11 + 1 = 12. The upper limit is 16383 for each of them.
  const Case cases[] = {
      {2, "abc", "10", ""},  // refused as typed: the row's own volume stays
      {2, "", "", "Ошибка! Введите объем от 1 до 16383"},
      {3, "5", "11", "Ошибка! Введите объем от 11 до 16383"},
      {4, "20000", "16383", "Ошибка! Введите объем от 12 до 16383"},
      {4, "9999999999", "16383", "Ошибка! Введите объем от 12 до 16383"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    Select(c.Row);
    f->TankTab.BitBtn8.Click();
    f->TankTab.RxSpinEdit5.TypeText(c.Typed);
    f->TankTab.VrMediaButton3.Click();
    EXPECT_EQ(Volumes(), (std::vector<int>{0, 10, 11, 16383}));
    EXPECT_EQ(FileOf("А123ВС"), file);
    EXPECT_EQ(f->TankTab.RxSpinEdit5.Text(), c.Shown);
    EXPECT_EQ(f->StatusLine.StaticText2.Caption(), c.Message);
    // The editor closes once a volume is applied and stays open after a refusal, so an empty
    // Message also means a hidden button.
    EXPECT_EQ(f->TankTab.VrMediaButton3.Visible(), !c.Message.empty());
    if (!c.Message.empty()) {
      EXPECT_EQ(f->StatusLine.StaticText2.Color(), clYellow);
      // The rows sit at the limits, so what the editor shows now changes none of them.
      if (std::string(c.Shown).empty()) f->TankTab.RxSpinEdit5.TypeText("10");
      f->TankTab.VrMediaButton3.Click();
      EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "");
      EXPECT_FALSE(f->TankTab.VrMediaButton3.Visible());
      EXPECT_EQ(Volumes(), (std::vector<int>{0, 10, 11, 16383}));
    }
  }
}

// Taking a point likewise: a volume beyond the editor's range is shown corrected, not taken.
TEST_F(TankEditing, APointVolumeIsNeverChangedUnseen) {
  ContinueWith(2);
  struct Case {
    const char* Typed;
    const char* Shown;
  };
  // The last point is at 10 l, so the range starts at 11: 5 is raised to 11, 99999 is lowered to
  // 16383, and an empty box stays empty.
  for (const Case& c : {Case{"5", "11"}, Case{"99999", "16383"}, Case{"", ""}}) {
    SCOPED_TRACE(c.Typed);
    f->TankTab.RxSpinEdit3.TypeText(c.Typed);
    Fill(20);
    f->TankTab.BitBtn10.Click();
    EXPECT_EQ(Volumes(), (std::vector<int>{0, 10}));
    EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, rows));
    EXPECT_EQ(f->TankTab.RxSpinEdit3.Text(), c.Shown);
    EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Введите объем от 11 до 16383");
  }
  f->TankTab.RxSpinEdit3.TypeText("abc");  // refused: the box keeps what it showed
  EXPECT_EQ(f->TankTab.RxSpinEdit3.Text(), "");
  f->TankTab.RxSpinEdit3.TypeText("25");
  // 25 does not follow the 10 l step, but any volume within the range is accepted, and success
  // clears the earlier message.
  f->TankTab.BitBtn10.Click();
  EXPECT_EQ(Volumes(), (std::vector<int>{0, 10, 25}));
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "");
}

TEST_F(TankEditing, EditingARowShiftsItAndTheRowsAfterIt) {
  StartAt(0);
  rows = {{0, 0, 28000}, {10, 82, 27600}, {20, 164, 27200}, {30, 246, 26800}};
  Continue(kHeader, rows);
  Select(3);
  f->TankTab.BitBtn8.Click();
  EXPECT_TRUE(f->TankTab.RxSpinEdit5.Visible());
  EXPECT_TRUE(f->TankTab.VrMediaButton3.Visible());
  EXPECT_EQ(f->TankTab.RxSpinEdit5.MinValue(), 11);
  EXPECT_EQ(f->TankTab.RxSpinEdit5.Value(), 20);
  f->TankTab.RxSpinEdit5.TypeText("25");
  f->TankTab.VrMediaButton3.Click();
  // Row 3 goes from 20 to 25, and the same +5 moves row 4 from 30 to 35, which keeps the volume
  // poured between them. Codes and frequencies stay.
  EXPECT_EQ(Volumes(), (std::vector<int>{0, 10, 25, 35}));
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(1, 3), "   25");
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(1, 4), "   35");
  EXPECT_EQ(f->TankTab.StringGrid1.Cell(3, 4), "26800");
  EXPECT_FALSE(f->TankTab.RxSpinEdit5.Visible());
  EXPECT_FALSE(f->TankTab.VrMediaButton3.Visible());
  EXPECT_EQ(f->TankTab.RxSpinEdit3.MinValue(), 36);
  // The next point's box follows the shifted last row: minimum 35 + 1 = 36, offered value 35 + 10
  // = 45.
  EXPECT_EQ(f->TankTab.RxSpinEdit3.Value(), 45);
  rows[2].Volume = 25;
  rows[3].Volume = 35;
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, rows));
}

TEST_F(TankEditing, EditingTheFirstRowStartsAtZero) {
  StartAt(0);
  rows = {{0, 0, 28000}, {10, 82, 27600}, {20, 164, 27200}, {30, 246, 26800}};
  Continue(kHeader, rows);
  Select(1);
  f->TankTab.BitBtn8.Click();
  // The first row has no row before it, so its lower limit is 0 instead of a previous volume plus
  // 1.
  EXPECT_EQ(f->TankTab.RxSpinEdit5.MinValue(), 0);
  EXPECT_EQ(f->TankTab.RxSpinEdit5.Value(), 0);
  f->TankTab.RxSpinEdit5.StepUp();
  // With the step above this makes five steps of 1, so the row goes from 0 to 5 and the others
  // shift by 5 too.
  for (int i = 0; i < 4; ++i) f->TankTab.RxSpinEdit5.StepUp();
  f->TankTab.VrMediaButton3.Click();
  EXPECT_EQ(Volumes(), (std::vector<int>{5, 15, 25, 35}));
}

TEST_F(TankEditing, ApplyingAfterTheRowWasDeletedChangesNoRow) {
  ContinueWith(4);
  Select(4);
  f->TankTab.BitBtn8.Click();
  f->TankTab.RxSpinEdit5.TypeText("50");
  AnswerYes("Вы хотите удалить строки начиная с 3?");
  // The editor is still open for row 4 while row 3 is selected. The deletion removes both, so
  // neither can receive the typed 50.
  Select(3);
  f->TankTab.BitBtn7.Click();
  f->TankTab.VrMediaButton3.Click();
  EXPECT_EQ(Volumes(), (std::vector<int>{0, 10}));
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, First(2)));
  EXPECT_FALSE(f->TankTab.VrMediaButton3.Visible());
}

TEST_F(TankEditing, ChangedHeaderFieldRewritesTheFileOnceWhenLeft) {
  ContinueWith(2);
  f->TankTab.Edit1.SetText("ЗИЛ-130");
  f->TankTab.Edit1.Exit();
  std::vector<std::string> header = kHeader;
  header[1] = "ЗИЛ-130";
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(header, 10, rows));
  // Leaving it again without a change writes nothing.
  WriteFileBytes(TableFile("А123ВС"), "marker");
  f->TankTab.Edit1.Exit();
  EXPECT_EQ(FileOf("А123ВС"), "marker");
}

TEST_F(TankEditing, EachHeaderFieldHasItsLine) {
  ContinueWith(1);
  std::vector<std::string> header = kHeader;
  // Ordered by line in the file, where Edit2 comes before Edit1.
  TEdit* edits[] = {&f->TankTab.Edit2, &f->TankTab.Edit1, &f->TankTab.Edit3, &f->TankTab.Edit4,
                    &f->TankTab.Edit5};
  // Index 2 is left out because a new registration number moves the table to another file. Changes
  // add up in `header`, so each pass also checks that earlier fields were kept.
  for (int i : {0, 1, 3, 4}) {
    SCOPED_TRACE(i);
    header[i] = "новое " + std::to_string(i);
    edits[i]->SetText(header[i]);
    edits[i]->Exit();
    EXPECT_EQ(FileOf("А123ВС"), FileBytes(header, 10, rows));
  }
}

TEST_F(TankEditing, SealNumberAndTheCalibrationTabsNumberWriteNothing) {
  ContinueWith(2);
  // Any write would replace this text, so finding it afterwards proves that none took place.
  WriteFileBytes(TableFile("А123ВС"), "marker");
  f->TankTab.Edit7.SetText("12345");
  f->TankTab.Edit7.Exit();
  f->CalibrationTab.Edit6.SetText("В777ОР");
  f->CalibrationTab.Edit6.Exit();
  EXPECT_EQ(FileOf("А123ВС"), "marker");
  EXPECT_FALSE(fs::exists(TableFile("В777ОР")));
}

TEST_F(TankEditing, HeaderChangesWithoutACalibrationWriteNothing) {
  StartAt(0);
  f->TankTab.Edit3.SetText("А123ВС");
  f->TankTab.Edit1.SetText("ЗИЛ");
  f->TankTab.Edit1.Exit();
  f->TankTab.Edit3.Exit();
  EXPECT_FALSE(fs::exists(TableFile("А123ВС")));
}

TEST_F(TankEditing, NewRegistrationNumberGetsTheWholeTableAndTheOldFileStays) {
  ContinueWith(2);
  const std::string old = FileOf("А123ВС");
  f->TankTab.Edit3.SetText("А124ВС");
  f->TankTab.Edit3.Exit();
  std::vector<std::string> header = kHeader;
  header[2] = "А124ВС";
  // The new file receives the rows taken before the change as well, not just later points.
  EXPECT_EQ(FileOf("А124ВС"), FileBytes(header, 10, rows));
  EXPECT_EQ(FileOf("А123ВС"), old);
  EXPECT_TRUE(s.H.Dialogs.Questions.empty());
  // Later points go to the new file.
  Fill(20);
  f->TankTab.BitBtn10.Click();
  rows.push_back(Reading(20));
  EXPECT_EQ(FileOf("А124ВС"), FileBytes(header, 10, rows));
  EXPECT_EQ(FileOf("А123ВС"), old);
}

TEST_F(TankEditing, NewRegistrationNumberOntoAnotherTableAsksFirst) {
  ContinueWith(2);
  const std::string other = FileBytes({"", "", "А124ВС", "", ""}, 5, {{0, 0, 20000}});
  WriteFileBytes(TableFile("А124ВС"), other);
  f->TankTab.Edit3.SetText("А124ВС");
  f->CalibrationTab.Edit6.Exit();  // the shared handler looks at Edit3
  EXPECT_EQ(s.H.Dialogs.Questions,
            std::vector<std::string>{"ВНИМАНИЕ!|Таблица с таким именем существует. Перезаписать?"});
  // Answering no puts the previous number back, so later points cannot land in the other table.
  EXPECT_EQ(f->TankTab.Edit3.Text(), "А123ВС");
  EXPECT_EQ(FileOf("А124ВС"), other);
  Fill(20);
  f->TankTab.BitBtn10.Click();
  EXPECT_EQ(FileOf("А124ВС"), other);

  // The point taken after the refusal belongs to the table, so the file written after the yes must
  // contain it.
  rows.push_back(Reading(20));
  AnswerYes("Таблица с таким именем существует. Перезаписать?");
  f->TankTab.Edit3.SetText("А124ВС");
  f->TankTab.Edit3.Exit();
  std::vector<std::string> header = kHeader;
  header[2] = "А124ВС";
  EXPECT_EQ(FileOf("А124ВС"), FileBytes(header, 10, rows));
}

TEST_F(TankEditing, NewRegistrationNumberThatCannotNameAFileIsTakenBack) {
  ContinueWith(2);
  // The path separator would lead out of the table folder, so the number is refused and points go
  // on into the old file.
  f->TankTab.Edit3.SetText("../А124ВС");
  f->TankTab.Edit3.Exit();
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), "Ошибка! Неправильно введен гос.номер");
  EXPECT_EQ(f->TankTab.Edit3.Text(), "А123ВС");
  Fill(20);
  f->TankTab.BitBtn10.Click();
  rows.push_back(Reading(20));
  EXPECT_EQ(FileOf("А123ВС"), FileBytes(kHeader, 10, rows));
}

}  // namespace
}  // namespace lot5::test
