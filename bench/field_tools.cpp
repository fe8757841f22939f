// (e) The bus scan of all 256 numbers on the simulated line, against 256 x (the pause before a
// request + the read-parameters time-out). (f) The exchange log at 10 readings a second, each
// one an entry, filled to its bound first: the CPU time with the log window against the same
// streaming without it, then the process's resident memory every minute with the window open,
// flat while the log stays at its bound.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/form.h"
#include "benchmarks.h"
#include "gui/event_wait.h"
#include "gui/exchange_log_window.h"
#include "gui/main_window.h"

namespace lot5::bench {

namespace {

double SelfCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for ms.
void Spend(int ms) {
  gui::WaitFor([] { return false; }, ms);
}

}  // namespace

int RunBusScanFigure() {
  const fs::path folder = MakeTempFolder("scan");
  SimServer server(folder / "ports" / "COM1");
  server.Sim().Tank.SetVolume(125);
  if (!server.Start()) return 1;
  NullDialogs dialogs;
  QtPlatform qt(dialogs, folder, (folder / "lot5").string());
  TForm1 form(qt.platform);
  probe::StartForm(form, qt.clock, qt.port);
  if (!gui::WaitFor([&] { return probe::IsStreaming(form); }, 5000)) {
    std::cerr << "the stream did not start\n";
    return 1;
  }
  const auto t0 = std::chrono::steady_clock::now();
  if (!probe::StartBusScan(form, 0, 255)) {
    std::cerr << "the scan did not start\n";
    return 1;
  }
  const int64_t floorMs = 256 * probe::BusScanProbeMs();
  if (!gui::WaitFor([&] { return !probe::BusScanRunning(form); }, static_cast<int>(floorMs * 2))) {
    std::cerr << "the scan did not end\n";
    return 1;
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const bool back = gui::WaitFor([&] { return probe::IsStreaming(form); }, 5000);
  std::printf(
      "(e) bus scan of 0..255: %.0f ms; 256 x %lld ms = %lld ms; ratio %.4f (at most 1.05)"
      "%s\n",
      ms, static_cast<long long>(probe::BusScanProbeMs()), static_cast<long long>(floorMs),
      ms / static_cast<double>(floorMs),
      back ? "; the stream is back" : "; the stream did NOT come back");
  server.Stop();
  std::error_code ec;
  fs::remove_all(folder, ec);
  return back ? 0 : 1;
}

int RunExchangeLogFigure(int minutes, int cpuSeconds) {
  const fs::path folder = MakeTempFolder("log");
  SimServer server(folder / "ports" / "COM1");
  server.Sim().Tank.SetVolume(125);
  server.Sim().Timing.StreamPeriodUs = 100'000;  // 10 readings a second
  server.KeepNoEvents();
  if (!server.Start()) return 1;
  NullDialogs dialogs;
  QtPlatform qt(dialogs, folder, (folder / "lot5").string());
  TForm1 form(qt.platform);
  // The program's own window, as the program streams with it.
  gui::MainWindow mainWindow(form);
  probe::StartForm(form, qt.clock, qt.port);
  mainWindow.show();
  if (!gui::WaitFor([&] { return probe::IsStreaming(form); }, 5000)) {
    std::cerr << "the stream did not start\n";
    return 1;
  }
  // The worst case: every reading an entry, the log already at its bound (hours of streaming).
  const long rssBefore = RssKb(::getpid());
  if (!probe::FillExchangeLogWithReadings(form)) {
    std::cerr << "no reading reached the log\n";
    return 1;
  }
  const long rssFull = RssKb(::getpid());
  std::printf(
      "(f) exchange log at 10 readings a second, bound %zu entries\n"
      "    filled to its bound: resident %ld KiB before, %ld KiB after (%.0f bytes an entry)\n",
      probe::ExchangeLogCapacity(form), rssBefore, rssFull,
      static_cast<double>(rssFull - rssBefore) * 1024.0 /
          static_cast<double>(probe::ExchangeLogCapacity(form)));
  // The same streaming without the window and with it, in turns, so a change in what else
  // the machine does weighs on both alike.
  gui::ExchangeLogWindow window(form.ExchangeLog);
  window.show();
  // Its first layout of the full log once, then the steady state is measured.
  Spend(2000);
  window.hide();
  constexpr int kTurns = 4;
  const int turnMs = std::max(1000, cpuSeconds * 1000 / kTurns);
  const auto measure = [&](bool hidden) {
    form.ExchangeLog.SetHideStreamed(hidden);
    double cpuWithout = 0, cpuWith = 0;
    size_t readingsWithout = 0, readingsWith = 0;
    for (int turn = 0; turn < 2 * kTurns; ++turn) {
      const bool open = turn % 2 == 1;
      if (open) window.show();
      Spend(500);  // the change settles
      const double cpu0 = SelfCpuSeconds();
      const size_t r0 = server.Readings();
      Spend(turnMs);
      (open ? cpuWith : cpuWithout) += SelfCpuSeconds() - cpu0;
      (open ? readingsWith : readingsWithout) += server.Readings() - r0;
      if (open) window.hide();
    }
    const double span = kTurns * turnMs / 60'000.0;  // minutes measured each way
    const double without = cpuWithout / span, with = cpuWith / span;
    std::printf(
        "    CPU per minute of streaming, %s, the main window open (this process, the\n"
        "    simulator's thread included; %d turns of %d s each way):\n"
        "    without the log window %.3f s (%zu readings), with it %.3f s (%zu readings);"
        " ratio %.3f (at most 1.2)\n",
        hidden ? "readings counted (the default)" : "every reading shown", kTurns,
        turnMs / 1000, without, readingsWithout, with, readingsWith, with / without);
    std::fflush(stdout);
  };
  measure(true);
  measure(false);
  window.show();

  // Resident memory every minute with the window open, the log at its bound throughout.
  const std::string dayFile = probe::ExchangeLogDailyFile(form);
  std::error_code ec;
  const auto fileAtStart = fs::file_size(dayFile, ec);
  long first = -1, last = -1;
  for (int m = 1; m <= minutes; ++m) {
    Spend(60'000);
    last = RssKb(::getpid());
    if (first < 0) first = last;
    std::printf("    minute %2d: resident %ld KiB, log %zu entries%s\n", m, last,
                probe::ExchangeLogEntries(form),
                probe::ExchangeLogEntries(form) >= probe::ExchangeLogCapacity(form)
                    ? " (at its bound)"
                    : "");
    std::fflush(stdout);
  }
  std::printf(
      "    resident memory, last minute / first minute at the bound: %.4f (within 1 %%: %s)\n",
      static_cast<double>(last) / static_cast<double>(first),
      std::abs(static_cast<double>(last - first)) <= 0.01 * static_cast<double>(first) ? "yes"
                                                                                      : "no");
  const auto fileAtEnd = fs::file_size(dayFile, ec);
  if (!ec) {
    std::printf("    the day's file grew by %.0f KiB in %d minutes\n",
                static_cast<double>(fileAtEnd - fileAtStart) / 1024.0, minutes);
  }
  window.close();
  server.Stop();
  fs::remove_all(folder, ec);
  return 0;
}

}  // namespace lot5::bench
