// The core against the simulated sensor in virtual time: the harness's TForm1, virtual clock
// and fake port, with the simulator answering every block the program writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sensor_sim.h"
#include "support/fakes.h"

namespace lot5::test {

// Runs the simulator's scheduled work on the harness's virtual clock. Times are rounded up to
// whole milliseconds, the clock's grain, so nothing arrives before the line could carry it.
class TVirtualSimHost : public sim::ISimHost {
 public:
  TVirtualSimHost(TVirtualClock& clock, std::function<void(const std::vector<uint8_t>&)> deliver)
      : clock_(clock), deliver_(std::move(deliver)) {}
  void At(int64_t atUs, std::function<void()> fn) override {
    clock_.Post((atUs + 999) / 1000, std::move(fn));
  }
  void Output(const std::vector<uint8_t>& bytes) override { deliver_(bytes); }

 private:
  TVirtualClock& clock_;
  std::function<void(const std::vector<uint8_t>&)> deliver_;
};

// The simulator alone on a virtual clock, with every piece it sends recorded.
struct RecordedSim {
  struct Piece {
    int64_t Ms;
    std::vector<uint8_t> Data;
  };
  TVirtualClock Clock;
  std::vector<Piece> Out;
  TVirtualSimHost Host{Clock,
                       [this](const std::vector<uint8_t>& b) { Out.push_back({Clock.Now(), b}); }};
  sim::TSensorSimulator Sim{Host};
};

class SimHarness {
 public:
  SimHarness();

  // Configure Sensor (state, tank, faults) first; this builds the form and runs its creation.
  TForm1& Start();
  TForm1& Form() { return H.Form(); }
  TVirtualClock& Clock() { return H.Clock; }

  // Runs virtual time until cond holds; false if limitMs passed first.
  bool RunUntil(const std::function<bool()>& cond, int64_t limitMs) {
    return H.Clock.RunUntilCondition(cond, limitMs);
  }
  void RunFor(int64_t ms) { H.Clock.RunFor(ms); }
  // Runs until readings stream and the panel shows one (link state lsPolling).
  bool RunUntilStreaming(int64_t limitMs = 2000);

  // Commands the program sent, from the index-th frame on.
  std::vector<int> SentCommandsFrom(size_t index) const;
  size_t SentCount() const { return H.Port.Sent.size(); }

  Harness H;
  TVirtualSimHost Host;
  sim::TSensorSimulator Sensor;
  // Data-available events delivered to the program.
  int Deliveries = 0;
};

}  // namespace lot5::test
