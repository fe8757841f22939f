#include "tank/assistant.h"

#include <algorithm>

#include "sensor/frequency_limits.h"

namespace lot5 {

int DefaultRiseCodes(int codeRange) {
  return std::clamp(codeRange / 100, kRiseCodesMin, kRiseCodesMax);
}

std::string AutoPointLogText(const TTakenPoint& p, int frequency) {
  return "Автоприем: точка " + std::to_string(p.Number) + ", " + std::to_string(p.Volume) +
         " л, код уровня " + std::to_string(p.Code) + ", F=" + std::to_string(frequency);
}

TTankAssistant::TTankAssistant(TDeps deps) : d_(std::move(deps)) {
  d_.Link.Subscribe(*this);
  watch_ = d_.Model.WatchTable([this] { TableChanged(); });
  detector_.SetWindowMs(WindowS() * 1000);
  detector_.SetBand(Band());
}

TTankAssistant::~TTankAssistant() {
  d_.Model.UnwatchTable(watch_);
}

void TTankAssistant::Restore(const TAssistantSettings& s) {
  settings_ = s;
  // Values from a file edited by hand are kept within their limits.
  if (settings_.WindowS) {
    settings_.WindowS = std::clamp(*settings_.WindowS, kSteadyWindowMinS, kSteadyWindowMaxS);
  }
  if (settings_.Band) settings_.Band = std::clamp(*settings_.Band, kSteadyBandMin, kSteadyBandMax);
  if (settings_.RiseCodes) {
    settings_.RiseCodes = std::clamp(*settings_.RiseCodes, kRiseCodesMin, kRiseCodesMax);
  }
  detector_.SetWindowMs(WindowS() * 1000);
  detector_.SetBand(Band());
  ++changes_;
}

void TTankAssistant::Store() {
  ++changes_;
  if (d_.Remember) d_.Remember(settings_);
}

int TTankAssistant::CodeRange() const {
  // Before the first parameters the sensor's range is not known; 4096 is the widest.
  return d_.Sensor.OutputForm < 0 ? 4096 : CodeRangeSize(d_.Sensor.CodeRange);
}

int TTankAssistant::Band() const {
  return settings_.Band.value_or(DefaultSteadyBand(CodeRange()));
}

int TTankAssistant::WindowS() const {
  return settings_.WindowS.value_or(kSteadyWindowDefaultS);
}

int TTankAssistant::RiseCodes() const {
  return settings_.RiseCodes.value_or(DefaultRiseCodes(CodeRange()));
}

void TTankAssistant::SetBand(int codes) {
  settings_.Band = std::clamp(codes, kSteadyBandMin, kSteadyBandMax);
  detector_.SetBand(*settings_.Band);
  Store();
}

void TTankAssistant::SetWindowS(int seconds) {
  settings_.WindowS = std::clamp(seconds, kSteadyWindowMinS, kSteadyWindowMaxS);
  detector_.SetWindowMs(*settings_.WindowS * 1000);
  Store();
}

void TTankAssistant::SetRiseCodes(int codes) {
  settings_.RiseCodes = std::clamp(codes, kRiseCodesMin, kRiseCodesMax);
  Store();
}

void TTankAssistant::SetAutoAccept(bool on) {
  settings_.AutoAccept = on;
  refused_ = false;
  Store();
}

void TTankAssistant::SetSound(bool on) {
  settings_.Sound = on;
  Store();
}

void TTankAssistant::SetSpeech(bool on) {
  settings_.Speech = on;
  Store();
}

TSteadyVerdict TTankAssistant::Steady() const {
  return detector_.Verdict(d_.Clock.SteadyMs());
}

int TTankAssistant::NextPointNumber() const {
  return d_.Model.Table.PointCount + 1;
}

int TTankAssistant::NextVolume() const {
  const TTankTable& t = d_.Model.Table;
  if (t.PointCount == 0) return 0;
  const auto typed = d_.Tab.RxSpinEdit3.Value();
  return static_cast<int>(typed.value_or(d_.Tab.RxSpinEdit3.Shown()));
}

void TTankAssistant::ParametersDecoded(const TSensorParameters&) {
  // The default band follows the sensor's code range.
  detector_.SetBand(Band());
  ++changes_;
}

void TTankAssistant::Interrupted() {
  // Without readings nothing is known to be steady.
  detector_.Reset();
  ++changes_;
}

void TTankAssistant::ReadingReceived(const TSensorReading& r, bool) {
  if (r.LevelCode >= kLevelCodeLimit) return;
  const int64_t now = d_.Clock.SteadyMs();
  trend_.push_back({now, r.LevelCode, r.Frequency});
  while (!trend_.empty() && trend_.front().Ms < now - kTrendSpanMs) trend_.pop_front();
  detector_.Add(now, r.LevelCode);
  ++changes_;
  TryTake();
}

std::string TTankAssistant::Hold() const {
  if (!AutoAccept()) return "Автоприем выключен";
  if (!d_.Procedure.TankCalibrationActive()) return "Тарировка не идет";
  if (d_.Procedure.TableWriteUnderWay()) return "Идет запись таблицы";
  if (!d_.Tab.BitBtn10.Enabled()) return "Прием точек недоступен";
  if (refused_) return "Автоприем остановлен: точка не принята";
  if (d_.BoxOpen && d_.BoxOpen()) return "Ожидание: открыто окно сообщения";
  const TTankTable& t = d_.Model.Table;
  if (t.PointCount >= kMaxTankPoints) return "Таблица заполнена";
  const TSensorValues& s = d_.Sensor;
  if (t.PointCount > 0) {
    if (!pourSeen_) return "Ожидание налива";
    if (s.LevelCode < reference_ + RiseCodes()) return "Уровень упал, ожидание налива";
  }
  if (!FrequencyWithinLimits(s.GaugeFrequency, s.FMin, s.FMax)) {
    return "Частота вне пределов датчика";
  }
  if (t.PointCount > 0 && t.Frequency[t.PointCount - 1] - s.GaugeFrequency < 1) {
    return "Частота не уменьшилась";
  }
  return {};
}

std::string TTankAssistant::StateText() const {
  const std::string hold = Hold();
  return hold.empty() ? "Ожидание успокоения" : hold;
}

void TTankAssistant::TryTake() {
  if (!AutoAccept() || !d_.Procedure.TankCalibrationActive()) return;
  const TTankTable& t = d_.Model.Table;
  if (t.PointCount > 0 && d_.Sensor.LevelCode >= reference_ + RiseCodes()) pourSeen_ = true;
  if (!Hold().empty()) return;
  const TSteadyVerdict v = Steady();
  // The band must have held since the last point (or the start, a deletion, a load).
  if (!v.Steady || v.SinceMs <= changedMs_) return;
  const int32_t before = t.PointCount;
  taking_ = true;
  d_.Procedure.BitBtn10Click();
  taking_ = false;
  // The procedure said why on the message line (or in a box); trying again at every reading
  // would only repeat it.
  if (d_.Model.Table.PointCount == before) refused_ = true;
  ++changes_;
}

void TTankAssistant::TableChanged() {
  const TTankTable& t = d_.Model.Table;
  std::vector<TTankPoint> rows;
  for (int i = 0; i < t.PointCount; ++i) rows.push_back(t.Point(i));
  // The same reading (code and frequency) in row i of both, and also the same volume.
  const auto sameReading = [&](size_t i) {
    return rows[i].LevelCode == rows_[i].LevelCode && rows[i].Frequency == rows_[i].Frequency;
  };
  const auto samePrefix = [&](size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (!sameReading(i) || rows[i].Volume != rows_[i].Volume) return false;
    }
    return true;
  };
  const auto sameReadings = [&] {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (!sameReading(i)) return false;
    }
    return true;
  };
  const int64_t now = d_.Clock.SteadyMs();
  const int current = d_.Sensor.LevelCode;
  if (rows.size() == rows_.size() + 1 && samePrefix(rows_.size())) {
    // A point taken, by hand or by itself.
    const size_t row = rows.size() - 1;
    const TTakenPoint p{
        now, rows[row].LevelCode, row, static_cast<int>(row + 1), rows[row].Volume, taking_};
    taken_.push_back(p);
    reference_ = p.Code;
    pourSeen_ = false;
    changedMs_ = now;
    if (p.Automatic && d_.Log) d_.Log(AutoPointLogText(p, rows[row].Frequency));
    if (OnPointTaken) OnPointTaken(p);
  } else if (rows.size() < rows_.size() && samePrefix(rows.size())) {
    // Rows deleted: the level in the tank stays, so only a new pour makes the next point.
    std::erase_if(taken_, [&](const TTakenPoint& p) { return p.Row >= rows.size(); });
    reference_ = rows.empty() ? 0 : std::max(rows.back().LevelCode, current);
    pourSeen_ = false;
    changedMs_ = now;
  } else if (rows.size() == rows_.size() && !rows.empty() && sameReadings()) {
    // A volume edited: the points stay what they were.
    for (TTakenPoint& p : taken_) p.Volume = rows[p.Row].Volume;
  } else {
    // A new calibration, a loaded or recalculated table.
    taken_.clear();
    reference_ = rows.empty() ? 0 : std::max(rows.back().LevelCode, current);
    pourSeen_ = false;
    changedMs_ = now;
  }
  rows_ = std::move(rows);
  refused_ = false;
  suspicious_ = FindSuspiciousSteps(t);
  ++changes_;
}

}  // namespace lot5
