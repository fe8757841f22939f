#include "app/app.h"

#include <filesystem>
#include <system_error>

#include "app/form.h"
#include "text/file_write.h"
#include "text/ini_file.h"

namespace fs = std::filesystem;

namespace lot5 {

std::optional<std::string> TApp::ComposeProgramFolder() const {
  // Only an absolute program file names its folder; anything else would put the files into
  // whatever folder is current, or into the root.
  const fs::path file(F.P.ProgramFile);
  if (!file.is_absolute() || !file.has_filename()) return std::nullopt;
  std::string folder = file.parent_path().string();
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string TApp::SensorNumberText() const {
  return " № ДУ по RS485 = " + std::to_string(Settings.SensorNumber);
}

void TApp::FormCreate() {
  TLink& link = F.Link;
  Settings.ComPortNumber = 1;
  BaudRate = 19200;
  Settings.SensorNumber = 1;

  const std::optional<std::string> programFolder = ComposeProgramFolder();
  if (!programFolder) {
    F.ShowMessageBox(kMsgNoProgramFolder);
    F.P.Process.Exit(1);
    return;
  }
  ProgramFolder = *programFolder;
  TablesFolder = ProgramFolder + "ТАБЛИЦЫ/";
  ProtocolFolder = ProgramFolder + "ПРОТОКОЛ/";
  CalibrationFolder = ProgramFolder + "КАЛИБРОВКА/";
  for (const std::string* folder : {&ProtocolFolder, &TablesFolder, &CalibrationFolder}) {
    std::error_code ec;  // a folder that cannot be made is not reported
    fs::create_directories(fs::path(*folder), ec);
  }
  for (const std::string* folder :
       {&ProgramFolder, &ProtocolFolder, &TablesFolder, &CalibrationFolder}) {
    RemoveStaleTemporaries(fs::path(*folder));
  }

  SettingsPath = ProgramFolder + kSettingsFileName;
  std::error_code ec;
  if (fs::exists(fs::path(SettingsPath), ec)) {
    ReadSettingsFile();
  } else {
    SaveSettings();
  }
  if (Settings.AccessCode) link.AccessCode = static_cast<uint8_t>(*Settings.AccessCode);

  F.RxSpinEdit1.SetValue(Settings.ComPortNumber);
  F.StaticText3.SetCaption(" COM" + std::to_string(Settings.ComPortNumber));
  F.RxSpinEdit2.SetValue(Settings.SensorNumber);
  F.StaticText16.SetCaption(SensorNumberText());

  link.Receiver.Reset();
  F.Sensor.OutputForm = -1;
  F.Tank.TankCalibrationActive = false;
  link.PendingTableWriteBegin = false;

  F.StringGrid1.SetCell(0, 0, "  N ");
  F.StringGrid1.SetCell(1, 0, "Объем");
  F.StringGrid1.SetCell(2, 0, "Code N");
  F.StringGrid1.SetCell(3, 0, "F");
  F.StringGrid1.SetTopRow(1);
  F.StringGrid1.SetRow(1);

  F.VrUserLed1.SetActive(true);
  for (TComboBox* box : {&F.ComboBox1, &F.ComboBox3, &F.ComboBox4, &F.ComboBox5}) {
    box->SetItemIndex(0);
  }
  F.Panel4.SetVisible(true);
  F.Panel2.SetVisible(false);
  F.VrGauge1.SetPosition(0);
  F.VrGauge2.SetPosition(0);
  F.BitBtn2.SetEnabled(false);
  F.BitBtn3.SetEnabled(false);
  F.BitBtn4.SetEnabled(true);
  F.BitBtn5.SetEnabled(false);
  for (TControl* c : {&F.StaticText7, &F.StaticText8, &F.StaticText9, &F.StaticText10,
                      &F.StaticText11, &F.StaticText23, &F.Panel3}) {
    c->SetVisible(false);
  }
  F.Panel3.SetPosition(144, 177);
  F.Sensor.Id1 = F.Sensor.Id2 = F.Sensor.Id3 = 0;
  F.Sensor.CodeRange = 0;
  F.Form1.SetPosition(60, 60);
  F.PageControl1.SetActivePage(&F.TabSheet1);
  F.Panel5.SetPosition(48, 256);
  link.LinkEstablished = false;
  link.SearchActive = false;
  F.StatusLocked = false;

  if (CheckComPortPresent()) return;
  if (!OpenComPort()) return;
  link.RequestReadParameters();
  link.SendRequest();
}

void TApp::ReadSettingsFile() {
  // Not a regular file (a FIFO, a device) or far too big: unreadable, the defaults hold.
  const auto bytes = ReadWholeFile(fs::path(SettingsPath), kSettingsReadLimitBytes);
  if (!bytes) return;  // unreadable: the defaults hold, as for missing keys
  const TIniFile ini = TIniFile::Parse(*bytes);
  Settings.ComPortNumber = ini.ReadInteger(kSectionPort, kKeyPort, 1);
  Settings.SensorNumber = ini.ReadInteger(kSectionSensor, kKeySensor, 1);
  // The text is kept as written, whether or not it is a code the program can send.
  Settings.AccessCodeText = ini.ReadString(kSectionSensor, kKeyAccessCode);
  const int32_t code = ini.ReadInteger(kSectionSensor, kKeyAccessCode, -1);
  if (code >= 0 && code <= 255) Settings.AccessCode = code;
}

void TApp::SaveSettings() {
  const std::optional<std::string> programFolder = ComposeProgramFolder();
  if (!programFolder) {
    F.ShowMessageBox(kMsgSettingsFile);
    return;
  }
  SettingsPath = *programFolder + kSettingsFileName;
  TIniFile ini;
  ini.WriteInteger(kSectionPort, kKeyPort, Settings.ComPortNumber);
  ini.WriteInteger(kSectionSensor, kKeySensor, Settings.SensorNumber);
  if (Settings.AccessCodeText) {
    ini.WriteString(kSectionSensor, kKeyAccessCode, *Settings.AccessCodeText);
  }
  if (!WriteFileReplacing(fs::path(SettingsPath), ini.Serialize())) {
    F.ShowMessageBox(kMsgSettingsFile);
  }
}

bool TApp::CheckComPortPresent() {
  PortMissing = true;
  const auto ports = F.P.PortList.Ports();
  if (!ports) return PortMissing;

  // The port box names every port with its device, so a fitter finds the adapter's number.
  std::string hint;
  for (const PortEntry& p : *ports) {
    hint += (hint.empty() ? "" : "\n") + p.Name + " — " + p.Device;
  }
  F.RxSpinEdit1.SetHint(hint.empty() ? "Последовательные порты не найдены" : hint);

  const std::string wanted = "COM" + std::to_string(Settings.ComPortNumber);
  for (const PortEntry& p : *ports) {
    if (p.Name == wanted) {
      PortMissing = false;
      break;
    }
  }
  if (!PortMissing) {
    F.ClearStatusLine();
    F.VrShadowButton1.SetEnabled(true);
    F.VrShadowButton2.SetEnabled(true);
    F.VrShadowButton3.SetEnabled(true);
    F.EnableSensorTabs();
  } else {
    F.ShowStatusError(kMsgPortMissing);
    F.VrShadowButton1.SetEnabled(false);
    F.VrShadowButton2.SetEnabled(false);
    F.VrShadowButton3.SetEnabled(false);
    F.DisableSensorTabs();
  }
  return PortMissing;
}

bool TApp::OpenComPort() {
  SerialLineSettings line;
  line.Baud = BaudRate;
  const int comNumber = static_cast<uint16_t>(Settings.ComPortNumber);
  if (const auto error = F.P.Port.Open(comNumber, line)) {
    F.P.Dialogs.ShowError(*error);
    return false;
  }
  F.P.Clock.Sleep(100);
  F.P.Port.FlushInput();
  F.P.Port.FlushOutput();
  return true;
}

// ---- connection management

void TApp::VrMediaButton1Click() {
  const int64_t v = F.RxSpinEdit1.Value();
  if (v < F.RxSpinEdit1.MinValue() || v > F.RxSpinEdit1.MaxValue()) {
    F.ShowMessageBox(kMsgBadPortNumber);
    F.RxSpinEdit1.SetValue(Settings.ComPortNumber);
    return;
  }
  const int32_t previous = Settings.ComPortNumber;
  Settings.ComPortNumber = static_cast<int32_t>(v);
  if (CheckComPortPresent()) {
    // The port in use stays open; keep its number, so that a later save of the settings
    // does not name a port that is neither in use nor present.
    Settings.ComPortNumber = previous;
    return;
  }
  F.StaticText3.SetCaption(" COM" + std::to_string(Settings.ComPortNumber));
  // Requests clicked for the old port's sensor must not reach whichever sensor answers here.
  F.Link.ClearPendingRequests();
  SaveSettings();
  F.P.Port.Close();
  F.P.Clock.Sleep(100);
  if (!OpenComPort()) return;
  F.Link.RequestReadParameters();
  F.Link.SendRequest();
}

void TApp::VrMediaButton2Click() {
  const int64_t v = F.RxSpinEdit2.Value();
  if (v < 0 || v >= 256) {
    F.ShowStatusError(kMsgBadSensorNumber);
    return;
  }
  F.Link.NewAddress = static_cast<int32_t>(v);
  F.Link.PendingSetAddress = true;
  F.ClearStatusLine();
  F.VrMediaButton2.SetEnabled(false);
}

void TApp::SendRedirectedReadParameters() {
  F.Link.RequestReadParameters();
  F.Link.RedirectRequest(static_cast<uint8_t>(F.RxSpinEdit2.Value() & 0xFF));
}

void TApp::VrShadowButton1Click() {
  F.RxSpinEdit2.SetValue(0);
  F.VrUserLed1.SetActive(true);
  F.TabSheet2.SetEnabled(false);
  F.VrShadowButton1.SetVisible(false);
  F.VrShadowButton2.SetVisible(false);
  F.ClearStatusLine();
  F.VrMediaButton1.SetEnabled(false);
  F.VrMediaButton2.SetEnabled(false);
  SendRedirectedReadParameters();
  F.Link.SearchActive = true;
  F.Link.SendRequest();
}

void TApp::SearchStep() {
  const int64_t v = F.RxSpinEdit2.Value();
  if (v != 255) {
    // A typed number may be as large as the editor reads; the next one must not wrap.
    F.RxSpinEdit2.SetValue(SaturatingAdd(v, 1));
    SendRedirectedReadParameters();
    F.Link.SendRequest();
    return;
  }
  F.ShowStatusError(kMsgSearchFailed);
  F.Link.TimeoutCount = 0;
  F.P.Clock.StopTimer(TimerId::Timer1);
  F.P.Clock.StopTimer(TimerId::Timer2);
  F.DisableSensorTabs();
  F.VrShadowButton1.SetVisible(true);
  F.VrShadowButton2.SetVisible(true);
  F.RxSpinEdit2.SetValue(Settings.SensorNumber);
  F.Link.SearchActive = false;
  F.VrMediaButton1.SetEnabled(true);
  F.VrMediaButton2.SetEnabled(true);
}

void TApp::VrShadowButton2Click() {
  F.VrUserLed1.SetActive(true);
  F.TabSheet2.SetEnabled(false);
  F.VrShadowButton1.SetVisible(false);
  F.VrShadowButton2.SetVisible(false);
  F.ClearStatusLine();
  SendRedirectedReadParameters();
  F.Link.SendRequest();
}

void TApp::VrShadowButton3Click() {
  switch (F.Link.LinkState) {
    case TLinkState::lsIdle:
      F.ClearStatusLine();
      F.VrShadowButton3.SetEnabled(false);
      F.Link.RequestReadParameters();
      F.Link.SendRequest();
      break;
    case TLinkState::lsPolling:
      F.Link.PendingReadParameters = true;
      break;
    default:
      break;
  }
}

void TApp::FirstContact() {
  F.ClearStatusLine();
  // The number that answered is the address of the request just answered; the spin box
  // may hold something else (a number above 255 shown as 255, or an unapplied edit).
  Settings.SensorNumber = F.Link.Request.Bytes[1];
  SaveSettings();
  F.StaticText16.SetCaption(SensorNumberText());
  F.Link.LinkEstablished = true;
  F.Link.SearchActive = false;
}

}  // namespace lot5
