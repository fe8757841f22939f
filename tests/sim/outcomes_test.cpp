// What the status bar keeps, against the simulated sensor in virtual time: the table written
// with its rows, its progress once the write takes over a second, a close that waits for it,
// the files saved, the old table archived and the recalculation.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tank_procedure_fixture.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

// ", HH:MM:SS" of virtual time `ms` (the clock starts at 09:00:00).
std::string Stamp(int64_t ms) {
  const int64_t s = 9 * 3600 + ms / 1000;
  char buf[16];
  std::snprintf(buf, sizeof buf, ", %02d:%02d:%02d", static_cast<int>(s / 3600),
                static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  return buf;
}

// n rows, 10 l apart, the level code rising by 8 and the frequency falling by 100 per row.
const std::vector<Row> kThree = {{0, 0, 28000}, {10, 82, 27600}, {20, 164, 27200}};

std::vector<Row> LongTable(int n) {
  std::vector<Row> rows;
  for (int i = 0; i < n; ++i) rows.push_back({10 * i, 8 * i, 28000 - 100 * i});
  return rows;
}

class StatusOutcomes : public TankProcedure {
 protected:
  // Every text the status bar was given, with the virtual time it came.
  void Watch() {
    f->Outcomes.OnChange = [this] { seen.emplace_back(s.Clock().Now(), f->Outcomes.Text()); };
  }
  bool Written() const { return WriteEnded() && !f->Link.TableWriteUnderWay(); }
  // When the write's begin (27 with 1) went out.
  int64_t BeginTime() const {
    for (const SentFrame& sent : s.H.Port.Sent) {
      if (sent.Bytes[2] == cmd::TableWrite && sent.Bytes[3] == 1) return sent.Time;
    }
    return -1;
  }
  // The times the rows (26) went out.
  std::vector<int64_t> RowTimes() const {
    std::vector<int64_t> t;
    for (const SentFrame& sent : s.H.Port.Sent) {
      if (sent.Bytes[2] == cmd::WriteTablePoint) t.push_back(sent.Time);
    }
    return t;
  }
  std::vector<std::pair<int64_t, std::string>> seen;
};

TEST_F(StatusOutcomes, AShortWriteSaysTheProtocolSavedThenTheTableWrittenWithItsRows) {
  StartAt(0);
  Continue(kHeader, kThree);
  Watch();
  Finish();
  ASSERT_TRUE(s.RunUntil([&] { return Written(); }, 5000));
  const std::string protocol = kOutcomeFileSaved + ProtocolFile().string();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front().second, protocol + Stamp(seen.front().first));
  EXPECT_EQ(seen.back().second, "Таблица записана в датчик: 3 строки" + Stamp(seen.back().first));
  // Three rows go in well under a second: no progress between.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_FALSE(f->Outcomes.InProgress());
  ASSERT_EQ(f->Outcomes.History().size(), 2u);
  EXPECT_EQ(f->Outcomes.History().front(), seen.front().second);
}

TEST_F(StatusOutcomes, ALongWriteShowsEachRowFromItsFirstSecondOn) {
  StartAt(0);
  const int n = 150;  // at least 10 ms a row: over a second
  Continue(kHeader, LongTable(n));
  Watch();
  Finish();
  ASSERT_TRUE(s.RunUntil([&] { return Written(); }, 30000)) << f->StatusLine.StaticText2.Caption();
  const int64_t begin = BeginTime();
  const std::vector<int64_t> rows = RowTimes();
  ASSERT_EQ(rows.size(), static_cast<size_t>(n));
  // The rows sent a second or more after the begin are each said as they go.
  std::vector<std::pair<int64_t, std::string>> expected;
  for (int k = 0; k < n; ++k) {
    if (rows[k] - begin >= 1000) {
      expected.emplace_back(rows[k], "Запись таблицы: строка " + std::to_string(k + 1) + " из " +
                                         std::to_string(n));
    }
  }
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(seen.size(), expected.size() + 2);  // the protocol before, the outcome after
  EXPECT_EQ(std::vector(seen.begin() + 1, seen.end() - 1), expected);
  EXPECT_EQ(expected.back().second, "Запись таблицы: строка 150 из 150");
  EXPECT_EQ(seen.back().second, "Таблица записана в датчик: 150 строк" + Stamp(seen.back().first));
}

TEST_F(StatusOutcomes, ACloseDuringTheWriteSaysWhyTheWindowStays) {
  StartAt(0);
  Continue(kHeader, LongTable(60));
  Finish();
  ASSERT_TRUE(s.RunUntil([&] { return RowTimes().size() >= 5; }, 5000));
  f->HandleWmClose();
  EXPECT_FALSE(f->Terminated());
  EXPECT_EQ(f->Outcomes.Text(), std::string(kOutcomeCloseDuringWrite) + " (строка 5 из 60)");
  // The message line says what it always says during the write.
  EXPECT_EQ(f->StatusLine.StaticText2.Caption(), kWriting);
  Watch();
  ASSERT_TRUE(s.RunUntil([&] { return f->Terminated(); }, 30000));
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].second, std::string(kOutcomeCloseDuringWrite) + " (строка 6 из 60)");
  EXPECT_EQ(seen.back().second, "Таблица записана в датчик: 60 строк" + Stamp(seen.back().first));
}

TEST_F(StatusOutcomes, AWriteGivenUpIsSaidWithTheRowsConfirmed) {
  StartAt(0);
  Continue(kHeader, kThree);
  Finish();
  // Another sensor chosen before the write went out: nothing of it reached the sensor.
  f->Link.ForgetAsked();
  EXPECT_EQ(f->Outcomes.Text(),
            "Таблица в датчик записана не полностью: 0 из 3 строк. Запишите ее снова" +
                Stamp(s.Clock().Now()));
}

TEST_F(StatusOutcomes, EachPointTakenSaysItsRowInItsTableFile) {
  TakeThreePoints();
  const TTankTable& t = f->TankTable.Table;
  ASSERT_EQ(t.PointCount, 3);
  EXPECT_EQ(f->Outcomes.Text(), "Точка записана в T_А123ВС.tar: 20 л, код " +
                                    std::to_string(t.LevelCode[2]) + ", F=" +
                                    std::to_string(t.Frequency[2]) + Stamp(s.Clock().Now()));
}

TEST_F(StatusOutcomes, TheRecalculationNamesTheArchivedTable) {
  StartAt(0);
  Continue(kHeader, {{0, 10, 14000}, {50, 500, 9000}, {100, 1000, 4100}});
  f->TankTab.BitBtn15.Click();           // "Замена датчика"
  TypePair("15000", "4000");
  Watch();
  f->ReplacementPanel.BitBtn18.Click();  // "Перерасчет таблицы"
  const fs::path archive = Tables() / "АРХИВ";
  std::vector<fs::path> copies;
  for (const auto& e : fs::directory_iterator(archive)) copies.push_back(e.path());
  ASSERT_EQ(copies.size(), 1u);
  const std::string stamp = Stamp(s.Clock().Now());
  const std::vector<std::pair<int64_t, std::string>> expected = {
      {s.Clock().Now(), kOutcomeArchived + copies[0].string() + stamp},
      // The table file replaced after the copy: where the old table went is what counts.
      {s.Clock().Now(), kOutcomeArchived + copies[0].string() + stamp},
      {s.Clock().Now(), "Таблица пересчитана, старая сохранена в архив: " + copies[0].string() +
                            stamp}};
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace lot5::test
