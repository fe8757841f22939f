// Start-up, the settings file, the COM port and connection management.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/window_placement.h"
#include "link/link.h"
#include "platform/platform.h"
#include "platform/work_folders.h"
#include "sensor/sensor_status.h"
#include "tank/assistant.h"
#include "tools/daily_log.h"
#include "view/message_boxes.h"
#include "view/outcomes.h"
#include "view/views.h"

namespace lot5 {

struct TSettings {
  int32_t ComPortNumber = 1;
  int32_t SensorNumber = 1;
  // Access code of command 16, when the settings file names one in 0..255.
  std::optional<int32_t> AccessCode;
  // The access-code key's text as the file holds it, written back unchanged.
  std::optional<std::string> AccessCodeText;
  // Header fields of the tank tab proposed for the next vehicle, once typed.
  std::optional<std::string> Company, CalibratedBy, Witness;
  // The tank calibration assistant's choices, once made.
  TAssistantSettings Assistant;
  // The window as it was last closed.
  std::optional<TWindowPlacement> Window;
  // The exchange log: the readings hidden or shown, once the operator chose; how many days its
  // day files are kept, with the key's text as written (kept when the file is rewritten).
  std::optional<bool> LogHideStreamed;
  int32_t LogKeepDays = kDailyLogKeepDays;
  std::optional<std::string> LogKeepDaysText;
};

inline constexpr const char* kSettingsFileName = "Установки.ini";
inline constexpr const char* kSectionPort = "Установки COM порта";
inline constexpr const char* kKeyPort = "№ COM порта ";
inline constexpr const char* kSectionSensor = "Датчик";
inline constexpr const char* kKeySensor = "№ датчика ";
inline constexpr const char* kKeyAccessCode = "Код доступа";
// Extra keys; the Windows tool ignores keys it does not know.
inline constexpr const char* kSectionTank = "Тарировка";
inline constexpr const char* kKeyCompany = "Предприятие";
inline constexpr const char* kKeyCalibratedBy = "Тарировку выполнил";
inline constexpr const char* kKeyWitness = "Присутствовал";
inline constexpr const char* kSectionAssistant = "Автоприем";
inline constexpr const char* kKeyAutoAccept = "Автоприем точек";
inline constexpr const char* kKeySound = "Звук";
inline constexpr const char* kKeySpeech = "Речь";
inline constexpr const char* kKeySteadyWindow = "Время успокоения, с";
inline constexpr const char* kKeySteadyBand = "Допуск, кодов";
inline constexpr const char* kKeyRiseCodes = "Подъем при наливе, кодов";
inline constexpr const char* kSectionLog = "Журнал обмена";
inline constexpr const char* kKeyLogHideStreamed = "Скрывать показания потока";
inline constexpr const char* kKeyLogKeepDays = "Хранить файлы журнала, дней";
inline constexpr const char* kMsgSettingsFile = "Файл Установки.INI не удается открыть";
inline constexpr const char* kMsgNoProgramFolder = "Не удается определить папку программы";
// Followed by the folder's path.
inline constexpr const char* kMsgCannotCreateFolder = "Не удается создать папку ";
// The settings file is under 200 bytes; anything far bigger is not one.
inline constexpr size_t kSettingsReadLimitBytes = 64 * 1024;
inline constexpr const char* kMsgSettingsUnread =
    "Файл Установки.INI не прочитан: он больше 64 КБ, недоступен или не является обычным "
    "файлом. Программа работает с установками по умолчанию и не изменит этот файл";
inline constexpr const char* kMsgPortMissing = "Запрашиваемый номер COM порта отсутствует";
inline constexpr const char* kMsgBadPortNumber = "Неверный номер COM порта";
inline constexpr const char* kMsgBadSensorNumber = "Ошибка! Неправильный номер по RS485";
// The status bar's words for the number search.
inline constexpr const char* kOutcomeSearchFailed = "Поиск № ДУ закончен: ни один номер не ответил";
// "Датчик № 7 найден".
std::string SensorFoundText(int number);
// "Поиск № ДУ: проверяется № 17, осталось 1 мин 14 с".
std::string SearchProgressText(int number, int64_t leftMs);
// "Поиск № ДУ остановлен на № 17".
std::string SearchStoppedText(int number);

// Reads a settings file's bytes (Windows-1251) into `settings`: the port and sensor numbers (1
// where the file names none), the access code's text and, when it is one in 0..255, the code,
// the remembered header fields and the assistant's choices.
void ReadSettings(std::string_view bytes, TSettings& settings);

// The settings tab and the port, number and version fields of the status line are written
// only here.
class TApp : private ILinkEvents {
 public:
  struct TDeps {
    TPlatform& P;
    TSettingsTab& Tab;
    TStatusLine& Line;
    TSensorTabs& SensorTabs;
    TLink& Link;
    TMessageBoxes& Boxes;
    TSensorStatus& Sensor;
    TOutcomes& Outcomes;
    // A sensor or tank calibration is under way: the sensor, its number and the port stay.
    std::function<bool()> CalibrationUnderWay = {};
  };
  explicit TApp(TDeps deps) : d_(deps) { d_.Link.Subscribe(*this); }

