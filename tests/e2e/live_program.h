// The real program in this process: the window layer's serial port, clock and window,
// offscreen, on a temporary program folder; and the simulator program on a pseudo-terminal
// linked as that folder's port COM1.
#pragma once

#include <sys/types.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/form.h"
#include "gui/event_wait.h"
#include "gui/main_window.h"
#include "gui/port_list.h"
#include "gui/qt_platform.h"
#include "support/fakes.h"

namespace lot5::e2e {

// Dialogs that record instead of blocking the test in a modal box. A question is answered
// Yes only when AnswerTo says so; the file dialog returns the next of Files, else nothing.
class RecordingDialogs : public IDialogs {
 public:
  void MessageBox(const std::string& text) override { Boxes.push_back(text); }
  bool AskYesNo(const std::string&, const std::string& text) override {
    Questions.push_back(text);
    const auto it = AnswerTo.find(text);
    return it != AnswerTo.end() && it->second;
  }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
  std::optional<std::string> ChooseFile(const std::string&, const std::string&) override {
    if (Files.empty()) return std::nullopt;
    std::string f = Files.front();
    Files.pop_front();
    return f;
  }
  // The save dialog returns the next of SaveFiles, else nothing; it records the proposal.
  std::optional<std::string> ChooseSaveFile(const std::string&, const std::string& folder,
                                            const std::string& fileName) override {
    SaveProposals.push_back(folder + fileName);
    if (SaveFiles.empty()) return std::nullopt;
    std::string f = SaveFiles.front();
    SaveFiles.pop_front();
    return f;
  }
  std::vector<std::string> Boxes, Errors, Questions, SaveProposals;
  std::map<std::string, bool> AnswerTo;
  std::deque<std::string> Files, SaveFiles;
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
  // Shows the tab sheet as the operator does, with a click on its tab.
  void ChoosePage(const std::string& tabSheet);
  // Types text (UTF-8) into an empty edit, key by key; the focus stays there.
  void TypeInto(const std::string& control, const std::string& text);
  // Moves the focus to the control, as the Tab key or a click would.
  void Focus(const std::string& control);
  // The text of a grid cell as the window shows it (row 1 is the first data row).
  std::string GridCell(const std::string& grid, int row, int col) const;
  // Clicks a data row of the grid.
  void ClickGridRow(const std::string& grid, int row);
};

// Processes events until cond holds or ms passed.
using gui::WaitFor;

}  // namespace lot5::e2e
