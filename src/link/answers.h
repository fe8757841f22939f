// The sensor's answers read into plain values: the identity (command 2), the parameter block
// (command 5) and a reading (commands 6 and 7). Frames as the receiver holds them: start,
// address, command, payload, checksum.
#pragma once

#include <cstdint>

namespace lot5 {

struct TSensorIdentity {
  int32_t Id1 = 0, Id2 = 0, Id3 = 0;
};

struct TSensorParameters {
  int32_t Id1 = 0, Id2 = 0, Id3 = 0;
  uint8_t Id3Low = 0;
  int32_t FMax = 0, FMin = 0;
  int32_t PollMode = 0;
  int32_t ModeFlags = 0;
  int32_t Temperature = 0;
  int32_t CodeRange = 0;       // 0 1024, 1 2048, 2 4096, 3 not valid
  bool LongAveraging = false;  // 25 s instead of 12 s
  bool OutputOff = false;
  int32_t FEmpty = 0, FFull = 0;
  int32_t Version = 0;
  int32_t OutputForm = 0;  // 0 code, 1 litres
};

struct TSensorReading {
  int32_t Temperature = 0;
  int32_t LevelCode = 0;  // 16384 and above: not a level
  int32_t Frequency = 0;
};

// A level code this large is no reading.
inline constexpr int32_t kLevelCodeLimit = 16384;

TSensorIdentity DecodeIdentity(const uint8_t* frame);
// The 22-byte parameters frame.
TSensorParameters DecodeParameters(const uint8_t* frame);
// The 9-byte reading frame.
TSensorReading DecodeReading(const uint8_t* frame);

}  // namespace lot5
