#include "tank/table.h"

namespace lot5 {

namespace {
// Everything that travels in command 26 is an unsigned 16-bit field.
constexpr int64_t kWireMax = 65535;
// A larger volume step overflows the 32-bit shifted product of the Windows tool.
constexpr int64_t kVolumeStepLimit = 16384;

bool FitsWire(int64_t v) {
  return v >= 0 && v <= kWireMax;
}
}  // namespace

TSlopeCheck ComputeSlopes(TTankTable& t) {
  if (t.PointCount > 0) {
    if (!FitsWire(t.Volume[0]) || !FitsWire(t.Frequency[0])) return {TSlopes::ValueOutOfRange, 0};
    t.Slope[0] = 0;
  }
  for (int i = 1; i < t.PointCount; ++i) {
    const int64_t d = int64_t{t.Frequency[i - 1]} - t.Frequency[i];
    if (d <= 0) return {TSlopes::FrequencyNotFalling, i};
    if (!FitsWire(t.Volume[i]) || !FitsWire(t.Frequency[i])) return {TSlopes::ValueOutOfRange, i};
    const int64_t step = int64_t{t.Volume[i]} - t.Volume[i - 1];
    if (step < 0) return {TSlopes::VolumeFalling, i};
    if (step >= kVolumeStepLimit) return {TSlopes::VolumeStepTooLarge, i};
    // 65536 x step / d, rounded half up: twice that, truncated, then halved.
    const int64_t q = step * 131072 / d;
    const int64_t slope = (q + (q & 1)) >> 1;
    if (!FitsWire(slope)) return {TSlopes::SlopeTooLarge, i};
    t.Slope[i] = static_cast<int32_t>(slope);
  }
  return {TSlopes::Valid, -1};
}

}  // namespace lot5
