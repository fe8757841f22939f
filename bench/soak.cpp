// --soak: the program (from a copy in a temporary folder) against the simulated sensor
// streaming 10 readings a second, for `seconds`: resident memory and CPU time once the readings
// stream, after every minute and at the end, and the ratio of the last figure to the first.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "benchmarks.h"

namespace lot5::bench {

// Startup counts as done when the first reading arrives, within 10 s, so the sample at 0 s already
// describes a streaming program. The runs that fail after the copy leave the folder in place,
// because the messages point to the log in it; only a completed run deletes it.
int RunSoak(const std::string& program, int seconds) {
  const fs::path folder = MakeTempFolder("soak");
  std::error_code ec;
  fs::copy_file(program, folder / "lot5", ec);
  if (ec) {
    std::cerr << "cannot copy " << program << ": " << ec.message() << "\n";
    return 1;
  }
  SimServer server(folder / "ports" / "COM1");
  // This run needs just the counter behind Readings(), not the list of events.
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
  // Each row covers the span since the previous sample, whose values are kept in readings0, cpu0
  // and at. With 90 s the last span is 30 s, so 0.5 s of CPU there prints as 0.5 * 60 / 30 = 1.0.
  // At time 0 there is no span, and the guard avoids dividing by zero.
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
  // For 150 s the samples fall at 60, 120 and 150; for 20 s there is one, at 20. Sleeping until a
  // time counted from start keeps the cost of sampling from adding up as drift.
  for (int t = std::min(60, seconds); alive; t = std::min(t + 60, seconds)) {
    std::this_thread::sleep_until(start + std::chrono::seconds(t));
    // With WNOHANG, 0 means the child is still running. Any other result ends the soak with status
    // 1.
    alive = ::waitpid(c.Pid, nullptr, WNOHANG) == 0;
    if (!alive) {
      std::printf("the program ended after %d s; its output is in %s\n", t, folder.c_str());
      // The child is already reaped, so its number could pass to another process before Stop runs.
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
  // At exactly 60 s both figures would be the same sample.
  if (afterMinute > 0 && seconds > 60) {
    std::printf("ratio of the last to the one after the first minute: %.3f\n",
                static_cast<double>(last) / static_cast<double>(afterMinute));
  }
  fs::remove_all(folder, ec);
  return 0;
}

}  // namespace lot5::bench
