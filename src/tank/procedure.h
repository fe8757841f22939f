// The tank calibration procedure: start, points, continue from a file, finish and the write of
// the table into the sensor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/link.h"
#include "platform/work_folders.h"
#include "sensor/sensor_mode.h"
#include "sensor/sensor_status.h"
#include "tank/tank_file.h"
#include "tank/tank_grid.h"
#include "view/message_boxes.h"
#include "view/views.h"

namespace lot5 {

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
inline constexpr const char* kMsgArchiveWhileCalibrating =
    "Таблица из архива открывается только для просмотра: сначала закончите тарировку";

// The message line once a table from the archive is on screen to be looked at.
std::string ArchivedTableMessage(const std::string& fileName);
// The message line once "No" kept the table file the registration number names.
std::string TableKeptMessage(const std::string& fileName);

// What the message line keeps saying of a table write cut short, until a whole write succeeds.
std::string TableCutMessage(size_t written, size_t total);
// The box shown when it happens: the same, and how to finish.
std::string TableCutAdvice(size_t written, size_t total);

// What the message line says of a table refused at the finish; the row is counted from 1 as
// the grid shows it.
std::string RefusedTableMessage(const TSlopeCheck& check);

// Header fields of the tank tab and the volume step as last written to the table file.
struct TTankHeader {
  std::string Company, Vehicle, RegistrationNumber, CalibratedBy, Witness;
  int32_t Discreteness = 0;
};

// The table's rows as command 26 carries them.
std::vector<TTableRowFrame> TableRowFrames(const TTankTable& t);

class TTankProcedure : private ILinkEvents {
 public:
  struct TDeps {
    TTankTab& Tab;
    TSensorMode& Mode;
    TStatusLine& Line;
    TSensorTabs& SensorTabs;
    TTankTableModel& Model;
    TTankGrid& Grid;
    TTankFile& File;
    TLink& Link;
    IDialogs& Dialogs;
    TMessageBoxes& Boxes;
    const TSensorValues& Sensor;
    const TWorkFolders& Folders;
    const std::string& TableFileFilter;
    // Writes the protocol of the finished table.
    std::function<void()> WriteProtocol;
  };
  explicit TTankProcedure(TDeps deps) : d_(std::move(deps)) { d_.Link.Subscribe(*this); }

  void Start();
  // "Начать тарировку" / "Закончить тарировку".
  void BitBtn9Click();
  // "Принять": one point from the latest reading.
  void BitBtn10Click();
  // "Продолжить тарировку" from a table file; a file of the archive is only shown.
  void BitBtn6Click();
  void StringGrid1Click();
  // The write opened by the finish goes on: the link is alive and its request in hand (or
  // the one waiting for the scheduler) belongs to the write.
  bool TableWriteUnderWay() const;

  bool TankCalibrationActive() const { return active_; }
  // The grid row selected last (1 for the first table row).
  int32_t SelectedRow() const { return selectedRow_; }
  // Header texts now in the table file.
  TTankHeader SavedHeader;

 private:
  // Link events: the sensor acknowledged the end of the table write; a reading for the tab.
  void TableWritten() override;
  void TableWriteCut(size_t written, size_t total) override;
  void ReadingReceived(const TSensorReading& r, bool streamed) override;
  void StartCalibration();
  void FinishCalibration();
  // Active calibration, taking points: shared by the start and the continue.
  void EnterTakingPoints();
  void RememberHeader();

  TDeps d_;
  bool active_ = false;
  // The table is being written into the sensor (from a valid finish until the end of the
  // write or a new start or continue).
  bool writingTable_ = false;
  int32_t selectedRow_ = 0;
};

}  // namespace lot5
