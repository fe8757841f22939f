// The tank assistant's choices are kept in the settings file, in a section of their own, and
// proposed at the next start; a file that was not read is not written.
#include <gtest/gtest.h>

#include <string>

#include "support/fakes.h"
#include "support/iconv_cp1251.h"

namespace lot5::test {
namespace {

TEST(AssistantSettings, ChoicesAreKeptForTheNextStart) {
  TempFolder folder;
  {
    Harness h(folder.Path());
    TForm1& f = h.Start();
    TTankAssistant& a = f.TankAssistant;
    // Nothing chosen yet: the defaults, and nothing written for them.
    EXPECT_FALSE(a.AutoAccept());
    EXPECT_EQ(a.WindowS(), 30);
    EXPECT_EQ(a.Band(), 5);        // for a 4096-code range
    EXPECT_EQ(a.RiseCodes(), 40);  // likewise
    const std::string untouched = ReadFileBytes(h.SettingsFile());
    EXPECT_EQ(untouched.find(Cp1251Text("Автоприем")), std::string::npos);
    a.SetAutoAccept(true);
    a.SetWindowS(45);
    a.SetBand(7);
    a.SetRiseCodes(60);
    a.SetSound(false);
    a.SetSpeech(false);
    EXPECT_EQ(ReadFileBytes(h.SettingsFile()),
              Cp1251Text("[Установки COM порта]\n№ COM порта =1\n\n"
                         "[Датчик]\n№ датчика =1\n\n"
                         "[Автоприем]\nАвтоприем точек=1\nЗвук=0\nРечь=0\n"
                         "Время успокоения, с=45\nДопуск, кодов=7\n"
                         "Подъем при наливе, кодов=60\n"));
  }
  Harness next(folder.Path());
  TTankAssistant& a = next.Start().TankAssistant;
  EXPECT_TRUE(a.AutoAccept());
  EXPECT_EQ(a.WindowS(), 45);
  EXPECT_EQ(a.Band(), 7);
  EXPECT_EQ(a.RiseCodes(), 60);
  EXPECT_FALSE(a.Sound());
  EXPECT_FALSE(a.Speech());
}

TEST(AssistantSettings, ValuesOutsideTheirLimitsAreBroughtWithinThem) {
  TempFolder folder;
  WriteFileBytes(folder.Path() / "Установки.ini",
                 Cp1251Text("[Автоприем]\r\nВремя успокоения, с=500\r\nДопуск, кодов=0\r\n"
                            "Подъем при наливе, кодов=x\r\nАвтоприем точек=2\r\n"));
  Harness h(folder.Path());
  TTankAssistant& a = h.Start().TankAssistant;
  EXPECT_EQ(a.WindowS(), 120);
  EXPECT_EQ(a.Band(), 1);
  EXPECT_EQ(a.RiseCodes(), 40);  // not a number: the default
  EXPECT_FALSE(a.AutoAccept());  // neither 0 nor 1: off
  a.SetWindowS(2);
  EXPECT_EQ(a.WindowS(), 5);
}

}  // namespace
}  // namespace lot5::test
