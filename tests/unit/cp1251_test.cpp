#include "text/cp1251.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace lot5 {
namespace {

// Converts with the system's iconv, the independent reference for the code page.
std::string Iconv(const char* from, const char* to, const std::string& input) {
  char name[] = "/tmp/lot5_iconv_XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(fd);
  const std::string command = std::string("iconv -f ") + from + " -t " + to + " " + name;
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  size_t n;
  while (pipe != nullptr && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  EXPECT_EQ(pipe == nullptr ? -1 : pclose(pipe), 0) << command;
  unlink(name);
  return out;
}

TEST(Cp1251, SampleTextMatchesIconvBothWays) {
  const std::string utf8 =
      "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдежзийклмнопрстуфхцчшщъыьэюя Ёё "
      "№ 5 «Датчик уровня» — COM1\r\n";
  const std::string expected = Iconv("UTF-8", "CP1251", utf8);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Utf8ToCp1251(utf8), expected);
  EXPECT_EQ(Cp1251ToUtf8(expected), utf8);
}

TEST(Cp1251, AllDefinedBytesMatchIconvAndRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    if (b != 0x98) all += static_cast<char>(b);
  }
  ASSERT_EQ(all.size(), 255u);
  const std::string expected = Iconv("CP1251", "UTF-8", all);
  EXPECT_EQ(Cp1251ToUtf8(all), expected);
  EXPECT_EQ(Utf8ToCp1251(expected), all);
}

TEST(Cp1251, UndefinedByteBecomesReplacementCharacter) {
  EXPECT_EQ(Cp1251ToUtf8("a\x98z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(Utf8ToCp1251("\xEF\xBF\xBD"), "?");
}

TEST(Cp1251, UnmappableCharactersAndMalformedBytesBecomeQuestionMarks) {
  const struct {
    const char* utf8;
    const char* cp1251;
  } cases[] = {
      {"\xCE\xA9", "?"},          // U+03A9 Greek Omega
      {"x\xE4\xB8\xADy", "x?y"},  // U+4E2D
      {"\xF0\x9F\x98\x80", "?"},  // U+1F600, four bytes
      {"a\xFF"
       "b",
       "a?b"},                    // never valid in UTF-8
      {"\x80", "?"},              // lone continuation byte
      {"\xD0\x90\xD0", "\xC0?"},  // "А", then a sequence cut off at the end
      {"\xE2\x82"
       "A",
       "??A"},                       // cut off before a plain character
      {"\xC0\xAF", "??"},            // overlong '/'
      {"\xED\xA0\x80", "???"},       // UTF-16 surrogate
      {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
  }
}

}  // namespace
}  // namespace lot5
