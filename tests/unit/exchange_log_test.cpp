// The exchange log as support receives it: readings counted by default and the choice kept,
// the marker of entries the bound dropped, and the day's file kept by itself with its old
// days removed, all in virtual time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/iconv_cp1251.h"
#include "support/scripted_sensor.h"
#include "tools/daily_log.h"
#include "tools/exchange_log.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

// Splits a file into lines without their '\n'. Text after the last '\n' is not returned but fails
// the EXPECT below, so a half-written entry shows up as a failure instead of passing as a line.
std::vector<std::string> FileLines(const fs::path& p) {
  std::vector<std::string> lines;
  const std::string text = ReadFileBytes(p);
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  EXPECT_EQ(at, text.size()) << "the last line has no end";
  return lines;
}

// The day's file without the counts of hidden readings, which the log in memory keeps as one
// total.
std::vector<std::string> EntryLines(const std::vector<std::string>& lines) {
  // The header that opens a day's file is kept, so for a file with one header the result is one
  // longer than the log's entries, and entry i stands at index i + 1.
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    if (l.find("  связь  скрыто показаний потока: ") == std::string::npos) out.push_back(l);
  }
  return out;
}

fs::path DayFile(const Harness& h, const char* name) {
  return h.ProgramFolder() / fs::path("ПРОТОКОЛ/ЖУРНАЛ") / fs::path(name);
}

// The settings text the tests build on, and what the first one finds in the file before any choice
// is made. It ends right after its last key, so a log section appended to it begins with "\n" to
// get the blank line between sections.
const std::string kSettingsHead =
    "[Установки COM порта]\n№ COM порта =1\n\n[Датчик]\n№ датчика =1\n";

TEST(ExchangeLogChoice, ReadingsAreCountedAtTheFirstStartAndTheChoiceIsKept) {
  TempFolder folder;
  {
    // Each Harness lives in its own block on the same folder, so the next one is a restart that
    // can learn of the choice only from the settings file.
    Harness h(folder.Path());
    ScriptedSensor sensor(h);
    TForm1& f = h.StartStreaming();
    EXPECT_TRUE(f.ExchangeLog.HideStreamed());
    h.Clock.RunFor(1000);
    EXPECT_GT(f.ExchangeLog.HiddenReadings(), 0u);
    // Just the good answers to StartPolling count as readings. Requests, other commands and
    // answers with another verdict may still be listed while readings are hidden.
    for (const TLogEntry& e : f.ExchangeLog.Entries()) {
      EXPECT_FALSE(e.Command == cmd::StartPolling && e.Direction == TLogDirection::Received &&
                   e.Verdict == TFrameVerdict::Answer)
          << LogLine(e);
    }
    // Nothing chosen, nothing written.
    EXPECT_EQ(ReadFileBytes(h.SettingsFile()), Cp1251Text(kSettingsHead));
    // The file is compared straight after the call, without running the clock: the choice has to
    // be stored at once, not at exit.
    f.ExchangeLog.ChooseHideStreamed(false);
    EXPECT_EQ(ReadFileBytes(h.SettingsFile()),
              Cp1251Text(kSettingsHead + "\n[Журнал обмена]\nСкрывать показания потока=0\n"));
  }
  {
    Harness h(folder.Path());
    TForm1& f = h.Start();
    EXPECT_FALSE(f.ExchangeLog.HideStreamed());
    f.ExchangeLog.ChooseHideStreamed(true);
    EXPECT_EQ(ReadFileBytes(h.SettingsFile()),
              Cp1251Text(kSettingsHead + "\n[Журнал обмена]\nСкрывать показания потока=1\n"));
  }
  Harness h(folder.Path());
  EXPECT_TRUE(h.Start().ExchangeLog.HideStreamed());
}

