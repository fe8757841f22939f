/*
 * Keeps the rules for the state of the window's controls: the message line with its standing text
 * and lock, the table buttons that can be held back, and the enabling of the sensor tabs. While
 * the buttons are held, heldEnabled_ carries the state they are due, and the release applies it.
 */
#include "view/views.h"

namespace lot5 {

TStatusLine::TStatusLine(TControl& form, TControl& pages)
    : StaticText2{TControlKind::StaticText, "StaticText2", &form},
      StaticText3{TControlKind::StaticText, "StaticText3", &form},
      StaticText16{TControlKind::StaticText, "StaticText16", &form},
      StaticText30{TControlKind::StaticText, "StaticText30", &form},
      pages_(pages) {
  for (TControl* c : {&StaticText2, &StaticText3, &StaticText16, &StaticText30}) {
    // The handlers capture this, so the object must stay at the address where it was built.
    c->OnClick = [this] { StaticText2Click(); };
  }
}

void TStatusLine::Show(const std::string& text, TColor background) {
  StaticText2.SetColor(background);
  StaticText2.SetCaption(text);
}

void TStatusLine::Clear() {
  if (standing_.empty()) {
    Show("", clBtnFace);
  } else {
    ShowError(standing_);
  }
}

void TStatusLine::ClearIfShowing(const std::string& text) {
  if (StaticText2.Caption() == text) Clear();
}

void TStatusLine::StaticText2Click() {
  if (!locked_) Clear();
}

void TStatusLine::Lock() {
  // The lock stops only clicks from clearing the line; direct calls to Show and Clear still change
  // it.
  pages_.SetEnabled(false);
  locked_ = true;
}

void TTankTab::SetHoldable(size_t i, bool enabled) {
  if (buttonsHeld_) {
    heldEnabled_[i] = enabled;
    // Only a start reaches "Начать/Закончить тарировку" while held: the write has ended.
    Holdable()[i]->SetEnabled(false);
  } else {
    Holdable()[i]->SetEnabled(enabled);
  }
}

void TTankTab::HoldTableButtons(bool finishing) {
  // A second hold would save the disabled states over the real ones, and the release would leave
  // the buttons disabled.
  if (buttonsHeld_) return;
  const auto buttons = Holdable();
  for (size_t i = 0; i < buttons.size(); ++i) {
    heldEnabled_[i] = buttons[i]->Enabled();
    if (buttons[i] != &BitBtn9 || !finishing) buttons[i]->SetEnabled(false);
  }
  buttonsHeld_ = true;
}

void TTankTab::ReleaseTableButtons() {
  if (!buttonsHeld_) return;
  buttonsHeld_ = false;
  const auto buttons = Holdable();
  for (size_t i = 0; i < buttons.size(); ++i) buttons[i]->SetEnabled(heldEnabled_[i]);
}

void TSensorTabs::Enable() {
  mode_.TabSheet2.SetEnabled(true);
  calibration_.TabSheet3.SetEnabled(true);
  tank_.TabSheet4.SetEnabled(true);
  status_.VrUserLed1.SetActive(false);
  status_.VrShadowButton3.SetEnabled(true);
}

void TSensorTabs::DisableMode() {
  mode_.TabSheet2.SetEnabled(false);
}

void TSensorTabs::DisableModeAndCalibration() {
  calibration_.TabSheet3.SetEnabled(false);
  mode_.TabSheet2.SetEnabled(false);
}

// "Обновить" keeps its state here, though Enable turns it on.
void TSensorTabs::Disable() {
  mode_.TabSheet2.SetEnabled(false);
  calibration_.TabSheet3.SetEnabled(false);
  tank_.TabSheet4.SetEnabled(false);
  status_.VrUserLed1.SetActive(true);
}

}  // namespace lot5
