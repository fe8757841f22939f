// The tank table: up to 254 rows of volume, level code and frequency, and the slopes that go
// with them into the sensor.
#pragma once

#include <array>
#include <cstdint>

namespace lot5 {

constexpr int kMaxTankPoints = 254;

struct TTankPoint {
  int32_t Volume = 0;
  int32_t LevelCode = 0;
  int32_t Frequency = 0;
  int32_t Slope = 0;
  bool operator==(const TTankPoint&) const = default;
};

struct TTankTable {
  // Parallel columns with room for 256 entries; rows at and above PointCount mean nothing.
  std::array<int32_t, 256> Volume{};
  std::array<int32_t, 256> LevelCode{};
  std::array<int32_t, 256> Frequency{};
  std::array<int32_t, 256> Slope{};
  int32_t PointCount = 0;

  TTankPoint Point(int i) const { return {Volume[i], LevelCode[i], Frequency[i], Slope[i]}; }
};

// The first fault found in a row; every fault but the frequency's means the row cannot travel
// in the 16-bit fields of command 26.
enum class TSlopes {
  Valid,
  FrequencyNotFalling,  // the frequency is not below the previous row's
  ValueOutOfRange,      // the volume or the frequency is outside 0..65535
  VolumeFalling,        // the volume is below the previous row's
  VolumeStepTooLarge,   // the volume grew by 16384 l or more since the previous row
  SlopeTooLarge,        // the volume grew by 1 l per hertz or faster
};

struct TSlopeCheck {
  TSlopes Result = TSlopes::Valid;
  int32_t Row = -1;  // the table row refused
};

// Checks that the frequencies fall and that every row fits command 26, and fills Slope.
TSlopeCheck ComputeSlopes(TTankTable& t);

}  // namespace lot5
