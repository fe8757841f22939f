// The sensor's side of the serial dialogue, with the state a real sensor keeps, a tank to
// measure and switchable faults. It never sleeps and owns no thread: the host schedules its
// work and carries its bytes, in virtual time (tests) or in real time (the pty program).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/protocol.h"
#include "tank_model.h"

namespace lot5::sim {

// CRC-8/MAXIM, bitwise; kept apart from the program's own so each checks the other.
uint8_t SimCrc8(const uint8_t* bytes, size_t count);

class ISimHost {
 public:
  virtual ~ISimHost() = default;
  // Calls fn at time atUs (microseconds on the host's clock), or at once if that has passed.
  // Calls due at the same time run in the order they were made.
  virtual void At(int64_t atUs, std::function<void()> fn) = 0;
  // The bytes have just arrived, complete, at the program's end of the line.
  virtual void Output(const std::vector<uint8_t>& bytes) = 0;
};

struct TStoredPoint {
  uint16_t Frequency = 0;
  uint16_t Volume = 0;
  uint16_t Slope = 0;
  bool operator==(const TStoredPoint&) const = default;
};

// What the sensor keeps.
struct TSensorState {
  uint8_t Address = 1;  // RS-485 number
  uint8_t Id1 = 5;
  uint8_t Id2 = 12;
  uint16_t Id3 = 345;
  uint16_t FMin = 1200;
  uint16_t FMax = 32767;
  uint8_t PollMode = 1;
  bool Command19SetsPollMode = true;  // false: 19 is acknowledged but changes nothing
  bool UoutOff = false;
  bool LongAveraging = false;  // 25 s instead of 12 s
  uint8_t CodeRange = 2;       // 0 1024, 1 2048, 2 4096, 3 invalid
  uint8_t OutputForm = 0;      // 0 level code, 1 litres
  uint8_t Version = 0;         // 0..127; 21 reads 2.1
  int8_t Temperature = 20;
  uint16_t FEmpty = 28000;
  uint16_t FFull = 8000;
  uint8_t AccessCode = kDefaultAccessCode;
  bool WritesNeedAccess = false;  // refuse changes until command 16 was accepted
  bool AccessGranted = false;
  std::vector<TStoredPoint> Table;  // the tank table in force
  std::vector<TStoredPoint> TableBeingWritten;
  bool TableWriteOpen = false;

  uint8_t ModeFlags() const;
  uint8_t FormAndVersion() const;
};

struct TLineTiming {
  int Baud = 19200;                // 10 bits a byte on the line
  int64_t AnswerLatencyUs = 1500;  // from the request's last byte to the answer's first
  // Between reading frames. Each reading restarts the program's 100 ms scheduler tick, so at
  // 100 ms or less the readings would keep its requests waiting for ever in real time.
  int64_t StreamPeriodUs = 125'000;
  int64_t InterByteResetUs = 20'000;  // a gap this long discards a partial request
  int64_t ByteUs() const { return (10'000'000 + Baud / 2) / Baud; }
};

// A fault that applies Count more times (negative: always; 0: off), to one command or,
// with Command -1, to any.
struct TCountedFault {
  int Count = 0;
  int Command = -1;
  bool Applies(uint8_t command) const { return Count != 0 && (Command < 0 || Command == command); }
  void Use() {
    if (Count > 0) --Count;
  }
};

// Answers to one command (or, with Command -1, to every request) leave after a latency drawn
// evenly from MinUs..MaxUs instead of the line's own; MinUs < 0: off.
struct TLateAnswers {
  int Command = -1;
  int64_t MinUs = -1;
  int64_t MaxUs = -1;
  bool Applies(uint8_t command) const {
    return MinUs >= 0 && (Command < 0 || Command == command);
  }
};

struct TFaults {
  bool Silent = false;           // sends nothing (still hears)
  int SilentAfterFrames = -1;    // sends this many more frames, then falls silent
  TCountedFault IgnoreRequests;  // requests heard but left unanswered
  TCountedFault Refuse;          // acknowledgements with status 1, nothing changed
  TCountedFault BadChecksum;     // frames sent with a damaged checksum
  TCountedFault BadLevel;        // readings with a level code of 16384 or more
  // Writes of F2 or F1 (11, 12) acknowledged with status 0 but stored one higher.
  TCountedFault MisStore;
  int GarbageBytes = 0;     // bytes of noise before every frame
  int SplitPieces = 1;      // every frame sent in this many pieces...
  int64_t SplitGapUs = 0;   // ...with this pause between them
  int ForeignAddress = -1;  // answers carry this address instead of the own one
  TLateAnswers Late;
  // Each frame (of DamagedCommand, or of any with -1) leaves with a damaged checksum with
  // this probability, drawn afresh for each.
  double DamagedShare = 0;
  int DamagedCommand = -1;
  // The state of the draws of Late and DamagedShare: the same seed, the same faults.
  uint64_t Random = 1;
};

struct TReadingRecord {
  int64_t TimeUs = 0;  // when the frame was complete at the program's end
  int8_t Temperature = 0;
  uint16_t LevelCode = 0;
  uint16_t Frequency = 0;
};

struct TRequestRecord {
  int64_t TimeUs = 0;  // when its last byte arrived
  std::vector<uint8_t> Bytes;
  uint8_t Command() const { return Bytes.size() > 2 ? Bytes[2] : 0; }
};

class TSensorSimulator {
 public:
  explicit TSensorSimulator(ISimHost& host);

