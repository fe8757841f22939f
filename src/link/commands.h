// Everything the program knows of each command code, in one table: its name, the request's
// payload, the answer's length, its place in the scheduler, its time-out and repeats, what a
// refusal does and what follows the acknowledgement. The link's timings live here too.
#pragma once

#include <cstdint>

#include "link/protocol.h"

namespace lot5 {

// ---- timings (ms) and repeat limits of the link
inline constexpr int kPauseBeforeRequestMs = 10;  // the sensor needs a quiet line first
inline constexpr int kSchedulerTickMs = 100;      // the next operator request goes out then
inline constexpr int kAveragingRereadMs = 2000;   // parameters re-read after a new averaging
inline constexpr int kCloseDelayMs = 100;         // the last request leaves before the exit
inline constexpr int kPortSettleMs = 100;         // a port just opened or closed settles
// A damaged answer is asked again while the count of repeats is at most this.
inline constexpr int kBadChecksumRepeats = 10;

// The timer that waits for the answer of a request.
enum class TResponseTimer { ResponseTimeout, StreamWatchdog };

// Where a request's payload comes from.
enum class TPayloadFrom {
  None,      // never sent, or sent without payload
  Link,      // built by the link (access code, poll mode, table rows, table write)
  Operator,  // asked from the events when the request is built (a number, a mode, F1/F2)
};

// What the link does after a positive acknowledgement.
enum class TFollow {
  ReadParameters,           // read the parameters again
  ReadParametersAndReread,  // the same, and re-read them once the averaging has settled
  AddressSet,               // the number changed: tell, then read the parameters
  AskFullFrequency,         // F1 is stored: F2 goes at the next tick
  FrequenciesWritten,       // F2 is stored: tell, then read the parameters
  ContinueAfterAccess,      // the stream (or the poll mode first)
  NextTableRow,             // the next row of the table, or the end of the write
  TableWriteStep,           // the first row after the begin, or the end of the write
};

struct TCommandInfo {
  uint8_t Code;
  const char* Name;
  // Body length L of the answer: payload plus checksum.
  int ResponseLength;
  // Payload bytes of the request; -1 for a code the program never sends.
  int RequestPayload;
  TPayloadFrom PayloadFrom;
  // Operator requests go out in increasing rank at the scheduler's tick; 0: never queued.
  int Rank;
  TResponseTimer Timer;
  int TimeoutMs;
  // An unanswered request is sent again while the count of time-outs is at most this.
  int TimeoutRepeats;
  // A refusal is repeated while the count of repeats is at most this.
  int RefusalRepeats;
  // At the limit the link is dropped; otherwise only the message is shown.
  bool RefusalDrops;
  // An acknowledgement that changes what is stored or what the sensor holds: acted on only
  // as the answer to the request outstanding.
  bool OnlyAsAnswer;
  // The acknowledgement clears the message line.
  bool ClearsMessage;
  TFollow Follow;
};

// Null for a code outside the table: the receiver rejects it.
const TCommandInfo* FindCommand(uint8_t code);
// The entry of a code the table holds.
const TCommandInfo& Command(uint8_t code);

// Every code of the table, for the scheduler's order and for tests.
struct TCommandTable {
  const TCommandInfo* Begin;
  const TCommandInfo* End;
  const TCommandInfo* begin() const { return Begin; }
  const TCommandInfo* end() const { return End; }
};
TCommandTable Commands();

}  // namespace lot5
