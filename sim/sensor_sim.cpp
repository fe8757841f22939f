#include "sensor_sim.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace lot5::sim {

namespace {
constexpr int kMaxTableRows = 254;

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Low byte first, as U16 reads it: 345 goes out as 59 01 in hex.
void PutU16(std::vector<uint8_t>& f, uint16_t v) {
  f.push_back(static_cast<uint8_t>(v & 0xFF));
  f.push_back(static_cast<uint8_t>(v >> 8));
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : bytes) {
    if (!s.empty()) s += ' ';
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}
}  // namespace

// Works from the lowest bit up, with the polynomial reflected to 0x8C and a start value of 0. The
// single byte 0x01 gives 0x5E.
uint8_t SimCrc8(const uint8_t* bytes, size_t count) {
  uint8_t crc = 0;
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    for (int bit = 0; bit < 8; ++bit) {
      const bool mix = (crc ^ b) & 1;
      crc >>= 1;
      if (mix) crc ^= 0x8C;
      b >>= 1;
    }
  }
  return crc;
}

// Requests carry no length of their own, so Input relies on this table to find the end of a frame.
// A new command needs an entry here as well as a case in Execute; without the entry its frame is
// dropped at the third byte.
int RequestPayloadLength(uint8_t command) {
  switch (command) {
    case cmd::ReadParameters:
    case cmd::StartPolling:
      return 0;
    case cmd::SetAddress:
    case cmd::SetOutputForm:
    case cmd::SetPollMode:
    case cmd::TableWrite:
    case cmd::SetCodeRange:
    case cmd::SetAveraging:
      return 1;
    case cmd::WriteFullFrequency:
    case cmd::WriteEmptyFrequency:
    case cmd::Access:
      return 2;
    case cmd::WriteTablePoint:
      return 6;
    default:
      return -1;
  }
}

uint8_t TSensorState::ModeFlags() const {
  // Bit 0 is UoutOff, bit 1 LongAveraging and bits 2-3 the code range: range 2 with long averaging
  // gives 8 + 2 = 10.
  return static_cast<uint8_t>((UoutOff ? 1 : 0) | (LongAveraging ? 2 : 0) | ((CodeRange & 3) << 2));
}

uint8_t TSensorState::FormAndVersion() const {
  // The form takes bit 0 and the version the seven bits above it: version 21 with form 1 gives 43.
  return static_cast<uint8_t>((OutputForm & 1) | ((Version & 0x7F) << 1));
}

TSensorSimulator::TSensorSimulator(ISimHost& host) : host_(host) {}

void TSensorSimulator::Trace(const std::string& text) {
  if (OnTrace) OnTrace(text);
}

void TSensorSimulator::Input(const uint8_t* data, size_t count, int64_t nowUs) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = data[i];
    // Bytes follow each other on the line at the baud rate.
    const int64_t arrival = std::max(nowUs, inLineFreeUs_) + Timing.ByteUs();
    inLineFreeUs_ = arrival;
    // Tested before the byte is used, so a byte that follows a long gap can itself start a new
    // frame.
    if (!rx_.empty() && arrival - rxLastByteUs_ > Timing.InterByteResetUs) rx_.clear();
    rxLastByteUs_ = arrival;

    if (rx_.empty()) {
      if (b == kRequestStart) rx_.push_back(b);
      continue;
    }
    rx_.push_back(b);
    if (rx_.size() == 3) {
      const int len = RequestPayloadLength(b);
      if (len < 0) {
        Trace("unknown command " + std::to_string(b) + ", frame dropped");
        rx_.clear();
        continue;
      }
      // Start, address and command, then the payload and the checksum: a table point makes 3 + 6 +
      // 1 = 10 bytes. The sum is at least 4, so a frame cannot count as complete on the byte that
      // sets it.
      rxExpected_ = 3 + static_cast<size_t>(len) + 1;
    }
    if (rx_.size() >= 3 && rx_.size() == rxExpected_) {
      std::vector<uint8_t> frame;
      // The swap empties the receiver at once, so the next request can be gathered before this one
      // is handled.
      frame.swap(rx_);
      host_.At(arrival, [this, frame = std::move(frame), arrival]() mutable {
        Handle(std::move(frame), arrival);
      });
    }
  }
}

