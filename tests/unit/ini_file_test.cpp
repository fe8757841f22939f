/*
 * Checks reading settings from Windows-1251 text, looking them up by UTF-8 names, and writing them
 * back. File texts are mostly built from fixed bytes, so a fault in the conversion cannot cancel
 * itself out between input and expectation. Later tests feed the output of Serialize to Parse
 * again and expect the same values or the same bytes.
 */
#include "text/ini_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lot5 {
namespace {

// The literals' own lengths, embedded zero bytes included.
using namespace std::string_literals;

// Windows-1251 bytes of the settings names, taken from iconv -f UTF-8 -t CP1251.
const std::string kPortSection = "\xD3\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE8 COM \xEF\xEE\xF0\xF2\xE0";
const std::string kPortKey = "\xB9 COM \xEF\xEE\xF0\xF2\xE0 ";        // "№ COM порта "
const std::string kSensorSection = "\xC4\xE0\xF2\xF7\xE8\xEA";        // "Датчик"
const std::string kSensorKey = "\xB9 \xE4\xE0\xF2\xF7\xE8\xEA\xE0 ";  // "№ датчика "

// The same four names in UTF-8, as callers pass them; the byte strings above build the file texts.
constexpr const char* kPortSectionU = "Установки COM порта";
constexpr const char* kPortKeyU = "№ COM порта ";
constexpr const char* kSensorSectionU = "Датчик";
constexpr const char* kSensorKeyU = "№ датчика ";

TEST(IniFile, KeyWithTrailingBlankMatchesHowEverTheFileSpacesIt) {
  const std::string port = "[" + kPortSection + "]";
  const std::string portKey = kPortKey.substr(0, kPortKey.size() - 1);  // without the blank
  // In turn: a blank before the equals sign, bare LF without the blank, blanks and a tab around
  // everything, and junk lines with a commented-out value 9 before a last line that has no line
  // end.
  const std::string files[] = {
      port + "\r\n" + kPortKey + "=5\r\n",
      port + "\n" + portKey + "=5\n",
      "  [ " + kPortSection + " ]  \r\n\t" + portKey + "   =  5  \r\n",
      "; comment\r\n" + port + "\r\nno equals sign\r\n;" + portKey + "=9\r\n" + portKey + "=5",
  };
  for (const std::string& file : files) {
    const TIniFile ini = TIniFile::Parse(file);
    EXPECT_EQ(ini.ReadInteger(kPortSectionU, kPortKeyU, 1), 5) << file;
    EXPECT_EQ(ini.ReadInteger(kPortSectionU, "№ COM порта", 1), 5) << file;
    EXPECT_EQ(ini.ReadString(kPortSectionU, kPortKeyU), "5") << file;
  }
}

TEST(IniFile, NamesIgnoreAsciiAndCyrillicCase) {
  // "[ДАТЧИК]" and "ЁЛКА Com=3", bytes from iconv.
  const TIniFile ini = TIniFile::Parse("[\xC4\xC0\xD2\xD7\xC8\xCA]\r\n\xA8\xCB\xCA\xC0 Com=3\r\n");
  EXPECT_EQ(ini.ReadInteger("датчик", "ёлка com", 0), 3);
  EXPECT_EQ(ini.ReadInteger("ДаТчИк", "ЁЛКА COM", 0), 3);
}

TEST(IniFile, ValuesComeOutAsUtf8AndFirstDuplicateWins) {
  const TIniFile ini =
      TIniFile::Parse("[S]\r\nname=" + kSensorSection + "\r\nname=2\r\n[s]\r\nx=1\r\n");
  EXPECT_EQ(ini.ReadString("S", "name"), "Датчик");
  // [s] repeats [S] in another case. The first section wins as a whole, so a key found only in the
  // second is not seen.
  EXPECT_EQ(ini.ReadString("S", "x"), std::nullopt);
}

// The default -77 marks a refused text. Hexadecimal may fill all 32 bits, so 0xFFFFFFFF gives -1,
// while decimal 2147483648 is out of range. Blanks are allowed around a number but not inside it.
TEST(IniFile, ReadIntegerTableOfTexts) {
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"1", 1},
      {"0x0A", 10},
      {"0X0a", 10},
      {"$1F", 31},
      {"-5", -5},
      {"+5", 5},
      {" 7 ", 7},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"0xFFFFFFFF", -1},
      {"0x7FFFFFFF", 2147483647},
      {"-$A", -10},
      {"abc", -77},
      {"", -77},
      {"12abc", -77},
      {"1 2", -77},
      {"- 5", -77},
      {"-", -77},
      {"0x", -77},
      {"$", -77},
      {"0x0G", -77},
      {"1.5", -77},
      {"99999999999", -77},
      {"2147483648", -77},
      {"-2147483649", -77},
      {"0x100000000", -77},
  };
  for (const auto& c : cases) {
    const TIniFile ini = TIniFile::Parse(std::string("[S]\r\nk=") + c.text + "\r\n");
    EXPECT_EQ(ini.ReadInteger("S", "k", -77), c.expected) << '"' << c.text << '"';
  }
}

