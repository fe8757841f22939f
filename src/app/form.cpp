#include "app/form.h"

namespace lot5 {

TForm1::TForm1(TPlatform& platform)
    : P(platform),
      App(*this),
      Link(*this),
      Sensor(*this),
      Calibration(*this),
      Tank(*this),
      Protocol(*this),
      Replacement(*this) {
  DesignLayout();
  CollectControls(&Form1);
  BindHandlers();
}

void TForm1::CollectControls(TControl* c) {
  all_.push_back(c);
  for (TControl* child : c->Children()) CollectControls(child);
}

TControl* TForm1::FindControl(const std::string& name) const {
  for (TControl* c : all_) {
    if (c->Name() == name) return c;
  }
  return nullptr;
}

void TForm1::BindHandlers() {
  // Connection management.
  VrMediaButton1.OnClick = [this] { App.VrMediaButton1Click(); };
  VrMediaButton2.OnClick = [this] { App.VrMediaButton2Click(); };
  VrShadowButton1.OnClick = [this] { App.VrShadowButton1Click(); };
  VrShadowButton2.OnClick = [this] { App.VrShadowButton2Click(); };
  VrShadowButton3.OnClick = [this] { App.VrShadowButton3Click(); };
  for (TControl* c : {&StaticText2, &StaticText3, &StaticText16, &StaticText30}) {
    c->OnClick = [this] { StaticText2Click(); };
  }
  // Operating mode: a click only marks the request; the scheduler sends it.
  VrMediaButton4.OnClick = [this] { Link.PendingSetOutputForm = true; };
  VrMediaButton8.OnClick = [this] { Link.PendingSetCodeRange = true; };
  VrMediaButton9.OnClick = [this] { Link.PendingSetAveraging = true; };
  // Calibration tab and its record panel.
  BitBtn4.OnClick = [this] { Calibration.BitBtn4Click(); };
  BitBtn2.OnClick = [this] { Calibration.BitBtn2Click(); };
  BitBtn3.OnClick = [this] { Calibration.BitBtn3Click(); };
  BitBtn12.OnClick = [this] { Calibration.BitBtn12Click(); };
  BitBtn5.OnClick = [this] { Calibration.BitBtn5Click(); };
  ComboBox3.OnSelect = [this] { Calibration.ComboBox3Click(); };
  StaticText29.OnClick = [this] { Calibration.StaticText29Click(); };
  BitBtn13.OnClick = [this] { Calibration.BitBtn13Click(); };
  BitBtn14.OnClick = [this] { Calibration.BitBtn14Click(); };
  PageControl1.OnPageShow = [this](TControl* page) {
    if (page == &TabSheet3) Calibration.TabSheet3Show();
  };
  // Tank tab.
  StringGrid1.OnClick = [this] { Tank.StringGrid1Click(); };
  BitBtn11.OnClick = [this] { Protocol.BitBtn11Click(); };
  BitBtn9.OnClick = [this] { Tank.BitBtn9Click(); };
  BitBtn10.OnClick = [this] { Tank.BitBtn10Click(); };
  BitBtn6.OnClick = [this] { Tank.BitBtn6Click(); };
  BitBtn7.OnClick = [this] { Tank.BitBtn7Click(); };
  BitBtn8.OnClick = [this] { Tank.BitBtn8Click(); };
  VrMediaButton3.OnClick = [this] { Tank.VrMediaButton3Click(); };
  // Leaving Edit6 (calibration tab) and Edit7 runs the handlers of Edit3 and Edit5.
  Edit2.OnExit = [this] { Tank.Edit2Exit(); };
  Edit1.OnExit = [this] { Tank.Edit1Exit(); };
  for (TEdit* e : {&Edit3, &Edit6}) e->OnExit = [this] { Tank.Edit3Exit(); };
  Edit4.OnExit = [this] { Tank.Edit4Exit(); };
  for (TEdit* e : {&Edit5, &Edit7}) e->OnExit = [this] { Tank.Edit5Exit(); };
  // Sensor replacement.
  BitBtn15.OnClick = [this] { Replacement.BitBtn15Click(); };
  BitBtn16.OnClick = [this] { Replacement.BitBtn16Click(); };
  BitBtn17.OnClick = [this] { Replacement.BitBtn17Click(); };
  VrMediaButton7.OnClick = [this] { Replacement.VrMediaButton7Click(); };
  BitBtn18.OnClick = [this] { Replacement.BitBtn18Click(); };
}

void TForm1::FormCreate() {
  App.FormCreate();
}

void TForm1::ApdComPort1TriggerAvail(const uint8_t* data, size_t count) {
  if (terminated_) return;
  handlingAnswer_ = true;
  Link.ApdComPort1TriggerAvail(data, count);
  handlingAnswer_ = false;
  ShowDeferredMessageBoxes();
}

void TForm1::ShowMessageBox(const std::string& text) {
  if (handlingAnswer_) {
    deferredBoxes_.push_back(text);
  } else {
    P.Dialogs.MessageBox(text);
  }
}

void TForm1::ShowDeferredMessageBoxes() {
  // A box may let further events in, which may defer boxes of their own.
  while (!deferredBoxes_.empty() && !terminated_) {
    const std::string text = deferredBoxes_.front();
    deferredBoxes_.erase(deferredBoxes_.begin());
    P.Dialogs.MessageBox(text);
  }
}

void TForm1::OnTimer(TimerId id) {
  if (terminated_) return;
  switch (id) {
    case TimerId::Timer1:
      Link.Timer1Timer();
      break;
    case TimerId::Timer2:
      Link.Timer2Timer();
      break;
    case TimerId::Timer3:
      Link.Timer3Timer();
      break;
    case TimerId::Timer4:
      Link.Timer4Timer();
      break;
  }
}

void TForm1::HandleWmClose() {
  if (terminated_) return;
  Link.HandleWmClose();
}

void TForm1::PortFailure(const std::string& reason) {
  if (terminated_) return;
  P.Dialogs.ShowError(reason);
}

void TForm1::Terminate(int code) {
  terminated_ = true;
  P.Process.Exit(code);
}

void TForm1::ShowStatusError(const std::string& text) {
  StaticText2.SetColor(clYellow);
  StaticText2.SetCaption(text);
}

void TForm1::ClearStatusLine() {
  StaticText2.SetColor(clBtnFace);
  StaticText2.SetCaption("");
}

void TForm1::StaticText2Click() {
  if (!StatusLocked) ClearStatusLine();
}

void TForm1::LockPageControl() {
  PageControl1.SetEnabled(false);
  StatusLocked = true;
}

void TForm1::DisableSensorTabs() {
  TabSheet2.SetEnabled(false);
  TabSheet3.SetEnabled(false);
  TabSheet4.SetEnabled(false);
  VrUserLed1.SetActive(true);
}

void TForm1::EnableSensorTabs() {
  TabSheet2.SetEnabled(true);
  TabSheet3.SetEnabled(true);
  TabSheet4.SetEnabled(true);
  VrUserLed1.SetActive(false);
  VrShadowButton3.SetEnabled(true);
}

}  // namespace lot5
