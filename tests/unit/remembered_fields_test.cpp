// "Предприятие" and the two signature names are kept in the settings file for the next run;
// the registration number, the vehicle and the seal are not.
#include <gtest/gtest.h>

#include <string>

#include "support/fakes.h"
#include "support/iconv_cp1251.h"

namespace lot5::test {
namespace {

void Type(TEdit& e, const std::string& text) {
  e.SetText(text);
  e.Exit();
}

TEST(RememberedFields, TypedNamesAreProposedAtTheNextStart) {
  TempFolder folder;
  {
    Harness h(folder.Path());
    TForm1& f = h.Start();
    const std::string untouched = ReadFileBytes(h.SettingsFile());
    Type(f.TankTab.Edit1, "КамАЗ 5320");
    Type(f.TankTab.Edit3, "А123ВС");
    Type(f.TankTab.Edit7, "12345");
    EXPECT_EQ(ReadFileBytes(h.SettingsFile()), untouched);
    Type(f.TankTab.Edit2, "ООО Ромашка");
    Type(f.TankTab.Edit4, "Иванов");
    Type(f.TankTab.Edit5, "Петров");
    // The keys the Windows tool reads come first and as before; the new ones follow in a
    // section of their own.
    EXPECT_EQ(ReadFileBytes(h.SettingsFile()),
              Cp1251Text("[Установки COM порта]\n№ COM порта =1\n\n"
                         "[Датчик]\n№ датчика =1\n\n"
                         "[Тарировка]\nПредприятие=ООО Ромашка\n"
                         "Тарировку выполнил=Иванов\nПрисутствовал=Петров\n"));
  }
  Harness next(folder.Path());
  TForm1& f = next.Start();
  EXPECT_EQ(f.TankTab.Edit2.Text(), "ООО Ромашка");
  EXPECT_EQ(f.TankTab.Edit4.Text(), "Иванов");
  EXPECT_EQ(f.TankTab.Edit5.Text(), "Петров");
  for (const TEdit* e : {&f.TankTab.Edit1, &f.TankTab.Edit3, &f.TankTab.Edit7}) {
    EXPECT_EQ(e->Text(), "") << e->Name();
  }

  // A name changed is kept; one cleared is proposed empty.
  Type(f.TankTab.Edit4, "Сидоров");
  Type(f.TankTab.Edit5, "");
  Harness third(folder.Path());
  TForm1& g = third.Start();
  EXPECT_EQ(g.TankTab.Edit2.Text(), "ООО Ромашка");
  EXPECT_EQ(g.TankTab.Edit4.Text(), "Сидоров");
  EXPECT_EQ(g.TankTab.Edit5.Text(), "");
}

TEST(RememberedFields, ASettingsFileOfTheWindowsToolProposesNothingAndStaysAsItIs) {
  TempFolder folder;
  const std::string windows =
      Cp1251Text("[Установки COM порта]\n№ COM порта =1\n\n[Датчик]\n№ датчика =1\n");
  WriteFileBytes(folder.Path() / "Установки.ini", windows);
  Harness h(folder.Path());
  TForm1& f = h.Start();
  for (const TEdit* e : {&f.TankTab.Edit2, &f.TankTab.Edit4, &f.TankTab.Edit5}) {
    EXPECT_EQ(e->Text(), "") << e->Name();
  }
  EXPECT_EQ(ReadFileBytes(h.SettingsFile()), windows);
}

}  // namespace
}  // namespace lot5::test