  // Bytes written by the program; nowUs is when the first of them entered the line.
  void Input(const uint8_t* data, size_t count, int64_t nowUs);
  void Input(const std::vector<uint8_t>& bytes, int64_t nowUs) {
    Input(bytes.data(), bytes.size(), nowUs);
  }

  TSensorState State;
  TTankModel Tank;
  TLineTiming Timing;
  TFaults Faults;

  bool Streaming() const { return streaming_; }
  // Frames sent, and requests this sensor accepted (addressed to it, checksum right).
  uint64_t FramesSent() const { return framesSent_; }
  const std::vector<TRequestRecord>& Requests() const { return requests_; }
  std::optional<TReadingRecord> LastReading() const { return lastReading_; }
  // The reading the sensor would give now, before noise and faults.
  TReadingRecord CurrentReading() const;
  // Level field of a reading for a frequency: a level code, or litres from the stored table.
  uint16_t LevelFieldFor(uint16_t frequency) const;

  // Optional trace of what happens, one line per event.
  std::function<void(const std::string&)> OnTrace;

 private:
  void Handle(std::vector<uint8_t> frame, int64_t atUs);
  std::optional<std::vector<uint8_t>> Execute(const std::vector<uint8_t>& frame, int64_t atUs);
  bool Locked() const { return State.WritesNeedAccess && !State.AccessGranted; }
  std::vector<uint8_t> Ack(uint8_t command, uint8_t status) const;
  std::vector<uint8_t> Parameters() const;
  void StartStream(int64_t atUs);
  void StreamTick(uint64_t generation, int64_t atUs);
  // Puts a frame (checksum not yet added) on the line no earlier than atUs.
  void Transmit(std::vector<uint8_t> frame, int64_t atUs);
  void Trace(const std::string& text);
  // The latency of the answer to a request with this command.
  int64_t AnswerLatencyUs(uint8_t command);
  uint64_t Draw();

  ISimHost& host_;
  // Request receiver.
  std::vector<uint8_t> rx_;
  size_t rxExpected_ = 0;
  int64_t rxLastByteUs_ = INT64_MIN / 2;
  int64_t inLineFreeUs_ = INT64_MIN / 2;
  int64_t outLineFreeUs_ = INT64_MIN / 2;
  bool streaming_ = false;
  uint64_t streamGeneration_ = 0;
  uint64_t framesSent_ = 0;
  uint32_t garbageState_ = 0x2F6B1;
  std::vector<TRequestRecord> requests_;
  std::optional<TReadingRecord> lastReading_;
};

// Payload bytes of each request the sensor understands; -1 for an unknown command.
int RequestPayloadLength(uint8_t command);

}  // namespace lot5::sim