TEST(ExchangeLogChoice, TheKeysAsTheSettingsFileHoldsThem) {
  struct Case {
    const char* Text;
    // Empty means the file makes no usable choice, which is different from false: with no choice
    // the program hides the readings, with false it shows them.
    std::optional<bool> Hide;
    int KeepDays;
  } cases[] = {
      {"", std::nullopt, 30},
      {"Скрывать показания потока=0\nХранить файлы журнала, дней=7\n", false, 7},
      {"Скрывать показания потока=1\nХранить файлы журнала, дней=3650\n", true, 3650},
      {"Скрывать показания потока=2\nХранить файлы журнала, дней=0\n", std::nullopt, 30},
      {"Скрывать показания потока=да\nХранить файлы журнала, дней=3651\n", std::nullopt, 30},
      {"Хранить файлы журнала, дней=неделю\n", std::nullopt, 30},
  };
  // Each key is judged by itself. Hiding takes 0 or 1, and "2" or a word leaves it unset. The days
  // are accepted at 7 and 3650, while 0, 3651 and a word fall back to 30.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TSettings s;
    ReadSettings(Cp1251Text(kSettingsHead + "\n[Журнал обмена]\n" + c.Text), s);
    EXPECT_EQ(s.LogHideStreamed, c.Hide);
    EXPECT_EQ(s.LogKeepDays, c.KeepDays);
  }
  // A key the program cannot use is written back as it was.
  TempFolder folder;
  // The days key holds a word, which reads as 30. After a choice is saved the word must still be
  // there, not 30, and the new key is placed ahead of it in the section.
  const std::string file =
      Cp1251Text(kSettingsHead + "\n[Журнал обмена]\nХранить файлы журнала, дней=неделю\n");
  WriteFileBytes(folder.Path() / fs::path("Установки.ini"), file);
  Harness h(folder.Path());
  h.Start().ExchangeLog.ChooseHideStreamed(false);
  EXPECT_EQ(ReadFileBytes(h.SettingsFile()),
            Cp1251Text(kSettingsHead +
                       "\n[Журнал обмена]\nСкрывать показания потока=0\n"
                       "Хранить файлы журнала, дней=неделю\n"));
}

TEST(ExchangeLogChoice, ASettingsFileThatWasNotReadIsNotWrittenForIt) {
  TempFolder folder;
  const fs::path settings = folder.Path() / fs::path("Установки.ini");
  // 102402 bytes of comment, which the program is expected not to read. Writing the choice would
  // then replace contents it does not know, so the choice holds in memory and the file must stay
  // the same byte for byte.
  const std::string big = std::string(100 * 1024, ';') + "\r\n";
  WriteFileBytes(settings, big);
  Harness h(folder.Path());
  TForm1& f = h.Start();
  f.ExchangeLog.ChooseHideStreamed(false);
  EXPECT_FALSE(f.ExchangeLog.HideStreamed());
  EXPECT_EQ(ReadFileBytes(settings), big);
}

TEST(ExchangeLogBound, DroppedEntriesAreMarkedFirstInTheSavedFile) {
  TempFolder folder;
  TVirtualClock clock;
  FakeDialogs dialogs;
  TMessageBoxes boxes{dialogs};
  TWorkFolders folders;
  folders.ProtocolFolder = folder.Path().string() + "/";
  // The log is built without a Harness so that its bound can be 5 entries. The clock is not run,
  // hence the equal time stamps of 0 мс and 09:00:00.000 in the expected text.
  TExchangeLog log({clock, dialogs, boxes, folders}, 5);
  for (int i = 1; i <= 5; ++i) log.Event(std::to_string(i));
  EXPECT_EQ(log.Dropped(), 0u);
  EXPECT_TRUE(log.Text().starts_with("        0 мс  09:00:00.000  связь  1\n"));
  // Twelve events against a bound of 5 leave 8 to 12 and drop 12 - 5 = 7. The fifth event only
  // filled the log, so nothing was dropped until the sixth.
  for (int i = 6; i <= 12; ++i) log.Event(std::to_string(i));
  EXPECT_EQ(log.Dropped(), 7u);
  const fs::path saved = folder.Path() / "L.txt";
  // The answer to the save dialog has to be queued before SaveClick asks for it.
  dialogs.SaveFiles.push_back(saved.string());
  log.SaveClick();
  std::string expected = "… удалено более ранних записей: 7 …\n";
  for (int i = 8; i <= 12; ++i) expected += "        0 мс  09:00:00.000  связь  " + std::to_string(i) + "\n";
  EXPECT_EQ(ReadFileBytes(saved), expected);
  // A cleared log has dropped nothing.
  log.Clear();
  log.Event("13");
  EXPECT_EQ(log.Text(), "        0 мс  09:00:00.000  связь  13\n");
}

