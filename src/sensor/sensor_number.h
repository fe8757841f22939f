// The numbers a sensor can answer to on the line: one byte of the frame's address.
#pragma once

#include <cstdint>

namespace lot5 {

inline constexpr int kFirstSensorNumber = 0;
inline constexpr int kLastSensorNumber = 255;

constexpr bool ValidSensorNumber(int64_t n) {
  return kFirstSensorNumber <= n && n <= kLastSensorNumber;
}

}  // namespace lot5
