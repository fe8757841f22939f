// OK boxes that wait while an answer of the sensor is being handled: a box runs the event
// loop, and the request's time-out must not fire inside the handling.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace lot5 {

class TMessageBoxes {
 public:
  explicit TMessageBoxes(IDialogs& dialogs) : dialogs_(dialogs) {}

  void Show(const std::string& text);
  // Runs the handling with boxes held back, then shows them while `go_on` holds.
  void HoldDuring(const std::function<void()>& handling, const std::function<bool()>& goOn);

 private:
  IDialogs& dialogs_;
  bool holding_ = false;
  std::vector<std::string> held_;
};

}  // namespace lot5
