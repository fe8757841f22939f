#include "tank/steady_level.h"

#include <algorithm>

namespace lot5 {

int CodeRangeSize(int codeRangeIndex) {
  switch (codeRangeIndex) {
    case 0:
      return 1024;
    case 1:
      return 2048;
    default:
      return 4096;
  }
}

int DefaultSteadyBand(int codeRange) {
  // About a quarter of a percent of the range: well above a settled sensor's noise of a code
  // or two, well below the rise of the smallest portion a tank is calibrated with.
  return std::clamp(codeRange / 1024 + 1, 2, kSteadyBandMax);
}

void TSteadyDetector::SetWindowMs(int ms) {
  windowMs_ = std::clamp(ms, kSteadyWindowMinS * 1000, kSteadyWindowMaxS * 1000);
}

void TSteadyDetector::SetBand(int codes) {
  band_ = std::clamp(codes, kSteadyBandMin, kSteadyBandMax);
}

void TSteadyDetector::Add(int64_t ms, int code) {
  readings_.push_back({ms, code});
  // One reading at or before the window's start is enough to tell that the band held all of it.
  while (readings_.size() > 1 && readings_[1].Ms <= ms - windowMs_) readings_.pop_front();
}

TSteadyVerdict TSteadyDetector::Verdict(int64_t nowMs) const {
  const int secondsWindow = (windowMs_ + 999) / 1000;
  if (readings_.empty()) return {false, secondsWindow, -1};
  int lo = readings_.back().Code, hi = lo;
  int64_t since = readings_.back().Ms;
  for (auto it = readings_.rbegin(); it != readings_.rend(); ++it) {
    lo = std::min(lo, it->Code);
    hi = std::max(hi, it->Code);
    if (hi - lo > 2 * band_) break;
    since = it->Ms;
  }
  const int64_t left = since + windowMs_ - nowMs;
  if (left <= 0) return {true, 0, since};
  return {false, static_cast<int>((left + 999) / 1000), since};
}

std::string SteadyText(const TSteadyVerdict& v) {
  if (v.Steady) return "Уровень стабилен";
  return "Уровень меняется, осталось " + std::to_string(v.SecondsLeft) + " с";
}

}  // namespace lot5
