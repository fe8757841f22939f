// Fakes of the platform interfaces and a harness that runs TForm1 in virtual time on a
// temporary program folder.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/form.h"
#include "platform/platform.h"
#include "platform/virtual_clock.h"

namespace lot5::test {

struct SentFrame {
  int64_t Time;  // virtual ms when the block was written
  std::vector<uint8_t> Bytes;
};

class FakeSerialPort : public ISerialPort {
 public:
  explicit FakeSerialPort(TVirtualClock& clock) : clock_(clock) {}
  std::optional<std::string> Open(int comNumber, const SerialLineSettings& line) override;
  void Close() override {
    open_ = false;
    ++closeCount;
  }
  bool IsOpen() const override { return open_; }
  void FlushInput() override { ++flushInputCount; }
  void FlushOutput() override { ++flushOutputCount; }
  void Write(const std::vector<uint8_t>& block) override;
  // The port dies as the real one does when its adapter is pulled: it closes itself, then
  // reports the reason (OnFailure; the harness passes it to the form). Writes from then on
  // go nowhere and land in Dropped instead of Sent.
  void Fail(const std::string& reason = kFailureReason);
  static constexpr const char* kFailureReason = "Порт COM1 перестал работать";

  // Behaviour: an error text makes Open fail.
  std::optional<std::string> OpenError;
  // Called for each written block (a scripted or simulated sensor).
  std::function<void(const std::vector<uint8_t>&)> OnWrite;
  std::function<void(const std::string&)> OnFailure;

  std::vector<SentFrame> Sent;
  // Blocks written while the port was closed.
  std::vector<SentFrame> Dropped;
  int failCount = 0;
  int OpenedCom = 0;
  int64_t OpenedAt = -1;
  int openCount = 0, closeCount = 0, flushInputCount = 0, flushOutputCount = 0;
  SerialLineSettings LastSettings;

 private:
  TVirtualClock& clock_;
  bool open_ = false;
};

// A real box runs the event loop while it is open; WhileOpen lets a test do the same (let
// virtual time pass, so timers fire and the simulator's readings arrive).
class FakeDialogs : public IDialogs {
 public:
  void MessageBox(const std::string& text) override;
  bool AskYesNo(const std::string& caption, const std::string& text) override;
  void ShowError(const std::string& text) override;
  std::optional<std::string> ChooseFile(const std::string& filter,
                                        const std::string& initialFolder) override;
  std::optional<std::string> ChooseSaveFile(const std::string& filter,
                                            const std::string& initialFolder,
                                            const std::string& fileName) override;

  std::vector<std::string> MessageBoxes, Errors, Questions;
  // Answers by the question's text; a question not named here takes the next of Answers.
  std::map<std::string, bool> AnswerTo;
  std::deque<bool> Answers;                      // scripted Yes/No answers; No when empty
  std::deque<std::optional<std::string>> Files;  // scripted file choices
  // When set, answers the open dialogs instead of Files (a test's real dialog).
  std::function<std::optional<std::string>(const std::string& filter, const std::string& folder)>
      ChooseFileBy;
  std::vector<std::string> FileDialogFolders;    // initial folder of each file dialog
  struct SaveDialog {
    std::string Filter, Folder, FileName;
  };
  std::deque<std::optional<std::string>> SaveFiles;  // scripted save-dialog choices
  std::vector<SaveDialog> SaveDialogs;               // what each save dialog proposed
  // Runs while any box or dialog is open, with its text.
  std::function<void(const std::string&)> WhileOpen;
};

class FakePortList : public IPortList {
 public:
  std::optional<std::vector<PortEntry>> Ports() const override { return List; }
  std::optional<std::vector<PortEntry>> List = std::vector<PortEntry>{{"COM1", "/dev/ttyS0"}};
};

class FakeProcess : public IProcess {
 public:
  explicit FakeProcess(TVirtualClock& clock) : clock_(clock) {}
  void Exit(int code) override {
    ExitCode = code;
    ExitTime = clock_.Now();
    clock_.Halt();
  }
  std::optional<int> ExitCode;
  int64_t ExitTime = -1;

