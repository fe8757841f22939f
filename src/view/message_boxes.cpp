#include "view/message_boxes.h"

namespace lot5 {

void TMessageBoxes::Show(const std::string& text) {
  if (holding_) {
    held_.push_back(text);
  } else {
    dialogs_.MessageBox(text);
  }
}

void TMessageBoxes::HoldDuring(const std::function<void()>& handling,
                               const std::function<bool()>& goOn) {
  holding_ = true;
  handling();
  holding_ = false;
  // A box may let further events in, which may hold boxes of their own.
  while (!held_.empty() && goOn()) {
    const std::string text = held_.front();
    held_.erase(held_.begin());
    dialogs_.MessageBox(text);
  }
}

}  // namespace lot5
