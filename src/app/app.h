// Start-up, the settings file, the COM port and connection management.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace lot5 {

class TForm1;

struct TSettings {
  int32_t ComPortNumber = 1;
  int32_t SensorNumber = 1;
  // Access code of command 16, when the settings file names one in 0..255.
  std::optional<int32_t> AccessCode;
  // The access-code key's text as the file holds it, written back unchanged.
  std::optional<std::string> AccessCodeText;
};

inline constexpr const char* kSettingsFileName = "Установки.ini";
inline constexpr const char* kSectionPort = "Установки COM порта";
inline constexpr const char* kKeyPort = "№ COM порта ";
inline constexpr const char* kSectionSensor = "Датчик";
inline constexpr const char* kKeySensor = "№ датчика ";
inline constexpr const char* kKeyAccessCode = "Код доступа";
inline constexpr const char* kMsgSettingsFile = "Файл Установки.INI не удается открыть";
inline constexpr const char* kMsgNoProgramFolder = "Не удается определить папку программы";
// The settings file is under 200 bytes; anything far bigger is not one.
inline constexpr size_t kSettingsReadLimitBytes = 64 * 1024;
inline constexpr const char* kMsgPortMissing = "Запрашиваемый номер COM порта отсутствует";
inline constexpr const char* kMsgBadPortNumber = "Неверный номер COM порта";
inline constexpr const char* kMsgBadSensorNumber = "Ошибка! Неправильный номер по RS485";
// The box for a work file that cannot be written, worded as the one for the settings file.
inline std::string MsgCannotOpenFile(const std::string& fileName) {
  return "Файл " + fileName + " не удается открыть";
}

class TApp {
 public:
  explicit TApp(TForm1& form) : F(form) {}

  void FormCreate();
  void SaveSettings();
  bool CheckComPortPresent();
  // False when the port could not be opened (the error has been shown).
  bool OpenComPort();

  // Connection management.
  void VrMediaButton1Click();
  void VrMediaButton2Click();
  void VrShadowButton1Click();
  void VrShadowButton2Click();
  void VrShadowButton3Click();
  // The search step run on a response time-out while the search is active.
  void SearchStep();
  // First parameters answer since start.
  void FirstContact();
  std::string SensorNumberText() const;

  TSettings Settings;
  int BaudRate = 19200;
  std::string ProgramFolder, TablesFolder, ProtocolFolder, CalibrationFolder, SettingsPath;
  bool PortMissing = false;

 private:
  void ReadSettingsFile();
  void SendRedirectedReadParameters();
  // The folder of the program file with a final '/'; nullopt when it cannot be told.
  std::optional<std::string> ComposeProgramFolder() const;

  TForm1& F;
};

}  // namespace lot5