 private:
  TVirtualClock& clock_;
};

// A temporary folder removed at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// TForm1 wired to the virtual clock and fakes. The program file lives in a temporary folder
// (or in `folder` when given).
class Harness {
 public:
  explicit Harness(std::optional<std::filesystem::path> folder = std::nullopt);
  ~Harness();

  // Builds the form and runs its creation.
  TForm1& Start();
  // Builds and creates the form, then runs virtual time until the reading stream is up; throws
  // when it is not up within `limitMs`.
  TForm1& StartStreaming(int64_t limitMs = 5000);
  // Builds the form without running its creation.
  TForm1& Build();
  // Replaces the program file the platform reports (before Start).
  void SetProgramFile(const std::string& file) { platform_->ProgramFile = file; }
  // Makes the program an installed one keeping its files in these folders (before Start).
  void SetUserFolders(const TUserFolders& folders) { platform_->UserFolders = folders; }
  TForm1& Form() { return *form_; }

  // Delivers bytes from the sensor as one data-available event at time `at` (now if -1).
  void Deliver(const std::vector<uint8_t>& bytes, int64_t at = -1);
  // Builds an answer frame 0x3E, address, command, payload, crc.
  static std::vector<uint8_t> Answer(uint8_t address, uint8_t command,
                                     const std::vector<uint8_t>& payload);
  // Builds a request frame as the program must send it.
  static std::vector<uint8_t> Request(uint8_t address, uint8_t command,
                                      const std::vector<uint8_t>& payload = {});
  // Runs virtual time until the link reaches `state`; false if `limitMs` passed first.
  bool RunUntilLinkState(TLinkState state, int64_t limitMs = 5000);
  // Commands of all frames sent so far, in order.
  std::vector<int> SentCommands() const;
  std::filesystem::path ProgramFolder() const { return folder_; }
  std::filesystem::path SettingsFile() const;

  TVirtualClock Clock;
  FakeSerialPort Port{Clock};
  FakeDialogs Dialogs;
  FakePortList PortList;
  FakeProcess Process{Clock};

 private:
  std::unique_ptr<TempFolder> temp_;
  std::filesystem::path folder_;
  std::unique_ptr<TPlatform> platform_;
  std::unique_ptr<TForm1> form_;
};

// The protocol header the tests share: today 05.03.2013, sensor 01 02 00345 (delivered as its
// parameters answer), seal "12345", "ООО Ромашка", "КамАЗ 5320", "А123ВС", calibrated by
// "Иванов", witnessed by "Петров".
void FillSampleHeader(Harness& h);

// The sensor's answers as answer frames from the sensor at number 1, delivered on the port at
// the current virtual time and handled before these return. The parameters answer always says
// poll mode 1, so the program follows it with the stream request (after the access code when
// the version is not 0); a reading is the stream's answer.
std::vector<uint8_t> ParametersAnswer(const TSensorParameters& p);
void GiveParameters(Harness& h, const TSensorParameters& p);
// A parameters answer with these limits; the output form and code range stay as last shown,
// everything else is 0.
void GiveLimits(Harness& h, int32_t fMin, int32_t fMax);
// A reading of the frequency and level code, at 0 °C.
void GiveReading(Harness& h, int32_t frequency, int32_t levelCode = 0);

// The operator takes a calibration pair on the calibration tab: start (which asks for the
// parameters), "Пустой" at a reading of f1 and "Полный" at a reading of f2, then "Сброс",
// which keeps the pair and leaves the tab idle. Throws when the tab did not take the pair (a
// tab that is disabled, or limits that do not admit it).
void TakeCalibrationPair(Harness& h, int32_t f1, int32_t f2);

// Puts the rows into the table, slopes included, and makes their number its point count.
void SetTableRows(TTankTable& t, const std::vector<TTankPoint>& rows);

// A calibration record file's bytes (Windows-1251, written by hand as iconv -t CP1251 gives
// them): "F1 <f1> F2 <f2> Диапазон <range>", "Длина ДУ <length>", then a space.
std::string CalibrationRecordBytes(const std::string& f1, const std::string& f2,
                                   const std::string& range, const std::string& length);

// Bytes of a file.
std::string ReadFileBytes(const std::filesystem::path& p);
void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes);

}  // namespace lot5::test
