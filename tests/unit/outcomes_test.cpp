// The status bar's words (row counts, time left, the time of an outcome) and the window's
// remembered place: its section of the settings file and where it opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/form.h"
#include "app/window_placement.h"
#include "platform/virtual_clock.h"
#include "support/fakes.h"
#include "support/iconv_cp1251.h"
#include "view/outcomes.h"

namespace lot5::test {
namespace {

// The last two digits decide before the last one does: 11, 12 and 14 take "строк" although they
// end in 1, 2 and 4, and 111 and 112 follow them. 21 and 121 go back to the singular, 22 and 254
// to the form for two to four.
TEST(OutcomeWords, RowCountsAsRussianDeclinesThem) {
  const std::pair<size_t, const char*> cases[] = {
      {0, "0 строк"},    {1, "1 строка"},     {2, "2 строки"},     {4, "4 строки"},
      {5, "5 строк"},    {11, "11 строк"},    {12, "12 строк"},    {14, "14 строк"},
      {21, "21 строка"}, {22, "22 строки"},   {30, "30 строк"},    {111, "111 строк"},
      {112, "112 строк"}, {121, "121 строка"}, {254, "254 строки"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(RowCountText(n), text) << n;
}

// The rounding up comes before the split into minutes: 59001 ms becomes 60 s and so "1 мин 00 с",
// and 79350 ms becomes 80 s, "1 мин 20 с". Time already overrun, such as -5, reads as zero.
TEST(OutcomeWords, TimeLeftCountsAPartSecondAsAWholeOne) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0 с"},        {-5, "0 с"},          {1, "1 с"},           {1000, "1 с"},
      {1001, "2 с"},     {59000, "59 с"},      {59001, "1 мин 00 с"}, {65000, "1 мин 05 с"},
      {79350, "1 мин 20 с"}, {600000, "10 мин 00 с"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(TimeLeftText(ms), text) << ms;
}

TEST(Outcomes, AnOutcomeCarriesItsTimeAndEndsWhatWasUnderWay) {
  TVirtualClock clock;
  // The clock starts at 12:03:14.500, so the 500 ms run below brings it to 12:03:15 exactly. The
  // outcome must carry the time it was told, not the time the search began.
  clock.SetTimeOfDayAtStart((12 * 3600 + 3 * 60 + 14) * 1000 + 500);
  TOutcomes o(clock);
  int changes = 0;
  o.OnChange = [&] { ++changes; };
  int stops = 0;
  o.ShowStoppable("Поиск", [&] { ++stops; });
  EXPECT_TRUE(o.InProgress());
  EXPECT_TRUE(o.CanStop());
  EXPECT_EQ(o.Text(), "Поиск");
  clock.RunFor(500);
  o.Tell("Таблица записана в датчик: 30 строк");
  EXPECT_EQ(o.Text(), "Таблица записана в датчик: 30 строк, 12:03:15");
  EXPECT_FALSE(o.InProgress());
  EXPECT_FALSE(o.CanStop());
  o.Stop();  // nothing under way: nothing to stop
  EXPECT_EQ(stops, 0);
  // One change comes from ShowStoppable and one from Tell; the passing time and the idle Stop add
  // none.
  EXPECT_EQ(changes, 2);
  // Progress is shown without a time and kept out of the history.
  o.ShowProgress("Запись таблицы: строка 3 из 30");
  EXPECT_EQ(o.History(), std::deque<std::string>{"Таблица записана в датчик: 30 строк, 12:03:15"});
}

TEST(Outcomes, TheHistoryKeepsTheLatestOutcomes) {
  TVirtualClock clock;
  TOutcomes o(clock);
  // Outcomes 0 to kHistory + 4 are told, five more than fit, so 0 to 4 fall out and "5" is the
  // oldest left. The clock is neither set nor run here, so each bears its starting time, 09:00:00.
  for (size_t i = 0; i < TOutcomes::kHistory + 5; ++i) o.Tell(std::to_string(i));
  ASSERT_EQ(o.History().size(), TOutcomes::kHistory);
  EXPECT_EQ(o.History().front(), "5, 09:00:00");
  EXPECT_EQ(o.History().back(), std::to_string(TOutcomes::kHistory + 4) + ", 09:00:00");
}

struct PlaceCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* Name;
  // Left, top, width and height, as in kScreens.
  TWindowRect Remembered;
  bool AnotherCopy;
  TWindowRect Expected;
};

class WindowPlace : public testing::TestWithParam<PlaceCase> {};

// Two screens side by side, 1366 × 768 with a 32 px panel at its bottom, then 1920 × 1080.
const std::vector<TWindowRect> kScreens = {{0, 0, 1366, 736}, {1366, 0, 1920, 1080}};
// The title bar's height is also the step beside another copy: 100, 40 becomes 130, 70.
constexpr int kLeastWidth = 676, kLeastHeight = 680, kTitleBar = 30;

TEST_P(WindowPlace, RememberedPlaceOnAScreenAtTheLeastSize) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(PlaceWindow(c.Remembered, kLeastWidth, kLeastHeight, kScreens, c.AnotherCopy,
                        kTitleBar),
            c.Expected);
}

// A place whose title bar can be reached stays, even when its bottom at 40 + 700 = 740 passes the
// first screen's 736. One out of reach goes inside the first screen: 4000, 200 becomes 1366 - 800
// = 566 and 736 - 700 = 36. At left -790 only 10 px would show, too little to count as reachable.
// A window taller than the screen keeps its top at 0, so that its title bar shows.
INSTANTIATE_TEST_SUITE_P(
    Window, WindowPlace,
    testing::Values(
        PlaceCase{"AsRemembered", {100, 40, 900, 700}, false, {100, 40, 900, 700}},
        PlaceCase{"OnTheSecondScreen", {2000, 100, 800, 700}, false, {2000, 100, 800, 700}},
        PlaceCase{"NeverBelowTheLeastSize", {10, 20, 300, 200}, false, {10, 20, 676, 680}},
        PlaceCase{"BesideAnotherCopy", {100, 40, 900, 700}, true, {130, 70, 900, 700}},
        // Half off the right edge, its title bar still there to grab.
        PlaceCase{"PartlyOffButReachable", {1200, 10, 800, 700}, false, {1200, 10, 800, 700}},
        // A screen unplugged: the place lies right of every screen left.
        PlaceCase{"OffEveryScreen", {4000, 200, 800, 700}, false, {566, 36, 800, 700}},
        PlaceCase{"AboveTheScreen", {200, -500, 800, 700}, false, {200, 0, 800, 700}},
        PlaceCase{"LeftOfTheScreen", {-790, 50, 800, 700}, false, {0, 36, 800, 700}},
        PlaceCase{"TallerThanTheScreenStartsAtItsTop", {-3000, 0, 900, 900}, false,
                  {0, 0, 900, 900}}),
    [](const testing::TestParamInfo<PlaceCase>& i) { return i.param.Name; });

TEST(WindowPlacementFile, ItsSectionIsWrittenAndReadBack) {
  TIniFile ini;
  WriteWindowPlacement(ini, {{120, 45, 1024, 700}, true});
  EXPECT_EQ(ini.Serialize(), Cp1251Text("[Окно]\nСлева=120\nСверху=45\nШирина=1024\n"
                                        "Высота=700\nРазвернуто=1\n"));
  // Reading goes through the serialized text, so key names and encoding must agree in both
  // directions.
  const auto back = ReadWindowPlacement(TIniFile::Parse(ini.Serialize()));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (TWindowPlacement{{120, 45, 1024, 700}, true}));
}

TEST(WindowPlacementFile, AnIncompleteOrEmptyPlaceIsNone) {
  // The first text has no height, the second has a width of 0, and the third has all four numbers
  // but under another section.
  for (const char* text :
       {"[Окно]\nСлева=1\nСверху=2\nШирина=700\n", "[Окно]\nСлева=1\nСверху=2\nШирина=0\nВысота=5\n",
        "[Датчик]\nСлева=1\nСверху=2\nШирина=700\nВысота=700\n"}) {
    EXPECT_FALSE(ReadWindowPlacement(TIniFile::Parse(Cp1251Text(text)))) << text;
  }
}

TEST(WindowPlacementFile, TheSettingsKeepThePlaceBesideTheirOwnKeys) {
  Harness h;
  TForm1& f = h.Start();
  f.App.RememberWindow({{10, 20, 800, 720}, false});
  // The file is compared whole straight after the call: the place is saved at once, and the other
  // sections must come out with it.
  EXPECT_EQ(ReadFileBytes(h.SettingsFile()),
            Cp1251Text("[Установки COM порта]\n№ COM порта =1\n\n[Датчик]\n№ датчика =1\n"
                       "\n[Окно]\nСлева=10\nСверху=20\nШирина=800\nВысота=720\n"
                       "Развернуто=0\n"));
  // Read at the next start.
  Harness next(h.ProgramFolder());
  TForm1& g = next.Start();
  ASSERT_TRUE(g.App.Settings.Window);
  EXPECT_EQ(*g.App.Settings.Window, (TWindowPlacement{{10, 20, 800, 720}, false}));
}

TEST(WindowPlacementFile, ASettingsFileThatWasNotReadIsNotWrittenForThePlace) {
  TempFolder folder;
  const std::string big(70 * 1024, ';');
  // This file has to be in place before Start, which is when settings are read. Since its content
  // was not taken in, saving the place would replace it with text that lacks it; the bytes must
  // stay as they were.
  WriteFileBytes(folder.Path() / "Установки.ini", big);
  Harness h(folder.Path());
  TForm1& f = h.Start();
  f.App.RememberWindow({{10, 20, 800, 720}, true});
  EXPECT_EQ(ReadFileBytes(folder.Path() / "Установки.ini"), big);
}

}  // namespace
}  // namespace lot5::test
