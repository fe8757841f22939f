// A small scripted sensor for core tests: answers requests after a fixed latency and streams
// readings after command 7. The full simulator lives in sim/; this one keeps unit tests
// independent of it and lets a test script exact statuses and bytes.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "support/fakes.h"

namespace lot5::test {

struct SensorParams {
  uint8_t Id1 = 5, Id2 = 12;
  uint16_t Id3 = 345;
  uint16_t FMax = 30000, FMin = 1200;
  uint8_t PollMode = 1;
  uint8_t ModeFlags = 0;
  int8_t Temperature = 20;
  uint16_t FEmpty = 20000, FFull = 5000;
  uint8_t FormAndVersion = 0;

  std::vector<uint8_t> Payload() const {
    return {Id1,
            Id2,
            static_cast<uint8_t>(Id3),
            static_cast<uint8_t>(Id3 >> 8),
            static_cast<uint8_t>(FMax),
            static_cast<uint8_t>(FMax >> 8),
            static_cast<uint8_t>(FMin),
            static_cast<uint8_t>(FMin >> 8),
            PollMode,
            ModeFlags,
            static_cast<uint8_t>(Temperature),
            static_cast<uint8_t>(FEmpty),
            static_cast<uint8_t>(FEmpty >> 8),
            static_cast<uint8_t>(FFull),
            static_cast<uint8_t>(FFull >> 8),
            0,
            FormAndVersion,
            0};
  }
};

inline std::vector<uint8_t> ReadingPayload(int8_t temperature, uint16_t level, uint16_t freq) {
  return {static_cast<uint8_t>(temperature), static_cast<uint8_t>(level),
          static_cast<uint8_t>(level >> 8), static_cast<uint8_t>(freq),
          static_cast<uint8_t>(freq >> 8)};
}

class ScriptedSensor {
 public:
  explicit ScriptedSensor(Harness& h, uint8_t address = 1) : Address(address), h_(h) {
    h_.Port.OnWrite = [this](const std::vector<uint8_t>& b) { OnRequest(b); };
  }

  uint8_t Address;
  SensorParams Params;
  int LatencyMs = 5;
  int StreamPeriodMs = 100;
  bool Silent = false;
  // Command 19 makes later parameter answers report PollMode 1.
  bool Command19SetsPollMode = true;
  // Scripted statuses per command, used up front to back; 0 when none is left.
  std::map<int, std::deque<uint8_t>> Statuses;
  // Answers with a damaged checksum, counted down per answer.
  int BadChecksums = 0;
  uint16_t Level = 500, Frequency = 15000;
  int8_t Temperature = 21;
  std::vector<std::vector<uint8_t>> Requests;  // every request addressed to this sensor

  bool Streaming() const { return streaming_; }
  void StopStream() {
    ++streamGen_;
    streaming_ = false;
  }

 private:
  void Send(uint8_t command, const std::vector<uint8_t>& payload, int64_t at) {
    auto frame = Harness::Answer(Address, command, payload);
    if (BadChecksums > 0) {
      --BadChecksums;
      frame.back() ^= 0xFF;
    }
    h_.Deliver(frame, at);
  }

  void OnRequest(const std::vector<uint8_t>& b) {
    StopStream();
    if (Silent || b.size() < 4 || b[1] != Address) return;
    Requests.push_back(b);
    const int64_t at = h_.Clock.Now() + LatencyMs;
    const uint8_t cmd = b[2];
    if (cmd == 5) {
      Send(5, Params.Payload(), at);
    } else if (cmd == 7) {
      streaming_ = true;
      ScheduleReading(at, streamGen_);
    } else {
      uint8_t status = 0;
      auto& q = Statuses[cmd];
      if (!q.empty()) {
        status = q.front();
        q.pop_front();
      }
      if (cmd == 19 && status == 0 && Command19SetsPollMode) Params.PollMode = 1;
      if (cmd == 3 && status == 0) Address = b[3];
      if (cmd == 30 && status == 0) {
        Params.ModeFlags = static_cast<uint8_t>((Params.ModeFlags & ~2) | (b[3] ? 2 : 0));
      }
      Send(cmd, {status}, at);
    }
  }

  void ScheduleReading(int64_t at, uint64_t gen) {
    h_.Clock.Post(at, [this, gen] {
      if (gen != streamGen_ || Silent) return;
      Send(7, ReadingPayload(Temperature, Level, Frequency), h_.Clock.Now());
      ScheduleReading(h_.Clock.Now() + StreamPeriodMs, gen);
    });
  }

  Harness& h_;
  bool streaming_ = false;
  uint64_t streamGen_ = 0;
};

}  // namespace lot5::test
