#include "app/form.h"

#include <filesystem>
#include <system_error>

namespace lot5 {

TForm1::TForm1(TPlatform& platform)
    : Dialogs(platform.Dialogs), P{platform.Clock,      platform.Port,    Dialogs,
                                   platform.PortList,   platform.Process, platform.ProgramFile,
                                   platform.UserFolders} {
  DesignLayout();
  CollectControls(&Form1);
  BindHandlers();
}

void TForm1::CollectControls(TControl* c) {
  // A parent is listed before its children, and the pointers are only borrowed from the layout.
  all_.push_back(c);
  for (TControl* child : c->Children()) CollectControls(child);
}

TControl* TForm1::FindControl(const std::string& name) const {
  for (TControl* c : all_) {
    // With duplicate names the first control in tree order wins.
    if (c->Name() == name) return c;
  }
  return nullptr;
}

void TForm1::BindHandlers() {
  // Connection management.
  TSettingsTab& s = SettingsTab;
  s.VrMediaButton1.OnClick = [this] { App.VrMediaButton1Click(); };
  s.VrMediaButton2.OnClick = [this] { App.VrMediaButton2Click(); };
  s.VrShadowButton1.OnClick = [this] { App.VrShadowButton1Click(); };
  s.VrShadowButton2.OnClick = [this] { App.VrShadowButton2Click(); };
  StatusPanel.VrShadowButton3.OnClick = [this] { App.VrShadowButton3Click(); };
  // Operating mode: a click only asks for the request; the scheduler sends it.
  ModeTab.VrMediaButton4.OnClick = [this] { Mode.VrMediaButton4Click(); };
  ModeTab.VrMediaButton8.OnClick = [this] { Mode.VrMediaButton8Click(); };
  ModeTab.VrMediaButton9.OnClick = [this] { Mode.VrMediaButton9Click(); };
  // Calibration tab and its record panel.
  TCalibrationTab& c = CalibrationTab;
  c.BitBtn4.OnClick = [this] { Calibration.BitBtn4Click(); };
  c.BitBtn2.OnClick = [this] { Calibration.BitBtn2Click(); };
  c.BitBtn3.OnClick = [this] { Calibration.BitBtn3Click(); };
  c.BitBtn12.OnClick = [this] { Calibration.BitBtn12Click(); };
  c.BitBtn5.OnClick = [this] { Calibration.BitBtn5Click(); };
  c.ComboBox3.OnSelect = [this] { Calibration.ComboBox3Click(); };
  c.StaticText29.OnClick = [this] { Calibration.StaticText29Click(); };
  c.BitBtn13.OnClick = [this] { Calibration.BitBtn13Click(); };
  c.BitBtn14.OnClick = [this] { Calibration.BitBtn14Click(); };
  PageControl1.OnPageShow = [this](TControl* page) {
    if (page == &CalibrationTab.TabSheet3) Calibration.TabSheet3Show();
  };
  // Tank tab.
  TTankTab& t = TankTab;
  t.StringGrid1.OnClick = [this] { TankProcedure.StringGrid1Click(); };
  t.BitBtn11.OnClick = [this] { Protocol.BitBtn11Click(); };
  t.BitBtn9.OnClick = [this] { TankProcedure.BitBtn9Click(); };
  t.BitBtn10.OnClick = [this] { TankProcedure.BitBtn10Click(); };
  t.BitBtn6.OnClick = [this] { TankProcedure.BitBtn6Click(); };
  t.BitBtn7.OnClick = [this] { TankEditing.BitBtn7Click(); };
  t.BitBtn8.OnClick = [this] { TankEditing.BitBtn8Click(); };
  t.VrMediaButton3.OnClick = [this] { TankEditing.VrMediaButton3Click(); };
  // Leaving Edit6 (calibration tab) and Edit7 runs the handlers of Edit3 and Edit5.
  // "Предприятие" and the two names are also kept for the next vehicle.
  t.Edit2.OnExit = [this] {
    TankEditing.Edit2Exit();
    App.RememberHeaderField(App.Settings.Company, TankTab.Edit2.Text());
  };
  t.Edit1.OnExit = [this] { TankEditing.Edit1Exit(); };
  for (TEdit* e : {&t.Edit3, &c.Edit6}) e->OnExit = [this] { TankEditing.Edit3Exit(); };
  t.Edit4.OnExit = [this] {
    TankEditing.Edit4Exit();
    App.RememberHeaderField(App.Settings.CalibratedBy, TankTab.Edit4.Text());
  };
  t.Edit5.OnExit = [this] {
    TankEditing.Edit5Exit();
    App.RememberHeaderField(App.Settings.Witness, TankTab.Edit5.Text());
  };
  t.Edit7.OnExit = [this] { TankEditing.Edit5Exit(); };
  t.RxSpinEdit8.OnStep = [this] { TankEditing.RxSpinEdit8Change(); };
  // Sensor replacement.
  TReplacementPanel& r = ReplacementPanel;
  t.BitBtn15.OnClick = [this] { Replacement.BitBtn15Click(); };
  r.BitBtn16.OnClick = [this] { Replacement.BitBtn16Click(); };
  r.BitBtn17.OnClick = [this] { Replacement.BitBtn17Click(); };
  r.VrMediaButton7.OnClick = [this] { Replacement.VrMediaButton7Click(); };
  r.BitBtn18.OnClick = [this] { Replacement.BitBtn18Click(); };
}

void TForm1::FormCreate() {
  if (!App.Start()) return;
  TankAssistant.Restore(App.Settings.Assistant);
  // The log keeps the session from its first request on, in the day's file as well.
  ExchangeLog.SetHideStreamed(App.Settings.LogHideStreamed.value_or(kHideStreamedByDefault));
  // Without the protocols' folder the fitter has been told already, or (beside a program in a
  // read-only folder) nothing can be written at all: no day's file then.
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::path(App.Folders.ProtocolFolder), ec)) {
    ExchangeLog.StartDailyFile(App.Folders.ProtocolFolder + kDailyLogFolderName,
                               App.Settings.LogKeepDays);
  }
  SensorTabs.ShowLinkDown();
  Sensor.Start();
  Mode.Start();
  Calibration.Start();
  TankProcedure.Start();
  Replacement.Start();
  // Proposed from the last run.
  TankFile.ProposeHeader(App.Settings.Company, App.Settings.CalibratedBy, App.Settings.Witness);
  Form1.SetPosition(60, 60);
  PageControl1.SetActivePage(&SettingsTab.TabSheet1);
  App.Connect();
}

void TForm1::ApdComPort1TriggerAvail(const uint8_t* data, size_t count) {
  if (Terminated()) return;
  // Handling the bytes can itself end the program through ReadyToClose, so the second callback
  // lets the message boxes find out whether it is still running.
  Boxes.HoldDuring([&] { Link.Receive(data, count); }, [this] { return !Terminated(); });
}

void TForm1::OnTimer(TimerId id) {
  if (Terminated()) return;
  Boxes.HoldDuring([&] { Link.OnTimer(id); }, [this] { return !Terminated(); });
}

void TForm1::HandleWmClose() {
  App.Close();
  // The window stays until the table is in the sensor: the status bar says why.
  if (!Terminated()) TableWriteOutcomes.CloseAsked();
}

void TForm1::PortFailure(const std::string& reason) {
  if (Terminated()) return;
  BusScan.PortFailed();
  P.Dialogs.ShowError(reason);
}

}  // namespace lot5
