// The sensor calibration: the pair F1/F2, the calibration tab and its record panel.
#pragma once

#include <cstdint>
#include <string>

#include "link/link.h"
#include "platform/work_folders.h"
#include "sensor/frequency_limits.h"
#include "sensor/sensor_status.h"
#include "view/message_boxes.h"
#include "view/outcomes.h"
#include "view/views.h"

namespace lot5 {

// The narrowest span F1 - F2 a calibration pair may have is one more than this.
inline constexpr int64_t kMinSpanExclusive = 1025;
// A pair whose span is too small for any code range.
constexpr bool SpanTooSmall(int64_t f1, int64_t f2) {
  return f1 - f2 <= kMinSpanExclusive;
}
// Both frequencies within the sensor's limits and far enough apart.
constexpr bool PairAcceptable(int64_t f1, int64_t f2, int64_t fMin, int64_t fMax) {
  return FrequencyWithinLimits(f1, fMin, fMax) && FrequencyWithinLimits(f2, fMin, fMax) &&
         !SpanTooSmall(f1, f2);
}

// Code range (1024, 2048 or 4096) for the span F1 - F2 of a calibration pair.
int32_t RangeSizeForSpan(int32_t f1, int32_t f2);

inline constexpr const char* kMsgBadWorkingLength = "Введите правильно Рабочую длину ДУ!";
inline constexpr const char* kQuestionOverwriteRecord =
    "Файл с таким именем существует. Перезаписать?";
inline constexpr const char* kMsgCalibrationWriteError = "Запись калибровки ошибка";
// The status bar once the sensor read back the frequencies it was given.
inline constexpr const char* kOutcomeCalibrationWritten = "Калибровка записана";

// The empty- and full-tank frequencies that go to the sensor with commands 12 and 11.
struct TFrequencyPair {
  int32_t F1 = 0;  // empty tank
  int32_t F2 = 0;  // full tank
};

// The calibration tab is written only here.
class TCalibration : private ILinkEvents {
 public:
  TCalibration(TCalibrationTab& tab, TStatusLine& line, TMessageBoxes& boxes, IDialogs& dialogs,
               TLink& link, TSensorStatus& sensor, const TWorkFolders& folders,
               TOutcomes& outcomes)
      : tab_(tab),
        line_(line),
        boxes_(boxes),
        dialogs_(dialogs),
        link_(link),
        status_(sensor),
        sensor_(sensor.Values()),
        folders_(folders),
        outcomes_(outcomes) {
    link.Subscribe(*this);
  }

  void Start();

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

  // From "Начать калибровку" until the pair is saved or dropped.
  bool InProgress() const { return !tab_.BitBtn4.Enabled() || tab_.Panel3.Visible(); }
  // The frequencies were written; the next parameters are compared with them.
  bool VerifyPending() const { return verifyPending_; }

  TFrequencyPair Pair;

 private:
  // Link events: the sensor acknowledged both frequencies; the parameters (the gauge's scale,
  // the read-back check); a reading for the gauge.
  void FrequenciesWritten() override;
  void ParametersDecoded(const TSensorParameters& p) override;
  void ReadingReceived(const TSensorReading& r, bool streamed) override;
  // The level gauge shows codes: a sensor giving codes and the code scale chosen.
  bool OnCodeScale() const;
  void ShowFrequencyScale();
  void UpdateLevelGauge();
  void HideReadouts();

  TCalibrationTab& tab_;
  TStatusLine& line_;
  TMessageBoxes& boxes_;
  IDialogs& dialogs_;
  TLink& link_;
  TSensorStatus& status_;
  const TSensorValues& sensor_;
  const TWorkFolders& folders_;
  TOutcomes& outcomes_;
  bool verifyPending_ = false;
  int32_t outputForm_ = -1;  // as the gauge's scale box last followed it
};

}  // namespace lot5
