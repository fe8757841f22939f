#include "sim_bus.h"

#include <algorithm>

namespace lot5::sim {

std::vector<uint8_t> Collide(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<uint8_t> out(std::max(a.size(), b.size()), 0xFF);
  for (size_t i = 0; i < out.size(); ++i) {
    if (i < a.size()) out[i] &= a[i];
    if (i < b.size()) out[i] &= b[i];
  }
  return out;
}

TSensorSimulator& TSimBus::Add() {
  taps_.push_back(std::make_unique<TTap>(*this));
  return taps_.back()->Sim;
}

std::vector<TSensorSimulator*> TSimBus::Sensors() {
  std::vector<TSensorSimulator*> out;
  for (auto& t : taps_) out.push_back(&t->Sim);
  return out;
}

void TSimBus::Input(const uint8_t* data, size_t count, int64_t nowUs) {
  for (auto& t : taps_) t->Sim.Input(data, count, nowUs);
}

void TSimBus::Output(const std::vector<uint8_t>& bytes) {
  // Calls due at one moment run in the order they were made, so a flush asked now runs after
  // every other sender's frame due now.
  if (pending_.empty()) line_.At(nowUs_, [this] { Flush(); });
  pending_.push_back(bytes);
}

void TSimBus::Flush() {
  if (pending_.empty()) return;
  std::vector<uint8_t> bytes = pending_.front();
  for (size_t i = 1; i < pending_.size(); ++i) bytes = Collide(bytes, pending_[i]);
  if (pending_.size() > 1) ++collisions_;
  pending_.clear();
  line_.Output(bytes);
}

}  // namespace lot5::sim
