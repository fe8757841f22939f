#include "app/app.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "sensor/parameter_texts.h"
#include "sensor/sensor_number.h"
#include "tank/tank_file.h"
#include "text/file_write.h"
#include "text/ini_file.h"

namespace fs = std::filesystem;

namespace lot5 {

std::optional<std::string> TApp::ComposeProgramFolder() const {
  // Only an absolute program file names its folder; anything else would put the files into
  // whatever folder is current, or into the root.
  const fs::path file(d_.P.ProgramFile);
  if (!file.is_absolute() || !file.has_filename()) return std::nullopt;
  // parent_path drops the final separator except for the root: /opt/x/prog gives /opt/x, which
  // needs the slash added, while /prog gives / and already has it.
  std::string folder = file.parent_path().string();
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::optional<std::string> TApp::ComposeSettingsFolder() const {
  // Callers append the file name directly, so a user settings folder has to end with a separator
  // already.
  if (d_.P.UserFolders) return d_.P.UserFolders->Settings;
  return ComposeProgramFolder();
}

std::string TApp::SensorNumberText() const {
  return " № ДУ по RS485 = " + std::to_string(Settings.SensorNumber);
}

bool TApp::Start() {
  Settings.ComPortNumber = 1;
  BaudRate = 19200;
  Settings.SensorNumber = 1;

  const std::optional<std::string> programFolder = ComposeProgramFolder();
  if (!programFolder) {
    d_.Boxes.Show(kMsgNoProgramFolder);
    d_.P.Process.Exit(1);
    return false;
  }
  TWorkFolders& f = Folders;
  f.ProgramFolder = *programFolder;
  const std::optional<TUserFolders>& user = d_.P.UserFolders;
  const std::string settingsFolder = user ? user->Settings : f.ProgramFolder;
  const std::string documents = user ? user->Documents : f.ProgramFolder;
  f.TablesFolder = documents + "ТАБЛИЦЫ/";
  f.ProtocolFolder = documents + "ПРОТОКОЛ/";
  f.CalibrationFolder = documents + "КАЛИБРОВКА/";
  // Beside the program a folder that cannot be made is not reported, as in the Windows tool;
  // an installed program's own folders are, since nothing else would tell where files went.
  if (user) {
    std::error_code ec;
    fs::create_directories(fs::path(settingsFolder), ec);
    if (!fs::is_directory(fs::path(settingsFolder), ec)) {
      d_.Boxes.Show(kMsgCannotCreateFolder + settingsFolder);
    }
  }
  for (const std::string* folder : {&f.ProtocolFolder, &f.TablesFolder, &f.CalibrationFolder}) {
    std::error_code ec;
    const fs::path path = fs::path(*folder).parent_path();  // without the final '/'
    fs::create_directories(path, ec);
    // Something other than a folder in its place is reported there too: every file of its
    // kind would fail, and its save dialogs could not open there.
    const bool blocked = fs::exists(fs::symlink_status(path, ec)) && !fs::is_directory(path, ec);
    if ((user || blocked) && !fs::is_directory(path, ec)) {
      d_.Boxes.Show(kMsgCannotCreateFolder + *folder);
    }
  }
  // Archived copies are written as the other files are, so they may leave temporaries too.
  const std::string archive = f.TablesFolder + kArchiveFolderName;
  for (const std::string& folder :
       {settingsFolder, f.ProtocolFolder, f.TablesFolder, f.CalibrationFolder, archive}) {
    RemoveStaleTemporaries(fs::path(folder));
  }

  f.SettingsPath = settingsFolder + kSettingsFileName;
  std::error_code ec;
  if (fs::exists(fs::path(f.SettingsPath), ec)) {
    ReadSettingsFile();
  } else {
    SaveSettings();
  }
  ApplySettings();
  return true;
}

void TApp::ApplySettings() {
  // Without a usable code in the settings the link keeps the access code it already has.
  if (Settings.AccessCode) d_.Link.SetAccessCode(static_cast<uint8_t>(*Settings.AccessCode));
  UseSettingsNumber();

  d_.Tab.RxSpinEdit1.SetValue(Settings.ComPortNumber);
  d_.Line.StaticText3.SetCaption(" COM" + std::to_string(Settings.ComPortNumber));
  d_.Tab.RxSpinEdit2.SetValue(Settings.SensorNumber);
  d_.Line.StaticText16.SetCaption(SensorNumberText());
}

void TApp::UseSettingsNumber() {
  // Only the low byte goes to the link: a stored 300 becomes 44, while Settings still holds 300.
  d_.Link.SetAddress(static_cast<uint8_t>(Settings.SensorNumber & 0xFF));
}

void TApp::Connect() {
  // The port check comes first so that a missing port is shown on the status line instead of as a
  // failed opening.
  if (CheckComPortPresent()) return;
  if (!OpenComPort()) return;
  d_.Link.ReadParametersNow();
}

void TApp::ReadSettingsFile() {
  // Not a regular file (a FIFO, a device) or far too big: unreadable, the defaults hold.
  const auto bytes = ReadWholeFile(fs::path(Folders.SettingsPath), kSettingsReadLimitBytes);
  if (!bytes) {
    // The defaults hold, as for missing keys; a save would replace what could not be read.
    settingsUnread_ = true;
    d_.Boxes.Show(kMsgSettingsUnread);
    return;
  }
  ReadSettings(*bytes, Settings);
}

void ReadSettings(std::string_view bytes, TSettings& settings) {
  const TIniFile ini = TIniFile::Parse(bytes);
  settings.ComPortNumber = ini.ReadInteger(kSectionPort, kKeyPort, 1);
  settings.SensorNumber = ini.ReadInteger(kSectionSensor, kKeySensor, 1);
  // The text is kept as written, whether or not it is a code the program can send.
  settings.AccessCodeText = ini.ReadString(kSectionSensor, kKeyAccessCode);
  const int32_t code = ini.ReadInteger(kSectionSensor, kKeyAccessCode, -1);
  if (code >= 0 && code <= 255) settings.AccessCode = code;
  settings.Company = ini.ReadString(kSectionTank, kKeyCompany);
  settings.CalibratedBy = ini.ReadString(kSectionTank, kKeyCalibratedBy);
  settings.Witness = ini.ReadString(kSectionTank, kKeyWitness);
  // A key of the program's own sections missing or holding no number leaves the default.
  const auto number = [&](const char* section, const char* key) -> std::optional<int> {
    if (!ini.ReadString(section, key)) return std::nullopt;
    constexpr int32_t kNone = INT32_MIN;
    const int32_t v = ini.ReadInteger(section, key, kNone);
    if (v == kNone) return std::nullopt;
    return v;
  };
  const auto flag = [&](const char* section, const char* key) -> std::optional<bool> {
    const auto v = number(section, key);
    if (!v || (*v != 0 && *v != 1)) return std::nullopt;
    return *v == 1;
  };
  TAssistantSettings& a = settings.Assistant;
  a.AutoAccept = flag(kSectionAssistant, kKeyAutoAccept);
  a.Sound = flag(kSectionAssistant, kKeySound);
  a.Speech = flag(kSectionAssistant, kKeySpeech);
  a.WindowS = number(kSectionAssistant, kKeySteadyWindow);
  a.Band = number(kSectionAssistant, kKeySteadyBand);
  a.RiseCodes = number(kSectionAssistant, kKeyRiseCodes);
  settings.Window = ReadWindowPlacement(ini);
  settings.LogHideStreamed = flag(kSectionLog, kKeyLogHideStreamed);
  settings.LogKeepDaysText = ini.ReadString(kSectionLog, kKeyLogKeepDays);
  const auto days = number(kSectionLog, kKeyLogKeepDays);
  if (days && *days >= 1 && *days <= kDailyLogKeepDaysMax) settings.LogKeepDays = *days;
}

void TApp::SaveSettings() {
  if (settingsUnread_) return;
  const std::optional<std::string> settingsFolder = ComposeSettingsFolder();
  if (!settingsFolder) {
    d_.Boxes.Show(kMsgSettingsFile);
    return;
  }
  Folders.SettingsPath = *settingsFolder + kSettingsFileName;
  TIniFile ini;
  ini.WriteInteger(kSectionPort, kKeyPort, Settings.ComPortNumber);
  ini.WriteInteger(kSectionSensor, kKeySensor, Settings.SensorNumber);
  if (Settings.AccessCodeText) {
    ini.WriteString(kSectionSensor, kKeyAccessCode, *Settings.AccessCodeText);
  }
  const std::pair<const char*, const std::optional<std::string>*> remembered[] = {
      {kKeyCompany, &Settings.Company},
      {kKeyCalibratedBy, &Settings.CalibratedBy},
      {kKeyWitness, &Settings.Witness}};
  for (const auto& [key, value] : remembered) {
    if (*value) ini.WriteString(kSectionTank, key, **value);
  }
  const TAssistantSettings& a = Settings.Assistant;
  const std::pair<const char*, std::optional<int>> choices[] = {
      {kKeyAutoAccept, a.AutoAccept ? std::optional<int>(*a.AutoAccept) : std::nullopt},
      {kKeySound, a.Sound ? std::optional<int>(*a.Sound) : std::nullopt},
      {kKeySpeech, a.Speech ? std::optional<int>(*a.Speech) : std::nullopt},
      {kKeySteadyWindow, a.WindowS},
      {kKeySteadyBand, a.Band},
      {kKeyRiseCodes, a.RiseCodes}};
  for (const auto& [key, value] : choices) {
    if (value) ini.WriteInteger(kSectionAssistant, key, *value);
  }
  if (Settings.Window) WriteWindowPlacement(ini, *Settings.Window);
  if (Settings.LogHideStreamed) {
    ini.WriteInteger(kSectionLog, kKeyLogHideStreamed, *Settings.LogHideStreamed ? 1 : 0);
  }
  if (Settings.LogKeepDaysText) {
    ini.WriteString(kSectionLog, kKeyLogKeepDays, *Settings.LogKeepDaysText);
  }
  if (!WriteFileReplacing(fs::path(Folders.SettingsPath), ini.Serialize())) {
    d_.Boxes.Show(kMsgSettingsFile);
  }
}

void TApp::RememberHeaderField(std::optional<std::string>& field, const std::string& text) {
  // An unset field differs from any text, even an empty one, so leaving a blank field for the
  // first time still saves the file.
  if (field == text) return;
  field = text;
  SaveSettings();
}

void TApp::RememberAssistant(const TAssistantSettings& s) {
  if (Settings.Assistant == s) return;
  Settings.Assistant = s;
  SaveSettings();
}

void TApp::RememberWindow(const TWindowPlacement& placement) {
  if (Settings.Window == placement) return;
  Settings.Window = placement;
  SaveSettings();
}

void TApp::RememberLogHiding(bool hide) {
  if (Settings.LogHideStreamed == hide) return;
  Settings.LogHideStreamed = hide;
  SaveSettings();
}

bool TApp::CheckComPortPresent() {
  PortMissing = true;
  const auto ports = d_.P.PortList.Ports();
  if (!ports) return PortMissing;

  // The port box names every port with its device, so a fitter finds the adapter's number.
  std::string hint;
  for (const PortEntry& p : *ports) {
    hint += (hint.empty() ? "" : "\n") + p.Name + " — " + p.Device;
  }
  d_.Tab.RxSpinEdit1.SetHint(hint.empty() ? "Последовательные порты не найдены" : hint);

  const std::string wanted = "COM" + std::to_string(Settings.ComPortNumber);
  for (const PortEntry& p : *ports) {
    if (p.Name == wanted) {
      PortMissing = false;
      break;
    }
  }
  if (!PortMissing) {
    d_.Line.Clear();
    d_.Tab.VrShadowButton1.SetEnabled(true);
    d_.Tab.VrShadowButton2.SetEnabled(true);
    d_.SensorTabs.EnableRefresh(true);
    d_.SensorTabs.Enable();
  } else {
    d_.Line.ShowError(kMsgPortMissing);
    ShowWithoutPort();
  }
  return PortMissing;
}

void TApp::ShowWithoutPort() {
  d_.Tab.VrShadowButton1.SetEnabled(false);
  d_.Tab.VrShadowButton2.SetEnabled(false);
  d_.SensorTabs.EnableRefresh(false);
  d_.SensorTabs.Disable();
  d_.Sensor.ShowStale(true);
}

bool TApp::OpenComPort() {
  SerialLineSettings line;
  line.Baud = BaudRate;
  const int comNumber = static_cast<uint16_t>(Settings.ComPortNumber);
  if (const auto error = d_.P.Port.Open(comNumber, line)) {
    d_.P.Dialogs.ShowError(*error);
    ShowWithoutPort();
    return false;
  }
  d_.P.Clock.Sleep(kPortSettleMs);
  d_.P.Port.FlushInput();
  d_.P.Port.FlushOutput();
  return true;
}

// ---- connection management

bool TApp::RefuseDuringCalibration() {
  if (!d_.CalibrationUnderWay || !d_.CalibrationUnderWay()) return false;
  d_.Line.ShowError(kMsgCalibrationUnderWay);
  return true;
}

void TApp::VrMediaButton1Click() {
  if (RefuseDuringCalibration()) return;
  // ▶ takes no focus: the box may still show a typed number beyond its limits, or none.
  const auto v = d_.Tab.RxSpinEdit1.ValidValue();
  if (!v) {
    d_.Boxes.Show(kMsgBadPortNumber);
    d_.Tab.RxSpinEdit1.SetValue(Settings.ComPortNumber);
    return;
  }
  const int32_t previous = Settings.ComPortNumber;
  Settings.ComPortNumber = static_cast<int32_t>(*v);
  if (CheckComPortPresent()) {
    // Keep the number of the port last in use, so that a later save of the settings does not
    // name a port that is not present. That port's dialogue ends here: its readings must not
    // go on under the red LED as if they were current, and nothing asked for its sensor is
    // sent. The link's time-outs conclude whatever was under way, as on a pulled adapter.
    Settings.ComPortNumber = previous;
    d_.Link.ForgetAsked();
    d_.P.Port.Close();
    return;
  }
  d_.Line.StaticText3.SetCaption(" COM" + std::to_string(Settings.ComPortNumber));
  // Requests clicked for the old port's sensor must not reach whichever sensor answers here.
  d_.Link.ForgetAsked();
  SaveSettings();
  d_.P.Port.Close();
  d_.P.Clock.Sleep(kPortSettleMs);
  if (!OpenComPort()) return;
  d_.Link.ReadParametersNow();
}

void TApp::VrMediaButton2Click() {
  if (RefuseDuringCalibration()) return;
  const auto v = d_.Tab.RxSpinEdit2.Value();
  if (!v || !ValidSensorNumber(*v)) {
    d_.Line.ShowError(kMsgBadSensorNumber);
    return;
  }
  // The number as it was when ▶ was pressed.
  const uint8_t number = static_cast<uint8_t>(*v);
  d_.Link.Ask(cmd::SetAddress, [number] { return std::vector<uint8_t>{number}; });
  d_.Line.Clear();
  d_.Tab.VrMediaButton2.SetEnabled(false);
}

void TApp::VrShadowButton1Click() {
  if (RefuseDuringCalibration()) return;
  // Whichever sensor the search finds, what was asked for the lost one must not reach it.
  d_.Link.ForgetAsked();
  constexpr uint8_t kFirst = 0;
  d_.Tab.RxSpinEdit2.SetValue(kFirst);
  d_.SensorTabs.ShowLinkDown();
  d_.SensorTabs.DisableMode();
  d_.Tab.VrShadowButton1.SetVisible(false);
  d_.Tab.VrShadowButton2.SetVisible(false);
  d_.Line.Clear();
  d_.Tab.VrMediaButton1.SetEnabled(false);
  d_.Tab.VrMediaButton2.SetEnabled(false);
  searching_ = true;
  d_.Link.ReadParametersAt(kFirst, true);
  ShowSearchProgress();
}

void TApp::SearchStep() {
  TSpinEdit& box = d_.Tab.RxSpinEdit2;
  // Emptied during the search: it goes on from the number it showed last.
  const int64_t v = box.Shown();
  if (v != kLastSensorNumber) {
    // A typed number may be as large as the editor reads; the next one must not wrap.
    box.SetValue(SaturatingAdd(v, 1));
    d_.Link.ReadParametersAt(static_cast<uint8_t>(*box.Value() & 0xFF), true);
    ShowSearchProgress();
    return;
  }
  d_.Line.ShowError(kMsgSearchFailed);
  EndSearchAtSettingsNumber();
  d_.Outcomes.Tell(kOutcomeSearchFailed);
}

void TApp::VrShadowButton2Click() {
  // The number asked is the one the box shows; an emptied box names none.
  d_.Tab.RxSpinEdit2.Correct();
  const auto number = d_.Tab.RxSpinEdit2.Value();
  if (!number) {
    d_.Line.ShowError(kMsgBadSensorNumber);
    return;
  }
  const uint8_t address = static_cast<uint8_t>(*number & 0xFF);
  if (address != d_.Link.Address()) {
    if (RefuseDuringCalibration()) return;
    d_.Link.ForgetAsked();
  }
  d_.SensorTabs.ShowLinkDown();
  d_.SensorTabs.DisableMode();
  d_.Tab.VrShadowButton1.SetVisible(false);
  d_.Tab.VrShadowButton2.SetVisible(false);
  d_.Line.Clear();
  d_.Link.ReadParametersAt(address, false);
}

void TApp::VrShadowButton3Click() {
  // An idle link is asked at once; while polling, the request is handed to Ask to take its turn
  // among the readings. In any other state the click does nothing.
  switch (d_.Link.State()) {
    case TLinkState::lsIdle:
      d_.Line.Clear();
      d_.SensorTabs.EnableRefresh(false);
      d_.Link.ReadParametersNow();
      break;
    case TLinkState::lsPolling:
      d_.Link.Ask(cmd::ReadParameters);
      break;
    default:
      break;
  }
}

// ---- link events

void TApp::ParametersAsked() {
  d_.SensorTabs.EnableRefresh(false);
}

void TApp::ParametersDecoded(const TSensorParameters& p) {
  d_.Tab.VrMediaButton1.SetEnabled(true);
  d_.Tab.VrMediaButton2.SetEnabled(true);
  d_.Tab.VrShadowButton1.SetVisible(false);
  d_.Tab.VrShadowButton2.SetVisible(false);
  const std::string version = ParameterTexts(p).Version;
  // An empty version clears the caption, so the version of a sensor read earlier does not stay on
  // the status line.
  d_.Line.StaticText30.SetCaption(version.empty() ? std::string() : " Версия ДУ = " + version);
}

void TApp::FirstContact(uint8_t number) {
  if (searching_) {
    searching_ = false;
    d_.Outcomes.Tell(SensorFoundText(number));
  }
  d_.Line.Clear();
  // The number that answered is the one the request went to; the spin box may hold something
  // else (a number above 255 shown as 255, or an unapplied edit).
  Settings.SensorNumber = number;
  UseSettingsNumber();
  SaveSettings();
  d_.Line.StaticText16.SetCaption(SensorNumberText());
}

// The spin box is left alone, since the number was taken from it when the button was pressed;
// UseScannedNumber has to set it because its number comes from the scan.
void TApp::AddressSet(uint8_t number) {
  Settings.SensorNumber = number;
  UseSettingsNumber();
  SaveSettings();
  d_.Line.StaticText16.SetCaption(SensorNumberText());
}

void TApp::UseScannedNumber(uint8_t number) {
  Settings.SensorNumber = number;
  UseSettingsNumber();
  SaveSettings();
  d_.Tab.RxSpinEdit2.SetValue(number);
  d_.Line.StaticText16.SetCaption(SensorNumberText());
  d_.Outcomes.Tell(SensorFoundText(number));
}

void TApp::StreamUp() {
  d_.SensorTabs.Enable();
}

void TApp::ReadingReceived(const TSensorReading&, bool streamed) {
  // Only streamed readings enable the button; a single reading leaves it as it is.
  if (streamed) d_.Tab.VrMediaButton2.SetEnabled(true);
}

void TApp::LinkLost(const std::string& message) {
  // An empty message leaves the text already on the status line.
  if (!message.empty()) d_.Line.ShowError(message);
  d_.SensorTabs.Disable();
  // Refresh stays available while the tabs are disabled, so the user can start the link again with
  // VrShadowButton3.
  d_.SensorTabs.EnableRefresh(true);
}

void TApp::LinkMessage(const std::string& text) {
  d_.Line.ShowError(text);
}

void TApp::MessageCleared() {
  d_.Line.Clear();
}

void TApp::Close() {
  if (terminated_) return;
  // When the link accepts the request it finishes its work first and ReadyToClose ends the
  // program; otherwise the program ends here.
  if (!d_.Link.RequestClose()) Terminate(1);
}

void TApp::Terminate(int code) {
  // Set before Halt and Exit, so that anything asking Terminated during those calls already sees
  // the end.
  terminated_ = true;
  d_.Link.Halt();
  d_.P.Process.Exit(code);
}

void TApp::NotFound() {
  d_.Line.ShowError(kMsgNotFound);
  d_.SensorTabs.Disable();
  // Offers the search and the single read again; each of these buttons hides both when clicked.
  d_.Tab.VrShadowButton1.SetVisible(true);
  d_.Tab.VrShadowButton2.SetVisible(true);
}

}  // namespace lot5
