// Fuzz target: arbitrary bytes from the line, in arbitrary pieces, with time passing between
// them. The program must never crash, overrun the receive buffer, or send more than one
// request per data-available event.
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
