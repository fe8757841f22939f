// Fuzz target: arbitrary bytes from the line, in arbitrary pieces, with time passing between
// them. The program must never crash, overrun the receive buffer, send more than one request
// per data-available event, or let the scheduler send while a request awaits its answer.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "support/fakes.h"

using namespace lot5;
using namespace lot5::test;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TempFolder folder;  // one program folder for the whole run
  Harness h(folder.Path());
  TForm1& f = h.Start();
  // Only the time-outs (Timer2, Timer4) may send while a request waits for its answer.
  h.Clock.SetTimerHandler([&](TimerId id) {
    const bool awaiting = f.Link.AwaitingAnswer;
    const size_t before = h.Port.Sent.size();
    f.OnTimer(id);
    if ((id == TimerId::Timer1 || id == TimerId::Timer3) && awaiting &&
        h.Port.Sent.size() > before) {
      std::abort();
    }
  });
  size_t i = 0;
  while (i < size) {
    // Each piece: a control byte (length and time to pass), then that many line bytes.
    const uint8_t control = data[i++];
    const size_t len = std::min<size_t>(control & 0x3F, size - i);
    const size_t before = h.Port.Sent.size();
    f.ApdComPort1TriggerAvail(data + i, len);
    if (h.Port.Sent.size() > before + 1) std::abort();
    if (f.Link.Receiver.Stored > kReceiveBufferSize) std::abort();
    i += len;
    h.Clock.RunFor((control >> 6) * 150);
  }
  return 0;
}
