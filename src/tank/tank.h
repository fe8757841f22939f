// The tank calibration: the table, the tank tab and the procedure's state.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace lot5 {

class TForm1;
class TEdit;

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

// ---- the procedure's texts and the check of a finished table
inline constexpr const char* kCaptionAttention = "ВНИМАНИЕ";
inline constexpr const char* kCaptionAttentionMark = "ВНИМАНИЕ!";
inline constexpr const char* kMsgOverwriteTable =
    "Таблица с таким именем существует. Перезаписать?";
inline constexpr const char* kMsgCalibrationFinished = "Тарировка завершена?";
inline constexpr const char* kMsgDeleteRowsFrom = "Вы хотите удалить строки начиная с ";
inline constexpr const char* kMsgNoPoints = "Ошибка! Не введены точки тарировки";
inline constexpr const char* kMsgInvalidTable = "Ошибка! Неверная таблица тарировки";
inline constexpr const char* kMsgWritingTable = "Ожидание! Идет запись таблицы тарировки";
inline constexpr const char* kMsgFrequencyBelowMin = "Ошибка! Частота F меньше  F Min=1200";
inline constexpr const char* kMsgFrequencyAboveMax = "Ошибка! Частота F больше  F Max=32767";
inline constexpr const char* kMsgSmallFrequencyChange = "Ошибка! Очень небольшое изменение частоты";
inline constexpr const char* kMsgBadFileName = "Ошибка! Неправильное имя файла";

enum class TSlopes {
  Valid,
  FrequencyNotFalling,  // a row's frequency is not below the previous one
  DoesNotFit,           // a row's values cannot travel in the 16-bit fields of command 26
};

struct TSlopeCheck {
  TSlopes Result = TSlopes::Valid;
  int32_t Row = -1;  // the table row refused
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

  // ---- the procedure
  // "Начать тарировку" / "Закончить тарировку".
  void BitBtn9Click();
  // "Принять": one point from the latest reading.
  void BitBtn10Click();
  // "Продолжить тарировку" from a table file.
  void BitBtn6Click();
  // Checks that the frequencies fall and that every row fits command 26, and fills Slope.
  TSlopeCheck ComputeSlopes();
  // The write opened by the finish goes on: the link is alive and its request in hand (or
  // the one waiting for the scheduler) belongs to the write.
  bool TableWriteUnderWay() const;

  // ---- editing
  void BitBtn7Click();         // "Удалить" the rows from the selected one on
  void BitBtn8Click();         // "Редактировать" the selected row's volume
  void VrMediaButton3Click();  // "Применить" the edited volume
  void Edit2Exit();
  void Edit1Exit();
  void Edit3Exit();
  void Edit4Exit();
  void Edit5Exit();

  // The table is being written into the sensor (from a valid finish until the end of the
  // write or a new start or continue).
  bool WritingTable = false;

  TTankTable Table;
  bool TankCalibrationActive = false;
  int32_t SelectedRow = 0;
  int32_t EditedRow = 0;
  TTankHeader SavedHeader;

  // Every path that changes the table's rows (accept, delete, edit, load, recalculate) calls
  // this once the table holds its new rows: it counts the change and tells the observers, so
  // views of the table (the chart) follow it.
  void TableChanged();
  uint64_t TableVersion() const { return tableVersion_; }
  // Adds an observer of TableChanged; the id removes it.
  int WatchTable(std::function<void()> observer);
  void UnwatchTable(int id);

 private:
  void StartCalibration();
  void FinishCalibration();
  // Active calibration, taking points: shared by the start and the continue.
  void EnterTakingPoints();
  // The header texts now in the table file.
  void RememberHeader();
  void HeaderFieldExit(const TEdit& edit, std::string& saved);

  std::string HeaderBytes() const;
  std::string RowBytes(int32_t volume, int32_t levelCode, int32_t frequency) const;
  // Replaces the table file whole with the bytes.
  bool ReplaceTankFile(const std::string& bytes);

  TForm1& F;
  uint64_t tableVersion_ = 0;
  std::map<int, std::function<void()>> tableWatchers_;
  int nextWatcherId_ = 1;
};

}  // namespace lot5
