#include "calibration/calibration.h"

#include <string>

#include "app/form.h"

namespace lot5 {

int32_t RangeSizeForSpan(int32_t f1, int32_t f2) {
  const int64_t span = static_cast<int64_t>(f1) - f2;
  if (span > 4097) return 4096;
  if (span > 2049) return 2048;
  return 1024;
}

void TCalibration::FrequenciesWritten() {
  F.StaticText2.SetColor(clBtnFace);  // the text stays
  F.StaticText29.SetCaption("Откалибровано для диапазона " +
                            std::to_string(RangeSizeForSpan(F1, F2)));
}

}  // namespace lot5
