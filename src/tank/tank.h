// The tank calibration: the table, the tank tab and the procedure's state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace lot5 {

class TForm1;

constexpr int kMaxTankPoints = 254;

inline constexpr const char* kMsgBadTankFile = "Ошибка! Неправильный файл";
inline constexpr const char* kMsgTableTooLarge = "Ошибка! Очень большая таблица тарировки";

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

// Header fields of the tank tab as last written to the table file.
struct TTankHeader {
  std::string Company, Vehicle, RegistrationNumber, CalibratedBy, Witness, Seal;
  int32_t Discreteness = 0;
};

// Outcome of reading a table file.
enum class TTankLoad {
  Loaded,
  BadFile,      // the header ends early or holds no valid length: kMsgBadTankFile
  TooManyRows,  // more rows than the table holds: kMsgTableTooLarge
};

class TTank {
 public:
  explicit TTank(TForm1& form) : F(form) {}

  // The link's hook: the sensor acknowledged the end of the table write.
  void TableWritten();

  // ---- the tank tab's display routines
  // Blanks every data row of the grid.
  void ClearTankGrid();
  // Grid row i + 1 from table row i.
  void ShowTankRow(int i);
  // After loading or deleting: the last rows at the top, or the first row for a short table.
  void ScrollTankGrid();
  // After accepting a point: scrolls only once the table has more than two rows.
  void ScrollTankGridToNewPoint();
  // Point number and proposed volume of the next point.
  void PrepareNextPoint();
  void StringGrid1Click();
  // The volume step of RxSpinEdit8 in litres.
  int32_t Discreteness() const;

  // ---- the table file
  // TablesFolder + "T_" + Edit3 + ".tar"; nullopt when the registration number cannot name a
  // file (see IsSafeRegistrationNumber).
  std::optional<std::string> TankFileName() const;
  // The writers return false when nothing was written; the operator has been told why.
  bool WriteTankHeader();
  bool AppendTankRow(int32_t volume, int32_t levelCode, int32_t frequency);
  bool RewriteTankFile();
  // Reads a table file into the header edits, RxSpinEdit8 and the table, clearing the grid.
  // On failure the edits read so far keep their new texts; the rest keeps its old content.
  TTankLoad LoadTankFile(const std::string& path);
  // What continuing from a file shows: LoadTankFile, then on success every row in the grid,
  // the grid scrolled to the last rows and the next point prepared, rendered once.
  TTankLoad LoadTankFileIntoGrid(const std::string& path);

  TTankTable Table;
  bool TankCalibrationActive = false;
  int32_t SelectedRow = 0;
  int32_t EditedRow = 0;
  TTankHeader SavedHeader;

 private:
  std::string HeaderBytes() const;
  std::string RowBytes(int32_t volume, int32_t levelCode, int32_t frequency) const;
  // Replaces the table file whole with the bytes.
  bool ReplaceTankFile(const std::string& bytes);

  TForm1& F;
};

}  // namespace lot5
