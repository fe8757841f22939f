// OK boxes that wait while an answer of the sensor is being handled: a box runs the event
// loop, and the request's time-out must not fire inside the handling.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace lot5 {

// The dialogs the core opens, counted: a box runs the event loop, so readings and timers are
// handled while one is open, and what must not happen behind an open box asks here.
class TDialogsInUse : public IDialogs {
 public:
  explicit TDialogsInUse(IDialogs& dialogs) : dialogs_(dialogs) {}

  void MessageBox(const std::string& text) override;
  bool AskYesNo(const std::string& caption, const std::string& text) override;
  void ShowError(const std::string& text) override;
  std::optional<std::string> ChooseFile(const std::string& filter,
                                        const std::string& initialFolder) override;
  std::optional<std::string> ChooseSaveFile(const std::string& filter,
                                            const std::string& initialFolder,
                                            const std::string& fileName) override;
  // A box or dialog is open (the window layer counts its own ones with TOpen).
  bool Open() const { return open_ > 0; }

  // Counts a modal window the window layer opens by itself while it lives.
  class TOpen {
   public:
    explicit TOpen(TDialogsInUse& d) : d_(d) { ++d_.open_; }
    ~TOpen() { --d_.open_; }
    TOpen(const TOpen&) = delete;
    TOpen& operator=(const TOpen&) = delete;

   private:
    TDialogsInUse& d_;
  };

 private:
  IDialogs& dialogs_;
  int open_ = 0;
};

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
