/*
 * Each button queues one command with a combo box as its source, and the payload byte is read from
 * that box at sending.
 */
#include "sensor/sensor_mode.h"

namespace lot5 {

void TSensorMode::Start() {
  for (TComboBox* box : {&tab_.ComboBox1, &tab_.ComboBox4, &tab_.ComboBox5}) {
    box->SetItemIndex(0);
  }
}

// The box is captured by reference, so it must outlive the request; callers pass boxes of tab_.
void TSensorMode::AskItemOf(uint8_t command, const TComboBox& box) {
  link_.Ask(command, [&box] { return std::vector<uint8_t>{LowByte(box.ItemIndex())}; });
}

void TSensorMode::VrMediaButton4Click() {
  AskItemOf(cmd::SetOutputForm, tab_.ComboBox1);
}

void TSensorMode::VrMediaButton8Click() {
  AskItemOf(cmd::SetCodeRange, tab_.ComboBox4);
}

void TSensorMode::VrMediaButton9Click() {
  AskItemOf(cmd::SetAveraging, tab_.ComboBox5);
}

void TSensorMode::AskOutputForm(int index) {
  // The box is set first because the payload is read from it later.
  tab_.ComboBox1.SetItemIndex(index);
  AskItemOf(cmd::SetOutputForm, tab_.ComboBox1);
}

}  // namespace lot5
