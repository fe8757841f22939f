// The tank calibration: the table, the tank tab and the procedure's state.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lot5 {

class TForm1;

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

// Header fields of the tank tab as last written to the table file.
struct TTankHeader {
  std::string Company, Vehicle, RegistrationNumber, CalibratedBy, Witness, Seal;
  int32_t Discreteness = 0;
};

class TTank {
 public:
  explicit TTank(TForm1& form) : F(form) {}

  // The link's hook: the sensor acknowledged the end of the table write.
  void TableWritten();

  TTankTable Table;
  bool TankCalibrationActive = false;
  int32_t SelectedRow = 0;
  int32_t EditedRow = 0;
  TTankHeader SavedHeader;

 private:
  TForm1& F;
};

}  // namespace lot5
