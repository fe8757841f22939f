// What the program knows of each command code: the answer's length, the request's payload,
// how refusals are repeated and whether an answer counts only as the answer to its request.
#pragma once

#include <cstdint>

#include "link/protocol.h"

namespace lot5 {

struct TCommandInfo {
  uint8_t Code;
  // Body length L of the answer: payload plus checksum.
  int ResponseLength;
  // Payload bytes of the request; -1 for a code the program never sends.
  int RequestPayload;
  // A refusal is repeated while ErrorRetryCount is at most this.
  int RefusalRetryLimit;
  // At the limit the link is dropped; otherwise only the message is shown.
  bool DropAtLimit;
  // An acknowledgement that changes what is stored or what the sensor holds: acted on only
  // as the answer to the request outstanding.
  bool OnlyAsAnswer;
};

// Null for a code outside the table: the receiver rejects it.
const TCommandInfo* FindCommand(uint8_t code);

}  // namespace lot5
