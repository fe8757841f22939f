#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "text/format.h"
#include "text/scan.h"

namespace lot5 {
namespace {

// Windows-1251 bytes written by hand (iconv -t CP1251); split literals keep a hex escape from
// swallowing the digits after it.
const std::string kRange = "\xC4\xE8\xE0\xEF\xE0\xE7\xEE\xED";  // "Диапазон"
const std::string kLength = "\xC4\xEB\xE8\xED\xE0 \xC4\xD3";    // "Длина ДУ"
const std::string kPlate =
    "\xC0"
    "123"
    "\xC2\xD1";  // "А123ВС"

// The calibration record of F1 = 12000, F2 = 3000, range 4096 and the given length, as the
// file layout gives it byte by byte.
std::string RecordBytes(const std::string& length) {
  return "F1 12000 F2 03000 " + kRange + " 4096\r\n" + kLength + " " + length + "\r\n ";
}

TEST(FormatText, CalibrationRecordIsFortyNineBytesWithTheLengthAtByte42) {
  const std::string record =
      FormatText("F1 %05d F2 %05d Диапазон %04d\nДлина ДУ %04d\n ", 12000, 3000, 4096, 3000);
  EXPECT_EQ(record, RecordBytes("3000"));
  EXPECT_EQ(record.size(), 49u);

  const std::string shortLength =
      FormatText("F1 %05d F2 %05d Диапазон %04d\nДлина ДУ %04d\n ", 12000, 3000, 4096, 850);
  EXPECT_EQ(shortLength, RecordBytes("0850"));
  EXPECT_EQ(shortLength.substr(42, 4), "0850");
}

TEST(FormatText, TankFileLines) {
  // Header-field lines: length in two places, then a space and the text unless it is empty.
  EXPECT_EQ(FormatText("%2d\n", 0), " 0\r\n");
  EXPECT_EQ(FormatText("%2d %s\n", 6, "А123ВС"), " 6 " + kPlate + "\r\n");
  const std::string thirty(30, 'x');
  EXPECT_EQ(FormatText("%2d %s\n", 30, thirty), "30 " + thirty + "\r\n");
  // Discreteness.
  EXPECT_EQ(FormatText("%3d\n", 5), "  5\r\n");
  EXPECT_EQ(FormatText("%3d\n", 10), " 10\r\n");
  EXPECT_EQ(FormatText("%3d\n", 500), "500\r\n");
  // Rows; a value wider than its field is written whole.
  EXPECT_EQ(FormatText("%05d %04d %05d\n", 10, 1024, 30000), "00010 1024 30000\r\n");
  EXPECT_EQ(FormatText("%05d %04d %05d\n", 0, 12, 15480), "00000 0012 15480\r\n");
  EXPECT_EQ(FormatText("%05d %04d %05d\n", 123456, 10000, 7), "123456 10000 00007\r\n");
}

TEST(FormatText, ProtocolLines) {
  EXPECT_EQ(FormatText("Дата %02d.%02d.%02dг.\n", 5, 3, 2013 - 2000),
            "\xC4\xE0\xF2\xE0 05.03.13\xE3.\r\n");
  EXPECT_EQ(FormatText("Длина датчика уровня %4d мм.\n", 850),
            "\xC4\xEB\xE8\xED\xE0 \xE4\xE0\xF2\xF7\xE8\xEA\xE0 \xF3\xF0\xEE\xE2\xED\xFF  850 "
            "\xEC\xEC.\r\n");
  const uint8_t id1 = 0, id2 = 0;
  const uint16_t id3 = 0;
  EXPECT_EQ(FormatText("Номер датчика (ID)  %02d %02d %05d\n", id1, id2, id3),
            "\xCD\xEE\xEC\xE5\xF0 \xE4\xE0\xF2\xF7\xE8\xEA\xE0 (ID)  00 00 00000\r\n");
  EXPECT_EQ(FormatText("Дискретность тарировки:  %3d литров\n\n\n", 5).substr(22),
            ":    5 \xEB\xE8\xF2\xF0\xEE\xE2\r\n\r\n\r\n");

  const std::string oneRow =
      FormatText("| %05d |  %04d   |  %05d    |  |       |         |          |\n", 25, 7, 30000);
  EXPECT_EQ(oneRow, "| 00025 |  0007   |  30000    |  |       |         |          |\r\n");
  EXPECT_EQ(oneRow.size(), 63u + 2);
}

TEST(FormatText, TextWidthsCountWindows1251Bytes) {
  // "Ая" is two bytes in Windows-1251 (four in UTF-8), so "%4s" pads it with two spaces.
  EXPECT_EQ(FormatText("%4s|%-4s|", "Ая", "Я"), "  \xC0\xFF|\xDF   |");
  // The euro sign is 0x88; a character without a Windows-1251 byte becomes one '?'.
  EXPECT_EQ(FormatText("[%3s]", "€☺"), "[ \x88?]");
  EXPECT_EQ(FormatText("%s%%%s", "", std::string_view("a\nb")), "%a\r\nb");
  EXPECT_EQ(FormatText("no conversions\n"), "no conversions\r\n");
}

// Integer conversions against the C library's printf.
TEST(FormatText, IntegersAsPrintfWritesThem) {
  struct Case {
    const char* Spec;
    int64_t Value;
  };
  const Case cases[] = {
      {"%05d", 0},     {"%05d", -5},    {"%05d", 99999}, {"%05d", 100000},   {"%2d", 7},
      {"%2d", -7},     {"%2d", 123},    {"%3d", 0},      {"%-4d", 7},        {"%-04d", -7},
      {"%d", INT_MIN}, {"%d", INT_MAX}, {"%0d", 0},      {"%12d", -1234567},
  };
  for (const Case& c : cases) {
    char expected[64];
    std::snprintf(expected, sizeof expected, c.Spec, static_cast<int>(c.Value));
    const format_detail::TArg arg{std::in_place_index<0>, c.Value};
    EXPECT_EQ(format_detail::Format(c.Spec, &arg, 1), expected) << c.Spec << " " << c.Value;
  }
  EXPECT_EQ(FormatText("%d", INT64_MIN), "-9223372036854775808");
}

TEST(TextScanner, CalibrationRecordReaders) {
  // The frequency reader: skip 2, integer of at most 5, skip 3, integer of at most 5.
  const std::string record = RecordBytes("0850");
  TTextScanner in(record);
  EXPECT_EQ(in.ReadChars(2), "F1");
  EXPECT_EQ(in.ReadInteger(5), 12000);
  EXPECT_EQ(in.ReadChars(3), " F2");
  EXPECT_EQ(in.ReadInteger(5), 3000);

  // The length reader seeks to byte 42.
  in.Seek(42);
  EXPECT_EQ(in.ReadInteger(4), 850);

  // Byte 42 counts the bytes on the disk: with a one-byte line end it falls one digit late.
  const std::string lfRecord = "F1 12000 F2 03000 " + kRange + " 4096\n" + kLength + " 3000\n ";
  TTextScanner lf(lfRecord);
  lf.Seek(42);
  EXPECT_EQ(lf.ReadInteger(4), 0);

  TTextScanner past(record);
  past.Seek(49);
  EXPECT_EQ(past.ReadInteger(4), std::nullopt);
  EXPECT_TRUE(past.AtEnd());
  past.Seek(1000);
  EXPECT_EQ(past.ReadChars(1), std::nullopt);
}

TEST(TextScanner, TankHeaderFieldsByCount) {
  const std::string file = " 6 " + kPlate + "\r\n 0\r\n 2  x \r\n";
  TTextScanner in(file);
  EXPECT_EQ(in.ReadInteger(2), 6);
  EXPECT_EQ(in.ReadChars(1), " ");
  EXPECT_EQ(in.ReadChars(6), kPlate);
  EXPECT_EQ(in.ReadChars(1), "\n");  // CR LF is one character
  EXPECT_EQ(in.ReadInteger(2), 0);
  EXPECT_EQ(in.ReadChars(1), "\n");
  EXPECT_EQ(in.ReadInteger(2), 2);
  EXPECT_EQ(in.ReadChars(1), " ");
  EXPECT_EQ(in.ReadChars(2), " x");          // leading and trailing blanks belong to the text
  EXPECT_EQ(in.ReadChars(3), std::nullopt);  // " \n" and then the end
  EXPECT_TRUE(in.AtEnd());
}

TEST(TextScanner, IntegerFieldWidthCountsTheSign) {
  struct Case {
    const char* Input;
    int Width;
    std::vector<std::optional<int32_t>> Reads;
  };
  const Case cases[] = {
      {"123456", 5, {12345, 6, std::nullopt}},
      {"-1234", 4, {-123, 4}},
      {"+12", 2, {1, 2}},
      {"99", 1, {9, 9}},
      {" \t\v\f\r\n\r\n42", 2, {42, std::nullopt}},
      {"-x", 4, {std::nullopt}},
      {"0012 15480", 4, {12, 1548, 0}},
  };
  for (const Case& c : cases) {
    TTextScanner in(c.Input);
    for (size_t i = 0; i < c.Reads.size(); ++i) {
      EXPECT_EQ(in.ReadInteger(c.Width), c.Reads[i]) << c.Input << " read " << i;
    }
  }
}

TEST(TextScanner, EndOfFileAndTextThatIsNotANumberAreTold) {
  TTextScanner blanks("  \r\n ");
  EXPECT_EQ(blanks.ReadInteger(2), std::nullopt);
  EXPECT_TRUE(blanks.AtEnd());

  TTextScanner letter("  A12");
  EXPECT_EQ(letter.ReadInteger(2), std::nullopt);
  EXPECT_FALSE(letter.AtEnd());
  EXPECT_EQ(letter.ReadChars(1), "A");
}

TEST(TextScanner, TankRowsEndAtTheFirstTextThatIsNotANumber) {
  struct Case {
    const char* Input;
    std::vector<std::vector<int32_t>> Rows;
  };
  const Case cases[] = {
      // Last row without a line end; blank lines and spaces between rows.
      {"00010 1024 30000\r\n\r\n  00020\r\n1100 29000", {{10, 1024, 30000}, {20, 1100, 29000}}},
      {"00010 1024 30000\r\nA0020 1100 29000\r\n", {{10, 1024, 30000}}},
      {"00010 1024 30000\r\n00020 1100", {{10, 1024, 30000}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    TTextScanner in(c.Input);
    std::vector<std::vector<int32_t>> rows;
    for (;;) {
      const auto volume = in.ReadInteger(5);
      const auto code = in.ReadInteger(4);
      const auto frequency = in.ReadInteger(5);
      if (!volume || !code || !frequency) break;
      rows.push_back({*volume, *code, *frequency});
    }
    EXPECT_EQ(rows, c.Rows) << c.Input;
  }
}

TEST(TextScanner, LoneCarriageReturnIsKept) {
  TTextScanner in("\r\r\nz\r");
  EXPECT_EQ(in.ReadChars(4), "\r\nz\r");
  EXPECT_TRUE(in.AtEnd());
}

}  // namespace
}  // namespace lot5
