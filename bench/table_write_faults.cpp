// (g) 1,000 tank tables of 30 rows written by the link into the simulated sensor, in virtual
// time, over a line where some answers come late (near the time-out) and some damaged, both
// drawn from fixed seeds. After each write the rows the sensor took are checked against the
// table written: each write must end with that table confirmed in the sensor or with a
// message, and no row may be stored twice.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "benchmarks.h"
#include "link/link.h"
#include "platform/virtual_clock.h"
#include "sensor_sim.h"

namespace lot5::bench {

namespace {

constexpr int kWrites = 1000;
constexpr int kRows = 30;
// Each answer is late with this probability, by a latency drawn from the range around the
// link's 300 ms time-out; each frame is damaged with the other.
constexpr double kLateShare = 0.02;
constexpr int64_t kLateMinUs = 250'000, kLateMaxUs = 330'000;
constexpr double kDamagedShare = 0.01;
constexpr uint64_t kSeed = 28;

// The simulator's work on the virtual clock, its bytes to the link.
class Line : public sim::ISimHost, public ISerialPort {
 public:
  Line(TVirtualClock& clock, std::function<void(const std::vector<uint8_t>&)> toLink)
      : clock_(clock), toLink_(std::move(toLink)) {}
  void At(int64_t atUs, std::function<void()> fn) override {
    clock_.Post((atUs + 999) / 1000, std::move(fn));
  }
  void Output(const std::vector<uint8_t>& bytes) override { toLink_(bytes); }

  std::optional<std::string> Open(int, const SerialLineSettings&) override { return {}; }
  void Close() override {}
  bool IsOpen() const override { return true; }
  void FlushInput() override {}
  void FlushOutput() override {}
  void Write(const std::vector<uint8_t>& block) override {
    if (Sensor == nullptr) return;
    // Whether this request's answer comes late is drawn here, the latency by the simulator.
    random_ = random_ * 6364136223846793005ull + 1442695040888963407ull;
    const bool late = static_cast<double>(random_ >> 11) * 0x1.0p-53 < kLateShare;
    Sensor->Faults.Late = late ? sim::TLateAnswers{-1, kLateMinUs, kLateMaxUs} : sim::TLateAnswers{};
    Sensor->Input(block, clock_.Now() * 1000);
  }
  sim::TSensorSimulator* Sensor = nullptr;

 private:
  TVirtualClock& clock_;
  std::function<void(const std::vector<uint8_t>&)> toLink_;
  uint64_t random_ = kSeed;
};

// What the link told during one write.
struct Told : ILinkEvents {
  TLink* Link = nullptr;
  bool Written = false, Message = false;
  void FirstContact(uint8_t number) override { Link->SetAddress(number); }
  void TableWritten() override { Written = true; }
  void LinkMessage(const std::string&) override { Message = true; }
  void LinkLost(const std::string& message) override { Message = Message || !message.empty(); }
  // The window says "Таблица в датчик записана не полностью: N из M строк" on this event.
  void TableWriteCut(size_t, size_t) override { Message = true; }
};

// 30 rows of falling frequency, different for every write so a table left by an earlier one
// never passes for this one's.
std::vector<TTableRowFrame> Table(int write) {
  std::vector<TTableRowFrame> rows;
  for (int i = 0; i < kRows; ++i) {
    rows.push_back({28000 - 500 * i - write % 50, 20 * i + write % 7, 2621});
  }
  return rows;
}

bool Same(const std::vector<sim::TStoredPoint>& stored, const std::vector<TTableRowFrame>& rows) {
  if (stored.size() != rows.size()) return false;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (stored[i].Frequency != rows[i].Frequency || stored[i].Volume != rows[i].Volume ||
        stored[i].Slope != rows[i].Slope) {
      return false;
    }
  }
  return true;
}

// Rows the sensor took that repeat one taken before them in the same write.
int RepeatedRows(const std::vector<sim::TStoredPoint>& taken) {
  int n = 0;
  for (size_t i = 0; i < taken.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (taken[j] == taken[i]) {
        ++n;
        break;
      }
    }
  }
  return n;
}

}  // namespace

int RunTableWriteFaultFigures() {
  TVirtualClock clock;
  TLink* linkPtr = nullptr;
  Line line(clock, [&linkPtr](const std::vector<uint8_t>& bytes) {
    linkPtr->Receive(bytes.data(), bytes.size());
  });
  sim::TSensorSimulator sensor(line);
  sensor.Faults.DamagedShare = kDamagedShare;
  sensor.Faults.Random = kSeed;
  line.Sensor = &sensor;
  Told told;
  TLink link(line, clock, told);
  linkPtr = &link;
  told.Link = &link;
  clock.SetTimerHandler([&link](TimerId id) { link.OnTimer(id); });

  int confirmed = 0, withMessage = 0, neither = 0, confirmedOtherTable = 0, notStarted = 0;
  int rowsTwice = 0;
  int64_t virtualMs = 0;
  for (int w = 0; w < kWrites; ++w) {
    // The dialogue up again after a lost link, as "Обновить" brings it.
    for (int attempt = 0; attempt < 20 && link.State() != TLinkState::lsPolling; ++attempt) {
      if (link.State() == TLinkState::lsIdle) link.ReadParametersNow();
      clock.RunUntilCondition([&] { return link.State() == TLinkState::lsPolling; }, 10'000);
    }
    if (link.State() != TLinkState::lsPolling) {
      ++notStarted;
      continue;
    }
    sensor.State.Table.clear();
    sensor.State.TableBeingWritten.clear();
    sensor.State.TableWriteOpen = false;
    told.Written = told.Message = false;
    const std::vector<TTableRowFrame> rows = Table(w);
    const int64_t start = clock.Now();
    link.WriteTable(rows);
    clock.RunUntilCondition(
        [&] { return told.Written || told.Message || !link.TableWriteUnderWay(); }, 600'000);
    virtualMs += clock.Now() - start;
    // Answers still on the line land before the sensor is looked at.
    clock.RunFor(1000);

    const bool inSensor = Same(sensor.State.Table, rows);
    if (told.Written && inSensor) {
      ++confirmed;
    } else if (told.Message) {
      ++withMessage;
    } else {
      ++neither;
      if (told.Written) ++confirmedOtherTable;
    }
    rowsTwice += RepeatedRows(sensor.State.TableBeingWritten);
  }

  std::printf("(g) table writes of %d rows, %.0f %% of answers late (%.0f..%.0f ms), %.0f %% of"
              " frames damaged, seed %llu:\n",
              kRows, kLateShare * 100, kLateMinUs / 1000.0, kLateMaxUs / 1000.0,
              kDamagedShare * 100, static_cast<unsigned long long>(kSeed));
  auto figure = [](const char* what, int n) { std::printf("    %-52s %5d\n", what, n); };
  figure("writes", kWrites - notStarted);
  figure("ending with the confirmed table in the sensor", confirmed);
  figure("ending with a message (cut write, link message, lost link)", withMessage);
  figure("ending with neither (must be 0)", neither);
  if (confirmedOtherTable > 0) {
    figure("  of them confirmed with another table in the sensor", confirmedOtherTable);
  }
  figure("rows stored twice (must be 0)", rowsTwice);
  if (notStarted > 0) figure("not started: the dialogue did not come up", notStarted);
  std::printf("    %-52s %5.1f s\n", "virtual time per write",
              kWrites > notStarted ? virtualMs / 1000.0 / (kWrites - notStarted) : 0.0);
  return 0;
}

}  // namespace lot5::bench
