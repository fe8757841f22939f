// The sensor replacement: the panel Panel5 on the tank tab that takes a new sensor's empty and
// full frequencies and recalculates the table's frequency column for them.
#pragma once

#include <string>

#include "calibration/calibration.h"
#include "tank/procedure.h"

namespace lot5 {

inline constexpr const char* kCaptionReplaceSensor = "Замена датчика";
inline constexpr const char* kCaptionCancelReplacement = "Отмена замены";
inline constexpr const char* kMsgBadRecordFile = "Ошибка! Неправильный файл";
inline constexpr const char* kMsgBadF1F2 = "Ошибка! Неправильные F1 или F2";
inline constexpr const char* kMsgBadRecalculation = "Ошибка! Неправильные расчеты";
// The status bar after a recalculation stored: "Таблица пересчитана, старая сохранена в
// архив: <copy>", or without the archive when there was no table file to keep.
std::string RecalculatedText(const std::string& archiveCopy);

class TReplacement {
 public:
  struct TDeps {
    TReplacementPanel& Panel;
    TTankTab& Tab;
    TStatusLine& Line;
    IDialogs& Dialogs;
    TTankTableModel& Model;
    TTankGrid& Grid;
    TTankFile& File;
    const TTankProcedure& Procedure;
    // The pair F1/F2 the recalculation uses; shared with the sensor calibration.
    TFrequencyPair& Pair;
    const TSensorValues& Sensor;
    const TWorkFolders& Folders;
    const std::string& RecordFileFilter;
    TOutcomes& Outcomes;
  };
  explicit TReplacement(TDeps deps) : d_(deps) {}

  void Start();
  void BitBtn15Click();        // "Замена датчика" / "Отмена замены"
  void BitBtn16Click();        // "Из файла": F1 and F2 from a calibration record
  void BitBtn17Click();        // "Ручной": F1 and F2 typed in
  void VrMediaButton7Click();  // "Применить F1 и F2"
  // "Перерасчет таблицы".
  void RecalculateTable();
  void BitBtn18Click() { RecalculateTable(); }

  bool ReplacementMode() const { return mode_; }

 private:
  void SwitchModeOff();

  TDeps d_;
  bool mode_ = false;
};

}  // namespace lot5
