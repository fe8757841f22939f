// The tab "Режим ДУ": the sensor's output form, code range and averaging period. Its boxes are
// written only here; each "Применить" asks for its command, whose payload is the box's item when
// the scheduler sends it.
#pragma once

#include "link/link.h"
#include "view/views.h"

namespace lot5 {

class TSensorMode {
 public:
  TSensorMode(TModeTab& tab, TLink& link) : tab_(tab), link_(link) {}

  void Start();
  void VrMediaButton4Click();  // output form
  void VrMediaButton8Click();  // code range
  void VrMediaButton9Click();  // averaging period
  // A new tank calibration reads codes: the output form goes back to "Code".
  void AskOutputForm(int index);

 private:
  void AskItemOf(uint8_t command, const TComboBox& box);

  TModeTab& tab_;
  TLink& link_;
};

}  // namespace lot5
