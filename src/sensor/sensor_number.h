// The numbers a sensor can answer to on the line: one byte of the frame's address.
#pragma once

#include <cstdint>

namespace lot5 {

inline constexpr int kFirstSensorNumber = 0;
inline constexpr int kLastSensorNumber = 255;

// Points or frequencies taken from one sensor must not meet another sensor's: while a
// calibration is under way the program's sensor, number and port stay.
inline constexpr const char* kMsgCalibrationUnderWay =
    "Идет калибровка или тарировка: сначала закончите ее, потом меняйте датчик, номер или порт";

constexpr bool ValidSensorNumber(int64_t n) {
  return kFirstSensorNumber <= n && n <= kLastSensorNumber;
}

}  // namespace lot5
