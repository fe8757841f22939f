// The registration number on the tank tab before a table file is written under it: spaces
// around it dropped, Latin letters that look like Cyrillic ones questioned first.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/fakes.h"
#include "support/iconv_cp1251.h"
#include "support/scripted_sensor.h"

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLatin = "В гос. номере есть латинские буквы. Заменить их русскими?";

class TankNumber : public ::testing::Test {
 protected:
  void SetUp() override {
    f = &h.Start();
    ASSERT_TRUE(h.RunUntilLinkState(TLinkState::lsPolling, 2000));
    f->PageControl1.SetActivePage(&f->TankTab.TabSheet4);
  }
  fs::path Tables() const { return h.ProgramFolder() / "ТАБЛИЦЫ"; }
  std::set<std::string> TableFiles() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Tables())) {
      if (e.is_regular_file()) names.insert(e.path().filename().string());
    }
    return names;
  }
  // "Начать тарировку" with the number typed.
  void StartWith(const std::string& typed) {
    f->TankTab.Edit3.SetText(typed);
    f->TankTab.BitBtn9.Click();
    ASSERT_TRUE(f->TankProcedure.TankCalibrationActive()) << f->StatusLine.StaticText2.Caption();
  }

  Harness h;
  ScriptedSensor sensor{h};
  TForm1* f = nullptr;
};

TEST_F(TankNumber, SpacesAroundTheNumberNameNoFile) {
  StartWith("  А 123 ВС 77 ");
  EXPECT_EQ(TableFiles(), std::set<std::string>{"T_А 123 ВС 77.tar"});
  EXPECT_EQ(f->TankTab.Edit3.Text(), "А 123 ВС 77");
  const std::string file = ReadFileBytes(Tables() / "T_А 123 ВС 77.tar");
  EXPECT_NE(file.find(Cp1251Text("\n11 А 123 ВС 77\n")), std::string::npos) << file;
  // Changed during the calibration, the number moves with its spaces dropped too.
  f->TankTab.Edit3.SetText("В 777 ОР ");
  f->TankTab.Edit3.Exit();
  EXPECT_EQ(f->TankTab.Edit3.Text(), "В 777 ОР");
  EXPECT_TRUE(fs::exists(Tables() / "T_В 777 ОР.tar"));
  EXPECT_FALSE(fs::exists(Tables() / "T_В 777 ОР .tar"));
}

TEST_F(TankNumber, LatinLookalikesAreQuestionedBeforeAnythingIsWritten) {
  struct Case {
    const char* typed;
    bool asked, convert;
    const char* kept;
  };
  const Case cases[] = {
      {"B777OP", true, true, "В777ОР"},           {"B777OP", true, false, "B777OP"},
      {"В777OP", true, true, "В777ОР"},  // Cyrillic В, Latin O and P
      {"A 123 KX 77", true, true, "А 123 КХ 77"}, {"В777ОР", false, false, "В777ОР"},
      {"AD 1234", false, false, "AD 1234"},  // D has no twin: a foreign number
      {"b777op", false, false, "b777op"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.convert ? " converted" : " kept"));
    Harness hh;
    ScriptedSensor s{hh};
    TForm1& ff = hh.Start();
    ASSERT_TRUE(hh.RunUntilLinkState(TLinkState::lsPolling, 2000));
    hh.Dialogs.AnswerTo[kLatin] = c.convert;
    const fs::path tables = hh.ProgramFolder() / "ТАБЛИЦЫ";
    bool filesWhileAsked = true;
    hh.Dialogs.WhileOpen = [&](const std::string&) { filesWhileAsked = !fs::is_empty(tables); };
    ff.TankTab.Edit3.SetText(c.typed);
    ff.TankTab.BitBtn9.Click();
    ASSERT_TRUE(ff.TankProcedure.TankCalibrationActive());
    ASSERT_EQ(hh.Dialogs.Questions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(hh.Dialogs.Questions[0], std::string("ВНИМАНИЕ!|") + kLatin);
      EXPECT_FALSE(filesWhileAsked);
    }
    EXPECT_EQ(ff.TankTab.Edit3.Text(), c.kept);
    EXPECT_TRUE(fs::exists(tables / ("T_" + std::string(c.kept) + ".tar")));
  }
}

TEST_F(TankNumber, ANumberChangedDuringTheCalibrationIsQuestionedToo) {
  StartWith("В777ОР");
  h.Dialogs.AnswerTo[kLatin] = true;
  f->TankTab.Edit3.SetText("A123BC");
  f->TankTab.Edit3.Exit();
  EXPECT_EQ(h.Dialogs.Questions, std::vector<std::string>{std::string("ВНИМАНИЕ!|") + kLatin});
  EXPECT_EQ(f->TankTab.Edit3.Text(), "А123ВС");
  EXPECT_EQ(TableFiles(), (std::set<std::string>{"T_В777ОР.tar", "T_А123ВС.tar"}));
  // Leaving it again unchanged asks nothing more.
  f->TankTab.Edit3.Exit();
  EXPECT_EQ(h.Dialogs.Questions.size(), 1u);
}

}  // namespace
}  // namespace lot5::test