TEST(DailyLogFile, TheSessionGoesToTheDaysFileAsItComesAndANewDayStartsANewFile) {
  Harness h;
  ScriptedSensor sensor(h);
  TForm1& f = h.StartStreaming();
  const fs::path day = DayFile(h, "L_2026-12-15.txt");
  auto lines = FileLines(day);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "----- запуск программы: 15.12.2026 09:00:00 -----");
  EXPECT_EQ(lines[1], "      110 мс  09:00:00.110  ПК→ДУ  31 01 05 8E  чтение параметров  запрос");
  // Every entry is there as soon as it is recorded.
  const auto entries = EntryLines(lines);
  // The extra line is the header of the program's start. Equal sizes also guard the indexing in
  // the loop below.
  ASSERT_EQ(entries.size(), f.ExchangeLog.Entries().size() + 1);
  for (size_t i = 0; i < f.ExchangeLog.Entries().size(); ++i) {
    EXPECT_EQ(entries[i + 1], LogLine(f.ExchangeLog.Entries()[i]));
  }
  // Hidden readings write nothing; the next entry comes after their count.
  const std::string before = ReadFileBytes(day);
  // HiddenReadings is a running total, so the readings of the next ten seconds are the difference.
  // The file must name that same number in the line before the next entry.
  const uint64_t hidden = f.ExchangeLog.HiddenReadings();
  h.Clock.RunFor(10'000);
  const uint64_t streamed = f.ExchangeLog.HiddenReadings() - hidden;
  EXPECT_GE(streamed, 70u);
  EXPECT_EQ(ReadFileBytes(day), before);
  f.ExchangeLog.Event("отметка");
  lines = FileLines(day);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[lines.size() - 2].ends_with("  связь  скрыто показаний потока: " +
                                                std::to_string(streamed)))
      << lines[lines.size() - 2];
  EXPECT_TRUE(lines.back().ends_with("  связь  отметка"));

  // Past midnight the next entry opens the next day's file; the old one is left as it was.
  const std::string old = ReadFileBytes(day);
  // Changing the date writes nothing by itself; the entry that follows makes the switch. The clock
  // does not run between the two events, so no reading is hidden and the new file has exactly two
  // lines, its header and the entry.
  h.Clock.SetToday({2026, 12, 16});
  f.ExchangeLog.Event("после полуночи");
  EXPECT_EQ(ReadFileBytes(day), old);
  const auto next = FileLines(DayFile(h, "L_2026-12-16.txt"));
  ASSERT_EQ(next.size(), 2u);
  EXPECT_TRUE(next[0].starts_with("----- продолжение работы: 16.12.2026 ")) << next[0];
  EXPECT_TRUE(next[1].ends_with("  связь  после полуночи"));
}

TEST(DailyLogFile, ShownReadingsAreWrittenTogetherAtMostOnceASecond) {
  Harness h;
  ScriptedSensor sensor(h);
  TForm1& f = h.StartStreaming();
  f.ExchangeLog.SetHideStreamed(false);
  const fs::path day = DayFile(h, "L_2026-12-15.txt");
  const size_t atStart = f.ExchangeLog.Entries().size();
  std::string last = ReadFileBytes(day);
  int writes = 0;
  // The file is sampled every 100 ms and a changed content counts as one write. Five seconds at
  // one write a second give 5, or 4 when the last one falls due after the loop. At least 35
  // readings in so few writes shows that they are gathered.
  for (int step = 0; step < 50; ++step) {  // 5 s
    h.Clock.RunFor(100);
    const std::string now = ReadFileBytes(day);
    if (now != last) ++writes;
    last = now;
  }
  const size_t readings = f.ExchangeLog.Entries().size() - atStart;
  EXPECT_GE(readings, 35u);
  EXPECT_GE(writes, 4);
  EXPECT_LE(writes, 5);
  // Nothing is lost: what waits is written when the program ends.
  f.ExchangeLog.FlushDailyFile();
  const auto lines = EntryLines(FileLines(day));
  ASSERT_EQ(lines.size(), f.ExchangeLog.Entries().size() + 1);
  EXPECT_EQ(lines.back(), LogLine(f.ExchangeLog.Entries().back()));
}

