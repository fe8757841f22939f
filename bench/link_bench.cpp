// Benchmark of the serial path over a pseudo-terminal, with the simulated sensor serving it.
// Prints figures and ratios; it asserts nothing.
//
//  (a) answer-to-next-request latency, against the 10 ms pause the protocol requires;
//  (b) a 254-row tank table written into the sensor by the finish of a tank calibration,
//      against 256 x 10 ms;
//  (c) CPU time per minute of streaming at 10 readings a second and resident memory after
//      start-up of the program, beside an empty Qt window built the same way;
//  (d) a 254-row tank table file loaded into the table and the grid of the real window,
//      against one render of the full grid.
//
// --soak SECONDS instead runs the program streaming at 10 readings a second for that long and
// prints its resident memory every minute, and the ratio of the last figure to the first.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/form.h"
#include "gui/event_wait.h"
#include "gui/main_window.h"
#include "gui/port_list.h"
#include "gui/qt_platform.h"
#include "pty_host.h"
#include "sensor_sim.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace lot5;
using gui::WaitFor;

namespace {

// One chunk of traffic as a host callback delivered it, with its time in microseconds. Command
// takes the third byte, and gives 0 for a chunk too short to have one.
struct Event {
  int64_t Us;
  bool FromProgram;
  std::vector<uint8_t> Bytes;
  uint8_t Command() const { return Bytes.size() > 2 ? Bytes[2] : 0; }
};

// The simulated sensor on a pty, served by its own thread; the link is made at start.
class SimServer {
 public:
  // Members are built in the order they are declared, not in the order written here: host_ takes
  // pty_ and sim_ takes host_, so their declarations have to stay in that order.
  explicit SimServer(fs::path link) : link_(std::move(link)), host_(pty_), sim_(host_) {}
  // Stops the thread first, since it still uses the members, then removes the link. A link that
  // was never made is no error here, because the error code is ignored.
  ~SimServer() {
    Stop();
    std::error_code ec;
    fs::remove(link_, ec);
  }
  sim::TSensorSimulator& Sim() { return sim_; }  // only while the thread is not running

  // Opens the pty, publishes its slave side under the link's path, sets the callbacks and only
  // then starts the thread. On false no thread is running. Settings made through Sim have to be
  // complete before this call, because from here on the simulator belongs to the thread.
  bool Start() {
    if (auto err = pty_.Open()) {
      std::cerr << *err << "\n";
      return false;
    }
    std::error_code ec;
    fs::create_directories(link_.parent_path(), ec);
    // An existing file or link at this path makes the call fail, so each server needs a path of
    // its own.
    fs::create_symlink(pty_.SlavePath(), link_, ec);
    if (ec) {
      std::cerr << "cannot link " << link_ << ": " << ec.message() << "\n";
      return false;
    }
    host_.OnInput = [this](const uint8_t* d, size_t n, int64_t t) {
      // Recording comes first so that the request stands before its answer in the list; the
      // pairing of answers with requests depends on that order.
      Record({t, true, {d, d + n}});
      sim_.Input(d, n, t);
    };
    host_.OnOutput = [this](const std::vector<uint8_t>& b, int64_t t) {
      // Command 7 marks a reading. The counter is separate from the list, so it also works for a
      // run that keeps no events.
      if (b.size() > 2 && b[2] == 7) ++readings_;
      Record({t, false, b});
    };
    // stop_ is looked at between calls of RunOnce, so Stop waits until the current call returns.
    thread_ = std::thread([this] {
      while (!stop_) host_.RunOnce(20);
    });
    return true;
  }
  // May be called more than once: the second call finds nothing to join. After it returns the
  // caller may read the simulator's state, as no other thread touches it any more.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Hands out a copy taken under the lock, so the caller can walk it while the thread goes on
  // appending. The copy grows with the run, which makes frequent calls costly in a long one.
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> l(mutex_);
    return events_;
  }
  // Reading frames sent so far.
  size_t Readings() const { return readings_; }
  // A long run keeps no record of the dialogue, only the count of readings.
  void KeepNoEvents() { keep_ = false; }

