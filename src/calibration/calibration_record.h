// The calibration record file: one sensor's F1/F2, code range and working length in 49 bytes
// of Windows-1251 text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lot5 {

struct TCalibrationRecord {
  int32_t F1 = 0;
  int32_t F2 = 0;
  int32_t RangeSize = 0;      // 1024, 2048 or 4096
  int32_t WorkingLength = 0;  // millimetres, 1..3000
};

// The file's bytes: "F1 %05d F2 %05d Диапазон %04d\nДлина ДУ %04d\n " in Windows-1251 CR LF.
std::string FormatCalibrationRecord(const TCalibrationRecord& record);

// Replaces the file whole (never left half written); false when it cannot be written.
bool WriteCalibrationRecord(const std::string& path, const TCalibrationRecord& record);

struct TCalibrationPair {
  int32_t F1 = 0;
  int32_t F2 = 0;
};

// F1 and F2 as the record's reader takes them: two characters skipped, an integer of at most
// five characters, three characters skipped, another such integer. nullopt when the file
// cannot be read, ends early or a number is missing. The values are not checked here.
std::optional<TCalibrationPair> ReadCalibrationFrequencies(const std::string& path);

// The record of the registration number in the folder (ending in '/'): K_<number>.klb, or
// when there is none, the record whose number is spelled with Latin letters where this one has
// their Cyrillic twins, or the other way round. nullopt when the number cannot name a file or
// no record matches.
std::optional<std::string> FindCalibrationRecord(const std::string& folder,
                                                 const std::string& number);

// The working length read at byte 42 (an integer of at most four characters); 0 when the
// file cannot be read or holds no number there (0: no length entered).
int32_t ReadCalibrationLength(const std::string& path);

}  // namespace lot5
