// The narrow interfaces through which the logic core touches the outside world.
// The window layer implements them with Qt; tests use the virtual clock and fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/work_folders.h"

namespace lot5 {

// The link's timers, by role.
enum class TimerId {
  Scheduler = 0,        // sends the next operator request while the stream runs
  ResponseTimeout = 1,  // no answer to a request
  AveragingReread = 2,  // re-reads the parameters once a new averaging has settled
  StreamWatchdog = 3,   // no reading of the stream
};
constexpr int kTimerCount = 4;

struct LocalDate {
  int Year = 2000;
  int Month = 1;
  int Day = 1;
};

struct LocalTime {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// Timers are periodic: once started they fire every interval until stopped; starting a
// running timer restarts its period. Sleep blocks and runs nothing: timers that fall due and
// bytes that arrive meanwhile are handled after the current event returns.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual void StartTimer(TimerId id, int intervalMs) = 0;
  virtual void StopTimer(TimerId id) = 0;
  virtual bool IsTimerRunning(TimerId id) const = 0;
  virtual int TimerInterval(TimerId id) const = 0;
  virtual void Sleep(int ms) = 0;
  virtual LocalDate Today() const = 0;
  // A steady count of milliseconds (virtual time in tests), for intervals.
  virtual int64_t SteadyMs() const = 0;
  // The local time of day in milliseconds since midnight.
  virtual int64_t TimeOfDayMs() const = 0;
  // The local time of day in whole seconds (the stamps in file names).
  LocalTime TimeOfDay() const {
    const int64_t s = TimeOfDayMs() / 1000;
    return {static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60)};
  }
};

struct SerialLineSettings {
  int Baud = 19200;
  int DataBits = 8;
  char Parity = 'N';
  int StopBits = 1;
  bool Dtr = true;
  bool Rts = false;
  bool HardwareFlow = false;
  bool SoftwareFlow = false;
  int BufferSize = 4096;
};

// Received bytes do not come through this interface: the owner of the port delivers them
// to the window model as a data-available event.
class ISerialPort {
 public:
  virtual ~ISerialPort() = default;
  // Empty result on success; otherwise the reason, in words a fitter understands.
  virtual std::optional<std::string> Open(int comNumber, const SerialLineSettings& line) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void FlushInput() = 0;
  virtual void FlushOutput() = 0;
  virtual void Write(const std::vector<uint8_t>& block) = 0;
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  // Modal box with an OK button.
  virtual void MessageBox(const std::string& text) = 0;
  // Yes/No question without icon or owner.
  virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
  // The application's standard error display.
  virtual void ShowError(const std::string& text) = 0;
  // A file-open dialog; empty when cancelled.
  virtual std::optional<std::string> ChooseFile(const std::string& filter,
                                                const std::string& initialFolder) = 0;
  // A file-save dialog opened in the folder with the proposed file name; the chosen path,
  // empty when cancelled. The dialog has asked before naming an existing file. Without a
  // save dialog (programs that never export) it is always cancelled.
  virtual std::optional<std::string> ChooseSaveFile(const std::string& filter,
                                                    const std::string& initialFolder,
                                                    const std::string& fileName) {
    (void)filter, (void)initialFolder, (void)fileName;
    return std::nullopt;
  }
};

struct PortEntry {
  std::string Name;    // "COM3"
  std::string Device;  // "/dev/ttyUSB0"
};

class IPortList {
 public:
  virtual ~IPortList() = default;
  // The machine's serial ports in their listing order; empty optional when the list
  // cannot be read at all.
  virtual std::optional<std::vector<PortEntry>> Ports() const = 0;
};

class IProcess {
 public:
  virtual ~IProcess() = default;
  // Ends the program with the code; the caller returns from its event afterwards and
  // nothing else is handled.
  virtual void Exit(int code) = 0;
};

struct TPlatform {
  IClock& Clock;
  ISerialPort& Port;
  IDialogs& Dialogs;
  IPortList& PortList;
  IProcess& Process;
  std::string ProgramFile;  // full path of the running program file
  // Set for an installed program: its files go there instead of beside the program file.
  std::optional<TUserFolders> UserFolders = std::nullopt;
};

}  // namespace lot5
