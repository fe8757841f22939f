// The calibration record file: its 49 bytes and its two readers.
#include "calibration/calibration_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fakes.h"

namespace lot5 {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;

// Windows-1251 bytes written by hand (iconv -t CP1251).
const std::string kRangeWord = "\xC4\xE8\xE0\xEF\xE0\xE7\xEE\xED";  // "Диапазон"
const std::string kLengthWords = "\xC4\xEB\xE8\xED\xE0 \xC4\xD3";   // "Длина ДУ"

// The arguments go in as given, so the caller supplies the leading zeros. With two five-digit
// frequencies and a four-digit range the first line takes 33 bytes including its CR LF, the length
// words and a space take 9, the length 4, and CR LF with the closing space 3, which makes 49.
std::string Record(const std::string& f1, const std::string& f2, const std::string& range,
                   const std::string& length) {
  return "F1 " + f1 + " F2 " + f2 + " " + kRangeWord + " " + range + "\r\n" + kLengthWords + " " +
         length + "\r\n ";
}

// The cases differ in what needs padding: 3000 becomes "03000" in a frequency field of five
// digits, while 850 and 1 become "0850" and "0001" in the length field of four. Fixed widths keep
// the length at a fixed offset.
TEST(CalibrationRecord, BytesFollowTheLayout) {
  struct Case {
    TCalibrationRecord Values;
    std::string Bytes;
  };
  const Case cases[] = {
      {{12000, 3000, 4096, 3000}, Record("12000", "03000", "4096", "3000")},
      {{12000, 3000, 4096, 850}, Record("12000", "03000", "4096", "0850")},
      {{5049, 3000, 1024, 1}, Record("05049", "03000", "1024", "0001")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Values.WorkingLength);
    const std::string bytes = FormatCalibrationRecord(c.Values);
    EXPECT_EQ(bytes, c.Bytes);
    EXPECT_EQ(bytes.size(), 49u);
    // The length begins at byte 42, right after "Длина ДУ ".
    EXPECT_EQ(bytes.substr(33, 9), kLengthWords + " ");
  }
}

// The file goes through both readers, so the writer and the readers have to agree on the same
// offsets. The leading zeros disappear again: "03000" reads as 3000 and "0850" as 850.
TEST(CalibrationRecord, WrittenFileReadsBack) {
  TempFolder folder;
  const std::string path = (folder.Path() / "K_А123ВС.klb").string();
  ASSERT_TRUE(WriteCalibrationRecord(path, {12000, 3000, 4096, 850}));
  EXPECT_EQ(ReadFileBytes(path), Record("12000", "03000", "4096", "0850"));
  const auto pair = ReadCalibrationFrequencies(path);
  // The check has to stop the test here, because the next lines dereference the optional.
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->F1, 12000);
  EXPECT_EQ(pair->F2, 3000);
  EXPECT_EQ(ReadCalibrationLength(path), 850);
  // A folder in the way: nothing is written.
  EXPECT_FALSE(WriteCalibrationRecord((folder.Path() / "missing" / "K_1.klb").string(),
                                      {12000, 3000, 4096, 850}));
}

// A damaged record has to give no pair at all, even when F1 alone could be read, as in "F1 12000".
TEST(CalibrationRecord, FrequencyReaderOnDamagedFiles) {
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Ok;
    int32_t F1, F2;
  };
  // In "xy12000abc3000" two characters stand before F1 and three between the numbers, just as "F1"
  // and " F2" do in a real record. 4294967297 is 2^32 + 1, so a reader that let it wrap would
  // report F1 as 1 instead of refusing.
  const Case cases[] = {
      {"whole", Record("12000", "03000", "4096", "3000"), true, 12000, 3000},
      // The letters are skipped, not compared; nothing after F2 is read.
      {"other letters", "xy12000abc3000", true, 12000, 3000},
      {"blanks before the numbers", "F1   700 F2  \r\n 20", true, 700, 20},
      // Five characters at most: a longer number is a damaged record, not two numbers.
      {"six digits in F1", "F1 123456 F2 7", false, 0, 0},
      {"six digits in F2", "F1 12000 F2 030000 ", false, 0, 0},
      {"numbers beyond 32 bits", "F1 4294967297 F2 99999999999", false, 0, 0},
      {"empty", "", false, 0, 0},
      {"ends in the prefix", "F", false, 0, 0},
      {"ends after F1", "F1 12000", false, 0, 0},
      {"ends in the separator", "F1 12000 F", false, 0, 0},
      {"ends before F2", "F1 12000 F2 ", false, 0, 0},
      {"no F1", "F1 abcde F2 03000", false, 0, 0},
      {"no F2", "F1 12000 F2 x3000", false, 0, 0},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = (folder.Path() / "K_x.klb").string();
    WriteFileBytes(path, c.Bytes);
    const auto pair = ReadCalibrationFrequencies(path);
    ASSERT_EQ(pair.has_value(), c.Ok);
    // Refused rows hold 0, 0 as fillers, and there is no pair to compare them with.
    if (!c.Ok) continue;
    EXPECT_EQ(pair->F1, c.F1);
    EXPECT_EQ(pair->F2, c.F2);
  }
  // A missing file and a path that names a folder are reported like a damaged record: no pair, no
  // exception.
  EXPECT_FALSE(ReadCalibrationFrequencies((folder.Path() / "none.klb").string()));
  EXPECT_FALSE(ReadCalibrationFrequencies(folder.Path().string()));  // a folder
}

// This reader returns a plain number, so 0 stands for every failure and a caller cannot tell a
// missing file from a record without digits.
TEST(CalibrationRecord, LengthReaderOnShortAndDamagedFiles) {
  struct Case {
    const char* Name;
    std::string Bytes;
    int32_t Length;
  };
  // It has no line end, so each case can choose its own. These are 31 bytes: CR LF and the 9 bytes
  // of the length words with their space bring the number to byte 42, a lone LF to byte 41.
  const std::string firstLine = "F1 12000 F2 03000 " + kRangeWord + " 4096";
  const Case cases[] = {
      {"whole", Record("12000", "03000", "4096", "0850"), 850},
      {"without the last line end", firstLine + "\r\n" + kLengthWords + " 1234", 1234},
      // Four characters at most.
      {"five digits", firstLine + "\r\n" + kLengthWords + " 12345\r\n ", 1234},
      {"blanks before the number", firstLine + "\r\n" + kLengthWords + "   \r\n 77", 77},
      // With a one-byte line end the length starts at byte 41: byte 42 is its second digit.
      {"line ends of one byte", firstLine + "\n" + kLengthWords + " 1234\n ", 234},
      {"no number", firstLine + "\r\n" + kLengthWords + " abcd\r\n ", 0},
      {"ends before byte 42", firstLine + "\r\n" + kLengthWords, 0},
      {"short", "F1 12000", 0},
      {"empty", "", 0},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = (folder.Path() / "K_x.klb").string();
    WriteFileBytes(path, c.Bytes);
    EXPECT_EQ(ReadCalibrationLength(path), c.Length);
  }
  EXPECT_EQ(ReadCalibrationLength((folder.Path() / "none.klb").string()), 0);
  EXPECT_EQ(ReadCalibrationLength(folder.Path().string()), 0);
}

}  // namespace
}  // namespace lot5
