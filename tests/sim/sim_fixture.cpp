/*
 * Wires the fake port to the simulated sensor and back, so that a write by the program leads to a
 * data event on its form once the shared virtual clock reaches the answer's time.
 */
#include "sim_fixture.h"

namespace lot5::test {

SimHarness::SimHarness()
    : Host(H.Clock,
           [this](const std::vector<uint8_t>& bytes) {
             // A closed port hears nothing; the bytes are lost on the line.
             if (!H.Port.IsOpen()) return;
             ++Deliveries;
             H.Form().ApdComPort1TriggerAvail(bytes.data(), bytes.size());
           }),
      Sensor(Host) {
  H.Port.OnWrite = [this](const std::vector<uint8_t>& block) {
    Sensor.Input(block, H.Clock.Now() * 1000);
  };
}

TForm1& SimHarness::Start() {
  return H.Start();
}

bool SimHarness::RunUntilStreaming(int64_t limitMs) {
  return RunUntil(
      [this] {
        // LastReading() must be tested before it is dereferenced; comparing the caption with it
        // rejects a panel that still shows another frequency.
        return Form().Link.State() == TLinkState::lsPolling && Sensor.LastReading() &&
               Form().StatusPanel.StaticText21.Caption() ==
                   std::to_string(Sensor.LastReading()->Frequency);
      },
      limitMs);
}

std::vector<int> SimHarness::SentCommandsFrom(size_t index) const {
  std::vector<int> out;
  for (size_t i = index; i < H.Port.Sent.size(); ++i) {
    const auto& b = H.Port.Sent[i].Bytes;
    // Byte 2 is the command; a frame too short to have one is listed as -1.
    out.push_back(b.size() > 2 ? b[2] : -1);
  }
  return out;
}

}  // namespace lot5::test
