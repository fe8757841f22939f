// The calibration pair written into the sensor by commands 12 and 11.
#pragma once

#include <cstdint>

namespace lot5 {

struct TCalibrationState {
  int32_t F1 = 0;  // empty-tank frequency
  int32_t F2 = 0;  // full-tank frequency
};

}  // namespace lot5
