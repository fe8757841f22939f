// The sensor replacement: the panel Panel5 on the tank tab that takes a new sensor's empty and
// full frequencies and recalculates the table's frequency column for them.
#pragma once

namespace lot5 {

class TForm1;

inline constexpr const char* kCaptionReplaceSensor = "Замена датчика";
inline constexpr const char* kCaptionCancelReplacement = "Отмена замены";
inline constexpr const char* kMsgBadRecordFile = "Ошибка! Неправильный файл";
inline constexpr const char* kMsgBadF1F2 = "Ошибка! Неправильные F1 или F2";
inline constexpr const char* kMsgBadRecalculation = "Ошибка! Неправильные расчеты";

class TReplacement {
 public:
  explicit TReplacement(TForm1& form) : F(form) {}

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
  // Clears the message line only when it shows this text.
  void ClearStatusLineShowing(const char* text);

  TForm1& F;
  bool mode_ = false;
};

}  // namespace lot5