  // The folders and the settings; false when the program cannot go on (it has been ended).
  bool Start();
  // The settings just read reach the link (number, access code), the settings tab and the
  // status line; the last step of Start.
  void ApplySettings();
  // The port named in the settings and the first request.
  void Connect();
  void SaveSettings();
  // Keeps a header field's text for the next run; the file is saved when it changed.
  void RememberHeaderField(std::optional<std::string>& field, const std::string& text);
  // Keeps the assistant's choices for the next run; the file is saved when they changed.
  void RememberAssistant(const TAssistantSettings& s);
  // Keeps the window's size, place and state for the next run; saved when they changed.
  void RememberWindow(const TWindowPlacement& placement);
  // Keeps the exchange log's choice of hiding the readings for the next run.
  void RememberLogHiding(bool hide);
  bool CheckComPortPresent();
  // False when the port could not be opened (the error has been shown).
  bool OpenComPort();

  // Connection management.
  void VrMediaButton1Click();
  void VrMediaButton2Click();
  void VrShadowButton1Click();
  void VrShadowButton2Click();
  void VrShadowButton3Click();
  // "Стоп" of the number search: it ends as when no number answered, without the failure's
  // message, and nothing more goes out.
  void StopSearch();
  bool SearchRunning() const { return searching_; }
  std::string SensorNumberText() const;
  // A number chosen from the bus scan: the sensor number from now on, saved as a number change
  // saves it.
  void UseScannedNumber(uint8_t number);

  // The window's close request: one more request goes out first while readings stream.
  void Close();
  // Ends the program; nothing more is handled.
  void Terminate(int code);
  bool Terminated() const { return terminated_; }

  TSettings Settings;
  TWorkFolders Folders;
  int BaudRate = 19200;
  bool PortMissing = false;

 private:
  // Link events.
  void ParametersAsked() override;
  void ParametersDecoded(const TSensorParameters& p) override;
  void FirstContact(uint8_t number) override;
  void AddressSet(uint8_t number) override;
  void StreamUp() override;
  void ReadingReceived(const TSensorReading& r, bool streamed) override;
  void LinkMessage(const std::string& text) override;
  void MessageCleared() override;
  void LinkLost(const std::string& message) override;
  void NotFound() override;
  void SearchStep() override;
  void ReadyToClose() override { Terminate(1); }

  // The folder of the program file with a final '/'; nullopt when it cannot be told.
  std::optional<std::string> ComposeProgramFolder() const;
  // Where Установки.ini lives: the installed program's settings folder, else the program's.
  std::optional<std::string> ComposeSettingsFolder() const;
  void ReadSettingsFile();
  // The link talks to the settings' number (its low byte, as the wire holds one).
  void UseSettingsNumber();
  // Refuses a change of sensor, number or port while a calibration is under way.
  bool RefuseDuringCalibration();
  // No port is in use: nothing can answer, so the panel shows no sensor, and the search, the
  // retry and "Обновить" would send into nowhere.
  void ShowWithoutPort();
  // The search's number under test and its time left, with "Стоп", in the status bar.
  void ShowSearchProgress();
  // The search is over: the search and the retry are offered again at the settings' number.
  void EndSearchAtSettingsNumber();

  TDeps d_;
  bool terminated_ = false;
  // The settings file is there but was not read: it is never written over, so what it holds
  // (an access code) is not lost.
  bool settingsUnread_ = false;
  // From "Поиск № ДУ по RS485" until a sensor answers, no number did, or "Стоп".
  bool searching_ = false;
};

}  // namespace lot5
