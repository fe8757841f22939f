// The table file's bytes: six header lines, then one line per row, Windows-1251 with CR LF
// line ends written as '\n' by the file formatter. Plain functions of plain values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tank/table.h"

namespace lot5 {

inline constexpr const char* kMsgBadTankFile = "Ошибка! Неправильный файл";
inline constexpr const char* kMsgTableTooLarge = "Ошибка! Очень большая таблица тарировки";

// The header fields in the file's order (UTF-8) and the volume step.
struct TTankFileHeader {
  std::string Company, Vehicle, RegistrationNumber, CalibratedBy, Witness;
  int32_t Discreteness = 0;
};

enum class TTankLoad {
  Loaded,
  // The header ends early or holds no valid length, or a number runs on beyond its field:
  // kMsgBadTankFile.
  BadFile,
  TooManyRows,  // more rows than the table holds: kMsgTableTooLarge
};

std::string TankHeaderBytes(const TTankFileHeader& h);
std::string TankRowBytes(int32_t volume, int32_t levelCode, int32_t frequency);
// The header and every row of the table.
std::string TankFileBytes(const TTankFileHeader& h, const TTankTable& t);

struct TTankFileParse {
  TTankLoad Outcome = TTankLoad::BadFile;
  // The header fields read before the outcome was known, in the file's order (company,
  // vehicle, registration number, calibrated by, witness): a broken file fills some.
  std::vector<std::string> Fields;
  int32_t Discreteness = 0;  // when Loaded
  TTankTable Rows;           // when Loaded; slopes are not part of the file
  // When Loaded: something other than blanks follows the last row read (a cut row, a NUL
  // byte, text), so the file is not the table read from it.
  bool UnreadTail = false;
};

TTankFileParse ParseTankFile(const std::string& bytes);

}  // namespace lot5
