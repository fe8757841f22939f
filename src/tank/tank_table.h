// The tank calibration table: up to 254 rows of volume, level code, frequency and slope.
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

struct TTankState {
  TTankTable Table;
  bool TankCalibrationActive = false;
};

}  // namespace lot5
