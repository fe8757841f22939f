#include "text/work_file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace lot5 {
namespace {

struct TNumberCase {
  std::string Number;
  bool Safe;
};

class RegistrationNumberTest : public ::testing::TestWithParam<TNumberCase> {};

TEST_P(RegistrationNumberTest, RuleAndFileName) {
  const TNumberCase& c = GetParam();
  EXPECT_EQ(IsSafeRegistrationNumber(c.Number), c.Safe);
  const auto name = WorkFileName("/prog/КАЛИБРОВКА/", "K_", c.Number, ".klb");
  ASSERT_EQ(name.has_value(), c.Safe);
  if (!c.Safe) return;
  EXPECT_EQ(*name, "/prog/КАЛИБРОВКА/K_" + c.Number + ".klb");
  // A safe number never leaves the folder: the name is one entry directly inside it.
  const std::filesystem::path path(*name);
  EXPECT_EQ(path.parent_path(), std::filesystem::path("/prog/КАЛИБРОВКА"));
  EXPECT_NE(path.filename(), "..");
  EXPECT_NE(path.filename(), ".");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationNumberTest,
    ::testing::Values(
        // Accepted: as typed, Cyrillic, spaces, dots among other characters, the empty number.
        TNumberCase{"", true}, TNumberCase{"А123ВС", true}, TNumberCase{"a 123 bc 77", true},
        TNumberCase{"x..", true}, TNumberCase{"..x", true}, TNumberCase{"№5-ю", true},
        TNumberCase{"ab%d", true}, TNumberCase{"ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", true},
        // Path separators, also hidden inside a climb out of the folder.
        TNumberCase{"/", false}, TNumberCase{"../../etc/passwd", false}, TNumberCase{"a\\b", false},
        TNumberCase{"..\\x", false},
        // Characters a Windows file name may not hold.
        TNumberCase{"a<b", false}, TNumberCase{"a>b", false}, TNumberCase{"C:x", false},
        TNumberCase{"a\"b", false}, TNumberCase{"a|b", false}, TNumberCase{"a?b", false},
        TNumberCase{"a*b", false},
        // Control characters: C0 (NUL, tab, line end), DEL, C1 (U+0085).
        TNumberCase{std::string("a\0b", 3), false}, TNumberCase{"a\tb", false},
        TNumberCase{"a\nb", false}, TNumberCase{"a\x7F", false}, TNumberCase{"a\xC2\x85", false},
        // Characters the files cannot hold in Windows-1251; those it has are kept.
        TNumberCase{"А123ВС✓", false}, TNumberCase{"aß", false}, TNumberCase{"a\xFF", false},
        TNumberCase{"Ё€5", true},
        // Only dots.
        TNumberCase{".", false}, TNumberCase{"..", false}, TNumberCase{"....", false}));

TEST(RegistrationNumber, SpacesAroundItNameNoFile) {
  EXPECT_EQ(TrimmedRegistrationNumber("  А 123 ВС 77 "), "А 123 ВС 77");
  EXPECT_EQ(TrimmedRegistrationNumber("   "), "");
  EXPECT_EQ(WorkFileName("/p/", "T_", " А 123 ВС 77 ", ".tar"), "/p/T_А 123 ВС 77.tar");
}

TEST(RegistrationNumber, LatinLookalikesAndTheirCyrillicSpelling) {
  struct Case {
    const char* number;
    bool lookalikes;
    const char* cyrillic;
  };
  const Case cases[] = {
      {"ABEKMHOPCTYX", true, "АВЕКМНОРСТУХ"},  // every twin
      {"В777OP", true, "В777ОР"},
      {"B 777 OP 77", true, "В 777 ОР 77"},
      {"В777ОР", false, "В777ОР"},
      {"12345", false, "12345"},
      {"AD1234", false, "АD1234"},  // D has no twin: a foreign number, not questioned
      {"b777op", false, "b777op"},  // small letters are not taken for twins
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(HasLatinLookalikes(c.number), c.lookalikes);
    EXPECT_EQ(CyrillicSpelling(c.number), c.cyrillic);
  }
}

}  // namespace
}  // namespace lot5
