// The sensor calibration: the pair F1/F2 and the calibration tab.
#pragma once

#include <cstdint>

namespace lot5 {

class TForm1;

// Code range (1024, 2048 or 4096) for the span F1 - F2 of a calibration pair.
int32_t RangeSizeForSpan(int32_t f1, int32_t f2);

class TCalibration {
 public:
  explicit TCalibration(TForm1& form) : F(form) {}

  // The link's hook: the sensor acknowledged both frequencies.
  void FrequenciesWritten();

  int32_t F1 = 0;  // empty-tank frequency
  int32_t F2 = 0;  // full-tank frequency

 private:
  TForm1& F;
};

}  // namespace lot5
