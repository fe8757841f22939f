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

}  // namespace
}  // namespace lot5