 private:
  // Runs on the server's thread, through the callbacks. Once keep_ is false chunks are dropped
  // before the lock is taken; those recorded earlier stay.
  void Record(Event e) {
    if (!keep_) return;
    std::lock_guard<std::mutex> l(mutex_);
    events_.push_back(std::move(e));
  }
  // Atomic because the server's thread raises it while the measuring thread reads it without the
  // mutex. keep_ and stop_ are atomic for the same reason.
  std::atomic<size_t> readings_{0};
  std::atomic<bool> keep_{true};
  fs::path link_;
  sim::TPty pty_;
  sim::TRealTimeHost host_;
  sim::TSensorSimulator sim_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  // Guarded by mutex_, and in order of arrival at the callbacks.
  std::vector<Event> events_;
};

// The tank tab's dialogs as a fitter answers them: the table file to continue from, and Yes to
// "Тарировка завершена?"; any other question is answered No.
class FitterDialogs : public IDialogs {
 public:
  void MessageBox(const std::string& t) override { std::cerr << "message: " << t << "\n"; }
  bool AskYesNo(const std::string&, const std::string& text) override {
    // The match is on the exact text, so a reworded question in the form would be answered No and
    // the calibration would not be finished.
    return text == "Тарировка завершена?";
  }
  void ShowError(const std::string& t) override { std::cerr << "error: " << t << "\n"; }
  std::optional<std::string> ChooseFile(const std::string&, const std::string&) override {
    return TableFile;
  }
  // To be set before the button that asks for a file is clicked; ChooseFile returns whatever it
  // holds at that moment.
  std::string TableFile;
};

