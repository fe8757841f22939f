// (c) CPU time per minute of streaming at 10 readings a second and resident memory after
// start-up of the program, beside an empty Qt window of its size built the same way.
#include <poll.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "app/form.h"
#include "benchmarks.h"

namespace lot5::bench {

namespace {

// The value -1 marks a figure that was not measured; RunUsageFigures tests for it before dividing
// and for its exit status.
struct Usage {
  long RssKb = -1;
  double CpuPerMinute = -1;
  size_t Readings = 0;
};

// Measures from the first reading on, so start-up work stays out of the CPU figure. An early
// return leaves the -1 defaults, and the folder stays for its log.
Usage MeasureProgram(const std::string& program, int seconds) {
  Usage u;
  const fs::path folder = MakeTempFolder("cpu");
  // The program finds its ports next to its own file, so it runs from a copy in the folder.
  std::error_code ec;
  fs::copy_file(program, folder / "lot5", ec);
  if (ec) {
    std::cerr << "cannot copy " << program << ": " << ec.message() << "\n";
    return u;
  }
  SimServer server(folder / "ports" / "COM1");
  server.Sim().Tank.SetVolume(125);
  server.Sim().Timing.StreamPeriodUs = 100'000;  // 10 readings a second
  if (!server.Start()) return u;
  Child c = Spawn({(folder / "lot5").string()}, folder / "lot5.log", false);
  // Counts the sensor's frames with command 7 by walking the whole event list on each call. That
  // work is done in the benchmark's process, so it does not enter the child's CPU time.
  auto readings = [&server] {
    size_t n = 0;
    for (const Event& e : server.Events()) n += !e.FromProgram && e.Command() == 7;
    return n;
  };
  if (c.Pid > 0 && WaitUntil([&] { return readings() > 0; }, 10000)) {
    u.RssKb = RssKb(c.Pid);
    const size_t r0 = readings();
    const double cpu0 = CpuSeconds(c.Pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // Scaled to a minute: 0.4 s of CPU over 20 s gives 0.4 * 60 / 20 = 1.2.
    u.CpuPerMinute = (CpuSeconds(c.Pid) - cpu0) * 60.0 / seconds;
    u.Readings = readings() - r0;
  } else {
    std::cerr << "the program did not reach the stream; its output is in " << folder << "\n";
    Stop(c);
    return u;
  }
  Stop(c);
  server.Stop();
  fs::remove_all(folder, ec);
  return u;
}

// The window program gets its size as arguments and reports on its output that it is up. The same
// sleep and scaling as in MeasureProgram keep the two figures comparable.
Usage MeasureEmptyWindow(const std::string& program, int width, int height, int seconds) {
  Usage u;
  const fs::path folder = MakeTempFolder("empty");
  Child c =
      Spawn({program, std::to_string(width), std::to_string(height)}, folder / "out.log", true);
  std::string got;
  // The zero time-out keeps each check from blocking, so WaitUntil can apply its own limit. Text
  // gathers in got across calls, so "sho" and "wn" arriving in separate reads still match.
  auto shown = [&] {
    pollfd p{c.Out, POLLIN, 0};
    char buf[64];
    while (::poll(&p, 1, 0) > 0) {
      const ssize_t n = ::read(c.Out, buf, sizeof buf);
      // At end of output poll keeps reporting the descriptor as ready, so without this exit the
      // loop would spin.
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

// Builds the real form just to read its size, which needs the QApplication that main creates
// first. The form is declared last and so destroyed before the platform and dialogs it was given.
std::pair<int, int> FormSize() {
  NullDialogs dialogs;
  QtPlatform qt(dialogs, fs::temp_directory_path(), "lot5");
  TForm1 form(qt.platform);
  return probe::FormSize(form);
}

}  // namespace

int RunUsageFigures(int seconds) {
  // A reference window of the program window's size.
  const auto [width, height] = FormSize();
  std::printf("(c) %d s of streaming, scaled to a minute; platform %s\n", seconds,
              qgetenv("QT_QPA_PLATFORM").constData());
  // The two programs run one after the other, so neither takes CPU time from the other's
  // measurement.
  const Usage p = MeasureProgram(LOT5_PROGRAM_PATH, seconds);
  const Usage e = MeasureEmptyWindow(LOT5_EMPTY_WINDOW_PATH, width, height, seconds);
  std::printf(
      "    program:      CPU %.3f s per minute (%zu readings, %.1f a second), "
      "resident %ld KiB after start-up\n",
      p.CpuPerMinute, p.Readings, static_cast<double>(p.Readings) / seconds, p.RssKb);
  std::printf("    empty window: CPU %.3f s per minute, resident %ld KiB\n", e.CpuPerMinute,
              e.RssKb);
  // An idle window may show 0 s of CPU, and a failed one -1; neither can serve as a divisor.
  // Memory is still compared when both sizes are known.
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
  // A figure of 1.2 s per minute is 1.2 / 60 * 100 = 2 % of a core.
  std::printf("    CPU share of one core while streaming: program %.3f %%\n",
              p.CpuPerMinute / 60.0 * 100.0);
  // Failure to measure the empty window costs the ratios but does not change the status.
  return p.RssKb < 0 ? 1 : 0;
}

}  // namespace lot5::bench
