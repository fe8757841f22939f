#include "tools/bus_scan.h"

namespace lot5 {

int64_t TBusScan::ProbeMs() {
  return kPauseBeforeRequestMs + Command(cmd::ReadParameters).TimeoutMs;
}

bool TBusScan::DialogueUnderWay() const {
  return d_.Link.State() != TLinkState::lsIdle || d_.Link.AwaitingAnswer();
}

std::string TBusScan::Start(int from, int to) {
  if (Busy()) return kScanBusy;
  if (!d_.Port.IsOpen()) return kScanPortClosed;
  if (d_.Link.Searching()) return kScanSearchRunning;
  if (d_.Link.TableWriteUnderWay()) return kScanTableWrite;
  if (d_.CalibrationUnderWay && d_.CalibrationUnderWay()) return kMsgCalibrationUnderWay;
  if (from < kFirstSensorNumber || to > kLastSensorNumber || from > to) return kScanBadRange;
  first_ = from;
  last_ = to;
  current_ = from;
  stopAsked_ = false;
  cutByPort_ = false;
  lastProbed_ = -1;
  rows_.clear();
  // The sensor of the program's number may stream readings or still answer, even after the
  // link gave up on it: its own number is asked once and its time waited out before the range,
  // so nothing of it lands on another number.
  d_.Link.BeginScan();
  phase_ = TPhase::Quieting;
  d_.Link.Probe(d_.Link.Address());
  Changed();
  return {};
}

void TBusScan::Stop() {
  if (!Running()) return;
  stopAsked_ = true;
  Changed();
}

int TBusScan::Percent() const {
  if (phase_ != TPhase::Scanning) return Running() ? 0 : 100;
  // Counts only finished numbers: range 1..10 with 4 under test gives 3 * 100 / 10 = 30, and the
  // last number still shows 90.
  return (current_ - first_) * 100 / (last_ - first_ + 1);
}

int64_t TBusScan::RemainingMs() const {
  if (!Running()) return 0;
  const int left = last_ - current_ + 1 + (phase_ == TPhase::Quieting ? 1 : 0);
  return left * ProbeMs();
}

void TBusScan::PortFailed() {
  if (!Running()) return;
  cutByPort_ = true;
  phase_ = TPhase::Idle;
  stopAsked_ = false;
  d_.Link.EndScan();
  Changed();
}

void TBusScan::ProbeDone(const TProbeResult& r) {
  // A port closed under the scan heard nothing: the number was not probed.
  if (!d_.Port.IsOpen()) {
    PortFailed();
    return;
  }
  switch (phase_) {
    case TPhase::Idle:
      return;
    case TPhase::Quieting:
      if (stopAsked_) {
        Finish();
        return;
      }
      phase_ = TPhase::Scanning;
      d_.Link.Probe(static_cast<uint8_t>(current_));
      break;
    case TPhase::Scanning:
      lastProbed_ = current_;
      if (r.Outcome != TProbeResult::TOutcome::Silent) {
        TScanRow row;
        row.Number = r.Number;
        row.Collision = r.Outcome == TProbeResult::TOutcome::Damaged;
        if (!row.Collision) row.Parameters = r.Parameters;
        rows_.push_back(row);
      }
      if (stopAsked_ || current_ >= last_) {
        Finish();
        return;
      }
      ++current_;
      d_.Link.Probe(static_cast<uint8_t>(current_));
      break;
    case TPhase::Switching:
      phase_ = TPhase::Idle;
      d_.Link.EndScan();
      d_.UseNumber(chosen_);
      d_.Link.ReadParametersNow();
      break;
  }
  Changed();
}

void TBusScan::Finish() {
  phase_ = TPhase::Idle;
  stopAsked_ = false;
  d_.Link.EndScan();
  // The dialogue is taken up again with the sensor of the program's number.
  d_.Link.ReadParametersNow();
  Changed();
}

bool TBusScan::Choose(size_t row) {
  if (Busy() || row >= rows_.size() || rows_[row].Collision) return false;
  if (!d_.Port.IsOpen()) return false;
  if (d_.CalibrationUnderWay && d_.CalibrationUnderWay()) return false;
  chosen_ = rows_[row].Number;
  // Whatever was asked for the sensor of the old number must not reach this one.
  if (chosen_ != d_.Link.Address()) d_.Link.ForgetAsked();
  if (DialogueUnderWay()) {
    // Stop the current sensor's stream before the other one is asked.
    d_.Link.BeginScan();
    phase_ = TPhase::Switching;
    d_.Link.Probe(d_.Link.Address());
    Changed();
    return true;
  }
  d_.UseNumber(chosen_);
  d_.Link.ReadParametersNow();
  Changed();
  return true;
}

void TBusScan::Changed() {
  if (OnChange) OnChange();
}

}  // namespace lot5
