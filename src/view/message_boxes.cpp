/*
 * Passes dialogs on while counting them as open, and holds message boxes back during a handling.
 * Each TDialogsInUse method keeps a TOpen for the length of its call, and HoldDuring shows the
 * queued texts in order afterwards.
 */
#include "view/message_boxes.h"

namespace lot5 {

void TDialogsInUse::MessageBox(const std::string& text) {
  const TOpen open(*this);
  dialogs_.MessageBox(text);
}

bool TDialogsInUse::AskYesNo(const std::string& caption, const std::string& text) {
  const TOpen open(*this);
  return dialogs_.AskYesNo(caption, text);
}

void TDialogsInUse::ShowError(const std::string& text) {
  const TOpen open(*this);
  dialogs_.ShowError(text);
}

std::optional<std::string> TDialogsInUse::ChooseFile(const std::string& filter,
                                                     const std::string& initialFolder) {
  const TOpen open(*this);
  return dialogs_.ChooseFile(filter, initialFolder);
}

std::optional<std::string> TDialogsInUse::ChooseSaveFile(const std::string& filter,
                                                         const std::string& initialFolder,
                                                         const std::string& fileName) {
  const TOpen open(*this);
  return dialogs_.ChooseSaveFile(filter, initialFolder, fileName);
}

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
    // Taken out before the box opens, or a HoldDuring run from its event loop would show the same
    // text again.
    held_.erase(held_.begin());
    dialogs_.MessageBox(text);
  }
}

}  // namespace lot5