// Declines everything: No to each question and no file chosen. Messages and errors go to stderr,
// so nothing waits for a user.
class NullDialogs : public IDialogs {
 public:
  void MessageBox(const std::string& t) override { std::cerr << "message: " << t << "\n"; }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void ShowError(const std::string& t) override { std::cerr << "error: " << t << "\n"; }
  std::optional<std::string> ChooseFile(const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

// The window layer's platform as the program builds it, for a program file `program` whose
// folder holds the ports.
struct QtPlatform {
  // ports is declared before port because port takes it when it is built, and platform comes last
  // because it is put together from the others. Reordering the members would hand over objects not
  // yet constructed.
  QtPlatform(IDialogs& dialogs, const fs::path& folder, const std::string& program)
      : ports(folder), port(ports), platform{clock, port, dialogs, ports, process, program} {}
  gui::QtClock clock;
  gui::SystemPortList ports;
  gui::QtSerialPort port;
  gui::QtProcess process;
  TPlatform platform;
};

fs::path MakeTempFolder(const char* tag) {
  std::string t =
      (fs::temp_directory_path() / (std::string("lot5-bench-") + tag + "-XXXXXX")).string();
  // The call replaces the X characters inside t itself, so the string returned below is the real
  // folder name.
  if (!::mkdtemp(t.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return t;
}

// All zero with a Count of 0 when there was nothing to summarise. The other figures carry the unit
// of the values passed in.
struct Stats {
  size_t Count = 0;
  double Min = 0, Median = 0, Mean = 0, P95 = 0, Max = 0;
};

// Takes the values by copy because it sorts them, and the caller's order stays as it was.
Stats Summarise(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.Count = v.size();
  s.Min = v.front();
  s.Max = v.back();
  // No averaging of the two middle values: for 10, 20, 30, 40 the median given is 30.
  s.Median = v[v.size() / 2];
  // Rounded down: 20 values give index 19, the largest, and 40 give index 38, the second largest.
  s.P95 = v[std::min(v.size() - 1, v.size() * 95 / 100)];
  s.Mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
  return s;
}

// (a) and (b): the core with the window layer's port and clock, in this process.
int RunLinkFigures() {
  // Runs the form against the simulated sensor through start-up, a table write and the return to
  // the stream, then works out both figures from the recorded events. Times are those of the
  // server's callbacks, not of the form. Returns non-zero when a step fails or the sensor ends up
  // with a different number of rows.
  const fs::path folder = MakeTempFolder("link");
  SimServer server(folder / "ports" / "COM1");
  // Has to come before Start, while the simulator is not yet used by the thread.
  server.Sim().Tank.SetVolume(125);
  if (!server.Start()) return 1;

  FitterDialogs dialogs;
  QtPlatform qt(dialogs, folder, (folder / "lot5").string());
  gui::QtClock& clock = qt.clock;
  gui::QtSerialPort& port = qt.port;
  TForm1 form(qt.platform);
  // The handlers have to be in place before FormCreate starts the form, or early timer ticks and
  // bytes would have nowhere to go.
  clock.SetHandler([&form](TimerId id) { form.OnTimer(id); });
  port.SetDataHandler([&form](const uint8_t* d, size_t n) { form.ApdComPort1TriggerAvail(d, n); });
  port.SetFailureHandler([&form](const std::string& r) { form.PortFailure(r); });
  form.FormCreate();
  // The wait runs the event loop, which the form's timers and port need in order to make progress;
  // a plain sleep would stall the dialogue.
  if (!WaitFor([&] { return form.Link.State() == TLinkState::lsPolling; }, 5000)) {
    std::cerr << "the stream did not start\n";
    return 1;
  }

  // 254 rows of descending frequency in a table file: the fitter continues the calibration
  // from it and finishes, and the procedure opens the write (10 l per 100 Hz: slope 6554).
  constexpr int kRows = 254;
  {
    std::string file = " 0\r\n 0\r\n 5 BENCH\r\n 0\r\n 0\r\n 10\r\n";
    char line[32];
    for (int i = 0; i < kRows; ++i) {
      // Row 0 reads "00000 0000 30000", row 1 "00010 0016 29900" and row 253 "02530 4048 04700".
      // The step is the same throughout: 10 more in the first column for 100 less in the last.
      std::snprintf(line, sizeof line, "%05d %04d %05d\r\n", 10 * i, 16 * i, 30000 - 100 * i);
      file += line;
    }
    dialogs.TableFile = (folder / "ТАБЛИЦЫ" / "T_BENCH.tar").string();
    std::ofstream(dialogs.TableFile, std::ios::binary) << file;
  }
  // The click asks for a file and gets TableFile from the dialogs, so the file has to be written
  // and named by now. The check below makes sure that all its rows arrived.
  form.TankTab.BitBtn6.Click();
  if (!form.TankProcedure.TankCalibrationActive() || form.TankTable.Table.PointCount != kRows) {
    std::cerr << "the table file was not taken: " << form.StatusLine.StaticText2.Caption() << "\n";
    return 1;
  }
  // The finish asks whether the calibration is complete, and FitterDialogs says Yes; any other
  // answer would leave the write unopened.
  form.TankTab.BitBtn9.Click();
  if (!form.Link.Asked(cmd::TableWrite)) {
    std::cerr << "the finish did not open the write: " << form.StatusLine.StaticText2.Caption() << "\n";
    return 1;
  }

  // Looks for the program's closing 27, the one whose fourth byte is 0, and then for a 27 from the
  // sensor after it. Earlier answers to 27 do not count, because endSent is still false when the
  // scan passes them. Each poll starts again from the first event.
  auto writeEnded = [&server] {
    bool endSent = false;
    for (const Event& e : server.Events()) {
      if (e.FromProgram && e.Command() == 27 && e.Bytes.size() > 3 && e.Bytes[3] == 0) {
        endSent = true;
      } else if (endSent && !e.FromProgram && e.Command() == 27) {
        return true;
      }
    }
    return false;
  };
  if (!WaitFor(writeEnded, 30000)) {
    std::cerr << "the table write did not end\n";
    return 1;
  }
  // The result is not checked: this only gives the read-back time to get into the record, and a
  // stream that stays away does not fail the run.
  WaitFor([&] { return form.Link.State() == TLinkState::lsPolling; }, 5000);
  port.Close();
  // Joining the thread comes before both reads below: the event list is then final, and the
  // simulator's table can be read without a lock.
  server.Stop();
  const std::vector<Event> events = server.Events();
  const size_t stored = server.Sim().State.Table.size();

  // (a) Every request that follows an answer other than a reading, paired with that answer.
  std::vector<double> latencies, writeLatencies;
  // -1 stands for not seen yet, so only the first match sets each of them.
  int64_t writeBegin = -1, writeEnd = -1;
  bool closingSent = false;
  // Points into events, which is const and outlives the loop. Null means that no answer is waiting
  // for a request.
  const Event* lastAnswer = nullptr;
  for (const Event& e : events) {
    // False for a chunk with no fourth byte as well, so such a 27 from the program counts as an
    // opening and not as a closing one.
    const bool arg0 = e.Bytes.size() > 3 && e.Bytes[3] == 0;
    if (!e.FromProgram) {
      // The acknowledgement of the closing 27 ends the write.
      if (e.Command() == 27 && closingSent && writeEnd < 0) writeEnd = e.Us;
      // A reading clears the waiting answer, because the sensor sends readings unasked. The
      // sequence answer, reading, request therefore gives no pair.
      lastAnswer = e.Command() == 7 ? nullptr : &e;
      continue;
    }
    if (e.Command() == 27 && !arg0 && writeBegin < 0) writeBegin = e.Us;
    if (e.Command() == 27 && arg0 && writeBegin >= 0) closingSent = true;
    if (lastAnswer) {
      // An answer at 1000 us followed by a request at 12500 us gives 11.5 ms.
      const double ms = static_cast<double>(e.Us - lastAnswer->Us) / 1000.0;
      latencies.push_back(ms);
      // Once the acknowledgement has set writeEnd, the requests of the read-back count only in the
      // overall latencies.
      if (writeBegin >= 0 && writeEnd < 0) writeLatencies.push_back(ms);
      // One answer makes at most one pair; a second request sent without an answer in between is
      // left out.
      lastAnswer = nullptr;
    }
  }

  const Stats a = Summarise(latencies);
  std::printf("(a) answer -> next request, %zu pairs (start-up, table write, read-back)\n",
              a.Count);
  std::printf("    min %.2f  median %.2f  mean %.2f  p95 %.2f  max %.2f ms\n", a.Min, a.Median,
              a.Mean, a.P95, a.Max);
  std::printf("    ratio to the required 10 ms pause: median %.3f, p95 %.3f, max %.3f\n",
              a.Median / 10, a.P95 / 10, a.Max / 10);

  const double writeMs = static_cast<double>(writeEnd - writeBegin) / 1000.0;
  // The sum of the gaps in which the sensor had answered and the program had not yet sent its next
  // request.
  const double programMs = std::accumulate(writeLatencies.begin(), writeLatencies.end(), 0.0);
  std::printf("(b) table of %d rows written: %zu rows stored by the sensor\n", kRows, stored);
  // The divisor is 256: the 254 rows plus the opening and the closing frame. The same 256 frames
  // at 10 ms each make the 2560 ms used below.
  std::printf(
      "    from 27 (begin) to the acknowledgement of 27 (end): %.1f ms, %.2f ms per frame\n",
      writeMs, writeMs / (kRows + 2));
  std::printf(
      "    ratio to 256 x 10 ms: %.3f; the program's own share (answer -> request) "
      "%.1f ms, ratio %.3f;\n    the rest is the simulated line (19200 baud) and the "
      "sensor's latency\n",
      writeMs / 2560.0, programMs, programMs / 2560.0);

  std::error_code ec;
  fs::remove_all(folder, ec);
  return stored == kRows ? 0 : 1;
}

// ---- (c)

struct Child {
  // Positive only while there is a child to stop; -1 after a failed start and after Stop.
  pid_t Pid = -1;
  // The read end of the child's output, owned by whoever holds the Child and closed by Stop; -1
  // without a pipe.
  int Out = -1;
};

// Starts args[0] with its input from /dev/null, its errors in the log and its output in the log or
// a pipe. A failure is reported only through a Pid of -1, so callers have to test it before they
// measure.
Child Spawn(const std::vector<std::string>& args, const fs::path& log, bool pipeOut) {
  Child c;
  int p[2] = {-1, -1};
  if (pipeOut && ::pipe2(p, O_CLOEXEC) != 0) return c;
  const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, devnull, 0);
  // dup2 leaves its copies without the close-on-exec flag, so the child keeps 0, 1 and 2 and loses
  // the descriptors they came from.
  posix_spawn_file_actions_adddup2(&fa, pipeOut ? p[1] : logFd, 1);
  posix_spawn_file_actions_adddup2(&fa, logFd, 2);
  // posix_spawn wants writable character pointers. They point into this copy, which is complete
  // before the first is taken and lives until the call returns.
  std::vector<std::string> a = args;
  std::vector<char*> argv;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  // The pid is not to be relied on after a failure, so it is set back to -1.
  if (posix_spawn(&c.Pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) c.Pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  ::close(logFd);
  ::close(devnull);
  if (pipeOut) {
    ::close(p[1]);
    c.Out = p[0];
  }
  return c;
}

// Blocks until the child has ended, and reaps it so that no zombie is left. A child that ignored
// SIGTERM would hold the caller here.
void Stop(Child& c) {
  // The guard matters: kill with -1 addresses every process the caller may signal.
  if (c.Pid > 0) {
    ::kill(c.Pid, SIGTERM);
    ::waitpid(c.Pid, nullptr, 0);
  }
  if (c.Out >= 0) ::close(c.Out);
  // The reset makes a second Stop on the same Child do nothing.
  c = {};
}

// CPU time of all the process's threads, in nanoseconds where the kernel keeps it so.
double CpuSeconds(pid_t pid) {
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  double total = 0;
  bool any = false;
  // With an error code passed, a process that is already gone yields an empty range and not an
  // exception. Threads that have ended no longer have an entry, so their time is missing from the
  // sum.
  for (const auto& t : fs::directory_iterator(tasks, ec)) {
    std::ifstream in(t.path() / "schedstat");
    unsigned long long ns = 0;
    if (in >> ns) {
      total += static_cast<double>(ns) / 1e9;
      any = true;
    }
  }
  // Without a single readable schedstat the coarser count below is used; the two are never mixed.
  if (any) return total;
  // Otherwise utime + stime (fields 14 and 15 of stat), in clock ticks.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(in)), {});
  // The name in brackets can contain spaces or brackets of its own. Skipping the last bracket and
  // the space after it lands on field 3, which is why the loop starts at 3.
  const auto close = s.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(s.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  // With 100 ticks a second, 250 ticks make 2.5 s.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    // The label is six characters long; atol skips the blanks after it and stops at the unit.
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Sleeps between tests and runs no Qt events, so it suits child processes and the server's thread,
// but not a form living in this process.
bool WaitUntil(const std::function<bool()>& cond, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// -1 marks a figure that was not obtained; main tests for it before it forms ratios.
struct Usage {
  long RssKb = -1;
  double CpuPerMinute = -1;
  size_t Readings = 0;
};

Usage MeasureProgram(const std::string& program, int seconds) {
  Usage u;
  const fs::path folder = MakeTempFolder("cpu");
  // The program finds its ports next to its own file, so it runs from a copy in the folder.
  std::error_code ec;
  // The copy puts the program beside the ports folder in which the server makes its link.
  fs::copy_file(program, folder / "lot5", ec);
  if (ec) {
    std::cerr << "cannot copy " << program << ": " << ec.message() << "\n";
    return u;
  }
  SimServer server(folder / "ports" / "COM1");
  server.Sim().Tank.SetVolume(125);
  // Set before Start, like the volume. A period of 100,000 us gives ten readings a second.
  server.Sim().Timing.StreamPeriodUs = 100'000;  // 10 readings a second
  if (!server.Start()) return u;
  Child c = Spawn({(folder / "lot5").string()}, folder / "lot5.log", false);
  // Counts from the recorded events, so KeepNoEvents must not be used on this server.
  auto readings = [&server] {
    size_t n = 0;
    for (const Event& e : server.Events()) n += !e.FromProgram && e.Command() == 7;
    return n;
  };
  if (c.Pid > 0 && WaitUntil([&] { return readings() > 0; }, 10000)) {
    // Taken as soon as the first reading is out, before the timed span, so it is the memory after
    // start-up and not after streaming.
    u.RssKb = RssKb(c.Pid);
    const size_t r0 = readings();
    const double cpu0 = CpuSeconds(c.Pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // Scaled to a minute: 0.5 s used in 20 s gives 1.5 s. seconds must not be 0, which main sees
    // to.
    u.CpuPerMinute = (CpuSeconds(c.Pid) - cpu0) * 60.0 / seconds;
    u.Readings = readings() - r0;
  } else {
    // The folder is kept on this path because the message points to the log inside it.
    std::cerr << "the program did not reach the stream; its output is in " << folder << "\n";
    Stop(c);
    return u;
  }
  Stop(c);
  server.Stop();
  fs::remove_all(folder, ec);
  return u;
}

// Waits for the window to report "shown" on its output, then takes the same two figures as for the
// program. If it never reports, the Usage keeps its -1 values.
Usage MeasureEmptyWindow(const std::string& program, int width, int height, int seconds) {
  Usage u;
  const fs::path folder = MakeTempFolder("empty");
  Child c =
      Spawn({program, std::to_string(width), std::to_string(height)}, folder / "out.log", true);
  std::string got;
  // The zero time-out keeps the test from blocking. Text gathers in got across calls, so a word
  // split between two reads is still found.
  auto shown = [&] {
    pollfd p{c.Out, POLLIN, 0};
    char buf[64];
    while (::poll(&p, 1, 0) > 0) {
      const ssize_t n = ::read(c.Out, buf, sizeof buf);
      // At the end of the output poll goes on reporting the descriptor as ready, so without this
      // exit the loop would never finish.
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got.find("shown") != std::string::npos;
  };
  if (c.Pid > 0 && WaitUntil(shown, 10000)) {
    u.RssKb = RssKb(c.Pid);
    const double cpu0 = CpuSeconds(c.Pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    u.CpuPerMinute = (CpuSeconds(c.Pid) - cpu0) * 60.0 / seconds;
  } else {
    std::cerr << "the empty window did not come up\n";
  }
  Stop(c);
  std::error_code ec;
  fs::remove_all(folder, ec);
  return u;
}

// The program (from a copy in a temporary folder) against the simulated sensor streaming 10
// readings a second, for `seconds`: resident memory and CPU time once the readings stream,
// after every minute and at the end.
int RunSoak(const std::string& program, int seconds) {
  // Samples the running program at 0, then every 60 s, and once more at the end if that falls
  // between. Returns non-zero when the program does not reach the stream or ends early; the folder
  // with its log then stays.
  const fs::path folder = MakeTempFolder("soak");
  std::error_code ec;
  fs::copy_file(program, folder / "lot5", ec);
  if (ec) {
    std::cerr << "cannot copy " << program << ": " << ec.message() << "\n";
    return 1;
  }
  SimServer server(folder / "ports" / "COM1");
  // Called before the first event, so the list stays empty however long the run. Progress is
  // followed through Readings instead.
  server.KeepNoEvents();
  server.Sim().Tank.SetVolume(125);
  server.Sim().Timing.StreamPeriodUs = 100'000;  // 10 readings a second
  if (!server.Start()) return 1;
  Child c = Spawn({(folder / "lot5").string()}, folder / "lot5.log", false);
  if (c.Pid <= 0 || !WaitUntil([&] { return server.Readings() > 0; }, 10000)) {
    std::cerr << "the program did not reach the stream; its output is in " << folder << "\n";
    Stop(c);
    return 1;
  }

  std::printf("soak: %d s of streaming at 10 readings a second\n", seconds);
  std::printf("%8s %12s %10s %14s\n", "time, s", "resident KiB", "readings", "CPU s/minute");
  const auto start = std::chrono::steady_clock::now();
  long first = -1, afterMinute = -1, last = -1;
  size_t readings0 = server.Readings();
  double cpu0 = CpuSeconds(c.Pid);
  int at = 0;
  // Prints what has changed since the previous sample, then makes this one the new base for
  // readings, CPU time and time. The very first call has no span behind it, and the test of t
  // against at avoids a division by zero.
  auto sample = [&](int t) {
    const long rss = RssKb(c.Pid);
    const size_t r = server.Readings();
    const double cpu = CpuSeconds(c.Pid);
    const double cpuPerMinute = t > at ? (cpu - cpu0) * 60.0 / (t - at) : 0.0;
    std::printf("%8d %12ld %10zu %14.3f\n", t, rss, r - readings0, cpuPerMinute);
    std::fflush(stdout);
    readings0 = r;
    cpu0 = cpu;
    at = t;
    if (first < 0) first = rss;
    if (t == 60) afterMinute = rss;
    last = rss;
  };
  sample(0);
  bool alive = true;
  // For 150 s the samples fall at 60, 120 and 150; for 45 s only at 45.
  for (int t = std::min(60, seconds); alive; t = std::min(t + 60, seconds)) {
    // Waiting for a moment counted from start keeps the time spent on sampling from adding up over
    // a long run.
    std::this_thread::sleep_until(start + std::chrono::seconds(t));
    // 0 means that the child is still running. Any other result may already have reaped it, so the
    // pid is dropped below and Stop neither signals nor waits for it.
    alive = ::waitpid(c.Pid, nullptr, WNOHANG) == 0;
    if (!alive) {
      std::printf("the program ended after %d s; its output is in %s\n", t, folder.c_str());
      c.Pid = -1;
      break;
    }
    sample(t);
    if (t == seconds) break;
  }
  Stop(c);
  server.Stop();
  if (!alive) return 1;
  std::printf("ratio of the last resident memory to the first: %.3f\n",
              static_cast<double>(last) / static_cast<double>(first));
  // With exactly 60 s the last sample is the one after the first minute, and the ratio would be 1
  // by construction.
  if (afterMinute > 0 && seconds > 60) {
    std::printf("ratio of the last to the one after the first minute: %.3f\n",
                static_cast<double>(last) / static_cast<double>(afterMinute));
  }
  fs::remove_all(folder, ec);
  return 0;
}

// Builds a form without starting or showing it and reads the size it was constructed with.
std::pair<int, int> FormSize() {
  NullDialogs dialogs;
  QtPlatform qt(dialogs, fs::temp_directory_path(), "lot5");
  TForm1 form(qt.platform);
  return {form.Form1.Width(), form.Form1.Height()};
}

// (d) Loading a table into the window's grid is one render of the grid, plus reading the file.
int RunTankLoadFigure() {
  // Compares a load from the file with writing the same cells directly into the model, round by
  // round, each ending in a painted grid. The window has to be visible first, since a hidden
  // widget is not painted.
  const fs::path folder = MakeTempFolder("tank");
  NullDialogs dialogs;
  QtPlatform qt(dialogs, folder, (folder / "lot5").string());
  TForm1 form(qt.platform);
  gui::MainWindow window(form);
  form.PageControl1.SetActivePage(&form.TankTab.TabSheet4);
  window.show();
  // The cast gives null if the control is shown by another kind of widget, and the test below
  // covers that too.
  auto* grid = qobject_cast<QTableWidget*>(window.WidgetFor(form.TankTab.StringGrid1));
  if (!grid || !WaitFor([&] { return grid->isVisible(); }, 5000)) {
    std::cerr << "the grid did not show\n";
    return 1;
  }

  std::string file = " 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n 10\r\n";
  for (int i = 0; i < kMaxTankPoints; ++i) {
    char row[32];
    // The first row is "00000 0100 30000" and the last, for i = 253, "02530 4148 04700".
    std::snprintf(row, sizeof row, "%05d %04d %05d\r\n", i * 10, 100 + i * 16, 30000 - i * 100);
    file += row;
  }
  const fs::path path = folder / "T_bench.tar";
  std::ofstream(path, std::ios::binary) << file;

  TStringGrid& model = form.TankTab.StringGrid1;
  // Both measurements start from a grid with every data cell empty and end painted.
  const auto emptyGrid = [&] {
    {
      // Ends with the inner block, so the batch is closed before the repaint that follows it.
      TControl::TUpdate batch(model);
      for (int r = 1; r < model.RowCount(); ++r) {
        for (int c = 0; c < model.ColCount(); ++c) model.SetCell(c, r, "");
      }
    }
    grid->viewport()->repaint();
  };
  emptyGrid();
  // This untimed load is the one whose result is checked; the timed ones below rely on the same
  // file.
  if (form.TankFile.LoadTankFileIntoGrid(path.string()) != TTankLoad::Loaded) {
    std::cerr << "the table file did not load\n";
    return 1;
  }
  // Filled row by row from row 1; the timed render reads it back with a running index, so both
  // loops have to keep the same order.
  std::vector<std::string> loaded;
  for (int r = 1; r < model.RowCount(); ++r) {
    for (int c = 0; c < model.ColCount(); ++c) loaded.push_back(model.Cell(c, r));
  }

  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  std::vector<double> loads, renders, ratios;
  for (int round = 0; round < 40; ++round) {
    emptyGrid();
    auto t0 = Clock::now();
    form.TankFile.LoadTankFileIntoGrid(path.string());
    // Painting at once keeps the drawing inside the timed span.
    grid->viewport()->repaint();
    const double load = ms(Clock::now() - t0);

    emptyGrid();
    t0 = Clock::now();
    {
      TControl::TUpdate batch(model);
      size_t i = 0;
      for (int r = 1; r < model.RowCount(); ++r) {
        for (int c = 0; c < model.ColCount(); ++c) model.SetCell(c, r, loaded[i++]);
      }
    }
    grid->viewport()->repaint();
    const double render = ms(Clock::now() - t0);
    loads.push_back(load);
    renders.push_back(render);
    // Dividing within the round compares two times taken close together, so drift over the 40
    // rounds weighs less.
    ratios.push_back(load / render);
  }
  const Stats l = Summarise(loads), r = Summarise(renders), q = Summarise(ratios);
  std::printf(
      "(d) a %d-row table file loaded into the table and the grid of the window, %zu rounds\n",
      kMaxTankPoints, l.Count);
  std::printf("    load:                       median %.2f ms, p95 %.2f ms\n", l.Median, l.P95);
  std::printf("    one render of the full grid: median %.2f ms, p95 %.2f ms\n", r.Median, r.P95);
  std::printf("    ratio load / render: median %.2f (should stay within 2)\n", q.Median);
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}

}  // namespace

// Reads the options, then runs the chosen figures one after the other and joins their results into
// the exit code. --soak comes before all the others.
int main(int argc, char** argv) {
  int seconds = 20, soakSeconds = 0;
  bool onlyLink = false, onlyUsage = false, onlyGrid = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Without a value after it the option falls through to the usage text and exit code 2. Text
    // that is not a number becomes 0 and is raised to 1, so later divisions by seconds are
    // defined.
    if (a == "--seconds" && i + 1 < argc) {
      seconds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--link-only") {
      onlyLink = true;
    } else if (a == "--usage-only") {
      onlyUsage = true;
    } else if (a == "--grid-only") {
      onlyGrid = true;
    } else if (a == "--soak" && i + 1 < argc) {
      soakSeconds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::cout << "Usage: lot5_bench [--seconds N] [--link-only | --usage-only | --grid-only]"
                   " | --soak N\n"
                   "  --seconds N   length of the CPU measurement of each program (default 20)\n"
                   "  --soak N      stream for N seconds, resident memory every minute\n";
      return a == "--help" ? 0 : 2;
    }
  }
  // The program and the reference window are drawn offscreen unless told otherwise.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A write to a pipe whose reader has gone then returns an error instead of ending the benchmark.
  signal(SIGPIPE, SIG_IGN);
  // Widgets for (d).
  QApplication app(argc, argv);
  if (soakSeconds > 0) return RunSoak(LOT5_PROGRAM_PATH, soakSeconds);

  int rc = 0;
  if (onlyGrid) return RunTankLoadFigure();
  if (!onlyUsage) rc |= RunLinkFigures();
  if (!onlyLink) {
    // A reference window of the program window's size.
    const auto [width, height] = FormSize();
    std::printf("(c) %d s of streaming, scaled to a minute; platform %s\n", seconds,
                qgetenv("QT_QPA_PLATFORM").constData());
    // The two programs are measured one after the other, so neither takes CPU from the other.
    const Usage p = MeasureProgram(LOT5_PROGRAM_PATH, seconds);
    const Usage e = MeasureEmptyWindow(LOT5_EMPTY_WINDOW_PATH, width, height, seconds);
    std::printf(
        "    program:      CPU %.3f s per minute (%zu readings, %.1f a second), "
        "resident %ld KiB after start-up\n",
        p.CpuPerMinute, p.Readings, static_cast<double>(p.Readings) / seconds, p.RssKb);
    std::printf("    empty window: CPU %.3f s per minute, resident %ld KiB\n", e.CpuPerMinute,
                e.RssKb);
    // A CPU figure of 0 cannot be a divisor and -1 means not measured; in both cases at most the
    // memory ratio is printed.
    if (p.RssKb > 0 && e.RssKb > 0 && e.CpuPerMinute > 0) {
      std::printf("    ratio program / empty window: CPU %.2f, memory %.2f\n",
                  p.CpuPerMinute / e.CpuPerMinute,
                  static_cast<double>(p.RssKb) / static_cast<double>(e.RssKb));
    } else if (p.RssKb > 0 && e.RssKb > 0) {
      std::printf(
          "    ratio program / empty window: memory %.2f (the empty window used no "
          "measurable CPU)\n",
          static_cast<double>(p.RssKb) / static_cast<double>(e.RssKb));
    }
    // 1.5 s of CPU in a minute is 2.5 % of one core.
    std::printf("    CPU share of one core while streaming: program %.3f %%\n",
                p.CpuPerMinute / 60.0 * 100.0);
    // A failed program measurement changes the exit code; a failed reference window only costs the
    // ratio.
    if (p.RssKb < 0) rc = 1;
  }
  if (!onlyLink && !onlyUsage) rc |= RunTankLoadFigure();
  return rc;
}