TEST(IniFile, MissingSectionOrKeyGivesDefault) {
  // k0 stands before any section and cannot be reached, not even through an empty section name.
  const TIniFile ini = TIniFile::Parse("k0=4\r\n[A]\r\nk=1\r\nempty=\r\n[B]\r\nother=2\r\n");
  const struct {
    const char* section;
    const char* key;
  } missing[] = {{"C", "k"}, {"B", "k"}, {"A", "other"}, {"A", "k1"}, {"A", ""}, {"", "k0"}};
  for (const auto& m : missing) {
    EXPECT_EQ(ini.ReadString(m.section, m.key), std::nullopt) << m.section << "/" << m.key;
    EXPECT_EQ(ini.ReadInteger(m.section, m.key, 42), 42) << m.section << "/" << m.key;
  }
  EXPECT_EQ(ini.ReadString("A", "empty"), "");
  // An empty value exists as a string but is no number, so the integer read falls back to the
  // default.
  EXPECT_EQ(ini.ReadInteger("A", "empty", 42), 42);
}

TEST(IniFile, GarbageLinesAreSkippedAndBinaryInputParses) {
  // The s suffix keeps the leading zero byte, which would otherwise end the text at once. "[S"
  // lacks its bracket and opens no section, and "=orphan" has no key.
  const TIniFile ini =
      TIniFile::Parse("\x00\xFF\x98 junk\r\n[S\r\n=orphan\r\n[S]\r\n\x01\x02\r\n]x=3\r\nk=9\r\n"s);
  EXPECT_EQ(ini.ReadInteger("S", "k", 0), 9);
  EXPECT_EQ(ini.ReadInteger("S", "]x", 0), 3);

  // Random bytes rich in the characters the parser looks at.
  const std::string alphabet = "[]=;\r\n \tab\x00\xC0\xFF\x98"s;
  uint32_t seed = 12345;
  std::string noise;
  for (int i = 0; i < 200000; ++i) {
    // Unsigned arithmetic wraps by definition, so the fixed seed gives the same noise on every
    // run.
    seed = seed * 1664525u + 1013904223u;
    // The top bit chooses between a character of the alphabet and an arbitrary byte.
    noise += (seed >> 31) ? alphabet[(seed >> 8) % alphabet.size()] : static_cast<char>(seed >> 16);
  }
  const std::string once = TIniFile::Parse(noise).Serialize();
  EXPECT_FALSE(once.empty());
  // Noise does not come back unchanged, but the first pass normalises it, and a second must then
  // change nothing.
  EXPECT_EQ(TIniFile::Parse(once).Serialize(), once);
}

TEST(IniFile, SerializeWritesWindowsLayoutWithKeysAsGiven) {
  TIniFile ini;
  ini.WriteInteger(kPortSectionU, kPortKeyU, 1);
  ini.WriteInteger(kSensorSectionU, kSensorKeyU, 1);
  // Writing a key again replaces its value where it stands, so the order of first writing is kept.
  ini.WriteInteger(kPortSectionU, kPortKeyU, 12);
  ini.WriteInteger(kSensorSectionU, kSensorKeyU, -300);
  // Ω has no place in Windows-1251 and is written as "?", while Ё becomes the byte A8.
  ini.WriteString(kSensorSectionU, "name", "Ω Ё");
  const std::string expected = "[" + kPortSection + "]\r\n" + kPortKey + "=12\r\n\r\n[" +
                               kSensorSection + "]\r\n" + kSensorKey + "=-300\r\nname=? \xA8\r\n";
  EXPECT_EQ(ini.Serialize(), expected);

  const TIniFile back = TIniFile::Parse(expected);
  EXPECT_EQ(back.ReadInteger(kPortSectionU, "№ COM порта", 1), 12);
  EXPECT_EQ(back.ReadInteger(kSensorSectionU, kSensorKeyU, 1), -300);
}

TEST(IniFile, ParsedFileIsRewrittenNormalised) {
  const TIniFile ini = TIniFile::Parse("; note\n[ A ]\n k = v \n\n\n[B]\nx=1\n");
  // Comments and surrounding blanks are lost, LF becomes CRLF, and one empty line separates the
  // sections.
  EXPECT_EQ(ini.Serialize(), "[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\n");
}

}  // namespace
}  // namespace lot5
