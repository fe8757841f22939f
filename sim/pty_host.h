// Real time for the simulator: a pseudo-terminal whose far end the program opens as its
// serial port, and a poll loop that runs the simulator's scheduled calls on time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sensor_sim.h"

namespace lot5::sim {

class TPty {
 public:
  TPty() = default;
  ~TPty();
  TPty(const TPty&) = delete;
  TPty& operator=(const TPty&) = delete;

  // Opens a raw pseudo-terminal; the error text on failure.
  std::optional<std::string> Open();
  void Close();
  int MasterFd() const { return master_; }
  const std::string& SlavePath() const { return slavePath_; }
  // Writes without blocking; bytes that do not fit (nobody reads) are dropped.
  void Write(const uint8_t* data, size_t count);

 private:
  int master_ = -1;
  // Held open so the master never sees a hang-up while the program closes and reopens.
  int slave_ = -1;
  std::string slavePath_;
};

// Steady clock in microseconds.
int64_t MonotonicUs();

class TRealTimeHost : public ISimHost {
 public:
  explicit TRealTimeHost(TPty& pty) : pty_(pty) {}

  void At(int64_t atUs, std::function<void()> fn) override;
  void Output(const std::vector<uint8_t>& bytes) override;

  // Calls onReadable whenever fd has something to read (or has closed).
  void Watch(int fd, std::function<void()> onReadable);
  void Unwatch(int fd);
  // Runs the calls that are due, then waits at most maxWaitMs (-1: no limit) for input or
  // the next call, and handles what came.
  void RunOnce(int maxWaitMs);

  // Bytes read from the program, with the time they were read.
  std::function<void(const uint8_t*, size_t, int64_t)> OnInput;
  // Bytes written to the program, with the time they were written.
  std::function<void(const std::vector<uint8_t>&, int64_t)> OnOutput;

 private:
  void RunDue();

  struct Call {
    int64_t at;
    uint64_t seq;
    bool operator>(const Call& o) const { return std::tie(at, seq) > std::tie(o.at, o.seq); }
  };
  TPty& pty_;
  std::priority_queue<Call, std::vector<Call>, std::greater<Call>> queue_;
  std::map<uint64_t, std::function<void()>> calls_;
  uint64_t seq_ = 0;
  std::map<int, std::function<void()>> watched_;
};

}  // namespace lot5::sim
