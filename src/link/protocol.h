// The sensor's protocol facts that the program and the simulator share: frame start bytes,
// command codes and the access rule of command 16. Header only, so the simulator needs
// nothing else of the program; each side keeps its own reading of lengths and payloads.
#pragma once

#include <cstdint>

namespace lot5 {

constexpr uint8_t kRequestStart = 0x31;
constexpr uint8_t kResponseStart = 0x3E;

namespace cmd {
constexpr uint8_t Ack1 = 1;                  // answer only
constexpr uint8_t Identity = 2;              // answer only: Id1, Id2, Id3
constexpr uint8_t SetAddress = 3;            // new RS-485 number
constexpr uint8_t SetOutputForm = 4;         // 0 code, 1 litres
constexpr uint8_t ReadParameters = 5;        // parameter block
constexpr uint8_t Reading = 6;               // answer only: one reading
constexpr uint8_t StartPolling = 7;          // reading stream
constexpr uint8_t Ack8 = 8;                  // answer only
constexpr uint8_t Ack9 = 9;                  // answer only
constexpr uint8_t WriteFullFrequency = 11;   // F2
constexpr uint8_t WriteEmptyFrequency = 12;  // F1
constexpr uint8_t Ack13 = 13;                // answer only
constexpr uint8_t Ack14 = 14;                // answer only
constexpr uint8_t Access = 16;               // access code and key byte
constexpr uint8_t SetPollMode = 19;          // argument 1
constexpr uint8_t WriteTablePoint = 26;      // frequency, volume, slope
constexpr uint8_t TableWrite = 27;           // 1 begin, 0 end
constexpr uint8_t SetCodeRange = 29;         // 0 1024, 1 2048, 2 4096
constexpr uint8_t SetAveraging = 30;         // 0 12 s, 1 25 s
constexpr uint8_t Ack31 = 31;                // answer only
}  // namespace cmd

// Command 16: a one-byte code and a byte derived from the low byte of Id3.
constexpr uint8_t kDefaultAccessCode = 0xA5;
constexpr uint8_t AccessKeyByte(uint8_t id3Low) {
  return static_cast<uint8_t>((id3Low ^ 0x5A) + 0x17);
}

}  // namespace lot5
