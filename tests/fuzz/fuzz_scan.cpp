// Fuzz target: the bus scan and the exchange log on the link alone (a fresh rig per input).
// The input is a script of operator actions (start with a range, stop, choose a row, a number
// change, requests, the number search, the log's switches), bytes from the line (raw, or
// whole frames with their checksums, so answers are not left to luck), time passing and the
// port dying or coming back. Besides crashes it stops on a request other than read-parameters
// written while a scan runs (or while it changes over to a chosen sensor), a row outside the
// range or out of order, a log over its bound and a scan that never ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_program.h"
#include "link/frames.h"
#include "support/link_rig.h"
#include "tools/bus_scan.h"
#include "tools/exchange_log.h"

using namespace lot5;
using lot5::fuzz::Fail;
using lot5::test::LinkRig;

namespace {

// A small bound, so the fuzzer reaches the dropping of old entries.
constexpr size_t kLogCapacity = 48;

// Reads the script; past its end every read gives 0.
class Script {
 public:
  Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n && at_ < size_; ++i) out.push_back(data_[at_++]);
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

bool Trace() {
  static const bool on = [] {
    const char* v = std::getenv("LOT5_FUZZ_TRACE");
    return v != nullptr && std::string(v) == "1";
  }();
  return on;
}

// The codes the operator can ask for (those the scheduler queues); the table write is asked
// only with its rows (op 12).
std::vector<uint8_t> OperatorCommands() {
  std::vector<uint8_t> codes;
  for (const TCommandInfo& c : Commands()) {
    if (c.Rank > 0 && c.Code != cmd::TableWrite) codes.push_back(c.Code);
  }
  return codes;
}

// The number search as the program runs it: each step asks the next number, the last one
// ends the search.
struct Search : ILinkEvents {
  explicit Search(TLink& link) : Link(link) { link.Subscribe(*this); }
  void Begin(uint8_t from) {
    Number = from;
    Link.ReadParametersAt(from, true);
  }
  void SearchStep() override {
    if (Number < 255) {
      Link.ReadParametersAt(++Number, true);
    } else {
      Link.EndSearch();
    }
  }
  TLink& Link;
  uint8_t Number = 0;
};

void Run(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> operatorCommands = OperatorCommands();
  LinkRig h;
  TLink& link = h.Link;
  test::FakeDialogs dialogs;
  TMessageBoxes boxes(dialogs);
  const TWorkFolders folders;
  TExchangeLog log({h.Clock, dialogs, boxes, folders, &link}, kLogCapacity);
  TBusScan scan({link, h.Port, [&link](uint8_t n) { link.SetAddress(n); }});
  Search search(link);

  // Every block the port takes is checked as it is written.
  h.Port.OnWrite = [&](const std::vector<uint8_t>& block) {
    if (Trace()) std::fprintf(stderr, "%lld ms sent %s\n", static_cast<long long>(h.Clock.Now()),
                              HexBytes(block).c_str());
    if ((link.Scanning() || scan.Busy()) && (block.size() < 3 || block[2] != cmd::ReadParameters)) {
      Fail("a request other than read-parameters was written during a scan: " + HexBytes(block));
    }
  };

  Script s(data, size);
  // The program's number, then its first request, as at start-up (the link never meets a
  // byte before its first request).
  link.SetAddress(s.Byte());
  link.ReadParametersNow();

  auto deliver = [&](const std::vector<uint8_t>& bytes) {
    if (!h.Port.IsOpen()) return;  // a closed port delivers nothing
    if (Trace()) std::fprintf(stderr, "%lld ms came %s\n", static_cast<long long>(h.Clock.Now()),
                              HexBytes(bytes).c_str());
    link.Receive(bytes.data(), bytes.size());
  };
  auto check = [&] {
    const auto& rows = scan.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].Number < scan.First() || rows[i].Number > scan.Last()) {
        Fail("a row outside the range scanned: " + std::to_string(rows[i].Number));
      }
      if (i > 0 && rows[i].Number <= rows[i - 1].Number) Fail("rows out of order or repeated");
    }
    if (scan.Percent() < 0 || scan.Percent() > 100) Fail("progress outside 0..100");
    if (scan.RemainingMs() < 0) Fail("negative time left");
    if (log.Entries().size() > log.Capacity()) Fail("the log holds more than its bound");
  };

  while (s.More()) {
    const uint8_t op = s.Byte();
    const uint8_t arg = op >> 4;
    switch (op & 0x0F) {
      case 0: {
        const int from = s.Byte(), to = s.Byte();
        scan.Start(from, to);
        break;
      }
      case 1:
        scan.Stop();
        break;
      case 2:
        scan.Choose(arg);
        break;
      case 3:
        deliver(s.Bytes(arg + 1u));
        break;
      case 4: {  // a whole parameters answer; the argument picks the poll mode and version
        test::SensorParams p;
        p.PollMode = arg & 1;
        p.FormAndVersion = static_cast<uint8_t>((arg >> 1) * 10);
        deliver(test::Harness::Answer(s.Byte(), cmd::ReadParameters, p.Payload()));
        break;
      }
      case 5:
        deliver(test::Harness::Answer(s.Byte(), cmd::StartPolling,
                                      test::ReadingPayload(20, static_cast<uint16_t>(arg * 100),
                                                           15000)));
        break;
      case 6: {  // an acknowledgement with the status in the argument
        const uint8_t address = s.Byte(), command = s.Byte();
        deliver(test::Harness::Answer(address, command, {arg}));
        break;
      }
      case 7: {  // a parameters answer with a damaged checksum, or two at once
        auto frame = test::Harness::Answer(s.Byte(), cmd::ReadParameters,
                                           test::SensorParams{}.Payload());
        if (arg & 1) {
          frame.back() ^= 0x55;
        } else {
          const auto other = frame;
          frame.insert(frame.end(), other.begin(), other.end());
        }
        deliver(frame);
        break;
      }
      case 8:
        h.Clock.RunFor(s.Byte() * 5);
        break;
      case 9:
        h.Clock.RunFor((arg + 1) * 1000);
        break;
      case 10:
        if (arg & 1) {
          h.Port.Open(1, {});
          link.ReadParametersNow();
        } else {
          h.Port.Fail();
        }
        break;
      case 11:
        h.Ask(operatorCommands[s.Byte() % operatorCommands.size()]);
        break;
      case 12: {
        std::vector<TTableRowFrame> rows;
        for (int i = 0; i <= arg; ++i) rows.push_back({20000 - 100 * i, 10 * i, 1000});
        link.WriteTable(rows);
        break;
      }
      case 13:
        switch (arg & 3) {
          case 0:
            log.SetPaused(!log.Paused());
            break;
          case 1:
            log.SetHideStreamed(!log.HideStreamed());
            break;
          case 2:
            log.Clear();
            break;
          case 3:
            log.Event(std::string(reinterpret_cast<const char*>(data), size > 8 ? 8 : size));
            break;
        }
        break;
      case 14:
        link.SetAddress(s.Byte());
        break;
      case 15:
        if (arg & 1) {
          search.Begin(s.Byte());
        } else {
          link.ReadParametersAt(s.Byte(), false);  // "Повторить"
        }
        break;
    }
    check();
  }

  // A scan started ends within the time it says it has left (and the probe under way).
  if (scan.Running()) {
    h.Clock.RunFor(scan.RemainingMs() + 2 * TBusScan::ProbeMs());
    check();
    if (scan.Running()) Fail("the scan did not end within the time it had left");
  }
  // Every entry can be worded.
  size_t length = 0;
  for (const TLogEntry& e : log.Entries()) length += LogLine(e).size();
  if (log.Text().size() < length) Fail("the saved log is shorter than its lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Run(data, size);
  return 0;
}
