// (h) Points taken by themselves, in virtual time (the program's form against the simulated
// sensor, no window): fifty pours into a tank that pours at a flow rate, swings after each pour
// and carries noise; the points missed, the points extra, and the delay from the true settle
// to the point taken against T + one reading period. Then ten minutes of noise alone with the
// mode on: the points taken.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/form.h"
#include "benchmarks.h"
#include "platform/virtual_clock.h"
#include "sensor_sim.h"

namespace lot5::bench {

namespace {

namespace fs = std::filesystem;

constexpr int kPours = 50;
constexpr int64_t kNoiseOnlyMs = 10 * 60 * 1000;
constexpr uint32_t kSeed = 30;

// The simulator's work on the virtual clock, its bytes to the form.
class VirtualLine : public sim::ISimHost, public ISerialPort {
 public:
  explicit VirtualLine(TVirtualClock& clock) : clock_(clock) {}
  void At(int64_t atUs, std::function<void()> fn) override {
    clock_.Post((atUs + 999) / 1000, std::move(fn));
  }
  void Output(const std::vector<uint8_t>& bytes) override {
    if (Form != nullptr && open_) Form->ApdComPort1TriggerAvail(bytes.data(), bytes.size());
  }
  std::optional<std::string> Open(int, const SerialLineSettings&) override {
    open_ = true;
    return {};
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void FlushInput() override {}
  void FlushOutput() override {}
  void Write(const std::vector<uint8_t>& block) override {
    if (Sensor != nullptr) Sensor->Input(block, clock_.Now() * 1000);
  }
  sim::TSensorSimulator* Sensor = nullptr;
  TForm1* Form = nullptr;

 private:
  TVirtualClock& clock_;
  bool open_ = false;
};

class OnePort : public IPortList {
 public:
  std::optional<std::vector<PortEntry>> Ports() const override {
    return std::vector<PortEntry>{{"COM1", "/dev/ttyS0"}};
  }
};

class NoExit : public IProcess {
 public:
  void Exit(int) override {}
};

// A draw in [lo, hi) from a fixed sequence.
class Draws {
 public:
  double Next(double lo, double hi) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return lo + (hi - lo) * static_cast<double>(state_ >> 11) * 0x1.0p-53;
  }

 private:
  uint64_t state_ = kSeed;
};

// The program against a sloshing, noisy tank; the calibration started with the mode on.
struct Rig {
  explicit Rig(double noiseHz = sim::kRealisticNoiseHz)
      : folder(MakeTempFolder("assistant")),
        line(clock),
        sensor(line),
        platform{clock, line, dialogs, ports, process, (folder / "lot5").string()} {
    // A 1000 l box over a 1000 mm probe: 1 mm and 20 Hz a litre.
    sensor.Tank.WidthMm = 1000;
    sensor.Tank.Motion = sim::kRealisticMotion;
    sensor.Tank.NoiseHz = noiseHz;
    sensor.Tank.NoiseState = kSeed;
    line.Sensor = &sensor;
    form = std::make_unique<TForm1>(platform);
    line.Form = form.get();
    clock.SetTimerHandler([this](TimerId id) { form->OnTimer(id); });
    form->FormCreate();
    clock.RunUntilCondition([this] { return form->Link.State() == TLinkState::lsPolling; }, 5000);
    form->TankAssistant.SetAutoAccept(true);
    form->TankTab.Edit3.SetText("А123ВС");
    form->TankTab.BitBtn9.Click();
  }
  ~Rig() {
    form.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  int Points() const { return form->TankTable.Table.PointCount; }
  // The band ±B in mm of the probe: codes of 4096 over 20000 Hz, 20 Hz a mm.
  double BandMm() const { return form->TankAssistant.Band() * 20000.0 / 4096 / 20; }

  fs::path folder;
  TVirtualClock clock;
  VirtualLine line;
  sim::TSensorSimulator sensor;
  FitterDialogs dialogs;
  OnePort ports;
  NoExit process;
  TPlatform platform;
  std::unique_ptr<TForm1> form;
};

}  // namespace

int RunAssistantFigures() {
  int missed = 0, extra = 0;
  std::vector<double> ratios;
  {
    Rig rig;
    Draws draws;
    const double periodMs = static_cast<double>(rig.sensor.Timing.StreamPeriodUs) / 1000;
    const double windowMs = rig.form->TankAssistant.WindowS() * 1000.0;
    // The empty tank's point first.
    rig.clock.RunUntilCondition([&] { return rig.Points() == 1; }, 60000);
    if (rig.Points() != 1) {
      std::fprintf(stderr, "(h) the empty tank's point was not taken\n");
      return 1;
    }
    for (int k = 0; k < kPours; ++k) {
      const int before = rig.Points();
      // The fitter walks to the filler and pours 12..18 l.
      rig.clock.RunFor(static_cast<int64_t>(draws.Next(3000, 15000)));
      rig.sensor.Tank.Pour(draws.Next(12, 18));
      rig.clock.RunUntilCondition([&] { return !rig.sensor.Tank.Pouring(); }, 60000);
      const double settledMs = static_cast<double>(rig.sensor.Tank.SettledUs(rig.BandMm())) / 1000;
      // Time enough for the point, and for an extra one to show.
      rig.clock.RunUntilCondition([&] { return rig.Points() > before; }, 120000);
      if (rig.Points() > before) {
        const double taken = static_cast<double>(rig.form->TankAssistant.Taken().back().Ms);
        ratios.push_back((taken - settledMs) / (windowMs + periodMs));
      }
      rig.clock.RunFor(static_cast<int64_t>(windowMs) * 2);
      const int got = rig.Points() - before;
      if (got == 0) ++missed;
      if (got > 1) extra += got - 1;
    }
  }
  // The realistic noise, and five times it (±2.4 codes of 4096).
  const double noises[] = {sim::kRealisticNoiseHz, 5 * sim::kRealisticNoiseHz};
  int noisePoints[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    Rig rig(noises[i]);
    rig.clock.RunUntilCondition([&] { return rig.Points() == 1; }, 60000);
    const int before = rig.Points();
    rig.clock.RunFor(kNoiseOnlyMs);
    noisePoints[i] = rig.Points() - before;
  }
  const Stats s = Summarise(ratios);
  std::printf(
      "(h) points taken by themselves, in virtual time: %d pours of 12..18 l at 1 l/s "
      "with a swing of 8 mm (period 1.5 s, decay 4 s) and noise of ±2 Hz\n",
      kPours);
  std::printf("    points missed: %d, points extra: %d\n", missed, extra);
  std::printf(
      "    delay from the true settle to the point, / (T + one reading period): median "
      "%.3f, max %.3f, min %.3f\n",
      s.Median, s.Max, s.Min);
  std::printf(
      "    ten minutes of noise alone with the mode on: %d points taken at ±%.0f Hz, %d at "
      "±%.0f Hz\n",
      noisePoints[0], noises[0], noisePoints[1], noises[1]);
  return 0;
}

}  // namespace lot5::bench
