/*
 * Serves the simulated sensor from its own thread behind a link that the program opens as a port,
 * starts and measures child processes, and turns the benchmarks' requests into calls on the form.
 * The serving thread writes the record of the dialogue under a mutex, and the benchmark's thread
 * takes copies of it. A SimServer runs once: set up the simulator, call Start, read Events or
 * Readings, then Stop.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <numeric>
#include <sstream>

#include "app/form.h"
#include "gui/event_wait.h"

extern char** environ;

namespace lot5::bench {

// ---- The simulated sensor

SimServer::~SimServer() {
  // The thread uses the other members, so it must be joined before they go; destroying a joinable
  // std::thread would also end the process.
  Stop();
  std::error_code ec;
  fs::remove(link_, ec);
}

bool SimServer::Start() {
  if (auto err = pty_.Open()) {
    std::cerr << *err << "\n";
    return false;
  }
  std::error_code ec;
  fs::create_directories(link_.parent_path(), ec);
  // An existing path is not replaced: a link left at the same place makes Start fail here, before
  // any thread exists.
  fs::create_symlink(pty_.SlavePath(), link_, ec);
  if (ec) {
    std::cerr << "cannot link " << link_ << ": " << ec.message() << "\n";
    return false;
  }
  // Both handlers are set before the thread starts. Input is recorded before the simulator gets
  // it, so a request stands ahead of any answer it causes, as PairAnswersWithRequests needs.
  host_.OnInput = [this](const uint8_t* d, size_t n, int64_t t) {
    Record({t, true, {d, d + n}});
    sim_.Input(d, n, t);
  };
  host_.OnOutput = [this](const std::vector<uint8_t>& b, int64_t t) {
    // Byte 2 is the command and 7 marks a reading. Counting here, outside Record, keeps Readings
    // right after KeepNoEvents.
    if (b.size() > 2 && b[2] == 7) ++readings_;
    Record({t, false, b});
  };
  thread_ = std::thread([this] {
    while (!stop_) host_.RunOnce(20);
  });
  return true;
}

void SimServer::Stop() {
  // Nothing sets stop_ back to false, so a later Start would serve nothing. A second Stop is
  // harmless, because a joined thread is no longer joinable.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::vector<Event> SimServer::Events() {
  std::lock_guard<std::mutex> l(mutex_);
  return events_;
}

void SimServer::Record(Event e) {
  if (!keep_) return;
  std::lock_guard<std::mutex> l(mutex_);
  events_.push_back(std::move(e));
}

// ---- Dialogs

void FitterDialogs::MessageBox(const std::string& t) {
  std::cerr << "message: " << t << "\n";
}

bool FitterDialogs::AskYesNo(const std::string&, const std::string& text) {
  return text == "Тарировка завершена?";
}

void FitterDialogs::ShowError(const std::string& t) {
  std::cerr << "error: " << t << "\n";
}

void NullDialogs::MessageBox(const std::string& t) {
  std::cerr << "message: " << t << "\n";
}

void NullDialogs::ShowError(const std::string& t) {
  std::cerr << "error: " << t << "\n";
}

// ---- Folders and statistics

fs::path MakeTempFolder(const char* tag) {
  std::string t =
      (fs::temp_directory_path() / (std::string("lot5-bench-") + tag + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so t holds the real folder name afterwards.
  if (!::mkdtemp(t.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return t;
}

// Takes a copy because it sorts; empty input gives all zeros.
Stats Summarise(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.Count = v.size();
  s.Min = v.front();
  s.Max = v.back();
  // With an even count this is the upper of the two middle values: of 4, the third.
  s.Median = v[v.size() / 2];
  // The index is rounded down: 50 values give 47, the 48th smallest. Up to 20 values P95 equals
  // Max, and up to 100 values P99 does.
  s.P95 = v[std::min(v.size() - 1, v.size() * 95 / 100)];
  s.P99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  s.Mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
  return s;
}

// ---- Child processes

Child Spawn(const std::vector<std::string>& args, const fs::path& log, bool pipeOut) {
  Child c;
  int p[2] = {-1, -1};
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copies made by adddup2 at
  // 0, 1 and 2 stay open there.
  if (pipeOut && ::pipe2(p, O_CLOEXEC) != 0) return c;
  const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, devnull, 0);
  posix_spawn_file_actions_adddup2(&fa, pipeOut ? p[1] : logFd, 1);
  posix_spawn_file_actions_adddup2(&fa, logFd, 2);
  // argv needs writable char pointers, so it points into this copy, which must live until
  // posix_spawn returns. args must not be empty, and its first item is a path: PATH is not
  // searched.
  std::vector<std::string> a = args;
  std::vector<char*> argv;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  if (posix_spawn(&c.Pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) c.Pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  ::close(logFd);
  ::close(devnull);
  // The parent gives up its write end, or a reader of Out would never see the end of the output
  // after the child exits.
  if (pipeOut) {
    ::close(p[1]);
    c.Out = p[0];
  }
  return c;
}

void Stop(Child& c) {
  // The check matters: kill with a pid of -1 would signal every process the user may signal.
  if (c.Pid > 0) {
    ::kill(c.Pid, SIGTERM);
    ::waitpid(c.Pid, nullptr, 0);
  }
  if (c.Out >= 0) ::close(c.Out);
  // Back to -1 in both fields, so a second Stop does nothing.
  c = {};
}

// Nanoseconds where the kernel keeps them per thread, else clock ticks.
double CpuSeconds(pid_t pid) {
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  double total = 0;
  // Tells a process that has used no time yet from one whose schedstat cannot be read.
  bool any = false;
  for (const auto& t : fs::directory_iterator(tasks, ec)) {
    std::ifstream in(t.path() / "schedstat");
    unsigned long long ns = 0;
    if (in >> ns) {
      total += static_cast<double>(ns) / 1e9;
      any = true;
    }
  }
  if (any) return total;
  // Otherwise utime + stime (fields 14 and 15 of stat), in clock ticks.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(in)), {});
  // The command name stands in parentheses and may itself hold spaces or a ')', so the fields are
  // counted from the last one. In "42 (a b) S 1", close + 2 lands on "S", field 3, where the loop
  // starts.
  const auto close = s.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(s.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    // atol skips the blanks after the label and stops at the unit.
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// The condition is tested before the clock, so one that already holds succeeds even with ms at 0.
bool WaitUntil(const std::function<bool()>& cond, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// ---- The program probe: the only code here that names the form's members.

namespace probe {

// The handlers go in before FormCreate, so that no timer or byte it brings about finds them unset.
// They hold a reference to the form, which must outlive any event they deliver.
void StartForm(TForm1& form, gui::QtClock& clock, gui::QtSerialPort& port) {
  clock.SetHandler([&form](TimerId id) { form.OnTimer(id); });
  port.SetDataHandler([&form](const uint8_t* d, size_t n) { form.ApdComPort1TriggerAvail(d, n); });
  port.SetFailureHandler([&form](const std::string& r) { form.PortFailure(r); });
  form.FormCreate();
}

bool StartBusScan(TForm1& form, int from, int to) {
  // Start returns a text that is empty when the scan has begun.
  return form.BusScan.Start(from, to).empty();
}

bool BusScanRunning(const TForm1& form) {
  return form.BusScan.Running();
}

int64_t BusScanProbeMs() {
  return TBusScan::ProbeMs();
}

size_t ExchangeLogEntries(const TForm1& form) {
  return form.ExchangeLog.Entries().size();
}

size_t ExchangeLogCapacity(const TForm1& form) {
  return form.ExchangeLog.Capacity();
}

bool FillExchangeLogWithReadings(TForm1& form) {
  TExchangeLog& log = form.ExchangeLog;
  // This setting stays changed after the return; RunExchangeLogFigure sets it again for each
  // measurement.
  log.SetHideStreamed(false);
  // A reference, not a copy: the wait and the fill loop both watch the log itself grow.
  const auto& entries = log.Entries();
  // Wait for a reading of the stream to copy.
  if (!gui::WaitFor(
          [&] {
            return !entries.empty() && entries.back().Command == cmd::StartPolling &&
                   entries.back().Direction == TLogDirection::Received;
          },
          3000)) {
    return false;
  }
  TFrameEvent reading;
  reading.Bytes = entries.back().Bytes();
  reading.Command = cmd::StartPolling;
  reading.Verdict = TFrameVerdict::Answer;
  while (entries.size() < log.Capacity()) log.Frame(reading);
  // Written out now, so that the fill's own output is not left to the measurements that follow.
  log.FlushDailyFile();
  return true;
}

std::string ExchangeLogDailyFile(const TForm1& form) {
  const TDailyLogFile* file = form.ExchangeLog.DailyFile();
  // With no daily file the path is empty; RunExchangeLogFigure then gets an error from file_size
  // and prints no growth.
  return file ? file->Path() : std::string();
}

bool IsStreaming(const TForm1& form) {
  return form.Link.State() == TLinkState::lsPolling;
}

std::string StatusText(const TForm1& form) {
  return form.StatusLine.StaticText2.Caption();
}

void ContinueTankCalibration(TForm1& form) {
  form.TankTab.BitBtn6.Click();
}

void FinishTankCalibration(TForm1& form) {
  // Rig in bench/assistant.cpp clicks this same button to start a calibration, so call this only
  // while one is in progress.
  form.TankTab.BitBtn9.Click();
}

bool TableTaken(const TForm1& form, int rows) {
  // The row count alone would not do, since a table can be loaded with no calibration in progress.
  return form.TankProcedure.TankCalibrationActive() && form.TankTable.Table.PointCount == rows;
}

bool TableWriteQueued(const TForm1& form) {
  return form.Link.Asked(cmd::TableWrite);
}

std::pair<int, int> FormSize(const TForm1& form) {
  return {form.Form1.Width(), form.Form1.Height()};
}

void ShowTankTab(TForm1& form) {
  form.PageControl1.SetActivePage(&form.TankTab.TabSheet4);
}

TStringGrid& TankGrid(TForm1& form) {
  return form.TankTab.StringGrid1;
}

bool LoadTableIntoGrid(TForm1& form, const std::string& path) {
  return form.TankFile.LoadTankFileIntoGrid(path) == TTankLoad::Loaded;
}

}  // namespace probe

}  // namespace lot5::bench
