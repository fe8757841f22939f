// The sensor's frequency limits: a frequency it can take as a calibration or table point lies
// within its F Min..F Max, both ends included.
#pragma once

#include <cstdint>

namespace lot5 {

constexpr bool FrequencyWithinLimits(int64_t f, int64_t fMin, int64_t fMax) {
  return fMin <= f && f <= fMax;
}

}  // namespace lot5
