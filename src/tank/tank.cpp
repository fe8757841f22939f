#include "tank/tank.h"

#include "app/form.h"

namespace lot5 {

void TTank::TableWritten() {
  F.BitBtn9.SetCaption("Начать тарировку");
  TankCalibrationActive = false;
  for (TControl* b : {&F.BitBtn11, &F.BitBtn10, &F.BitBtn7, &F.BitBtn8}) b->SetEnabled(false);
  F.RxSpinEdit3.SetVisible(false);
  F.StaticText5.SetVisible(true);
  F.StaticText4.SetCaption(" ");
  F.StaticText5.SetCaption(" ");
  for (TControl* t : {&F.TabSheet3, &F.TabSheet2, &F.TabSheet4}) t->SetEnabled(true);
  F.VrShadowButton3.SetEnabled(true);
  F.VrUserLed1.SetActive(false);
  F.BitBtn9.SetEnabled(true);
  F.ClearStatusLine();
}

}  // namespace lot5
