// The real program in this process: the window layer's serial port, clock and window,
// offscreen, on a temporary program folder; and the simulator program on a pseudo-terminal
// linked as that folder's port COM1.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/form.h"
#include "gui/event_wait.h"
#include "gui/main_window.h"
#include "gui/port_list.h"
#include "gui/qt_platform.h"
#include "support/fakes.h"

namespace lot5::e2e {

// Dialogs that record instead of blocking the test in a modal box.
class RecordingDialogs : public IDialogs {
 public:
  void MessageBox(const std::string& text) override { Boxes.push_back(text); }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
  std::optional<std::string> ChooseFile(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::vector<std::string> Boxes, Errors;
};

// lot5-sim as a child process; its output goes to a file in the program folder. It serves
// the port link `link` (by default ports/COM1 there), named to it unless it is to find the
// port itself (args with --program-folder).
class SimProcess {
 public:
  SimProcess(const std::filesystem::path& programFolder, const std::vector<std::string>& args,
             const std::string& portName = "COM1", bool passLink = true);
  ~SimProcess();
  // Waits until the port link exists and leads to the terminal.
  bool WaitForPort(int ms) const;
  void Command(const std::string& line);
  void Kill();
  bool Running();
  std::string Output() const;
  std::filesystem::path Link() const { return link_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  std::filesystem::path link_, log_;
};

class LiveProgram {
 public:
  explicit LiveProgram(const std::filesystem::path& folder);
  ~LiveProgram();
  void Start();  // the window's creation, then shown

  RecordingDialogs Dialogs;
  gui::QtClock Clock;
  gui::SystemPortList Ports;
  gui::QtSerialPort Port;
  gui::QtProcess Process;
  TPlatform Platform;
  TForm1 Form;
  gui::MainWindow Window;

  // The text the window shows for a control.
  std::string Shown(const std::string& control) const;
  // Clicks the control's widget as the operator would.
  void ClickWidget(const std::string& control);
  // Moves a drop-down box to its next item with the keyboard, as an operator would.
  void NextItem(const std::string& control);
};

// Processes events until cond holds or ms passed.
using gui::WaitFor;

}  // namespace lot5::e2e
