// Several simulated sensors on one RS-485 line. Every sensor hears every request; answers
// that leave at the same moment collide, and the program receives the bytes of both mixed
// (a 0 bit of either sender wins, as on a line driven by two transmitters at once).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sensor_sim.h"

namespace lot5::sim {

class TSimBus {
 public:
  // `line` carries the bytes to the program and runs the scheduled calls.
  explicit TSimBus(ISimHost& line) : line_(line) {}
  TSimBus(const TSimBus&) = delete;
  TSimBus& operator=(const TSimBus&) = delete;

  // A new sensor on the line (number 1 and the default identity until changed).
  TSensorSimulator& Add();
  size_t Size() const { return taps_.size(); }
  TSensorSimulator& Sensor(size_t i) { return taps_[i]->Sim; }
  std::vector<TSensorSimulator*> Sensors();

  // Bytes written by the program; every sensor hears them.
  void Input(const uint8_t* data, size_t count, int64_t nowUs);
  void Input(const std::vector<uint8_t>& bytes, int64_t nowUs) {
    Input(bytes.data(), bytes.size(), nowUs);
  }
  // Answers that collided so far.
  uint64_t Collisions() const { return collisions_; }

 private:
  // One sensor's connection to the line.
  struct TTap : ISimHost {
    TTap(TSimBus& bus) : Bus(bus), Sim(*this) {}
    void At(int64_t atUs, std::function<void()> fn) override {
      Bus.line_.At(atUs, [this, atUs, fn = std::move(fn)] {
        Bus.nowUs_ = atUs;
        fn();
      });
    }
    void Output(const std::vector<uint8_t>& bytes) override { Bus.Output(bytes); }
    TSimBus& Bus;
    TSensorSimulator Sim;
  };
  void Output(const std::vector<uint8_t>& bytes);
  void Flush();

  ISimHost& line_;
  std::vector<std::unique_ptr<TTap>> taps_;
  // Frames complete at this moment, delivered together once every sender has spoken.
  std::vector<std::vector<uint8_t>> pending_;
  uint64_t collisions_ = 0;
  // The time of the call being run.
  int64_t nowUs_ = 0;
};

// The bytes two senders put on the line at once.
std::vector<uint8_t> Collide(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace lot5::sim
