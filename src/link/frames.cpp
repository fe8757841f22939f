/*
 * Collects the sensor's answers one byte at a time and computes the checksum used in both
 * directions. The receiver takes start, address and command, looks up the body length for that
 * command, then counts the body down. It does not verify the checksum; the link does that with
 * Crc8 once Receive returns true.
 */
#include "link/frames.h"

#include "link/commands.h"

namespace lot5 {

uint8_t Crc8(const uint8_t* bytes, size_t count) {
  static constexpr uint8_t kBitTable[8] = {0x5E, 0xBC, 0x61, 0xC2, 0x9D, 0x23, 0x46, 0x8C};
  uint8_t c = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t x = bytes[i] ^ c;
    c = 0;
    for (int bit = 0; bit < 8; ++bit) {
      // Set bits combine by XOR: x = 0x03 gives 0x5E ^ 0xBC = 0xE2.
      if (x & (1u << bit)) c ^= kBitTable[bit];
    }
  }
  return c;
}

int ResponseLength(uint8_t command) {
  const TCommandInfo* c = FindCommand(command);
  return c ? c->ResponseLength : 0;
}

bool TFrameReceiver::Receive(uint8_t b) {
  switch (State) {
    case TReceiverState::rsWaitStart:
      if (b == kResponseStart) {
        Buffer[0] = b;
        Stored = 1;
        State = TReceiverState::rsWaitAddress;
      }
      return false;
    case TReceiverState::rsWaitAddress:
      Buffer[1] = b;
      Stored = 2;
      State = TReceiverState::rsWaitCommand;
      return false;
    case TReceiverState::rsWaitCommand: {
      Buffer[2] = b;
      Stored = 3;
      const int len = ResponseLength(b);
      if (len == 0) {
        State = TReceiverState::rsWaitStart;
        return false;
      }
      Expected = len;
      BodyLength = len;
      State = TReceiverState::rsPayload;
      return false;
    }
    case TReceiverState::rsPayload:
      // Guards the buffer: after three header bytes, a body of at most 27 fits.
      if (Stored >= kReceiveBufferSize) {
        State = TReceiverState::rsWaitStart;
        return false;
      }
      Buffer[Stored++] = b;
      if (--Expected == 0) {
        State = TReceiverState::rsWaitStart;
        return true;
      }
      return false;
  }
  return false;
}

}  // namespace lot5