void TSensorSimulator::Handle(std::vector<uint8_t> frame, int64_t atUs) {
  if (SimCrc8(frame.data(), frame.size() - 1) != frame.back()) {
    if (OnTrace) Trace("request with a bad checksum ignored: " + Hex(frame));
    return;
  }
  if (frame[1] != State.Address) {
    Trace("request for number " + std::to_string(frame[1]) + " ignored");
    return;
  }
  const uint8_t command = frame[2];
  requests_.push_back({atUs, frame});
  if (OnTrace) Trace("request " + Hex(frame));
  // Any request addressed to this sensor ends the reading stream.
  if (streaming_) Trace("stream stopped");
  streaming_ = false;
  ++streamGeneration_;

  if (Faults.IgnoreRequests.Applies(command)) {
    Faults.IgnoreRequests.Use();
    Trace("request left unanswered (fault)");
    return;
  }
  if (auto answer = Execute(frame, atUs))
    Transmit(std::move(*answer), atUs + AnswerLatencyUs(command));
}

uint64_t TSensorSimulator::Draw() {
  // splitmix64: the same draws on every platform for a seed.
  uint64_t z = (Faults.Random += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int64_t TSensorSimulator::AnswerLatencyUs(uint8_t command) {
  const TLateAnswers& late = Faults.Late;
  if (!late.Applies(command)) return Timing.AnswerLatencyUs;
  const int64_t spread = std::max<int64_t>(late.MaxUs - late.MinUs, 0);
  const int64_t us = late.MinUs + static_cast<int64_t>(Draw() % static_cast<uint64_t>(spread + 1));
  if (OnTrace) Trace("answer late by " + std::to_string(us) + " us (fault)");
  return us;
}

std::optional<std::vector<uint8_t>> TSensorSimulator::Execute(const std::vector<uint8_t>& frame,
                                                              int64_t atUs) {
  Tank.Advance(atUs);
  const uint8_t command = frame[2];
  const uint8_t* p = frame.data() + 3;
  const bool isAck = command != cmd::ReadParameters && command != cmd::StartPolling;
  if (isAck && Faults.Refuse.Applies(command)) {
    Faults.Refuse.Use();
    return Ack(command, 1);
  }
  auto refuseIfLocked = [&]() -> std::optional<std::vector<uint8_t>> {
    if (Locked()) return Ack(command, 1);
    return std::nullopt;
  };

  switch (command) {
    case cmd::SetAddress: {
      if (auto r = refuseIfLocked()) return r;
      auto ack = Ack(cmd::SetAddress, 0);  // from the old number
      State.Address = p[0];
      return ack;
    }
    case cmd::SetOutputForm:
      if (auto r = refuseIfLocked()) return r;
      if (p[0] > 1) return Ack(cmd::SetOutputForm, 1);
      State.OutputForm = p[0];
      return Ack(cmd::SetOutputForm, 0);
    case cmd::ReadParameters:
      return Parameters();
    case cmd::StartPolling:
      if (State.PollMode != 1) {
        Trace("stream not started: poll mode " + std::to_string(State.PollMode));
        return std::nullopt;
      }
      StartStream(atUs);
      return std::nullopt;
    case cmd::WriteFullFrequency:
    case cmd::WriteEmptyFrequency: {
      if (auto r = refuseIfLocked()) return r;
      uint16_t value = U16(p);
      if (Faults.MisStore.Applies(command)) {
        Faults.MisStore.Use();
        value = static_cast<uint16_t>(value + 1);
        Trace("stored " + std::to_string(value) + " instead of " + std::to_string(U16(p)));
      }
      (command == cmd::WriteFullFrequency ? State.FFull : State.FEmpty) = value;
      return Ack(command, 0);
    }
    case cmd::Access: {
      const bool ok =
          p[0] == State.AccessCode && p[1] == AccessKeyByte(static_cast<uint8_t>(State.Id3 & 0xFF));
      State.AccessGranted = ok;
      return Ack(cmd::Access, ok ? 0 : 1);
    }
    case cmd::SetPollMode:
      if (State.Command19SetsPollMode) State.PollMode = p[0];
      return Ack(cmd::SetPollMode, 0);
    case cmd::WriteTablePoint:
      if (auto r = refuseIfLocked()) return r;
      if (!State.TableWriteOpen ||
          State.TableBeingWritten.size() >= static_cast<size_t>(kMaxTableRows)) {
        return Ack(cmd::WriteTablePoint, 1);
      }
      State.TableBeingWritten.push_back({U16(p), U16(p + 2), U16(p + 4)});
      return Ack(cmd::WriteTablePoint, 0);
    case cmd::TableWrite:
      if (auto r = refuseIfLocked()) return r;
      if (p[0] == 1) {
        State.TableWriteOpen = true;
        State.TableBeingWritten.clear();
        return Ack(cmd::TableWrite, 0);
      }
      if (p[0] == 0 && State.TableWriteOpen) {
        State.TableWriteOpen = false;
        State.Table = State.TableBeingWritten;
        return Ack(cmd::TableWrite, 0);
      }
      return Ack(cmd::TableWrite, 1);
    case cmd::SetCodeRange:
      if (auto r = refuseIfLocked()) return r;
      if (p[0] > 2) return Ack(cmd::SetCodeRange, 1);
      State.CodeRange = p[0];
      return Ack(cmd::SetCodeRange, 0);
    case cmd::SetAveraging:
      if (auto r = refuseIfLocked()) return r;
      if (p[0] > 1) return Ack(cmd::SetAveraging, 1);
      State.LongAveraging = p[0] == 1;
      return Ack(cmd::SetAveraging, 0);
    default:
      return std::nullopt;
  }
}

std::vector<uint8_t> TSensorSimulator::Ack(uint8_t command, uint8_t status) const {
  return {kResponseStart, State.Address, command, status};
}

std::vector<uint8_t> TSensorSimulator::Parameters() const {
  // The order is fixed: FMax goes before FMin and FEmpty before FFull. The result has 21 bytes,
  // and Transmit adds the checksum.
  std::vector<uint8_t> f{kResponseStart, State.Address, cmd::ReadParameters, State.Id1, State.Id2};
  PutU16(f, State.Id3);
  PutU16(f, State.FMax);
  PutU16(f, State.FMin);
  f.push_back(State.PollMode);
  f.push_back(State.ModeFlags());
  f.push_back(static_cast<uint8_t>(State.Temperature));
  PutU16(f, State.FEmpty);
  PutU16(f, State.FFull);
  f.push_back(0);
  f.push_back(State.FormAndVersion());
  f.push_back(0);
  return f;
}

uint16_t TSensorSimulator::LevelFieldFor(uint16_t frequency) const {
  if (State.OutputForm == 0) {
    return static_cast<uint16_t>(
        LevelCodeFor(frequency, State.FEmpty, State.FFull, State.CodeRange));
  }
  // Litres: interpolate the stored table by frequency.
  if (State.Table.empty()) return 0;
  // Sorted in a copy, so rows may be written in any order and the stored table keeps its own.
  // Outside the table the end volumes hold.
  std::vector<TStoredPoint> rows = State.Table;
  std::sort(rows.begin(), rows.end(),
            [](const TStoredPoint& a, const TStoredPoint& b) { return a.Frequency < b.Frequency; });
  double litres;
  if (frequency <= rows.front().Frequency) {
    litres = rows.front().Volume;
  } else if (frequency >= rows.back().Frequency) {
    litres = rows.back().Volume;
  } else {
    size_t i = 1;
    while (rows[i].Frequency < frequency) ++i;
    const TStoredPoint& a = rows[i - 1];
    const TStoredPoint& b = rows[i];
    // The search leaves a.Frequency < frequency <= b.Frequency, so the divisor is above zero even
    // with duplicate rows. Between 10000 with 400 litres and 20000 with 0, a frequency of 12500
    // gives t = 0.25 and 300 litres.
    const double t = (frequency - a.Frequency) / static_cast<double>(b.Frequency - a.Frequency);
    litres = a.Volume + t * (b.Volume - a.Volume);
  }
  return static_cast<uint16_t>(std::clamp(std::lround(litres), 0L, 16383L));
}

TReadingRecord TSensorSimulator::CurrentReading() const {
  const auto f = static_cast<uint16_t>(std::clamp(std::lround(Tank.Frequency()), 0L, 65535L));
  return {0, State.Temperature, LevelFieldFor(f), f};
}

void TSensorSimulator::StartStream(int64_t atUs) {
  streaming_ = true;
  const uint64_t generation = ++streamGeneration_;
  const int64_t first = atUs + AnswerLatencyUs(cmd::StartPolling);
  Trace("stream started");
  host_.At(first, [this, generation, first] { StreamTick(generation, first); });
}

void TSensorSimulator::StreamTick(uint64_t generation, int64_t atUs) {
  if (!streaming_ || generation != streamGeneration_) return;
  Tank.Advance(atUs);
  const uint16_t f = Tank.SampleFrequency();
  std::vector<uint8_t> frame{kResponseStart, State.Address, cmd::StartPolling,
                             static_cast<uint8_t>(State.Temperature)};
  PutU16(frame, LevelFieldFor(f));
  PutU16(frame, f);
  Transmit(std::move(frame), atUs);
  // The next frame keeps to the period, whatever the line did with this one.
  const int64_t next = atUs + Timing.StreamPeriodUs;
  host_.At(next, [this, generation, next] { StreamTick(generation, next); });
}

void TSensorSimulator::Transmit(std::vector<uint8_t> frame, int64_t atUs) {
  const uint8_t command = frame[2];
  if (command == cmd::StartPolling && Faults.BadLevel.Applies(command)) {
    Faults.BadLevel.Use();
    frame[5] |= 0x40;  // level code + 16384
  }
  if (Faults.ForeignAddress >= 0) frame[1] = static_cast<uint8_t>(Faults.ForeignAddress);
  uint8_t crc = SimCrc8(frame.data(), frame.size());
  if (Faults.BadChecksum.Applies(command)) {
    Faults.BadChecksum.Use();
    crc ^= 0x55;
  } else if (Faults.DamagedShare > 0 &&
             (Faults.DamagedCommand < 0 || Faults.DamagedCommand == command) &&
             static_cast<double>(Draw() >> 11) * 0x1.0p-53 < Faults.DamagedShare) {
    if (OnTrace) Trace("checksum damaged (random fault)");
    crc ^= 0x55;
  }
  frame.push_back(crc);

  if (Faults.SilentAfterFrames == 0) {
    Faults.Silent = true;
    Faults.SilentAfterFrames = -1;
    Trace("fallen silent");
  } else if (Faults.SilentAfterFrames > 0) {
    --Faults.SilentAfterFrames;
  }
  if (Faults.Silent) {
    if (OnTrace) Trace("silent, not sent: " + Hex(frame));
    return;
  }

  std::vector<uint8_t> wire;
  for (int i = 0; i < Faults.GarbageBytes; ++i) {
    garbageState_ = garbageState_ * 1103515245u + 12345u;
    uint8_t g = static_cast<uint8_t>(garbageState_ >> 16);
    if (g == kResponseStart) g = 0x00;  // noise must not look like the start of a frame
    wire.push_back(g);
  }
  wire.insert(wire.end(), frame.begin(), frame.end());

  const size_t pieces =
      std::clamp<size_t>(static_cast<size_t>(std::max(1, Faults.SplitPieces)), 1, wire.size());
  int64_t t = std::max(atUs, outLineFreeUs_);
  size_t begin = 0;
  for (size_t i = 0; i < pieces; ++i) {
    const size_t end = wire.size() * (i + 1) / pieces;
    std::vector<uint8_t> piece(wire.begin() + static_cast<long>(begin),
                               wire.begin() + static_cast<long>(end));
    t += static_cast<int64_t>(piece.size()) * Timing.ByteUs();
    host_.At(t, [this, piece = std::move(piece)] { host_.Output(piece); });
    begin = end;
    if (i + 1 < pieces) t += Faults.SplitGapUs;
  }
  outLineFreeUs_ = t;
  ++framesSent_;
  if (OnTrace) Trace("answer " + Hex(frame));
  if (command == cmd::StartPolling) {
    lastReading_ = TReadingRecord{t, static_cast<int8_t>(frame[3]), U16(frame.data() + 4),
                                  U16(frame.data() + 6)};
  }
}

}  // namespace lot5::sim
