// Frame layouts, the CRC-8/MAXIM checksum and the byte-by-byte receiver of answer frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/protocol.h"

namespace lot5 {

constexpr int kReceiveBufferSize = 30;

// The bytes of a 16-bit field, low first as the wire carries them.
constexpr uint8_t LowByte(int64_t v) {
  return static_cast<uint8_t>(v & 0xFF);
}
constexpr uint8_t HighByte(int64_t v) {
  return static_cast<uint8_t>((v >> 8) & 0xFF);
}

// CRC-8/MAXIM: reflected polynomial 0x8C, initial 0, no final XOR.
uint8_t Crc8(const uint8_t* bytes, size_t count);

// Body length L (bytes after the command byte, checksum included) of an answer with this
// command code; 0 for a rejected code.
int ResponseLength(uint8_t command);

struct TRequestFrame {
  std::array<uint8_t, 10> Bytes{};
  int Length = 0;
  uint8_t Command() const { return Bytes[2]; }
  std::vector<uint8_t> Block() const { return {Bytes.begin(), Bytes.begin() + Length}; }
};

enum class TReceiverState { rsWaitStart, rsWaitAddress, rsWaitCommand, rsPayload };

struct TFrameReceiver {
  TReceiverState State = TReceiverState::rsWaitStart;
  int Stored = 0;      // bytes stored so far, 0..30
  int Expected = 0;    // bytes still expected
  int BodyLength = 0;  // L of the frame being received
  std::array<uint8_t, kReceiveBufferSize> Buffer{};

  void Reset() { State = TReceiverState::rsWaitStart; }
  // Advances by one byte; true when a frame has just been completed (the state is then
  // rsWaitStart again and Buffer/BodyLength describe the frame).
  bool Receive(uint8_t b);
};

}  // namespace lot5
