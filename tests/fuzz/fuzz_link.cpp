// Fuzz target: arbitrary bytes from the line, in arbitrary pieces, with time passing between
// them, against the link alone (a fresh one per input, its first request sent). The link must
// never crash, overrun the receive buffer, send more than one request per event, or send a
// request while another is outstanding and unanswered (repeats and time-outs aside;
// LOT5_FUZZ_ONE_REQUEST=0 leaves the last check out).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_program.h"
#include "link/frames.h"
#include "support/link_rig.h"

using namespace lot5;
using lot5::test::LinkRig;

namespace {

// Whole length of an answer frame with this command code, 0 for a code the receiver drops:
// the protocol's table, read independently of the program's receiver.
int AnswerLength(uint8_t code) {
  switch (code) {
    case 1:
    case 3:
    case 4:
    case 8:
    case 9:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 19:
    case 26:
    case 27:
    case 29:
    case 30:
    case 31:
      return 5;
    case 2:
      return 8;
    case 5:
      return 22;
    case 6:
    case 7:
      return 9;
    default:
      return 0;
  }
}

// Whether a sound answer with code `answer` ends the wait for request `request`. Readings
// (7) answer only the request that starts them; the acknowledgements that change what the
// sensor or the program keeps (3, 11, 12, 26, 27) only their own request; any other answer is
// acted upon whatever was asked.
bool Answers(uint8_t answer, uint8_t request) {
  if (answer == request) return true;
  switch (answer) {
    case 3:
    case 7:
    case 11:
    case 12:
    case 26:
    case 27:
      return false;
    default:
      return true;
  }
}

// Watches the requests written and the answers delivered. A request may go out after a
// response time-out or the stream watchdog, as a byte-for-byte repeat of the one outstanding,
// or once that one has been answered or given up (a time-out that sends nothing, a dropped
// link).
class OneRequestAtATime {
 public:
  explicit OneRequestAtATime(LinkRig& h) : h_(h), seen_(h.Port.Sent.size()) {}

  void Delivered(const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) Receive(data[i]);
  }

  enum class Event { Data, TimeOut, Other };
  void After(Event event, const char* name) {
    const auto& sent = h_.Port.Sent;
    // The response time-out resets the program's receiver.
    if (event == Event::TimeOut) frame_.clear();
    const bool sentNothing = seen_ == sent.size();
    for (; seen_ < sent.size(); ++seen_) {
      const std::vector<uint8_t>& frame = sent[seen_].Bytes;
      const bool repeat = seen_ > 0 && frame == sent[seen_ - 1].Bytes;
      const bool first = seen_ == 0;
      if (!first && !repeat && !answered_ && event != Event::TimeOut) {
        lot5::fuzz::Fail(std::string("a request was sent in a ") + name + " event at " +
                         std::to_string(h_.Clock.Now()) +
                         " ms while the one before was unanswered");
      }
      answered_ = false;
      frame_.clear();
    }
    if ((event == Event::TimeOut && sentNothing) || h_.Link.State() == TLinkState::lsIdle) {
      answered_ = true;  // given up: nothing is outstanding
    }
  }

 private:
  void Receive(uint8_t b) {
    if (frame_.empty() && b != kResponseStart) return;
    frame_.push_back(b);
    if (frame_.size() < 3) return;
    const size_t length = AnswerLength(frame_[2]);
    if (length == 0) {
      frame_.clear();
      return;
    }
    if (frame_.size() < length) return;
    // The request outstanding is the last one this watch has taken in: one the program sends
    // at the end of the same event comes after these bytes.
    const auto& sent = h_.Port.Sent;
    if (Crc8(frame_.data(), length - 1) == frame_[length - 1] && seen_ > 0 &&
        sent[seen_ - 1].Bytes.size() > 2 && Answers(frame_[2], sent[seen_ - 1].Bytes[2])) {
      answered_ = true;
    }
    frame_.clear();
  }

  LinkRig& h_;
  size_t seen_;
  bool answered_ = false;
  std::vector<uint8_t> frame_;
};

bool Flag(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && std::string(v) == "1";
}

// With LOT5_FUZZ_TRACE=1 every event is written out: what arrived, what was sent, the link
// state after it (for reading a reproducer).
void Trace(LinkRig& h, const std::string& event, const uint8_t* data, size_t count,
           size_t sentBefore) {
  static const bool trace = Flag("LOT5_FUZZ_TRACE");
  if (!trace) return;
  std::string line = std::to_string(h.Clock.Now()) + " ms " + event;
  char b[4];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(b, sizeof b, " %02X", data[i]);
    line += b;
  }
  for (size_t k = sentBefore; k < h.Port.Sent.size(); ++k) {
    line += " -> sent";
    for (uint8_t x : h.Port.Sent[k].Bytes) {
      std::snprintf(b, sizeof b, " %02X", x);
      line += b;
    }
  }
  line += " (state " + std::to_string(static_cast<int>(h.Link.State())) + ")";
  std::fprintf(stderr, "%s\n", line.c_str());
}

void Feed(const uint8_t* data, size_t size) {
  static const bool checkOneRequest = [] {
    const char* v = std::getenv("LOT5_FUZZ_ONE_REQUEST");
    return v == nullptr || std::string(v) != "0";
  }();
  LinkRig h;
  TLink& link = h.Link;
  link.ReadParametersNow();
  OneRequestAtATime watch(h);
  h.Clock.SetTimerHandler([&](TimerId id) {
    const size_t before = h.Port.Sent.size();
    link.OnTimer(id);
    Trace(h, "Timer" + std::to_string(static_cast<int>(id) + 1), nullptr, 0, before);
    if (h.Port.Sent.size() > before + 1) lot5::fuzz::Fail("more than one request in a timer event");
    if (checkOneRequest) {
      const bool timeOut = id == TimerId::ResponseTimeout || id == TimerId::StreamWatchdog;
      watch.After(timeOut ? OneRequestAtATime::Event::TimeOut : OneRequestAtATime::Event::Other,
                  "timer");
    }
  });
  size_t i = 0;
  while (i < size) {
    // Each piece: a control byte (length and time to pass), then that many line bytes.
    const uint8_t control = data[i++];
    const size_t len = std::min<size_t>(control & 0x3F, size - i);
    const size_t before = h.Port.Sent.size();
    link.Receive(data + i, len);
    Trace(h, "data", data + i, len, before);
    if (checkOneRequest) watch.Delivered(data + i, len);
    if (h.Port.Sent.size() > before + 1) lot5::fuzz::Fail("more than one request in a data event");
    if (link.Receiver().Stored > kReceiveBufferSize) lot5::fuzz::Fail("receive buffer overrun");
    if (checkOneRequest) watch.After(OneRequestAtATime::Event::Data, "data");
    i += len;
    h.Clock.RunFor((control >> 6) * 150);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Feed(data, size);
  return 0;
}
