// What the benchmarks share: the simulated sensor served from a thread, the program's platform
// and dialogs, temporary folders, child processes and their CPU time and memory, statistics,
// and the program probe: the only place that reaches into the program's form.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui/port_list.h"
#include "gui/qt_platform.h"
#include "platform/platform.h"
#include "pty_host.h"
#include "sensor_sim.h"

namespace lot5 {
class TForm1;
class TStringGrid;
}  // namespace lot5

namespace lot5::bench {

namespace fs = std::filesystem;

// Bytes as the simulator's host saw them pass, in one direction, with the time.
struct Event {
  int64_t Us;
  bool FromProgram;
  std::vector<uint8_t> Bytes;
  uint8_t Command() const { return Bytes.size() > 2 ? Bytes[2] : 0; }
};

// The simulated sensor on a pty, served by its own thread; the link is made at start.
class SimServer {
 public:
  explicit SimServer(fs::path link) : link_(std::move(link)), host_(pty_), sim_(host_) {}
  ~SimServer();
  sim::TSensorSimulator& Sim() { return sim_; }  // only while the thread is not running

  bool Start();
  void Stop();
  std::vector<Event> Events();
  // Reading frames sent so far.
  size_t Readings() const { return readings_; }
  // A long run keeps no record of the dialogue, only the count of readings.
  void KeepNoEvents() { keep_ = false; }

 private:
  void Record(Event e);
  std::atomic<size_t> readings_{0};
  std::atomic<bool> keep_{true};
  fs::path link_;
  sim::TPty pty_;
  sim::TRealTimeHost host_;
  sim::TSensorSimulator sim_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Event> events_;
};

// The tank tab's dialogs as a fitter answers them: the table file to continue from, and Yes to
// "Тарировка завершена?"; any other question is answered No.
class FitterDialogs : public IDialogs {
 public:
  void MessageBox(const std::string& t) override;
  bool AskYesNo(const std::string&, const std::string& text) override;
  void ShowError(const std::string& t) override;
  std::optional<std::string> ChooseFile(const std::string&, const std::string&) override {
    return TableFile;
  }
  std::string TableFile;
};

class NullDialogs : public IDialogs {
 public:
  void MessageBox(const std::string& t) override;
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void ShowError(const std::string& t) override;
  std::optional<std::string> ChooseFile(const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

// The window layer's platform as the program builds it, for a program file `program` whose
// folder holds the ports.
struct QtPlatform {
  QtPlatform(IDialogs& dialogs, const fs::path& folder, const std::string& program)
      : ports(folder), port(ports), platform{clock, port, dialogs, ports, process, program} {}
  gui::QtClock clock;
  gui::SystemPortList ports;
  gui::QtSerialPort port;
  gui::QtProcess process;
  TPlatform platform;
};

// A new folder under the temporary folder, "lot5-bench-<tag>-XXXXXX"; exits on failure.
fs::path MakeTempFolder(const char* tag);

struct Stats {
  size_t Count = 0;
  double Min = 0, Median = 0, Mean = 0, P95 = 0, P99 = 0, Max = 0;
};

Stats Summarise(std::vector<double> v);

// A child process; its standard output goes to a pipe (Out) or, like its errors, to a log.
struct Child {
  pid_t Pid = -1;
  int Out = -1;
};

Child Spawn(const std::vector<std::string>& args, const fs::path& log, bool pipeOut);
// Ends the child (SIGTERM), waits for it and closes its pipe.
void Stop(Child& c);
// CPU time of all the process's threads, in seconds.
double CpuSeconds(pid_t pid);
// Resident memory, in KiB; -1 when unknown.
long RssKb(pid_t pid);
// Polls cond every 10 ms, without an event loop, for at most ms.
bool WaitUntil(const std::function<bool()>& cond, int ms);

// The program probe: every read or action on the program's form that the benchmarks need.
// The form's members change as the program is reworked; only these follow them.
namespace probe {

// Wires the form to the window layer's clock and port, as the program does, and starts it.
void StartForm(TForm1& form, gui::QtClock& clock, gui::QtSerialPort& port);
// The readings stream: the link is polling.
bool IsStreaming(const TForm1& form);
// The status line under the tabs.
std::string StatusText(const TForm1& form);
// "Продолжить тарировку" and "Завершить тарировку" on the tank tab.
void ContinueTankCalibration(TForm1& form);
void FinishTankCalibration(TForm1& form);
// A tank calibration is in progress and its table holds `rows` points.
bool TableTaken(const TForm1& form, int rows);
// The write of the table into the sensor is waiting to begin.
bool TableWriteQueued(const TForm1& form);
// The main window's size.
std::pair<int, int> FormSize(const TForm1& form);
// Brings the tank tab, which holds the grid, to the front.
void ShowTankTab(TForm1& form);
// The tank table's grid.
TStringGrid& TankGrid(TForm1& form);
// Loads a table file into the table and the grid; false when it was not loaded.
bool LoadTableIntoGrid(TForm1& form, const std::string& path);
// The bus scan of from..to; false when it did not start.
bool StartBusScan(TForm1& form, int from, int to);
bool BusScanRunning(const TForm1& form);
// The share of one number of the scan: the pause before the request and its time-out.
int64_t BusScanProbeMs();
// Entries the exchange log holds, and its bound.
size_t ExchangeLogEntries(const TForm1& form);
size_t ExchangeLogCapacity(const TForm1& form);
// Shows the streamed readings in the exchange log and fills it to its bound with copies of the
// last reading it recorded (false when it has none), as hours of streaming would.
bool FillExchangeLogWithReadings(TForm1& form);
// The day's file of the exchange log and its size now.
std::string ExchangeLogDailyFile(const TForm1& form);

}  // namespace probe

}  // namespace lot5::bench
