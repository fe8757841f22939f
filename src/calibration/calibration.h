// The sensor calibration: the pair F1/F2, the calibration tab and its record panel.
#pragma once

#include <cstdint>

namespace lot5 {

class TForm1;

// Code range (1024, 2048 or 4096) for the span F1 - F2 of a calibration pair.
int32_t RangeSizeForSpan(int32_t f1, int32_t f2);

inline constexpr const char* kMsgBadWorkingLength = "Введите правильно Рабочую длину ДУ!";
inline constexpr const char* kQuestionOverwriteRecord =
    "Файл с таким именем существует. Перезаписать?";

class TCalibration {
 public:
  explicit TCalibration(TForm1& form) : F(form) {}

  // The calibration tab.
  void BitBtn4Click();       // "Начать калибровку"
  void BitBtn2Click();       // "Пустой": takes F1
  void BitBtn3Click();       // "Полный": takes F2
  void BitBtn12Click();      // "Принять и сохранить": opens the record panel
  void BitBtn5Click();       // "Сброс"
  void ComboBox3Click();     // scale of the level gauge
  void TabSheet3Show();      // the tab is shown
  void StaticText29Click();  // the result line is clicked

  // The record panel.
  void SaveCalibrationRecord();  // "Сохранить"
  void BitBtn13Click() { SaveCalibrationRecord(); }
  void BitBtn14Click();  // "Отмена"

  // The link's hook: the sensor acknowledged both frequencies.
  void FrequenciesWritten();

  int32_t F1 = 0;  // empty-tank frequency
  int32_t F2 = 0;  // full-tank frequency

 private:
  void HideReadouts();

  TForm1& F;
};

}  // namespace lot5
