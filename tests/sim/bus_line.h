// The program on a simulated bus of several sensors, in virtual time: what reaches the port
// goes to every sensor on the line, and what they send reaches the program while its port is
// open.
#pragma once

#include "sim_bus.h"
#include "sim_fixture.h"

namespace lot5::test {

class BusLine {
 public:
  BusLine()
      : Host(H.Clock,
             [this](const std::vector<uint8_t>& bytes) {
               if (H.Port.IsOpen()) H.Form().ApdComPort1TriggerAvail(bytes.data(), bytes.size());
             }),
        Bus(Host) {
    H.Port.OnWrite = [this](const std::vector<uint8_t>& block) {
      Bus.Input(block, H.Clock.Now() * 1000);
    };
  }
  TForm1& StartStreaming() {
    H.Start();
    EXPECT_TRUE(RunUntilStreaming());
    return H.Form();
  }
  bool RunUntilStreaming() {
    return H.Clock.RunUntilCondition(
        [this] { return H.Form().Link.State() == TLinkState::lsPolling; }, 5000);
  }

  Harness H;
  TVirtualSimHost Host;
  sim::TSimBus Bus;
};

}  // namespace lot5::test