TEST(DailyLogFile, PauseAndClearingOfTheWindowLeaveTheFileWhole) {
  Harness h;
  TForm1& f = h.Start();
  f.ExchangeLog.SetPaused(true);
  // The window's state must not decide what the file gets: this event comes during the pause, and
  // the Clear below empties the entries in memory. Both events must still be the last two lines of
  // the file, while memory holds just the later one.
  f.ExchangeLog.Event("во время паузы");
  f.ExchangeLog.SetPaused(false);
  f.ExchangeLog.Clear();
  f.ExchangeLog.Event("после очистки");
  const auto lines = FileLines(DayFile(h, "L_2026-12-15.txt"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(lines[lines.size() - 2].ends_with("  связь  во время паузы"));
  EXPECT_TRUE(lines.back().ends_with("  связь  после очистки"));
  ASSERT_EQ(f.ExchangeLog.Entries().size(), 1u);
}

// Age is counted in days from 15.12.2026, the Harness's date, and a file exactly at the limit
// stays. With 30 days 15.11 is kept and 14.11, 31 days old, goes; with 10 days the border lies
// between 05.12 and 04.12. Files dated ahead stay, and so do names that differ in letter case,
// digits or an added time.
TEST(DailyLogFile, OnlyTheProgramsOwnOldFilesAreRemoved) {
  struct Case {
    const char* Name;
    std::string Settings;  // the log's section of the settings file, if any
    std::vector<const char*> Removed, Kept;
  } cases[] = {
      {"30 days",
       "",
       {"L_2026-11-14.txt", "L_2025-12-15.txt"},
       {"L_2026-11-15.txt", "L_2026-12-14.txt", "L_2026-12-20.txt", "L_2026-11-01_09-00-00.txt",
        "l_2026-01-01.txt", "L_2026-01-01.TXT", "L_2026-1-01.txt", "notes.txt"}},
      {"10 days by the settings file",
       "\n[Журнал обмена]\nХранить файлы журнала, дней=10\n",
       {"L_2026-12-04.txt", "L_2026-11-15.txt"},
       {"L_2026-12-05.txt", "L_2026-12-15.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    const fs::path logs = folder.Path() / fs::path("ПРОТОКОЛ/ЖУРНАЛ");
    fs::create_directories(logs);
    if (!c.Settings.empty()) {
      WriteFileBytes(folder.Path() / fs::path("Установки.ini"),
                     Cp1251Text(kSettingsHead + c.Settings));
    }
    for (const auto* list : {&c.Removed, &c.Kept}) {
      for (const char* name : *list) WriteFileBytes(logs / name, "x\n");
    }
    // A folder or a link of such a name is not the program's file.
    fs::create_directory(logs / "L_2025-01-01.txt");
    fs::create_symlink("notes.txt", logs / "L_2025-01-02.txt");
    Harness h(folder.Path());
    h.Start();
    for (const char* name : c.Removed) EXPECT_FALSE(fs::exists(logs / name)) << name;
    for (const char* name : c.Kept) EXPECT_TRUE(fs::exists(logs / name)) << name;
    EXPECT_TRUE(fs::is_directory(logs / "L_2025-01-01.txt"));
    // is_symlink looks at the link itself. exists would follow it, and in the second case
    // notes.txt is not there.
    EXPECT_TRUE(fs::is_symlink(logs / "L_2025-01-02.txt"));
    EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());
  }
  // A program running past midnight removes the day that has grown too old.
  Harness h;
  TForm1& f = h.Start();
  const fs::path today = DayFile(h, "L_2026-12-15.txt");
  ASSERT_TRUE(fs::exists(today));
  // 15.12 plus 30 days is 14.01, still within the limit; the next day makes it 31. The program is
  // not restarted in between, so the removal has to happen when the entry of a new day is
  // recorded.
  h.Clock.SetToday({2027, 1, 14});
  f.ExchangeLog.Event("через 30 дней");
  EXPECT_TRUE(fs::exists(today));
  h.Clock.SetToday({2027, 1, 15});
  f.ExchangeLog.Event("через 31 день");
  EXPECT_FALSE(fs::exists(today));
  EXPECT_TRUE(fs::exists(DayFile(h, "L_2027-01-15.txt")));
}

TEST(DailyLogFile, AFileThatCannotBeWrittenIsReportedOnceAndTheWorkGoesOn) {
  struct Case {
    const char* Name;
    // Runs before the program starts and makes the day's file impossible to write, once through
    // its folder and once through the file itself.
    std::function<void(const fs::path& logs)> Block;
  } cases[] = {
      {"a file in place of the folder",
       [](const fs::path& logs) { WriteFileBytes(logs, "not a folder"); }},
      {"the day's file read-only",
       [](const fs::path& logs) {
         fs::create_directories(logs);
         WriteFileBytes(logs / "L_2026-12-15.txt", "old\n");
         // The mode stops an ordinary user; root may write regardless, so this case depends on who
         // runs the tests. A failed ASSERT leaves just this lambda, not the whole test.
         ASSERT_EQ(chmod((logs / "L_2026-12-15.txt").c_str(), 0444), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    // Only the parent is made here, as Block decides what stands at the log folder's path.
    fs::create_directories(folder.Path() / fs::path("ПРОТОКОЛ"));
    const fs::path logs = folder.Path() / fs::path("ПРОТОКОЛ/ЖУРНАЛ");
    c.Block(logs);
    Harness h(folder.Path());
    ScriptedSensor sensor(h);
    TForm1& f = h.StartStreaming();
    // With the readings shown, each one is an entry meant for the file, so there are many failed
    // lines and many chances to report the failure again.
    f.ExchangeLog.SetHideStreamed(false);
    h.Clock.RunFor(5000);
    f.Mode.VrMediaButton4Click();
    h.Clock.RunFor(2000);
    // The whole list is compared, so a second report, or any other message during the seven
    // seconds, fails the test.
    EXPECT_EQ(h.Dialogs.MessageBoxes,
              std::vector<std::string>{
                  "Журнал обмена не удается записать в файл " + logs.string() +
                  "/L_2026-12-15.txt. Работа продолжается; журнал виден в окне «Журнал "
                  "обмена» и сохраняется кнопкой «Сохранить…»"});
    EXPECT_EQ(f.Link.State(), TLinkState::lsPolling);
    EXPECT_GT(f.ExchangeLog.Entries().size(), 40u);
    ASSERT_NE(f.ExchangeLog.DailyFile(), nullptr);
    // Lines that could not be written are counted, while the entries in memory go on growing and
    // the link goes on polling.
    EXPECT_GT(f.ExchangeLog.DailyFile()->LinesLost(), 40u);
  }
}

TEST(DailyLogFile, NamesAndDates) {
  EXPECT_EQ(DailyLogFileName({2026, 1, 5}), "L_2026-01-05.txt");
  const auto d = DailyLogFileDate("L_2026-01-05.txt");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Year, 2026);
  EXPECT_EQ(d->Month, 1);
  EXPECT_EQ(d->Day, 5);
  // Month 13, day 0, a cut extension, a wrong separator, an added time and a letter O in place of
  // a zero. Since removal goes by the date in the name, a name accepted here by mistake could cost
  // the user a file.
  for (const char* other : {"L_2026-13-05.txt", "L_2026-01-00.txt", "L_2026-01-05.tx",
                            "L_2026_01-05.txt", "L_2026-01-05_09-00-00.txt", "L_2O26-01-05.txt"}) {
    EXPECT_FALSE(DailyLogFileDate(other)) << other;
  }
  // Days since 1970-01-01, as Python's datetime.date counts them.
  EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(DayNumber({1969, 12, 31}), -1);
  EXPECT_EQ(DayNumber({2000, 3, 1}), 11017);
  EXPECT_EQ(DayNumber({2026, 12, 15}), 20802);
}

}  // namespace
}  // namespace lot5::test
